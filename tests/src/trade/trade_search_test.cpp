// The query list and the cancel list on a fake trading link with fixed metrics, phone and
// tablet: page to action, the request fields per page, the answer steps in their order, the
// titles and later windows, paging, the cancel-flag and colour rules, the row buttons, the
// cancel check and request (the order confirmed is the one cancelled), and the pages the
// hub opens for the query and cancel ids.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_report_grid_view.h"
#include "core/color_ext.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"
#include "platform/ui/button.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_list_detail_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_trade_with_draw_view.h"
#include "trade/qzr_ui_trade_search_view_controller.h"

namespace {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// Today's orders as the server lists them: contract, code, name, state, flag, account.
constexpr const char* kSearchOrders =
    "合同号|证券代码|证券名称|状态|可撤|股东账号|\r\n77|600000|浦发银行|已报|1|A1|\r\n78|000004|上海证券|已成|0|A1|\r\n"
    "79|600006|东风汽车|已报||A1|";

// A hub message as it arrived: its id, the stock's code and name or the text, the context.
struct HubCall {
  int64_t id;
  std::string code, name, text;
  std::optional<sys::Value> context;
};

class TradeSearchTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x10000 | kQzrLoginStock);
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  void TearDown() override {
    qzrPageHub::setOnMsg({});
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  template <class View = qzrTradeSearchView>
  std::shared_ptr<View> makeList(int64_t id) {
    auto list = std::make_shared<View>();
    list->setNMsgType(id);
    list->setFrame(gfx::Rect(0, 0, 320, 400));
    window_->addSubview(list);
    return list;
  }
  void watchHub() {
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      HubCall call{id, {}, {}, w.asText(), std::nullopt};
      if (auto stock = w.asObject<qzrStockInfo>()) {
        call.code = stock->stockCode().value_or("");
        call.name = stock->stockName().value_or("");
      }
      if (const sys::Value* value = l.asValue()) call.context = *value;
      calls_.push_back(std::move(call));
      return true;
    });
  }
  static std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    return b;
  }
  // Answers the list's last request of the action.
  void answer(const char* action, AnswerFields fields) {
    auto request = link_->last(action);
    ASSERT_TRUE(request) << action;
    link_->answerNow(*request, fields);
  }
  static Strings texts(const QZRGridRowPtr& row) {
    Strings out;
    if (row)
      for (const auto& cell : *row) out.push_back(cell->text);
    return out;
  }
  static Strings column(const QZRUIReportGridView& grid, std::size_t c) {
    Strings out;
    for (const auto& row : grid.ayData()) out.push_back(row && row->size() > c ? (*row)[c]->text : "?");
    return out;
  }
  static AnswerFields ordersAnswer(AnswerFields extra = {}) {
    AnswerFields fields = {{"ErrorNo", "0"},       {"Grid", kSearchOrders},  {"MaxCount", "3"},
                           {"ContactIndex", "0"},  {"StockCodeIndex", "1"},  {"StockNameIndex", "2"},
                           {"DrawIndex", "4"},     {"AccountIndex", "5"}};
    for (const auto& [k, v] : extra) {
      bool replaced = false;
      for (auto& [k2, v2] : fields)
        if (k2 == k) v2 = v, replaced = true;
      if (!replaced) fields.emplace_back(k, v);
    }
    return fields;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
  std::vector<HubCall> calls_;
};

