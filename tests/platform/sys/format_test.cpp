/*
 * Checks a printf-like formatter that returns a string and adds %@ for printing strings, numbers
 * and sys::Value objects. The cases go from ordinary formats to integer widths, object text and
 * then input that plain printf leaves undefined, such as missing or mismatched arguments. Each
 * expectation is a complete output string, so padding and rounding are checked as well.
 */
#include "platform/sys/format.h"

#include <cstdint>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The formats the application's texts use, with the values they are given.
TEST(Format, FormatsTheApplicationUses) {
  EXPECT_EQ(sys::sprintf("%02d", 7), "07");
  EXPECT_EQ(sys::sprintf("%02d:%02d", 8, 0), "08:00");
  EXPECT_EQ(sys::sprintf("%.2f", 3.14159), "3.14");
  // 2.0005 has no exact double; the nearest one lies slightly above it, so the third decimal
  // rounds up.
  EXPECT_EQ(sys::sprintf("%.3f", 2.0005), "2.001");
  EXPECT_EQ(sys::sprintf("%0.10f", 1.0 / 3.0), "0.3333333333");
  EXPECT_EQ(sys::sprintf("%d", -12), "-12");
  EXPECT_EQ(sys::sprintf("%ld", 1234567890123L), "1234567890123");
  EXPECT_EQ(sys::sprintf("%lu", static_cast<unsigned long>(42)), "42");
  EXPECT_EQ(sys::sprintf("%u", 3000000000u), "3000000000");
  EXPECT_EQ(sys::sprintf("%0.0f%%", 50.4), "50%");
  EXPECT_EQ(sys::sprintf("%0.0f%%", 50.5), "50%");  // round half to even, as printf
  // The 2 is a minimum width, not a precision: six decimals are still printed.
  EXPECT_EQ(sys::sprintf("%2f", 3.5), "3.500000");
  EXPECT_EQ(sys::sprintf("%@%@", "tel:", std::string("95555")), "tel:95555");
  EXPECT_EQ(sys::sprintf("%@.plist", std::string_view("qzrlog")), "qzrlog.plist");
  EXPECT_EQ(sys::sprintf("Fuction:%ld", 3100L), "Fuction:3100");
  EXPECT_EQ(sys::sprintf("%ld=%d=%d=%d=%d=%.3f", 7L, 2, 0, 1, 0, 12.3456),
            "7=2=0=1=0=12.346");
  EXPECT_EQ(sys::sprintf("File=%@\r\nFunction=%@\r\nLine=%d\r\n", "a", "f", 9),
            "File=a\r\nFunction=f\r\nLine=9\r\n");
}

TEST(Format, FloatArgumentPrintsTheFloatsOwnValue) {
  // The float nearest to 1000.01 is about 1000.01001, and widening it to double keeps that
  // difference visible.
  EXPECT_EQ(sys::sprintf("%f", 1000.01f), "1000.010010");
  EXPECT_EQ(sys::sprintf("%f", 1000.01), "1000.010000");
}

TEST(Format, IntegersKeepTheirCTypeWidth) {
  // The 32 bits of -1 read as unsigned give 2^32 - 1; the 64-bit case below gives 2^64 - 1.
  EXPECT_EQ(sys::sprintf("%u", -1), "4294967295");
  EXPECT_EQ(sys::sprintf("%x", -1), "ffffffff");
  EXPECT_EQ(sys::sprintf("%lu", static_cast<std::int64_t>(-1)), "18446744073709551615");
  EXPECT_EQ(sys::sprintf("%d", static_cast<std::int16_t>(-5)), "-5");
  EXPECT_EQ(sys::sprintf("%d", true), "1");
  EXPECT_EQ(sys::sprintf("%c", 'A'), "A");
  // hh keeps the low eight bits: 300 - 256 = 44.
  EXPECT_EQ(sys::sprintf("%hhd", 300), "44");
}

TEST(Format, ObjectConversionPrintsDescriptions) {
  EXPECT_EQ(sys::sprintf("%@", 5), "5");
  EXPECT_EQ(sys::sprintf("%@", 0.1), "0.1");
  EXPECT_EQ(sys::sprintf("%@", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(sys::sprintf("%@", std::optional<std::string>()), "(null)");
  EXPECT_EQ(sys::sprintf("%@|%@|%@", sys::Value("t"), sys::Value(3), sys::Value()), "t|3|(null)");
  EXPECT_EQ(sys::sprintf("%@", sys::Value::array({1, 2})), "[1,2]");
  EXPECT_EQ(sys::sprintf("%10@|%-4@|", "ab", "c"), "        ab|c   |");
}

TEST(Format, PercentSignsAndUnknownConversions) {
  EXPECT_EQ(sys::sprintf("100%%"), "100%");
  // %% is consumed first, so the @ after it is plain text and "x" goes unused.
  EXPECT_EQ(sys::sprintf("%%@", "x"), "%@");
  EXPECT_EQ(sys::sprintf("50%"), "50%");
  EXPECT_EQ(sys::sprintf("%k", 1), "%k");
  EXPECT_EQ(sys::sprintf("no conversions"), "no conversions");
}

TEST(Format, MismatchedOrMissingArgumentsDoNotFail) {
  EXPECT_EQ(sys::sprintf("%d", "12"), "12");
  // The conversion decides the output and the argument is converted to suit it: 2 becomes 2.0
  // here, and 2.9 loses its fraction below.
  EXPECT_EQ(sys::sprintf("%f", 2), "2.000000");
  EXPECT_EQ(sys::sprintf("%d", 2.9), "2");
  // A conversion with no argument left prints nothing, and the text around it stays.
  EXPECT_EQ(sys::sprintf("a%db%@c"), "abc");
  EXPECT_EQ(sys::sprintf("%d", 1, 2), "1");
}

TEST(Format, StarWidthPositionalArgumentsAndQuadLength) {
  // The star takes its width from the argument before the value, so 5 is the width and 42 the
  // number.
  EXPECT_EQ(sys::sprintf("%*d", 5, 42), "   42");
  EXPECT_EQ(sys::sprintf("%-*d|", 4, 7), "7   |");
  EXPECT_EQ(sys::sprintf("%.*f", 2, 1.0 / 3.0), "0.33");
  EXPECT_EQ(sys::sprintf("%2$@-%1$@", "a", "b"), "b-a");
  EXPECT_EQ(sys::sprintf("%qd", 5000000000LL), "5000000000");
  // The grouping flag is accepted but adds no separator.
  EXPECT_EQ(sys::sprintf("%'d", 1234), "1234");
}

}  // namespace
