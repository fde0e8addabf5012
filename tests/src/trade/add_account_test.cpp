// The add-account page and form on a fake trading link with fixed metrics: the lists asked
// for on the first layout (200, then 201 for the first company), the company filter by the
// credit branch code and the login type, the account-type pairs, the communication-password
// row, a company choice, the four input checks, the 208 request and its answer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/bars.h"
#include "platform/ui/segmented_control.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_add_account_view.h"
#include "trade/qzr_ui_add_account_view_controller.h"

namespace {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// Three code and name pairs, a line break after each. The order matters: index 0 is the default
// type, and the 208 test chooses index 1, RZRQZJACCOUNT.
constexpr const char* kAddAccountTypes = "ZJACCOUNT|资金账号|\r\nRZRQZJACCOUNT|信用资金账号|\r\nXY|融资融券|\r\n";

// Drives the real page and form while a double on the shared trading link holds back the requests.
// Nothing is answered until a test calls one of the answer helpers, so the state between a request
// and its answer can be checked.
class AddAccountTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    // Fixed metrics keep text sizes, and the layout that depends on them, the same on every
    // machine. They are installed before a page is laid out.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  // The double is taken off the shared link first, then the font metrics, and the base fixture is
  // torn down last.
  void TearDown() override {
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  // Call this after setConfig and before the company list is answered, as the filter test does;
  // the filter uses the code when that answer comes in.
  void useCreditCode(const std::string& code) { QZRCSystermConfig::getShareClass()->setSRZRQYYBCode(code); }

  // Opens the page through the hub (10403) with a login type.
  std::shared_ptr<qzrUIAddAccountViewController> open(int64_t loginType = 0) {
    QZRUIBaseVCMsg::OnMsg(10403);
    auto pages = shownPagesOf<qzrUIAddAccountViewController>();
    if (pages.empty()) return nullptr;
    auto page = pages.back();
    // Page and form each hold a login type, so both are set. The first request may already be out
    // by then, but its answer is not, and that is when the type filters the companies.
    if (loginType != 0) {
      page->setNLoginType(loginType);
      page->pAddAccountView()->setNLoginType(loginType);
    }
    return page;
  }
  // Answers the latest request with this action. If there is none, the ASSERT ends this helper and
  // the test goes on without an answer.
  void answer(const char* action, AnswerFields fields) {
    auto request = link_->last(action);
    ASSERT_TRUE(request) << action;
    link_->answerNow(*request, fields);
  }
  void answerCompanies(const std::string& grid) { answer("200", {{"ErrorNo", "0"}, {"Grid", grid}}); }
  // Of the four grid rows two are usable: the second has no code and the last has no name column,
  // so 0001 and 0002 remain. The flag becomes ComPassword, which decides whether the
  // communication-password row is shown.
  void answerBranches(const std::string& flag, const std::string& types = kAddAccountTypes) {
    answer("201", {{"ErrorNo", "0"},
                   {"ComPassword", flag},
                   {"Grid", "0001|上海营业部|\r\n|无代码|\r\n0002|深圳营业部|\r\n0003|"},
                   {"accounttype", types}});
  }
  // Returns what the drop list shows, which can differ from the entries the form holds. A missing
  // control or an unset value list gives an empty result. The name hides HubTest::shownOf, so that
  // one has to be called with its class name.
  static Strings shownOf(qzrAddAccountView& form, int64_t tag) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(tag));
    return list && list->ayValue ? *list->ayValue : Strings{};
  }
  static std::vector<std::string> codes(const std::vector<qzrAddAccountView::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.code);
    return out;
  }
  // A row can be hidden through a view around the control, so each parent up to the table is
  // looked at. Without a control the loop does not run and the answer is false.
  static bool rowShown(qzrAddAccountView& form, int64_t tag) {
    auto control = form.qzrTableView()->getViewWithTag(tag);
    for (ui::View* v = control.get(); v && v != form.qzrTableView().get(); v = v->superview())
      if (v->isHidden()) return false;
    return control != nullptr;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

TEST_F(AddAccountTest, PageAndFirstLayoutAskForCompaniesThenTheFirstCompany) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    setConfig(sys::Value::object());
    // Drops the requests of the previous pass, so that the count below covers this page alone.
    link_->clear();
    auto page = open();
    ASSERT_TRUE(page);
    auto form = page->pAddAccountView();
    ASSERT_TRUE(form);
    EXPECT_EQ(page->nsTitle(), "账号管理");
    EXPECT_EQ(page->qzrTitleView()->nType(), pad ? 4096 : 257);
    EXPECT_EQ(page->qzrTitleView()->bHasCloseBtn(), pad);
    EXPECT_FALSE(page->toolBar()) << "no bottom tool bar";
    EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    // The bar with the segmented control, then the form (inset on a tablet).
    const double w = form->bounds().size.width;
    EXPECT_EQ(form->pView()->frame(), gfx::Rect(0, 0, w, 44));
    EXPECT_EQ(form->segmentControl()->frame(), gfx::Rect((w - 200) / 2, 5, 200, 33));
    // Segment 1 stands for this page; segment 0 is the login segment, which closes it.
    EXPECT_EQ(form->segmentControl()->selectedSegmentIndex(), 1);
    EXPECT_EQ(form->qzrTableView()->frame().origin.y, pad ? 49 : 44);
    EXPECT_EQ(form->qzrTableView()->frame().origin.x, pad ? 20 : 0);

    auto companies = link_->last("200");
    ASSERT_TRUE(companies);
    // The company list is the single request so far. The branches wait for its answer, because
    // their request needs a company code.
    EXPECT_EQ(link_->sent().size(), 1u);
    // Request numbers are tied to the form: 1 for the companies and 2 for the branches, which come
    // second.
    EXPECT_EQ(companies->reqno(), qzrMakeReqno(*form, 1));
    answerCompanies("QZR|示例证券|\r\nXYZ|另一家|");
    auto branches = link_->last("201");
    ASSERT_TRUE(branches);
    EXPECT_EQ(branches->field("YybCode"), "QZR");
    EXPECT_EQ(branches->reqno(), qzrMakeReqno(*form, 2));
    EXPECT_EQ(shownOf(*form, kQzrAddAccountCompany), (Strings{"示例证券", "另一家"}));
    EXPECT_EQ(form->qzrTableView()->getComBoxSelctedIndex(kQzrAddAccountCompany), 0);
    answerBranches("0");
    EXPECT_EQ(codes(form->ayYYB()), (Strings{"0001", "0002"})) << "rows without a code or a name column left out";
    EXPECT_EQ(shownOf(*form, kQzrAddAccountBranch), (Strings{"上海营业部", "深圳营业部"}));
    EXPECT_EQ(form->nYYBIndex(), 0);
    EXPECT_EQ(codes(form->ayType()), (Strings{"ZJACCOUNT", "RZRQZJACCOUNT", "XY"}));
    EXPECT_EQ(form->nTypeIndex(), 0);
  }
}