TEST_F(TradeSearchTest, PageToActionAndRequestFields) {
  const struct {
    int64_t id;
    const char* sellAction;
    const char* action;
  } cases[] = {
      {3805, "", "152"},  {3805, "9152", "9152"}, {12340, "", "152"}, {3823, "", "113"}, {12341, "", "113"},
      {3824, "", "114"},  {3821, "", "116"},      {12342, "", "117"}, {3826, "", "115"}, {13848, "", "389"},
      {12385, "", "5018"}, {4320, "", "652"},     {5808, "", "10125"},
  };
  for (const auto& c : cases) {
    QZRCSystermConfig::getShareClass()->setSellAction(c.sellAction);
    link_->clear();
    auto list = makeList(c.id);
    list->OnRequestData();
    ASSERT_EQ(link_->sent().size(), 1u) << c.id;
    EXPECT_EQ(link_->sent()[0].action, c.action) << c.id;
    list->removeFromSuperview();
  }
  QZRCSystermConfig::getShareClass()->setSellAction("");
  // An id outside the table on a fresh view sends nothing; one set by the owner is sent.
  link_->clear();
  auto unknown = makeList(10422);
  unknown->OnRequestData();
  EXPECT_TRUE(link_->sent().empty());
  unknown->setReqAction("5555");
  unknown->OnRequestData();
  ASSERT_TRUE(link_->last("5555"));
  EXPECT_FALSE(link_->last("5555")->has("Mobile_tel")) << "no keychain item";
  qzrKeyChain::save(kQzrKeyChainUniqueID, sys::Value("device-1"));
  unknown->OnRequestData();
  EXPECT_EQ(link_->last("5555")->field("Mobile_tel"), "device-1");
  EXPECT_EQ(link_->last("5555")->field("MobileCode"), "device-1");
  qzrKeyChain::save(kQzrKeyChainUniqueID, sys::Value());

  // Fields: window, dates only when set, tokentype, the pages asking for everything,
  // Direction on 3805 ("0" for the query list) and 3907, the collateral token.
  link_->clear();
  auto list = makeList(3824);
  list->setNMaxCount(15);
  list->OnRequestData();
  auto request = link_->last("114");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("MaxCount"), "15");
  EXPECT_EQ(request->field("StartPos"), "0");
  EXPECT_EQ(request->field("tokentype"), "0");
  EXPECT_FALSE(request->has("BeginDate"));
  EXPECT_FALSE(request->has("EndDate"));
  EXPECT_FALSE(request->has("Direction"));
  EXPECT_EQ(request->field("Token"), "");
  list->setNsBeginDate("20261101");
  list->setNsEndDate("20261201");
  list->setNRZRQHZStock(1);
  qzrUserData::getShareClass()->setNsDBPLoginToken("credit-token");
  list->OnRequestData();
  request = link_->last("114");
  EXPECT_EQ(request->field("BeginDate"), "20261101");
  EXPECT_EQ(request->field("EndDate"), "20261201");
  EXPECT_EQ(request->field("Token"), "credit-token");
  qzrUserData::getShareClass()->setNsDBPLoginToken("");
  auto all = makeList(50122);
  all->setReqAction("5122");
  all->OnRequestData();
  EXPECT_EQ(link_->last("5122")->field("MaxCount"), "1000");
  auto cancelQuery = makeList(3805);
  cancelQuery->OnRequestData();
  EXPECT_EQ(link_->last("152")->field("Direction"), "0");
  auto thirdBoard = makeList(3907);
  thirdBoard->setReqAction("5019");
  thirdBoard->OnRequestData();
  EXPECT_EQ(link_->last("5019")->field("Direction"), "1");
}

TEST_F(TradeSearchTest, AnswerStepsTitlesAndLaterWindows) {
  auto list = makeList(3823);
  list->OnRequestData();
  answer("113", ordersAnswer());
  auto grid = list->pGridView();
  ASSERT_EQ(list->ayTitle().size(), 6u);
  EXPECT_EQ(list->ayTitle()[0]->text, "合同号");
  EXPECT_EQ(column(*grid, 0), (Strings{"77", "78", "79"})) << "3823 keeps the row with an empty flag";
  EXPECT_EQ(column(*grid, 4), (Strings{"是", "否", "是"}));
  EXPECT_EQ(list->nContactIndex(), 0);
  EXPECT_EQ(list->nDrawIndex(), 4);
  EXPECT_EQ(list->valuecount(), 3);

  // A later window: row 0 is data, the titles stay.
  list->setNStartIndex(7);
  list->OnRequestData();
  answer("113", ordersAnswer({{"Grid", "80|600000|浦发银行|已报|1|A1|\r\n81|600000|浦发银行|已报|1|A1|"}}));
  EXPECT_EQ(column(*grid, 0), (Strings{"80", "81"}));
  EXPECT_EQ(list->ayTitle()[0]->text, "合同号");

  // An older number, another action and a negative error leave the grid as it is.
  const auto stale = link_->last("113");
  ASSERT_TRUE(stale);
  list->OnRequestData();
  link_->answerNow(*stale, ordersAnswer({{"Grid", "T|\r\n1|"}}));
  link_->answer(114, ordersAnswer({{"Grid", "T|\r\n2|"}, {"ErrorMessage", "别的应答"}}), link_->last("113")->reqno());
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(shownMessage().empty()) << "another action is neither shown nor taken";
  EXPECT_EQ(column(*grid, 0), (Strings{"80", "81"}));
  answer("113", ordersAnswer({{"Grid", "x|"}, {"ErrorNo", "-1"}, {"ErrorMessage", "查询失败"}}));
  EXPECT_EQ(shownMessage(), "查询失败");
  answerMessage(0);
  EXPECT_EQ(column(*grid, 0), (Strings{"80", "81"}));

  // The follow-up actions show their message and ask the list again; 199 is shown and taken.
  list->OnRequestData();
  auto current = link_->last("113");
  ASSERT_TRUE(current);
  link_->clear();
  link_->answer(120, {{"ErrorNo", "0"}, {"ErrorMessage", "撤单成功"}}, current->reqno());
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "撤单成功");
  answerMessage(0);
  ASSERT_TRUE(link_->last("113")) << "the list is asked again";
  EXPECT_EQ(link_->last("113")->field("StartPos"), "7") << "the same window";
  current = link_->last("113");
  link_->clear();
  link_->answer(343, {{"ErrorNo", "0"}}, current->reqno());
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(shownMessage().empty()) << "no message, only the list again";
  EXPECT_TRUE(link_->last("113"));
}

