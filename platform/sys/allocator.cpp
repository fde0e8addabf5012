#include "platform/sys/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sys {

void tuneAllocator() {
#if defined(__GLIBC__)
  // Setting either threshold also ends glibc's own adjustment of both, which only follows the
  // sizes of mapped blocks freed so far.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kAllocatorMmapThreshold));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kAllocatorTrimThreshold));
#endif
}

}  // namespace sys
