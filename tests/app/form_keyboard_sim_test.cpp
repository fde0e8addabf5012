// Forms and the keyboard as a customer meets them in the whole client against qzr-sim, with
// the shipped configuration and the real fonts:
// - the tablet turned while a field is in edit (the trading login's 资金账号, 委托交易's 买入数量):
//   the keyboard stays at the foot of the screen, every control that took a tap still takes
//   one, turning back is as right, and once the keyboard goes the form stands where it stood
//   and the screen (its tabs too) takes the taps it took before;
// - every form the hub's trading, fund, margin and third-board tables open, on phone and
//   tablet: with the keyboard up on any of its fields, after it was put away, and (tablet)
//   after a turn and back, the form's last row comes into sight whole (taking taps) above the
//   keyboard and the tab bar when the form is scrolled to its end;
// - the phone's plan form (4024 from its list or a link, 4039): once the keyboard of the amount
//   near its foot is put away by 隐藏, the send row is in sight above the tab bar unscrolled;
//   a field whose keyboard moved nothing leaves the form as it stood.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "fund/qzr_ui_fund_dtkh_vc.h"
#include "fund/qzr_ui_fund_dtkh_view.h"
#include "platform/sys/object.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/renderer.h"
#include "shell/qzr_app_delegate.h"
#include "support/pump.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

using apptest::ClientSimTest;
using apptest::formAround;
using apptest::onScreen;
using apptest::shownOnScreen;
using apptest::spanText;
using apptest::touchReaches;

class FormKeyboardSimTest : public ClientSimTest {
protected:
  // ---- on the screen
  // The field with the placeholder shown on the screen, or nullptr.
  static qzrUITextField* fieldWithPlaceholder(const std::string& placeholder) {
    for (const auto& window : ui::Application::shared().windows()) {
      if (window->isHidden()) continue;
      std::vector<qzrUITextField*> fields;
      apptest::collectViews(*window, fields);
      for (auto* f : fields)
        if (f->placeholder() == placeholder && shownOnScreen(*f)) return f;
    }
    return nullptr;
  }
  // A control that took a tap, held weakly (a turn may lay a bar out anew, with new buttons in
  // place of the old ones), and what it was.
  struct TakingControl {
    std::weak_ptr<const sys::Object> control;
    std::string what;
  };
  using TakingControls = std::vector<TakingControl>;
  // The controls of the application's windows that take a tap at their middle.
  static TakingControls controlsTakingTaps() {
    TakingControls taking;
    for (const auto& window : ui::Application::shared().windows()) {
      if (window->isHidden() || window == ui::Keyboard::window()) continue;
      std::vector<ui::Control*> controls;
      apptest::collectViews(*window, controls);
      for (auto* c : controls)
        if (ui::EventInjector::viewTakesTap(*c)) taking.push_back({c->weak_from_this(), describe(*c)});
    }
    return taking;
  }
  static bool holds(const TakingControls& taking, const ui::View& view) {
    return std::any_of(taking.begin(), taking.end(), [&](const TakingControl& c) { return c.control.lock().get() == &view; });
  }
  // The controls of the list that take no tap now, named: one still there that takes none, and
  // one gone whose like (a control that reads the same) takes none either.
  static std::string tapsLost(const TakingControls& taking) {
    std::string lost;
    const TakingControls now = controlsTakingTaps();
    std::set<const sys::Object*> nowControls;
    std::multiset<std::string> nowWhat;
    for (const auto& c : now) {
      nowControls.insert(c.control.lock().get());
      nowWhat.insert(c.what);
    }
    for (const auto& [control, what] : taking) {
      if (auto alive = control.lock()) {
        if (!nowControls.count(alive.get())) lost += " " + what;
      } else if (!nowWhat.count(what)) {
        lost += " " + what + " (gone)";
      }
    }
    return lost;
  }
  static std::string describe(const ui::View& view) {
    if (auto* b = dynamic_cast<const ui::Button*>(&view); b && !b->currentTitle().empty())
      return "\"" + b->currentTitle() + "\"";
    if (auto* f = dynamic_cast<const ui::TextField*>(&view); f && !f->placeholder().empty())
      return "field \"" + f->placeholder() + "\"";
    return view.className() + " at " + spanText(onScreen(view));
  }
  // Puts the keyboard away: its 隐藏 key where it has one, else a tap beside the fields.
  static void putKeyboardAway(qzrUIVCBaseView& form) {
    if (auto keyboard = ui::Keyboard::window()) {
      if (auto* hide = buttonTitled(*keyboard, "隐藏")) {
        ui::EventInjector::tapView(*hide);
        settle(0.5);
        return;
      }
    }
    tapBeside(form);
  }

public:
  // ---- the ways to the fields of the turn paths
  // The trading tab tapped: the tablet asks for the trading login in a pop-over.
  qzrUITextField* tradingLoginAccount() {
    goHome();
    if (!tapTab(2)) return nullptr;
    return fieldWithPlaceholder("请输入资金账号");
  }
  // The trading tab tapped, the logins filled in: 委托交易 opens on 委托买入.
  qzrUITextField* orderQuantity() {
    goHome();
    for (int attempt = 0; attempt < 3 && !shownPage<qzrUITradeViewController_iPad>(); ++attempt) {
      tapTab(2);
      passLogins();
    }
    return shownPage<qzrUITradeViewController_iPad>() ? fieldWithPlaceholder("买入数量") : nullptr;
  }
protected:
  bool tapTab(long index) {
    for (const auto& window : ui::Application::shared().windows())
      if (ui::View* tab = window->viewWithTag(kFirstTabTag + index); tab && shownOnScreen(*tab)) {
        const bool tapped = ui::EventInjector::tapView(*tab);
        settle();
        return tapped;
      }
    return false;
  }