TEST_F(TradeSearchTest, LoginEndingErrorLogsOut) {
  auto list = makeList(3821);
  list->OnRequestData();
  answer("116", {{"ErrorNo", "-204009"}, {"ErrorMessage", "登录已失效"}});
  EXPECT_EQ(shownMessage(), "登录已失效");
  EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock));
}

TEST_F(TradeSearchTest, Paging) {
  auto list = makeList(3824);
  list->setNMaxCount(15);
  list->setReqAdd(5);
  list->setValuecount(40);
  auto next = [&] { return *list->qzrGridView_pageNextAtPage(list->pGridView().get(), 0); };
  auto back = [&] { return *list->qzrGridView_pageBackAtPage(list->pGridView().get(), 0); };
  auto settle = [&] {
    // The answer of the moved window ends the pending move.
    answer("114", {{"ErrorNo", "0"}, {"Grid", "a|"}, {"MaxCount", "40"}});
  };
  const int64_t starts[] = {6, 11, 16, 21, 26};
  const int64_t changes[] = {5, 5, 5, 5, 5};
  for (std::size_t i = 0; i < 5; ++i) {
    link_->clear();
    EXPECT_EQ(next(), starts[i]);
    EXPECT_EQ(list->reqchange(), changes[i]);
    ASSERT_TRUE(link_->last("114"));
    EXPECT_EQ(link_->last("114")->field("StartPos"), std::to_string(starts[i]));
    list->setValuecount(40);
    settle();
  }
  link_->clear();
  EXPECT_EQ(next(), 26);
  EXPECT_TRUE(link_->sent().empty()) << "at the end: no request";

  // Back from 6 to the first window; a second move while one is pending re-sends it.
  list->setNStartIndex(6);
  link_->clear();
  EXPECT_EQ(back(), 0);
  EXPECT_EQ(list->reqchange(), -5);
  EXPECT_EQ(link_->last("114")->field("StartPos"), "0");
  link_->clear();
  EXPECT_EQ(back(), 0);
  EXPECT_EQ(link_->count("114"), 1u);
  EXPECT_EQ(list->reqchange(), -5) << "still the pending move";
  settle();
  EXPECT_EQ(list->reqchange(), 0);

  // Fewer records than the window: nothing moves, nothing is sent.
  list->setNStartIndex(0);
  list->setValuecount(10);
  link_->clear();
  EXPECT_EQ(next(), 0);
  EXPECT_TRUE(link_->sent().empty());

  // A window of 2 shows page 1 whatever the start.
  list->setNMaxCount(2);
  list->setNStartIndex(9);
  list->OnRequestData();
  answer("114", {{"ErrorNo", "0"}, {"Grid", "a|\r\nb|"}, {"MaxCount", "40"}});
  EXPECT_EQ(list->pGridView()->nCurPage(), 1);
}

