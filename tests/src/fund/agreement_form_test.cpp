// The cash-product signing and timed fixed-amount transfer pages and forms, made by class
// name as a caller would: titles and OPERATION by kind (the transfer's kind 1 titled for the
// end it sends), the product and session labels (the definition's text without a session),
// the timed transfer's default product for empty fields and its 28 days, the checks in their
// order, the confirmations and the orders' fields; the tablet form at 3/5 of the width.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_jy_login_info.h"
#include "exchange_fixture.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "fund/qzr_fund_agreement_view_controller.h"
#include "fund/qzr_fund_cash_prod_sign_view.h"
#include "fund/qzr_fund_search_plans_trans_view.h"
#include "platform/ui/navigation_controller.h"

namespace {

using fundtest::ExchangeTest;
using fundtest::Strings;
using Fields = std::map<std::string, std::string>;

// The order's own fields: without the trading header's account of the current session.
Fields orderFields(const qzrtest::SentRequest& request) {
  // The account is taken out by its key, and erasing a key that is absent does nothing, so the
  // result can be compared whole with a literal map.
  Fields fields = fundtest::ownFields(request);
  fields.erase("Account");
  return fields;
}

// Shares the path the tests take: make a page by its class name, fill it, push it, then work on
// its form. Tests that open several pages pop each one at the end of its pass, so the next is
// pushed from the same place.
class AgreementFormTest : public ExchangeTest {
protected:
  // The session is added before it is selected, because the index has to point at an entry. Index
  // 0 is the new session only while the list for kind 0 was empty.
  void logInSession() {
    auto session = std::make_shared<qzrJYLoginInfo>();
    session->setNsUserName("张三");
    session->setNsAccount("10880001");
    qzrJYLoginInfo::sessionsOfKind(0).push_back(session);
    qzrJYLoginInfo::setCurrentIndex(0, 0);
  }
  // Makes the page by its class name, lets `set` fill it and pushes it.
  template <class Page>
  std::shared_ptr<Page> open(const char* className, const std::function<void(Page&)>& set) {
    // The result is null both for a name that makes nothing and for a page of another class.
    // EXPECT_TRUE records the failure without leaving, so null is returned and the caller has to
    // check it before use.
    auto page = std::dynamic_pointer_cast<Page>(qzrmsg::createPage(className));
    EXPECT_TRUE(page) << className;
    if (!page) return nullptr;
    set(*page);
    // The push is not animated and the main loop is drained, so work queued by the push is done
    // before the caller reads the form.
    current()->pushViewController(page, false);
    sys::MainLoop::shared().drain();
    return page;
  }
  // Fills each field that the form checks, so a test of one check only has to empty that one
  // field. The kind is the only thing that varies.
  std::shared_ptr<QZRFundCashProdSignViewController> openCash(int32_t type) {
    return open<QZRFundCashProdSignViewController>("QZRFundCashProdSignViewController", [type](auto& p) {
      p.setNsCode("000009");
      p.setNsCodeName("青岚货币A");
      p.setNsGSDM("80");
      p.setNsGSMC("青岚基金");
      p.setNsPhone("13800000001");
      p.setNsEmail("zhang@example.com");
      p.setNsLowmat("5000");
      p.setNType(type);
    });
  }
  // With `product` false the four product fields are left unset and the form has to supply its
  // own. The amount is not filled in either case, so a test that wants an order types it first.
  std::shared_ptr<QZRFundSearchPlansTransVC> openTransfer(int32_t type, bool product = true) {
    return open<QZRFundSearchPlansTransVC>("QZRFundSearchPlansTransVC", [type, product](auto& p) {
      if (product) {
        p.setNsCode("000009");
        p.setNsCodeName("青岚货币A");
        p.setNsGSDM("80");
        p.setNsGSMC("青岚基金");
      }
      p.setNType(type);
    });
  }
  // Finds the button by its tag and hands it to the form's handler, with no touch involved.
  // ASSERT_TRUE leaves only this helper when it fails, not the test that called it, so the checks
  // after the call still run.
  void confirm(qzrFundAgreementView& form) {
    auto ok = std::dynamic_pointer_cast<qzrUIButton>(form.qzrTradeTable()->getViewWithTag(kFundAgreeOk));
    ASSERT_TRUE(ok);
    form.OnButtonClick(*ok);
  }
};

TEST_F(AgreementFormTest, CashProductTitleAndOperationByKind) {
  logInSession();
  // Kind 5 stands for values beyond the known ones: it gives the same title and operation as 2, so
  // ending the contract is the fallback, not signing.
  const struct {
    int32_t type;
    const char* title;
    const char* operation;
  } cases[] = {{0, "现金产品账户签约", "A"}, {1, "最低留存金设置", "U"}, {2, "现金产品账户解约", "D"}, {5, "现金产品账户解约", "D"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto page = openCash(c.type);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->qzrTitleView()->nsTitle(), c.title);
    EXPECT_EQ(page->qzrTitleView()->nType(), 257);
    auto form = page->pFundTradeZH();
    ASSERT_TRUE(form);
    EXPECT_EQ(labelOf(*form, kFundAgreeCode), "000009");
    EXPECT_EQ(labelOf(*form, kFundAgreeName), "青岚货币A");
    EXPECT_EQ(labelOf(*form, kFundAgreeCompany), "青岚基金");
    EXPECT_EQ(labelOf(*form, kFundAgreeCustomer), "张三");
    EXPECT_EQ(labelOf(*form, kFundAgreeAccount), "10880001");
    EXPECT_EQ(editorOf(*form, kFundCashPhone), "13800000001");
    EXPECT_EQ(editorOf(*form, kFundCashEmail), "zhang@example.com");
    EXPECT_EQ(editorOf(*form, kFundCashLowmat), "5000");
    // Drops the requests sent while the page opened and in earlier passes, so the order found
    // below can only come from this confirmation.
    link_->clear();
    confirm(*form);
    // The question repeats the editors and labels as they stand. The customer's name is shown on
    // the form but is not part of it.
    EXPECT_EQ(shownMessage(), "基金代码:000009\r\n基金名称:青岚货币A\r\n基金公司:青岚基金\r\n资金账号:10880001\r\n"
                              "手机号码:13800000001\r\n电子邮箱:zhang@example.com\r\n最低保存金额:5000\r\n\r\n");
    EXPECT_EQ(shownMessageTitle(), "系统提示");
    // Button 0 accepts the question, and only then is the order sent.
    answerMessage(0);
    auto order = link_->last("555");
    ASSERT_TRUE(order);
    // The maps are compared whole, so a missing field fails as well as an extra one. Only
    // OPERATION differs between the kinds; the minimum and the contact data go along even when the
    // contract ends.
    EXPECT_EQ(orderFields(*order), (Fields{{"JJDJGSDM", "80"},
                                                   {"LOWAMT", "5000"},
                                                   {"FUNDCODE", "000009"},
                                                   {"MOBILETELPHONE", "13800000001"},
                                                   {"JJEMAIL", "zhang@example.com"},
                                                   {"OPERATION", c.operation}}));
    link_->answerNow(*order, {{"ErrorNo", "0"}, {"ErrorMessage", "现金产品000009签约成功"}});
    EXPECT_EQ(shownMessage(), "现金产品000009签约成功");
    answerMessage(0);
    EXPECT_EQ(editorOf(*form, kFundCashLowmat), "5000") << "the answer changes nothing else";
    current()->popViewControllerAnimated(false);
  }
}

TEST_F(AgreementFormTest, CashProductChecksInTheirOrder) {
  // Kind 2 ends the contract and yet goes through the same checks as signing, the minimum amount
  // included.
  for (int32_t type : {0, 2}) {
    SCOPED_TRACE(type);
    auto page = openCash(type);
    auto form = page->pFundTradeZH();
    auto table = form->qzrTradeTable();
    // The steps build on each other: each one first restores what the step before emptied and then
    // empties the next field. One field is wrong at a time, so the message tells which check
    // refused. Run alone or in another order, a step would leave an earlier field empty and get
    // that field's message.
    struct Step {
      const char* name;
      std::function<void()> change;
      const char* message;
    } steps[] = {
        {"no code", [&] { table->setLabelText("", kFundAgreeCode); }, "基金代码不能为空！"},
        {"no company",
         [&] {
           table->setLabelText("000009", kFundAgreeCode);
           form->setNsGSDM("");
         },
         "基金公司代码数据不正确！"},
        {"no mobile",
         [&] {
           form->setNsGSDM("80");
           table->setEditorText("", std::nullopt, kFundCashPhone, false);
         },
         "手机号码不能为空！"},
        {"no e-mail, also when ending",
         [&] {
           table->setEditorText("13800000001", std::nullopt, kFundCashPhone, false);
           table->setEditorText("", std::nullopt, kFundCashEmail, false);
         },
         "电子邮箱不能为空！"},
        {"no minimum",
         [&] {
           table->setEditorText("a@b.c", std::nullopt, kFundCashEmail, false);
           table->setEditorText("", std::nullopt, kFundCashLowmat, false);
         },
         "最低保存金额不能为空！"},
    };
    // Cleared after the page has opened, so that the empty list at the end speaks for the checks
    // alone.
    link_->clear();
    for (const auto& s : steps) {
      SCOPED_TRACE(s.name);
      s.change();
      EXPECT_FALSE(form->CheckInput());
      EXPECT_EQ(shownMessage(), s.message);
      // Closes the message, so the next step reads its own text and not this one.
      answerMessage(0);
    }
    EXPECT_TRUE(link_->sent().empty());
    current()->popViewControllerAnimated(false);
  }
}

TEST_F(AgreementFormTest, WithoutAnOrdinarySessionTheLabelsKeepTheDefinitionsText) {
  // Comes before the page is made, because a session still logged in would fill the two labels.
  qzrJYLoginInfo::clearAllLogins();
  auto page = openCash(0);
  auto form = page->pFundTradeZH();
  const std::string account = labelOf(*form, kFundAgreeAccount);
  EXPECT_EQ(labelOf(*form, kFundAgreeCustomer), "--");
  EXPECT_EQ(account, "--");
  // The check passes with "--" as the account: the placeholder is not treated as empty, and it
  // goes into the question as it stands.
  ASSERT_TRUE(form->CheckInput());
  EXPECT_NE(shownMessage().find("资金账号:" + account + "\r\n"), std::string::npos);
  // Button 1 declines, so no order leaves without a session.
  answerMessage(1);
}

TEST_F(AgreementFormTest, TimedTransferTitlesOperationsAndDays) {
  logInSession();
  // Here 1 already ends the contract, where the cash form uses 2, and there is no kind that
  // changes one. Kind 5 again shows that other values fall back to ending.
  const struct {
    int32_t type;
    const char* title;
    const char* operation;
  } cases[] = {{0, "定时定额转账参与签约", "A"}, {1, "定时定额转账参与解约", "D"}, {5, "定时定额转账参与解约", "D"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto page = openTransfer(c.type);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->qzrTitleView()->nsTitle(), c.title);
    auto form = page->pFundTrade();
    ASSERT_TRUE(form);
    EXPECT_EQ(labelOf(*form, kFundAgreeCompany), "青岚基金") << "the caller's product";
    // The expected entries are plain numbers as text, from "1" to "28", with no leading zero.
    Strings days;
    for (int d = 1; d <= 28; ++d) days.push_back(std::to_string(d));
    EXPECT_EQ(entriesOf(*form, kFundTransDay), days) << "the days stop at 28";
    EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundTransDay), 0);
    // The index counts from 0 and the days from 1, so index 14 picks the entry "15", which the
    // question and SENDDAY both show.
    listOf(*form, kFundTransDay)->setSelectindex(14);
    form->qzrTradeTable()->setEditorText("2000", std::nullopt, kFundTransAmount, false);
    link_->clear();
    confirm(*form);
    EXPECT_EQ(shownMessage(), "基金代码:000009\r\n基金名称:青岚货币A\r\n基金公司:青岚基金\r\n资金账号:10880001\r\n"
                              "参与金额:2000\r\n参与日期:15\r\n\r\n");
    answerMessage(0);
    auto order = link_->last("557");
    ASSERT_TRUE(order);
    // SENDDAY carries the chosen entry's text and not its index, and the amount travels as VOLUME.
    EXPECT_EQ(orderFields(*order), (Fields{{"JJDJGSDM", "80"},
                                                   {"VOLUME", "2000"},
                                                   {"FUNDCODE", "000009"},
                                                   {"SENDDAY", "15"},
                                                   {"OPERATION", c.operation}}));
    current()->popViewControllerAnimated(false);
  }
}

