/*
 * Stops another thread of this process by queuing it a real-time signal whose handler copies the
 * interrupted registers into a shared slot and then waits there until released. stop() claims an
 * idle slot in a process-wide table, stamps it with a target thread and a fresh generation, and
 * sends the slot index and generation packed into the signal value. It then polls the slot's state
 * as it moves from requested to capturing to parked. Caller and handler pass the slot between them
 * only by compare-and-swap on that state, so either side can give up a request without the other
 * acting on stale data. The constructor holds a process-wide mutex, so only one stopper exists at
 * a time.
 */
#include "ThreadStopper.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelm::core::platform
{
namespace
{
    // A real-time signal near the top of the range, which hosts and their libraries rarely use.
    int stopSignal() { return SIGRTMAX - 2; }

    // 512 slots need 9 bits above the 20 generation bits, so a packed value uses at most 29 bits
    // and stays a non-negative int in sival_int.
    constexpr std::size_t slotCount = 512;
    constexpr unsigned generationBits = 20;
    // The caller waits at most answerLimitMs for a handler to claim its request; a parked thread
    // waits at most parkLimitMs for release before it resumes on its own.
    constexpr int answerLimitMs = 500;
    constexpr int parkLimitMs = 5000;

    // Transitions: requested is set by the caller, capturing by the handler's claim, parked once
    // the registers are copied, and idle again when the handler leaves; the caller may also take
    // requested straight back to idle to withdraw.
    enum SlotState : int
    {
        idle,
        requested,
        capturing,
        parked
    };

    // FUTEX_WAIT sleeps only while the word still equals expected, so a release stored before the
    // call is not missed. Example: 1500 ms becomes 1 s and 500000000 ns.
    void futexWait (std::atomic<std::uint32_t>& word, std::uint32_t expected, std::uint64_t timeoutMs)
    {
        const timespec timeout { (time_t) (timeoutMs / 1000), (long) (timeoutMs % 1000) * 1000000 };
        syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (&word), FUTEX_WAIT_PRIVATE, expected, &timeout,
                 nullptr, 0);
    }

    void futexWakeAll (std::atomic<std::uint32_t>& word)
    {
        syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr,
                 nullptr, 0);
    }

    // The whole value goes into the nanosecond field, so ms must stay below 1000; callers pass 1.
    void sleepMs (long ms)
    {
        const timespec pause { 0, ms * 1000000 };
        nanosleep (&pause, nullptr);
    }

    std::mutex& stopperMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
} // namespace

// Generation and target let the handler tell the current request from a late signal meant for an
// earlier one in the same slot; released is the futex word the parked thread sleeps on.
struct ThreadStopper::Slot
{
    std::atomic<int> state { idle };
    std::atomic<std::uint32_t> generation { 0 };
    std::atomic<std::uint32_t> released { 0 };
    std::atomic<pid_t> target { 0 };
    ucontext_t context {};
    _libc_fpstate fpState {};
    std::uint64_t threadPointer = 0;
};

namespace
{
    // Made once, never freed: a late signal may still look at its slot after the stopper is gone.
    std::atomic<ThreadStopper::Slot*> slotTable { nullptr };
    std::atomic<std::uint32_t> nextGeneration { 0 };

    // Example: slot 3 with generation 7 packs to (3 << 20) | 7 = 3145735; the handler shifts right
    // by 20 to get 3 and masks the low 20 bits to get 7.
    std::uint32_t encode (std::size_t index, std::uint32_t generation)
    {
        return (std::uint32_t) (index << generationBits) | generation;
    }

    // Runs on the stopped thread: only async-signal-safe calls from here on.
    void onStopSignal (int, siginfo_t* info, void* rawContext)
    {
        // errno is put back on the way out because the handler may interrupt its thread between a
        // failing call and that call's errno check.
        const auto savedErrno = errno;
        auto* table = slotTable.load (std::memory_order_acquire);
        const auto value = (std::uint32_t) info->si_value.sival_int;
        const auto index = value >> generationBits;
        if (table == nullptr || info->si_code != SI_QUEUE || info->si_pid != getpid() || index >= slotCount)
            return;

        auto& slot = table[index];
        const auto generation = value & ((1u << generationBits) - 1);
        auto expected = (int) requested;
        // The claim fails if the generation or target no longer match, or if the caller already
        // withdrew the request; the slot is then left untouched.
        if (slot.generation.load (std::memory_order_acquire) != generation
            || slot.target.load (std::memory_order_relaxed) != gettid()
            || ! slot.state.compare_exchange_strong (expected, capturing, std::memory_order_acq_rel))
        {
            errno = savedErrno;
            return;
        }

        // The slot may have been handed to a new request between the checks and the claim.
        if (slot.generation.load (std::memory_order_acquire) != generation
            || slot.target.load (std::memory_order_relaxed) != gettid())
        {
            // The claim is handed back as requested so that the new request's own signal can still
            // take it.
            slot.state.store (requested, std::memory_order_release);
            errno = savedErrno;
            return;
        }

        const auto* context = static_cast<const ucontext_t*> (rawContext);
        // Copies are kept so the registers can be read after this handler frame is gone; the
        // floating-point area lives elsewhere, so it is copied separately when present.
        std::memcpy (&slot.context, context, sizeof (ucontext_t));
        if (context->uc_mcontext.fpregs != nullptr)
            std::memcpy (&slot.fpState, context->uc_mcontext.fpregs, sizeof (_libc_fpstate));
        slot.threadPointer = (std::uint64_t) pthread_self();
        slot.state.store (parked, std::memory_order_release);

        // The time left is recomputed on every pass, so early futex wakeups do not stretch the
        // park beyond parkLimitMs.
        const auto deadline = tickCountMs() + parkLimitMs;
        for (auto now = tickCountMs(); slot.released.load (std::memory_order_acquire) == 0 && now < deadline;
             now = tickCountMs())
            futexWait (slot.released, 0, deadline - now);

        slot.state.store (idle, std::memory_order_release);
        errno = savedErrno;
    }

