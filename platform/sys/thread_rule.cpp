/*
 * Compares the calling thread or queue with the one an operation needs; on a mismatch the
 * operation and its required place go to stderr and the process aborts.
 */
#include "platform/sys/thread_rule.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"

namespace sys {

void threadRuleBroken(const char* operation, const char* where) {
  std::fprintf(stderr, "thread rule broken: %s must run on %s\n", operation, where);
  // abort() need not flush stdio buffers, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

void requireMainThread(const char* operation) {
  if (!MainLoop::isMainThread()) threadRuleBroken(operation, "the main thread");
}

void requireQueue(const Queue& queue, const char* operation) {
  if (!queue.isCurrent()) {
    const std::string where = "its queue \"" + queue.label() + "\"";
    threadRuleBroken(operation, where.c_str());
  }
}

}  // namespace sys