// An empty credit code keeps all usable companies. With code 0001, login type 0 leaves that
// company out, type 1 keeps nothing else, and type 2 does not filter. Code xyz finds XYZ, so the
// comparison ignores case.
TEST_F(AddAccountTest, CompanyFilterByCreditCodeAndLoginType) {
  struct Case {
    const char* creditCode;
    int64_t loginType;
    Strings kept;
  } cases[] = {
      {"", 0, {"QZR", "0001", "XYZ"}},  {"", 1, {"QZR", "0001", "XYZ"}},     {"", 2, {"QZR", "0001", "XYZ"}},
      {"0001", 0, {"QZR", "XYZ"}},       {"0001", 1, {"0001"}},               {"0001", 2, {"QZR", "0001", "XYZ"}},
      {"xyz", 1, {"XYZ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "credit code '" << c.creditCode << "' login type " << c.loginType);
    useDevice(false);
    setConfig(sys::Value::object());
    useCreditCode(c.creditCode);
    link_->clear();
    auto page = open(c.loginType);
    ASSERT_TRUE(page);
    // Two of the five rows are dropped whatever the filter: one has no code, and ONLY has no name.
    answerCompanies("QZR|示例证券|\r\n0001|信用|\r\n|没有代码|\r\nONLY|\r\nXYZ|另一家|");
    EXPECT_EQ(codes(page->pAddAccountView()->ayZQGS()), c.kept);
    // The branches are asked for the first company that is kept, not the first one received: for
    // code 0001 and type 1 that is 0001 and not QZR.
    EXPECT_EQ(link_->last("201")->field("YybCode"), c.kept.front());
  }
}

TEST_F(AddAccountTest, NoUsableCompanyLeavesTheListButAsksNothing) {
  auto page = open();
  ASSERT_TRUE(page);
  auto form = page->pAddAccountView();
  answerCompanies("QZR|示例证券|");
  answerBranches("0");
  // Sends a new 200 request, which the next answer needs; the first one has already been answered.
  form->OnRefreshData();
  answerCompanies("|没有代码|");
  EXPECT_TRUE(form->ayZQGS().empty());
  EXPECT_EQ(shownOf(*form, kQzrAddAccountCompany), Strings{"示例证券"}) << "the drop list keeps what it showed";
  // Clearing the record leaves OnLoadYYB as the one possible sender. With no company held there is
  // no code to ask with, so it sends nothing, although the drop list still shows a name.
  link_->clear();
  form->OnLoadYYB();
  EXPECT_TRUE(link_->sent().empty());
}

// The text is read as code and name in turn, with or without line breaks, and a code left without
// a name is dropped, as C is in the first case. Login type 1 keeps rzrqZJ and XY but not ZJACCOUNT
// or RZ, while type 2 keeps both of its entries.
TEST_F(AddAccountTest, AccountTypePairsAndTheCreditFilter) {
  struct Case {
    int64_t loginType;
    const char* text;
    Strings codes;
  } cases[] = {
      {0, "A|甲|B|乙|C", {"A", "B"}},
      {0, "A|甲|\r\nB|乙|\r\n", {"A", "B"}},
      {1, "ZJACCOUNT|资金账号|rzrqZJ|信用|XY|融资融券|RZ|融资|", {"rzrqZJ", "XY"}},
      {2, "ZJACCOUNT|资金账号|rzrqZJ|信用|", {"ZJACCOUNT", "rzrqZJ"}},
      {0, "SOLO", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.loginType << " '" << c.text << "'");
    useDevice(false);
    setConfig(sys::Value::object());
    link_->clear();
    auto page = open(c.loginType);
    ASSERT_TRUE(page);
    answerCompanies("QZR|示例证券|\r\n0001|信用|");
    answerBranches("0", c.text);
    EXPECT_EQ(codes(page->pAddAccountView()->ayType()), c.codes);
    // Index -1 marks an empty type list, which AddAccount turns down; otherwise the first type is
    // chosen.
    EXPECT_EQ(page->pAddAccountView()->nTypeIndex(), c.codes.empty() ? -1 : 0);
  }
}

// The form is rebuilt when the need for the row changes, not at each answer. Flags 1 and 2 both
// ask for the row and 0 removes it.
TEST_F(AddAccountTest, CommunicationPasswordRowFollowsTheBranchAnswer) {
  auto page = open();
  auto form = page->pAddAccountView();
  answerCompanies("QZR|示例证券|");
  EXPECT_FALSE(rowShown(*form, kQzrAddAccountComPassword));
  answerBranches("1");
  EXPECT_TRUE(form->bNeedComPass());
  EXPECT_TRUE(rowShown(*form, kQzrAddAccountComPassword));
  EXPECT_EQ(shownOf(*form, kQzrAddAccountBranch), (Strings{"上海营业部", "深圳营业部"})) << "filled before the rebuild";
  // Unchanged: the lists only.
  form->qzrTableView()->setEditorText("123", std::nullopt, kQzrAddAccountNumber);
  form->OnLoadYYB();
  answerBranches("2", "A|甲|");
  EXPECT_TRUE(rowShown(*form, kQzrAddAccountComPassword));
  EXPECT_EQ(codes(form->ayType()), Strings{"A"});
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrAddAccountNumber), std::optional<std::string>("123"))
      << "no rebuild";
  form->OnLoadYYB();
  answerBranches("0");
  EXPECT_FALSE(form->bNeedComPass());
  EXPECT_FALSE(rowShown(*form, kQzrAddAccountComPassword));
}