    bool signalIsOurs()
    {
        // Computed once per process: if another handler owned the signal at first use, stopping
        // stays disabled for good. The slot table is allocated only when the signal is ours.
        static const bool ours = [] {
            struct sigaction current {};
            if (sigaction (stopSignal(), nullptr, &current) != 0)
                return false;
            // Someone else handles the signal: leave it to them and capture nothing.
            if ((current.sa_flags & SA_SIGINFO) != 0 || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN))
                return false;
            slotTable.store (new ThreadStopper::Slot[slotCount], std::memory_order_release);
            return true;
        }();
        return ours;
    }

    bool installHandler()
    {
        struct sigaction action {};
        action.sa_sigaction = onStopSignal;
        // SA_RESTART makes system calls the stopped thread was in restart instead of failing with
        // EINTR; the full mask keeps other signals from running on that thread while it is parked.
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigfillset (&action.sa_mask);
        return signalIsOurs() && sigaction (stopSignal(), &action, nullptr) == 0;
    }

    // Ignoring the signal also drops any still pending at a thread that never answered, so no
    // handler runs later, perhaps after the plug-in was unloaded.
    void uninstallHandler()
    {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigaction (stopSignal(), &action, nullptr);
    }

    // Scans every slot in order; slots still capturing or parked for another request are skipped.
    // Returns null when all 512 are busy.
    ThreadStopper::Slot* findIdleSlot()
    {
        auto* table = slotTable.load (std::memory_order_acquire);
        for (std::size_t i = 0; i < slotCount; ++i)
            if (table[i].state.load (std::memory_order_acquire) == idle)
                return table + i;
        return nullptr;
    }

    // The fields match what onStopSignal checks: SI_QUEUE and this process's id. rt_tgsigqueueinfo
    // targets one thread of this process and carries the packed value.
    bool sendStopSignal (pid_t thread, std::uint32_t value)
    {
        siginfo_t info {};
        info.si_signo = stopSignal();
        info.si_code = SI_QUEUE;
        info.si_pid = getpid();
        info.si_uid = getuid();
        info.si_value.sival_int = (int) value;
        return syscall (SYS_rt_tgsigqueueinfo, getpid(), thread, stopSignal(), &info) == 0;
    }
} // namespace

// exclusive is declared before handlerInstalled, so the mutex is held before the handler is
// installed and is released only after the destructor body has run.
ThreadStopper::ThreadStopper (std::size_t maxThreads)
    : exclusive (stopperMutex()),
      handlerInstalled (installHandler())
{
    // With room reserved up front, stop refuses rather than reallocates, so nothing allocates
    // while threads are parked.
    stopped.reserve (maxThreads);
    usedSlots.reserve (maxThreads);
}

ThreadStopper::~ThreadStopper()
{
    // Every slot this stopper parked is released and woken before the handler goes away; a thread
    // that already timed out finds only a stale flag, which stop resets before the slot is reused.
    for (auto* slot : usedSlots)
    {
        slot->released.store (1, std::memory_order_release);
        futexWakeAll (slot->released);
    }
    if (handlerInstalled)
        uninstallHandler();
}

bool ThreadStopper::stop (ThreadId thread)
{
    // The calling thread is refused, because it would park itself waiting for a release that it
    // alone could give.
    if (! handlerInstalled || stopped.size() == stopped.capacity() || (pid_t) thread == gettid())
        return false;

    auto* slot = findIdleSlot();
    if (slot == nullptr)
        return false;

    const auto* table = slotTable.load (std::memory_order_acquire);
    // The value after the increment is masked to 20 bits; for example, a counter of 1048575 gives
    // 1048576 & 0xFFFFF = 0.
    const auto generation = (nextGeneration.fetch_add (1) + 1) & ((1u << generationBits) - 1);
    // Target and released are stored before generation and state are published with release order,
    // so a handler that claims requested also sees them.
    slot->target.store ((pid_t) thread, std::memory_order_relaxed);
    slot->released.store (0, std::memory_order_relaxed);
    slot->generation.store (generation, std::memory_order_release);
    slot->state.store (requested, std::memory_order_release);

    if (! sendStopSignal ((pid_t) thread, encode ((std::size_t) (slot - table), generation)))
    {
        // No signal was queued, so the slot can be freed at once.
        slot->state.store (idle, std::memory_order_release);
        return false;
    }

    const auto deadline = tickCountMs() + answerLimitMs;
    while (slot->state.load (std::memory_order_acquire) == requested && tickCountMs() < deadline)
        sleepMs (1);

    // Withdraw the request unless the handler has taken it; a handler still copying finishes first.
    for (;;)
    {
        auto state = (int) requested;
        // A successful swap means the thread never answered, and any late signal will fail its
        // claim; idle means no thread is held for this request. Either way nothing is recorded.
        if (slot->state.compare_exchange_strong (state, idle, std::memory_order_acq_rel) || state == idle)
            return false;
        // Any other state is capturing: the handler is still copying, so the loop retries until it
        // parks or hands the claim back.
        if (state == parked)
            break;
        sleepMs (1);
    }

    // The entry points into the slot, which stays parked until the destructor releases it.
    usedSlots.push_back (slot);
    stopped.push_back ({ thread, &slot->context, &slot->fpState, slot->threadPointer });
    return true;
}
} // namespace kelm::core::platform
