// Graded-fund split and merge, cash products and timed transfers end to end against qzr-sim
// in-process, on phone and tablet, behind the trading-login gate: a split moves mother shares
// to the two sub-codes and a merge moves them back, as 151 shows before and after; a
// cash-product signing shows in the 4027 query page, its change of the minimum changes the
// listed amount and its end removes it; a timed transfer of the default product shows in the
// 4030 query page and its end removes it. Requests are checked field by field as the sim received them;
// the four views are written as PNG files to QZR_UI_SAMPLE_DIR when it is set.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "fund/qzr_fund_agreement_view_controller.h"
#include "fund/qzr_fund_cash_prod_sign_view.h"
#include "fund/qzr_fund_search_cash_prod.h"
#include "fund/qzr_fund_search_plans_trans_view.h"
#include "fund/qzr_ui_fund_cf_vc.h"
#include "fund/qzr_ui_fund_fc_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund/qzr_ui_fount_search_wtvc.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund_search_host.h"
#include "fund_sim_fixture.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/navigation_controller.h"
#include "support/pump.h"

namespace {

using fundtest::kSimFundAccount;
using qzrtest::pumpUntil;
using Rows = std::vector<std::vector<std::string>>;

// A page that shows the cash-product signing list under its title, as a host would.
class CashProdHost : public QZRUIBaseViewController {
public:
  std::string className() const override { return "CashProdHost"; }
  void viewDidLoad() override {
    QZRUIBaseViewController::viewDidLoad();
    LoadLayoutView();
  }
  // May run more than once. The first run builds the list and asks for its data; later runs only
  // fit the frame, so a new layout sends no second request.
  void LoadLayoutView() override {
    onSetQzrTitleView("现金产品签约查询", 257);
    const gfx::Rect b = view()->bounds();
    // Read after the title is set, so that the list starts right under it. With a view 480 high
    // and a title ending at 64 the list gets 416; the max keeps the height from going negative in
    // a very small view.
    const double top = titleBarBottom();
    const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
    if (list) {
      list->setFrame(frame);
      return;
    }
    list = std::make_shared<QZRFundSearchCashProd>();
    list->setNMsgType(QZRFundSearchCashProd::kPageId);
    // Passed as a weak pointer, because the page owns the list and an owning pointer back would
    // keep both alive. It needs a page held by a shared_ptr, as make_shared gives.
    list->setDelegate(weak_from_this());
    if (auto base = qzrBaseView()) base->addSubview(list);
    list->setFrame(frame);
    // Asked for last, once the list has its id, delegate and frame, so that an answer finds it
    // fully set up.
    list->OnRequestData();
  }
  std::shared_ptr<QZRFundSearchCashProd> list;
};

// The parameter is the device, true for the tablet, so each test runs whole on one device and
// starts from a fresh fixture instead of looping over both.
class SplitCashSimTest : public fundtest::FundSimTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    FundSimTest::SetUp();
    if (pad()) usePad(true);
    // Both books go back to their opening state, since the tests count on exact figures such as
    // the 20000 mother shares and on no product being signed yet.
    simulator.tradeBook().reset();
    simulator.fundLedger().reset();
  }
  static bool pad() { return GetParam(); }
  static std::string device() { return pad() ? "tablet" : "phone"; }
  template <class Form>
  static std::string label(Form& form, int64_t tag) {
    return form.qzrTradeTable()->GetLabelText(tag).value_or("");
  }
  // Reads the shares from the sim's ledger and not from the page. No customer and no holding both
  // give 0, so a sub-code that a merge has used up reads 0 whether its row is kept or dropped.
  int64_t held(const std::string& code) {
    auto c = simulator.fundLedger().customer(kSimFundAccount);
    const auto* h = c ? c->exchangeHolding(code) : nullptr;
    return h ? h->shares : 0;
  }
  // Types a code into the split form and waits for its information; the holding label.
  std::string ask(qzrUIFundFCView& form, const std::string& code) {
    auto field = form.qzrTradeTable()->getViewWithTag(kFundFCCode);
    // The name is emptied first because the wait below ends when it is filled. Without this a
    // second call would end at once on the old name and return the old holding.
    form.qzrTradeTable()->setLabelText("", kFundFCName);
    form.qzrTradeTable()->setEditorText(code, std::nullopt, kFundFCCode, false);
    // The change callback is called by hand after the text is set, which stands in for the user's
    // typing.
    form.qzrUIBaseView_textchange(*field, code);
    // On a timeout the marker text matches no expected holding, so the calling check fails with
    // something readable.
    if (!pumpUntil([&] { return !label(form, kFundFCName).empty(); })) return "<none>";
    // Moves the test clock 10 ms on and drains, so that work due by then has run before the label
    // is read.
    sys::Clock::advance(0.01);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(requestsOf(151).back().request.field("StockCode"), code);
    return label(form, kFundFCHolding);
  }
  // OK on the form's confirmation, then the server's message (closed).
  std::string confirm(const std::function<bool()>& check, int action) {
    // Earlier requests stay in the record, so the wait is for one more than before. For the merge
    // the count of 110 is already 1, and only the second request ends the wait. Every way of
    // failing returns an empty string, which matches none of the expected messages.
    const std::size_t before = requestsOf(action).size();
    if (!check() || !answerMessage(0)) return "";
    if (!pumpUntil([&] { return requestsOf(action).size() > before && !shownMessage().empty(); })) return "";
    // Copied before the answer closes the message box.
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }
  // Makes a page by class name, fills it and pushes it.
  template <class Page>
  std::shared_ptr<Page> push(const char* className, const std::function<void(Page&)>& set) {
    // Goes through the app's own lookup by class name; an unknown name or a class of another type
    // gives null. The values are set before the push, so they are in place when the page is first
    // shown.
    auto page = std::dynamic_pointer_cast<Page>(qzrmsg::createPage(className));
    if (!page) return nullptr;
    set(*page);
    // An open pop-over is closed first, since the page is pushed on the navigation stack and would
    // otherwise come up behind it.
    if (pad())
      if (auto top = current()->topViewController()) qzrmsg::popoverDismiss(*top);
    current()->pushViewController(page, false);
    sys::MainLoop::shared().drain();
    return page;
  }
  // The rows of a fund query page (4027 or 4030) the hub opens, once its answer is in.
  Rows listed(int64_t id) {
    // 4027 is answered by 554 and 4030 by 558. The count is taken before the message is sent, so
    // an answer from an earlier visit cannot end the wait.
    const int action = id == 4027 ? 554 : 558;
    const std::size_t before = requestsOf(action).size();
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIFountSearchWTVC>();
    // A marker row and not an empty result, so that a page that failed to open does not pass for
    // an empty list in the 4030 test.
    if (pages.empty() || !pages.back()->pSearchView()) return {{"<no page>"}};
    auto list = pages.back()->pSearchView();
    // Waits for the column titles and not for rows, because an answer without rows is a valid one
    // once a product has been ended.
    pumpUntil([&] { return requestsOf(action).size() > before && !list->aytitle().empty(); });
    sys::Clock::advance(0.01);
    sys::MainLoop::shared().drain();
    return fundtest::fundSearchRows(*list);
  }
  // The type picks the operation: 0 signs, 1 changes the minimum, 2 ends the signing. The product,
  // company and contact details stay the same, so the steps differ only in type and minimum.
  std::shared_ptr<QZRFundCashProdSignViewController> cashPage(int32_t type, const std::string& low) {
    return push<QZRFundCashProdSignViewController>("QZRFundCashProdSignViewController", [&](auto& p) {
      p.setNsCode("000009");
      p.setNsCodeName("青岚货币A");
      p.setNsGSDM("80");
      p.setNsGSMC("青岚基金");
      p.setNsPhone("13800000001");
      p.setNsEmail("zhang@example.com");
      p.setNsLowmat(low);
      p.setNType(type);
    });
  }
};

