// Every form page can be sent from the screen: on phone and tablet, with the shipped
// configuration, each page the hub's trading, fund, margin and third-board tables open, and
// on the tablet each function of the trading tab's lists, is opened as a customer opens it
// (the logins filled in). A page that shows an order or change form (a trade form view
// holding its page definition's fields) must offer a shown, enabled button inside the
// screen (in the form, on its tablet tool bar or in the page's bottom row) whose tap reaches
// the form's check and send: the form's refusal, a notice or its confirmation shows, or its
// check asks whether an order is in flight (as every check does before a confirmation). The failure
// names the device, the message and the page.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_message_label.h"
#include "controls/qzr_ui_button.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

using apptest::ClientSimTest;
using apptest::shownOnScreen;

// The tablet trading tab's functions with a content view of the page.
std::vector<int64_t> tabletFunctions() {
  std::vector<int64_t> ids;
  for (int64_t id = 3800; id <= 50300; ++id)
    if (!qzrUITradeViewController_iPad::ContentClassFor(id).empty()) ids.push_back(id);
  return ids;
}

// Whether the view holds a field the customer fills in.
bool holdsInput(ui::View& view) {
  if (view.isHidden()) return false;
  if (dynamic_cast<qzrUITextField*>(&view) || dynamic_cast<qzrUIDroplistView*>(&view)) return true;
  for (const auto& child : view.subviews())
    if (holdsInput(*child)) return true;
  return false;
}

// The trade form views on the page that show a page definition with fields.
std::vector<qzrBaseTradeView*> formsOn(ui::ViewController& page) {
  std::vector<qzrBaseTradeView*> trade, forms;
  apptest::collectViews(*page.view(), trade);
  for (auto* view : trade) {
    std::vector<qzrUIVCBaseView*> tables;
    apptest::collectViews(*view, tables);
    // The innermost trade view that holds the fields is the form.
    const bool inner = std::none_of(trade.begin(), trade.end(), [&](qzrBaseTradeView* other) {
      return other != view && other->isDescendantOf(view) && std::any_of(tables.begin(), tables.end(), [&](auto* t) {
               return t->isDescendantOf(other);
             });
    });
    if (inner && std::any_of(tables.begin(), tables.end(), [](qzrUIVCBaseView* t) { return holdsInput(*t); }))
      forms.push_back(view);
  }
  return forms;
}

class FormSendReachTest : public ClientSimTest {
protected:
  // Opens a function of the tablet's trading tab, as its list does.
  ui::ViewController* openTabletFunction(int64_t id) {
    goHome();
    auto page = tradePage();
    if (!page) return nullptr;
    page->DealWithMenu(id, "", std::nullopt);
    settle();
    closeAlerts();
    return page.get();
  }

  // The buttons that may send the form: those of the form view (its tablet tool bar
  // included) first, then the page's others (a bottom row); the ones tagged 6801 first.
  static std::vector<ui::Button*> sendCandidates(ui::ViewController& page, qzrBaseTradeView& form) {
    std::vector<ui::Button*> buttons, onPage;
    apptest::collectViews(form, buttons);
    apptest::collectViews(*page.view(), onPage);
    for (auto* b : onPage)
      if (!b->isDescendantOf(&form)) buttons.push_back(b);
    std::stable_partition(buttons.begin(), buttons.end(), [](ui::Button* b) { return b->tag() == 6801; });
    return buttons;
  }
  // A message box or alert (a drop list's sheet of choices is none).
  static bool boxShown() { return !QZRUIMessageBox::openBoxes().empty() || ui::Alerts::topAlert() != nullptr; }
  // A transient notice over the screen.
  static bool noticeShown() {
    for (const auto& window : ui::Application::shared().windows()) {
      if (window->isHidden()) continue;
      std::vector<qzrMessageLabel*> notices;
      apptest::collectViews(*window, notices);
      if (!notices.empty()) return true;
    }
    return false;
  }
  // Answers the refusal or the confirmation without sending: cancel where there is one.
  static void dismissWithoutSending() {
    for (int i = 0; i < 4 && messageShown(); ++i) {
      if (!answerMessage(1)) answerMessage(0);
    }
  }

