// The margin order page: the hub's twelve order IDs behind the credit-login gate, the kind
// table, the page pattern's layout (form frame, bottom tool bar, tablet trade tool bar),
// tool-bar routing and rotation, on phone and tablet with fixed metrics.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "margin/qzr_rzrq_order_kinds.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"
#include "margin_fixture.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using margintest::MarginTest;
using margintest::Strings;

constexpr int64_t kMarginOrderIds[] = {3922, 3923, 3924, 3925, 3926, 3927, 15010, 15011, 15012, 15013, 15014, 15015};

bool marginBuyId(int64_t id) {
  return id == 3922 || id == 3924 || id == 3926 || id == 15010 || id == 15012 || id == 15014;
}

// A plain button with a tag, as a tool bar hands it to the page.
std::shared_ptr<ui::Button> marginToolButton(long tag) {
  auto button = std::make_shared<ui::Button>();
  button->setTag(tag);
  return button;
}

TEST_F(MarginTest, HubOpensANewOrderPageForEveryOrderIdWithCodeAndBuyFlag) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    for (int64_t id : kMarginOrderIds) {
      SCOPED_TRACE(id);
      auto before = shownPagesOf<qzrUIRZRQBuySellViewController>();
      auto page = open(id, "600000");
      ASSERT_TRUE(page);
      EXPECT_EQ(shownPagesOf<qzrUIRZRQBuySellViewController>().size(), 1u) << "an older one is replaced";
      if (!before.empty()) {
        EXPECT_NE(page, before.back()) << "a new page each time";
      }
      EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
      EXPECT_EQ(page->nMsgType(), id);
      EXPECT_EQ(page->bBuyFlag(), marginBuyId(id));
      EXPECT_EQ(page->CurStockCode(), "600000");
      auto form = page->pRZRQBuySell();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->bBuyFlag(), marginBuyId(id));
      EXPECT_EQ(form->CurStockCode(), "600000");
      auto request = link_->last(marginBuyId(id) ? "428" : "429");
      ASSERT_TRUE(request) << "the code is asked for at once";
      EXPECT_EQ(request->field("StockCode"), "600000");
    }
  }
}

TEST_F(MarginTest, HubPassesNoCodeWithoutAStockRecord) {
  QZRUIBaseVCMsg::OnMsg(3923, sys::Param(std::string("600000")), sys::Param());
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIRZRQBuySellViewController>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->CurStockCode(), "");
  EXPECT_EQ(link_->count("429"), 0u);
}

TEST_F(MarginTest, WithoutTheCreditLoginTheGateShowsTheCreditLoginAndHoldsTheMessage) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    logIn(false);
    auto stock = qzrStockInfo::create();
    stock->setStockCode("600000");
    QZRUIBaseVCMsg::OnMsg(15012, sys::Param(stock), sys::Param());
    sys::MainLoop::shared().drain();
    EXPECT_TRUE(shownPagesOf<qzrUIRZRQBuySellViewController>().empty());
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]->nLoginType(), 1);
    EXPECT_EQ(logins[0]->pendingMessage().nMsgID, 15012);
    EXPECT_EQ(hubtest::describeParam(logins[0]->pendingMessage().pMsgInfo), "stock:600000");
  }
}

