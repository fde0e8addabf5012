#include "platform/sys/encoding.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

const std::string kNineChars =
    "\xE4\xB8\xAD\xE5\x9B\xBD\xE5\xB9\xB3\xE5\xAE\x89\xE4\xBF\x9D\xE9\x99\xA9\xE9\x9B\x86"
    "\xE5\x9B\xA2\xE8\x82\xA1";  // 中国平安保险集团股
const std::string kNineCharsGb =
    "\xD6\xD0\xB9\xFA\xC6\xBD\xB0\xB2\xB1\xA3\xCF\xD5\xBC\xAF\xCD\xC5\xB9\xC9";

TEST(Gb18030, EncodesAndCutsAtTheFieldSize) {
  EXPECT_EQ(sys::encodeGB18030(kNineChars), kNineCharsGb);
  EXPECT_EQ(sys::encodeGB18030(kNineChars, 16), kNineCharsGb.substr(0, 16));
  // A cut inside a character stays cut.
  EXPECT_EQ(sys::encodeGB18030("A" + kNineChars, 16), ("A" + kNineCharsGb).substr(0, 16));
  EXPECT_EQ(sys::encodeGB18030("\xE2\x82\xAC\xF0\x9F\x98\x80"), "\xA2\xE3\x94\x39\xFC\x36");
  EXPECT_EQ(sys::encodeGB18030(""), "");
  EXPECT_EQ(sys::encodeGB18030("\xFF"), std::nullopt);
}

TEST(Gb18030, DecodesKeepingNulsAndRefusesInvalidBytes) {
  // Sixteen bytes of a nine-character name give its first eight characters.
  EXPECT_EQ(sys::decodeGB18030(kNineCharsGb.substr(0, 16)), kNineChars.substr(0, 24));
  // A short name padded with zero bytes keeps the NULs.
  EXPECT_EQ(sys::decodeGB18030("\xD6\xD0\x00\x00"s), "\xE4\xB8\xAD\x00\x00"s);
  // A lead byte without its trail byte (a cut field), and bytes that are no GB18030.
  EXPECT_EQ(sys::decodeGB18030(("A" + kNineCharsGb).substr(0, 16)), std::nullopt);
  EXPECT_EQ(sys::decodeGB18030("\x80"), std::nullopt);
  EXPECT_EQ(sys::decodeGB18030("\xFF\xFF"), std::nullopt);
  EXPECT_EQ(sys::decodeGB18030(""), "");
}

TEST(Gbk, RoundTripAndUnrepresentable) {
  EXPECT_EQ(sys::encodeGBK("\xE4\xB8\xAD"), "\xD6\xD0");
  EXPECT_EQ(sys::decodeGBK("\xD6\xD0" "a"), "\xE4\xB8\xAD" "a");
  EXPECT_EQ(sys::encodeGBK("\xF0\x9F\x98\x80"), std::nullopt);  // no emoji in GBK
  EXPECT_EQ(sys::decodeGBK("\xD6"), std::nullopt);
}

TEST(Utf16Bytes, ByteOrderMarksAndDefaults) {
  EXPECT_EQ(sys::decodeUtf16("a\x00-N"s), "a\xE4\xB8\xAD");          // little-endian
  EXPECT_EQ(sys::decodeUtf16("\xFF\xFE" "a\x00"s), "a");
  EXPECT_EQ(sys::decodeUtf16("\xFE\xFF\x00" "a\x4E\x2D"s), "a\xE4\xB8\xAD");
  EXPECT_EQ(sys::decodeUtf16("\x3D\xD8\x00\xDE"s), "\xF0\x9F\x98\x80");
  EXPECT_EQ(sys::decodeUtf16("a"), std::nullopt);                     // odd length
  EXPECT_EQ(sys::decodeUtf16("\x3D\xD8" "a\x00"s), std::nullopt);     // lone surrogate
  EXPECT_EQ(sys::encodeUtf16LE("a\xE4\xB8\xAD"), "a\x00-N"s);
}

TEST(Ascii, SevenBitOnly) {
  EXPECT_EQ(sys::encodeAscii("SZ 000001"), "SZ 000001");
  EXPECT_EQ(sys::encodeAscii("\xE4\xB8\xAD"), std::nullopt);
  EXPECT_EQ(sys::decodeAscii("ab\x00"s), "ab\x00"s);
  EXPECT_EQ(sys::decodeAscii("\x80"), std::nullopt);
}

TEST(MacRoman, EncodesWhatItCan) {
  EXPECT_EQ(sys::encodeMacRoman("\xC3\xA9\xE2\x82\xAC"), "\x8E\xDB");  // é€
  EXPECT_EQ(sys::encodeMacRoman("\xE4\xB8\xAD"), std::nullopt);
}

}  // namespace
