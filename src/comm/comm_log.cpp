#include "comm/comm_log.h"

#include <cstdio>
#include <regex>

#include "core/qzr_utility.h"
#include "platform/sys/text.h"

namespace {

constexpr std::string_view kSecretWords[] = {"TOKEN", "PASSWORD", "PASSWD", "PWD", "CHECKKEY", "SECURE"};
#define QZR_SECRET_WORDS "token|password|passwd|pwd|checkkey|secure"

void write(std::string_view message) {
  const std::string line = qzrRedactLogText(message);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void qzrCommLog(int bit, std::string_view message) {
  if ((qzrLogMask() & bit) == 0) return;
  write(message);
}

void qzrCommLogAlways(std::string_view message) { write(message); }

bool qzrIsSecretField(std::string_view key) {
  const std::string upper = sys::toUpper(key);
  for (std::string_view word : kSecretWords) {
    if (upper.find(word) != std::string::npos) return true;
  }
  return false;
}

void qzrRedactSecrets(sys::Value& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (qzrIsSecretField(it.key())) {
        it.value() = "***";
      } else {
        qzrRedactSecrets(it.value());
      }
    }
  } else if (value.is_array()) {
    for (sys::Value& item : value) qzrRedactSecrets(item);
  }
}

std::string qzrRedactLogText(std::string_view text) {
  static const std::regex quoted(R"re(("[^"]*(?:)re" QZR_SECRET_WORDS R"re()[^"]*"\s*:\s*)"(?:[^"\\]|\\.)*")re",
                                 std::regex::icase);
  static const std::regex pair(R"re(([A-Za-z_]*(?:)re" QZR_SECRET_WORDS R"re()[A-Za-z_]*=)[^&\s]*)re", std::regex::icase);
  static const std::regex credentials(R"re(([A-Za-z][A-Za-z0-9+.-]*://)[^/@\s]+@)re");
  std::string out(text);
  out = std::regex_replace(out, quoted, "$1\"***\"");
  out = std::regex_replace(out, pair, "$1***");
  out = std::regex_replace(out, credentials, "$1***@");
  return out;
}