TEST_F(MarginTest, KindTableByOrderId) {
  struct Case {
    int64_t id;
    const char* title;
    const char* config;
    const char* caption1;
    const char* caption2;
    const char* infoAction;
    const char* direction;
    const char* creditType;
    const char* fundsAction;
    const char* fundsField;
    const char* listAction;
    bool codeFromField;
    int64_t opposite;
    Strings padButtons;
  };
  const Strings okRefreshClear = {"确定|6801", "刷新|6802", "清空|6803"};
  const Case cases[] = {
      {3922, "普通买入", "qzrUITradeRZRQBuyStock", "资金", "约买", "428", "B", "1", "402", "UsableIndex", "", true, 3923, okRefreshClear},
      {3923, "普通卖出", "qzrUITradeRZRQSaleStock", "资金", "约卖", "429", "S", "2", "402", "UsableIndex", "403", false, 3922, okRefreshClear},
      {3924, "融资买入", "qzrUITradeRZRQRZBuyStock", "金额", "约买", "428", "B", "3", "406", "fzzjeindex", "415", false, 3925, okRefreshClear},
      {3925, "融券卖出", "qzrUITradeRZRQRQBuyStock", "专户", "约卖", "429", "S", "4", "406", "fzzjeindex", "416", false, 3924, okRefreshClear},
      {3926, "买券还券", "qzrUITradeRZRQBuyStock", "合约", "约买", "428", "B", "5", "408", "", "408", true, 3927, okRefreshClear},
      {3927, "卖券还款", "qzrUITradeRZRQSaleStock", "负债", "约卖", "429", "S", "6", "406", "fzzjeindex", "403", false, 3926, okRefreshClear},
      // The strings table names 15010 and 15011; the others take the fixed title.
      {15010, "担保品买入", "qzrUITradeRZRQBuyStock", "资金", "约买", "428", "B", "1", "402", "UsableIndex", "", true, 3923, {}},
      {15011, "担保品卖出", "qzrUITradeRZRQSaleStock", "资金", "约卖", "429", "S", "2", "402", "UsableIndex", "403", false, 3922, {}},
      {15012, "融资买入", "qzrUITradeRZRQRZBuyStock", "金额", "约买", "428", "B", "3", "406", "fzzjeindex", "415", false, 3925, {}},
      {15013, "融券卖出", "qzrUITradeRZRQRQBuyStock", "专户", "约卖", "429", "S", "4", "406", "fzzjeindex", "416", false, 3924, {}},
      {15014, "买券还券", "qzrUITradeRZRQBuyStock", "合约", "约买", "428", "B", "5", "408", "", "408", true, 3927, {}},
      {15015, "卖券还款", "qzrUITradeRZRQSaleStock", "负债", "约卖", "429", "S", "6", "406", "fzzjeindex", "403", false, 3926, {}},
  };
  usePad(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const qzrRZRQOrderKind* kind = qzrRZRQOrderKindOf(c.id);
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->creditType, std::string(c.creditType));
    EXPECT_EQ(kind->fundsAction, std::string(c.fundsAction));
    EXPECT_EQ(kind->fundsField, std::string(c.fundsField));
    EXPECT_EQ(kind->codeListAction, std::string(c.listAction));
    EXPECT_EQ(kind->codeFromField, c.codeFromField);
    EXPECT_EQ(qzrRZRQOppositeId(c.id), c.opposite);

    link_->clear();
    auto page = open(c.id, "600000");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nsTitle(), c.title);
    EXPECT_EQ(page->qzrTitleView()->nType(), 1 | 0x1000) << "the tablet's title field";
    auto form = page->pRZRQBuySell();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->qzrTradeView()->tableConfig(), c.config);
    EXPECT_EQ(label(*form, kRZRQCaption1), c.caption1);
    EXPECT_EQ(label(*form, kRZRQCaption2), c.caption2);
    auto info = link_->last(c.infoAction);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->field("Direction"), c.direction);
    EXPECT_EQ(info->field("CREDITTYPE"), c.creditType);
    ASSERT_TRUE(form->pTradeToolBar());
    EXPECT_EQ(form->pTradeToolBar()->pBtnArray(), c.padButtons);
    // One row of order buttons: the form's own (买入 or 卖出, tag 10000) only where the tool
    // bar has no 确定.
    auto own = form->qzrTradeView()->getViewWithTag(10000);
    const bool ownRow = own && !own->isHidden() && own->superview() && own->frame().size.height > 0;
    EXPECT_EQ(ownRow, c.padButtons.empty());
  }
  EXPECT_EQ(qzrRZRQOrderKindOf(3928), nullptr);
  EXPECT_EQ(qzrRZRQOppositeId(3928), 0);
}

