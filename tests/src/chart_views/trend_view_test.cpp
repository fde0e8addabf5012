// The intraday trend chart's data side against the quote-link double: the action-20109
// request, how answers merge into the points, the price panel it feeds (a recording class
// under the panel's class name), the optional fund-flow pane, the day cache and its life on
// the quote link.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart_views/qzr_fund_flows_view.h"
#include "chart_views/qzr_price_panel.h"
#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_file_write_queue.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/home.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "trend_answers.h"
#include "trend_view_host.h"

namespace {

using qzrtest::SentRequest;
using trendtest::TrendAnswer;

// Builds the stock a test hands to the chart. The name stays empty unless given, so a name seen
// later must have come from an answer.
std::shared_ptr<qzrStockInfo> trendStockOf(const std::string& code, int32_t type, const std::string& name = "") {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(name);
  stock->setStockType(type);
  return stock;
}

using TrendRecordingPanel = trendviewtest::RecordingPanel;

// Stands in for the chart's owner and records what it is told. Tests compare the recorded values
// before and after an answer, so a callback that comes twice or not at all shows up as a wrong
// count.
class TrendOwner : public qzrHqBaseViewDelegate {
public:
  void UpdateData(qzrHqBaseView&) override { ++updates; }
  void qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) override {
    renames.push_back(stock->stockName().value_or(""));
  }
  void qzrhqView_MaxCount(qzrHqBaseView&, int32_t count, int32_t leftWidth) override {
    maxCounts.emplace_back(count, leftWidth);
  }
  int updates = 0;
  std::vector<std::string> renames;
  std::vector<std::pair<int32_t, int32_t>> maxCounts;
};

class TrendViewTest : public qzrtest::HomeTest {
protected:
  // The order matters. The recording panel must be registered before makeChart, because a chart
  // looks up its panel class when it is created, and the link double must be in place before the
  // chart sends its first request.
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    qzrTechSetting::resetForTests();
    trendviewtest::registerRecordingPanel();
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    makeChart();
  }
  // The chart leaves the link and is released while the double still exists, then pending work is
  // drained before the link goes. The null check is needed because a test may already have
  // released its chart.
  void TearDown() override {
    if (chart) chart->onSetViewRequest(false);
    chart.reset();
    qzrtest::settle();
    link.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    // The class registry is shared by the whole process, so a recording class left behind would
    // reach charts of later tests.
    sys::ClassRegistry::shared().remove(kQzrPriceViewClass);
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }
  // Replaces the chart in the middle of a test, taking the old one off the link first so that it
  // no longer takes part. The owner is new as well, so its counts start from zero. Settings read
  // at creation, such as the device idiom, take effect only through this call.
  void makeChart() {
    if (chart) chart->onSetViewRequest(false);
    chart = qzrTrendView::create(gfx::Rect(0, 0, 320, 300));
    owner = std::make_shared<TrendOwner>();
    chart->setQzrdelegate(owner);
  }
  // Gives null when the chart has no panel or the panel is of another class, so tests assert it
  // before reading the recordings.
  TrendRecordingPanel* panel() const { return dynamic_cast<TrendRecordingPanel*>(chart->priceView().get()); }

  // A missing request is reported as a failure but does not stop the test. The empty request
  // returned then makes the later field checks fail as well, instead of reading an empty optional.
  SentRequest lastRequest() {
    auto request = link->last("20109");
    EXPECT_TRUE(request);
    return request.value_or(SentRequest{});
  }
  // Reads back the kind of request packed into the request number: the tests below expect 1 for a
  // whole day and 2 for an increment.
  static int reqdefone(const SentRequest& r) { return qzrNewReqno::reqnoWithString(r.reqno()).getReqdefOne(); }
  // Answers the newest trend request and waits until its effects are done, including a cache
  // write. Do not call it while a test holds the file queue blocked; those tests use
  // link->answerNow and settle after the release.
  void answer(const TrendAnswer& a) {
    link->answerNow(lastRequest(), trendtest::fields(a));
    qzrtest::settle();
  }
  std::filesystem::path trendDir() const { return sys::Home::libraryDocumentsDir(false) / "Trend"; }
  std::vector<uint64_t> prices() const {
    std::vector<uint64_t> out;
    for (const auto& p : chart->ayTrendValues()) out.push_back(p.ulClosePrice);
    return out;
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<qzrTrendView> chart;
  std::shared_ptr<TrendOwner> owner;
};

