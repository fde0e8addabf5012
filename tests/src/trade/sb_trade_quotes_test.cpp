// Third-board quotes on a fake trading link with fixed metrics: the phone selection page the
// hub opens (types by main title, OK pushing a quote list page per type and code), the quote
// list's request and its stock button, and the tablet's selector bar over the list (chooser,
// remembered type across a new layout, code sent even when empty).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_outline_controls.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_sb_trade_hq_pages.h"
#include "trade/qzr_sb_trade_hq_view.h"
#include "trade/qzr_sb_trade_search_view.h"

namespace {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// Offers as the server lists them: code, name, seat, kind, price, quantity, serial.
constexpr const char* kSBOffers =
    "证券代码|证券名称|对方席位|类别|价格|数量|约定号|\r\n830799|股转样本|002001|意向卖出|1.52|5000|20261215007|";

// Fixture for the quote pages. The link double sits on the shared comm instance, so a test drives
// a page, reads the newest "199" request back from the double and answers it by hand; fixed
// metrics keep the frame checks independent of installed fonts.
class SBTradeQuotesTest : public hubtest::HubTest {
protected:
  // The metrics go in before a test lays out a view, and the link is built last, after the login.
  // TearDown lets go in reverse: link, metrics, then the base fixture.
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    logIn();
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  void TearDown() override {
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  // The tests call this again after useDevice, before they open a page or build a view.
  void logIn() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x10000 | kQzrLoginStock);
  }
  // Sends 3909 through the hub and drains the main loop, so queued work has run before the shown
  // pages are read. Returns the last matching page, or null when none is shown, which the caller
  // has to check.
  std::shared_ptr<qzrUISBTradeHQSelectViewController> openSelection() {
    QZRUIBaseVCMsg::OnMsg(3909);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUISBTradeHQSelectViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // The index goes to the list unchecked, so a test can also pass -1. A failed assertion here
  // marks the test failed but returns from this helper alone; the caller runs on.
  static void choose(qzrUIVCBaseView& form, int64_t tag, int64_t index) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.getViewWithTag(tag));
    ASSERT_TRUE(list);
    list->setSelectindex(index);
  }
  static std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    return b;
  }
  // Gives each button as "title|tag" in tool bar order, for example "刷新|6802". Views that are not
  // buttons are skipped, and a button without a title keeps its tag, as in "|6802".
  static Strings bottomButtons(QZRUIBaseViewController& page) {
    Strings out;
    for (const auto& view : page.qzrBaseView()->GetAyToolBar())
      if (auto* b = dynamic_cast<ui::Button*>(view.get()))
        out.push_back(b->titleForState(ui::ControlStateNormal).value_or("") + "|" + std::to_string(b->tag()));
    return out;
  }
  // Needs a "199" request already sent, since it answers the newest one. The extra fields are
  // appended to the fixed ones, so a repeated key would be present twice rather than replace the
  // first.
  void answerOffers(AnswerFields extra = {}) {
    auto request = link_->last("199");
    ASSERT_TRUE(request);
    AnswerFields fields = {{"ErrorNo", "0"}, {"Grid", kSBOffers}, {"MaxCount", "1"}};
    for (const auto& [k, v] : extra) fields.emplace_back(k, v);
    link_->answerNow(*request, fields);
  }

  // Held by pointer, like the link, so that TearDown can end it before the base fixture is torn
  // down.
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

TEST_F(SBTradeQuotesTest, SelectionPageTypesByMainTitle) {
  const struct {
    const char* mainTitle;
    Strings types;
  } cases[] = {
      {"", {"定价买入", "定价卖出", "查询全部", "限价买入", "限价卖出"}},
      {"北沐云行客", {"定价买入", "定价卖出"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mainTitle);
    useDevice(false);
    logIn();
    // Set before the page opens, because the types are read from the freshly opened page.
    QZRCSystermConfig::getShareClass()->setStrMainTitle(c.mainTitle);
    auto page = openSelection();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nsTitle(), "股转行情");
    EXPECT_EQ(page->pView()->ayType(), c.types);
    // The drop list must hold the same types in the same order as the view, as the later test
    // picks a type purely by its index.
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(
        page->pView()->qzrTradeView()->getViewWithTag(kQzrSBSelectType));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->ayValue);
    EXPECT_EQ(*list->ayValue, c.types);
    EXPECT_EQ(list->selectindex(), 0);
    EXPECT_TRUE(bottomButtons(*page).empty()) << "no tool bar by default";
  }
}

