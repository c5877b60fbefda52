#pragma once

#include <chrono>
#include <functional>

namespace kelm::hosting
{
/** Serves the message queue for a while, as a host's event loop would; by default long enough
    for the messages a click or a key press posts. JUCE's own runDispatchLoopUntil is compiled
    out with modal loops off. */
void serveMessages (std::chrono::milliseconds duration = std::chrono::milliseconds (30));

/** Serves messages until the condition holds or the time is up; returns the condition. */
bool serveMessagesUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit);
} // namespace kelm::hosting
