/*
 * A helper thread waits until the destructor raises the flag or the time runs out, and on timeout
 * ends the whole process.
 */
#include "watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace qzrtest {

Watchdog::Watchdog(double seconds, std::string what) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("(no test)");
  thread_ = std::thread([this, seconds, what = std::move(what), test] {
    std::unique_lock lock(mutex_);
    // The predicate also catches a flag raised before this wait began, whose notification reached
    // nobody.
    if (done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return over_; })) return;
    std::fprintf(stderr, "[  FAILED  ] %s (still waiting for %s after %g s: the program ends here)\n", test.c_str(),
                 what.c_str(), seconds);
    std::fflush(stderr);
    std::fflush(stdout);
    // Runs no destructors or atexit handlers, so the stuck thread is not waited for.
    std::_Exit(1);
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    over_ = true;
  }
  done_.notify_all();
  thread_.join();
}

}  // namespace qzrtest
