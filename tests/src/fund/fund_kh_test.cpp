// The fund account opening page and form: opened by the hub with a named company (that one
// only, no list request) or without (the company list 154); the account kinds showing and
// hiding the registrar account cells while the chosen company stays; the company list's
// index check and the 50132 company filter; the checks, the confirmation and 153 with the
// registrar account (the empty text when none), emptied after the answer; the contact
// details of 187.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "fund/qzr_ui_found_hk_vc.h"
#include "fund/qzr_ui_fund_kh_view.h"
#include "fund_fixture.h"

namespace fundtest {
namespace {

class FundKHTest : public FundTest {
protected:
  std::shared_ptr<qzrUIFoundHKVC> openKH(int64_t id, sys::Param w = {}) {
    QZRUIBaseVCMsg::OnMsg(id, w, sys::Param());
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIFoundHKVC>();
    return pages.empty() ? nullptr : pages.back();
  }
  std::shared_ptr<qzrUIFundKHView> makeKH(int64_t id = 4014) {
    auto form = std::make_shared<qzrUIFundKHView>();
    form->setNMsgType(id);
    form->setFrame(gfx::Rect(0, 0, 320, 480));
    window_->addSubview(form);
    form->SetDefaultData();
    return form;
  }
  void answerCompanies(AnswerFields extra = {}) {
    AnswerFields fields = {{"ErrorNo", "0"},
                           {"JJGSDM", "0"},
                           {"JJGSMC", "1"},
                           {"Grid", "基金公司代码|基金公司名称|\r\n80|青岚基金|\r\n81|白石基金|\r\n82|青岚资管|"}};
    merge(fields, extra);
    answerLast("154", fields);
    sys::MainLoop::shared().drain();
  }
  static bool accountCellsShown(qzrUIFundKHView& form) {
    auto* cell = form.qzrTradeTable()->getCellWithFlag(qzrUIFundKHView::kAccountCells);
    return cell && !cell->isHidden();
  }
  static std::shared_ptr<qzrUIDroplistView> companyList(qzrUIFundKHView& form) {
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(kFundKHCompany));
  }
  // The rows of the company list as its pop-up shows them.
  static Strings companies(qzrUIFundKHView& form) {
    auto list = companyList(form);
    return list && list->ayValue ? *list->ayValue : Strings{};
  }
  // The company field's text and the value behind it.
  static std::pair<std::string, std::string> companyField(qzrUIFundKHView& form) {
    auto list = companyList(form);
    return list ? std::pair{list->text(), list->nsData.value_or("")} : std::pair<std::string, std::string>{};
  }
  static void choose(qzrUIFundKHView& form, int64_t tag, int64_t index) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(tag));
    ASSERT_TRUE(list);
    list->setSelectindex(index);
    form.qzrDroplistView_didSelectIndex(*list, index);
  }
};

TEST_F(FundKHTest, HubOpensThePageWithANamedCompanyOrTheList) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    link_->clear();
    auto page = openKH(4014, sys::Param("80|青岚基金|1"));
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
    EXPECT_EQ(page->nsTitle(), "基金开户");
    auto form = page->pFundKhView();
    ASSERT_TRUE(form);
    EXPECT_EQ(companies(*form), Strings{"青岚基金"});
    EXPECT_EQ(companyField(*form), (std::pair<std::string, std::string>{"青岚基金", "80"}));
    EXPECT_EQ(form->FundLabelText(kFundKHCode), "80");
    EXPECT_EQ(form->nReturn(), 1);
    EXPECT_FALSE(link_->last("154")) << "a named company needs no list";

    page = openKH(12715);
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
    auto request = link_->last("154");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("Maxcount"), "1000");
    EXPECT_EQ(request->field("StartPos"), "0");
    EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft) == pad);
  }
}

TEST_F(FundKHTest, AccountKindShowsTheRegistrarAccountAndKeepsTheCompany) {
  using Field = std::pair<std::string, std::string>;
  auto form = makeKH();
  answerCompanies();
  // The companies by name, in the field and the rows; the code beside them and behind them.
  EXPECT_EQ(companies(*form), (Strings{"青岚基金", "白石基金", "青岚资管"}));
  EXPECT_EQ(companyField(*form), (Field{"青岚基金", "80"}));
  EXPECT_EQ(form->FundLabelText(kFundKHCode), "80");
  EXPECT_FALSE(accountCellsShown(*form));
  choose(*form, kFundKHCompany, 1);
  EXPECT_EQ(companyField(*form), (Field{"白石基金", "81"}));
  EXPECT_EQ(form->FundLabelText(kFundKHCode), "81");
  choose(*form, kFundKHKind, 1);
  EXPECT_TRUE(accountCellsShown(*form));
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundKHCompany), 1);
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundKHKind), 1);
  EXPECT_EQ(companies(*form), (Strings{"青岚基金", "白石基金", "青岚资管"})) << "the rebuilt form names them again";
  EXPECT_EQ(companyField(*form), (Field{"白石基金", "81"}));
  EXPECT_EQ(form->FundLabelText(kFundKHCode), "81") << "the rebuilt form shows the code again";
  choose(*form, kFundKHKind, 0);
  EXPECT_FALSE(accountCellsShown(*form));
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundKHCompany), 1);
  choose(*form, kFundKHKind, 1);
  EXPECT_TRUE(accountCellsShown(*form)) << "shown again after hidden";
}

