// The stored form of web files: pack and unpack agree, the CRC is the little-endian tail,
// enciphered types carry deciphered gzip content, short forms are not taken apart.
#include "core/qzr_web_stored_form.h"

#include <string>

#include <gtest/gtest.h>

#include "core/qzr_compress.h"
#include "core/qzr_http_private.h"
#include "platform/sys/crypto.h"

namespace {

TEST(WebStoredForm, PackAndUnpackRoundTrip) {
  const std::string key = qzrDefaultWebDownloadKey();
  ASSERT_EQ(key.size(), 32u);
  for (char c : key) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(static_cast<unsigned char>(c)));
  const std::string page = "<html><body>\xE4\xB8\xAD page</body></html>";
  for (bool enciphered : {true, false}) {
    SCOPED_TRACE(enciphered);
    const std::string stored = qzrPackWebFile(page, enciphered, key);
    auto file = qzrUnpackWebFile(stored, enciphered, key);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->crc, sys::crc32(stored.substr(0, stored.size() - 4)));
    if (enciphered) {
      EXPECT_EQ(file->payload.substr(0, 2), "\x1F\x8B");  // gzip once deciphered
      EXPECT_EQ(qzrGunzip(file->payload), page);
      EXPECT_EQ(stored.find("page"), std::string::npos);
      // Another key gives other bytes.
      EXPECT_NE(qzrUnpackWebFile(stored, true, std::string(32, 'A'))->payload, file->payload);
    } else {
      EXPECT_EQ(file->payload, page);
    }
  }
}

TEST(WebStoredForm, ShortFormsAndTheCrcTail) {
  EXPECT_FALSE(qzrUnpackWebFile("", false, "K"));
  EXPECT_FALSE(qzrUnpackWebFile("abcd", false, "K"));
  auto one = qzrUnpackWebFile(std::string("x\x01\x02\x03\xF4", 5), false, "K");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->payload, "x");
  EXPECT_EQ(one->crc, 0xF4030201u);
  // An empty content still packs to a CRC of four bytes.
  EXPECT_EQ(qzrPackWebFile("", false, "K").size(), 4u);
}

// Deciphering keeps the key's stream: every length (growing past what is kept, and beyond
// the most that is kept) and a change of key give exactly the cipher's own bytes.
TEST(WebStoredForm, DecipheringMatchesTheCipherAtEveryLengthAndKey) {
  const std::string keyA = qzrDefaultWebDownloadKey();
  const std::string keyB = std::string(31, '7') + "E";
  struct Case {
    std::size_t length;
    const std::string* key;
  };
  const Case cases[] = {{1, &keyA},       {5000, &keyA},        {70000, &keyA}, {300000, &keyA},
                        {100, &keyB},     {70000, &keyB},       {5000, &keyA},  {(1u << 20) + 7, &keyA},
                        {1u << 20, &keyB}, {(3u << 20) / 2, &keyB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string bytes(c.length + 4, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    std::string expected(c.length, '\0');
    qzrStreamCrypt(*c.key, reinterpret_cast<const uint8_t*>(bytes.data()), reinterpret_cast<uint8_t*>(expected.data()),
                   c.length);
    const auto file = qzrUnpackWebFile(bytes, true, *c.key);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->payload == expected);
  }
}

TEST(WebStoredForm, GunzipRefusesBrokenInput) {
  const std::string gz = qzrGzip(std::string(100000, 'z'));
  EXPECT_EQ(qzrGunzip(gz)->size(), 100000u);
  EXPECT_FALSE(qzrGunzip(gz.substr(0, gz.size() / 2)));
  EXPECT_FALSE(qzrGunzip("not gzip"));
  EXPECT_FALSE(qzrGunzip(gz, 1000));
  EXPECT_EQ(qzrGunzip(qzrGzip("")), "");
}

}  // namespace
