// The K-line chart's data side against the quote-link double: the action-64 request it
// sends, how it applies answers (routing, decoding, merging, the owner's calls), the pane
// set-up, the day-cycle cache and its life on the quote link.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_file_write_queue.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/crypto.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using qzrtest::AnswerFields;
using qzrtest::SentRequest;

std::shared_ptr<qzrStockInfo> stockOf(const std::string& code, int32_t type, const std::string& name = "") {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(name);
  stock->setStockType(type);
  return stock;
}

QzrKLineRow row(uint32_t time, int32_t close, uint32_t volume = 10) {
  return {time, close - 5, close + 10, close - 10, close, volume};
}

std::string headText(int power, int decimals, const std::string& name = "HEAD") {
  TNewKLineHead head{};
  head.ucDivPower = static_cast<uint8_t>(power);
  head.ucDecimal = static_cast<uint8_t>(decimals);
  return qzrFormatKLineHead(name, head);
}

std::string quoteText(const std::string& name) {
  TNewPriceData record{};
  std::memcpy(record.sName, name.data(), std::min(name.size(), sizeof record.sName));
  record.nPreClosePrice = 10000;
  return qzrFormatPriceData(record);
}

// The raw grid bytes in Base64 (for grids that are not whole rows).
std::string gridOfBytes(const std::string& bytes) { return sys::base64Encode(bytes); }

class Owner : public qzrHqBaseViewDelegate {
public:
  void UpdateData(qzrHqBaseView&) override { ++updates; }
  void qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) override {
    renames.push_back(stock->stockName().value_or(""));
  }
  int updates = 0;
  std::vector<std::string> renames;
};

class TechViewTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    qzrTechSetting::resetForTests();
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    chart = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
    owner = std::make_shared<Owner>();
    chart->setQzrdelegate(owner);
  }
  void TearDown() override {
    if (chart) chart->onSetViewRequest(false);
    chart.reset();
    qzrtest::settle();
    link.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }

  SentRequest lastRequest() {
    auto request = link->last("64");
    EXPECT_TRUE(request);
    return request.value_or(SentRequest{});
  }
  // Answers the chart's newest request and delivers it (with the cache write it makes).
  void answer(const AnswerFields& fields) {
    link->answerNow(lastRequest(), fields);
    qzrtest::settle();
  }
  AnswerFields bars(const std::vector<QzrKLineRow>& rows, const std::vector<uint8_t>& years = {}) {
    AnswerFields fields = {{"ErrorNo", "0"}, {"Volume", "100"}, {"NewMarketNo", "4353"}, {"BinData", headText(3, 2)}};
    fields.emplace_back("Grid", qzrFormatKLineGrid(rows));
    if (!years.empty()) fields.emplace_back("price", qzrFormatKLineYears(years));
    return fields;
  }
  std::vector<uint32_t> times() const {
    std::vector<uint32_t> out;
    for (const auto& bar : chart->ayTechValue()) out.push_back(bar.ulTime);
    return out;
  }
  std::filesystem::path techDir() const { return libraryDocuments() / "Tech"; }

  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<qzrTechView> chart;
  std::shared_ptr<Owner> owner;
};

// ---- creation and pane set-up -----------------------------------------------------------------

TEST_F(TechViewTest, StartsListeningWithPriceAndIndicatorPanes) {
  EXPECT_TRUE(qzrMoblieStockComm::getSharehqInstance()->hasListener(chart.get()));
  EXPECT_EQ(chart->KLineMapNum(), 5);
  ASSERT_TRUE(chart->TechObjPKLine());
  ASSERT_TRUE(chart->TechObjMACD());
  EXPECT_FALSE(chart->TechObjVol());
  EXPECT_EQ(chart->TechObjPKLine()->KLineZhibiao(), kTechKLine);
  EXPECT_EQ(chart->TechObjPKLine()->KLineAxisStyle(), 2);
  EXPECT_EQ(chart->TechObjMACD()->KLineZhibiao(), kTechVOL);
  EXPECT_EQ(chart->TechObjMACD()->KLineAxisStyle(), 3);
  EXPECT_EQ(chart->KLineCellWidth(), 4);  // zoom level 1: width 2, pitch 4
  EXPECT_EQ(chart->ayCycle().size(), 11u);
  EXPECT_EQ(chart->ayZhiBiao().size(), 18u);
  EXPECT_TRUE(chart->btnCycle()->isHidden());
  EXPECT_TRUE(chart->btnZhiBiao()->isHidden());
  EXPECT_EQ(chart->TechCurIndex(), -1);
  // The panes read the chart's bars.
  chart->setAyTechValue({qzrTechValue{}});
  EXPECT_EQ(&chart->qzrTechObjAyValue(*chart->TechObjPKLine()), &chart->ayTechValue());
  EXPECT_EQ(link->count("64"), 0u);
}