// ---- points and defaults ----------------------------------------------------------------------

TEST(TrendValue, NoValueMarkersAreThe32BitOnes) {
  qzrTrendValue v;
  EXPECT_EQ(v.ulClosePrice, 0xFFFFFFFFu);
  EXPECT_EQ(v.ulAvgPrice, 0xFFFFFFFFu);
  EXPECT_EQ(v.nTotal_h, 0x7FFFFFFF);
  EXPECT_FALSE(v.isVaild());
  // The marker is compared as a 32-bit pattern within a 64-bit field, so all 64 bits set counts as
  // a real price. Either marker alone, price or volume, makes the point invalid.
  v.ulClosePrice = 0xFFFFFFFFFFFFFFFFull;  // not the marker
  v.nTotal_h = 1;
  EXPECT_TRUE(v.isVaild());
  v.ulClosePrice = 1000;
  v.nTotal_h = 0x7FFFFFFF;
  EXPECT_FALSE(v.isVaild());
}

TEST_F(TrendViewTest, DefaultsByDevice) {
  const double axis = gfx::FontMetrics::current().measure("999.99", qzrTechSetting::getInstance().drawTxtFont()).width + 1;
  EXPECT_EQ(chart->qzrPriceStyle(), 1);
  EXPECT_FALSE(chart->bHide());
  EXPECT_FALSE(chart->bHideFundFlows());
  EXPECT_EQ(chart->nMaxCount(), 241);
  EXPECT_EQ(chart->trendTimes(), "09:30|11:30|13:00|15:00|");
  EXPECT_DOUBLE_EQ(chart->fYAxisWidth(), axis);
  EXPECT_EQ(chart->TrendCurIndex(), 0x7FFFFFFF);
  EXPECT_TRUE(chart->bShowAvgPriceLine() && chart->bShowLeadLine() && chart->bSupportTrendCursor());
  ASSERT_TRUE(panel());
  EXPECT_EQ(chart->priceView()->superview(), chart.get());

  // The idiom is read when a chart is created, so the existing chart keeps its phone defaults and
  // a new one is needed to see the tablet ones.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  makeChart();
  EXPECT_EQ(chart->qzrPriceStyle(), 0);
  EXPECT_TRUE(chart->bHide());
  EXPECT_TRUE(chart->bHideFundFlows());
}

// ---- the request ------------------------------------------------------------------------------

TEST_F(TrendViewTest, RequestTable) {
  // The second argument 1 makes the chart send its request at once. With no points held it asks
  // from position 0 and names no end date.
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  SentRequest first = lastRequest();
  EXPECT_EQ(first.field("StockCode"), "600000");
  EXPECT_EQ(first.field("StartPos"), "0");
  EXPECT_EQ(first.field("AccountIndex"), "2");
  EXPECT_EQ(first.field("NewMarketNo"), "4353");
  EXPECT_FALSE(first.has("EndDate"));
  EXPECT_FALSE(first.has("level"));
  EXPECT_EQ(reqdefone(first), 1);
  EXPECT_EQ(qzrNewReqno::reqnoWithString(first.reqno()).getReqno(), chart->nqzrHqReq());

  answer(trendtest::morning());
  ASSERT_EQ(chart->ayTrendValues().size(), 121u);
  // With 121 points held the last index is 120. The chart asks from that index and not from 121,
  // because the last minute may still have changed since it was sent.
  chart->onRequestData(false);
  SentRequest next = lastRequest();
  EXPECT_EQ(next.field("StartPos"), "120");
  EXPECT_EQ(next.field("EndDate"), "20261211");
  EXPECT_EQ(reqdefone(next), 2);

  // level "2" only for level-2 capable types.
  for (const auto& [type, level] : std::vector<std::pair<int32_t, bool>>{
           {110, true}, {112, true}, {0x2101, true}, {0x2301, false}, {113, false}, {4353, false}}) {
    SCOPED_TRACE(type);
    // The code stays the same while the type varies, so the type alone decides the field. For
    // other types the field must be absent, not merely hold another value.
    chart->setStockInfo(trendStockOf("00700", type), 1);
    EXPECT_EQ(lastRequest().has("level"), level);
    if (level) { EXPECT_EQ(lastRequest().field("level"), "2"); }
  }
}

