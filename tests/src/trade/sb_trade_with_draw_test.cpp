// The third-board order and trade lists on a fake trading link with fixed metrics: the
// pages the hub opens by id (title, action, cancel button), the cancel check, the cancel
// request of the order confirmed even after a refresh, and the list asked again after it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_report_grid_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/button.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_sb_trade_with_draw_view.h"

namespace {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// The day's third-board orders: number, code, name, state, cancellable, account.
constexpr const char* kSBOrders =
    "合同号|证券代码|证券名称|状态|可撤|股东账号|\r\n5|830799|股转样本|已报|1|C300000001|\r\n"
    "6|830800|股转二号|已成|0|C300000001|";

// The tests send nothing over a network: the link double records what a list asks of the shared
// comm, and answer() feeds a reply back by hand. Each test therefore alternates asking, answering
// and looking at the message shown or the request recorded.
class SBTradeWithDrawTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    logIn();
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  // Undoes SetUp in reverse: the link double goes first, then the metrics, and only then the base
  // fixture.
  void TearDown() override {
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  void logIn() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x10000 | kQzrLoginStock);
  }
  // Makes a list in the window without its page or the hub. The tests call OnRequestData
  // themselves, so the first request goes out with the id already set.
  std::shared_ptr<qzrSBTradeWithDrawView> makeList(int64_t id) {
    auto list = std::make_shared<qzrSBTradeWithDrawView>();
    list->setNMsgType(id);
    list->setFrame(gfx::Rect(0, 0, 320, 400));
    window_->addSubview(list);
    return list;
  }
  static std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    return b;
  }
  // Answers the newest request of the action. A missing request fails here, but ASSERT_TRUE
  // returns only from this helper, so the calling test runs on.
  void answer(const char* action, AnswerFields fields) {
    auto request = link_->last(action);
    ASSERT_TRUE(request) << action;
    link_->answerNow(*request, fields);
  }
  // The index fields give the zero-based column of each value: 0 is the order number, 4 the cancel
  // flag, 5 the account. With flagColumn false the grid text keeps its flags and only the pointer
  // to them is left out.
  static AnswerFields orders(const char* grid = kSBOrders, bool flagColumn = true) {
    AnswerFields fields = {{"ErrorNo", "0"},      {"Grid", grid},          {"MaxCount", "2"},
                           {"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"},
                           {"AccountIndex", "5"}};
    if (flagColumn) fields.emplace_back("DrawIndex", "4");
    return fields;
  }
  // Each button reads as title|tag in bar order, so comparing the vectors checks order and count
  // as well. Views that are not buttons are skipped.
  static Strings bottomButtons(QZRUIBaseViewController& page) {
    Strings out;
    for (const auto& view : page.qzrBaseView()->GetAyToolBar())
      if (auto* b = dynamic_cast<ui::Button*>(view.get()))
        out.push_back(b->titleForState(ui::ControlStateNormal).value_or("") + "|" + std::to_string(b->tag()));
    return out;
  }

  // Held by pointer because the metrics must last from SetUp to TearDown, not just for one scope.
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

TEST_F(SBTradeWithDrawTest, PagesByIdThroughTheHub) {
  const Strings withCancel = {"详细|6808", "刷新|6802", "撤单|6807"};
  const Strings withoutCancel = {"详细|6808", "刷新|6802"};
  const struct {
    int64_t id;
    const char* title;
    const char* action;
    bool actionIn;
    bool cancel;
  } pages[] = {
      {3907, "股转撤单", "179", true, true},   {13040, "股转撤单", "179", true, true},
      {3908, "当日委托", "179", false, true},  {13041, "当日委托", "179", false, true},
      {3910, "股转成交", "347", false, false}, {13042, "股转成交", "347", false, false},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.id);
    // Starting on the device afresh lets each id open its own page; the last part of the test
    // leaves this out between its two messages to have the page found again.
    useDevice(false);
    logIn();
    // Emptied before the message, so that the size of 1 below counts only what opening this page
    // sent.
    link_->clear();
    QZRUIBaseVCMsg::OnMsg(p.id);
    sys::MainLoop::shared().drain();
    auto found = shownPagesOf<qzrUISBTradeWithDrawViewController>();
    ASSERT_EQ(found.size(), 1u);
    auto page = found[0];
    EXPECT_EQ(page->nsTitle(), p.title);
    EXPECT_EQ(page->pView()->nMsgType(), p.id);
    auto request = link_->last(p.action);
    ASSERT_TRUE(request);
    EXPECT_EQ(link_->sent().size(), 1u);
    // The cancel pages and the day's orders share action 179 and differ by action_in, so its
    // absence is checked as well as its value.
    EXPECT_EQ(request->has("action_in"), p.actionIn);
    if (p.actionIn) {
      EXPECT_EQ(request->field("action_in"), "1");
    }
    EXPECT_EQ(bottomButtons(*page), p.cancel ? withCancel : withoutCancel);
  }
  // Found again for the trades: the same page lists them, without the cancel button.
  useDevice(false);
  logIn();
  QZRUIBaseVCMsg::OnMsg(3907);
  sys::MainLoop::shared().drain();
  // Drops the requests of the first opening, so the 347 found below can only come from the second
  // message.
  link_->clear();
  QZRUIBaseVCMsg::OnMsg(3910);
  sys::MainLoop::shared().drain();
  auto found = shownPagesOf<qzrUISBTradeWithDrawViewController>();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->nsTitle(), "股转成交");
  EXPECT_EQ(found[0]->pView()->nMsgType(), 3910);
  EXPECT_TRUE(link_->last("347"));
  EXPECT_EQ(bottomButtons(*found[0]), withoutCancel);
}