TEST_F(TechViewTest, PaneMasksShowAndHideThePanes) {
  struct Case {
    int32_t mask;
    bool price, volume, indicator;
    int priceAxis, volumeAxis;
  };
  const Case cases[] = {
      {1, true, false, false, 3, 0}, {3, true, true, false, 2, 3}, {7, true, true, true, 2, 2},
      {6, false, true, true, 2, 2},  {5, true, false, true, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    chart->setTechMapNum(c.mask);
    EXPECT_EQ(!chart->TechObjPKLine()->isHidden(), c.price);
    if (chart->TechObjVol()) {
      EXPECT_EQ(!chart->TechObjVol()->isHidden(), c.volume);
      if (c.volume) {
        EXPECT_EQ(chart->TechObjVol()->KLineAxisStyle(), c.volumeAxis);
      }
    }
    EXPECT_EQ(!chart->TechObjMACD()->isHidden(), c.indicator);
    EXPECT_EQ(chart->TechObjPKLine()->KLineAxisStyle(), c.priceAxis);
  }
  // Without an indicator pane the indicator goes to the volume pane.
  chart->setTechMapNum(3);
  chart->setKLineZhibiao(kTechKDJ);
  EXPECT_EQ(chart->TechObjVol()->KLineZhibiao(), kTechKDJ);
  chart->setTechMapNum(5);
  chart->setKLineZhibiao(kTechMACD);
  EXPECT_EQ(chart->TechObjMACD()->KLineZhibiao(), kTechMACD);
}

TEST_F(TechViewTest, ZoomLevelIsSharedByNewCharts) {
  qzrTechView::setZoomLevel(5);
  auto other = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
  EXPECT_EQ(other->KLineCellWidth(), 13);
  EXPECT_EQ(other->TechObjPKLine()->KLineWidth(), 11);
  EXPECT_FALSE(other->onSetTechZoom(5));
  EXPECT_TRUE(other->onSetTechZoom(0));
  EXPECT_EQ(other->KLineCellWidth(), 3);
  other->onSetViewRequest(false);
}

// ---- the request ---------------------------------------------------------------------------------

TEST_F(TechViewTest, EachCycleSendsItsStockIndexAndVolume) {
  qzrTechSetting::getInstance().setNTechCustomDay(5);
  qzrTechSetting::getInstance().setNTechCustomMin(7);
  struct Case {
    int32_t cycle;
    const char* stockIndex;
    const char* volume;  // nullptr: not sent
  };
  const Case cases[] = {
      {0, "0", nullptr}, {5, "5", nullptr}, {6, "6", nullptr}, {90, "8", "1"}, {1, "1", nullptr}, {2, "2", nullptr},
      {3, "3", nullptr}, {4, "4", nullptr}, {8, "8", "7"},     {7, "7", "5"},
  };
  chart->setStockInfo(stockOf("600000", 4353), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycle);
    chart->setKLineCycleStyle(c.cycle == 0 ? 5 : 0);  // so that the change below is a change
    chart->qzrChangeCycle(c.cycle);
    const SentRequest request = lastRequest();
    EXPECT_EQ(request.field("StockIndex"), c.stockIndex);
    EXPECT_EQ(request.has("Volume"), c.volume != nullptr);
    if (c.volume) {
      EXPECT_EQ(request.field("Volume"), c.volume);
    }
    EXPECT_EQ(request.field("StockCode"), "600000");
    EXPECT_EQ(request.field("NewMarketNo"), "4353");
    EXPECT_EQ(request.field("StockNumIndex"), "1");
    EXPECT_EQ(request.field("Direction"), "0");
    EXPECT_EQ(request.field("AccountIndex"), "2");
    EXPECT_EQ(request.field("StartPos"), "0");
    EXPECT_EQ(qzrNewReqno::reqnoWithString(request.reqno()).getReqdefOne(), c.cycle + 1);
  }
  // The same cycle again changes nothing.
  const std::size_t sent = link->count("64");
  chart->qzrChangeCycle(7);
  EXPECT_EQ(link->count("64"), sent);
}

