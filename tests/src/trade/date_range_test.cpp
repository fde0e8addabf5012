// The phone's date-range page of history queries on the virtual clock, with "now" just
// after midnight in Beijing and the device in New York (still the day before there): the
// default range by the date margin, the refusal of a begin after the end, the query page
// each page id opens with the two dates, the picker following the row being edited, and
// the hub opening the page for the history ids.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_ui_date_view.h"
#include "trade/qzr_ui_date_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"

namespace {

// 2020-01-01 16:30 UTC: 00:30 on 2 January in Beijing, 11:30 on 31 December in New York.
constexpr double kAfterBeijingMidnight = 1577836800.0 + 16.5 * 3600;
// One day in seconds. Beijing keeps no summer time, so adding or taking whole multiples of this
// moves the Beijing date by exactly that many days.
constexpr double kDay = 86400;

// Pins the device's time zone for one test.
class DateRangeZone {
public:
  explicit DateRangeZone(const char* zone) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer hold it afterwards. An empty optional means TZ was not set at all, and the
    // destructor then unsets it rather than leaving an empty value.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~DateRangeZone() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
  }

private:
  std::optional<std::string> old_;
};

// Puts the pages on a phone hub with a stock login, a fake link and a fixed clock. The tests open
// the date page through the hub or build the view alone, press its buttons by tag and read what
// the link was asked.
class DateRangeTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    // Fixed metrics come before any view is built, so the exact frames tested below do not depend
    // on the fonts installed.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x10000 | kQzrLoginStock);
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
    // The clock is moved before any test builds a view, because the default end date is taken from
    // it when the view is created.
    sys::Clock::advanceTo(kAfterBeijingMidnight);
    qzrTechSetting::getInstance().setNDateMargin(7);
  }
  void TearDown() override {
    // The link and the metrics are released while the hub is still up; the base class takes the
    // hub down last.
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  // The date page the hub opens for a history id.
  std::shared_ptr<QZRUIDateViewController> openDatePage(int64_t id) {
    // Sends the id through the hub as a menu choice would and lets the queued work run before
    // looking. The result is the last date page shown, or null when none opened, so callers assert
    // on it first.
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<QZRUIDateViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Finds the button by its tag in the third row, which holds OK and Cancel, and fires its touch
  // action. A failed ASSERT here leaves only this helper and the calling test goes on, so the
  // checks after the call must stand on their own.
  static void press(qzrUIDateView& view, long tag) {
    auto* cell = view.pTableV()->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(cell, nullptr);
    auto* button = dynamic_cast<ui::Button*>(cell->contentView()->viewWithTag(tag));
    ASSERT_NE(button, nullptr) << tag;
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    sys::MainLoop::shared().drain();
  }

  // As a member, the zone is set when the fixture is constructed, before SetUp, and put back after
  // TearDown, so all of the hub's life is spent in New York time.
  DateRangeZone zone_{"America/New_York"};
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

// Counts the default range back from 2 January 2020, the Beijing date. A margin of 7 gives 26
// December and 1 gives 1 January, while 0 and -3 both fall back to 30 days, which gives 3
// December. Using the device's zone would make every date one day earlier.
TEST_F(DateRangeTest, TheDefaultRangeEndsTodayInBeijingAndBeginsTheDateMarginEarlier) {
  const struct {
    int32_t margin;
    int64_t begin;
  } cases[] = {{0, 20191203}, {-3, 20191203}, {7, 20191226}, {1, 20200101}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.margin);
    // The margin is set before create, since the view works out its first range while it is being
    // made.
    qzrTechSetting::getInstance().setNDateMargin(c.margin);
    auto view = qzrUIDateView::create(gfx::Rect(0, 0, 320, 480));
    EXPECT_EQ(view->pBeginDateStr(), c.begin);
    EXPECT_EQ(view->pEndDateStr(), 20200102);
    ASSERT_TRUE(view->pBeginDateLb() && view->pEndDateLb());
    EXPECT_EQ(view->pBeginDateLb()->text(), std::to_string(c.begin));
    EXPECT_EQ(view->pEndDateLb()->text(), "20200102");
  }
}

// Checks the layout in a 320 x 480 view: the picker takes the lowest 180 points and the table the
// 300 above it. The three rows are begin date, end date and buttons.
TEST_F(DateRangeTest, TheTableHasItsRowsTagsAndGeometryOverThePicker) {
  auto view = qzrUIDateView::create(gfx::Rect(0, 0, 320, 480));
  auto& table = *view->pTableV();
  EXPECT_EQ(table.frame(), gfx::Rect(0, 0, 320, 300));
  EXPECT_EQ(view->qzrDatePicker()->frame(), gfx::Rect(0, 300, 320, 180));
  EXPECT_EQ(table.style(), ui::TableViewStyle::Grouped);
  ASSERT_EQ(table.numberOfRowsInSection(0), 3);
  EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).size.height, 75);
  auto* begin = table.cellForRowAtIndexPath({0, 0});
  auto* end = table.cellForRowAtIndexPath({0, 1});
  auto* buttons = table.cellForRowAtIndexPath({0, 2});
  ASSERT_TRUE(begin && end && buttons);
  auto* beginTitle = dynamic_cast<ui::Label*>(begin->contentView()->viewWithTag(qzrUIDateView::kBeginTitleTag));
  ASSERT_NE(beginTitle, nullptr);
  EXPECT_EQ(beginTitle->text(), "开始日期");
  EXPECT_EQ(beginTitle->frame().origin.x, 5);
  EXPECT_DOUBLE_EQ(beginTitle->frame().midY(), 37.5) << "centred in the row";
  EXPECT_EQ(begin->contentView()->viewWithTag(qzrUIDateView::kBeginDateTag)->frame(), gfx::Rect(170, 0, 100, 75));
  auto* endTitle = dynamic_cast<ui::Label*>(end->contentView()->viewWithTag(qzrUIDateView::kEndTitleTag));
  ASSERT_NE(endTitle, nullptr);
  EXPECT_EQ(endTitle->text(), "结束日期");
  EXPECT_EQ(endTitle->frame(), gfx::Rect(5, 0, 80, 75));
  EXPECT_EQ(end->contentView()->viewWithTag(qzrUIDateView::kEndDateTag)->frame(), gfx::Rect(170, 0, 100, 75));
  // A button 30 high centred in a row of 75 starts at (75 - 30) / 2 = 22.5.
  EXPECT_EQ(buttons->contentView()->viewWithTag(qzrUIDateView::kOkButtonTag)->frame(), gfx::Rect(20, 22.5, 80, 30));
  EXPECT_EQ(buttons->contentView()->viewWithTag(qzrUIDateView::kCancelButtonTag)->frame(),
            gfx::Rect(190, 22.5, 80, 30));
  // The begin row is edited first.
  EXPECT_EQ(begin->accessoryType(), ui::TableViewCellAccessory::DisclosureIndicator);
  EXPECT_EQ(end->accessoryType(), ui::TableViewCellAccessory::None);
  // The picker's tag is the edited row plus one, so 1 stands for the begin row and 2 for the end
  // row.
  EXPECT_EQ(view->qzrDatePicker()->tag(), 1);
  EXPECT_EQ(view->qzrDatePicker()->qzrDatePicker()->date(), *view->pBeginDate());
}