TEST_F(SBTradeWithDrawTest, CancelCheckAndRequest) {
  auto list = makeList(3908);
  list->OnRequestData();
  answer("179", orders());
  auto grid = list->pGridView();
  ASSERT_EQ(grid->ayData().size(), 2u);

  // A flag other than "是": refused, nothing sent.
  grid->setCurIndexRow(1);
  link_->clear();
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "该委托不可撤!");
  EXPECT_EQ(shownMessageTitle(), "撤单提示");
  // The notice is closed before looking, so a request sent on closing it would be caught too.
  answerMessage(0);
  EXPECT_FALSE(link_->last("198"));

  // Confirmed and OK: 198 with the number, the account and type "TA".
  grid->setCurIndexRow(0);
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  EXPECT_EQ(shownMessageTitle(), "撤单提示");
  // Set while the box is open, so it applies to the request OK sends. After 65534 that request
  // carries 1, which shows the numbering starting over.
  list->setNqzrReqNo(65534);
  answerMessage(0);
  auto request = link_->last("198");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("contactid"), "5");
  EXPECT_EQ(request->field("WTAccount"), "C300000001");
  EXPECT_EQ(request->field("WTAccountType"), "TA");
  EXPECT_EQ(request->reqno(), qzrMakeReqno(*list, 1));
  // Its answer's message, and the list again.
  const std::size_t queries = link_->count("179");
  answer("198", {{"ErrorNo", "0"}, {"ErrorMessage", "撤单已提交"}});
  EXPECT_EQ(shownMessage(), "撤单已提交");
  answerMessage(0);
  EXPECT_EQ(link_->count("179"), queries + 1);

  // Cancel in the box: nothing.
  link_->clear();
  list->OnToolbarMenuClick(button(6807).get());
  answerMessage(1);
  EXPECT_FALSE(link_->last("198"));
}

TEST_F(SBTradeWithDrawTest, RowsWithoutFlagOrAccountColumns) {
  // No flag column: the confirmation at once.
  auto list = makeList(13040);
  list->OnRequestData();
  answer("179", orders(kSBOrders, false));
  // Row 1 is order 6, whose flag 0 got it refused in the test before; with no DrawIndex it goes
  // straight to the confirmation.
  list->pGridView()->setCurIndexRow(1);
  list->OnToolbarMenuClick(button(6807).get());
  EXPECT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  answerMessage(0);
  ASSERT_TRUE(link_->last("198"));
  EXPECT_EQ(link_->last("198")->field("contactid"), "6");

  // No account column, or an empty order number: nothing at all.
  link_->clear();
  AnswerFields noAccount = orders();
  // Only the AccountIndex pair is taken out; the account itself stays in the grid text, so the
  // list has the value but no column to read it from.
  noAccount.erase(std::remove_if(noAccount.begin(), noAccount.end(),
                                 [](const auto& f) { return f.first == "AccountIndex"; }),
                  noAccount.end());
  list->OnRequestData();
  answer("179", noAccount);
  list->pGridView()->setCurIndexRow(0);
  // The click still counts as handled, though no box opens.
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "");
  list->OnRequestData();
  // The flag is 1 and the account is present, so the empty order number is the only thing that can
  // stop this cancel.
  answer("179", orders("合同号|证券代码|证券名称|状态|可撤|股东账号|\r\n|830799|股转样本|已报|1|C300000001|"));
  list->pGridView()->setCurIndexRow(0);
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6807).get()));
  EXPECT_EQ(shownMessage(), "");
  EXPECT_FALSE(link_->last("198"));
}

// The order to cancel is fixed when the box opens, not read from the grid on OK; otherwise a
// refresh could make the customer cancel an order never confirmed.
TEST_F(SBTradeWithDrawTest, ARefreshBetweenConfirmationAndOKStillCancelsTheConfirmedOrder) {
  auto list = makeList(3907);
  list->OnRequestData();
  answer("179", orders());
  list->pGridView()->setCurIndexRow(0);
  list->OnToolbarMenuClick(button(6807).get());
  ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  list->OnRequestData();
  // The new row 0 differs in both number and account: a request built from the grid on OK would
  // carry 9 and C399999999 instead of 5 and C300000001.
  answer("179", orders("合同号|证券代码|证券名称|状态|可撤|股东账号|\r\n9|830800|股转二号|已报|1|C399999999|"));
  list->pGridView()->setCurIndexRow(0);
  link_->clear();
  answerMessage(0);
  ASSERT_TRUE(link_->last("198"));
  EXPECT_EQ(link_->last("198")->field("contactid"), "5");
  EXPECT_EQ(link_->last("198")->field("WTAccount"), "C300000001");
}

}  // namespace
