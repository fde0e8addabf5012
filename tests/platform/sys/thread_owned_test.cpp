// Per-thread objects: one per thread, destroyed as the thread ends, and a thread's first use
// does not wait while another thread opens a shared library.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sys/thread_owned.h"

namespace {

struct Counted {
  static inline std::atomic<int> alive{0};
  Counted() { ++alive; }
  ~Counted() { --alive; }
  int uses = 0;
};

TEST(ThreadOwned, OneObjectPerThreadDestroyedWhenTheThreadEnds) {
  Counted& mine = sys::threadOwned<Counted>();
  ++mine.uses;
  EXPECT_EQ(&sys::threadOwned<Counted>(), &mine);
  const int before = Counted::alive;
  std::thread other([&] {
    Counted& theirs = sys::threadOwned<Counted>();
    EXPECT_NE(&theirs, &mine);
    EXPECT_EQ(theirs.uses, 0);
    EXPECT_EQ(Counted::alive, before + 1);
  });
  other.join();
  EXPECT_EQ(Counted::alive, before);  // the other thread's object went with it
  EXPECT_EQ(sys::threadOwned<Counted>().uses, 1);
}

struct FirstUse {
  std::string text = "made";
};

TEST(ThreadOwned, FirstUseDoesNotWaitForALibraryBeingOpened) {
  int entered[2], release[2];
  ASSERT_EQ(::pipe(entered), 0);
  ASSERT_EQ(::pipe(release), 0);
  ::setenv("QZR_TEST_ENTERED_FD", std::to_string(entered[1]).c_str(), 1);
  ::setenv("QZR_TEST_RELEASE_FD", std::to_string(release[0]).c_str(), 1);
  // The user thread is made before the opening holds the loader's lock (making a thread
  // waits for it too); its first use comes while the library's constructor runs.
  std::promise<void> go;
  std::promise<std::string> used;
  std::thread user([&] {
    go.get_future().wait();
    used.set_value(sys::threadOwned<FirstUse>().text);
  });
  std::thread opener([&] {
    void* library = ::dlopen(QZR_TEST_BLOCKING_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << ::dlerror();
  });
  char byte = 0;
  ASSERT_EQ(::read(entered[0], &byte, 1), 1);  // the constructor runs, under the lock
  go.set_value();
  auto result = used.get_future();
  // Ready at once; a first use that waited for the lock would still be waiting.
  const bool finished = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  opener.join();
  user.join();
  ::unsetenv("QZR_TEST_ENTERED_FD");
  ::unsetenv("QZR_TEST_RELEASE_FD");
  for (int fd : {entered[0], entered[1], release[0], release[1]}) ::close(fd);
  EXPECT_TRUE(finished) << "the first use waited for the library being opened";
  if (finished) EXPECT_EQ(result.get(), "made");
}

}  // namespace