TEST_P(SplitCashSimTest, ASplitMovesMotherSharesToTheSubCodesAndAMergeBack) {
  ASSERT_TRUE(logInThroughGate(4022));
  auto pages = shownPagesOf<qzrUIFundCFVC>();
  ASSERT_EQ(pages.size(), 1u);
  if (pad()) EXPECT_EQ(popoverSize(*pages.back()), gfx::Size(500, 400));
  auto form = pages.back()->pFundTradeCF();
  ASSERT_TRUE(form);
  // From 10000 on the holding is shown in units of 万: 20000 / 10000 = 2.00. Smaller holdings are
  // shown in full, like the 500 further down.
  EXPECT_EQ(ask(*form, "150100"), "2.00万") << "20000 mother shares before";
  EXPECT_EQ(label(*form, kFundFCName), "青岚中证分级");

  form->qzrTradeTable()->setEditorText("1000", std::nullopt, kFundFCQuantity, false);
  EXPECT_FALSE(shot("fund_split_" + device() + ".png").empty());
  EXPECT_NE(confirm([&] { return form->CheckInput(); }, 110).find("拆分委托已提交"), std::string::npos);
  const auto split = requestsOf(110).back();
  // The order must carry the customer's shareholder account for SZACCOUNT and not the fund account
  // used for the login, so the expected value comes from the sim's book.
  const std::string shareholder = simulator.tradeBook().customer(kSimFundAccount)->shareholders.at("SZACCOUNT");
  EXPECT_EQ(split.request.field("StockCode"), "150100");
  EXPECT_EQ(split.request.field("VOLUME"), "1000");
  EXPECT_EQ(split.request.field("Price"), "");
  // The direction goes out as a brace: an opening one splits, a closing one merges. The price
  // stays empty for both.
  EXPECT_EQ(split.request.field("Direction"), "{");
  EXPECT_EQ(split.request.field("WTACCOUNT"), shareholder);
  EXPECT_EQ(split.request.field("WTACCOUNTTYPE"), "SZACCOUNT");
  EXPECT_EQ(split.request.field("CommBatchEntrustInfo"), "1");
  EXPECT_EQ(form->CurStockCode(), "") << "cleared after the order";

  // Splitting 1000 mother shares leaves 20000 - 1000 = 19000, shown as 1.90万, and gives half of
  // the 1000, 500, to each sub-code.
  EXPECT_EQ(ask(*form, "150100"), "1.90万");
  EXPECT_EQ(ask(*form, "150101"), "500");
  EXPECT_EQ(ask(*form, "150102"), "500");

  // The order cleared the form and the checks above left it on 150102, so the mother code is asked
  // for again. A merge is also entered under the mother code: 1000 takes 500 from each sub-code
  // and brings the mother shares back to 19000 + 1000 = 20000.
  ask(*form, "150100");
  form->qzrTradeTable()->setEditorText("1000", std::nullopt, kFundFCQuantity, false);
  // Entry 0 is the split and entry 1 the merge.
  std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTradeTable()->getViewWithTag(kFundFCDirection))->setSelectindex(1);
  EXPECT_NE(confirm([&] { return form->CheckInput(); }, 110).find("合并委托已提交"), std::string::npos);
  EXPECT_EQ(requestsOf(110).back().request.field("Direction"), "}");
  EXPECT_EQ(ask(*form, "150100"), "2.00万") << "20000 mother shares after";
  EXPECT_EQ(ask(*form, "150101"), "0");
  EXPECT_EQ(held("150101"), 0);
  EXPECT_EQ(held("150102"), 0);
}