TEST_F(TechViewTest, CustomCycleIsStoredSavedAndSent) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  chart->qzrChangeCustomCycle(kQzrCycleCustomDays, 5);
  EXPECT_EQ(chart->KLineCycleStyle(), 7);
  EXPECT_EQ(chart->TechObjPKLine()->KLineCycleStyle(), 7);
  EXPECT_EQ(chart->btnCycle()->currentTitle(), "5日线");
  EXPECT_EQ(lastRequest().field("StockIndex"), "7");
  EXPECT_EQ(lastRequest().field("Volume"), "5");
  chart->qzrChangeCustomCycle(kQzrCycleCustomMinutes, 300);
  EXPECT_EQ(lastRequest().field("StockIndex"), "8");
  EXPECT_EQ(lastRequest().field("Volume"), "300");
  EXPECT_EQ(chart->btnCycle()->currentTitle(), "300分钟");
  // Saved: a fresh settings object reads them back.
  qzrTechSetting::resetForTests();
  EXPECT_EQ(qzrTechSetting::getInstance().nTechCustomDay(), 5u);
  EXPECT_EQ(qzrTechSetting::getInstance().nTechCustomMin(), 300u);
}

TEST_F(TechViewTest, MaxCountIsStartPosPlusTheLargestNeedOfTheShownPanes) {
  chart->setKLineZhibiao(kTechMACD);
  chart->setStockInfo(stockOf("600000", 4353), 1);
  const int64_t priceNeed = chart->TechObjPKLine()->getNeedNumber();
  const int64_t macdNeed = chart->TechObjMACD()->getNeedNumber();
  ASSERT_GT(macdNeed, priceNeed);  // MACD's warm-up (33) is longer than the moving averages'
  EXPECT_EQ(lastRequest().field("MaxCount"), std::to_string(macdNeed));

  chart->OnMovess(300);
  EXPECT_EQ(lastRequest().field("StartPos"), "300");
  EXPECT_EQ(lastRequest().field("MaxCount"), std::to_string(300 + macdNeed));
  EXPECT_EQ(qzrNewReqno::reqnoWithString(lastRequest().reqno()).getReqdefOne(), 0);

  // A hidden pane counts 0.
  chart->setTechMapNum(1);
  chart->onClearData();
  chart->onRequestData(true);
  EXPECT_EQ(lastRequest().field("MaxCount"), std::to_string(priceNeed));
  // No shown pane: 50 bars.
  chart->setTechMapNum(0);
  chart->onRequestData(true);
  EXPECT_EQ(lastRequest().field("MaxCount"), "50");
}

TEST_F(TechViewTest, RequestNumbersBankDirectionAndRefresh) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  EXPECT_EQ(lastRequest().field("BankDirection"), "0");
  chart->onChangeChuQuan();
  EXPECT_EQ(qzrTechSetting::getInstance().nKLineChuQuan(), 1u);
  EXPECT_EQ(lastRequest().field("BankDirection"), "1");
  chart->qzrChangeCycle(kQzrCycleChuQuan);
  EXPECT_EQ(lastRequest().field("BankDirection"), "0");

  chart->setNqzrHqReq(65534);
  link->tick();  // a refresh tick sends the same request again
  EXPECT_EQ(qzrReqnoNumber(lastRequest().reqno()), 1);
  EXPECT_EQ(chart->nqzrHqReq(), 1);

  // Refreshing switched off: ticks send nothing; qzrStopRequest turns it back on.
  const std::size_t sent = link->count("64");
  chart->qzrStopRequest(false);
  link->tick();
  EXPECT_EQ(link->count("64"), sent);
  chart->qzrStopRequest(true);
  link->tick();
  EXPECT_EQ(link->count("64"), sent + 1);
  // With the refresh interval 0 the flag stays as it is.
  qzrTechSetting::getInstance().setNRequestTimer(0);
  chart->qzrStopRequest(false);
  EXPECT_TRUE(chart->bRequest());
}

TEST_F(TechViewTest, NoRequestWithoutACode) {
  chart->setStockInfo(nullptr, 1);
  chart->setStockInfo(stockOf("", 4353), 1);
  auto noCode = qzrStockInfo::create();
  chart->setStockInfo(noCode, 1);
  chart->setStockCode(std::string_view(""), 1);
  chart->OnMovess(10);
  link->tick();
  EXPECT_EQ(link->count("64"), 0u);
}

TEST_F(TechViewTest, AHostHoldingTheBaseReachesTheChartsOwnRules) {
  std::shared_ptr<qzrHqBaseView> base = chart;
  base->setStockInfo(stockOf("150001", 116), 1);
  EXPECT_EQ(chart->KLineMapNum(), 1);
  base->setStockCode(std::string_view("600000"), 1);
  EXPECT_EQ(chart->KLineMapNum(), 5);
  EXPECT_EQ(lastRequest().field("StockCode"), "600000");
}

// ---- the answer -------------------------------------------------------------------------------------