TEST_F(FundKHTest, CompanyListAnswers) {
  auto form = makeKH();
  answerCompanies();
  // Without an index field the message shows and the list stays.
  for (const char* missing : {"JJGSDM", "JJGSMC"}) {
    SCOPED_TRACE(missing);
    form->OnRequestData();
    answerCompanies({{missing, ""}});
    EXPECT_EQ(shownMessage(), "返回数据有误(索引错误),请重新刷新数据!");
    answerMessage(0);
    EXPECT_EQ(form->ayCompanyData().size(), 3u);
  }
  // No data rows: an empty list, the code label as it was.
  form->OnRequestData();
  answerCompanies({{"Grid", "基金公司代码|基金公司名称|"}});
  EXPECT_TRUE(form->ayCompanyData().empty());
  EXPECT_EQ(form->FundLabelText(kFundKHCode), "80");
  // Nothing to choose: the form asks for a company, before the confirmation and at its OK,
  // and sends nothing.
  link_->clear();
  expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSendKH(); }, "请选择基金公司");
  EXPECT_FALSE(link_->last("153"));
}

TEST_F(FundKHTest, The50132ListKeepsTheConfiguredCompanies) {
  QZRCSystermConfig::getShareClass()->setNsFundGSDM("81&82");
  auto form = makeKH(50132);
  answerCompanies();
  EXPECT_EQ(companies(*form), (Strings{"白石基金", "青岚资管"}));
  EXPECT_EQ(form->FundLabelText(kFundKHCode), "81");
  auto other = makeKH(4014);
  answerCompanies();
  EXPECT_EQ(companies(*other).size(), 3u) << "the filter acts for 50132 only";
}

TEST_F(FundKHTest, ConfirmSendsTheOpeningAndEmptiesTheAccount) {
  const struct {
    const char* account;
  } cases[] = {{""}, {"TA0001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    link_->clear();
    auto form = makeKH();
    answerCompanies();
    choose(*form, kFundKHCompany, 1);
    choose(*form, kFundKHKind, 1);
    form->qzrTradeTable()->setEditorText(c.account, std::nullopt, kFundKHAccount, false);
    ASSERT_TRUE(form->CheckInput());
    EXPECT_EQ(shownMessage(), "基金公司代码:81\r\n基金公司名称:白石基金\r\n\r\n");
    EXPECT_EQ(shownMessageTitle(), "基金开户");
    answerMessage(0);
    auto request = link_->last("153");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("JJDJGSDM"), "81");
    EXPECT_TRUE(request->has("JJTADM"));
    EXPECT_EQ(request->field("JJTADM"), c.account);
    answerLast("153", {{"ErrorNo", "0"}, {"ErrorMessage", "开户成功"}});
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownMessage(), "开户成功");
    answerMessage(0);
    EXPECT_EQ(form->FundEditorText(kFundKHAccount), "");
    form->removeFromSuperview();
  }
  // Cancel sends nothing; an empty company code is refused before the confirmation.
  link_->clear();
  auto form = makeKH();
  form->SetShowMSG("无代码", "", 0);
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "基金公司代码不能为空！");
  answerMessage(0);
  form->SetShowMSG("青岚基金", "80", 0);
  ASSERT_TRUE(form->CheckInput());
  answerMessage(1);
  EXPECT_FALSE(link_->last("153"));
}

TEST_F(FundKHTest, ContactDetailsFillTheFields) {
  auto form = makeKH();
  form->SendFundRequest("187", sys::Value::object());
  answerLast("187", {{"ErrorNo", "0"},
                     {"AddressIndex", "0"},
                     {"PostIndex", "1"},
                     {"TelePhoneIndex", "2"},
                     {"MobilePhoneIndex", "3"},
                     {"EmailIndex", "4"},
                     {"Grid", "地址|邮编|电话|手机|邮箱|\r\n湖滨路18号|310000||13800000001|x|"}});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(form->FundEditorText(kFundKHAddress), "湖滨路18号");
  EXPECT_EQ(form->FundEditorText(kFundKHPost), "310000");
  EXPECT_EQ(form->FundEditorText(kFundKHTelephone), "");
  EXPECT_EQ(form->FundEditorText(kFundKHMobile), "13800000001");
  EXPECT_EQ(form->nsEmail(), "JJEMAIL") << "an e-mail shorter than two characters";
}

}  // namespace
}  // namespace fundtest
