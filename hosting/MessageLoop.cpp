/*
 * Pumps the native JUCE message queue from code that has no event loop of its own, either for a
 * fixed time or until a condition holds. serveMessagesUntil calls serveMessages in one-millisecond
 * slices and checks the condition between slices.
 */
#include "MessageLoop.h"

#include <thread>

namespace juce
{
// The function that runDispatchLoopUntil wraps.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kelm::hosting
{
void serveMessages (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    // With true the dispatch returns false at once when nothing is pending; the 1 ms sleep then
    // keeps the loop from spinning.
    while (std::chrono::steady_clock::now() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

bool serveMessagesUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (! condition() && std::chrono::steady_clock::now() < end)
        serveMessages (std::chrono::milliseconds (1));
    // Checked once more so a condition met right at the deadline still counts.
    return condition();
}
} // namespace kelm::hosting