TEST_F(TradeSearchTest, CancelFlagAndColourRules) {
  const struct {
    const char* cell;
    const char* shown;
  } flags[] = {{"1", "是"}, {"Y", "是"}, {"0", "否"}, {"FALSE", "否"}, {"No", "否"}, {"不可撤", "否"},
               {"", "是"},  {"2", "是"}, {"n", "否"}, {"not", "否"},   {"f", "否"}, {"否", "否"}};
  for (const auto& f : flags) EXPECT_EQ(qzrTradeSearchView::DrawFlagText(f.cell), f.shown) << f.cell;

  // 3805 leaves out a row whose flag cell is empty.
  auto cancel = makeList(3805);
  cancel->OnRequestData();
  answer("152", ordersAnswer());
  EXPECT_EQ(column(*cancel->pGridView(), 0), (Strings{"77", "78"}));

  // 3822: a loss row takes the falling colour (DefDownColor when set) from column 1 on.
  for (const char* down : {"", "10,200,30"}) {
    QZRCSystermConfig::getShareClass()->setDefDownColor(down);
    auto holdings = makeList(3822);
    holdings->OnRequestData();
    answer("117", {{"ErrorNo", "0"},
                   {"Grid", "代码|名称|盈亏|\r\n600000|浦发银行|-12.5|\r\n000004|上海证券|8.0|"},
                   {"MaxCount", "2"},
                   {"YKIndex", "2"}});
    const auto& rows = holdings->pGridView()->ayData();
    ASSERT_EQ(rows.size(), 2u);
    const gfx::Color fall = *down ? colorWithQzrRGBStr(down) : qzrThemeColor::qzrThemeHQDownColor();
    EXPECT_EQ(*(*rows[0])[1]->textColor, fall) << down;
    EXPECT_EQ(*(*rows[0])[2]->textColor, fall) << down;
    EXPECT_EQ(*(*rows[0])[0]->textColor, gfx::Color::white()) << "column 0 keeps the plain colour";
    EXPECT_EQ(*(*rows[1])[1]->textColor, qzrThemeColor::qzrThemeHQUpColor());
    holdings->removeFromSuperview();
  }
  QZRCSystermConfig::getShareClass()->setDefDownColor("");
}

// This market draws a gain red, a loss green and no change in the neutral colour.
TEST_F(TradeSearchTest, HoldingsProfitColourFollowsItsSign) {
  const gfx::Color rise = qzrThemeColor::qzrThemeHQUpColor(), fall = qzrThemeColor::qzrThemeHQDownColor(),
                   level = qzrThemeColor::qzrThemeHQBalanceColor();
  const struct {
    const char* profit;
    gfx::Color colour;
  } cases[] = {{"8.00", rise}, {"0.01", rise}, {"-0.01", fall}, {"-12.50", fall},
               {"0.00", level}, {"0", level},  {"-0.00", level}, {"", level}};
  std::string grid = "代码|名称|盈亏|\r\n";
  for (const auto& c : cases) grid += std::string("600000|浦发银行|") + c.profit + "|\r\n";
  auto holdings = makeList(3822);
  holdings->OnRequestData();
  answer("117", {{"ErrorNo", "0"}, {"Grid", grid}, {"MaxCount", std::to_string(std::size(cases))}, {"YKIndex", "2"}});
  const auto& rows = holdings->pGridView()->ayData();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(*(*rows[i])[2]->textColor, cases[i].colour) << cases[i].profit;
  }
}

