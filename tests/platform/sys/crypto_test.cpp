/*
 * Checks the crypto helpers against fixed vectors and, for DES and MD5, against the openssl
 * command line, which must be installed for those tests to pass. Binary data crosses into readable
 * form through the hex helpers, so expected values are written as upper-case hex. The openssl
 * comparisons write the input to a temporary file, run the tool on it and compare its output with
 * the helper's result for the same bytes. The remaining tests pin down edge cases: key lengths,
 * malformed padding, stray Base64 characters and a checksum continued across two calls.
 */
#include "platform/sys/crypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fmt/format.h>

#include "platform/sys/file.h"
#include "support/temp_dir.h"

namespace {

// Takes two digits at a time, so "4E6F" gives the bytes 0x4E and 0x6F. A last unpaired digit is
// dropped, and std::stoi throws on a pair that starts with no hex digit.
std::string fromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

std::string toHex(std::string_view bytes) {
  std::string out;
  // The unsigned type keeps bytes from 0x80 up in the range 80 to FF, two digits each.
  for (unsigned char c : bytes) out += fmt::format("{:02X}", c);
  return out;
}

// A command that exits with an error fails the test but still returns its output. If popen itself
// fails, the result is empty and the caller's comparison has to catch it.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

TEST(DesEcb, KnownSingleBlockVectors) {
  struct Case {
    const char *key, *plain, *cipher;
  } cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
      {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},  // weak key, used as is
  };
  for (const auto& c : cases) {
    auto out = sys::desEcbEncrypt(fromHex(c.key), fromHex(c.plain));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 16u) << "a whole block of padding follows an 8-byte input";
    // ECB enciphers each block independently, so the first 8 bytes match the published vector
    // whatever padding follows.
    EXPECT_EQ(toHex(out->substr(0, 8)), c.cipher) << c.key;
    EXPECT_EQ(sys::desEcbDecrypt(fromHex(c.key), *out), fromHex(c.plain));
  }
}

TEST(DesEcb, AgreesWithOpensslForSeveralLengths) {
  qzrtest::TempDir dir;
  const std::string key = "qzrKey20";
  for (std::string plain : {std::string(""), std::string("1"), std::string("13800138000"),
                            std::string("8 bytes!"), std::string("交易密码 with mixed text, 32 bytes.")}) {
    auto file = dir.path() / "in";
    ASSERT_TRUE(sys::writeFileAtomic(file, plain));
    // DES lives in OpenSSL 3's legacy provider. Naming a provider stops the default one from
    // loading by itself, so both are named.
    std::string expected = run("openssl enc -des-ecb -provider legacy -provider default -K " +
                               toHex(key) + " -in '" + file.string() + "'");
    auto ours = sys::desEcbEncrypt(key, plain);
    ASSERT_TRUE(ours);
    EXPECT_EQ(toHex(*ours), toHex(expected)) << plain;
    EXPECT_EQ(sys::desEcbDecrypt(key, *ours), plain);
  }
}

TEST(DesEcb, ShortKeyIsZeroFilledAndLongKeyCut) {
  // The explicit length keeps the zero bytes; without it the string would end after "abc".
  std::string zeroFilled("abc\0\0\0\0\0", 8);
  EXPECT_EQ(sys::desEcbEncrypt("abc", "secret"), sys::desEcbEncrypt(zeroFilled, "secret"));
  EXPECT_EQ(sys::desEcbEncrypt("12345678901234567890", "secret"),
            sys::desEcbEncrypt("12345678", "secret"));
}

TEST(DesEcb, DecryptRefusesBadLengthsAndPadding) {
  const std::string key = "12345678";
  EXPECT_FALSE(sys::desEcbDecrypt(key, ""));
  EXPECT_FALSE(sys::desEcbDecrypt(key, "1234567"));
  auto good = *sys::desEcbEncrypt(key, "hello");
  EXPECT_FALSE(sys::desEcbDecrypt(key, good.substr(0, 7)));
  // A different key deciphers to noise whose last byte is almost never valid padding; a
  // block of plain zero padding bytes is refused outright.
  auto zeroPadded = *sys::desEcbEncrypt(key, std::string(8, '\0'));
  // Cutting off the second block removes the real padding, so the data's own last byte is read as
  // the padding length.
  EXPECT_FALSE(sys::desEcbDecrypt(key, zeroPadded.substr(0, 8)));
  // A block whose last byte claims 9 bytes of padding.
  auto nine = *sys::desEcbEncrypt(key, std::string(7, 'x') + "\x09");
  EXPECT_FALSE(sys::desEcbDecrypt(key, nine.substr(0, 8)));
}

TEST(Md5, KnownVectorsInUpperCaseHex) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::md5Hex(c.in), c.out) << c.in;
}

TEST(Md5, AgreesWithOpenssl) {
  qzrtest::TempDir dir;
  std::string input = "中文 text\r\n\x01\xff";
  auto file = dir.path() / "in";
  ASSERT_TRUE(sys::writeFileAtomic(file, input));
  std::string out = run("openssl dgst -md5 -r '" + file.string() + "'");
  // With -r the digest comes first, then the file name; an MD5 digest is 32 hex digits, in lower
  // case here.
  std::string hex = out.substr(0, 32);
  for (auto& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(sys::md5Hex(input), hex);
}

TEST(Base64, Rfc4648Vectors) {
  struct Case {
    const char *plain, *encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(sys::base64Encode(c.plain), c.encoded);
    EXPECT_EQ(sys::base64Decode(c.encoded), c.plain);
  }
  // 200 bytes encode to 268 characters, long enough to show that no line breaks are inserted. The
  // repeated byte encodes as "+/v7", which also covers the alphabet's last two characters.
  std::string longer(200, '\xfb');
  std::string encoded = sys::base64Encode(longer);
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_EQ(sys::base64Decode(encoded), longer);
}

TEST(Base64, DecodeSkipsCharactersOutsideTheAlphabet) {
  struct Case {
    const char* text;
    // No value means refused: a lone "Z" carries only 6 bits, and data may not follow padding.
    // Text with nothing from the alphabet is an empty result, not an error.
    std::optional<std::string> plain;
  } cases[] = {
      {"Zm9v\r\nYmFy", "foobar"},
      {" Zm 9v-Ym_Fy\t", "foobar"},
      {"Zm9vYg", "foob"},  // padding left out
      {"Zm9vYg=\n=", "foob"},
      {"Z", std::nullopt},
      {"Zg==Zg==", std::nullopt},
      {"Zg=a", std::nullopt},
      {"!!!", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::base64Decode(c.text), c.plain) << c.text;
}

TEST(Crc32, CheckValueAndContinuation) {
  EXPECT_EQ(sys::crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(sys::crc32(""), 0u);
  // The second argument is the checksum so far, so hashing in pieces equals hashing the whole.
  EXPECT_EQ(sys::crc32("56789", sys::crc32("1234")), 0xCBF43926u);
}

}  // namespace