// Holding 121 points would normally lead to a request from 120. For type 85 the chart asks from 0
// again, as kind 1 and without an end date, and even a whole-day answer creates no cache folder.
TEST_F(TrendViewTest, NeverCachedTypesAlwaysAskForTheWholeDay) {
  chart->setStockInfo(trendStockOf("IF01", 85), 1);
  TrendAnswer a = trendtest::morning();
  a.marketType = 85;
  answer(a);
  ASSERT_EQ(chart->ayTrendValues().size(), 121u);
  chart->onRequestData(false);
  EXPECT_EQ(lastRequest().field("StartPos"), "0");
  EXPECT_EQ(reqdefone(lastRequest()), 1);
  EXPECT_FALSE(lastRequest().has("EndDate"));
  answer(a);
  EXPECT_FALSE(std::filesystem::exists(trendDir()));
}

TEST_F(TrendViewTest, CounterWrapsAndNothingIsSentWithoutCodeOrRequestFlag) {
  chart->setStockInfo(trendStockOf("600000", 4353), 0);
  // The number after 65534 is 1, so the count goes round without using 65535 or 0.
  chart->setNqzrHqReq(65534);
  chart->onRequestData(false);
  EXPECT_EQ(chart->nqzrHqReq(), 1);
  EXPECT_EQ(qzrNewReqno::reqnoWithString(lastRequest().reqno()).getReqno(), 1);

  // Forgets the requests recorded so far, which lets the zero counts below cover just the calls
  // made after this point.
  link->clear();
  chart->setBRequest(false);
  chart->onRequestData(false);
  EXPECT_EQ(link->count("20109"), 0u);
  // A chart without any stock and a chart whose stock has an empty code both stay silent, even
  // when told to request.
  auto fresh = qzrTrendView::create(gfx::Rect(0, 0, 100, 100));
  fresh->onRequestData(true);
  fresh->setStockInfo(trendStockOf("", 4353), 1);
  EXPECT_EQ(link->count("20109"), 0u);
  fresh->onSetViewRequest(false);
}

TEST_F(TrendViewTest, OnlyTheCurrentRequestsAnswerIsTaken) {
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  const SentRequest old = lastRequest();
  // A second request replaces the number the chart waits for, so the answer to the first one is
  // ignored although its content would be valid.
  chart->onRequestData(false);
  link->answerNow(old, trendtest::fields(trendtest::morning()));
  EXPECT_TRUE(chart->ayTrendValues().empty());
  // The request number is the current one here but the action is 20110, so a matching number alone
  // is not enough. The third answer, with both right, is taken.
  link->answer(20110, trendtest::fields(trendtest::morning()), lastRequest().reqno());
  qzrtest::settle();
  EXPECT_TRUE(chart->ayTrendValues().empty());
  answer(trendtest::morning());
  EXPECT_EQ(chart->ayTrendValues().size(), 121u);
}

// ---- merging ------------------------------------------------------------------------------------