// Each case gives the list index, the typed code and the expected YXMMLB, with nullopt for a field
// that must be absent. Index 1 is 定价卖出, so with 830799 the request carries StockCode 830799 and
// YXMMLB "OS". Index 2 (查询全部) and both limit types, 3 and 4, send no type.
TEST_F(SBTradeQuotesTest, OKPushesAQuoteListOfTheTypeAndCode) {
  const struct {
    int64_t index;
    const char* code;
    std::optional<std::string> yxmmlb;
  } cases[] = {
      {1, "830799", std::string("OS")}, {0, "830799", std::string("OB")}, {2, "830799", std::nullopt},
      {3, "830799", std::nullopt},      {4, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    useDevice(false);
    logIn();
    auto page = openSelection();
    ASSERT_TRUE(page);
    auto& form = *page->pView()->qzrTradeView();
    choose(form, kQzrSBSelectType, c.index);
    form.setEditorText(c.code, std::nullopt, kQzrSBSelectCode, false);
    // Forgets earlier traffic, so the "199" found below can only come from this OK.
    link_->clear();
    page->OnOK();
    sys::MainLoop::shared().drain();
    auto lists = shownPagesOf<qzrUISBTradeSearchViewController>();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->nsTitle(), "股转行情");
    EXPECT_EQ(lists[0]->pView()->nMsgType(), 3909);
    EXPECT_EQ(bottomButtons(*lists[0]), (Strings{"详细|6808", "分时|3300", "刷新|6802"}));
    auto request = link_->last("199");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("WTACCOUNTTYPE"), "SBACCOUNT");
    EXPECT_EQ(request->has("StockCode"), *c.code != '\0') << "an empty code is not sent from the phone";
    if (*c.code) {
      EXPECT_EQ(request->field("StockCode"), c.code);
    }
    EXPECT_EQ(request->has("YXMMLB"), c.yxmmlb.has_value());
    if (c.yxmmlb) {
      EXPECT_EQ(request->field("YXMMLB"), *c.yxmmlb);
    }
  }
  // An index outside the list does nothing; 6803 empties the code; back pops the page.
  useDevice(false);
  logIn();
  auto page = openSelection();
  auto& form = *page->pView()->qzrTradeView();
  form.setEditorText("830799", std::nullopt, kQzrSBSelectCode, false);
  choose(form, kQzrSBSelectType, -1);
  page->OnOK();
  EXPECT_TRUE(shownPagesOf<qzrUISBTradeSearchViewController>().empty());
  EXPECT_TRUE(page->OnToolbarMenuClick(button(6803).get()));
  // The "?" fallback tells a missing field from an emptied one: only a field that exists and is
  // empty gives "".
  EXPECT_EQ(form.GetEidtorText(kQzrSBSelectCode).value_or("?"), "");
  auto back = std::dynamic_pointer_cast<qzrUIButton>(form.getViewWithTag(kQzrSBSelectBack));
  ASSERT_TRUE(back);
  page->pView()->OnButtonClick(*back);
  EXPECT_TRUE(shownPagesOf<qzrUISBTradeHQSelectViewController>().empty());
}