TEST_F(DateRangeTest, ThePickerEditsTheChosenRowAndKeepsItAcrossALayout) {
  auto view = qzrUIDateView::create(gfx::Rect(0, 0, 320, 480));
  auto& table = *view->pTableV();
  // This reference is used again after setFrame below, so the test relies on the view keeping the
  // same picker object through a new layout.
  auto& picker = *view->qzrDatePicker()->qzrDatePicker();
  // Three days before 2 January is 30 December. The pick has to reach both the stored number and
  // the label, since the query uses one and the user sees the other.
  picker.pickDate(kAfterBeijingMidnight - 3 * kDay);
  EXPECT_EQ(view->pBeginDateStr(), 20191230);
  EXPECT_EQ(view->pBeginDateLb()->text(), "20191230");
  // Choosing the end row has to move four things together: the row id, the picker's tag, its date
  // and the disclosure mark. If one lagged behind, the next pick would change the wrong date or
  // show the wrong row as active.
  table.tapRow({0, 1});
  EXPECT_EQ(view->nID(), 2);
  EXPECT_EQ(view->qzrDatePicker()->tag(), 2);
  EXPECT_EQ(picker.date(), *view->pEndDate());
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 1})->accessoryType(), ui::TableViewCellAccessory::DisclosureIndicator);
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->accessoryType(), ui::TableViewCellAccessory::None);
  picker.pickDate(kAfterBeijingMidnight - kDay);
  EXPECT_EQ(view->pEndDateStr(), 20200101);
  EXPECT_EQ(view->pBeginDateStr(), 20191230) << "the begin date stays";
  // A new layout reloads the table: the end row stays marked and the picker on its date.
  view->setFrame(gfx::Rect(0, 0, 320, 560));
  EXPECT_EQ(view->qzrDatePicker()->tag(), 2);
  EXPECT_EQ(picker.date(), *view->pEndDate());
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 1})->accessoryType(), ui::TableViewCellAccessory::DisclosureIndicator);
  // Today is the latest date the picker offers.
  picker.pickDate(kAfterBeijingMidnight + 5 * kDay);
  // Five days on would be 7 January, but the pick is held at today, 2 January.
  EXPECT_EQ(view->pEndDateStr(), 20200102);
}

