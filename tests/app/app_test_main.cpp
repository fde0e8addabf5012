// The application tests' main: registers what qzr-mobile's start-up registers, once (the
// registrations survive the reset between tests), then runs the tests.
#include <gtest/gtest.h>

#include "app_registration.h"

int main(int argc, char** argv) {
  qzrRegisterApplicationClasses();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
