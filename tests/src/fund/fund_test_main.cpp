// The fund tests' main: the classes and hooks of the libraries this program links are
// registered once, as the application's start-up does (they survive the reset between
// tests), with the test host of the fund query views, then the tests run.
#include <gtest/gtest.h>

#include "fund_search_host.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/run_end.h"
#include "program/linked_registration.h"
#include "support/temp_dir.h"

void fundtest::registerFundSearchTestHost() {
  sys::ClassRegistry::shared().addBuiltin(
      FundSearchTestHost::kClassName,
      [] { return std::static_pointer_cast<sys::Object>(std::make_shared<FundSearchTestHost>()); },
      "QZRUIBaseViewController");
}

int main(int argc, char** argv) {
  qzrtest::useRunTempFolder();
  qzrtest::registerLinkedLibraries();
  fundtest::registerFundSearchTestHost();
  ::testing::InitGoogleTest(&argc, argv);
  return sys::endRun(RUN_ALL_TESTS());
}
