/* Preloaded into qzr-webengine by a SIGTERM test of test_ui. When QZR_TEST_FOLDER_FD names a
   descriptor, mkdtemp first writes one byte to it and waits 300 ms before it makes the folder,
   and kill(0, SIGKILL) waits 600 ms before it kills the group: a test sends SIGTERM to
   another thread of the engine when the byte comes, and an engine whose handler ran on that
   thread kills its group after the main thread has made the display's folder, which is then
   left behind. Neither Xvfb nor WebKit's processes load it (LD_PRELOAD is taken away). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static int folderFd = -1;
static char* (*realMkdtemp)(char*);
static int (*realKill)(pid_t, int);

__attribute__((constructor)) static void qzrTestShimStart(void) {
  realMkdtemp = (char* (*)(char*))dlsym(RTLD_NEXT, "mkdtemp");
  realKill = (int (*)(pid_t, int))dlsym(RTLD_NEXT, "kill");
  const char* fd = getenv("QZR_TEST_FOLDER_FD");
  if (fd) folderFd = atoi(fd);
  unsetenv("QZR_TEST_FOLDER_FD");
  unsetenv("LD_PRELOAD");
}

/* Waits, from a signal handler too. */
static void waitMilliseconds(long ms) {
  struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0) {
  }
}

char* mkdtemp(char* name) {
  if (folderFd >= 0) {
    const char byte = 1;
    while (write(folderFd, &byte, 1) < 0) {
    }
    waitMilliseconds(300);
  }
  return realMkdtemp(name);
}

int kill(pid_t pid, int signal) {
  if (folderFd >= 0 && pid == 0 && signal == SIGKILL) waitMilliseconds(600);
  return realKill(pid, signal);
}
