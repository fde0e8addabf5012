// Body codec: round trips, the two checks, short inputs and the signed key schedule.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "comm/data_ext.h"
#include "core/qzr_utility.h"
#include "platform/sys/random.h"
#include "support/captured_output.h"

namespace {

// The generator is passed by reference so that successive calls continue one sequence; with the
// fixed seeds of the tests, a failure repeats with the same bytes.
std::string randomBytes(std::size_t n, std::mt19937& rng) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// The cipher as first written down: key bytes read as signed 8-bit values, j kept in
// range with AND 255.
std::string referenceCrypt(const std::string& key, const std::string& in) {
  int s[256];
  // The table holds 1 to 256, not 0 to 255. The entry 256 counts as 0 once it is masked to a byte
  // for the output.
  for (int i = 0; i < 256; ++i) s[i] = i + 1;
  int j = 0;
  for (int i = 0; i < 256; ++i) {
    const int k = static_cast<signed char>(key[i % key.size()]);
    // The mask also brings negative sums into range. With a first key byte of 0xFE, k is -2 and
    // the first step gives (0 + 1 - 2) & 255 = 255, where % 256 would give -1 and index before the
    // table.
    j = (j + s[i] + k) & 255;
    std::swap(s[i], s[j]);
  }
  std::string out(in.size(), '\0');
  int a = 0;
  j = 0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    a = (a + 1) % 256;
    // Table entries are positive, so no sum is negative here and % 256 is enough.
    j = (j + s[a]) % 256;
    std::swap(s[a], s[j]);
    out[n] = static_cast<char>(static_cast<unsigned char>(in[n]) ^ (s[(s[a] + s[j]) % 256] & 0xFF));
  }
  return out;
}

