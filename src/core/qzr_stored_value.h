// The stored-value form of saved secrets: a text's UTF-8 bytes enciphered with single DES
// (ECB, PKCS#7 padding) and written as standard Base64. Used for the saved user record and
// the saved trading accounts.
//
// The key text is a setting, not a constant of the code: it is read from the environment
// variable QZR_STORED_VALUE_KEY, or set by the application with setQzrStoredValueKey();
// without either it keeps its default value, the one earlier builds used, so files written
// before stay readable.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The key text in use (see above).
std::string qzrStoredValueKey();
// Replaces the key text for this process; an empty text goes back to the environment or
// the default.
void setQzrStoredValueKey(std::string keyText);
// The default key text (20 ASCII characters).
std::string_view qzrDefaultStoredValueKey();

// The stored-value form of a text; nothing for a missing or empty text or a cipher failure.
std::optional<std::string> qzrEncryptToBase64(const std::optional<std::string>& text);
// The reverse; nothing when the Base64 gives no bytes, the decryption fails or gives no
// bytes, or the bytes are not UTF-8.
std::optional<std::string> qzrDecryptFromBase64(const std::optional<std::string>& text);

// One DES-ECB/PKCS#7 operation with a key text: its first 8 UTF-8 bytes are the key (zero
// bytes fill a shorter text); key texts longer than 32 bytes are refused. Nothing on any
// cipher error.
std::optional<std::string> qzrDESEncrypt(std::string_view data, std::string_view keyText);
std::optional<std::string> qzrDESDecrypt(std::string_view data, std::string_view keyText);
