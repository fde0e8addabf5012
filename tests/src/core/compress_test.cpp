/*
 * Checks the stream cipher, the compressor pair, the head probe and the rounding helper through
 * their return values and the bytes they write. Most inputs are made up in place, either as
 * repetitive text that must shrink or as seeded noise that must not. The compression tests pack
 * first and then feed the packed bytes and their length to the unpacking call, so a packing
 * failure stops the test with ASSERT before the unpacking is judged.
 */
#include "core/qzr_compress.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The same seed gives the same bytes on each run, so a failure can be repeated. Each draw has 32
// bits and the cast keeps the low eight.
std::vector<uint8_t> randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(gen());
  return out;
}

TEST(StreamCrypt, TwiceWithTheSameKeyGivesTheInputBack) {
  // The last key is four bytes, three of them above 0x7f, which are negative where char is signed.
  // None of the keys holds a zero byte, which would cut the string short when it is built from a
  // literal.
  for (std::string key : {"0123456789ABCDEF0123456789ABCDEF", "K", "\x80\xff\x90\x01"}) {
    auto plain = randomBytes(1000, 7);
    std::vector<uint8_t> once(plain.size()), twice(plain.size());
    EXPECT_EQ(qzrStreamCrypt(key, plain.data(), once.data(), plain.size()), static_cast<long>(key.size()));
    EXPECT_NE(once, plain);
    qzrStreamCrypt(key, once.data(), twice.data(), once.size());
    EXPECT_EQ(twice, plain) << "key of length " << key.size();
  }
}

TEST(StreamCrypt, WorksInPlace) {
  auto plain = bytes("in place works too");
  auto buf = plain;
  qzrStreamCrypt("ABCDEF", buf.data(), buf.data(), buf.size());
  qzrStreamCrypt("ABCDEF", buf.data(), buf.data(), buf.size());
  EXPECT_EQ(buf, plain);
}

TEST(StreamCrypt, EmptyKeyIsRefusedAndWritesNothing) {
  auto in = bytes("abc");
  // The 0x55 filling makes a stray write visible; a buffer of zeros could hide one that wrote
  // zeros.
  std::vector<uint8_t> out(3, 0x55);
  EXPECT_EQ(qzrStreamCrypt("", in.data(), out.data(), in.size()), 0);
  EXPECT_EQ(out, std::vector<uint8_t>(3, 0x55));
}

TEST(StreamCrypt, ZeroLengthWritesNothing) {
  uint8_t in = 1, out = 9;
  EXPECT_EQ(qzrStreamCrypt("KEY", &in, &out, 0), 3);
  EXPECT_EQ(out, 9);
}

TEST(StreamCrypt, HighKeyBytesDifferFromTheirLowHalf) {
  // Unsigned key arithmetic: 0x80 and 0x00 are different keys, not aliases of a negative index.
  auto in = randomBytes(64, 3);
  std::vector<uint8_t> a(64), b(64);
  // The explicit length matters for the zero key below: built from the literal alone it would be
  // an empty string, which the cipher refuses, and b would keep its zeros. The test would then
  // pass without comparing two keys.
  qzrStreamCrypt(std::string("\x80", 1), in.data(), a.data(), in.size());
  qzrStreamCrypt(std::string("\x00", 1), in.data(), b.data(), in.size());
  EXPECT_NE(a, b);
}

TEST(Compress, RoundTripOfCompressibleData) {
  std::string text(4000, 'a');
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = 'b';
  std::vector<uint8_t> packed(text.size());
  // The length goes in as 0 and comes back as the packed size, so it does not tell the call how
  // much room there is. The buffer is as large as the input, and a successful result here is
  // smaller than that.
  unsigned long packedLen = 0;
  ASSERT_EQ(qzrCompressData(packed.data(), &packedLen, reinterpret_cast<const uint8_t*>(text.data()), text.size()), 1);
  EXPECT_LT(packedLen, text.size());

  std::vector<uint8_t> back(text.size());
  ASSERT_EQ(qzrUncompressData(packed.data(), static_cast<long>(packedLen), back.data(), static_cast<long>(text.size())), 1);
  EXPECT_EQ(std::string(back.begin(), back.end()), text);
}