TEST_F(MarginTest, FormFrameUnderTheTitleWithAndWithoutTheBottomToolBar) {
  struct Case {
    bool pad, bottomTool;
    double cut;
  } cases[] = {{false, false, 0}, {false, true, 44}, {true, false, 0}, {true, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pad ? "tablet" : "phone") << " bottom tool " << c.bottomTool);
    usePad(c.pad);
    QZRCSystermConfig::getShareClass()->setBShowbottomTool(c.bottomTool);
    auto page = open(3924);
    ASSERT_TRUE(page);
    auto form = page->pRZRQBuySell();
    ASSERT_TRUE(form);
    const gfx::Rect bounds = page->qzrBounds();
    const double titleHeight = page->qzrTitleView()->frame().size.height;
    EXPECT_EQ(form->frame(), gfx::Rect(bounds.origin.x, bounds.origin.y + titleHeight, bounds.size.width,
                                       bounds.size.height - titleHeight - c.cut));
    EXPECT_EQ(form->superview(), page->qzrBaseView().get()) << "the base view owns the form";
    // A tablet's form keeps its own bar: no page bar over it.
    EXPECT_EQ(page->toolBar() != nullptr, c.bottomTool && !c.pad);
    // A second layout only moves the same form.
    page->LoadLayoutView();
    EXPECT_EQ(page->pRZRQBuySell(), form);
    const auto& table = form->qzrTradeView();
    if (c.pad) {
      ASSERT_TRUE(form->pTradeToolBar());
      EXPECT_EQ(form->pTradeToolBar()->frame(),
                gfx::Rect(0, form->bounds().size.height - 32, form->bounds().size.width, 32));
      // Above the bar, and short of it by at most one row, so that the ladder's rows are whole.
      const double room = form->bounds().size.height - 32;
      EXPECT_EQ(table->frame().origin, gfx::Point(0, 0));
      EXPECT_EQ(table->frame().size.width, form->bounds().size.width);
      EXPECT_LE(table->frame().size.height, room);
      EXPECT_GT(table->frame().size.height, room - 50);
      EXPECT_EQ(table->wholeRowsHeight(table->frame().size.height), table->frame().size.height);
      // The form scrolls to its last table (with the ladder beside the fields no further:
      // a form under its ladder scrolls a little past its frame too, tested below).
      EXPECT_TRUE(form->ladderBeside());
      for (const auto& part : table->subviews()) {
        if (!part->isHidden()) EXPECT_LE(part->frame().maxY(), table->contentSize().height);
      }
    } else {
      EXPECT_FALSE(form->pTradeToolBar());
      EXPECT_EQ(table->frame(), form->bounds());
    }
  }
}

