// What the screens show after a login ends, in the whole client against qzr-sim, on phone and
// tablet, with the trading and the credit login both on: the server ends one of them (heard
// by a form open on the screen, a list open on it, or the page an entry of the menu opens
// after the end), or the customer logs out. Every login ends with it, and the customer is told
// so; no form or list of a login that is off stays on the screen with its figures once the
// customer has closed the login shown (the login of the page's own kind, 融资融券登录 for the
// credit login); every entry of the menus asks for its login before it shows anything; a tab
// of the tab bar stays marked; and the phone's 退出交易 shows only while the trading login is
// on. With QZR_UI_SAMPLE_DIR set, the screen after the end and after the login was closed is
// written there.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_check_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_message_box.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "menu_walk.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "shell/qzr_ui_tool_bar_view.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "trade/qzr_add_account_view.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_login_form_base.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_login_end.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using apptest::ClientSimTest;
using apptest::MenuPath;
using apptest::MenuWalkTest;
using apptest::shownOnScreen;

// The code typed into the order forms.
constexpr const char* kCode = "600000";
// The code field of the stock and margin order forms.
constexpr int64_t kCodeField = 2000;
// Their quantity field.
constexpr int64_t kVolumeField = 2002;
// The margin order form's own send (the stock order form's is kQzrOrderSend).
constexpr int64_t kMarginOrderSend = 10000;
// The back arrow of the phone's title bars, and of the tablet's pages pushed on a tab.
constexpr gfx::Point kBackArrow{20, 42};

enum class Login { Trading, Credit };
// Where the end is met: the server ends the login while a form or a list of it is open (the
// customer's 刷新 hears it), or before the customer taps the menu entry of a list; or the
// customer logs out from the menu.
enum class Where { FormOpen, ListOpen, EntryAfter, CustomerLogsOut };

const char* nameOf(Login login) { return login == Login::Credit ? "credit" : "trading"; }
const char* nameOf(Where where) {
  switch (where) {
    case Where::FormOpen: return "form_open";
    case Where::ListOpen: return "list_open";
    case Where::EntryAfter: return "entry_after";
    case Where::CustomerLogsOut: return "customer_logs_out";
  }
  return "";
}

class LoginEndScreensSimTest : public MenuWalkTest {
protected:
  // The menu taps from the trading tab to a function of the login.
  MenuPath formPath(Login login) const {
    if (login == Login::Credit) return {{"融资融券"}, {"信用交易 > 融资买入"}};
    return {{tablet() ? "委托买入" : "买入"}};
  }
  MenuPath listPath(Login login) const {
    if (login == Login::Credit) return {{"融资融券"}, {"查询 > 查询资金"}};
    if (tablet()) return {{"查询 > 查询资金"}};
    return {{"查询"}, {"查询资金"}};
  }
  MenuPath logoutPath() const { return {{tablet() ? "退出登录" : "退出"}}; }

