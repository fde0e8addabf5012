// Body codec of the wire frame: a keyed stream cipher under a per-message key, framed by
// check bytes derived from a CRC-32 of the ciphertext. Used on both ends (client, qzr-sim).
//
// Encoded block for n plain bytes (always n + 10 bytes):
//   [0..3] random key bytes (1..255)  [4] CRC byte 0 ^ const  [5],[6] CRC bytes 1, 2 permuted
//   [7 .. 6+n] ciphertext  [7+n],[8+n],[9+n] CRC bytes 1, 2, 3 ^ consts
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The codec's cipher: the same call enciphers and deciphers; out may equal in. key is
// zero-terminated and not empty; its bytes enter the schedule as signed 8-bit values.
void qzrBodyCrypt(const char* key, const std::uint8_t* in, std::uint8_t* out, std::size_t len);

// Encodes plain into a new block of plain.size() + 10 bytes. Never fails.
std::string qzrencodeddata(std::string_view plain);

// Appends the encoded form of plain to out (the frame builder writes straight into its
// buffer this way).
void qzrAppendEncodedData(std::string& out, std::string_view plain);

// Decodes an encoded block: nothing when bytes is null, length is 10 or less, or either
// check fails. Reads no byte outside [bytes, bytes + length).
std::optional<std::string> qzrdecodeddata(const std::uint8_t* bytes, std::size_t length);

// Decodes an encoded block onto the end of out (the answer path deciphers straight into the
// buffer it hands on this way). False, with out unchanged, when qzrdecodeddata would give
// nothing.
bool qzrAppendDecodedData(std::string& out, const std::uint8_t* bytes, std::size_t length);

inline std::optional<std::string> qzrdecodeddata(std::string_view block) {
  return qzrdecodeddata(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
}

// True when block is the encoded form of an empty text (10 bytes) and its check bytes hold:
// the body of a request without fields, such as the heartbeat. qzrdecodeddata answers nothing
// for every block of 10 bytes, so a reader of such requests checks them with this.
bool qzrIsEncodedEmpty(std::string_view block);
