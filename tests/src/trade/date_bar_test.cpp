// The tablet's date bar and the dated history list under it, on a fake trading link with
// fixed metrics, the virtual clock just after midnight in Beijing and the device in New
// York: the bar's frames and first dates, the range check (60 days, end before begin), the
// pickers' caps and the pop-over they show in, and OK asking the list again with both
// dates from its current window.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_date_picker_sheet.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/renderer.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_history_dates.h"
#include "trade/qzr_trade_search_date_view.h"
#include "trade/qzr_ui_base_date_view.h"

namespace {

// 2020-01-01 16:30 UTC: 00:30 on 2 January in Beijing, still 31 December in New York.
constexpr double kBarNow = 1577836800.0 + 16.5 * 3600;

class DateBarZone {
public:
  explicit DateBarZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~DateBarZone() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
  }

private:
  std::optional<std::string> old_;
};

class DateBarTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    window_->setHidden(true);
    useDevice(true);
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x10000 | kQzrLoginStock);
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
    sys::Clock::advanceTo(kBarNow);
    qzrTechSetting::getInstance().setNDateMargin(7);
    // A page on the trading stack hosts the views (and presents the pickers).
    page_ = std::make_shared<QZRUIBaseViewController>();
    current()->pushViewController(page_, false);
    sys::MainLoop::shared().drain();
  }
  void TearDown() override {
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  std::shared_ptr<qzrUIBaseDateView> makeBar() {
    auto bar = std::make_shared<qzrUIBaseDateView>();
    bar->setFrame(gfx::Rect(0, 0, 700, 40));
    page_->view()->addSubview(bar);
    return bar;
  }
  std::shared_ptr<qzrTradeSearchDateView> makeList(int64_t id) {
    auto view = std::make_shared<qzrTradeSearchDateView>();
    view->setNMsgType(id);
    view->setFrame(gfx::Rect(0, 100, 700, 500));
    page_->view()->addSubview(view);
    return view;
  }
  static void setDates(qzrUIBaseDateView& bar, const char* begin, const char* end) {
    bar.pBtnBegDate()->setTitle(std::string(begin), ui::ControlStateNormal);
    bar.pBtnEndDate()->setTitle(std::string(end), ui::ControlStateNormal);
  }
  static std::string title(const ui::Button& b) { return b.titleForState(ui::ControlStateNormal).value_or(""); }
  static double day(const char* text) { return *qzrUIBaseDateView::NSStringToDate(text); }

  DateBarZone zone_{"America/New_York"};
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
  std::shared_ptr<QZRUIBaseViewController> page_;
};

TEST_F(DateBarTest, TheBarsFramesAndFirstDates) {
  auto bar = makeBar();
  EXPECT_EQ(bar->pPreLable()->frame(), gfx::Rect(5, 5, 80, 30));
  EXPECT_EQ(bar->pPreLable()->text(), "开始日期");
  EXPECT_EQ(bar->pPreBG()->frame(), gfx::Rect(85, 5, 120, 30));
  EXPECT_EQ(bar->pBtnBegDate()->frame(), gfx::Rect(90, 5, 120, 30));
  EXPECT_EQ(bar->pPreSelectBG()->frame(), gfx::Rect(80, 5, 27, 30));
  EXPECT_EQ(bar->pNextLable()->frame(), gfx::Rect(220, 5, 80, 30));
  EXPECT_EQ(bar->pNextLable()->text(), "结束日期");
  EXPECT_EQ(bar->pNextBG()->frame(), gfx::Rect(300, 5, 120, 30));
  EXPECT_EQ(bar->pBtnEndDate()->frame(), gfx::Rect(305, 5, 120, 30));
  EXPECT_EQ(bar->pNextSelectBG()->frame(), gfx::Rect(295, 5, 27, 30));
  EXPECT_EQ(bar->pBtnOnOK()->frame(), gfx::Rect(620, 5, 70, 30));
  EXPECT_EQ(title(*bar->pBtnOnOK()), "确定");
  EXPECT_FALSE(bar->pIsEnd());
  // Today and seven days earlier in Beijing, whatever the device's zone.
  EXPECT_EQ(title(*bar->pBtnBegDate()), "2019-12-26");
  EXPECT_EQ(title(*bar->pBtnEndDate()), "2020-01-02");
  EXPECT_EQ(bar->GetBegDate(), "20191226");
  EXPECT_EQ(bar->GetEndDate(), "20200102");
  // A later layout moves the controls and keeps the dates.
  setDates(*bar, "2019-12-01", "2019-12-02");
  bar->setFrame(gfx::Rect(0, 0, 500, 50));
  EXPECT_EQ(bar->pBtnOnOK()->frame(), gfx::Rect(420, 5, 70, 30));
  EXPECT_EQ(bar->pBtnBegDate()->frame(), gfx::Rect(90, 5, 120, 40));
  EXPECT_EQ(title(*bar->pBtnBegDate()), "2019-12-01");
  // With a margin below 1 the range is 30 days.
  qzrTechSetting::getInstance().setNDateMargin(0);
  EXPECT_EQ(title(*makeBar()->pBtnBegDate()), "2019-12-03");
}

