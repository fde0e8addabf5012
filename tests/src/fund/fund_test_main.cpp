// The fund tests' main: the classes and hooks of the libraries this program links are
// registered once, as the application's start-up does (they survive the reset between
// tests), then the tests run.
#include <gtest/gtest.h>

#include "fund/qzr_fund_registration.h"

int main(int argc, char** argv) {
  qzrRegisterFundClasses();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