// A list answered in one skin follows a skin change at once, its page in front or not: its band
// style, titles and cells (the profit colours too) look as those of a list answered in the new
// skin, both ways; a colour of its own (the configured DefDownColor) stays.
TEST_F(TradeSearchTest, AnAnsweredListFollowsASkinChangeAtOnce) {
  const AnswerFields holdings = {{"ErrorNo", "0"},
                                 {"Grid", "代码|名称|盈亏|\r\n600000|浦发银行|-12.5|\r\n000004|上海证券|8.0|\r\n600006|东风汽车|0|"},
                                 {"MaxCount", "3"},
                                 {"YKIndex", "2"}};
  auto colour = [](const gfx::Color& c) {
    return fmt::format("{:.3f},{:.3f},{:.3f},{:.3f}", c.r, c.g, c.b, c.a);
  };
  // What the list shows: the band style, each title's colour and each cell's.
  auto look = [&](const qzrTradeSearchView& list) {
    const QZRUIReportGridView& grid = *list.pGridView();
    std::string shown = "bands " + grid.nsBackBg() + "; titles";
    for (const auto& title : list.ayTitle()) shown += " " + colour(title->textColor);
    for (const auto& row : grid.ayData()) {
      shown += "; row";
      for (const auto& cell : *row) shown += " " + colour(cell->textColor.value_or(gfx::Color::clear()));
    }
    return shown;
  };
  for (const char* down : {"", "10,200,30"}) {
    QZRCSystermConfig::getShareClass()->setDefDownColor(down);
    for (const int from : {0, 1}) {
      SCOPED_TRACE(std::string("from skin ") + std::to_string(from) + ", DefDownColor \"" + down + "\"");
      const int to = 1 - from;
      qzrSetSkinIndex(from);
      QZRUIBaseVCMsg::OnMsg(3822);
      sys::MainLoop::shared().drain();
      auto pages = shownPagesOf<qzrUITradeSearchViewController>();
      ASSERT_EQ(pages.size(), 1u);
      auto list = pages[0]->pSearchView();
      answer("117", holdings);
      const std::string before = look(*list);

      qzrSetSkinIndex(to);
      sys::NotificationCenter::shared().post(kQzrNotifiChangeTheme);
      sys::MainLoop::shared().drain();
      auto fresh = makeList(3822);
      fresh->OnRequestData();
      answer("117", holdings);
      EXPECT_NE(look(*fresh), before) << "the skins look alike";
      EXPECT_EQ(look(*list), look(*fresh));
      if (*down) EXPECT_NE(look(*list).find(colour(colorWithQzrRGBStr(down))), std::string::npos) << look(*list);
      fresh->removeFromSuperview();
      pages[0]->OnReturnBack();
      sys::MainLoop::shared().drain();
    }
  }
  QZRCSystermConfig::getShareClass()->setDefDownColor("");
  qzrSetSkinIndex(0);
}

TEST_F(TradeSearchTest, RowButtons) {
  watchHub();
  auto list = makeList(3822);
  // Without a current row every row button is handled and does nothing.
  for (long tag : {3300L, 3804L, 12311L, 3333L, 15401L})
    EXPECT_TRUE(list->OnToolbarMenuClick(button(tag).get())) << tag;
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(list->OnToolbarMenuClick(button(4242).get()));

  list->OnRequestData();
  answer("117", {{"ErrorNo", "0"},
                 {"Grid", "代码|名称|合同|\r\n600000|浦发银行|7|\r\n000004|上海证券|8|"},
                 {"MaxCount", "2"},
                 {"StockCodeIndex", "0"},
                 {"StockNameIndex", "1"},
                 {"ContactIndex", "2"}});
  list->pGridView()->setCurIndexRow(1);
  EXPECT_TRUE(list->OnToolbarMenuClick(button(3300).get()));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].id, 3300);
  EXPECT_EQ(calls_[0].code, "000004");
  EXPECT_EQ(calls_[0].name, "上海证券");
  ASSERT_TRUE(calls_[0].context);
  const sys::Value* context = &*calls_[0].context;
  EXPECT_EQ((*context)["CurIndex"], 1);
  EXPECT_EQ((*context)["CodeIndex"], "0");
  EXPECT_EQ((*context)["NameIndex"], "1");
  ASSERT_EQ((*context)["View"].size(), 2u);
  EXPECT_EQ((*context)["View"][0][0], "600000");

  EXPECT_TRUE(list->OnToolbarMenuClick(button(12311).get()));
  EXPECT_EQ(calls_.back().id, 3804);
  EXPECT_EQ(calls_.back().code, "000004");
  EXPECT_TRUE(list->OnToolbarMenuClick(button(15401).get()));
  EXPECT_EQ(calls_.back().id, 15401);
  EXPECT_EQ(calls_.back().text, "000004");
  link_->clear();
  EXPECT_TRUE(list->OnToolbarMenuClick(button(3333).get()));
  EXPECT_EQ(link_->last("7017")->field("ContactID"), "8");
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6817).get()));
  EXPECT_EQ(link_->last("343")->field("MONEYTYPE"), "0");
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6802).get()));
  EXPECT_TRUE(link_->last("117"));

  // 6809 on a phone steps the open detail back a row and reports the tag unhandled.
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6808).get()));
  ASSERT_TRUE(list->detailView());
  EXPECT_FALSE(list->OnToolbarMenuClick(button(6809).get()));
  EXPECT_EQ(list->pGridView()->curIndexRow(), 0);
}

// The owner of a list that takes single taps (the tablet's two-pane page does).
class TapOwner : public sys::Object, public qzrTradeSearchViewOwner {
public:
  void DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) override {
    rows.push_back(row.empty() ? "" : row[0]->text);
    codeIndexes.push_back(stockCodeIndex);
  }
  std::vector<std::string> rows;
  std::vector<int64_t> codeIndexes;
};