TEST_P(SplitCashSimTest, ACashProductSignedChangedAndEndedShowsIn4027) {
  ASSERT_TRUE(logInThroughGate(4027));
  // The steps build on each other and must run in this order: the change needs the signing, and
  // the end removes what the first two left. The minimum is sent as typed, 5000, but listed with
  // two decimals, 5000.00.
  const struct {
    int32_t type;
    const char* low;
    const char* message;
    const char* operation;
    Rows rows;  // code, name and minimum of the 4027 rows
  } steps[] = {
      {0, "5000", "现金产品000009签约成功", "A", {{"000009", "青岚货币A", "5000.00"}}},
      {1, "8000", "最低保留金额已设置为8000.00", "U", {{"000009", "青岚货币A", "8000.00"}}},
      {2, "8000", "现金产品000009已解约", "D", {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.operation);
    auto page = cashPage(s.type, s.low);
    ASSERT_TRUE(page);
    auto form = page->pFundTradeZH();
    ASSERT_TRUE(form);
    EXPECT_EQ(label(*form, kFundAgreeCustomer), simulator.tradeBook().customer(kSimFundAccount)->userName);
    EXPECT_EQ(label(*form, kFundAgreeAccount), kSimFundAccount);
    if (s.type == 0) EXPECT_FALSE(shot("fund_cash_sign_" + device() + ".png").empty());
    EXPECT_EQ(confirm([&] { return form->CheckInput(); }, 555), s.message);
    const auto sent = requestsOf(555).back().request;
    EXPECT_EQ(sent.field("JJDJGSDM"), "80");
    EXPECT_EQ(sent.field("LOWAMT"), s.low);
    EXPECT_EQ(sent.field("FUNDCODE"), "000009");
    EXPECT_EQ(sent.field("MOBILETELPHONE"), "13800000001");
    EXPECT_EQ(sent.field("JJEMAIL"), "zhang@example.com");
    EXPECT_EQ(sent.field("OPERATION"), s.operation);
    Rows shown;
    // Keeps columns 0, 1 and 3 to match the expected rows; the size check guards the access to the
    // fourth cell.
    for (const auto& row : listed(4027))
      if (row.size() > 3) shown.push_back({row[0], row[1], row[3]});
    EXPECT_EQ(shown, s.rows);
    if (s.type == 0) {
      // The signing list of its own view shows the same row.
      auto host = std::make_shared<CashProdHost>();
      current()->pushViewController(host, false);
      // Done in the signing step, while exactly one product is listed. The wait for one row covers
      // both the list's own request and its answer.
      ASSERT_TRUE(pumpUntil([&] { return host->list && host->list->pGridView()->ayData().size() == 1; }));
      EXPECT_EQ(host->list->pGridView()->ayData()[0]->at(3)->text, "5000.00");
      EXPECT_FALSE(shot("fund_cash_list_" + device() + ".png").empty());
    }
  }
}

TEST_P(SplitCashSimTest, ATimedTransferOfTheDefaultProductShowsIn4030UntilEnded) {
  ASSERT_TRUE(logInThroughGate(4030));
  // Type 0 signs the transfer and type 1 ends it, so the second round depends on the first.
  for (int32_t type : {0, 1}) {
    SCOPED_TRACE(type);
    auto page = push<QZRFundSearchPlansTransVC>("QZRFundSearchPlansTransVC", [type](auto& p) { p.setNType(type); });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->qzrTitleView()->nsTitle(), type == 0 ? "定时定额转账参与签约" : "定时定额转账参与解约");
    auto form = page->pFundTrade();
    ASSERT_TRUE(form);
    EXPECT_EQ(label(*form, kFundAgreeCompany), "上海登记");
    // The list of days starts at 1, so index 27 is the 28th, which is what SENDDAY and the 4030
    // row must show.
    std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTradeTable()->getViewWithTag(kFundTransDay))->setSelectindex(27);
    form->qzrTradeTable()->setEditorText("2000", std::nullopt, kFundTransAmount, false);
    if (type == 0) EXPECT_FALSE(shot("fund_timed_transfer_" + device() + ".png").empty());
    EXPECT_EQ(confirm([&] { return form->CheckInput(); }, 557),
              type == 0 ? "定时定额转账签约成功,每月28日转账" : "定时定额转账已解约");
    const auto sent = requestsOf(557).back().request;
    // The company is sent as its code, while the form's label and the 4030 row show its name.
    EXPECT_EQ(sent.field("JJDJGSDM"), "19");
    EXPECT_EQ(sent.field("FUNDCODE"), QZRFundSearchPlansTransView::kDefaultCode);
    EXPECT_EQ(sent.field("VOLUME"), "2000");
    EXPECT_EQ(sent.field("SENDDAY"), "28");
    EXPECT_EQ(sent.field("OPERATION"), type == 0 ? "A" : "D");
    const Rows rows = listed(4030);
    if (type == 0) {
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0][0], QZRFundSearchPlansTransView::kDefaultCode);
      EXPECT_EQ(rows[0][3], "上海登记");
      EXPECT_EQ(rows[0][4], "2000.00");
      EXPECT_EQ(rows[0][5], "28");
    } else {
      // After the end the query must come back without rows; a page that did not open would give
      // the marker row and fail here.
      EXPECT_TRUE(rows.empty());
    }
  }
}

// The suffix names each run by its device instead of by index; googletest requires these names to
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Devices, SplitCashSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