  // ---- forms
  // The page's shown forms with an enabled field.
  static std::vector<qzrUIVCBaseView*> formsWithFields(ui::ViewController& page) {
    std::vector<qzrUIVCBaseView*> forms, out;
    apptest::collectViews(*page.view(), forms);
    for (auto* form : forms) {
      if (!shownOnScreen(*form)) continue;
      if (!enabledFields(*form).empty()) out.push_back(form);
    }
    return out;
  }
  static std::vector<qzrUITextField*> enabledFields(qzrUIVCBaseView& form) {
    std::vector<qzrUITextField*> fields, out;
    apptest::collectViews(form, fields);
    for (auto* f : fields)
      if (f->isEnabled() && shownOnScreen(*f)) out.push_back(f);
    return out;
  }
  // The form's last row: the shown row lowest in its content (separator lines left out).
  static qzrUIBaseControlsCell* lastRow(qzrUIVCBaseView& form) {
    qzrUIBaseControlsCell* last = nullptr;
    double bottom = 0;
    for (const auto& table : form.tables()) {
      if (table->isHidden()) continue;
      for (const auto& row : table->getAyCells()) {
        if (!row || row->isHidden() || row->frame().size.height <= 2) continue;
        const double b = row->convertRectTo(row->bounds(), &form).maxY();
        if (b >= bottom) {
          bottom = b;
          last = row.get();
        }
      }
    }
    return last;
  }
  // Scrolls the form to its end, as a customer's drag does.
  static void scrollToEnd(qzrUIVCBaseView& form) {
    const double end =
        std::max(0.0, form.contentSize().height + form.contentInset().bottom - form.bounds().size.height);
    ui::EventInjector::dragScrollView(form, {form.contentOffset().x, end});
    layoutWindows();
  }
  // "" when the row, the form scrolled to its end, lies whole in sight: a touch just inside its
  // top and its bottom edge reaches it; else what covers or cuts it.
  static std::string lastRowInSight(qzrUIVCBaseView& form, qzrUIBaseControlsCell& row) {
    scrollToEnd(form);
    const gfx::Rect r = onScreen(row);
    if (touchReaches(row, {r.midX(), r.minY() + 1}) && touchReaches(row, {r.midX(), r.maxY() - 1})) return "";
    std::string why = "last row at " + spanText(r) + ", form " + spanText(onScreen(form));
    if (ui::Keyboard::isVisible()) why += ", keyboard " + spanText(ui::Keyboard::frame());
    return why;
  }
  // "" when the form's last row comes into sight with the keyboard up on each field and after
  // it went; else what a customer meets.
  std::string checkLastRow(qzrUIVCBaseView& form) {
    qzrUIBaseControlsCell* row = lastRow(form);
    if (!row) return "";
    std::string problems;
    for (auto* field : enabledFields(form)) {
      if (!tappable(*field)) continue;
      ui::EventInjector::tapView(*field);
      settle(0.5);
      closeAlerts();
      if (!ui::Keyboard::isVisible()) continue;
      const std::string name = "\"" + field->placeholder() + "\"";
      if (auto why = lastRowInSight(form, *row); !why.empty())
        problems += " keyboard up for " + name + ": " + why + ";";
      putKeyboardAway(form);
      if (ui::Keyboard::isVisible()) return problems + " the keyboard for " + name + " does not go;";
      if (auto why = lastRowInSight(form, *row); !why.empty())
        problems += " keyboard put away from " + name + ": " + why + ";";
    }
    // The tablet turned with the form scrolled to its end, and back.
    if (tablet()) {
      for (auto turn : {ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight}) {
        ui::EventInjector::rotate(turn);
        settle(0.5);
        if (auto why = lastRowInSight(form, *row); !why.empty()) problems += " turned: " + why + ";";
      }
    }
    return problems;
  }
};