TEST_F(AgreementFormTest, TimedTransferDefaultProductOnlyForEmptyFields) {
  // With false, no product field is given, so code, name and company all come from the defaults.
  auto page = openTransfer(0, false);
  auto form = page->pFundTrade();
  EXPECT_EQ(labelOf(*form, kFundAgreeCode), QZRFundSearchPlansTransView::kDefaultCode);
  EXPECT_EQ(labelOf(*form, kFundAgreeName), QZRFundSearchPlansTransView::kDefaultName);
  EXPECT_EQ(labelOf(*form, kFundAgreeCompany), "上海登记");
  form->qzrTradeTable()->setEditorText("100", std::nullopt, kFundTransAmount, false);
  ASSERT_TRUE(form->CheckInput());
  answerMessage(0);
  auto order = link_->last("557");
  ASSERT_TRUE(order);
  // The company code has a default of its own, sent with the order although the label shows only
  // the company's name.
  EXPECT_EQ(order->field("JJDJGSDM"), "19");
  EXPECT_EQ(order->field("FUNDCODE"), QZRFundSearchPlansTransView::kDefaultCode);
  current()->popViewControllerAnimated(false);

  // The configured product, and a caller's field kept where given.
  setConfig(sys::Value{{"TransferFundCode", "519801"}, {"TransferFundName", "添利二号"}});
  // Only the company's name is given. The code and name come from the configuration set just
  // before, the company code stays at its default "19", and the given name is kept: each field is
  // decided for itself.
  page = open<QZRFundSearchPlansTransVC>("QZRFundSearchPlansTransVC", [](auto& p) { p.setNsGSMC("青岚登记"); });
  form = page->pFundTrade();
  EXPECT_EQ(labelOf(*form, kFundAgreeCode), "519801");
  EXPECT_EQ(labelOf(*form, kFundAgreeName), "添利二号");
  EXPECT_EQ(labelOf(*form, kFundAgreeCompany), "青岚登记");
  EXPECT_EQ(form->nsGSDM(), "19");
}

