// The C allocator's thresholds for the client process. Answers and frames of hundreds of
// kilobytes are decoded into buffers that glibc by default maps and unmaps, or trims off the
// heap's top, on every free: each new buffer then costs a page fault per 4 KiB touched (14-40
// us each on small virtual machines). Keeping such blocks in the heap and a few megabytes of
// freed memory for reuse makes a 1,000 x 20 grid answer about a third cheaper to receive once
// warm and several times cheaper in a new process, with the same peak resident size.
#pragma once
#include <cstddef>

namespace sys {

// Blocks below this size come from the heap rather than from their own mapping.
inline constexpr std::size_t kAllocatorMmapThreshold = std::size_t{4} << 20;
// Freed memory at the heap's top is kept for reuse up to this size.
inline constexpr std::size_t kAllocatorTrimThreshold = std::size_t{16} << 20;

// Sets both thresholds (on glibc; elsewhere nothing). Call once, early in main.
void tuneAllocator();

}  // namespace sys