TEST_F(DateBarTest, TheRangeCheck) {
  auto bar = makeBar();
  const struct {
    const char *begin, *end, *message;
  } cases[] = {{"2019-11-01", "2019-12-31", ""},  // 60 days
               {"2019-11-01", "2020-01-01", "查询时间间隔不能大于60天"},
               {"2019-12-10", "2019-12-09", "选择日期错误：结束日期小于开始日期！"},
               {"2019-12-10", "2019-12-10", ""},
               {"2019-02-28", "2019-04-29", ""},  // 60 days over a short month
               {"2020-02-28", "2020-04-28", ""},  // 60 days over a leap February
               {"2020-02-28", "2020-04-29", "查询时间间隔不能大于60天"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.begin) + " " + c.end);
    setDates(*bar, c.begin, c.end);
    EXPECT_EQ(bar->Check(), std::string(c.message).empty());
    EXPECT_EQ(shownMessage(), c.message);
    while (!shownMessage().empty()) answerMessage(0);
  }
}

TEST_F(DateBarTest, ThePickersAreCappedAndWriteIntoTheirButton) {
  auto bar = makeBar();
  setDates(*bar, "2019-12-01", "2019-12-20");
  bar->OnButton(bar->pBtnBegDate().get());
  EXPECT_FALSE(bar->pIsEnd());
  auto picker = bar->datePicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->timeZone(), "Asia/Shanghai");
  EXPECT_EQ(picker->locale(), "zh_Hans_CN");
  EXPECT_EQ(picker->date(), day("2019-12-01"));
  EXPECT_EQ(picker->maximumDate(), day("2019-12-20")) << "the begin stops at the end date";
  EXPECT_FALSE(picker->minimumDate());
  // The pop-over: 270 x 250, from the top page, under the button.
  auto sheet = bar->pickerSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(popoverSize(*sheet), (gfx::Size{qzrDatePickerSheet::kWidth, qzrDatePickerSheet::kHeight}));
  ASSERT_TRUE(page_->PopViewController());
  EXPECT_EQ(picker->frame(), gfx::Rect(12, 12, 270, 250));
  picker->pickDate(day("2019-12-25"));
  EXPECT_EQ(title(*bar->pBtnBegDate()), "2019-12-20") << "held at the cap";
  picker->pickDate(day("2019-12-05") + 3600);
  EXPECT_EQ(title(*bar->pBtnBegDate()), "2019-12-05");
  EXPECT_EQ(title(*bar->pBtnEndDate()), "2019-12-20");

  // The end picker: today caps an end date in the past, ...
  bar->OnButton(bar->pBtnEndDate().get());
  EXPECT_TRUE(bar->pIsEnd());
  EXPECT_EQ(bar->datePicker()->maximumDate(), kBarNow);
  bar->datePicker()->pickDate(kBarNow + 5 * 86400);
  EXPECT_EQ(title(*bar->pBtnEndDate()), "2020-01-02");
  EXPECT_EQ(title(*bar->pBtnBegDate()), "2019-12-05");
  // ... a future end date caps itself.
  setDates(*bar, "2019-12-05", "2020-01-10");
  bar->OnButton(bar->pBtnEndDate().get());
  EXPECT_EQ(bar->datePicker()->maximumDate(), day("2020-01-10"));
  EXPECT_EQ(bar->datePicker()->date(), day("2020-01-10"));
  // A title that is no date opens the picker on today.
  bar->pBtnBegDate()->setTitle(std::string("--"), ui::ControlStateNormal);
  bar->OnButton(bar->pBtnBegDate().get());
  EXPECT_EQ(bar->datePicker()->date(), kBarNow);
}

