// The whole client as a customer meets it, in-process against qzr-sim on the virtual clock,
// for phone and tablet: the shipped configuration pointed at the simulator, the launch
// through the application delegate up to the real root with the disclaimer answered, the
// real fonts. Helpers answer boxes and alerts, take the screen back to the first tab, fill
// in the logins the gates open (the trading or credit login, then the phone verification)
// and tap what is on the screen.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app_run.h"
#include "client_run_end.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/search_bar.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_ui_sys_login_view.h"
#include "shell/qzr_ui_sys_login_view_controller.h"
#include "sim/engine/sim_mobile_login.h"
#include "sim/engine/sim_request_log.h"
#include "sim/engine/simulator.h"
#include "sim_config.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace apptest {

// The simulator's ordinary and credit customers.
inline constexpr const char* kClientStockAccount = "10880001";
inline constexpr const char* kClientStockPassword = "111111";
inline constexpr const char* kClientCreditAccount = "20880001";
inline constexpr const char* kClientCreditPassword = "333333";
inline constexpr const char* kClientMobile = "13800138000";

inline bool shownOnScreen(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() <= 0.01) return false;
  return view.window() != nullptr && !view.window()->isHidden();
}

// The view's frame on the screen.
inline gfx::Rect onScreen(const ui::View& view) {
  const gfx::Rect r = view.convertRectTo(view.bounds(), nullptr);
  ui::Window* w = view.window();
  return w ? gfx::Rect(w->convertToScreen(r.origin), r.size) : r;
}

// Whether a touch at the screen point lands on the view or inside it.
inline bool touchReaches(const ui::View& view, gfx::Point screen) {
  ui::Window* window = ui::Application::shared().windowAt(screen);
  if (!window) return false;
  ui::View* hit = window->hitTest(window->convertFromScreen(screen), nullptr);
  return hit && hit->isDescendantOf(&view);
}

// A vertical span as "top-bottom" in whole points, for failure texts.
inline std::string spanText(const gfx::Rect& r) {
  return std::to_string(static_cast<int>(r.minY())) + "-" + std::to_string(static_cast<int>(r.maxY()));
}

// The lines, each ended by a line break, for a failure text.
inline std::string lines(const std::vector<std::string>& each) {
  std::string text;
  for (const auto& line : each) text += line + "\n";
  return text;
}

// The form page around a view.
inline qzrUIVCBaseView* formAround(ui::View& view) {
  for (ui::View* v = &view; v; v = v->superview())
    if (auto* form = dynamic_cast<qzrUIVCBaseView*>(v)) return form;
  return nullptr;
}

// The shown views of a kind under the root, in tree order.
template <class View>
void collectViews(ui::View& root, std::vector<View*>& out) {
  if (root.isHidden() || root.alpha() <= 0.01) return;
  if (auto* v = dynamic_cast<View*>(&root)) out.push_back(v);
  for (const auto& child : root.subviews()) collectViews(*child, out);
}