TEST_F(TrendViewTest, IncrementsReplaceTheLastMinuteAndAppend) {
  // An increment keeps the points before its start and writes its records from there on. The first
  // one starts at 120 with six records: 120 kept + 6 = 126 points, where minute 119 is untouched
  // and minute 120 carries the new volume 270.
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  answer(trendtest::morning());
  chart->onRequestData(false);
  answer(trendtest::firstIncrement());
  ASSERT_EQ(chart->ayTrendValues().size(), 126u);
  EXPECT_EQ(chart->ayTrendValues()[119].ulClosePrice, 10500u + 1190);
  EXPECT_EQ(chart->ayTrendValues()[120].nTotal_h, 100 + 120 + 50);
  EXPECT_EQ(chart->ayTrendValues()[125].ulClosePrice, 10500u + 1250);
  chart->onRequestData(false);
  EXPECT_EQ(lastRequest().field("StartPos"), "125");
  answer(trendtest::secondIncrement());
  ASSERT_EQ(chart->ayTrendValues().size(), 127u);
  // After both increments each minute must still follow the same price formula, so a point
  // doubled, lost or shifted by one at a seam would show here.
  for (std::size_t k = 0; k < 127; ++k) {
    const auto& p = chart->ayTrendValues()[k];
    EXPECT_EQ(p.ulClosePrice, 10500u + 10 * k) << k;
    EXPECT_EQ(p.ulAvgPrice, 10400u + 5 * k) << k;
  }
  EXPECT_EQ(chart->nMaxVol(), 100 + 120 + 50);  // the bumped minute, since replaced, still counts
}

// The reset flag overrides the start position: the answer says 120, yet its three points become
// the whole list. The volume maximum starts over too and is 102, the volume of the third new
// minute, with nothing left from the morning.
TEST_F(TrendViewTest, ResetStartsOver) {
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  answer(trendtest::morning());
  chart->onRequestData(false);
  TrendAnswer a;
  a.startPos = 120;
  a.reset = true;
  a.points = trendtest::minutes(0, 3);
  answer(a);
  EXPECT_EQ(prices(), (std::vector<uint64_t>{10500, 10510, 10520}));
  EXPECT_EQ(chart->nMaxVol(), 102);
}

// An answer whose grid cannot be used is taken in part. Points and head stay as they were, while
// the maximum count, trading times and stock name are still applied and the owner is told once.
TEST_F(TrendViewTest, AGridThatDoesNotMatchItsCountLeavesPointsAndHead) {
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  answer(trendtest::morning());
  // Copied by value, because the accessor returns a pointer into the chart and later answers could
  // change what it points to.
  const TNewTrendHead head = *chart->GetNewTrendHead();
  struct Case {
    const char* what;
    TrendAnswer answer;
  };
  std::vector<Case> cases;
  {
    TrendAnswer a = trendtest::firstIncrement();
    a.count = 5;  // six records
    cases.push_back({"count", a});
  }
  {
    TrendAnswer a = trendtest::firstIncrement();
    a.rawGrid = std::string(13, '\1');
    a.count = 1;
    cases.push_back({"ragged", a});
  }
  {
    TrendAnswer a = trendtest::firstIncrement();
    a.withHead = false;
    // The grid holds offsets from the low price in the head, so without a head its records cannot
    // be turned into prices even though their count is right.
    cases.push_back({"no head", a});
  }
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    chart->onRequestData(false);
    c.answer.maxCount = "300";
    c.answer.beginDate = "09:30|11:30|13:00|15:15|";
    // The name differs in each case, so a name left from the case before cannot pass the check
    // below.
    c.answer.name = std::string("N") + c.what;
    c.answer.low = 9000;
    const int updates = owner->updates;
    answer(c.answer);
    EXPECT_EQ(chart->ayTrendValues().size(), 121u);
    EXPECT_EQ(chart->GetNewTrendHead()->nLowPrice, head.nLowPrice);
    EXPECT_EQ(chart->nMaxCount(), 300);
    EXPECT_EQ(chart->trendTimes(), "09:30|11:30|13:00|15:15|");
    EXPECT_EQ(chart->pStockInfo()->stockName(), c.answer.name);
    EXPECT_EQ(owner->updates, updates + 1);
    EXPECT_EQ(owner->maxCounts.back().first, 300);
  }
}

