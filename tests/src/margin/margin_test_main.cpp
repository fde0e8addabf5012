// The margin tests' main: the classes and hooks of the libraries this program links are
// registered once, as the application's start-up does (they survive the reset between
// tests), then the tests run.
#include <gtest/gtest.h>

#include "margin/qzr_margin_registration.h"

int main(int argc, char** argv) {
  qzrRegisterMarginClasses();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
