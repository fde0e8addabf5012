// A test program's main: the classes and hooks of the libraries it links are registered
// once, as the application's start-up does (they survive the reset between tests), then the
// tests run, and the run ends as every program's does (no work of the queues outlives it).
#include <gtest/gtest.h>

#include "platform/sys/run_end.h"
#include "program/linked_registration.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  qzrtest::useRunTempFolder();
  qzrtest::registerLinkedLibraries();
  ::testing::InitGoogleTest(&argc, argv);
  return sys::endRun(RUN_ALL_TESTS());
}