TEST_F(DateBarTest, TheListAsksWithTheBarsDatesAndOkAsksAgainFromItsWindow) {
  auto view = makeList(3826);
  ASSERT_TRUE(view->pDateView() && view->pSearchView());
  EXPECT_EQ(view->pDateView()->frame(), gfx::Rect(0, 0, 700, 40));
  EXPECT_EQ(view->pSearchView()->frame(), gfx::Rect(0, 40, 700, 460));
  EXPECT_EQ(view->pSearchView()->nMsgType(), 3826);
  view->OnRequestData();
  auto request = link_->last("115");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("BeginDate"), "20191226");
  EXPECT_EQ(request->field("EndDate"), "20200102");
  EXPECT_EQ(request->field("StartPos"), "0");
  // OK with new dates: asked again with both, from the list's current window.
  view->pSearchView()->setNStartIndex(7);
  setDates(*view->pDateView(), "2019-11-20", "2019-12-31");
  link_->clear();
  view->pDateView()->OnButton(view->pDateView()->pBtnOnOK().get());
  request = link_->last("115");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("BeginDate"), "20191120");
  EXPECT_EQ(request->field("EndDate"), "20191231");
  EXPECT_EQ(request->field("StartPos"), "7");
  // A refused range asks nothing; neither does an empty date.
  link_->clear();
  setDates(*view->pDateView(), "2019-10-01", "2019-12-31");
  view->pDateView()->OnButton(view->pDateView()->pBtnOnOK().get());
  EXPECT_EQ(shownMessage(), "查询时间间隔不能大于60天");
  answerMessage(0);
  setDates(*view->pDateView(), "", "2019-12-31");
  view->pDateView()->OnButton(view->pDateView()->pBtnOnOK().get());
  EXPECT_EQ(shownMessage(), "");
  EXPECT_TRUE(link_->sent().empty());
  // A re-layout keeps both views.
  auto bar = view->pDateView();
  auto list = view->pSearchView();
  view->setFrame(gfx::Rect(0, 0, 600, 400));
  EXPECT_EQ(view->pDateView(), bar);
  EXPECT_EQ(view->pSearchView(), list);
  EXPECT_EQ(list->frame(), gfx::Rect(0, 40, 600, 360));
}

TEST_F(DateBarTest, TheBarOverAHistoryListDrawsWithItsPicker) {
  gfx::ScopedFontMetrics pango(nullptr);
  auto view = makeList(3826);
  const gfx::Rect b = page_->view()->bounds();
  view->setFrame(gfx::Rect(0, 64, b.size.width, b.size.height - 64));
  view->OnRequestData();
  auto request = link_->last("115");
  ASSERT_TRUE(request);
  link_->answerNow(*request, {{"ErrorNo", "0"},
                              {"Grid", "成交日期|证券代码|证券名称|成交价格|成交数量|\r\n20191230|600000|浦发银行|10.01|500|"
                                       "\r\n20191227|000001|平安银行|15.20|300|"},
                              {"MaxCount", "2"}});
  view->pDateView()->OnButton(view->pDateView()->pBtnEndDate().get());
  sys::MainLoop::shared().drain();
  auto ctx = ui::Renderer::renderScreen();
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / "date_bar_tablet.png");
  EXPECT_FALSE(ctx->pngBytes().value_or("").empty());
}

}  // namespace
