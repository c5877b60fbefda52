/*
 * Counts every heap allocation made by each thread by replacing the malloc family and all global
 * operator new and delete forms. Every replacement forwards to glibc's internal allocator, so
 * memory from any entry point can be released through any other, and only allocations are tallied,
 * never frees. ScopedAllocationCount ties a ScopedEventCount to the tally of the thread that
 * constructs it.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own allocator, which every replacement below forwards to, so memory from any of them
// can be released by any other.
extern "C"
{
    // Declared here by hand to reach the allocator beneath the malloc that this file replaces,
    // which avoids calling itself.
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* pointer, std::size_t size);
    void* __libc_memalign (std::size_t alignment, std::size_t size);
    void __libc_free (void* pointer);
}

namespace
{
// Per thread: processors run a watchdog thread beside the one being measured.
thread_local kelm::test::ThreadTally allocations;

// Increments the tally of the calling thread only, so another thread's allocations do not reach
// it.
void noteAllocation() noexcept { allocations.note(); }

void* allocate (std::size_t size)
{
    noteAllocation();
    // A zero request is raised to one byte, so operator new (0) still returns a distinct non-null
    // pointer.
    if (auto* memory = __libc_malloc (size == 0 ? 1 : size))
        return memory;
    // operator new must throw on failure rather than return null.
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    // Size zero is raised to one byte here as well.
    if (auto* memory = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

extern "C"
{
    void* malloc (std::size_t size)
    {
        // Counts every call, including those from C code and the C++ runtime, and including calls
        // that fail.
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        noteAllocation();
        // Counted on every call, whether the block grows, shrinks or moves.
        return __libc_realloc (pointer, size);
    }

    // Frees are not counted, so a scope's count is the number of allocations alone.
    void free (void* pointer) { __libc_free (pointer); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// Size and alignment arguments are ignored, since glibc frees memalign and malloc blocks alike.
void operator delete (void* pointer) noexcept { __libc_free (pointer); }
void operator delete[] (void* pointer) noexcept { __libc_free (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { __libc_free (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { __libc_free (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { __libc_free (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { __libc_free (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { __libc_free (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { __libc_free (pointer); }

namespace kelm::test
{
// Binds the count to the tally of the thread running this constructor.
ScopedAllocationCount::ScopedAllocationCount() : ScopedEventCount (allocations) {}
} // namespace kelm::test