TEST_F(AddAccountTest, ChoosingACompanyEmptiesAccountAndPasswordAndAsksForItsBranches) {
  auto page = open();
  auto form = page->pAddAccountView();
  answerCompanies("QZR|示例证券|\r\nXYZ|另一家|");
  answerBranches("0");
  form->qzrTableView()->setEditorText("10880001", std::nullopt, kQzrAddAccountNumber);
  form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrAddAccountPassword);
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrAddAccountCompany));
  ASSERT_TRUE(list);
  // Another list's choice changes nothing.
  auto branch = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrAddAccountBranch));
  // The callback is called by hand with the branch list, and the form has to tell the lists apart,
  // because a new company alone empties the inputs.
  form->qzrDroplistView_didSelectIndex(*branch, 1);
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrAddAccountNumber), std::optional<std::string>("10880001"));
  link_->clear();
  // The selection is set on the list before the callback, the state a user's choice would leave
  // behind.
  list->setSelectindex(1);
  form->qzrDroplistView_didSelectIndex(*list, 1);
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrAddAccountNumber), std::optional<std::string>(""));
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrAddAccountPassword), std::optional<std::string>(""));
  EXPECT_EQ(form->nZQGSIndex(), 1);
  ASSERT_TRUE(link_->last("201"));
  EXPECT_EQ(link_->last("201")->field("YybCode"), "XYZ");
}