// Where the tablet's tool bar confirms, the form's own order row is hidden and the tables close
// up over it. A tablet form wide enough for two phone-wide columns stands the price ladder
// beside the order fields, whole in sight, and scrolls no further than its tables; a narrower
// one keeps the ladder under the fields at the spacing the tables keep, 买一 in sight above the
// tool bar, and scrolls a little past its frame; on a phone the order row stays between them.
TEST_F(MarginTest, FormTablesCloseUpOverTheHiddenOrderRowAndTheLadderStandsBesideWhereItFits) {
  struct Case {
    const char* name;
    bool pad;
    double width;  // of a form made apart from the page; 0 for the page's own
    bool beside;
    std::size_t shown;
  };
  const Case cases[] = {
      {"phone", false, 0, false, 3},
      {"tablet page", true, 0, true, 2},
      {"tablet narrow form", true, 600, false, 2},
  };
  for (const Case& c : cases) {
    for (const int64_t id : {3922, 3923, 3924}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << id);
      usePad(c.pad);
      auto page = open(id, "600000");
      ASSERT_TRUE(page);
      auto form = page->pRZRQBuySell();
      ASSERT_TRUE(form);
      if (c.width > 0) {
        auto apart = std::make_shared<qzrRZRQBuySellView>();
        apart->setNMsgType(id);
        page->qzrBaseView()->addSubview(apart);
        apart->setFrame(gfx::Rect(0, 0, c.width, form->frame().size.height));
        form = apart;
      }
      EXPECT_EQ(form->ladderBeside(), c.beside);
      const auto& formPage = form->qzrTradeView();
      const auto& tables = formPage->tables();
      std::vector<gfx::Rect> shown;
      for (const auto& table : tables)
        if (table->frame().size.height > 0) shown.push_back(table->frame());
      ASSERT_EQ(shown.size(), c.shown) << "the order row's table is empty on a tablet only";
      const gfx::Rect fields = shown.front(), ladder = shown.back();
      const double spacing = fields.minY();
      if (c.beside) {
        EXPECT_EQ(ladder.minY(), fields.minY());
        EXPECT_DOUBLE_EQ(ladder.minX() - fields.maxX(), spacing);
        EXPECT_DOUBLE_EQ(formPage->frame().size.width - ladder.maxX(), spacing);
        EXPECT_LE(ladder.maxY(), formPage->frame().size.height) << "the whole ladder is in sight";
        EXPECT_LE(formPage->contentSize().height, formPage->frame().size.height) << "nothing to scroll to";
      } else {
        for (std::size_t k = 1; k < shown.size(); ++k)
          EXPECT_DOUBLE_EQ(shown[k].minY() - shown[k - 1].maxY(), spacing) << k;
      }
      // The ladder's first buying row (买一, after 涨停 and 卖五 to 卖一) is in sight above the
      // tablet's tool bar; a ladder under the fields scrolls into sight, a little past it.
      if (c.pad) {
        const auto& rows = tables.back()->getAyCells();
        ASSERT_GE(rows.size(), 7u);
        EXPECT_LE(ladder.minY() + rows[6]->frame().maxY(), formPage->frame().size.height);
        if (!c.beside) EXPECT_GE(formPage->contentSize().height, form->bounds().size.height + 50);
      }
    }
  }
}

// A margin page on the pattern's defaults: title type 257, a fixed tool-bar list, the
// bottom bar's 44 points left free on both devices.
class MarginPatternPage : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "margintestPatternPage"; }

protected:
  std::string FixedTitle(int64_t id) const override { return id == 15100 ? "银行转证券" : "固定标题"; }
  std::shared_ptr<qzrBaseTradeView> MakeForm() override { return std::make_shared<qzrBaseTradeView>(); }
  std::vector<std::string> ToolBarItems() const override { return {"确定|6801", "刷新|6802", "返回|3599"}; }
};

TEST_F(MarginTest, PatternDefaultsTitleFourthButtonFixedToolBarAndFrame) {
  for (bool pad : {false, true}) {
    for (bool flags : {false, true}) {
      SCOPED_TRACE(testing::Message() << (pad ? "tablet" : "phone") << " flags " << flags);
      usePad(pad);
      QZRCSystermConfig::getShareClass()->setBNSearchFuncJY(flags);
      QZRCSystermConfig::getShareClass()->setBShowbottomTool(flags);
      auto page = std::make_shared<MarginPatternPage>();
      page->setNMsgType(15020);
      current()->pushViewController(page, false);
      window_->layoutNow();
      EXPECT_EQ(page->nsTitle(), "担保品划转") << "the strings table first";
      EXPECT_EQ(page->GetTitle(15100), "银行转证券");
      EXPECT_EQ(page->qzrTitleView()->nType(), pad ? (257 | 0x1000) : 257);
      auto* fourth = page->qzrTitleView()->fourthBtn();
      const bool fourthHidden = !fourth || fourth->isHidden();
      if (flags || !pad) {
        EXPECT_EQ(fourthHidden, flags) << "the phone's search button, hidden with bNSearchFuncJY";
      }
      auto form = page->pForm();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nMsgType(), 15020);
      EXPECT_EQ(form->delegate().get(), page.get());
      const gfx::Rect bounds = page->qzrBounds();
      const double titleHeight = page->qzrTitleView()->frame().size.height;
      EXPECT_EQ(form->frame().size.height, bounds.size.height - titleHeight - (flags ? 44 : 0));
      ASSERT_EQ(page->toolBar() != nullptr, flags);
      if (flags) {
        std::vector<long> tags;
        for (const auto& item : page->toolBar()->items()) tags.push_back(item->tag());
        EXPECT_EQ(tags, (std::vector<long>{6801, 6802, 3599}));
      }
      EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
      current()->popViewControllerAnimated(false);
    }
  }
}