TEST_F(TechViewTest, AnswersAreDecodedIntoBarsHeadAndQuoteRecord) {
  chart->setStockInfo(stockOf("600000", 0, "PFYH"), 1);
  AnswerFields fields = bars({row(20261209, 1000, 3), row(20261210, 1010, 4), row(20261211, 1020, 5)});
  fields.emplace_back("WTAccount", quoteText("PFYH"));
  answer(fields);
  ASSERT_EQ(chart->ayTechValue().size(), 3u);
  EXPECT_EQ(chart->ayTechValue().back().ulTotal_h, 500);  // volume x unit 100
  EXPECT_EQ(chart->ayTechValue().back().nVolume, 100);
  EXPECT_EQ(chart->GetNewKLineHead()->ucDivPower, 3);
  EXPECT_EQ(chart->TechObjPKLine()->lDiv(), 1000);
  EXPECT_EQ(chart->TechObjPKLine()->lDecimal(), 2);
  EXPECT_EQ(chart->GetNewPriceData()->nPreClosePrice, 10000);
  EXPECT_EQ(chart->pStockInfo()->stockType(), 4353);  // from NewMarketNo
  EXPECT_EQ(owner->updates, 1);
  EXPECT_TRUE(owner->renames.empty());  // same name
  EXPECT_EQ(chart->TechCount(), 3);
  EXPECT_EQ(chart->TechEndIndex(), 3);
}

TEST_F(TechViewTest, AnswerTable) {
  struct Case {
    const char* name;
    AnswerFields extra;       // added to an answer without Grid
    std::size_t bars;         // bars held after the answer
    std::vector<uint32_t> times;
  };
  const std::string fiftyBytes = [] {
    std::string rows = *sys::base64Decode(qzrFormatKLineGrid({row(20261210, 1000), row(20261211, 1001)}));
    return rows + std::string(2, '\x7f');
  }();
  QzrKLineRow zeroOpen = row(20261210, 1000);
  zeroOpen.open = 0;
  const Case cases[] = {
      {"50-byte grid: two bars", {{"Grid", gridOfBytes(fiftyBytes)}}, 2, {20261210, 20261211}},
      {"zero open dropped", {{"Grid", qzrFormatKLineGrid({zeroOpen, row(20261211, 1000)})}}, 1, {20261211}},
      {"no grid", {}, 0, {}},
      {"grid not Base64", {{"Grid", "!!!"}}, 0, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A security of its own for each case: none reads another case's cache file.
    chart->setStockInfo(stockOf("60000" + std::to_string(n++), 4353), 1);
    AnswerFields fields = {{"ErrorNo", "0"}, {"Volume", "100"}};
    fields.insert(fields.end(), c.extra.begin(), c.extra.end());
    const int updates = owner->updates;
    answer(fields);
    EXPECT_EQ(chart->ayTechValue().size(), c.bars);
    EXPECT_EQ(times(), c.times);
    EXPECT_EQ(owner->updates, updates + 1);  // the owner hears of every answer
  }
}

TEST_F(TechViewTest, ARaggedGridIsLoggedUnderLogBitOne) {
  const std::string fiftyBytes =
      *sys::base64Decode(qzrFormatKLineGrid({row(20261210, 1000), row(20261211, 1001)})) + std::string(2, '\0');
  for (int mask : {0, 1}) {
    SCOPED_TRACE(mask);
    qzrSetLogMask(mask);
    std::error_code ec;
    std::filesystem::remove(documents() / "qzrlog.plist", ec);
    chart->setStockInfo(stockOf("60000" + std::to_string(mask), 4353), 1);
    answer({{"Grid", gridOfBytes(fiftyBytes)}});
    EXPECT_EQ(chart->ayTechValue().size(), 2u);
    std::ifstream in(documents() / "qzrlog.plist", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::string entry = "K线数据解析错误";
    std::size_t entries = 0;
    for (std::size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1)) ++entries;
    EXPECT_EQ(entries, mask == 1 ? 1u : 0u);
    if (mask == 1) {
      EXPECT_NE(log.find("File=qzr_tech_view\r\nFunction=dealParse\r\n"), std::string::npos);
    }
  }
}

TEST_F(TechViewTest, MergeKeepsOneBarPerTimeTheLargestVolumeAndOrdersYears) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  // Unsorted, a repeated time with two volumes, and bars of two years (26 then 27): the
  // January bar of year byte 27 comes after the December bars of 26.
  answer(bars({row(1041030, 1000, 5), row(12311500, 1000, 1), row(12311500, 1000, 9), row(12301500, 1000, 2)},
              {27, 26, 26, 26}));
  EXPECT_EQ(times(), (std::vector<uint32_t>{12301500, 12311500, 1041030}));
  EXPECT_EQ(chart->ayTechValue()[1].ulTotal_h, 900);

  // A refresh repeats the newest bar with more volume: still one bar for that time.
  chart->onRequestData(false);
  answer(bars({row(1041030, 1002, 8)}, {27}));
  ASSERT_EQ(chart->ayTechValue().size(), 3u);
  EXPECT_EQ(chart->ayTechValue().back().ulTotal_h, 800);
  EXPECT_EQ(chart->ayTechValue().back().nClosePrice, 1002);
}