TEST_F(TradeSearchTest, GridTapsSingleToTheOwnerDoubleToTheDetail) {
  watchHub();
  auto list = makeList(3823);
  list->OnRequestData();
  answer("113", ordersAnswer());
  auto grid = list->pGridView();
  grid->setCurIndexRow(1);
  const QZRGridRow row = *grid->ayData()[1];

  // A single tap without an owner that takes it does nothing.
  list->qzrGridView_didSelectRowAtIndex(grid.get(), 1, 1, &row);
  EXPECT_FALSE(list->detailView());
  EXPECT_TRUE(calls_.empty());

  // A single tap reaches the owner with the row and the code column; no detail opens.
  auto owner = std::make_shared<TapOwner>();
  list->setDelegate(owner);
  list->qzrGridView_didSelectRowAtIndex(grid.get(), 1, 1, &row);
  EXPECT_EQ(owner->rows, (Strings{"78"}));
  EXPECT_EQ(owner->codeIndexes, (std::vector<int64_t>{1}));
  EXPECT_FALSE(list->detailView());

  // A double tap opens the detail over the grid and does not reach the owner.
  list->qzrGridView_didSelectRowAtIndex(grid.get(), 1, 2, &row);
  EXPECT_TRUE(list->detailView());
  EXPECT_EQ(owner->rows.size(), 1u);

  // With bDetailNew a single tap opens the detail page (hub 6808) instead of telling the owner.
  auto paged = makeList(3823);
  paged->setDelegate(owner);
  paged->setBDetailNew(true);
  paged->OnRequestData();
  answer("113", ordersAnswer());
  paged->pGridView()->setCurIndexRow(0);
  paged->qzrGridView_didSelectRowAtIndex(paged->pGridView().get(), 0, 1, paged->pGridView()->ayData()[0].get());
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.back().id, 6808);
  EXPECT_EQ(owner->rows.size(), 1u);
}

TEST_F(TradeSearchTest, CancelCheckAndRequest) {
  auto list = makeList<qzrTradeWithDrawView>(3805);
  list->OnRequestData();
  EXPECT_EQ(link_->last("152")->field("Direction"), "1");
  answer("152", ordersAnswer({{"Grid", "合同号|证券代码|证券名称|状态|可撤|股东账号|\r\n77|600000|浦发银行|已报|1|A1|\r\n"
                                       "78|000004|上海证券|已成|否|A1|\r\n76|600006|东风汽车|已报|1|A2|"}}));
  auto grid = list->pGridView();
  // The flag says no: the refusal and no request.
  grid->setCurIndexRow(1);
  link_->clear();
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "该委托不可撤!");
  EXPECT_EQ(shownMessageTitle(), "撤单提示");
  answerMessage(0);
  EXPECT_FALSE(link_->last("120"));

  // Confirmed and OK: only Reqno and the entry.
  grid->setCurIndexRow(0);
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  EXPECT_EQ(shownMessageTitle(), "撤单提示");
  answerMessage(0);
  auto request = link_->last("120");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("CommBatchEntrustInfo"), ",A1,77;");
  // Besides the header fields the link adds, only the number and the entry.
  Strings own;
  for (const auto& [key, value] : request->dict.items()) {
    static const Strings header = {"Action", "Cfrom", "IMEI", "IphoneKey", "MobileCode", "TFrom", "Token", "from", "mobilekind"};
    if (std::find(header.begin(), header.end(), key) == header.end()) own.push_back(key);
  }
  EXPECT_EQ(own, (Strings{"CommBatchEntrustInfo", "Reqno"}));
  // While the cancel is in flight a second one is not confirmed.
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "撤单处理中，请稍候");
  answerMessage(0);
  EXPECT_EQ(link_->count("120"), 1u);
  answer("120", {{"ErrorNo", "0"}});
  // Cancel in the box: nothing.
  link_->clear();
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  answerMessage(1);
  EXPECT_FALSE(link_->last("120"));

  // The 120 answer asks the same window again.
  list->setNStartIndex(6);
  list->OnToolbarMenuClick(button(6807).get());
  answerMessage(0);
  answer("120", {{"ErrorNo", "0"}});
  EXPECT_EQ(link_->count("152"), 1u);
  EXPECT_EQ(link_->last("152")->field("StartPos"), "6");
}

