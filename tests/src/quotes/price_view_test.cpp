// The price panel as the quotes library registers it: made by class name inside the trend
// chart, fed the chart's records, its buffers bounded to their lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/crypto.h"
#include "platform/ui/device.h"
#include "quotes/qzr_price_view.h"
#include "quotes/qzr_quotes_registration.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

class PriceViewTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    qzrTechSetting::resetForTests();
    qzrRegisterQuotesClasses();
  }
  void TearDown() override {
    qzrtest::settle();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }
};

TEST_F(PriceViewTest, TheTrendChartMakesTheRegisteredPanelAndFeedsIt) {
  qzrtest::QuoteLinkDouble link;
  auto chart = qzrTrendView::create(gfx::Rect(0, 0, 320, 300));
  auto* panel = dynamic_cast<qzrPriceView*>(chart->priceView().get());
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->className(), "qzrPriceView");
  EXPECT_EQ(chart->priceView()->superview(), chart.get());

  auto stock = qzrStockInfo::create();
  stock->setStockCode("00700");
  stock->setStockType(0x2101);
  chart->setStockInfo(stock, 1);
  TNewPriceData quote{};
  quote.nPreClosePrice = 321000;
  TNewPriceDataEx level2{};
  level2.levels[3].nPrice = 320400;
  TNewTrendHead head{};
  link.answerNow(*link.last("20109"),
                 {{"ErrorNo", "0"},
                  {"BinData", qzrFormatTrendHead("TENCENT", head)},
                  {"WTAccount", qzrFormatPriceData(quote)},
                  {"AnswerNo", sys::base64Encode(std::string(reinterpret_cast<const char*>(&level2), sizeof level2))}});
  EXPECT_EQ(panel->priceData().nPreClosePrice, 321000);
  EXPECT_EQ(panel->priceDataEx().levels[3].nPrice, 320400);
  EXPECT_EQ(panel->pStockInfo(), stock);

  chart->setQzrPriceStyle(2);
  EXPECT_EQ(panel->qzrPriceStyle(), 2);
  chart->onClearData();
  EXPECT_EQ(panel->priceData().nPreClosePrice, 0);
  chart->onSetViewRequest(false);
}

TEST_F(PriceViewTest, SettersZeroAndCopyAtMostTheirLength) {
  qzrPriceView panel;
  std::string bytes(300, '\x5A');
  panel.setPriceData(bytes.data(), bytes.size());
  EXPECT_EQ(panel.priceData().nPreClosePrice, 0x5A5A5A5A);
  panel.setPriceData(bytes.data(), 4);  // the rest zeroed
  EXPECT_EQ(panel.priceData().sName[2], '\x5A');
  EXPECT_EQ(panel.priceData().nPreClosePrice, 0);
  panel.setPriceDataEx(bytes.data(), bytes.size());
  EXPECT_EQ(panel.priceDataEx().ulReserved[5], 0x5A5A5A5Au);
  panel.setPriceDataEx(nullptr, 108);
  EXPECT_EQ(panel.priceDataEx().levels[0].nPrice, 0);
}

}  // namespace