// A skin change lays the page out again and reloads its table (once for each view of the
// table, and the table hands its cells to other rows): with the picker on either row, each row
// still shows its own texts and buttons, once each, both ways.
TEST_F(DateRangeTest, ASkinChangeLeavesEachRowItsOwnTexts) {
  // Collects the texts of a row's visible subviews in the order they were added. A label left over
  // from another row's use of the cell would appear as an extra entry, and a missing one would
  // shorten the list, so comparing whole lists catches both.
  auto shown = [](ui::TableView& table, long row) {
    std::vector<std::string> texts;
    auto* cell = table.cellForRowAtIndexPath({0, row});
    if (!cell) return texts;
    for (const auto& view : cell->contentView()->subviews()) {
      if (view->isHidden()) continue;
      if (auto* button = dynamic_cast<ui::Button*>(view.get())) texts.push_back(button->currentTitle());
      else if (auto* label = dynamic_cast<ui::Label*>(view.get())) texts.push_back(label->text());
    }
    return texts;
  };
  using Texts = std::vector<std::string>;
  for (const long editing : {0L, 1L}) {
    SCOPED_TRACE("the picker on row " + std::to_string(editing));
    auto page = openDatePage(12385);
    ASSERT_NE(page, nullptr);
    auto& table = *page->pDateView()->pTableV();
    table.tapRow({0, editing});
    // Goes to skin 1 and back to 0, so each row is reloaded at least twice on the same page and
    // the run ends on skin 0.
    for (const int skin : {1, 0}) {
      SCOPED_TRACE("skin " + std::to_string(skin));
      qzrSetSkinIndex(skin);
      // Setting the index alone does not announce the change; the notification does, and the drain
      // lets any queued layout finish before the rows are read.
      sys::NotificationCenter::shared().post(kQzrNotifiChangeTheme);
      sys::MainLoop::shared().drain();
      EXPECT_EQ(shown(table, 0), (Texts{"开始日期", "20191226"}));
      EXPECT_EQ(shown(table, 1), (Texts{"结束日期", "20200102"}));
      EXPECT_EQ(shown(table, 2), (Texts{"确定", "取消"}));
      // The reload must not move the editing back to the begin row: with row 1 chosen the tag
      // stays 2.
      EXPECT_EQ(page->pDateView()->qzrDatePicker()->tag(), editing + 1);
    }
    // Closes the page so that the next round opens its own and does not start from the row chosen
    // in this one.
    page->OnReturnBack();
    sys::MainLoop::shared().drain();
  }
}

