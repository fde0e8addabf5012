#include "comm/comm_log.h"

#include <cstdio>

namespace {
// The process log mask's value at load: errors to the log file (1) and console (2).
constexpr int kDefaultLogMask = 3;
}  // namespace

void qzrCommLog(int bit, std::string_view message) {
  if ((kDefaultLogMask & bit) == 0) return;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}