// A refresh whose answer lacks the year bytes: its bars take the held bars' years, so the
// running bar replaces the held one at the end instead of standing again before every bar.
TEST_F(TechViewTest, ARefreshWithoutYearBytesKeepsTheRunningBarInItsPlace) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20251231, 1000), row(20260105, 1000), row(20260106, 1000, 5)}, {125, 126, 126}));
  chart->onRequestData(false);
  answer(bars({row(20260105, 1000), row(20260106, 1003, 8), row(20260107, 1004, 1)}));
  EXPECT_EQ(times(), (std::vector<uint32_t>{20251231, 20260105, 20260106, 20260107}));
  EXPECT_EQ(chart->ayTechValue()[2].nClosePrice, 1003);
  EXPECT_EQ(chart->ayTechValue()[3].uYear, 126);
}

// A request for older bars is a later page whatever its start: it never carries the
// first-page mark (and its answer is never cached); a request for the newest bars does.
TEST_F(TechViewTest, OnlyARequestForTheNewestBarsIsAFirstPage) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  for (int32_t cycle : {kQzrCycleDay, 5, kQzrCycleOneMinute}) {
    chart->qzrChangeCycle(cycle);
    EXPECT_EQ(qzrNewReqno::reqnoWithString(lastRequest().reqno()).getReqdefOne(), cycle + 1);
    for (int64_t start : {1, 2, 69, 300}) {
      SCOPED_TRACE(std::to_string(cycle) + " from " + std::to_string(start));
      chart->OnMovess(start);
      const SentRequest request = lastRequest();
      EXPECT_EQ(request.field("StartPos"), std::to_string(start));
      EXPECT_EQ(qzrNewReqno::reqnoWithString(request.reqno()).getReqdefOne(), 0);
    }
  }
}

// After paging back, a refresh asks for the newest bars again (StartPos 0), so the running
// bar stays live; the older page it overtook on the way is still taken.
TEST_F(TechViewTest, AfterADragARefreshAsksForTheNewestBars) {
  for (bool pageFirst : {true, false}) {
    SCOPED_TRACE(pageFirst ? "the page arrives first" : "the refresh arrives first");
    chart->setStockInfo(stockOf("600000", 4353), 1);
    answer(bars({row(20261210, 1000), row(20261211, 1000, 5)}));
    chart->OnMovess(2);
    const SentRequest page = lastRequest();
    link->tick();
    const SentRequest refresh = lastRequest();
    EXPECT_EQ(refresh.field("StartPos"), "0");
    EXPECT_EQ(qzrNewReqno::reqnoWithString(refresh.reqno()).getReqdefOne(), 1);
    const AnswerFields older = bars({row(20261208, 990), row(20261209, 995)});
    const AnswerFields newest = bars({row(20261210, 1000), row(20261211, 1007, 9)});
    if (pageFirst) {
      link->answerNow(page, older);
      link->answerNow(refresh, newest);
    } else {
      link->answerNow(refresh, newest);
      link->answerNow(page, older);
    }
    qzrtest::settle();
    EXPECT_EQ(times(), (std::vector<uint32_t>{20261208, 20261209, 20261210, 20261211}));
    EXPECT_EQ(chart->ayTechValue().back().ulTotal_h, 900);
    EXPECT_EQ(chart->nStartPos(), 2);
    // Once taken, the page's answer is not taken twice.
    link->answerNow(page, bars({row(20261207, 980)}));
    EXPECT_EQ(chart->ayTechValue().size(), 4u);
  }
}

TEST_F(TechViewTest, AnAnswerToAnEarlierRequestChangesNothing) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  const SentRequest first = lastRequest();
  chart->onRequestData(false);
  link->answerNow(first, bars({row(20261211, 1000)}));
  qzrtest::settle();
  EXPECT_TRUE(chart->ayTechValue().empty());
  EXPECT_EQ(owner->updates, 0);
  // Another action with the current number is not the chart's either.
  link->answer(20109, bars({row(20261211, 1000)}), lastRequest().reqno());
  qzrtest::settle();
  EXPECT_TRUE(chart->ayTechValue().empty());
  EXPECT_EQ(owner->updates, 0);
}