// Counts of 0 and 1 are replaced by 241, while 2 is already accepted as it stands. With the field
// absent the chart shows 0 and not the 271 of the round before, since the stock was set again and
// the answer brought no count.
TEST_F(TrendViewTest, MaxCountBelowTwoGives241AndAbsentKeepsIt) {
  for (const auto& [text, expected] : std::vector<std::pair<std::optional<std::string>, int32_t>>{
           {"0", 241}, {"1", 241}, {"2", 2}, {"271", 271}, {std::nullopt, 0}}) {
    SCOPED_TRACE(text.value_or("absent"));
    chart->setStockInfo(trendStockOf("600000", 4353), 1);
    TrendAnswer a = trendtest::morning();
    a.maxCount = text;
    answer(a);
    EXPECT_EQ(chart->nMaxCount(), expected);
  }
  // The last report is still the 271, so an absent count is not passed on to the owner. The axis
  // width goes out as an integer, cut off after the point.
  EXPECT_EQ(owner->maxCounts.back(), std::make_pair(271, static_cast<int32_t>(chart->fYAxisWidth())));
}

TEST_F(TrendViewTest, TitlePositionsAreOffsetsFromTheStart) {
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  TrendAnswer a = trendtest::morning();
  a.startPos = 100;
  // Offsets count from the answer's start position: 100 + 30 gives "130", the negative one is
  // skipped, and 100 + 0 gives "100". The order is that of the answer, not sorted.
  a.titleOffsets = {30, -1, 0};
  answer(a);
  EXPECT_EQ(chart->ayTrendInfo(), (std::vector<std::string>{"130", "100"}));
  // A count beyond the data reads only what is there; the list is not trimmed by later answers.
  chart->onRequestData(false);
  TrendAnswer b = trendtest::firstIncrement();
  b.titleOffsets = {1};
  // Claims 40 entries where one is present. That one gives 120 + 1 = 121, added behind the two
  // titles already held.
  b.titleCount = 40;
  answer(b);
  EXPECT_EQ(chart->ayTrendInfo(), (std::vector<std::string>{"130", "100", "121"}));
}

TEST_F(TrendViewTest, PricesAreSummedIn32Bits) {
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  TrendAnswer a;
  a.low = 10000;
  // The sum for the first point must be 0xFFFFFFFF, the no-value marker. Were the offset widened
  // with its sign, the sum would be 64 bits of ones, which isVaild accepts as a price.
  a.points = {{10000 - 10001, 10000, 5}, {10050, 10000, 6}};  // first offset: 0xFFFFFFFF - 10000
  answer(a);
  ASSERT_EQ(chart->ayTrendValues().size(), 2u);
  EXPECT_EQ(chart->ayTrendValues()[0].ulClosePrice, 0xFFFFFFFFu);
  EXPECT_FALSE(chart->ayTrendValues()[0].isVaild());
  EXPECT_TRUE(chart->ayTrendValues()[1].isVaild());
}