TEST(Compress, IncompressibleDataIsRefused) {
  auto noise = randomBytes(2048, 11);
  std::vector<uint8_t> out(noise.size());
  unsigned long outLen = 0;
  EXPECT_EQ(qzrCompressData(out.data(), &outLen, noise.data(), noise.size()), 0);
}

TEST(Compress, HeadProbeJudgesOnlyTheFirstBytes) {
  // Builds rows of five six-digit numbers, 600000|600001|600002|600003|600004 and a line end, 36
  // bytes a row. The loop may overshoot n by part of a number, and resize cuts the text to exactly
  // n bytes.
  auto text = [](std::size_t n) {
    std::string s;
    for (int i = 0; s.size() < n; ++i) s += std::to_string(600000 + i % 997) + (i % 5 == 4 ? "\r\n" : "|");
    s.resize(n);
    return bytes(s);
  };
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> src;
    unsigned long probe;
    bool shrinks;
  };
  // The probe length decides as much as the data does. 4096 bytes of noise followed by zeros fail
  // with a probe of 4096, which sees noise alone, but pass with 8192, where half of the probed
  // bytes are zeros. The last row uses the same text as the first and still expects false, because
  // 16384 is over the probe's limit.
  const Case cases[] = {
      {"text", text(64 << 10), 4096, true},
      {"noise", randomBytes(64 << 10, 1), 4096, false},
      // Only the head counts, whatever follows it.
      {"noise then zeros", join(randomBytes(4096, 2), std::vector<uint8_t>(60 << 10, 0)), 4096, false},
      {"text then noise", join(text(4096), randomBytes(60 << 10, 3)), 4096, true},
      {"noise head, zeros within an 8 KiB probe", join(randomBytes(4096, 4), std::vector<uint8_t>(4096, 0)), 8192,
       true},
      {"shorter than the probe", text(600), 4096, true},
      {"one byte", bytes("x"), 4096, false},
      {"probe above 8 KiB", text(64 << 10), 16384, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qzrHeadCompresses(c.src.data(), c.src.size(), c.probe), c.shrinks) << c.name;
  }
  EXPECT_FALSE(qzrHeadCompresses(nullptr, 100, 4096));
}

TEST(Uncompress, NeedsTheExactLength) {
  std::string text(600, 'z');
  std::vector<uint8_t> packed(text.size());
  unsigned long packedLen = 0;
  ASSERT_EQ(qzrCompressData(packed.data(), &packedLen, reinterpret_cast<const uint8_t*>(text.data()), text.size()), 1);

  // One byte more than the text needs, so the call that claims 601 bytes really has them. It must
  // fail because the text has 600 bytes, not for want of room; 599 fails as well.
  std::vector<uint8_t> room(text.size() + 1);
  EXPECT_EQ(qzrUncompressData(packed.data(), static_cast<long>(packedLen), room.data(), static_cast<long>(text.size() + 1)), 0);
  EXPECT_EQ(qzrUncompressData(packed.data(), static_cast<long>(packedLen), room.data(), static_cast<long>(text.size() - 1)), 0);
  EXPECT_EQ(qzrUncompressData(packed.data(), 0, room.data(), static_cast<long>(text.size())), 0);
  EXPECT_EQ(qzrUncompressData(packed.data(), static_cast<long>(packedLen), room.data(), 0), 0);
}

TEST(RoundHalfAway, HalvesGoAwayFromZero) {
  struct Case { double in; long long out; };
  // 2.5 tells this rule from rounding to even, which would give 2, and -0.5 tells it from rounding
  // halves up, which would give 0. 1e12 + 0.5 is exact in a double, and its result does not fit in
  // 32 bits.
  for (auto c : {Case{2.5, 3}, Case{-2.5, -3}, Case{0.0, 0}, Case{2.49, 2}, Case{-0.5, -1}, Case{1e12 + 0.5, 1000000000001LL}}) {
    EXPECT_EQ(qzrRoundHalfAway(c.in), c.out) << c.in;
  }
}

}  // namespace
