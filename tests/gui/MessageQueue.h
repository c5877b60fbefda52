#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

// JUCE's runDispatchLoopUntil is compiled out with modal loops off; this is the function it wraps.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
/** Delivers the messages that widgets post to themselves (a text field's Return and Escape,
    deletions deferred with callAsync), as the host's event loop would. */
inline void serveMessages (std::chrono::milliseconds duration = std::chrono::milliseconds (30))
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
} // namespace testing_support
