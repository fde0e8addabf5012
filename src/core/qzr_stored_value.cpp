/*
 * Turns texts into Base64 of DES ciphertext and back, looking the key text up afresh for every
 * Base64 call. Both directions derive the key through one helper, so a stored text reads back as
 * long as the key text in use has not changed.
 */
#include "core/qzr_stored_value.h"

#include <cstdlib>
#include <mutex>

#include "platform/sys/crypto.h"
#include "platform/sys/text.h"

namespace {

constexpr std::string_view kDefaultKey = "qzrStoredValue@2015#";

std::mutex keyMutex;
std::string keyOverride;

std::optional<std::string> desKey(std::string_view keyText) {
  if (keyText.size() > 32) return std::nullopt;
  std::string key(8, '\0');
  // Copies at most 8 bytes over a buffer of zeros, so a 3-byte text gives its 3 bytes and then 5
  // zero bytes.
  keyText.copy(key.data(), 8);
  return key;
}

}  // namespace

std::string_view qzrDefaultStoredValueKey() { return kDefaultKey; }

std::string qzrStoredValueKey() {
  {
    // The inner block frees the lock before the environment is read, and the caller gets its own
    // copy of the text.
    std::lock_guard lock(keyMutex);
    if (!keyOverride.empty()) return keyOverride;
  }
  if (const char* env = std::getenv("QZR_STORED_VALUE_KEY"); env && *env) return env;
  return std::string(kDefaultKey);
}

void setQzrStoredValueKey(std::string keyText) {
  std::lock_guard lock(keyMutex);
  keyOverride = std::move(keyText);
}

std::optional<std::string> qzrDESEncrypt(std::string_view data, std::string_view keyText) {
  const auto key = desKey(keyText);
  if (!key) return std::nullopt;
  return sys::desEcbEncrypt(*key, data);
}

std::optional<std::string> qzrDESDecrypt(std::string_view data, std::string_view keyText) {
  const auto key = desKey(keyText);
  if (!key) return std::nullopt;
  return sys::desEcbDecrypt(*key, data);
}

std::optional<std::string> qzrEncryptToBase64(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  const auto cipher = qzrDESEncrypt(*text, qzrStoredValueKey());
  if (!cipher || cipher->empty()) return std::nullopt;
  return sys::base64Encode(*cipher);
}

std::optional<std::string> qzrDecryptFromBase64(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto cipher = sys::base64Decode(*text);
  if (!cipher || cipher->empty()) return std::nullopt;
  auto plain = qzrDESDecrypt(*cipher, qzrStoredValueKey());
  // The UTF-8 test also turns away many results of a wrong key.
  if (!plain || plain->empty() || !sys::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}