TEST_F(TrendViewTest, ExtremesOnlyGrowAndLeadAndOpenInterestFollowTheirData) {
  chart->setStockInfo(trendStockOf("IF2612", 0x5101), 1);
  TrendAnswer a;
  a.marketType = 0x5101;
  a.points = {{10500, 10500, 50}, {10510, 10505, 80}, {10520, 10510, 30}};
  a.lead = {7, 8};  // short: the third point keeps its marker
  a.chiCangL = {5000, 4000, 6000};
  answer(a);
  ASSERT_EQ(chart->ayTrendValues().size(), 3u);
  EXPECT_EQ(chart->ayTrendValues()[1].nLead, 8);
  EXPECT_EQ(chart->ayTrendValues()[2].nLead, 0x7FFFFFFF);
  EXPECT_EQ(chart->nMaxVol(), 80);
  EXPECT_EQ(chart->nMaxChiCangL(), 6000);
  EXPECT_EQ(chart->nMinChiCangL(), 4000);

  // The last minute again with smaller values: the extremes stay.
  chart->onRequestData(false);
  TrendAnswer b = a;
  b.startPos = 2;
  // Sent for index 2 with volume 10 and open interest 4500. The point takes the new values, but
  // the maximum of 6000 stays although no held point has it any more. With no lead data the
  // rewritten point shows the lead marker.
  b.points = {{10520, 10510, 10}};
  b.lead.clear();
  b.chiCangL = {4500};
  answer(b);
  EXPECT_EQ(chart->nMaxVol(), 80);
  EXPECT_EQ(chart->nMaxChiCangL(), 6000);
  EXPECT_EQ(chart->nMinChiCangL(), 4000);
  EXPECT_EQ(chart->ayTrendValues()[2].nChiCangL, 4500);
  EXPECT_EQ(chart->ayTrendValues()[2].nLead, 0x7FFFFFFF);
}

// With 121 points held, -5 is treated as 0, so the two new points replace everything. 500 is cut
// to 121, the end of the list, and gives 121 + 2 = 123, the same as the exact end position 121.
TEST_F(TrendViewTest, StartPositionsOutsideTheHeldPointsAreClamped) {
  for (const auto& [start, size] : std::vector<std::pair<int64_t, std::size_t>>{{-5, 2}, {500, 123}, {121, 123}}) {
    SCOPED_TRACE(start);
    chart->setStockInfo(trendStockOf("600000", 4353), 1);
    answer(trendtest::morning());
    chart->onRequestData(false);
    TrendAnswer a;
    a.startPos = start;
    a.points = trendtest::minutes(121, 2);
    answer(a);
    EXPECT_EQ(chart->ayTrendValues().size(), size);
  }
}

// ---- the panel and the owner ----------------------------------------------------------------------

TEST_F(TrendViewTest, RecordsReachThePanelAndTheNameTheOwnerOnce) {
  auto noRights = ui::Button::buttonWithType(ui::ButtonType::Custom);
  chart->setPBtnNoRights(noRights);
  chart->setStockInfo(trendStockOf("00700", 0x2101, "TENCENT"), 1);
  TrendAnswer a = trendtest::morning();
  a.marketType = 0x2101;
  a.name = "腾讯控股";
  TNewPriceDataEx level2{};
  // The first and the last level are filled, so a record cut short or shifted on its way to the
  // panel fails the comparison of all 108 bytes.
  level2.levels[0].nPrice = 321000;
  level2.levels[9].ulVolume = 77;
  a.level2 = level2;
  answer(a);
  ASSERT_TRUE(panel());
  ASSERT_EQ(panel()->priceData.size(), 241u);
  // The panel must receive the raw price record byte for byte as the chart holds it, 241 bytes
  // long.
  EXPECT_EQ(std::memcmp(panel()->priceData.data(), chart->GetNewPriceData(), 241), 0);
  EXPECT_EQ(chart->GetNewPriceData()->nPreClosePrice, 11000);
  ASSERT_EQ(panel()->priceDataEx.size(), 108u);
  EXPECT_EQ(std::memcmp(panel()->priceDataEx.data(), &level2, 108), 0);
  EXPECT_FALSE(noRights->isHidden());
  EXPECT_EQ(owner->renames, std::vector<std::string>{"腾讯控股"});
  EXPECT_EQ(chart->priceView()->pStockInfo(), chart->pStockInfo());
  EXPECT_FALSE(chart->priceView()->isHidden());

  chart->onRequestData(false);
  TrendAnswer b = trendtest::firstIncrement();
  b.marketType = 0x2101;
  // The same name comes again, and since the stock already carries it the owner hears nothing new.
  b.name = "腾讯控股";
  answer(b);
  EXPECT_EQ(owner->renames.size(), 1u);

  // An ordinary type hides the level-2 button; style 0 hides the panel.
  chart->setQzrPriceStyle(0);
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  answer(trendtest::morning());
  EXPECT_TRUE(noRights->isHidden());
  EXPECT_TRUE(chart->priceView()->isHidden());
  chart->setQzrPriceStyle(2);
  chart->setBHoriShow(true);
  // Only style 2 was recorded: style 0 hides the panel without being passed to it as a style.
  EXPECT_EQ(panel()->styles, std::vector<int32_t>{2});
  EXPECT_EQ(panel()->hori, std::vector<bool>{true});
}