TEST_F(AddAccountTest, FourChecksInOrderThen208AndItsAnswer) {
  auto page = open();
  auto form = page->pAddAccountView();
  auto editor = [&](int64_t tag, const std::string& text) { form->qzrTableView()->setEditorText(text, std::nullopt, tag); };
  // Also drops the 200 request made on opening, so the companies cannot be answered before
  // OnRefreshData asks again.
  link_->clear();
  // No branch yet.
  editor(kQzrAddAccountNumber, "50880001");
  editor(kQzrAddAccountPassword, "909090");
  // Account and password are filled in, yet the branch message appears: the branch is checked
  // first.
  form->AddAccount();
  EXPECT_EQ(shownMessage(), "营业部数据错误，请重新刷新数据!");
  answerMessage(0);
  form->OnRefreshData();
  answerCompanies("QZR|示例证券|");
  // An empty type text lets the branch check pass and leaves the type list empty, so that the last
  // of the four checks can fail.
  answerBranches("1", "");
  struct Case {
    const char* account;
    const char* password;
    const char* message;
  } cases[] = {
      {"", "", "账号数据错误，请重新输入!"},
      {"50880001", "", "密码数据错误，请重新输入!"},
      {"50880001", "909090", "账号类型数据错误，请重新刷新数据!"},
  };
  // Each case fills one more input and so meets the next check: account, password, then account
  // type. None of them may send a 208.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    editor(kQzrAddAccountNumber, c.account);
    editor(kQzrAddAccountPassword, c.password);
    link_->clear();
    form->AddAccount();
    EXPECT_EQ(shownMessage(), c.message);
    answerMessage(0);
    EXPECT_FALSE(link_->last("208"));
  }
  // Asks for the branches again to get a type list; the same flag 1 keeps the
  // communication-password row in place.
  form->OnLoadYYB();
  answerBranches("1");
  editor(kQzrAddAccountNumber, "50880001");
  editor(kQzrAddAccountPassword, "909090");
  editor(kQzrAddAccountComPassword, "1234");
  auto branch = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrAddAccountBranch));
  // The selections are changed without the callback, so the 208 must read the lists when it is
  // sent: index 1 gives 0002 and RZRQZJACCOUNT.
  branch->setSelectindex(1);
  auto types = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrAddAccountType));
  types->setSelectindex(1);
  link_->clear();
  form->AddAccount();
  EXPECT_EQ(shownMessage(), "");
  auto sent = link_->last("208");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->reqno(), qzrMakeReqno(*form, form->nqzrReqNo()));
  EXPECT_EQ(sent->field("account"), "50880001");
  EXPECT_EQ(sent->field("password"), "909090");
  EXPECT_EQ(sent->field("accounttype"), "RZRQZJACCOUNT");
  EXPECT_EQ(sent->field("yybcode"), "0002");
  EXPECT_FALSE(sent->dict.contains("YybCode")) << "the branch goes in lower case";
  EXPECT_EQ(sent->field("ComPassword"), "1234");

  link_->answerNow(*sent, {{"ErrorNo", "0"}, {"ErrorMessage", "添加账号成功"}});
  EXPECT_EQ(shownMessage(), "添加账号成功");
  // Success empties account and password, which is why both are typed again before the refusal
  // below.
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrAddAccountNumber), std::optional<std::string>(""));
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrAddAccountPassword), std::optional<std::string>(""));
  EXPECT_NE(HubTest::shownOf(*page), hubtest::Shown::None) << "the page stays";
  answerMessage(0);

  // A refusal shows the server's message and keeps the lists.
  editor(kQzrAddAccountNumber, "50880001");
  editor(kQzrAddAccountPassword, "909090");
  form->AddAccount();
  link_->answerNow(*link_->last("208"), {{"ErrorNo", "-100004"}, {"ErrorMessage", "该账号已存在"}});
  EXPECT_EQ(shownMessage(), "该账号已存在");
  // The branches are still held after the refusal, so another attempt needs no new list.
  EXPECT_EQ(codes(form->ayYYB()), (Strings{"0001", "0002"}));
}

// With flag 0 the ComPassword field is left out of the request, not sent empty. The untouched
// lists send their first entries, 0001 and ZJACCOUNT.
TEST_F(AddAccountTest, WithoutTheCommunicationPasswordRowNoComPasswordIsSent) {
  auto page = open();
  auto form = page->pAddAccountView();
  answerCompanies("QZR|示例证券|");
  answerBranches("0");
  form->qzrTableView()->setEditorText("50880001", std::nullopt, kQzrAddAccountNumber);
  form->qzrTableView()->setEditorText("909090", std::nullopt, kQzrAddAccountPassword);
  form->AddAccount();
  auto sent = link_->last("208");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("yybcode"), "0001");
  EXPECT_EQ(sent->field("accounttype"), "ZJACCOUNT");
  EXPECT_FALSE(sent->has("ComPassword"));
}

TEST_F(AddAccountTest, TheLoginSegmentClosesThePage) {
  auto page = open();
  auto form = page->pAddAccountView();
  form->segmentControl()->setSelectedSegmentIndex(0);
  // Called by hand after the index is set, because doSelect reads the chosen segment from the
  // control.
  form->doSelect(*form->segmentControl());
  EXPECT_TRUE(shownPagesOf<qzrUIAddAccountViewController>().empty());
}

}  // namespace