  // The forms and lists on the screen that show a login's figures: every shown trade view
  // serving a page, but the logins' own forms and the add-account form.
  static std::vector<std::string> loginViewsShown() {
    std::vector<std::string> shown;
    for (auto* view : shownViews<qzrBaseTradeView>()) {
      if (view->PageId() == 0 || !shownOnScreen(*view) || dynamic_cast<qzrLoginFormBase*>(view) ||
          dynamic_cast<qzrAddAccountView*>(view))
        continue;
      shown.push_back(view->className() + " " + std::to_string(view->PageId()));
    }
    return shown;
  }
  // The login page on the screen: 0 trading, 1 credit, -1 none.
  static int64_t loginShown() {
    auto page = shownPage<qzrUITradeLogindViewController>();
    return page ? page->nLoginType() : -1;
  }
  // Closes the login shown as a customer does: a tap beside the tablet's pop-over, the
  // phone's back arrow.
  void closeLogin() {
    auto page = shownPage<qzrUITradeLogindViewController>();
    if (!page) return;
    if (auto* popover = page->popoverController(); tablet() && popover && popover->isPopoverVisible()) {
      const gfx::Rect panel = popover->panelFrame();
      ui::Window* window = page->view()->window();
      ASSERT_TRUE(window);
      ui::EventInjector::tapPoint(window->convertToScreen({panel.minX() / 2, panel.midY()}));
    } else {
      ui::EventInjector::tapPoint(kBackArrow);
    }
    settle();
    ASSERT_EQ(loginShown(), -1) << "the login closed";
  }
  // The tab bar's marks: empty when exactly the selected tab is marked.
  static std::string tabMarkProblem() {
    auto bar = QZRUIToolBarView::sharedToolBarView();
    auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(qzrRootTabBarController());
    if (!bar || !tabs) return "no tab bar";
    std::string marked;
    bool selectedMarked = false;
    for (long i = 0;; ++i) {
      auto* button = dynamic_cast<qzrUISwitch*>(bar->viewWithTag(QZRUIToolBarView::kTagButton + i));
      if (!button) break;
      if (!button->checked()) continue;
      marked += " " + std::to_string(i);
      selectedMarked = selectedMarked || i == tabs->selectedIndex();
    }
    if (selectedMarked && marked == " " + std::to_string(tabs->selectedIndex())) return "";
    return "tab " + std::to_string(tabs->selectedIndex()) + " shown, marked:" + (marked.empty() ? " none" : marked);
  }
  // Whether the trading tab's grid (phone) offers 退出交易.
  bool gridOffersLogout() {
    goHome();
    openTradingTab();
    const auto menu = shownMenu();
    for (const auto& entry : apptest::entriesOf(menu))
      if (entry.step.message == 3802) return true;
    return false;
  }
  // Whether the menu on the screen (a trading grid or function list) offers the log-out.
  static bool menuOffersLogout() {
    for (const auto& entry : apptest::entriesOf(shownMenu()))
      if (entry.step.message == qzrUITradeViewController_iPad::kLogoutId) return true;
    return false;
  }
  // The tablet trading tab's word that a login is needed, when it is on the screen.
  static ui::View* loginNeededShown() {
    auto page = shownPage<qzrUITradeViewController_iPad>();
    ui::View* word = page ? page->loginNeededView() : nullptr;
    return word && shownOnScreen(*word) ? word : nullptr;
  }
  // Taps the path from the page on the screen (no login filled in).
  static bool tapPath(const MenuPath& path) {
    for (const auto& step : path) {
      if (!tapStep(step)) return false;
      settle();
    }
    return true;
  }
  // The tablet's trading page brought back by the back arrows of the pages over it, when its
  // tab is the one shown.
  static bool backToTradingPage() {
    auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(qzrRootTabBarController());
    if (!tabs || tabs->selectedIndex() != qzrTabletTradeTabIndex()) return false;
    for (int i = 0; i < 4 && !shownPage<qzrUITradeViewController_iPad>(); ++i) {
      ui::EventInjector::tapPoint(kBackArrow);
      settle();
    }
    return shownPage<qzrUITradeViewController_iPad>() != nullptr;
  }
  // Types the code into the order form on the screen, as the customer does.
  static void typeCode() {
    for (auto* form : shownViews<qzrUIVCBaseView>()) {
      auto field = form->getViewWithTag(kCodeField);
      if (!field || !tappable(*field)) continue;
      ui::EventInjector::tapView(*field);
      settle(0.3);
      ASSERT_TRUE(ui::EventInjector::typeText(kCode));
      settle();
      return;
    }
    FAIL() << "no code field on the screen";
  }
  // Lets the seconds pass one by one, each once what was under way has happened.
  static void passSeconds(int seconds) {
    for (int second = 0; second < seconds; ++second) {
      settle(1);
      qzrtest::settle();
    }
  }
  void picture(const std::string& name) const { ClientSimTest::picture("login_end", name); }

  // Both logins on, from the trading tab's entries of their forms.
  void logInBoth() {
    ASSERT_TRUE(follow(formPath(Login::Trading))) << "the trading login";
    ASSERT_TRUE(follow(formPath(Login::Credit))) << "the credit login";
    ASSERT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
    ASSERT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
    if (!tablet()) ASSERT_TRUE(gridOffersLogout()) << "退出交易 while logged in";
  }