  // "" when the page's forms can each be sent from the screen; else why not. The page is
  // opened afresh for each button tried, since a tap may leave it.
  template <class Open>
  std::string checkForms(const Open& open) {
    std::string problems;
    for (std::size_t f = 0;; ++f) {
      bool reached = false;
      std::size_t tried = 0;
      std::string name;
      for (std::size_t candidate = 0; !reached; ++candidate) {
        ui::ViewController* page = open();
        const auto forms = page ? formsOn(*page) : std::vector<qzrBaseTradeView*>{};
        if (f >= forms.size()) {
          if (candidate == 0) return problems;
          break;
        }
        name = page->className() + " (" + forms[f]->className() + ")";
        std::vector<ui::Button*> usable;
        for (auto* b : sendCandidates(*page, *forms[f])) {
          if (tappable(*b)) usable.push_back(b);
        }
        if (candidate >= usable.size()) break;
        ++tried;
        // Finding the usable buttons scrolled the form to each in turn: the one tapped is
        // brought back into sight, as a customer scrolls to it.
        scrollIntoSight(*usable[candidate]);
        const uint64_t asked = qzrBaseTradeView::sendChecksAsked();
        ui::EventInjector::tapView(*usable[candidate]);
        settle(0.5);
        // The form's refusal or confirmation shows, or its check began (an empty form may be
        // refused without a word).
        reached = boxShown() || noticeShown() || qzrBaseTradeView::sendChecksAsked() > asked;
        dismissWithoutSending();
      }
      if (!reached)
        problems += " " + name + ": none of its " + std::to_string(tried) + " shown buttons reaches its check and send;";
    }
  }
};

// Pages the check names that are not a form left without a send, each with the device, the
// message and why; an entry that no longer fails must leave the table.
struct KnownUnreached {
  const char* device;
  int64_t id;
  const char* reason;
  bool tradingTab = false;  // the function of the tablet's trading tab, not the hub's message
};
const KnownUnreached kKnownUnreached[] = {
    {"tablet", 3909, "the third board's quote selection: its fields choose a list, which its 确定 opens; it sends nothing",
     true},
};

bool knownUnreached(const std::string& device, int64_t id, bool tradingTab) {
  return std::any_of(std::begin(kKnownUnreached), std::end(kKnownUnreached), [&](const KnownUnreached& k) {
    return device == k.device && id == k.id && tradingTab == k.tradingTab;
  });
}

TEST_P(FormSendReachTest, EveryFormPageHasAShownControlThatReachesItsSend) {
  const std::string device = tablet() ? "tablet" : "phone";
  std::vector<std::string> failures;
  for (int64_t id : hubFormMessages()) {
    const std::string problem = checkForms([&] { return openMessage(id); });
    if (problem.empty() == !knownUnreached(device, id, false)) continue;
    failures.push_back(device + " " + std::to_string(id) + ":" +
                       (problem.empty() ? " reached now: remove it from the known pages" : problem));
  }
  if (tablet()) {
    for (int64_t id : tabletFunctions()) {
      const std::string problem = checkForms([&] { return openTabletFunction(id); });
      if (problem.empty() == !knownUnreached(device, id, true)) continue;
      failures.push_back(device + " trading tab " + std::to_string(id) + ":" +
                         (problem.empty() ? " reached now: remove it from the known pages" : problem));
    }
  }
  std::string text;
  for (const auto& f : failures) text += f + "\n";
  EXPECT_TRUE(failures.empty()) << "forms no customer can send:\n" << text;
}

// One suite per device, so that each runs as a test of its own (about ten seconds each).
INSTANTIATE_TEST_SUITE_P(Phone, FormSendReachTest, ::testing::Values(false), [](const auto&) { return "phone"; });
INSTANTIATE_TEST_SUITE_P(Tablet, FormSendReachTest, ::testing::Values(true), [](const auto&) { return "tablet"; });

}  // namespace