// Each id has to reach the page, its inner view and the title, because the id later decides which
// query OK opens. Id 3880 has no title, yet its page opens like the others.
TEST_F(DateRangeTest, HistoryIdsOpenTheDatePageWithTitleAndNoToolBar) {
  const struct {
    int64_t id;
    const char* title;
  } cases[] = {{3826, "历史成交"}, {3827, "查询配号"}, {3828, "资金明细"}, {3829, "查询交割"},
               {3880, ""},         {12385, "查询历史委托"}, {13848, "历史委托"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto page = openDatePage(c.id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nMsgType(), c.id);
    EXPECT_EQ(page->vcType(), c.id);
    ASSERT_TRUE(page->pDateView());
    EXPECT_EQ(page->pDateView()->vcType(), c.id);
    EXPECT_EQ(page->nsTitle(), c.title);
    EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
    EXPECT_EQ(page->pDateView()->frame().origin.y, page->titleBarBottom());
    // Together with the origin check this makes the date view fill exactly the space from the
    // title bar to the bottom of the page.
    EXPECT_EQ(page->pDateView()->frame().size.height, page->view()->bounds().size.height - page->titleBarBottom());
    EXPECT_FALSE(page->toolBar());
    page->OnReturnBack();
    // The page must be gone before the next id is tried, otherwise openDatePage could hand back
    // the one from the previous case.
    EXPECT_TRUE(shownPagesOf<QZRUIDateViewController>().empty());
  }
  // Titles of two further ids are asked from the static function directly, without opening pages
  // for them.
  EXPECT_EQ(QZRUIDateViewController::TitleForPage(15308), "历史非交易过户委托");
  EXPECT_EQ(QZRUIDateViewController::TitleForPage(4064), "LOF历史成交");
}

TEST_F(DateRangeTest, OkOpensTheTradeQueryWithBothDatesAndTheDatePageStaysUnderIt) {
  auto page = openDatePage(3826);
  ASSERT_NE(page, nullptr);
  auto view = page->pDateView();
  // Twenty days before 2 January 2020 is 13 December 2019, well away from the default of 26
  // December, so the request shows that the edited date was used.
  view->SetBegDate(kAfterBeijingMidnight - 20 * kDay);
  // Emptying the record of sent requests means the one found below can only come from pressing OK.
  link_->clear();
  press(*view, qzrUIDateView::kOkButtonTag);
  auto queries = shownPagesOf<qzrUITradeSearchViewController>();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0]->nMsgType(), 3826);
  EXPECT_EQ(queries[0]->nsBeginDate(), "20191213");
  EXPECT_EQ(queries[0]->nsEndDate(), "20200102");
  EXPECT_EQ(current()->topViewController(), queries[0].get());
  auto stack = current()->viewControllers();
  // The index size() - 2 below is unsigned and would wrap round on a stack of one page, so the
  // size is asserted first.
  ASSERT_GE(stack.size(), 2u);
  EXPECT_EQ(stack[stack.size() - 2], page) << "the date page stays under the query";
  // The history of deals, id 3826, is asked with action 115.
  auto request = link_->last("115");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("BeginDate"), "20191213");
  EXPECT_EQ(request->field("EndDate"), "20200102");
}

