/*
 * Checks date formatting and parsing against fixed instants, given as seconds since 1970 in UTC.
 * Most cases pass the zone by name; those that leave it out read it from the TZ variable, which
 * ScopedTz sets for the length of a block. The formatting and parsing tests share kSunday, so one
 * instant is seen from both directions. Failure has its own value on each side: empty text from
 * formatDate, nullopt from parseDate.
 */
#include "platform/sys/date.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTz {
public:
  explicit ScopedTz(const char* value) {
    // Copied into a string before TZ changes, since setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    // Null removes the variable, while "" sets it to an empty value; the two are different states.
    if (value) {
      setenv("TZ", value, 1);
    } else {
      unsetenv("TZ");
    }
  }
  ~ScopedTz() {
    // An empty old_ means TZ was not set before, so it is removed again instead of being left as
    // "".
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }

private:
  std::optional<std::string> old_;
};

constexpr double kSunday = 1704596645;  // 2024-01-07 03:04:05 UTC, a Sunday

TEST(DateFormat, PatternsTheApplicationUses) {
  struct Case {
    const char* pattern;
    const char* zone;
    const char* expected;
  };
  // The zones also move the date: 03:04 UTC is 22:04 on Saturday in New York (UTC-5), so "H" gives
  // 22.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "UTC", "2024-01-07 03:04:05"},
      {"yyyy-MM-dd HH:mm:sss", "UTC", "2024-01-07 03:04:005"},  // three-digit seconds
      {"yMdHms", "UTC", "202417345"},                            // unpadded fields
      {"yyyyMMdd", "UTC", "20240107"},
      {"yyyy-MM-dd", "Asia/Shanghai", "2024-01-07"},
      {"HH:mm", "Asia/Shanghai", "11:04"},
      {"H", "America/New_York", "22"},
      {"m", "UTC", "4"},
      {"e", "UTC", "7"},             // Sunday: weeks start on Monday
      {"e", "Asia/Tokyo", "7"},      // 12:04 Sunday
      {"e", "America/Los_Angeles", "6"},  // 19:04 Saturday
      {"yyyy-MM-dd HH:mm", "Asia/Kolkata", "2024-01-07 08:34"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.zone);
    EXPECT_EQ(sys::formatDate(c.pattern, kSunday, c.zone), c.expected);
  }
}

TEST(DateFormat, KeepsFractionsOutAndDigitsWestern) {
  // 0.25 has an exact binary form, so the sum holds exactly 250 milliseconds.
  EXPECT_EQ(sys::formatDate("ss.SSS", kSunday + 0.25, "UTC"), "05.250");
  EXPECT_EQ(sys::formatDate("yyyy", 0, "UTC"), "1970");
  // A negative time counts back from the epoch, so one second before it falls in 1969.
  EXPECT_EQ(sys::formatDate("yyyy-MM-dd HH:mm:ss", -1, "UTC"), "1969-12-31 23:59:59");
}

TEST(DateFormat, DeviceZoneComesFromTz) {
  {
    // Each block ends the life of its ScopedTz, so TZ is restored before the next block sets it.
    ScopedTz tz("Asia/Shanghai");
    EXPECT_EQ(sys::deviceTimeZone(), "Asia/Shanghai");
    EXPECT_EQ(sys::formatDate("HH:mm", kSunday), "11:04");
  }
  {
    ScopedTz tz(":Europe/Paris");
    EXPECT_EQ(sys::formatDate("HH:mm", kSunday), "04:04");
  }
  {
    ScopedTz tz("/usr/share/zoneinfo/America/New_York");
    EXPECT_EQ(sys::formatDate("HH:mm", kSunday), "22:04");
  }
  {
    ScopedTz tz("");
    EXPECT_EQ(sys::formatDate("HH:mm", kSunday), "03:04");
  }
}

TEST(DateFormat, InvalidPatternGivesEmptyText) {
  EXPECT_EQ(sys::formatDate("yyyy-MM-ddTHH", kSunday, "UTC"), "");
  EXPECT_EQ(sys::formatDate("yyyy-MM-dd'T'HH", kSunday, "UTC"), "2024-01-07T03");
}

TEST(DateParse, ReadsWholeTextsStrictly) {
  // Midnight in Shanghai (UTC+8) is 16:00 UTC on the day before, 2024-02-28.
  EXPECT_EQ(sys::parseDate("yyyyMMdd", "20240229", "Asia/Shanghai"), 1709136000.0);
  EXPECT_EQ(sys::parseDate("yyyy-MM-dd HH:mm:ss", "2024-01-07 03:04:05", "UTC"), kSunday);
  EXPECT_EQ(sys::parseDate("yyyyMMdd", "20240132", "UTC"), std::nullopt);
  EXPECT_EQ(sys::parseDate("yyyyMMdd", "20240107x", "UTC"), std::nullopt);
  EXPECT_EQ(sys::parseDate("yyyyMMdd", "", "UTC"), std::nullopt);
  EXPECT_EQ(sys::parseDate("yyyy-MM-dd", "abc", "UTC"), std::nullopt);
}

TEST(DateParse, TimeOfDayFallsOnTheFirstDayOf1970InTheZone) {
  // 08:30 in Shanghai (UTC+8) on 1970-01-01 is 00:30 UTC.
  EXPECT_EQ(sys::parseDate("HH:mm", "08:30", "Asia/Shanghai"), 30 * 60.0);
  const auto parsed = sys::parseDate("HH:mm", "20:00", "Asia/Shanghai");
  // Stops the test here on nullopt, because the next line dereferences the result.
  ASSERT_TRUE(parsed);
  EXPECT_EQ(sys::formatDate("HH:mm", *parsed, "Asia/Shanghai"), "20:00");
}

TEST(DateParse, DeviceZoneRoundTrip) {
  // Must be set before parseDate, which gets no zone here: 00:04:05 plus three hours is 03:04:05
  // UTC.
  ScopedTz tz("America/Sao_Paulo");
  const auto parsed = sys::parseDate("yyyy-MM-dd HH:mm:ss", "2024-01-07 00:04:05");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, kSunday);  // UTC-3
}

}  // namespace