  // The customer taps each of the menu entries of both logins: each asks for its login and
  // shows nothing of it, and the tab bar keeps a mark.
  void entriesAskForTheirLogins() {
    struct Entry {
      Login login;
      int64_t asks;
    };
    for (const Entry& entry : {Entry{Login::Trading, 0}, Entry{Login::Credit, 1}}) {
      const MenuPath path = formPath(entry.login);
      SCOPED_TRACE(apptest::describe(path));
      if (tablet() && !backToTradingPage()) {
        // The tab holding the trading functions asks first.
        EXPECT_TRUE(openTradingTab());
        EXPECT_EQ(loginShown(), 0) << "the trading tab asks for the trading login";
        closeLogin();
        EXPECT_EQ(tabMarkProblem(), "");
        return;
      }
      if (!tablet()) {
        goHome();
        ASSERT_TRUE(openTradingTab());
      }
      const bool tapped = tapPath(path);
      EXPECT_TRUE(tapped) << "the entry";
      EXPECT_EQ(loginShown(), entry.asks) << "its login asked for first";
      EXPECT_EQ(apptest::lines(loginViewsShown()), "") << "shown before the login";
      closeLogin();
      EXPECT_EQ(apptest::lines(loginViewsShown()), "") << "shown with the login closed";
      EXPECT_EQ(tabMarkProblem(), "");
    }
  }

  // Logging in again from the trading form's entry, the customer is at its order form (the
  // tablet's trading tab shows it again).
  void theEntryShowsOnceLoggedIn() {
    if (tablet() && backToTradingPage()) {
      ASSERT_TRUE(tapPath(formPath(Login::Trading)));
    } else {
      goHome();
      ASSERT_TRUE(openTradingTab());
      if (!tablet()) ASSERT_TRUE(tapPath(formPath(Login::Trading)));
    }
    ASSERT_EQ(loginShown(), 0);
    ASSERT_TRUE(passLogins());
    closeAlerts();
    EXPECT_TRUE(shownOrderForm()) << "logged in again: the order form";
    EXPECT_EQ(tabMarkProblem(), "");
    if (tablet()) {
      EXPECT_FALSE(loginNeededShown()) << "a login needed, logged in";
      EXPECT_TRUE(menuOffersLogout()) << "退出登录 with the login on";
    }
  }

  // One row of the table: both logins on, the login's page where the end meets it, the end.
  void run(Login login, Where where) {
    const std::string name = std::string(nameOf(login)) + "_" + nameOf(where);
    logInBoth();
    if (HasFatalFailure()) return;
    const bool credit = login == Login::Credit;
    switch (where) {
      case Where::FormOpen:
        ASSERT_TRUE(follow(formPath(login)));
        typeCode();
        break;
      case Where::ListOpen:
        ASSERT_TRUE(follow(listPath(login)));
        break;
      case Where::EntryAfter: {
        // The menu the list's entry is on, before the end.
        const MenuPath list = listPath(login);
        ASSERT_TRUE(follow(MenuPath(list.begin(), list.end() - 1)));
        break;
      }
      case Where::CustomerLogsOut:
        ASSERT_TRUE(follow({})) << "the trading menu";
        break;
    }
    ASSERT_EQ(loginShown(), -1);
    ASSERT_FALSE(messageShown()) << shownMessage();
    qzrtest::settle();

    if (where == Where::CustomerLogsOut) {
      ASSERT_TRUE(tapPath(logoutPath())) << "the log-out";
    } else {
      simulator.tradeBook().endLogin(credit ? apptest::kClientCreditAccount : apptest::kClientStockAccount, -207001);
      // The list asks when it opens or at 刷新; a form at 刷新, the phone's order form (which
      // has none) at its refresh tick.
      if (where == Where::EntryAfter) {
        ASSERT_TRUE(tapPath({listPath(login).back()})) << "the entry after the end";
      } else if (!tapTitled("刷新")) {
        ASSERT_TRUE(where == Where::FormOpen && !credit && !tablet()) << "no 刷新 on the screen";
      }
    }
    passSeconds(8);
    picture(name + "_ended");
    // The log-out's own words, or the server's reason, then that both logins ended.
    const std::string told = shownMessage();
    if (where == Where::CustomerLogsOut)
      EXPECT_EQ(told, kQzrBothTradeLoginsEndedText);
    else
      EXPECT_TRUE(told.find('\n') != std::string::npos && told.ends_with(kQzrBothTradeLoginsEndedText)) << told;
    // The server's reason first: for a credit page's end, of the credit login.
    if (where != Where::CustomerLogsOut) EXPECT_TRUE(told.starts_with(credit ? "融资融券登录" : "交易登录")) << told;
    closeAlerts();
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock | kQzrLoginMargin)) << "every login ended";
    if (where != Where::CustomerLogsOut) {
      EXPECT_EQ(loginShown(), credit ? 1 : 0) << "the page's own login over it";
      closeLogin();
    }
    picture(name + "_closed");
    EXPECT_EQ(apptest::lines(loginViewsShown()), "") << "shown after the end";
    EXPECT_EQ(tabMarkProblem(), "");
    if (tablet() && backToTradingPage()) {
      picture(name + "_trading_tab");
      EXPECT_TRUE(loginNeededShown()) << "the trading tab says that a login is needed";
      EXPECT_FALSE(menuOffersLogout()) << "退出登录 with no login on";
    }
    entriesAskForTheirLogins();
    if (!tablet()) EXPECT_FALSE(gridOffersLogout()) << "退出交易 with no login on";
    theEntryShowsOnceLoggedIn();
  }
};

