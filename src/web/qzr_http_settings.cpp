/*
 * Reads the web layer's settings from the shared configuration at every call, so a changed value
 * takes effect at once. A missing configuration, a value that is not a string and an empty string
 * all count as unset. The private-file key alone is also held here, in shared state under a mutex,
 * with the secret store behind it; a well-formed configured key goes before both and is not
 * stored.
 */
#include "web/qzr_http_settings.h"

#include <cctype>
#include <mutex>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "core/qzr_systerm_config.h"
#include "platform/sys/random.h"
#include "platform/sys/secret_store.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"

namespace {

constexpr std::string_view kLocalFileKeyItem = "qzrLocalFileKey";

std::optional<std::string> httpConfigText(std::string_view key) {
  if (auto config = QZRCSystermConfig::existingShareClass()) {
    const auto& dict = config->pDict();
    if (dict.is_object()) {
      auto it = dict.find(std::string(key));
      if (it != dict.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    }
  }
  return std::nullopt;
}

// Digits of either case pass, so a configured lower-case key is returned as written.
bool isLocalFileKeyText(std::string_view text) {
  if (text.size() != 32) return false;
  for (unsigned char c : text)
    if (!std::isxdigit(c)) return false;
  return true;
}

struct LocalFileKeyState {
  std::mutex mutex;
  std::string key;  // the stored key once read or made
};

sys::SharedState<LocalFileKeyState>& localFileKeyState() {
  static sys::SharedState<LocalFileKeyState> state("qzrHttpLocalFileKey", [](LocalFileKeyState& s) {
    std::lock_guard lock(s.mutex);
    s.key.clear();
  });
  return state;
}

}  // namespace

std::string qzrHttpDefaultDownloadHost() { return httpConfigText("qzrWebDownloadHost").value_or("127.0.0.1"); }

std::string qzrHttpLocalFileKey() {
  if (auto configured = httpConfigText(kLocalFileKeyItem); configured && isLocalFileKeyText(*configured))
    return *configured;
  auto& state = localFileKeyState().get();
  // Held over load, creation and save; otherwise two first callers could each make a different
  // key.
  std::lock_guard lock(state.mutex);
  if (!state.key.empty()) return state.key;
  auto& store = sys::SecretStore::shared();
  if (auto kept = store.load(kLocalFileKeyItem); kept && isLocalFileKeyText(*kept)) {
    state.key = *kept;
  } else {
    std::string made;
    // Padding keeps the length at 4 x 8 = 32; an unpadded 0x1F would give two digits, and the next
    // load would reject the key.
    for (int i = 0; i < 4; ++i) made += fmt::format("{:08X}", sys::random32());
    store.save(kLocalFileKeyItem, made);
    state.key = made;
  }
  return state.key;
}

std::string qzrPartnerSiteAddress() {
  std::string site = sys::toLower(httpConfigText("qzrPartnerSite").value_or(""));
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

bool qzrPartnerMayReceive(std::string_view name) {
  const std::string lower = sys::toLower(name);
  // The empty name is refused too, because a blank list item would equal it after trimming.
  if (lower.empty() || lower == "checkkey" || lower.find("token") != std::string::npos ||
      lower.find("password") != std::string::npos)
    return false;
  for (const std::string& allowed : sys::split(httpConfigText("qzrPartnerValueNames").value_or(""), "|"))
    if (sys::equalsIgnoreCase(sys::trimWhitespace(allowed), lower)) return true;
  return false;
}