class ClientSimTest : public qzrtest::HomeTest, public ::testing::WithParamInterface<bool> {
protected:
  // The tab buttons carry the tag 1024 plus their index.
  static constexpr long kFirstTabTag = 1024;

  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    ASSERT_TRUE(simulator.startAllRoles());
    ASSERT_TRUE(writeConfigurationFor(home(), simulatorPorts(simulator)));
    QzrAppRunSettings settings;
    settings.tablet = tablet();
    run = std::make_unique<QzrAppRun>(settings, [](const std::string&) {});
    run->launch();
    ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return run->rootBuilt(); }, 60));
    // The disclaimer shows once, over the start page.
    sys::MainLoop::shared().runUntil([] { return ui::Alerts::top() != nullptr; }, 5);
    settle();
    closeAlerts();
    settle();
  }
  void TearDown() override {
    endClientRun(run, simulator);
    HomeTest::TearDown();
  }

  bool tablet() const { return GetParam(); }
  // With QZR_UI_SAMPLE_DIR set, the screen is written there as
  // "<subject>_<phone|tablet>_<name>.png".
  void picture(std::string_view subject, std::string_view name) const {
    const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
    if (!dir) return;
    ui::Renderer::writeScreenPng(std::filesystem::path(dir) / (std::string(subject) + (tablet() ? "_tablet_" : "_phone_") +
                                                              std::string(name) + ".png"));
  }

  static void layoutWindows() {
    for (const auto& window : ui::Application::shared().windows()) window->layoutNow();
  }
  // Lays out, lets requests go and answers come, lays out again.
  static void settle(double seconds = 1.5) {
    layoutWindows();
    sys::MainLoop::shared().runFor(seconds);
    layoutWindows();
  }

  // ---- what is on the screen
  static void collectShownPages(const ui::View& view, std::vector<ui::ViewController*>& pages) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    if (auto* controller = view.viewController()) pages.push_back(controller);
    for (const auto& child : view.subviews()) collectShownPages(*child, pages);
  }
  // The shown views of a kind in every shown window, the front-most last.
  template <class View>
  static std::vector<View*> shownViews() {
    std::vector<View*> found;
    for (const auto& window : ui::Application::shared().windows())
      if (!window->isHidden()) collectViews(*window, found);
    return found;
  }
  // Types into a field of the order form as the customer does: a tap, then the text.
  static void typeInto(qzrStockBuySellView& form, int64_t tag, const std::string& text) {
    auto field = form.qzrTradeView()->getViewWithTag(tag);
    ASSERT_TRUE(field && tappable(*field)) << "field " << tag;
    ui::EventInjector::tapView(*field);
    settle(0.3);
    ASSERT_TRUE(ui::EventInjector::typeText(text)) << "typed into " << tag;
    settle();
  }
  // Whether a title bar's stock search field ("代码或拼音") is on the screen.
  static bool stockSearchShown() {
    for (auto* bar : shownViews<ui::SearchBar>())
      if (bar->placeholder() == "代码或拼音" && shownOnScreen(*bar)) return true;
    return false;
  }
  // The order form on the screen that holds the order fields, or nullptr.
  static qzrStockBuySellView* shownOrderForm() {
    for (auto* form : shownViews<qzrStockBuySellView>())
      if (form->qzrTradeView() && shownOnScreen(*form)) return form;
    return nullptr;
  }
  // The pages drawn on the screen, in painting order (the last is on top).
  static std::vector<ui::ViewController*> shownPages() {
    std::vector<ui::ViewController*> pages;
    for (const auto& window : ui::Application::shared().windows())
      if (!window->isHidden()) collectShownPages(*window, pages);
    return pages;
  }
  template <class Page>
  static std::shared_ptr<Page> shownPage() {
    auto pages = shownPages();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
      if (auto* page = dynamic_cast<Page*>(*it); page && page->isViewLoaded() && shownOnScreen(*page->view()))
        return std::static_pointer_cast<Page>(page->shared_from_this());
    return nullptr;
  }
  // The page drawn last, containers left out.
  static ui::ViewController* topPage() {
    auto pages = shownPages();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
      if (dynamic_cast<ui::NavigationController*>(*it) || dynamic_cast<ui::TabBarController*>(*it) ||
          dynamic_cast<ui::SidePanelController*>(*it))
        continue;
      return *it;
    }
    return nullptr;
  }
  // Scrolls every scroll view around the view so that it is in sight, as a customer
  // scrolls a form to reach a row below the fold.
  static void scrollIntoSight(ui::View& view) {
    bool moved = false;
    for (ui::View* v = view.superview(); v; v = v->superview()) {
      auto* scroll = dynamic_cast<ui::ScrollView*>(v);
      if (!scroll) continue;
      const gfx::Point before = scroll->contentOffset();
      scroll->scrollRectToVisible(view.convertRectTo(view.bounds(), scroll), false);
      moved = moved || scroll->contentOffset() != before;
    }
    layoutWindows();
    // A scroll view that has just moved takes the next touch as a stop, as a customer's
    // finger waits for the form to come to rest.
    if (moved) sys::MainLoop::shared().runFor(ui::ScrollView::kSettleDuration + 0.2);
  }
  // Whether a customer can tap the control: shown, enabled and the tap lands on it inside
  // the screen (scrolled into sight first).
  static bool tappable(ui::View& view) {
    if (!shownOnScreen(view)) return false;
    if (auto* control = dynamic_cast<ui::Control*>(&view); control && !control->isEnabled()) return false;
    scrollIntoSight(view);
    return ui::EventInjector::viewTakesTap(view);
  }
  // The first tappable button with the title under the root, or nullptr.
  static ui::Button* buttonTitled(ui::View& root, const std::string& title) {
    std::vector<ui::Button*> buttons;
    collectViews(root, buttons);
    for (auto* b : buttons)
      if (b->currentTitle() == title && tappable(*b)) return b;
    return nullptr;
  }
  static ui::Button* buttonTitledOnScreen(const std::string& title) {
    for (const auto& window : ui::Application::shared().windows()) {
      if (window->isHidden()) continue;
      if (auto* b = buttonTitled(*window, title)) return b;
    }
    return nullptr;
  }
  // Taps a form's row at its title, left of the field, as a customer taps beside a field to
  // put the keyboard away; false when the field lies in no row on the screen.
  static bool tapRowTitle(ui::View& field) {
    ui::View* row = &field;
    while (row && !dynamic_cast<qzrUIBaseControlsCell*>(row)) row = row->superview();
    if (!row || !row->window()) return false;
    const gfx::Point inRow{field.convertPointTo({0, 0}, row).x / 2, row->bounds().midY()};
    const bool tapped = ui::EventInjector::tapPoint(row->window()->convertToScreen(row->convertPointTo(inRow, nullptr)));
    settle(0.5);
    return tapped;
  }
  // Taps the button with the title on the screen; false when none takes the tap.
  static bool tapTitled(const std::string& title) {
    ui::Button* b = buttonTitledOnScreen(title);
    const bool tapped = b && ui::EventInjector::tapView(*b);
    settle();
    return tapped;
  }

  // A tap on the form beside its controls, where a customer taps to put the keyboard or a
  // picker away; false when no such place takes a tap.
  static bool tapBeside(qzrUIVCBaseView& form) {
    const gfx::Rect r = onScreen(form);
    for (double y = r.minY() + 2; y < r.maxY(); y += 7) {
      for (double x : {r.minX() + 2, r.maxX() - 2}) {
        ui::Window* w = ui::Application::shared().windowAt({x, y});
        if (!w || w != form.window()) continue;
        ui::View* hit = w->hitTest(w->convertFromScreen({x, y}), nullptr);
        if (hit == &form || dynamic_cast<qzrUIBaseControlsCell*>(hit) || dynamic_cast<qzrUIBaseControlsView*>(hit)) {
          ui::EventInjector::tapPoint({x, y});
          settle(0.5);
          return true;
        }
      }
    }
    return false;
  }

  // ---- boxes and alerts
  // The text of the box or alert on top ("" for none).
  static std::string shownMessage() {
    if (!QZRUIMessageBox::openBoxes().empty()) return QZRUIMessageBox::openBoxes().back()->m_nsContent();
    if (auto alert = ui::Alerts::topAlert()) return alert->message();
    return "";
  }
  static bool messageShown() { return !QZRUIMessageBox::openBoxes().empty() || ui::Alerts::top() != nullptr; }
  // Presses a button of the box or alert on top: 0 the first (OK), 1 the second (cancel).
  static bool answerMessage(long index) {
    if (!QZRUIMessageBox::openBoxes().empty()) {
      auto box = QZRUIMessageBox::openBoxes().back();
      ui::Button* button = index == 0 ? (box->ButtonOK() ? box->ButtonOK() : box->ButtonCancel()) : box->ButtonCancel();
      if (!button) return false;
      box->OnButtonClick(button);
    } else if (!ui::EventInjector::pressAlertButton(index)) {
      return false;
    }
    sys::MainLoop::shared().runFor(0.5);
    return true;
  }
  static void closeAlerts() {
    for (int i = 0; i < 8 && messageShown(); ++i) answerMessage(0);
  }

  // ---- back to the start: alerts answered, pop-overs and presented pages closed, every
  // stack at its first page, the first tab selected.
  void goHome() {
    closeAlerts();
    for (int round = 0; round < 3; ++round) {
      for (auto* page : shownPages())
        if (auto* popover = page->popoverController(); popover && popover->isPopoverVisible())
          popover->dismissPopoverAnimated(false);
      for (const auto& window : ui::Application::shared().windows()) {
        ui::ViewController* root = window->rootViewController();
        if (!root) continue;
        while (auto* presented = root->presentedViewController()) {
          ui::ViewController* top = presented;
          while (top->presentedViewController()) top = top->presentedViewController();
          top->dismissViewControllerAnimated(false);
          sys::MainLoop::shared().runFor(0.3);
          if (root->presentedViewController() == presented && !presented->presentedViewController()) break;
        }
        resetContainers(*root);
      }
      sys::MainLoop::shared().runFor(0.5);
    }
    for (const auto& window : ui::Application::shared().windows())
      if (ui::View* first = window->viewWithTag(kFirstTabTag); first && shownOnScreen(*first)) {
        ui::EventInjector::tapView(*first);
        break;
      }
    settle(0.5);
    closeAlerts();
  }
  static void resetContainers(ui::ViewController& controller) {
    if (auto* side = dynamic_cast<ui::SidePanelController*>(&controller)) side->popViewControllerAnimated(false);
    if (auto* nav = dynamic_cast<ui::NavigationController*>(&controller)) nav->popToRootViewControllerAnimated(false);
    if (auto* tabs = dynamic_cast<ui::TabBarController*>(&controller))
      for (const auto& child : tabs->viewControllers()) resetContainers(*child);
    for (const auto& child : controller.childViewControllers()) resetContainers(*child);
  }

  // ---- logins
  // Fills in the logins the gates show, as a customer does: the account and password typed,
  // 登录 tapped; the mobile number typed, 获取验证码 and 登录 tapped. True when one was
  // filled in.
  bool passLogins() {
    bool filled = false;
    for (int step = 0; step < 4; ++step, filled = true) {
      if (auto page = shownPage<qzrUISysLoginViewController>()) {
        verifyPhone(*page);
      } else if (auto login = shownPage<qzrUITradeLogindViewController>()) {
        logIn(*login);
      } else {
        return filled;
      }
      settle();
    }
    return filled;
  }
  void logIn(qzrUITradeLogindViewController& page) {
    const bool credit = page.nLoginType() != 0;
    auto form = page.pTradeLoginView();
    auto table = form->qzrTableView();
    table->setComBoxText(credit ? kClientCreditAccount : stockAccount, kQzrTradeLoginAccount);
    table->setEditorText(credit ? kClientCreditPassword : stockPassword, std::nullopt, kQzrTradeLoginPassword);
    if (auto button = table->getViewWithTag(kQzrTradeLoginButton); button && tappable(*button))
      ui::EventInjector::tapView(*button);
    settle();
    closeAlerts();
  }
  void verifyPhone(qzrUISysLoginViewController& page) {
    auto view = page.pLoginView();
    auto table = view->pLoginView();
    std::string mobile = table->GetEidtorText(kQzrSysLoginMobileTag).value_or("");
    if (mobile.empty()) {
      mobile = kClientMobile;
      table->setEditorText(mobile, std::nullopt, kQzrSysLoginMobileTag);
    }
    if (view->pBtnYZM() && tappable(*view->pBtnYZM())) ui::EventInjector::tapView(*view->pBtnYZM());
    settle(1);
    closeAlerts();
    table->setEditorText(sim::SimMobileLogins::codeFor(mobile), std::nullopt, kQzrSysLoginCodeTag);
    if (auto button = table->getViewWithTag(4000); button && tappable(*button)) ui::EventInjector::tapView(*button);
    settle();
    closeAlerts();
  }

  // The tablet's trading tab selected by its tab button (the logins filled in when it asks),
  // or nullptr.
  std::shared_ptr<qzrUITradeViewController_iPad> tradePage() {
    for (long tab = 0; tab < 5; ++tab) {
      for (int attempt = 0; attempt < 2; ++attempt) {
        for (const auto& window : ui::Application::shared().windows())
          if (ui::View* button = window->viewWithTag(kFirstTabTag + tab); button && shownOnScreen(*button)) {
            ui::EventInjector::tapView(*button);
            break;
          }
        settle();
        if (!passLogins()) break;
      }
      if (auto page = shownPage<qzrUITradeViewController_iPad>()) return page;
    }
    return nullptr;
  }

  // Opens a function of the tablet's trading tab, as its list does; the page, or nullptr.
  ui::ViewController* openTabletFunction(int64_t id) {
    goHome();
    auto page = tradePage();
    if (!page) return nullptr;
    page->DealWithMenu(id, "", std::nullopt);
    settle();
    closeAlerts();
    return page.get();
  }

  // The requests of an action the simulator received.
  std::size_t requestCount(int action) const {
    const auto all = simulator.requests();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const sim::RequestRecord& r) { return r.request.action == action; }));
  }

  // The hub's messages of the tables that open trading, fund, margin and third-board pages.
  static std::vector<int64_t> hubFormMessages() {
    std::set<int64_t> ids;
    for (const auto& row : hubFormRows()) ids.insert(row.begin(), row.end());
    return {ids.begin(), ids.end()};
  }
  // Opens a hub message's page from the start; the page on top, or nullptr.
  ui::ViewController* openMessage(int64_t id) {
    goHome();
    QZRUIBaseVCMsg::OnMsg(id);
    settle();
    // A login the message asked for may end elsewhere: the customer asks again.
    if (passLogins()) {
      QZRUIBaseVCMsg::OnMsg(id);
      settle();
      passLogins();
    }
    closeAlerts();
    return topPage();
  }

  // The hub's rows of the tables that open trading, fund, margin and third-board pages, each
  // as the messages it opens.
  static std::vector<std::vector<int64_t>> hubFormRows() {
    std::vector<std::vector<int64_t>> each;
    for (const auto* rows : {&qzrmsg::tradeRows(), &qzrmsg::fundRows(), &qzrmsg::marginRows(), &qzrmsg::sbRows()})
      for (const auto& row : *rows) {
        std::vector<int64_t> ids;
        for (const auto& range : row.ids)
          for (int64_t id = range.from; id <= range.to && id - range.from < 1000; ++id) ids.push_back(id);
        each.push_back(std::move(ids));
      }
    return each;
  }

  sim::Simulator simulator;
  std::unique_ptr<QzrAppRun> run;
  // The ordinary customer the trading logins are filled in with.
  std::string stockAccount = kClientStockAccount;
  std::string stockPassword = kClientStockPassword;
};

}  // namespace apptest