TEST_P(LoginEndScreensSimTest, TradingLoginFormOpen) { run(Login::Trading, Where::FormOpen); }
TEST_P(LoginEndScreensSimTest, TradingLoginListOpen) { run(Login::Trading, Where::ListOpen); }
TEST_P(LoginEndScreensSimTest, TradingLoginMenuEntryAfter) { run(Login::Trading, Where::EntryAfter); }
TEST_P(LoginEndScreensSimTest, TradingLoginTheCustomerLogsOut) { run(Login::Trading, Where::CustomerLogsOut); }
TEST_P(LoginEndScreensSimTest, CreditLoginFormOpen) { run(Login::Credit, Where::FormOpen); }
TEST_P(LoginEndScreensSimTest, CreditLoginListOpen) { run(Login::Credit, Where::ListOpen); }
TEST_P(LoginEndScreensSimTest, CreditLoginMenuEntryAfter) { run(Login::Credit, Where::EntryAfter); }

// The customer's log-out of the credit account (退出信用账户) ends the credit login alone: the
// trading login's forms open without a login, 退出交易 still shows, the tab bar keeps its
// mark, and the credit login's entries ask for it.
TEST_P(LoginEndScreensSimTest, TheCreditLogOutLeavesTheTradingLoginAsItIs) {
  logInBoth();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(follow({{"融资融券"}}));
  ASSERT_TRUE(tapPath({{"退出信用账户"}}));
  EXPECT_EQ(shownMessage(), "融资融券登录已经退出！");
  closeAlerts();
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
  EXPECT_EQ(tabMarkProblem(), "");
  for (Login login : {Login::Trading, Login::Credit}) {
    SCOPED_TRACE(apptest::describe(formPath(login)));
    goHome();
    ASSERT_TRUE(openTradingTab());
    EXPECT_EQ(loginShown(), -1) << "the trading tab without a login";
    ASSERT_TRUE(tapPath(formPath(login)));
    if (login == Login::Trading) {
      EXPECT_EQ(loginShown(), -1);
      EXPECT_TRUE(shownOrderForm()) << "the order form";
    } else {
      EXPECT_EQ(loginShown(), 1) << "融资融券登录";
      closeLogin();
    }
    EXPECT_EQ(tabMarkProblem(), "");
  }
  if (!tablet()) EXPECT_TRUE(gridOffersLogout()) << "退出交易 with the trading login on";
}