TEST_F(TradeSearchTest, TheOrderConfirmedIsTheOrderCancelled) {
  auto list = makeList<qzrTradeWithDrawView>(3823);
  list->OnRequestData();
  EXPECT_FALSE(link_->last("113")->has("Direction"));
  answer("113", ordersAnswer());
  list->pGridView()->setCurIndexRow(0);
  list->OnToolbarMenuClick(button(6807).get());
  ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  // A refresh before OK puts another order in that row.
  list->OnRequestData();
  answer("113", ordersAnswer({{"Grid", "合同号|证券代码|证券名称|状态|可撤|股东账号|\r\n90|600006|东风汽车|已报|1|A9|"}}));
  list->pGridView()->setCurIndexRow(0);
  link_->clear();
  answerMessage(0);
  ASSERT_TRUE(link_->last("120"));
  EXPECT_EQ(link_->last("120")->field("CommBatchEntrustInfo"), ",A1,77;");
}

TEST_F(TradeSearchTest, AnswersWithoutAccountOrFlagColumns) {
  // No AccountIndex: the refusal instead of a confirmation that could send nothing.
  auto list = makeList<qzrTradeWithDrawView>(3823);
  list->OnRequestData();
  answer("113", ordersAnswer({{"AccountIndex", ""}}));
  list->pGridView()->setCurIndexRow(0);
  list->OnToolbarMenuClick(button(6807).get());
  EXPECT_EQ(shownMessage(), "该委托不可撤!");
  answerMessage(0);
  EXPECT_FALSE(link_->last("120"));
  // No DrawIndex: confirmed and sent; the server decides.
  list->OnRequestData();
  answer("113", ordersAnswer({{"DrawIndex", ""}}));
  list->pGridView()->setCurIndexRow(0);
  list->OnToolbarMenuClick(button(6807).get());
  EXPECT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  answerMessage(0);
  EXPECT_EQ(link_->last("120")->field("CommBatchEntrustInfo"), ",A1,77;");
  // An empty contract or the "no record" row: no box.
  list->OnRequestData();
  answer("113", ordersAnswer({{"Grid", "合同号|代码|名称|状态|可撤|账号|\r\n查无记录!|||||A1|"}, {"DrawIndex", ""}}));
  list->pGridView()->setCurIndexRow(0);
  link_->clear();
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_TRUE(shownMessage().empty());
}

TEST_F(TradeSearchTest, HubOpensTheQueryAndCancelPages) {
  QZRUIBaseVCMsg::OnMsg(3821);
  sys::MainLoop::shared().drain();
  auto query = shownPagesOf<qzrUITradeSearchViewController>();
  ASSERT_EQ(query.size(), 1u);
  ASSERT_TRUE(query[0]->pSearchView());
  EXPECT_EQ(query[0]->pSearchView()->nMsgType(), 3821);
  EXPECT_EQ(query[0]->nsTitle(), "查询资金");
  ASSERT_TRUE(link_->last("116"));
  EXPECT_EQ(qzrUITradeSearchViewController::ToolBarEntries(3821), (Strings{"详细|6808", "刷新|6802"}));
  EXPECT_EQ(qzrUITradeSearchViewController::ToolBarEntries(3822), (Strings{"详细|6808", "刷新|6802", "行情|3300", "卖出|3804"}));
  QZRCSystermConfig::getShareClass()->setBNStockNeedHQ(true);
  EXPECT_EQ(qzrUITradeSearchViewController::ToolBarEntries(3822), (Strings{"详细|6808", "刷新|6802", "卖出|3804"}));
  QZRCSystermConfig::getShareClass()->setBGPAndZJ(true);
  EXPECT_EQ(qzrUITradeSearchViewController::ToolBarEntries(3821), (Strings{"详细|6808", "刷新|6802", "股票|3822"}));
  EXPECT_EQ(qzrUITradeSearchViewController::ToolBarEntries(3822),
            (Strings{"详细|6808", "刷新|6802", "资金|3821", "卖出|3804"}));
  // Switching 3821 to 3822 in place.
  link_->clear();
  query[0]->OnToolbarMenuClick(button(3822).get());
  EXPECT_EQ(query[0]->pSearchView()->nMsgType(), 3822);
  EXPECT_EQ(query[0]->nsTitle(), "查询股票");
  EXPECT_TRUE(link_->last("117"));

  QZRUIBaseVCMsg::OnMsg(3823);
  sys::MainLoop::shared().drain();
  auto cancel = shownPagesOf<qzrUITradeWithDrawViewController>();
  ASSERT_EQ(cancel.size(), 1u);
  EXPECT_EQ(cancel[0]->nsTitle(), "当日委托");
  ASSERT_TRUE(link_->last("113"));
  // Again on the phone: the page is found and its list asks again.
  link_->clear();
  QZRUIBaseVCMsg::OnMsg(3823);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownPagesOf<qzrUITradeWithDrawViewController>().size(), 1u);
  EXPECT_TRUE(link_->last("113"));
}