// ---- the tablet turned with a field in edit

class KeyboardTurnSimTest : public FormKeyboardSimTest {};

struct TurnPath {
  const char* name;
  qzrUITextField* (FormKeyboardSimTest::*open)();
};

const TurnPath kTurnPaths[] = {
    {"TradingLoginAccount", &FormKeyboardSimTest::tradingLoginAccount},
    {"OrderQuantity", &FormKeyboardSimTest::orderQuantity},
};

TEST_P(KeyboardTurnSimTest, TheKeyboardStaysAtTheFootAndTheScreenTakesTaps) {
  for (const TurnPath& path : kTurnPaths) {
    SCOPED_TRACE(path.name);
    qzrUITextField* field = (this->*path.open)();
    ASSERT_TRUE(field) << "the field is not on the screen";
    qzrUIVCBaseView* form = formAround(*field);
    ASSERT_TRUE(form);
    // Held through the turns, so a field or form the client let go is a failure, not a crash.
    const auto held = std::make_pair(field->sharedView(), form->sharedView());
    ASSERT_TRUE(tappable(*field));
    const gfx::Rect standing = onScreen(*form);
    const TakingControls beforeKeyboard = controlsTakingTaps();
    ui::EventInjector::tapView(*field);
    settle(0.5);
    ASSERT_TRUE(ui::Keyboard::isVisible());
    const gfx::Rect keyboard = ui::Keyboard::frame();
    const gfx::Rect screen = ui::Device::current().screenBounds();
    ASSERT_EQ(keyboard.maxY(), screen.maxY());
    const TakingControls taking = controlsTakingTaps();
    ASSERT_TRUE(holds(taking, *field)) << "the field in edit takes taps";
    for (auto turn : {ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight}) {
      SCOPED_TRACE(turn == ui::InterfaceOrientation::LandscapeLeft ? "turned" : "turned back");
      ASSERT_TRUE(ui::EventInjector::rotate(turn));
      settle(0.5);
      ASSERT_TRUE(ui::Keyboard::window());
      EXPECT_EQ(ui::Keyboard::window()->frame(), keyboard) << "the keyboard stays at the foot of the screen";
      EXPECT_TRUE(field->isFirstResponder());
      const std::string lost = tapsLost(taking);
      EXPECT_TRUE(lost.empty()) << "controls that took a tap before the turn and take none now:" << lost;
    }

    ASSERT_TRUE(tapBeside(*form));
    EXPECT_FALSE(ui::Keyboard::isVisible());
    EXPECT_EQ(onScreen(*form), standing) << "the form stands where it stood before the keyboard came";
    const std::string lost = tapsLost(beforeKeyboard);
    EXPECT_TRUE(lost.empty()) << "controls that took a tap before the keyboard came and take none after it went:"
                              << lost;
  }
}