// On the tablet's trading tab after the server ended the login: the content area says that a
// login is needed and its 登录 asks for the trading login; the list offers no 退出登录 (with no
// login it could only say that none is on). Logged in from there, the function the end took
// away is back, with 退出登录. The phone's grid: the rows of the table above.
TEST_P(LoginEndScreensSimTest, TheTabletTradingTabAsksForTheLoginItNeeds) {
  if (!tablet()) GTEST_SKIP() << "the phone's trading grid drops its 退出 (checked with every ending above)";
  ASSERT_TRUE(follow(formPath(Login::Trading))) << "the trading login";
  typeCode();
  EXPECT_FALSE(loginNeededShown()) << "a login needed, logged in";
  EXPECT_TRUE(menuOffersLogout()) << "退出登录 with the login on";
  simulator.tradeBook().endLogin(apptest::kClientStockAccount, -207001);
  passSeconds(8);
  ASSERT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) << "the order form's tick heard the end";
  closeAlerts();
  closeLogin();
  ASSERT_TRUE(backToTradingPage()) << "the trading tab after the end";
  picture("login_needed");
  ui::View* word = loginNeededShown();
  ASSERT_TRUE(word) << "the trading tab says that a login is needed";
  EXPECT_FALSE(menuOffersLogout()) << "退出登录 with no login on";
  EXPECT_EQ(apptest::lines(loginViewsShown()), "") << "shown with no login on";
  EXPECT_TRUE(tapTitled(qzrUITradeViewController_iPad::kLoginButtonTitle)) << "the word's 登录";
  settle();
  ASSERT_EQ(loginShown(), 0) << "the trading login asked for";
  ASSERT_TRUE(passLogins());
  closeAlerts();
  EXPECT_TRUE(shownOrderForm()) << "logged in again: the order form the end took away";
  EXPECT_FALSE(loginNeededShown()) << "a login needed, logged in";
  EXPECT_TRUE(menuOffersLogout()) << "退出登录 with the login on";
  EXPECT_EQ(tabMarkProblem(), "");
}

// A login page the customer opened before the end stays: 融资融券登录, which a link asked for
// over the trading login's order form, is still the page shown when the server ends the
// trading login (the order form's tick hears it) and the forms of the ended logins go, with
// the end's message in front of it. The trading login the return then asks for takes its
// place (on a phone the gate finds that same page and keeps it).
TEST_P(LoginEndScreensSimTest, ALoginPageOpenWhenTheLoginEndsStays) {
  ASSERT_TRUE(follow(formPath(Login::Trading))) << "the trading login";
  ASSERT_TRUE(shownOrderForm()) << "the order form";
  typeCode();
  ASSERT_FALSE(messageShown()) << shownMessage();
  // A link asks for a credit function: its login shows over the order form, which stays under
  // it and goes on asking on its tick.
  QZRUIBaseVCMsg::OnMsg(15012);
  settle();
  ASSERT_EQ(loginShown(), 1) << "融资融券登录";
  const auto login = shownPage<qzrUITradeLogindViewController>();
  simulator.tradeBook().endLogin(apptest::kClientStockAccount, -207001);
  // A fifth of a second at a time, so the screen is seen before the return to the login
  // (0.8 s after the end).
  for (int step = 0; step < 40 && QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock); ++step) settle(0.2);
  ASSERT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) << "the order form's tick heard the end within 8 s";
  settle(0.1);
  picture("login_open_ended");
  EXPECT_EQ(shownPage<qzrUITradeLogindViewController>(), login) << "the open login page went";
  EXPECT_EQ(loginShown(), 1);
  EXPECT_EQ(apptest::lines(loginViewsShown()), "") << "shown after the end";
  EXPECT_TRUE(shownMessage().starts_with("交易登录已被结束,请重新登录")) << shownMessage();
  passSeconds(2);
  closeAlerts();
  EXPECT_NE(loginShown(), -1) << "a login after the return";
  if (!tablet()) EXPECT_EQ(shownPage<qzrUITradeLogindViewController>(), login) << "the same login page";
  EXPECT_EQ(tabMarkProblem(), "");
}