TEST_F(AgreementFormTest, TimedTransferChecksInTheirOrder) {
  auto page = openTransfer(0);
  auto form = page->pFundTrade();
  auto table = form->qzrTradeTable();
  // The steps build on each other as in the cash form's test. The one for the amount only puts the
  // company code back, because openTransfer() never fills the amount. The one for the day then has
  // to type it, or the amount would still be refused first.
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* message;
  } steps[] = {
      {"no code", [&] { table->setLabelText("", kFundAgreeCode); }, "基金代码不能为空！"},
      {"no company",
       [&] {
         table->setLabelText("000009", kFundAgreeCode);
         form->setNsGSDM("");
       },
       "基金公司代码数据不正确！"},
      {"no amount", [&] { form->setNsGSDM("80"); }, "参与金额不能为空！"},
      {"no day",
       [&] {
         table->setEditorText("100", std::nullopt, kFundTransAmount, false);
         // Index -1 leaves the list without a selection. A new form has its first day selected, so
         // the day check cannot be reached by simply leaving the list alone.
         table->setComBoxData(std::nullopt, std::nullopt, -1, kFundTransDay);
       },
       "日期错误！"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    EXPECT_FALSE(form->CheckInput());
    EXPECT_EQ(shownMessage(), s.message);
    answerMessage(0);
  }
}

TEST_F(AgreementFormTest, PhonePagesStayUpright) {
  // The pages are made but not pushed: the answer about turning has to be right without a form on
  // screen.
  for (const char* className : {"QZRFundCashProdSignViewController", "QZRFundSearchPlansTransVC", "qzrUIFundCFVC"}) {
    SCOPED_TRACE(className);
    auto page = qzrmsg::createPage(className);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
  }
}

TEST_F(AgreementFormTest, TheTabletFormTakesThreeFifthsOfTheWidthAndTurns) {
  // The device is switched before the page is made, so the form is laid out for a tablet from the
  // start.
  usePad(true);
  auto page = openCash(0);
  auto form = page->pFundTradeZH();
  ASSERT_TRUE(form);
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  const double width = form->bounds().size.width;
  // The table is centred: in a form 1000 wide it takes 600 and starts at 200, which leaves 200 on
  // its right as well.
  EXPECT_DOUBLE_EQ(form->qzrTradeTable()->frame().size.width, width * 0.6);
  EXPECT_DOUBLE_EQ(form->qzrTradeTable()->frame().origin.x, width * 0.2);
}

}  // namespace
