#pragma once

namespace kelm::test
{
/** Events of one kind that a replaced system function reports on one thread. */
struct ThreadTally
{
    int watchers = 0;
    long events = 0;

    void note() noexcept
    {
        if (watchers > 0)
            ++events;
    }
};

/** Counts the events a thread's tally receives while an instance lives on that thread. */
class ScopedEventCount
{
public:
    explicit ScopedEventCount (ThreadTally& tallyToWatch) noexcept
        : tally (tallyToWatch), eventsAtStart (tally.events)
    {
        ++tally.watchers;
    }

    ~ScopedEventCount() { --tally.watchers; }

    long count() const noexcept { return tally.events - eventsAtStart; }

    ScopedEventCount (const ScopedEventCount&) = delete;
    ScopedEventCount& operator= (const ScopedEventCount&) = delete;

private:
    ThreadTally& tally;
    long eventsAtStart;
};
} // namespace kelm::test