TEST_F(DateRangeTest, ABeginAfterTheEndIsRefusedAndTheSameDayIsAccepted) {
  auto page = openDatePage(3829);
  ASSERT_NE(page, nullptr);
  auto view = page->pDateView();
  // Begin on 2 January and end on 1 January, one day the wrong way round. The setters accept this
  // order; the refusal comes only when OK is pressed.
  view->SetBegDate(kAfterBeijingMidnight);
  view->SetEndDate(kAfterBeijingMidnight - kDay);
  press(*view, qzrUIDateView::kOkButtonTag);
  EXPECT_EQ(shownMessage(), "开始时间不能大于结束日期!");
  EXPECT_TRUE(shownPagesOf<qzrUITradeSearchViewController>().empty());
  // The message is answered first, so that the empty text checked after the second press is not
  // mixed up with this refusal.
  answerMessage(0);
  // Begin and end on one day: the query opens.
  view->SetEndDate(kAfterBeijingMidnight);
  link_->clear();
  press(*view, qzrUIDateView::kOkButtonTag);
  EXPECT_EQ(shownMessage(), "");
  ASSERT_EQ(shownPagesOf<qzrUITradeSearchViewController>().size(), 1u);
  // Id 3829 asks with action 121, not the 115 of id 3826. Both dates are equal, so the begin may
  // reach the end but not pass it.
  auto request = link_->last("121");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("BeginDate"), "20200102");
  EXPECT_EQ(request->field("EndDate"), "20200102");
}

TEST_F(DateRangeTest, AQueryPageFoundAgainAsksWithTheNewDates) {
  // Opens an ordinary query page first, so that the history query meets one already on the stack.
  QZRUIBaseVCMsg::OnMsg(3821);
  sys::MainLoop::shared().drain();
  ASSERT_EQ(shownPagesOf<qzrUITradeSearchViewController>().size(), 1u);
  auto page = openDatePage(3826);
  ASSERT_NE(page, nullptr);
  link_->clear();
  press(*page->pDateView(), qzrUIDateView::kOkButtonTag);
  auto queries = shownPagesOf<qzrUITradeSearchViewController>();
  // One page, now titled for the history and on top, means the old query page was brought forward
  // and given the new id instead of a second being pushed.
  ASSERT_EQ(queries.size(), 1u) << "the kept page is reused";
  EXPECT_EQ(current()->topViewController(), queries[0].get());
  EXPECT_EQ(queries[0]->nsTitle(), "历史成交");
  auto request = link_->last("115");
  // The reused page has to send its request without being built anew, and with the dates handed
  // over by the date page: here the untouched default range of seven days.
  ASSERT_TRUE(request) << "the found page asks for the history at once";
  EXPECT_EQ(request->field("BeginDate"), "20191226");
  EXPECT_EQ(request->field("EndDate"), "20200102");
}

// Cancel must leave without side effects: the date page goes and no query page takes its place.
TEST_F(DateRangeTest, CancelClosesTheDatePage) {
  auto page = openDatePage(3828);
  ASSERT_NE(page, nullptr);
  press(*page->pDateView(), qzrUIDateView::kCancelButtonTag);
  EXPECT_TRUE(shownPagesOf<QZRUIDateViewController>().empty());
  EXPECT_TRUE(shownPagesOf<qzrUITradeSearchViewController>().empty());
}

TEST_F(DateRangeTest, ThePhoneDatePageDraws) {
  // Replaces the fixture's fixed metrics for this test only, so the picture has real text. Being a
  // local, it ends before TearDown releases the outer metrics, which keeps the two scopes nested.
  gfx::ScopedFontMetrics pango(nullptr);
  auto page = openDatePage(3826);
  ASSERT_NE(page, nullptr);
  page->pDateView()->pTableV()->tapRow({0, 1});
  auto ctx = ui::Renderer::renderScreen();
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / "date_page_phone.png");
  // The file is written only when the directory is given, but the drawing itself is checked on
  // every run; a failed encoding turns into an empty string here and fails the test.
  EXPECT_FALSE(ctx->pngBytes().value_or("").empty());
}

}  // namespace
