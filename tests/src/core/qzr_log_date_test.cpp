/*
 * Checks date formatting and the log file that qzrWriteLog appends to. The expected texts are
 * local times, so the fixture pins the zone to Shanghai (UTC+8), and tests that depend on the
 * present time set a virtual clock first. A log entry is a br tag with a time stamp, then the
 * message, each ended by a line break.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/qzr_utility.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "support/home_fixture.h"

namespace fs = std::filesystem;

namespace {

// Pins the device time zone for one test.
class ZoneGuard {
public:
  explicit ZoneGuard(const char* zone) {
    // Copied before setenv, which may make the pointer from getenv invalid. No value means TZ was
    // not set, so the destructor removes it rather than leaving it empty.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~ZoneGuard() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }

private:
  std::optional<std::string> old_;
};

class LogDateTest : public qzrtest::HomeTest {
protected:
  fs::path logFile() const { return documents() / "qzrlog.plist"; }
  ZoneGuard zone{"Asia/Shanghai"};
};

// 2020-01-01 00:00:00 UTC is 08:00 in Shanghai, a Wednesday.
constexpr double kNewYear2020 = 1577836800.0;

TEST_F(LogDateTest, FormatsInTheDeviceZone) {
  // The third s pads the seconds to three digits: 5 gives 005. One second and 8 hours before
  // 08:00:00 is 23:59:59 of the day before. Without a format the fields follow one another
  // unpadded: 2020, 1, 1, 9, 1, 1 for 09:01:01.
  struct Case {
    std::optional<std::string_view> format;
    double seconds;
    const char* expected;
  } cases[] = {
      {"yyyy-MM-dd HH:mm:ss", kNewYear2020, "2020-01-01 08:00:00"},
      {"yyyy-MM-dd HH:mm:sss", kNewYear2020 + 5, "2020-01-01 08:00:005"},
      {"yyyyMMdd", kNewYear2020 - 8 * 3600 - 1, "20191231"},
      {std::nullopt, kNewYear2020 + 3661, "202011911"},
  };
  for (const auto& c : cases) EXPECT_EQ(qzrFormatDate(c.format, c.seconds), c.expected) << c.expected;
}

TEST_F(LogDateTest, ZeroSecondsMeansNowOnTheClock) {
  sys::Clock::useVirtual(kNewYear2020 + 90);
  EXPECT_EQ(qzrFormatDate("HH:mm:ss", 0), "08:01:30");
}

TEST_F(LogDateTest, SingleFieldsAsIntegers) {
  // Wednesday is 3, so Monday counts as 1.
  EXPECT_EQ(qzrFormatDateInt("e", kNewYear2020), 3);
  EXPECT_EQ(qzrFormatDateInt("H", kNewYear2020 + 3600), 9);
  EXPECT_EQ(qzrFormatDateInt("m", kNewYear2020 + 59 * 60), 59);
  // The number ends at the first character that is not a digit: "2020-01" gives 2020.
  EXPECT_EQ(qzrFormatDateInt("yyyy-MM", kNewYear2020), 2020);
}

TEST_F(LogDateTest, FlagZeroWritesNothing) {
  EXPECT_EQ(qzrWriteLog("message", 0), "message");
  EXPECT_FALSE(sys::exists(logFile()));
}

TEST_F(LogDateTest, EntriesAreAppendedWithTheirTimeStamp) {
  sys::Clock::useVirtual(kNewYear2020 + 7);
  std::string head = qzrErrorLogHead("/src/comm/qzrNewMSParse.mm", "ParseData", 42);
  EXPECT_EQ(qzrWriteLog(head + "K线数据解析错误", 1), head + "K线数据解析错误");
  sys::Clock::advance(60);
  qzrWriteLog("second", 1);
  EXPECT_EQ(sys::readFile(logFile()),
            "<br>2020-01-01 08:00:007\r\nFile=qzrNewMSParse\r\nFunction=ParseData\r\nLine=42\r\n"
            "K线数据解析错误\r\n<br>2020-01-01 08:01:007\r\nsecond\r\n");
}

TEST_F(LogDateTest, LogFileIsEmptiedOnlyWhenLongerThanTwoMegabytes) {
  sys::Clock::useVirtual(kNewYear2020);
  // This entry has 32 bytes: a log of 2097152 (2 x 1024 x 1024) grows to 2097184, one of 2097153
  // shrinks to 32. The length is judged before the entry is added.
  const std::string entry = "<br>2020-01-01 08:00:000\r\nnext\r\n";
  struct Case {
    std::size_t before, after;
  } cases[] = {
      {2097152, 2097152 + entry.size()},
      {2097153, entry.size()},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sys::createDirectories(documents()));
    ASSERT_TRUE(sys::writeFileAtomic(logFile(), std::string(c.before, 'x')));
    qzrWriteLog("next", 1);
    EXPECT_EQ(sys::fileSize(logFile()), c.after) << "log of " << c.before << " bytes";
    auto content = sys::readFile(logFile());
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->ends_with(entry));
  }
}

}  // namespace
