// Byte-level helpers shared by the wire codec and the web-file stores: zlib wrappers for
// request and answer bodies, the stream cipher of stored web files, and rounding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// compress2 at level 1 into dest. *destLen is set to srcLen first and that many bytes of
// dest are zeroed, so the output must fit in the source's size. Returns 1 on success with
// *destLen holding the compressed length, 0 otherwise (also when it would not fit).
int qzrCompressData(uint8_t* dest, unsigned long* destLen, const uint8_t* src, unsigned long srcLen);

// Whether the first probeLength bytes of src (all of it when shorter) deflate at level 1 to
// fewer bytes than they hold. False for an empty input and for a probe above 8 KiB.
bool qzrHeadCompresses(const uint8_t* src, unsigned long srcLen, unsigned long probeLength);

// Inflates a zlib stream into dest. 1 only when it succeeds and fills exactly expectedLen
// bytes; 0 when either length is below 1 or inflation fails (dest then holds no useful bytes).
int qzrUncompressData(const uint8_t* src, long srcLen, uint8_t* dest, long expectedLen);

// The program's stream cipher; the same call enciphers and deciphers, out may equal in.
// Returns the key's length. An empty key is refused: nothing is written and 0 is returned.
long qzrStreamCrypt(std::string_view key, const uint8_t* in, uint8_t* out, std::size_t len);

// Nearest integer, halves away from zero.
long long qzrRoundHalfAway(double value);
