// The K-line bar list: rows and year bytes to bars, the merge, the cache file's path.
#include <gtest/gtest.h>

#include <string>
#include <utility>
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

std::vector<std::pair<uint16_t, uint32_t>> keys(const std::vector<qzrTechValue>& bars) {
  std::vector<std::pair<uint16_t, uint32_t>> out;
  for (const auto& b : bars) out.emplace_back(b.uYear, b.ulTime);
  return out;
}

// An answer's bars without year bytes (year 0) take the year of the bar of their time, else
// of the newest bar (newest bars) or the oldest (an older page); held bars without a year
// take the year an answer's bar of their time brings. Then the merge keeps one bar a time.
TEST(KLineBars, BarsWithoutAYearTakeTheYearOfTheirNeighbours) {
  using Keys = std::vector<std::pair<uint16_t, uint32_t>>;
  struct Case {
    const char* what;
    std::vector<qzrTechValue> held, answer;
    bool newest;
    Keys merged;
  };
  const Case cases[] = {
      {"a refresh without years: the running bar replaces the held one, a new day follows it",
       {bar(125, 20251231, 1), bar(126, 20260105, 1)}, {bar(0, 20260105, 5), bar(0, 20260106, 2)}, true,
       {{125, 20251231}, {126, 20260105}, {126, 20260106}}},
      {"an older page without years goes before the oldest held bar",
       {bar(126, 20260105, 1), bar(126, 20260106, 1)}, {bar(0, 20260102, 1)}, false,
       {{126, 20260102}, {126, 20260105}, {126, 20260106}}},
      {"held bars without years meet the answer's bars of their times",
       {bar(0, 12301500, 1), bar(0, 12311500, 1)}, {bar(126, 12311500, 3), bar(127, 1021000, 1)}, true,
       {{0, 12301500}, {126, 12311500}, {127, 1021000}}},
      {"no bar has a year: all stay at 0", {bar(0, 20260105, 1)}, {bar(0, 20260105, 2), bar(0, 20260106, 1)}, true,
       {{0, 20260105}, {0, 20260106}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<qzrTechValue> bars = c.held;
    bars.insert(bars.end(), c.answer.begin(), c.answer.end());
    qzrCompleteKLineYears(bars, c.held.size(), c.newest);
    qzrMergeKLineAnswer(bars, c.held.size(), c.newest);
    EXPECT_EQ(keys(bars), c.merged);
  }
}

// Within the span of its times an answer is the whole truth: a held bar there whose time
// the answer lacks goes (the running week's bar dated yesterday); held bars outside the span
// stay, and equal times keep the larger volume. An answer of the newest bars whose oldest
// time is not held, with older bars held, counts its periods from another day: it replaces
// them all.
TEST(KLineBars, AnAnswerReplacesTheHeldBarsOfItsSpan) {
  using Keys = std::vector<std::pair<uint16_t, uint32_t>>;
  struct Case {
    const char* what;
    std::vector<qzrTechValue> held, answer;
    bool newest;
    Keys merged;
    bool replaced;
  };
  const Case cases[] = {
      {"the running week moves from Thursday to Friday",
       {bar(126, 20261127, 9), bar(126, 20261204, 9), bar(126, 20261210, 4)},
       {bar(126, 20261204, 9), bar(126, 20261211, 5)}, true,
       {{126, 20261127}, {126, 20261204}, {126, 20261211}}, false},
      {"two-day bars counted from the next day replace the held ones",
       {bar(126, 20261207, 2), bar(126, 20261209, 2), bar(126, 20261211, 1)},
       {bar(126, 20261208, 2), bar(126, 20261210, 2), bar(126, 20261214, 1)}, true,
       {{126, 20261208}, {126, 20261210}, {126, 20261214}}, true},
      {"an older page adds before the held bars", {bar(126, 20261210, 1), bar(126, 20261211, 1)},
       {bar(126, 20261208, 1), bar(126, 20261209, 1)}, false,
       {{126, 20261208}, {126, 20261209}, {126, 20261210}, {126, 20261211}}, false},
      {"a refresh of the newest bars, shuffled", {bar(125, 20251230, 1), bar(125, 20251231, 1), bar(126, 20260105, 1)},
       {bar(126, 20260106, 1), bar(126, 20260105, 6), bar(125, 20251231, 1)}, true,
       {{125, 20251230}, {125, 20251231}, {126, 20260105}, {126, 20260106}}, false},
      {"a wider newest page reaches past the held bars", {bar(126, 20261210, 1), bar(126, 20261211, 1)},
       {bar(126, 20261209, 1), bar(126, 20261210, 1), bar(126, 20261211, 2)}, true,
       {{126, 20261209}, {126, 20261210}, {126, 20261211}}, false},
      {"nothing held", {}, {bar(126, 20261211, 1), bar(126, 20261210, 1)}, true,
       {{126, 20261210}, {126, 20261211}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<qzrTechValue> bars = c.held;
    bars.insert(bars.end(), c.answer.begin(), c.answer.end());
    EXPECT_EQ(qzrMergeKLineAnswer(bars, c.held.size(), c.newest), c.replaced);
    EXPECT_EQ(keys(bars), c.merged);
  }
  // Of a repeated time the larger volume stays, held or answered.
  std::vector<qzrTechValue> bars = {bar(126, 20261211, 9, 1), bar(126, 20261211, 5, 2)};
  qzrMergeKLineAnswer(bars, 1, true);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].nClosePrice, 1);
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
  // Prices adjusted for ex-rights have a file of their own.
  EXPECT_EQ(qzrKLineCachePath("600000", 4353, 1), folder + "/600000_4353_1.data");
  for (const char* code : {"../x", "a/b", ".", "..", "", "/etc", "a\\b", "x y", "..\\x", "浦发"}) {
    EXPECT_FALSE(qzrKLineCachePath(code, 4353).has_value()) << code;
  }
}

}  // namespace
