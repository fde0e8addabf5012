// A test program's main: the classes and hooks of the libraries it links are registered
// once, as the application's start-up does (they survive the reset between tests), then the
// tests run.
#include <gtest/gtest.h>

#include "program/linked_registration.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  qzrtest::useRunTempFolder();
  qzrtest::registerLinkedLibraries();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