// An order's confirmation is open when the login its page trades under goes off by a log-out
// (the credit account's 退出信用账户, or 退出交易, whose message reaches the client as a link's
// does while the confirmation is over the menu): the confirmation goes and the customer is
// told, in words naming that login, that it ended and the order was not sent. Its OK, when it
// comes before the client has taken the confirmation away, sends nothing and says the same
// in the words of the refusal. The trading login's words stay those of the ordinary order form;
// the credit order form's are the credit login's.
TEST_P(LoginEndScreensSimTest, AnOrderTheLoginsEndLeftUnsentIsToldInItsLoginsWords) {
  struct Case {
    const char* what;
    Login login;
    bool okAfter;  // the customer's OK comes after the login went off; else the log-out closes it
    const char* told;
  };
  const Case cases[] = {
      {"the credit log-out", Login::Credit, false, "融资融券登录已经退出！\n委托未发送"},
      {"the OK after the credit login went off", Login::Credit, true, "融资融券登录已经退出，委托未发送"},
      {"退出交易", Login::Trading, false, "交易登录已经退出！\n委托未发送"},
      {"the OK after the trading login went off", Login::Trading, true, "交易登录已经退出，委托未发送"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logInBoth();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(follow(formPath(c.login))) << "the order form";
    typeCode();
    // The order form on the screen: its quantity typed, then its send.
    qzrUIVCBaseView* fields = nullptr;
    for (auto* table : shownViews<qzrUIVCBaseView>())
      if (table->getViewWithTag(kVolumeField) && shownOnScreen(*table)) fields = table;
    ASSERT_TRUE(fields) << "the order fields";
    qzrBaseTradeView* form = nullptr;
    for (ui::View* up = fields->superview(); up && !form; up = up->superview()) form = dynamic_cast<qzrBaseTradeView*>(up);
    ASSERT_TRUE(form) << "the order form";
    auto volume = fields->getViewWithTag(kVolumeField);
    ASSERT_TRUE(volume && tappable(*volume)) << "the quantity field";
    ui::EventInjector::tapView(*volume);
    settle(0.3);
    ASSERT_TRUE(ui::EventInjector::typeText("100"));
    ASSERT_TRUE(tapRowTitle(*volume)) << "the keyboard put away";
    ui::View* send = nullptr;
    for (int64_t tag : {kQzrOrderSend, kMarginOrderSend})
      if (auto own = fields->getViewWithTag(tag); own && tappable(*own)) send = own.get();
    if (auto bar = form->pTradeToolBar(); !send && bar)
      for (ui::Button* button : bar->buttons())
        if (button && button->tag() == 6801 && tappable(*button)) send = button;
    ASSERT_TRUE(send) << "the form's send";
    ui::EventInjector::tapView(*send);
    settle(0.5);
    ASSERT_TRUE(messageShown()) << "the confirmation";
    const int action = c.login == Login::Credit ? 400 : 110;
    const std::size_t orders = requestCount(action);
    const uint64_t bit = c.login == Login::Credit ? kQzrLoginMargin : kQzrLoginStock;
    if (c.okAfter) {
      QZRUserInfoDeal::SetTradeLogState(0, bit);
      ASSERT_TRUE(answerMessage(0)) << "the confirmation's OK";
      EXPECT_EQ(shownMessage(), c.told);
    } else {
      QZRUIBaseVCMsg::OnMsg(c.login == Login::Credit ? 3999 : 3802);
      settle();
      std::vector<std::string> open;
      for (const auto& box : QZRUIMessageBox::openBoxes()) open.push_back(box->m_nsContent());
      for (const auto& shown : ui::Alerts::visible())
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(shown)) open.push_back(alert->message());
      EXPECT_NE(std::find(open.begin(), open.end(), c.told), open.end()) << apptest::lines(open);
    }
    picture(std::string("unsent_") + nameOf(c.login) + (c.okAfter ? "_ok_after_the_end" : "_log_out"));
    closeAlerts();
    if (c.okAfter) {
      passSeconds(2);
      EXPECT_EQ(loginShown(), c.login == Login::Credit ? 1 : 0) << "the page's own login follows";
      closeLogin();
    }
    passSeconds(2);
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(bit));
    EXPECT_EQ(requestCount(action), orders) << "nothing sent";
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, LoginEndScreensSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