// The phone's pages with fields stay upright; the keyboard through the phone's turn is held by
// the platform's own test.
INSTANTIATE_TEST_SUITE_P(Tablet, KeyboardTurnSimTest, ::testing::Values(true), [](const auto&) { return "tablet"; });

// ---- every form's last row

TEST_P(FormKeyboardSimTest, EveryFormsLastRowComesIntoSightAboveTheKeyboardAndTheTabBar) {
  const std::string device = tablet() ? "tablet" : "phone";
  std::vector<std::string> failures;
  for (int64_t id : hubFormMessages()) {
    ui::ViewController* page = openMessage(id);
    const std::size_t forms = page ? formsWithFields(*page).size() : 0;
    for (std::size_t f = 0; f < forms; ++f) {
      // Each form on a page opened afresh.
      ui::ViewController* again = f == 0 ? page : openMessage(id);
      const auto shown = again ? formsWithFields(*again) : std::vector<qzrUIVCBaseView*>{};
      if (f >= shown.size()) break;
      if (const std::string problem = checkLastRow(*shown[f]); !problem.empty())
        failures.push_back(device + " " + std::to_string(id) + " " + again->className() + " (" +
                           shown[f]->tableConfig() + "):" + problem);
    }
  }
  EXPECT_TRUE(failures.empty()) << "forms whose last row a customer cannot bring into sight:\n" << apptest::lines(failures);
}

INSTANTIATE_TEST_SUITE_P(Phone, FormKeyboardSimTest, ::testing::Values(false), [](const auto&) { return "phone"; });
INSTANTIATE_TEST_SUITE_P(Tablet, FormKeyboardSimTest, ::testing::Values(true), [](const auto&) { return "tablet"; });

// ---- the phone's plan form: the send row once the keyboard is put away