TEST_F(TechViewTest, ARenameReachesTheOwnerOnce) {
  chart->setStockInfo(stockOf("600000", 4353, "OLD"), 1);
  AnswerFields fields = bars({row(20261211, 1000)});
  fields.emplace_back("WTAccount", quoteText("NEWNAME"));
  answer(fields);
  EXPECT_EQ(owner->renames, std::vector<std::string>{"NEWNAME"});
  EXPECT_EQ(chart->pStockInfo()->stockName(), "NEWNAME");
  chart->onRequestData(false);
  answer(fields);
  EXPECT_EQ(owner->renames.size(), 1u);
}

TEST_F(TechViewTest, FundsShowThePricePaneOnlyWithTheirLine) {
  struct Case {
    int32_t type;
    int32_t mask;
    int32_t outFund;
  };
  const Case cases[] = {{116, 1, 2}, {113, 1, 1}, {0x4604, 1, 2}, {0x4601, 1, 1}, {4353, 5, 0}, {117, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    chart->btnCycle()->setHidden(false);
    chart->setStockInfo(stockOf("150001", c.type), 1);
    EXPECT_EQ(chart->KLineMapNum(), c.mask);
    EXPECT_EQ(chart->TechObjPKLine()->kLineOutFund(), c.outFund);
    EXPECT_EQ(chart->btnCycle()->isHidden(), c.mask == 1);
  }
}

TEST_F(TechViewTest, AHeadWithAPowerAboveNineKeepsThePriceScale) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20261211, 1000)}));
  ASSERT_EQ(chart->TechObjPKLine()->lDiv(), 1000);
  AnswerFields fields = {{"BinData", headText(12, 4)}, {"Grid", qzrFormatKLineGrid({row(20261211, 1001)})}};
  chart->onRequestData(false);
  answer(fields);
  EXPECT_EQ(chart->GetNewKLineHead()->ucDivPower, 12);
  EXPECT_EQ(chart->TechObjPKLine()->lDiv(), 1000);
  EXPECT_EQ(chart->TechObjPKLine()->lDecimal(), 2);
}

// ---- values, axis and visible range -------------------------------------------------------------------

TEST_F(TechViewTest, ThreeHundredBarsShowTheNewest69) {
  std::vector<QzrKLineRow> rows;
  for (int i = 0; i < 300; ++i) rows.push_back(row(20000101 + static_cast<uint32_t>(i), 1000 + i));
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars(rows));
  chart->setYAxisWidth(40);
  ASSERT_TRUE(chart->CalculateDrawIndex(kQzrKLineRangeNewest));
  EXPECT_EQ(chart->TechStartIndex(), 231);
  EXPECT_EQ(chart->TechEndIndex(), 300);

  // An empty area answers NO and keeps TechCount.
  chart->setKLineDrawRect({});
  EXPECT_FALSE(chart->CalculateDrawIndex(kQzrKLineRangeKeep));
  EXPECT_EQ(chart->TechCount(), 300);
}

TEST_F(TechViewTest, AxisWidthFollowsTheWidestLabelAndNeverNarrows) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20261210, 99000), row(20261211, 99500)}));
  const double wide = chart->YAxisWidth();
  const std::string label = "-" + chart->TechObjPKLine()->getValueString(chart->TechObjPKLine()->MaxValue());
  EXPECT_GE(wide, gfx::FontMetrics::current().measure(label, qzrTechSetting::getInstance().drawTxtFont()).width);
  EXPECT_EQ(chart->TechObjPKLine()->YAxisWidth(), wide);
  chart->setStockInfo(stockOf("600001", 4353), 1);
  answer(bars({row(20261211, 10)}));
  EXPECT_EQ(chart->YAxisWidth(), wide);
  // The chart area lies below the parameter row; the panes split the view by the mask.
  const double h = qzrTechSetting::getInstance().chinaTxtSize().height;
  EXPECT_EQ(chart->KLineDrawRect(), gfx::Rect(0, h + 2, 320, 300));
  EXPECT_EQ(chart->TechObjPKLine()->getDrawRect().origin.x, wide);
  chart->setBShowTechParams(false);
  chart->CalculateValue();
  EXPECT_EQ(chart->YAxisWidth(), 0);
}

TEST_F(TechViewTest, OnRefreshKeepsAScrolledWindow) {
  std::vector<QzrKLineRow> rows;
  for (int i = 0; i < 300; ++i) rows.push_back(row(20000101 + static_cast<uint32_t>(i), 1000 + i));
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars(rows));
  chart->setTechStartIndex(100);
  chart->OnRefresh();
  EXPECT_EQ(chart->TechStartIndex(), 100);
  chart->setTechStartIndex(0);
  chart->OnRefresh();
  EXPECT_EQ(chart->TechEndIndex(), 300);
}

// ---- the day-cycle cache --------------------------------------------------------------------------------

