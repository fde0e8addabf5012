/*
 * Stores values in the platform's secret store as CBOR archives and reads them back. save, load
 * and remove each turn the short name into the full one themselves, so a caller who passes a full
 * name would get the bundle identifier appended twice. save wraps the value in an item description
 * under "data", and load checks for that wrapper before it hands the value out.
 */
#include "core/qzr_keychain.h"

#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/sys/app_info.h"
#include "platform/sys/format.h"
#include "platform/sys/secret_store.h"

namespace {

void printLine(std::string_view line) {
  // A string_view need not end in a zero byte, so the length goes in as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// The archive of an item: the description and the value, as CBOR (which keeps binary data).
std::string archive(std::string_view fullName, const sys::Value& data) {
  sys::Value item = qzrKeyChain::getKeychainQuery(fullName);
  item["data"] = data;
  const auto bytes = sys::Value::to_cbor(item);
  // Building from the iterator pair keeps zero bytes, which CBOR may contain; a C string
  // conversion would stop at the first one.
  return std::string(bytes.begin(), bytes.end());
}

// The configured name of an item, or its built-in name.
std::string configuredItemName(std::string_view key, std::string_view builtIn) {
  const auto config = QZRCSystermConfig::getShareClass();
  const sys::Value& dict = config->pDict();
  if (dict.is_object()) {
    auto it = dict.find(std::string(key));
    // An entry that is absent, not a string or empty falls through to the built-in name.
    if (it != dict.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  }
  return std::string(builtIn);
}

}  // namespace

std::string qzrKeyChainMobileCodeName() { return configuredItemName("KeyChainMobileCode", kQzrKeyChainMobileCode); }
std::string qzrKeyChainUniqueIDName() { return configuredItemName("KeyChainUniqueID", kQzrKeyChainUniqueID); }
std::string qzrKeyChainPIDName() { return configuredItemName("KeyChainPID", kQzrKeyChainPID); }

std::string qzrKeyChain::fullItemName(std::string_view name) {
  return sys::sprintf("%@-%@", name, sys::AppInfo::value("CFBundleIdentifier"));
}

sys::Value qzrKeyChain::getKeychainQuery(std::string_view fullName) {
  return sys::Value{{"class", "genericPassword"},
                    {"service", std::string(fullName)},
                    {"account", std::string(fullName)},
                    {"accessible", "afterFirstUnlock"}};
}

bool qzrKeyChain::save(std::string_view name, const sys::Value& data) {
  const std::string fullName = fullItemName(name);
  return sys::SecretStore::shared().save(fullName, archive(fullName, data));
}

bool qzrKeyChain::remove(std::string_view name) { return sys::SecretStore::shared().remove(fullItemName(name)); }

std::optional<sys::Value> qzrKeyChain::load(std::string_view name) {
  const std::string fullName = fullItemName(name);
  const auto bytes = sys::SecretStore::shared().load(fullName);
  if (!bytes) return std::nullopt;
  // The flags ask for the whole input to be consumed and for a discarded value instead of an
  // exception on malformed bytes.
  const sys::Value item = sys::Value::from_cbor(*bytes, true, false);
  // The "data" test must precede the return below: indexing a constant object with a key it lacks
  // is undefined.
  if (item.is_discarded() || !item.is_object() || !item.contains("data")) {
    if (qzrLogMask() & kQzrLogTraffic) {
      printLine(sys::sprintf("Unarchive of %@ failed: %@", fullName, "not an archived item"));
    }
    return std::nullopt;
  }
  return item["data"];
}
