/* A library for test_sys whose constructor, when QZR_TEST_ENTERED_FD and QZR_TEST_RELEASE_FD
   name pipe ends, writes one byte to the first and waits for one byte on the second: opening
   it holds the dynamic loader's lock until the test releases it, as a large library being
   opened on a worker does. */
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void qzrTestWaitForRelease(void) {
  const char* entered = getenv("QZR_TEST_ENTERED_FD");
  const char* release = getenv("QZR_TEST_RELEASE_FD");
  if (!entered || !release) return;
  char byte = 1;
  while (write(atoi(entered), &byte, 1) < 0) {
  }
  while (read(atoi(release), &byte, 1) < 0) {
  }
}
