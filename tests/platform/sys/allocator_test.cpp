// The client's allocator thresholds: a block of a few megabytes comes from the heap and its
// memory stays there for the next one once freed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sys/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
TEST(Allocator, LargeBlocksStayInTheHeapOnceTuned) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator replaces the C library's";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "a sanitizer's allocator replaces the C library's";
#endif
#endif
  sys::tuneAllocator();
  const std::size_t size = sys::kAllocatorMmapThreshold - (std::size_t{1} << 20);  // 3 MiB
  const struct mallinfo2 before = mallinfo2();
  auto* block = static_cast<volatile char*>(std::malloc(size));
  ASSERT_NE(block, nullptr);
  block[0] = 1;
  block[size - 1] = 1;
  const struct mallinfo2 during = mallinfo2();
  EXPECT_EQ(during.hblkhd, before.hblkhd) << "the block has a mapping of its own";
  EXPECT_GE(during.arena, before.arena);
  std::free(const_cast<char*>(block));
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(after.arena, during.arena) << "the freed block was trimmed off the heap";
  EXPECT_GE(after.fordblks, size);
}
#endif

}  // namespace