std::optional<std::string> decode(const std::string& block) {
  // An exact-size copy, so a read past the end is caught by the sanitizers.
  std::vector<std::uint8_t> exact(block.begin(), block.end());
  // The data pointer of an empty vector is unspecified, so an empty block is passed as an explicit
  // null with size 0.
  return qzrdecodeddata(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace

TEST(BodyCodec, RoundTripsRandomInputsOfManySizes) {
  std::mt19937 rng(7);
  for (std::size_t n : {1u, 2u, 3u, 9u, 10u, 11u, 255u, 256u, 1000u, 65536u}) {
    const std::string plain = randomBytes(n, rng);
    const std::string block = qzrencodeddata(plain);
    // The overhead is ten bytes whatever the size, so 65536 bytes become 65546. The first four are
    // the key bytes, which must not be zero: qzrBodyCrypt takes its key as a C string without a
    // length, and a zero would cut it short.
    ASSERT_EQ(block.size(), n + 10);
    for (int i = 0; i < 4; ++i) EXPECT_NE(static_cast<std::uint8_t>(block[i]), 0) << "key byte " << i;
    const auto back = decode(block);
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(*back, plain) << n;
  }
}

TEST(BodyCodec, EmptyInputEncodesToTenBytesThatDecodeToNothing) {
  const std::string block = qzrencodeddata("");
  EXPECT_EQ(block.size(), 10u);
  // Decoding gives no value here, not an empty string, so a caller cannot tell an encoded empty
  // body from a failed decode.
  EXPECT_FALSE(decode(block));
}

TEST(BodyCodec, TenBytesOrFewerDecodeToNothing) {
  const std::string block = qzrencodeddata("hello world");
  // The loop includes n = 0, which reaches the decoder as a null pointer, and n = 10, where the
  // overhead is complete but no body byte follows.
  for (std::size_t n = 0; n <= 10; ++n) EXPECT_FALSE(decode(block.substr(0, n))) << n;
  EXPECT_FALSE(qzrdecodeddata(nullptr, 50));
}

TEST(BodyCodec, AnyChangedByteFailsACheck) {
  std::mt19937 rng(11);
  const std::string plain = randomBytes(40, rng);
  const std::string block = qzrencodeddata(plain);
  // Every ciphertext byte, every check byte; the key bytes only change the plain text.
  for (std::size_t i = 4; i < block.size(); ++i) {
    // The three masks change the lowest bit, the highest bit and all eight bits of the byte.
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::string bad = block;
      bad[i] = static_cast<char>(bad[i] ^ flip);
      EXPECT_FALSE(decode(bad)) << "byte " << i << " flip " << int(flip);
    }
  }
}

TEST(BodyCodec, LeadingCrcByteFailsTheFirstCheckCiphertextTheSecond) {
  // Each failed check logs its own line under log bit 2 (on at load).
  const int savedMask = qzrLogMask();
  // The mask is process-wide state. It is set here so that the check lines are logged whatever ran
  // before, and put back at the end for later tests.
  qzrSetLogMask(kQzrLogToFile | kQzrLogErrors);
  const std::string block = qzrencodeddata("some body bytes");
  struct Case { std::size_t byte; const char* check; };
  // The bytes of the two checks are not split into front and back. For this 15-byte text the block
  // has 25 bytes: changes at 5, 6 and 22 fail the first check, changes at 4, 7, 21 and 24 the
  // second.
  const Case cases[] = {{5, "crc1"}, {6, "crc1"}, {block.size() - 3, "crc1"}, {4, "crc2"},
                        {7, "crc2"}, {block.size() - 4, "crc2"}, {block.size() - 1, "crc2"}};
  for (const Case& c : cases) {
    std::string bad = block;
    bad[c.byte] = static_cast<char>(bad[c.byte] ^ 0x10);
    // A new capture for each case keeps the line of an earlier case from satisfying the search.
    qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
    EXPECT_FALSE(decode(bad));
    const std::string log = captured.take();
    EXPECT_NE(log.find(std::string(c.check) + "不一致"), std::string::npos) << c.byte << ": " << log;
  }
  qzrSetLogMask(savedMask);
}

TEST(BodyCodec, ChangedKeyByteDecodesToOtherBytes) {
  const std::string plain(64, 'x');
  std::string block = qzrencodeddata(plain);
  // Picks 2 when the byte is already 1, so the key byte is sure to change and stays nonzero.
  block[2] = static_cast<char>(block[2] == 1 ? 2 : 1);
  const auto back = decode(block);
  // The checks do not cover the key bytes, so a wrong key still yields a value, with other
  // content.
  ASSERT_TRUE(back);
  EXPECT_NE(*back, plain);
}

TEST(BodyCodec, TwoEncodingsDifferAndBothDecode) {
  const std::string plain = "Action=1&Code=600000";
  const std::string a = qzrencodeddata(plain), b = qzrencodeddata(plain);
  EXPECT_NE(a, b);
  EXPECT_EQ(decode(a), plain);
  EXPECT_EQ(decode(b), plain);
}

TEST(BodyCodec, CipherMatchesTheSignedScheduleForHighKeyBytes) {
  std::mt19937 rng(3);
  const std::string in = randomBytes(300, rng);
  // The literals are split because a hex escape takes in every hex digit after it: "\x80" directly
  // followed by "34" would be read as one escape.
  const std::vector<std::string> keys = {"12345678901234567890123456789012",
                                         "1\x80" "34\xff" "6\x90" "89\xc3" "1234567890123456789012",
                                         "\xfe\xfd\xfc\xfb"};
  for (const std::string& key : keys) {
    std::string out(in.size(), '\0');
    qzrBodyCrypt(key.c_str(), reinterpret_cast<const std::uint8_t*>(in.data()),
                 reinterpret_cast<std::uint8_t*>(out.data()), in.size());
    EXPECT_EQ(out, referenceCrypt(key, in));
  }
}

TEST(BodyCodec, KeyBytesComeFromTheProcessRandomSourceAndRoundTrip) {
  // value % 255 + 1: never 0, and 128 or more enters the schedule as a negative value.
  struct Case { std::uint32_t random; std::uint8_t keyByte; };
  // 127 gives 127 % 255 + 1 = 128, read as -128 by the key schedule. 255 and 0xFFFFFFFF are both
  // multiples of 255 and wrap to 1.
  const Case cases[] = {{0, 1}, {126, 127}, {127, 128}, {200, 201}, {254, 255}, {255, 1}, {0xFFFFFFFFu, 1}};
  std::mt19937 rng(5);
  const std::string plain = randomBytes(200, rng);
  for (const Case& c : cases) {
    sys::setRandomSource([&] { return c.random; });
    const std::string block = qzrencodeddata(plain);
    // Takes the lambda out again before c goes out of scope, since it holds c by reference.
    sys::setRandomSource({});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<std::uint8_t>(block[i]), c.keyByte) << c.random;
    EXPECT_EQ(decode(block), plain) << c.random;
  }
}