TEST_F(TradeSearchTest, TheTradeMenusNameTheirQueryPagesRight) {
  // Every query or cancel entry of the phone's trade grid and the function list opens a
  // page of the table whose title it shows.
  const struct {
    const char* file;
    const char* key;
  } menus[] = {{"qzrSystermSetting", "QZRTradeGrid"},
               {"qzrSystermSetting", "QZRTradeQueryGrid"},
               {"qzrUIStockTradeListSetting", "QZRTradeGrid"},
               {"qzrUIStockTradeListSetting", "StockQuery"}};
  int checked = 0;
  for (const auto& menu : menus) {
    const auto path = qzrBundlePlistPath(menu.file);
    ASSERT_TRUE(path) << menu.file;
    const auto plist = sys::readPlist(*path);
    ASSERT_TRUE(plist && plist->contains(menu.key)) << menu.file << " " << menu.key;
    for (const auto& entry : (*plist)[menu.key]) {
      const auto fields = sys::split(entry.get<std::string>(), "|");
      ASSERT_GE(fields.size(), 3u);
      const int64_t id = sys::intValue(fields[2]);
      const std::string title = qzrTradeSearchView::TitleForPage(id);
      if (!qzrTradeSearchView::ActionForPage(id) || title.empty() || (fields.size() > 3 && !fields[3].empty())) continue;
      // The function list says "委托撤单" where the page says it too; the grid says "撤单".
      EXPECT_NE(fields[1].find(title.substr(title.size() - 6)), std::string::npos)
          << menu.key << ": " << fields[1] << " opens " << id << " (" << title << ")";
      ++checked;
    }
  }
  EXPECT_GE(checked, 10);
}

TEST_F(TradeSearchTest, OnATabletTheRowStepsPageTheListAndTheToolBarSitsUnderTheGrid) {
  useDevice(true);
  setLogin(0x10000 | kQzrLoginStock);
  auto list = makeList<qzrTradeWithDrawView>(3805);
  ASSERT_TRUE(list->pTradeToolBar());
  EXPECT_EQ(list->pGridView()->frame().size.height, 400 - qzrBaseTradeView::kTradeToolBarHeight);
  list->setNMaxCount(15);
  list->setReqAdd(5);
  list->setValuecount(40);
  link_->clear();
  EXPECT_FALSE(list->OnToolbarMenuClick(button(6810).get()));
  EXPECT_EQ(link_->last("152")->field("StartPos"), "6");
  answer("152", ordersAnswer({{"MaxCount", "40"}}));
  EXPECT_FALSE(list->OnToolbarMenuClick(button(6809).get()));
  EXPECT_EQ(link_->last("152")->field("StartPos"), "0");
  // The cancel and its confirmation work the same (an alert on the tablet).
  answer("152", ordersAnswer({{"MaxCount", "40"}}));
  list->pGridView()->setCurIndexRow(0);
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  answerMessage(0);
  EXPECT_EQ(link_->last("120")->field("CommBatchEntrustInfo"), ",A1,77;");
}

TEST_F(TradeSearchTest, CancelWithTheRowDetailOpenConfirmsAndClosesTheDetail) {
  QZRUIBaseVCMsg::OnMsg(3823);
  sys::MainLoop::shared().drain();
  auto page = shownPagesOf<qzrUITradeWithDrawViewController>().back();
  auto list = page->pWithDrawView();
  answer("113", ordersAnswer());
  list->pGridView()->setCurIndexRow(0);
  EXPECT_TRUE(page->OnToolbarMenuClick(button(6808).get()));
  ASSERT_TRUE(list->detailView()) << "the detail over the grid";
  EXPECT_TRUE(page->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  EXPECT_FALSE(list->detailView()) << "the page base closed the detail";
  answerMessage(0);
  EXPECT_EQ(link_->last("120")->field("CommBatchEntrustInfo"), ",A1,77;");
}

}  // namespace
