// A fresh home and clean shared instances for the record, configuration and server-list
// tests: every shared instance is reset before the home is set up and again before it goes.
#pragma once
#include "platform/sys/shared_reset.h"
#include "support/home_fixture.h"

namespace qzrtest {

class RecordsTest : public HomeTest {
protected:
  void SetUp() override {
    sys::SharedReset::resetAll();
    HomeTest::SetUp();
  }
  void TearDown() override {
    sys::SharedReset::resetAll();
    HomeTest::TearDown();
  }
};

}  // namespace qzrtest