TEST_F(TechViewTest, TheFirstDayPageIsCachedAndRewrittenOnRefresh) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20261210, 1000), row(20261211, 1000, 5)}));
  const auto file = techDir() / "600000_4353.data";
  ASSERT_TRUE(std::filesystem::exists(file));
  const auto firstSize = std::filesystem::file_size(file);

  chart->onRequestData(false);
  answer(bars({row(20261209, 1000), row(20261210, 1000), row(20261211, 1000, 9)}));
  EXPECT_GT(std::filesystem::file_size(file), firstSize);
  // No temporary file is left beside it.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(techDir())) ++files;
  EXPECT_EQ(files, 1u);

  // A paged answer is not written.
  const auto written = std::filesystem::last_write_time(file);
  const auto size = std::filesystem::file_size(file);
  chart->OnMovess(3);
  answer(bars({row(20261201, 1000)}));
  EXPECT_EQ(std::filesystem::file_size(file), size);
  EXPECT_EQ(std::filesystem::last_write_time(file), written);

  // Another cycle is not written either.
  chart->qzrChangeCycle(kQzrCycle60Min);
  answer(bars({row(12111500, 1000)}));
  EXPECT_EQ(std::filesystem::file_size(file), size);

  // A new chart on the same security reads the cache before its answer arrives.
  auto second = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
  second->setStockInfo(stockOf("600000", 4353), 1);
  qzrtest::settle();
  EXPECT_EQ(second->ayTechValue().size(), 3u);
  second->onSetViewRequest(false);
}

// A cached first page from an earlier day shows only until the live newest page comes, which
// replaces it whole (merged, the old bars would leave a gap of the days between, which paging
// by the count held never fills); a read that finishes after the live page is left out.
TEST_F(TechViewTest, TheLiveNewestPageReplacesACachedPageWhole) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20260529, 1000), row(20260601, 1000)}));
  ASSERT_TRUE(std::filesystem::exists(techDir() / "600000_4353.data"));
  const std::vector<uint32_t> live = {20261209, 20261210, 20261211};
  for (bool readFirst : {true, false}) {
    SCOPED_TRACE(readFirst ? "the cache read finishes first" : "the live page comes first");
    auto view = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
    std::atomic<bool> release{readFirst};
    qzrFileWriteQueue()->async([&release] {
      while (!release.load()) std::this_thread::yield();
    });
    view->setStockInfo(stockOf("600000", 4353), 1);
    if (readFirst) {
      qzrtest::settle();
      ASSERT_EQ(view->ayTechValue().size(), 2u);  // the cached page meanwhile
    }
    link->answerNow(*link->last("64"), bars({row(20261209, 1000), row(20261210, 1000), row(20261211, 1000)}));
    release = true;
    qzrtest::settle();
    std::vector<uint32_t> held;
    for (const auto& bar : view->ayTechValue()) held.push_back(bar.ulTime);
    EXPECT_EQ(held, live);
    // Paging asks from the end of the live page.
    view->OnMovess(static_cast<int64_t>(held.size()));
    EXPECT_EQ(link->last("64")->field("StartPos"), "3");
    view->onSetViewRequest(false);
  }
}

// Plain and ex-rights prices never meet: each mode has its own cache file, and bars of one
// mode held while the shared mode changes (another chart switched it) are replaced by the
// next answer of the newest bars, not merged with it.
TEST_F(TechViewTest, BarsOfOneExRightsModeNeverMixWithTheOther) {
  qzrTechSetting& setting = qzrTechSetting::getInstance();
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20261210, 1000), row(20261211, 1000)}));
  setting.setNKLineChuQuan(1);
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20261211, 700)}));
  ASSERT_TRUE(std::filesystem::exists(techDir() / "600000_4353.data"));
  ASSERT_TRUE(std::filesystem::exists(techDir() / "600000_4353_1.data"));
  for (uint64_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    setting.setNKLineChuQuan(mode);
    auto view = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
    view->setStockInfo(stockOf("600000", 4353), 1);
    qzrtest::settle();
    ASSERT_EQ(view->ayTechValue().size(), mode == 0 ? 2u : 1u);
    EXPECT_EQ(view->ayTechValue().back().nClosePrice, mode == 0 ? 1000 : 700);
    view->onSetViewRequest(false);
  }

  // The chart holds plain bars and an older page; the shared mode turns to ex-rights.
  setting.setNKLineChuQuan(0);
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20261210, 1000), row(20261211, 1000)}));
  chart->OnMovess(2);
  answer(bars({row(20261208, 1000), row(20261209, 1000)}));
  ASSERT_EQ(chart->ayTechValue().size(), 4u);
  setting.setNKLineChuQuan(1);
  link->tick();
  EXPECT_EQ(lastRequest().field("BankDirection"), "1");
  answer(bars({row(20261210, 650), row(20261211, 700)}));
  EXPECT_EQ(times(), (std::vector<uint32_t>{20261210, 20261211}));
  EXPECT_EQ(chart->ayTechValue().front().nClosePrice, 650);
  EXPECT_EQ(chart->nStartPos(), 0);
}

