#include "platform/Memory.h"

#include <cstdlib>  // says whether this is glibc

#if defined(__SANITIZE_ADDRESS__)
#define QUILLMAP_OWN_ALLOCATOR 1  // the address sanitizer's allocator ignores glibc's settings
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMAP_OWN_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && !defined(QUILLMAP_OWN_ALLOCATOR)
#include <malloc.h>
#endif

bool KeepFreedMemoryForReuse() {
#if defined(__GLIBC__) && !defined(QUILLMAP_OWN_ALLOCATOR)
    constexpr int KeptFreeHeap = 64 << 20;
    constexpr int LargestHeapBlock = 8 << 20;
    // Setting either fixes both: glibc no longer moves them after each large free.
    const bool trim = mallopt(M_TRIM_THRESHOLD, KeptFreeHeap) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, LargestHeapBlock) == 1;
    return trim && mmap;
#else
    return false;
#endif
}