TEST_F(TrendViewTest, WithoutAPanelClassTheChartRunsWithoutPanel) {
  // The chart from SetUp already has its panel, so the class is removed first and a new chart is
  // made. The style and layout setters below must then cope with a null panel.
  sys::ClassRegistry::shared().remove(kQzrPriceViewClass);
  makeChart();
  EXPECT_FALSE(chart->priceView());
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  answer(trendtest::morning());
  chart->setQzrPriceStyle(3);
  chart->setBHoriShow(true);
  EXPECT_EQ(chart->ayTrendValues().size(), 121u);
  EXPECT_GE(owner->updates, 1);  // the (missing) cache read may report too
}

TEST_F(TrendViewTest, TheFundFlowPaneFollowsTheChart) {
  auto pane = QZRUIFundFlowsView::create(gfx::Rect(0, 0, 320, 100));
  // Attached before the stock is set, so the pane gets the same stock object and the chart's axis
  // width, and sends one request of its own, action 20118.
  chart->attachFundFlowsPane(pane);
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  EXPECT_EQ(pane->pStockInfo(), chart->pStockInfo());
  EXPECT_FLOAT_EQ(pane->fLeftWidth(), static_cast<float>(chart->fYAxisWidth()));
  EXPECT_EQ(link->count("20118"), 1u);
  TrendAnswer a = trendtest::morning();
  a.maxCount = "331";
  answer(a);
  EXPECT_EQ(pane->nMaxCount(), 331);

  // Hidden fund flows: the pane is not told the new count.
  chart->setBHideFundFlows(true);
  chart->onRequestData(false);
  a = trendtest::firstIncrement();
  a.maxCount = "400";
  answer(a);
  EXPECT_EQ(pane->nMaxCount(), 331);
  pane->removeFromSuperview();
}

// ---- the day cache --------------------------------------------------------------------------------

TEST_F(TrendViewTest, WholeDaysOfCachedTypesAreWrittenIncrementsNot) {
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  answer(trendtest::morning());
  const auto file = trendDir() / "600000_4353.data";
  ASSERT_TRUE(std::filesystem::exists(file));
  // The time is compared as well as the size, because rewriting the same day would leave the size
  // unchanged.
  const auto written = std::filesystem::last_write_time(file);
  const auto size = std::filesystem::file_size(file);
  chart->onRequestData(false);
  answer(trendtest::firstIncrement());
  EXPECT_EQ(std::filesystem::file_size(file), size);
  EXPECT_EQ(std::filesystem::last_write_time(file), written);

  // A new chart on the stock shows the cached day before any answer.
  auto second = qzrTrendView::create(gfx::Rect(0, 0, 320, 300));
  second->setStockInfo(trendStockOf("600000", 4353), 1);
  qzrtest::settle();
  EXPECT_EQ(second->ayTrendValues().size(), 121u);
  // The cache brings back the points but no end date; the request of this second chart is not
  // answered here.
  EXPECT_EQ(second->trendEndDate(), "");
  second->onSetViewRequest(false);
}