// The plan form is taller than the phone's room above the tab bar; the customer types the
// amount near its foot, the keyboard pushes the form up, and the 隐藏 key puts it away.
class PlanFormKeyboardSimTest : public FormKeyboardSimTest {
protected:
  // The plan form of a list's row: the list of the message opened from the start, its first
  // row chosen, the row's button tapped.
  QZRUIFundDTKHVC* planFromList(int64_t list, const std::string& button) {
    ui::ViewController* page = openMessage(list);
    std::vector<QZRUIReportGridView*> grids;
    if (page) apptest::collectViews(*page->view(), grids);
    if (grids.empty() || !qzrtest::pumpUntil([&] { return !grids.front()->ayData().empty(); })) return nullptr;
    grids.front()->setSelectRow(0);
    if (!tapTitled(button)) return nullptr;
    return planShown(true);
  }
  // The plan form of a link followed, the logins filled in.
  QZRUIFundDTKHVC* planFromLink() {
    goHome();
    if (!run->delegate()->handleOpenURL("qzrmobile://4024/")) return nullptr;
    settle();
    passLogins();
    closeAlerts();
    return planShown(false);
  }
  // The plan page on top, with its row's fund and the money shown when a row chose the fund.
  QZRUIFundDTKHVC* planShown(bool rowsFund) {
    auto page = shownPage<QZRUIFundDTKHVC>();
    if (!page) return nullptr;
    if (rowsFund && !qzrtest::pumpUntil([&] { return !page->pFundTradeDTKH()->FundLabelText(kFundDTUsable).empty(); }))
      return nullptr;
    settle(0.5);
    return page.get();
  }
  // Taps the field where it shows, types and puts the keyboard away by its 隐藏 key; false when
  // the field takes no tap or raises no keyboard.
  bool typeAndHide(qzrUIVCBaseView& form, int64_t tag, const std::string& text) {
    auto* field = dynamic_cast<qzrUITextField*>(form.getViewWithTag(tag).get());
    if (!field || !ui::EventInjector::viewTakesTap(*field) || !ui::EventInjector::tapView(*field)) return false;
    settle(0.5);
    if (!ui::Keyboard::isVisible()) return false;
    field->setText("");
    ui::EventInjector::typeText(text);
    putKeyboardAway(form);
    return !ui::Keyboard::isVisible();
  }
  // The form's own button with the title (wherever it lies), or nullptr.
  static ui::Button* formButton(qzrUIVCBaseView& form, const std::string& title) {
    std::vector<ui::Button*> buttons;
    apptest::collectViews(form, buttons);
    for (auto* b : buttons)
      if (b->currentTitle() == title) return b;
    return nullptr;
  }
  // "" when a touch just inside the view's top and bottom edges reaches it (above the tab
  // bar, not under it); else where it lies.
  static std::string wholeInSight(ui::View& view) {
    const gfx::Rect r = onScreen(view);
    if (touchReaches(view, {r.midX(), r.minY() + 1}) && touchReaches(view, {r.midX(), r.maxY() - 1})) return "";
    return "at " + spanText(r);
  }
};

TEST_P(PlanFormKeyboardSimTest, TheSendRowIsAboveTheTabBarOnceTheKeyboardIsHidden) {
  const struct {
    const char* way;
    std::function<QZRUIFundDTKHVC*()> open;
  } ways[] = {
      {"4024 from the plan-fund list's 申请", [&] { return planFromList(4038, "申请"); }},
      {"4024 from a link", [&] { return planFromLink(); }},
      {"4039 from the plan list's 编辑", [&] { return planFromList(4023, "编辑"); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    QZRUIFundDTKHVC* page = w.open();
    ASSERT_TRUE(page) << "on top: " << (topPage() ? topPage()->className() : "nothing");
    qzrUIVCBaseView& form = *page->pFundTradeDTKH()->qzrTradeTable();
    const gfx::Rect standing = onScreen(form);
    const gfx::Point scrolled = form.contentOffset();

    // A field the keyboard leaves in sight: the form stands as it stood.
    if (std::string(w.way) == "4024 from a link") {
      ASSERT_TRUE(typeAndHide(form, kFundDTCode, "000003"));
      EXPECT_EQ(onScreen(form), standing);
      EXPECT_EQ(form.contentOffset(), scrolled) << "nothing moved for the code at the top";
    }

    // The amount near the foot: the form went up for the keyboard; once it is hidden the
    // amount's row and the send row under it are in sight above the tab bar, unscrolled.
    ASSERT_TRUE(typeAndHide(form, kFundDTAmount, "300"));
    EXPECT_EQ(onScreen(form), standing) << "the form is back in its place";
    for (const char* title : {"确定", "返回"}) {
      ui::Button* button = formButton(form, title);
      ASSERT_TRUE(button) << title;
      EXPECT_EQ(wholeInSight(*button), "") << title << " under the tab bar";
    }
    EXPECT_EQ(wholeInSight(*form.getViewWithTag(kFundDTAmount)), "") << "the amount's field";
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      const std::string name = std::string("plan_keyboard_hidden_") + (page->nMsgType() == 4039 ? "4039" : "4024") +
                               (std::string(w.way).find("link") != std::string::npos ? "_link" : "") + ".png";
      ui::Renderer::writeScreenPng(std::filesystem::path(dir) / name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phone, PlanFormKeyboardSimTest, ::testing::Values(false), [](const auto&) { return "phone"; });

}  // namespace
