// The shell tests' main: the classes of the shell and the libraries below it are registered
// once, as the application's start-up does, then the tests run.
#include <gtest/gtest.h>

#include "shell/qzr_shell_registration.h"

int main(int argc, char** argv) {
  qzrRegisterShellClasses();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