TEST_F(MarginTest, BottomToolBarComesFromTheConfiguredSet) {
  setConfig({{"QZRToolRZRQStockBuy", sys::Value::array({"确定|6801", "刷新|6802", "清空|6803", "反向|6804", "返回|3599"})}});
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  auto page = open(3922);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->toolBar());
  std::vector<long> tags;
  for (const auto& item : page->toolBar()->items()) tags.push_back(item->tag());
  EXPECT_EQ(tags, (std::vector<long>{6801, 6802, 6803, 6804, 3599}));
}

TEST_F(MarginTest, ToolBarTagsGoToTheFormThenThePageThenTheHub) {
  auto page = open(3924, "600000");
  ASSERT_TRUE(page);
  auto form = page->pRZRQBuySell();
  ASSERT_TRUE(form);
  recordSentMessages();

  // 6802 refreshes through the form; 6803 clears it.
  link_->clear();
  EXPECT_TRUE(page->OnToolbarMenuClick(marginToolButton(6802).get()));
  EXPECT_EQ(link_->count("428"), 1u);
  EXPECT_TRUE(page->OnToolbarMenuClick(marginToolButton(6803).get()));
  EXPECT_EQ(form->CurStockCode(), "");
  // 6801 with an empty form fails the definition's check: the form passes it on, and the
  // base page sends it to the hub like any other tag.
  sent_.clear();
  EXPECT_TRUE(page->OnToolbarMenuClick(marginToolButton(6801).get()));
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty() || QZRUIMessageBox::openBoxes().back()->tag() != 4369)
      << "no confirmation";
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 6801);

  // 6804 opens the opposite kind with the form's code through the hub.
  type(*form, "600036");
  sent_.clear();
  EXPECT_TRUE(page->OnToolbarMenuClick(marginToolButton(6804).get()));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 3925);
  EXPECT_EQ(sent_[0].w, "stock:600036");
  ASSERT_TRUE(page->oppositeStock()) << "the page keeps the record the message holds weakly";

  // Other tags go to the hub with the page's stock.
  sent_.clear();
  EXPECT_TRUE(page->OnToolbarMenuClick(marginToolButton(3950).get()));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 3950);
}

TEST_F(MarginTest, OppositeKindOfTheSecondSetOpensTheFirstSetsPage) {
  const std::pair<int64_t, int64_t> cases[] = {{15010, 3923}, {15011, 3922}, {15012, 3925},
                                               {15013, 3924}, {15014, 3927}, {15015, 3926}};
  for (const auto& [id, opposite] : cases) {
    SCOPED_TRACE(id);
    auto page = open(id, "600000");
    ASSERT_TRUE(page);
    page->OnOpposite();
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIRZRQBuySellViewController>();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->nMsgType(), opposite);
    EXPECT_EQ(pages[0]->CurStockCode(), "600000");
    EXPECT_EQ(pages[0]->bBuyFlag(), marginBuyId(opposite));
  }
}

TEST_F(MarginTest, RotationAnyOnATabletPortraitOnAPhone) {
  for (bool pad : {false, true}) {
    usePad(pad);
    auto page = open(3922);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_EQ(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft), pad);
  }
}

TEST_F(MarginTest, ThinOperationsRetitleAndKeepTheirValues) {
  auto page = open(3922);
  ASSERT_TRUE(page);
  page->qzrChangeMsgType(3925, false);
  EXPECT_EQ(page->nMsgType(), 3925);
  EXPECT_FALSE(page->bBuyFlag());
  EXPECT_EQ(page->nsTitle(), "融券卖出");
  EXPECT_EQ(page->qzrTitleView()->nType(), 1);
  page->acquireInfo({"x", "C001", "1200.00"});
  EXPECT_EQ(page->contractNumber(), "C001");
  EXPECT_EQ(page->repaymentAmount(), "1200.00");
}

}  // namespace