TEST_F(TrendViewTest, AReadStartedBeforeALiveAnswerOrForAnotherStockIsDropped) {
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  answer(trendtest::morning());
  ASSERT_TRUE(std::filesystem::exists(trendDir() / "600000_4353.data"));

  for (const char* change : {"live answer", "stock"}) {
    SCOPED_TRACE(change);
    // The cached file stays on disk while the chart starts empty, so 121 points at the end of a
    // round could only come from the file.
    makeChart();
    // The queued task holds a reference to this flag, so the queue must be drained by settle
    // before the round ends and the flag goes away.
    std::atomic<bool> release{false};
    // Occupies the file queue, so the cache read started by setStockInfo waits behind it until the
    // flag is set. This makes the order of read and change certain instead of a matter of timing.
    qzrFileWriteQueue()->async([&release] {
      while (!release.load()) std::this_thread::yield();
    });
    chart->setStockInfo(trendStockOf("600000", 4353), 1);
    std::size_t expected = 0;
    if (std::string(change) == "live answer") {
      TrendAnswer a;
      a.points = trendtest::minutes(0, 4);
      // The live answer arrives while the read is still waiting. Its 4 points must remain when the
      // 121 cached ones turn up afterwards.
      link->answerNow(lastRequest(), trendtest::fields(a));
      expected = 4;
    } else {
      // The waiting read belongs to 600000, so the chart, now on 600001, must stay empty.
      chart->setStockInfo(trendStockOf("600001", 4353), 1);
    }
    release = true;
    qzrtest::settle();
    EXPECT_EQ(chart->ayTrendValues().size(), expected);
  }
}

TEST_F(TrendViewTest, AWriteGoesToTheFileOfTheStockItAnswers) {
  chart->setStockInfo(trendStockOf("600000", 4353), 1);
  std::atomic<bool> release{false};
  qzrFileWriteQueue()->async([&release] {
    while (!release.load()) std::this_thread::yield();
  });
  // The write for 600000 is queued behind the blocked task, and the chart moves to another stock
  // before it runs. The file name must therefore come from the stock at the time of the answer,
  // not from the one shown when the queue gets to it.
  link->answerNow(lastRequest(), trendtest::fields(trendtest::morning()));
  chart->setStockInfo(trendStockOf("600001", 4353), 1);
  release = true;
  qzrtest::settle();
  EXPECT_TRUE(std::filesystem::exists(trendDir() / "600000_4353.data"));
  EXPECT_FALSE(std::filesystem::exists(trendDir() / "600001_4353.data"));
}

// The type is one that is cached otherwise, so the code alone rules these stocks out. They get no
// path, and the folder itself is not created, while the answers are still taken as usual.
TEST_F(TrendViewTest, CodesThatCouldNameAnotherFolderAreNeverCached) {
  for (const char* code : {"../x", "a/b", ".."}) {
    SCOPED_TRACE(code);
    chart->setStockInfo(trendStockOf(code, 4353), 1);
    answer(trendtest::morning());
    EXPECT_FALSE(chart->getTrendPath());
  }
  EXPECT_FALSE(std::filesystem::exists(trendDir()));
}

// ---- life on the quote link ---------------------------------------------------------------------

TEST_F(TrendViewTest, ARemovedChartLeavesTheLinkWithItsPanelAndIsFreed) {
  auto host = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 300));
  host->addSubview(chart);
  chart->onSetViewRequest(true);
  // Weak pointers see whether anything still owns the chart or its panel. The host stays alive to
  // the end, so both expire only if the view tree and the link have let go of them, not because
  // the host was destroyed.
  std::weak_ptr<qzrTrendView> weakChart = chart;
  std::weak_ptr<qzrHqBaseView> weakPanel = chart->priceView();
  chart->removeFromSuperview();
  chart.reset();
  qzrtest::settle();
  EXPECT_TRUE(weakChart.expired());
  EXPECT_TRUE(weakPanel.expired());
}

}  // namespace
