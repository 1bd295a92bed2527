#pragma once

// Include in one source file of a test program only: it stands in for the allocator's entry
// points, to see the largest block asked for while a LargestAllocation lives. Under a sanitizer,
// which brings an allocator of its own, nothing is watched and Watched() is false.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VISTARO_ALLOCATOR_OWNED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VISTARO_ALLOCATOR_OWNED 1
#endif
#endif

namespace largest_allocation {
inline std::atomic<bool> watching = false;
inline std::atomic<size_t> largest = 0;

inline void Note(size_t bytes)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    size_t seen = largest.load(std::memory_order_relaxed);
    while (bytes > seen && !largest.compare_exchange_weak(seen, bytes)) {
    }
}
} // namespace largest_allocation

#ifndef VISTARO_ALLOCATOR_OWNED
// glibc's own allocator under its exported names; free() stays glibc's.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);

void *malloc(size_t bytes)
{
    largest_allocation::Note(bytes);
    return __libc_malloc(bytes);
}
void *calloc(size_t count, size_t size)
{
    largest_allocation::Note(count * size);
    return __libc_calloc(count, size);
}
void *realloc(void *block, size_t bytes)
{
    largest_allocation::Note(bytes);
    return __libc_realloc(block, bytes);
}
}
#endif

class LargestAllocation
{
public:
    LargestAllocation()
    {
        largest_allocation::largest = 0;
        largest_allocation::watching = true;
    }
    ~LargestAllocation() { largest_allocation::watching = false; }

    LargestAllocation(const LargestAllocation &) = delete;
    LargestAllocation &operator=(const LargestAllocation &) = delete;

    static bool Watched()
    {
#ifdef VISTARO_ALLOCATOR_OWNED
        return false;
#else
        return true;
#endif
    }
    // The largest block asked for so far.
    size_t Bytes() const
    {
        return largest_allocation::largest;
    }
};