TEST_F(TechViewTest, NeverCachedTypesAreWrittenButNotRead) {
  for (int32_t type : {85, 0x8001}) {
    SCOPED_TRACE(type);
    const std::string code = "H" + std::to_string(type);
    chart->setStockInfo(stockOf(code, type), 1);
    AnswerFields fields = bars({row(20261211, 1000)});
    fields[2] = {"NewMarketNo", std::to_string(type)};
    answer(fields);
    ASSERT_TRUE(std::filesystem::exists(techDir() / (code + "_" + std::to_string(type) + ".data")));

    auto second = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
    second->setStockInfo(stockOf(code, type), 1);
    qzrtest::settle();
    EXPECT_TRUE(second->ayTechValue().empty());
    second->onSetViewRequest(false);
  }
}

TEST_F(TechViewTest, AReadFinishingAfterASwitchChangesNothing) {
  // Stock A's cache file.
  chart->setStockInfo(stockOf("600000", 4353), 1);
  answer(bars({row(20261210, 1000), row(20261211, 1000)}));
  ASSERT_TRUE(std::filesystem::exists(techDir() / "600000_4353.data"));

  for (const char* change : {"security", "cycle"}) {
    SCOPED_TRACE(change);
    auto view = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
    // Hold the file queue so the read finishes only after the switch.
    std::atomic<bool> release{false};
    qzrFileWriteQueue()->async([&release] {
      while (!release.load()) std::this_thread::yield();
    });
    view->setStockInfo(stockOf("600000", 4353), 1);
    if (std::string(change) == "security") {
      view->setStockInfo(stockOf("600001", 4353), 1);
    } else {
      view->qzrChangeCycle(kQzrCycle60Min);
    }
    release = true;
    qzrtest::settle();
    EXPECT_TRUE(view->ayTechValue().empty());
    EXPECT_EQ(view->pStockInfo()->stockName(), "");
    view->onSetViewRequest(false);
  }
}

TEST_F(TechViewTest, AWriteFinishingAfterASwitchGoesToItsOwnSecuritysFile) {
  chart->setStockInfo(stockOf("600000", 4353), 1);
  std::atomic<bool> release{false};
  qzrFileWriteQueue()->async([&release] {
    while (!release.load()) std::this_thread::yield();
  });
  link->answerNow(lastRequest(), bars({row(20261211, 1000)}));
  chart->setStockInfo(stockOf("600001", 4353), 1);
  release = true;
  qzrtest::settle();
  EXPECT_TRUE(std::filesystem::exists(techDir() / "600000_4353.data"));
  EXPECT_FALSE(std::filesystem::exists(techDir() / "600001_4353.data"));
  EXPECT_TRUE(chart->ayTechValue().empty());
}

TEST_F(TechViewTest, CodesThatCouldNameAnotherFolderAreNeverCached) {
  for (const char* code : {"../x", "a/b", "..", "/etc"}) {
    SCOPED_TRACE(code);
    chart->setStockInfo(stockOf(code, 4353), 1);
    EXPECT_FALSE(chart->getTechPath());
    answer(bars({row(20261211, 1000)}));
    EXPECT_EQ(chart->ayTechValue().size(), 1u);
  }
  // No cache file was written anywhere in the home.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
    EXPECT_NE(entry.path().extension(), ".data") << entry.path();
  }
}

// ---- lifetime -----------------------------------------------------------------------------------------------

TEST_F(TechViewTest, ARemovedChartLeavesTheLinkAndIsFreed) {
  auto host = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 480));
  std::weak_ptr<qzrTechView> weak;
  {
    auto view = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
    view->setStockInfo(stockOf("600000", 4353), 1);
    host->addSubview(view);
    weak = view;
  }
  auto comm = qzrMoblieStockComm::getSharehqInstance();
  ASSERT_FALSE(weak.expired());
  EXPECT_TRUE(comm->hasListener(weak.lock().get()));
  weak.lock()->removeFromSuperview();
  qzrtest::settle();
  EXPECT_TRUE(weak.expired());
  // A refresh tick after that reaches nobody's chart and sends nothing new for it.
  const std::size_t sent = link->count("64");
  link->tick();
  EXPECT_EQ(link->count("64"), sent);
}

}  // namespace
