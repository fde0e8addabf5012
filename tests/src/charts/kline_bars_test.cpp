// The K-line bar list: rows and year bytes to bars, the merge, the cache file's path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_records.h"
#include "platform/sys/crypto.h"
#include "platform/sys/home.h"
#include "support/home_fixture.h"

namespace {

std::string gridBytes(const std::vector<QzrKLineRow>& rows) {
  return sys::base64Decode(qzrFormatKLineGrid(rows)).value_or("");
}

TEST(KLineBars, RowsBecomeBars) {
  struct Case {
    const char* what;
    std::vector<QzrKLineRow> rows;
    std::string extra;  // bytes after the rows
    std::string years;
    int32_t unit;
    std::size_t rowsRead, kept;
    bool ragged;
  };
  const QzrKLineRow good{20261211, 100, 120, 90, 110, 7};
  const QzrKLineRow zeroOpen{20261210, 0, 120, 90, 110, 7};
  const QzrKLineRow zeroTime{0, 100, 120, 90, 110, 7};
  const Case cases[] = {
      {"two rows and two stray bytes", {good, good}, "xy", "\x7E\x7E", 100, 2, 2, true},
      {"a zero open is dropped", {zeroOpen, good}, "", "", 1, 2, 1, false},
      {"a zero time is dropped", {good, zeroTime}, "", "", 1, 2, 1, false},
      {"less than a row", {}, std::string(23, 'a'), "", 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<qzrTechValue> bars(1);  // answers add to what is held
    bool ragged = false;
    EXPECT_EQ(qzrAppendKLineBars(bars, gridBytes(c.rows) + c.extra, c.years, c.unit, &ragged), c.rowsRead);
    EXPECT_EQ(ragged, c.ragged);
    EXPECT_EQ(bars.size(), 1 + c.kept);
  }
}

TEST(KLineBars, VolumeUnitAndYearBytes) {
  const std::vector<QzrKLineRow> rows = {{1, 1, 1, 1, 1, 5}, {2, 1, 1, 1, 1, 6}, {3, 1, 1, 1, 1, 7}};
  for (int32_t unit : {-3, 0, 1, 100}) {
    std::vector<qzrTechValue> bars;
    qzrAppendKLineBars(bars, gridBytes(rows), std::string("\x7D\x7E", 2), unit);
    ASSERT_EQ(bars.size(), 3u);
    const double scale = unit < 1 ? 1 : unit;
    EXPECT_EQ(bars[0].ulTotal_h, 5 * scale);
    EXPECT_EQ(bars[2].ulTotal_h, 7 * scale);
    // Fewer year bytes than bars: the rest keep year 0.
    EXPECT_EQ(bars[0].uYear, 125);
    EXPECT_EQ(bars[1].uYear, 126);
    EXPECT_EQ(bars[2].uYear, 0);
  }
}

qzrTechValue bar(uint16_t year, uint32_t time, double volume, int32_t close = 100) {
  qzrTechValue v;
  v.uYear = year;
  v.ulTime = time;
  v.ulTotal_h = volume;
  v.nClosePrice = close;
  return v;
}

// An unsorted answer with repeated times keeps one bar per time, the largest volume, and
// orders the bars of two years by year first.
TEST(KLineBars, MergeKeepsOneBarPerTimeTheLargest) {
  std::vector<qzrTechValue> bars = {bar(126, 20261211, 50, 1), bar(125, 20251231, 9), bar(126, 20260102, 3),
                                    bar(126, 20261211, 80, 2), bar(126, 20261211, 60, 3), bar(126, 20260102, 4)};
  qzrMergeKLineBars(bars);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].ulTime, 20251231u);
  EXPECT_EQ(bars[1].ulTime, 20260102u);
  EXPECT_EQ(bars[1].ulTotal_h, 4);
  EXPECT_EQ(bars[2].ulTime, 20261211u);
  EXPECT_EQ(bars[2].nClosePrice, 2);
  // Minute bars across a year end: December before January although its time is larger.
  std::vector<qzrTechValue> minutes = {bar(127, 1020931, 1), bar(126, 12311500, 1)};
  qzrMergeKLineBars(minutes);
  EXPECT_EQ(minutes[0].ulTime, 12311500u);
  std::vector<qzrTechValue> none;
  qzrMergeKLineBars(none);
  EXPECT_TRUE(none.empty());
}

TEST(KLineBars, CacheIsReadForMostMarketTypes) {
  struct Case {
    int32_t type;
    bool readable;
  };
  for (const Case& c : {Case{4353, true}, Case{79, true}, Case{80, false}, Case{85, false}, Case{89, false},
                        Case{90, true}, Case{0x8000, false}, Case{0x8FFF, false}, Case{0x9000, true},
                        Case{116, true}}) {
    EXPECT_EQ(qzrKLineCacheReadable(c.type), c.readable) << c.type;
  }
}

using KLineCachePath = qzrtest::HomeTest;

// A code that could name another folder gives no path at all.
TEST_F(KLineCachePath, OnlyPlainCodesNameAFile) {
  const std::string folder = (sys::Home::libraryDocumentsDir(false) / "Tech").string();
  EXPECT_EQ(qzrKLineCachePath("600000", 4353), folder + "/600000_4353.data");
  EXPECT_EQ(qzrKLineCachePath("A.b_c-1", 85), folder + "/A.b_c-1_85.data");
  for (const char* code : {"../x", "a/b", ".", "..", "", "/etc", "a\\b", "x y", "..\\x", "浦发"}) {
    EXPECT_FALSE(qzrKLineCachePath(code, 4353).has_value()) << code;
  }
}

}  // namespace
