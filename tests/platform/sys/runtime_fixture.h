// Shared fixture of the runtime tests: a clean process state and the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/sys/shared_reset.h"

namespace qzrtest {

class RuntimeTest : public ::testing::Test {
public:
  static constexpr double kStart = 1'000'000.0;

protected:
  void SetUp() override {
    sys::SharedReset::resetAll();
    sys::Clock::useVirtual(kStart);
  }
  void TearDown() override { sys::SharedReset::resetAll(); }
};

}  // namespace qzrtest