TEST_F(SBTradeQuotesTest, TheListAnswerAndItsStockButton) {
  auto list = std::make_shared<qzrSBTradeSearchView>();
  list->setNMsgType(13020);
  list->setFrame(gfx::Rect(0, 0, 320, 400));
  window_->addSubview(list);
  list->OnRequestData();
  ASSERT_TRUE(link_->last("199"));
  // With no code set the field is left out altogether, not sent empty.
  EXPECT_FALSE(link_->last("199")->has("StockCode"));
  // The two index fields tell the list which grid columns hold code and name: 0 is 830799, 1 is
  // 股转样本. The heading line of the grid does not count as a row, so one row remains.
  answerOffers({{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}});
  ASSERT_EQ(list->pGridView()->ayData().size(), 1u);
  list->pGridView()->setCurIndexRow(0);
  // Recording starts after the list is loaded, so the single message counted below is the
  // button's.
  recordSentMessages();
  EXPECT_TRUE(list->OnToolbarMenuClick(button(3300).get()));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 3300);
  EXPECT_EQ(sent_[0].w, "stock:830799");
  EXPECT_EQ(sent_[0].l, "-") << "no list context";

  // Without a code column: nothing, still handled.
  list->OnRequestData();
  // The same grid, now without the index fields. The code column learned from the first answer
  // must not survive, or the button would send 830799 again.
  answerOffers();
  list->pGridView()->setCurIndexRow(0);
  sent_.clear();
  EXPECT_TRUE(list->OnToolbarMenuClick(button(3300).get()));
  EXPECT_TRUE(sent_.empty());
  // Another id keeps the action the list had.
  EXPECT_EQ(list->GetReqAction(3907), "199");
}

TEST_F(SBTradeQuotesTest, TabletBarRemembersTheTypeAndSendsAnEmptyCode) {
  useDevice(true);
  logIn();
  auto view = std::make_shared<qzrSBTradeHQView>();
  view->setNMsgType(3909);
  view->setFrame(gfx::Rect(0, 0, 700, 600));
  window_->addSubview(view);
  auto bar = view->pHQView();
  ASSERT_TRUE(bar);
  // The bar takes the top 50 points over the full width, and the list starts directly below it.
  EXPECT_EQ(bar->frame(), gfx::Rect(0, 0, 700, 50));
  EXPECT_EQ(view->pSearchView()->frame().origin.y, 50);
  EXPECT_EQ(view->pSearchView()->nMsgType(), 3909);
  auto& form = *bar->qzrSBHQView();
  EXPECT_EQ(form.GetEidtorText(kQzrSBBarType), "查询全部");

  // The chooser over the types, the remembered index chosen.
  bar->OnSelectAccount();
  auto combox = bar->comboxView();
  ASSERT_TRUE(combox);
  EXPECT_EQ(combox->m_pickerData(), (Strings{"查询全部", "定价买入", "定价卖出", "意向买入", "意向卖出"}));
  EXPECT_EQ(combox->m_nSelectIndex(), 0);
  // Indexes here follow the chooser's order, where 查询全部 is 0 and 意向买入 is 3. The phone page orders
  // its types differently (查询全部 is 2 there), so an index cannot be carried from one to the other.
  bar->OnComboxSel(0, 3, "意向买入");
  EXPECT_EQ(form.GetEidtorText(kQzrSBBarType), "意向买入");
  // The chooser view is fetched anew after reopening, and must come up with index 3 instead of 0.
  bar->OnSelectAccount();
  EXPECT_EQ(bar->comboxView()->m_nSelectIndex(), 3);

  auto query = std::dynamic_pointer_cast<qzrUIButton>(form.getViewWithTag(6000));
  ASSERT_TRUE(query);
  link_->clear();
  bar->OnButtonClick(*query);
  auto request = link_->last("199");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("YXMMLB"), "HB");
  // Presence is checked apart from the value, because the phone page leaves an empty code out
  // while the bar must send the field.
  ASSERT_TRUE(request->has("StockCode")) << "the bar sends the empty code";
  EXPECT_EQ(request->field("StockCode"), "");

  // A new layout shows all types again; the next query still sends the chosen one.
  view->setFrame(gfx::Rect(0, 0, 700, 500));
  EXPECT_EQ(form.GetEidtorText(kQzrSBBarType), "查询全部");
  form.setEditorText("830799", std::nullopt, kQzrSBBarCode, false);
  link_->clear();
  bar->OnButtonClick(*query);
  request = link_->last("199");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("YXMMLB"), "HB");
  EXPECT_EQ(request->field("StockCode"), "830799");

  // "查询全部" sends no type; an index outside the list sends none either.
  for (int64_t sel : {0, 9}) {
    bar->OnComboxSel(0, sel, "");
    link_->clear();
    bar->OnButtonClick(*query);
    ASSERT_TRUE(link_->last("199"));
    EXPECT_FALSE(link_->last("199")->has("YXMMLB")) << sel;
  }
}

}  // namespace
