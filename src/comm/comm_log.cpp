#include "comm/comm_log.h"

#include <cstdio>

#include "core/qzr_utility.h"

void qzrCommLog(int bit, std::string_view message) {
  if ((qzrLogMask() & bit) == 0) return;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}
