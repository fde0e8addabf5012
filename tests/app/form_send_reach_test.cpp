// Every form can be reached and sent as a customer does it, on phone and tablet with the
// shipped configuration, the whole client against qzr-sim:
// - The trading menus are walked by taps: from the trading tab (the phone's grid of
//   functions, the tablet's function list) every entry is tapped, the logins filled in where
//   they are asked, and every function list or grid an entry opens is walked the same way.
// - A page that shows an order or change form (a trade form view holding its page
//   definition's fields) is filled in from one table of inputs by page definition; then its
//   send, a shown, enabled button inside the screen (in the form, on its tablet tool bar or in
//   the page's bottom row), is tapped and each confirmation answered OK: the form must send
//   its request then. A refusal, no confirmation or a confirmation that sends nothing fails.
// - Every form the hub's trading, fund, margin and third-board tables open by message ID must
//   be one the taps reached (the same form view with the same page definition), unless the
//   table of forms without an entry on the screen says where a customer meets it; those are
//   opened by their message, as that entry or a link sends it, and sent the same way.
// The failure names the device, the path of taps or the message, and the form.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "menu_walk.h"
#include "trade/qzr_base_trade_view.h"

namespace {

using apptest::describe;
using apptest::MenuPath;
using apptest::MenuStep;
using apptest::MenuWalkTest;
using apptest::shownOnScreen;

// Whether the view holds a field the customer fills in.
bool holdsInput(ui::View& view) {
  if (view.isHidden()) return false;
  if (dynamic_cast<qzrUITextField*>(&view) || dynamic_cast<qzrUIDroplistView*>(&view)) return true;
  for (const auto& child : view.subviews())
    if (holdsInput(*child)) return true;
  return false;
}

// A form on the screen: the trade view and its page definition with the fields.
struct ShownForm {
  qzrBaseTradeView* view = nullptr;
  qzrUIVCBaseView* table = nullptr;
  // The form view's class and the page definition: what the customer fills in.
  std::string kind() const { return view->className() + " " + table->tableConfig(); }
};

// The trade form views on the page that show a page definition with fields.
std::vector<ShownForm> formsOn(ui::ViewController& page) {
  std::vector<qzrBaseTradeView*> trade;
  std::vector<ShownForm> forms;
  apptest::collectViews(*page.view(), trade);
  for (auto* view : trade) {
    std::vector<qzrUIVCBaseView*> tables;
    apptest::collectViews(*view, tables);
    // The innermost trade view that holds the fields is the form.
    const auto owns = [&](qzrUIVCBaseView* t) {
      return std::none_of(trade.begin(), trade.end(), [&](qzrBaseTradeView* other) {
        return other != view && other->isDescendantOf(view) && t->isDescendantOf(other);
      });
    };
    for (auto* t : tables)
      if (owns(t) && holdsInput(*t)) {
        forms.push_back({view, t});
        break;
      }
  }
  return forms;
}

// ---- the inputs

// One input of a form: typed into the field with the tag, or the drop list's entry chosen.
struct FormInput {
  int64_t tag;
  std::string text;   // typed (the field emptied first); "" with a choice
  long choice = -1;   // the drop list's entry to choose
};

// What the customer enters in each form: by form kind (form view and page definition) or by
// page definition alone, with the simulator's customers (10880001 ordinary, 20880001 credit),
// market and funds. A tablet's own definition ("_ipad") takes its phone's inputs.
const std::map<std::string, std::vector<FormInput>>& formInputs() {
  static const std::map<std::string, std::vector<FormInput>> inputs = {
      {"qzrUITradeBuyStock_NewVersion", {{2000, "600000"}, {2001, "7.00"}, {2002, "100"}}},
      {"qzrUITradeSaleStock_NewVersion", {{2000, "600000"}, {2001, "7.10"}, {2002, "100"}}},
      {"qzrUITradeBuyStock_NHG", {{2000, "204001"}, {2001, "2.50"}, {2002, "1000"}}},
      {"qzrUITradeBankDealer_NewVersion", {{2000, "100"}, {2001, "123456"}, {2002, "222222"}}},
      {"qzrUITradeDealerBank_NewVersion", {{2000, "100"}, {2001, "123456"}, {2002, "222222"}}},
      {"qzrUITradeBankMoney_NewVersion", {{2001, "123456"}, {2002, "222222"}}},
      {"qzrUITradeBankNeiZhuan_NewVersion", {{2000, "100"}, {2002, "222222"}}},
      {"qzrRZRQBankDealerView qzrUITradeBankDealer_NewVersion", {{2000, "100"}, {2001, "654321"}, {2002, "444444"}}},
      {"qzrRZRQBankDealerView qzrUITradeDealerBank_NewVersion", {{2000, "100"}, {2001, "654321"}, {2002, "444444"}}},
      {"qzrRZRQBankDealerView qzrUITradeBankMoney_NewVersion", {{2001, "654321"}, {2002, "444444"}}},
      // The password changed to itself, so the later logins still hold.
      {"qzrChangePWView qzrUITradeChangePW", {{2000, "111111"}, {2001, "111111"}, {2002, "111111"}}},
      {"qzrRZRQChangePWView qzrUITradeChangePW", {{2000, "333333"}, {2001, "333333"}, {2002, "333333"}}},
      {"qzrUITradeSBBuyStock", {{2000, "830800"}, {2001, "3.00"}, {2002, "1000"}}},
      {"qzrUITradeSBSaleStock", {{2000, "830800"}, {2001, "3.00"}, {2002, "1000"}}},
      {"qzrUISBQRTradeBuyStock", {{2000, "830800"}, {2003, "1"}, {2004, "002"}, {2001, "3.00"}, {2002, "1000"}}},
      {"qzrUISBQRTradeSaleStock", {{2000, "830800"}, {2003, "1"}, {2004, "002"}, {2001, "3.00"}, {2002, "1000"}}},
      {"qzrUISBHBQRTradeBuyStock",
       {{2000, "830800"}, {2003, "1"}, {2004, "002"}, {2006, "C300000002"}, {2001, "3.00"}, {2002, "1000"}}},
      {"qzrUISBHBQRTradeSaleStock",
       {{2000, "830800"}, {2003, "1"}, {2004, "002"}, {2006, "C300000002"}, {2001, "3.00"}, {2002, "1000"}}},
      {"qzrUISBHQSelectSetting", {}},
      {"qzrUITradeFundRGSG", {{1000, "000002"}, {8000, "1000"}}},
      {"qzrUITradeFundCN", {{1000, "501088"}, {3000, "1000"}}},
      {"qzrUITradeFundZH", {{3000, "", 0}, {3001, "", 0}, {1000, "100"}}},
      {"qzrUITradeFundCF", {{1000, "150100"}, {3000, "", 0}, {7000, "100"}}},
      {"qzrUITradeFundZHSG", {{1000, "", 0}, {6000, "10000"}}},
      {"qzrUITradeFundKSetFH", {{4000, "", 0}, {2000, "", 1}}},
      {"qzrUITradeFundKH",
       {{2000, "", 0}, {3001, "青岚市湖滨路18号"}, {3002, "310000"}, {3003, "057188880001"}, {3004, "13800000001"},
        {3005, "zhang@example.com"}}},
      {"qzrUITradeFundXJCP", {{6000, "13800000001"}, {7000, "zhang@example.com"}, {8000, "1000"}}},
      {"qzrUITradeFundZZCY", {{6000, "1000"}}},
      {"qzrUITradeFundDTKH", {{8000, "300"}}},
      {"qzrUITradeRZRQBuyStock", {{2000, "600000"}, {2001, "7.00"}, {2002, "100"}}},
      {"qzrUITradeRZRQSaleStock", {{2000, "600000"}, {2001, "7.10"}, {2002, "100"}}},
      {"qzrUITradeRZRQRZBuyStock", {{2000, "600000"}, {2001, "7.00"}, {2002, "100"}}},
      {"qzrUITradeRZRQRQBuyStock", {{2000, "600000"}, {2001, "7.10"}, {2002, "100"}}},
      {"qzrRZRQTradeFundReturn", {{2003, "100"}}},
      {"qzrRZRQTradeCrashReturn", {{1001, "000001"}, {1003, "100"}}},
      {"qzrRZRQPTJYLoginSetting", {{2000, "333333"}}},
      {"qzrRZRQVotingSetting", {{2000, "738000"}, {2001, "1.00"}, {2002, "1"}}},
      {"qzrUIAddAccount", {{3000, "10880009"}, {4000, "999999"}}},
  };
  return inputs;
}

const std::vector<FormInput>* inputsFor(const std::string& kind) {
  const auto& all = formInputs();
  const std::string config = kind.substr(kind.find(' ') + 1);
  for (const std::string& key : {kind, config, config.ends_with("_ipad") ? config.substr(0, config.size() - 5) : config}) {
    if (auto it = all.find(key); it != all.end()) return &it->second;
  }
  return nullptr;
}

// Forms the simulator's customer cannot send, with the refusal the form shows instead of a
// confirmation: the check wants exactly that refusal and nothing sent.
const std::map<std::string, std::string>& refusedForTheCustomer() {
  static const std::map<std::string, std::string> refused = {
      // Customer 10880001 has one funds account: nothing to move money between.
      {"qzrBankDealerView qzrUITradeBankNeiZhuan_NewVersion", "转入账号不能为空！"},
  };
  return refused;
}

// Forms whose send opens a page of its own where the order is confirmed, with that page's
// button.
const std::map<std::string, std::string>& sendsOnNextPage() {
  static const std::map<std::string, std::string> next = {
      // The portfolio purchase: its 申购 shows the member funds with their amounts; 下单 sends.
      {"qzrUIFundZHSGView qzrUITradeFundZHSG", "下单"},
  };
  return next;
}

// Entries beyond the menus that lead to forms: buttons of the quote page and of the query
// lists (a row chosen first).
struct Route {
  const char* device;
  std::vector<const char*> steps;
};
const Route kRoutes[] = {
    {"tablet", {"@home", "买入"}},
    {"tablet", {"@home", "卖出"}},
    {"tablet", {"基金查询 > 基金定投", "#row", "申请"}},
    {"tablet", {"基金查询 > 已定投查询", "#row", "编辑"}},
    {"phone", {"基金", "基金查询 > 基金定投", "#row", "申请"}},
    {"phone", {"基金", "基金查询 > 已定投查询", "#row", "编辑"}},
};

class FormSendReachTest : public MenuWalkTest {
protected:
  // ---- sending

  // The buttons that may send the form: those of the form view (its tablet tool bar
  // included) first, then the page's others (a bottom row); the ones tagged 6801 first. A
  // drop list's own buttons open its list and are left out.
  static std::vector<ui::Button*> sendCandidates(ui::ViewController& page, qzrBaseTradeView& form) {
    std::vector<ui::Button*> buttons, onPage;
    apptest::collectViews(form, buttons);
    apptest::collectViews(*page.view(), onPage);
    for (auto* b : onPage)
      if (!b->isDescendantOf(&form)) buttons.push_back(b);
    std::erase_if(buttons, [](ui::Button* b) {
      for (ui::View* v = b->superview(); v; v = v->superview())
        if (dynamic_cast<qzrUIDroplistView*>(v)) return true;
      return false;
    });
    std::stable_partition(buttons.begin(), buttons.end(), [](ui::Button* b) { return b->tag() == 6801; });
    return buttons;
  }
  // A question on the screen: a box of the question type (OK and cancel) or an alert with a
  // second button.
  static bool questionShown() {
    if (!QZRUIMessageBox::openBoxes().empty()) return QZRUIMessageBox::openBoxes().back()->m_nType() == 3;
    auto alert = ui::Alerts::topAlert();
    return alert && alert->numberOfButtons() > 1;
  }
  // The trade views on the page, held: a send moves the request number of one of them, also
  // when the send takes the page away.
  static std::vector<std::shared_ptr<qzrBaseTradeView>> tradeViewsOn(ui::ViewController& page) {
    std::vector<qzrBaseTradeView*> views;
    apptest::collectViews(*page.view(), views);
    std::vector<std::shared_ptr<qzrBaseTradeView>> held;
    for (auto* v : views) held.push_back(std::static_pointer_cast<qzrBaseTradeView>(v->shared_from_this()));
    return held;
  }
  static std::vector<uint16_t> requestNumbers(const std::vector<std::shared_ptr<qzrBaseTradeView>>& views) {
    std::vector<uint16_t> numbers;
    for (const auto& v : views) numbers.push_back(v->nqzrReqNo());
    return numbers;
  }
  // Fills the form as a customer does: each field tapped, emptied and typed, each drop list's
  // entry chosen. "" when done, else what was missing.
  std::string fill(const ShownForm& form, const std::vector<FormInput>& inputs) {
    for (const auto& input : inputs) {
      auto control = form.table->getViewWithTag(input.tag);
      if (!control) return "no field " + std::to_string(input.tag);
      if (input.choice >= 0) {
        auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(control);
        if (!list) return "no list " + std::to_string(input.tag);
        // The list opened by its button (a list that loads its entries asks for them now),
        // then the entry tapped.
        if (ui::Button* open = list->dropbtn() ? list->dropbtn() : list->textbtn(); open && tappable(*open)) {
          ui::EventInjector::tapView(*open);
          settle();
        }
        if (!list->ayValue || input.choice >= static_cast<long>(list->ayValue->size()))
          return "no entry " + std::to_string(input.choice) + " in list " + std::to_string(input.tag);
        ui::TableView* rows = list->listView();
        ui::TableViewCell* cell = nullptr;
        if (rows && shownOnScreen(*rows)) {
          rows->scrollToRowAtIndexPath({0, input.choice}, ui::TableViewScrollPosition::Middle, false);
          layoutWindows();
          cell = rows->cellForRowAtIndexPath({0, input.choice});
        }
        if (cell && tappable(*cell)) ui::EventInjector::tapView(*cell);
        else if (rows) list->didSelectRowAtIndexPath(*rows, {0, input.choice});
        settle();
        continue;
      }
      // A row the form hides for this customer (a password the bank does not ask) is left.
      if (!shownOnScreen(*control)) continue;
      ui::View* field = control.get();
      if (auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(control)) field = list->textfield();
      auto* text = dynamic_cast<qzrUITextField*>(field);
      if (!text || !tappable(*text) || !ui::EventInjector::tapView(*text)) return "field " + std::to_string(input.tag) + " takes no tap";
      settle(0.5);
      ui::EventInjector::typeText(std::string(text->text().size(), '\b') + input.text);
      settle();
      // The keyboard put away by a tap beside the field, so the next field is in sight.
      tapRowTitle(*control);
    }
    return "";
  }

  // "" when the form, opened by `open` and filled in, sends its request from a shown button
  // and its confirmation; else why not.
  template <class Open>
  std::string checkSend(const Open& open, std::size_t index, const std::string& kind) {
    const auto* inputs = inputsFor(kind);
    if (!inputs) return "no inputs known for " + kind;
    std::string seen;
    for (std::size_t candidate = 0;; ++candidate) {
      ui::ViewController* page = open();
      auto forms = page ? formsOn(*page) : std::vector<ShownForm>{};
      if (index >= forms.size()) return "the form is gone when opened again";
      if (std::string missing = fill(forms[index], *inputs); !missing.empty()) return missing;
      // Filling may have laid the page out anew: the form is found again.
      forms = formsOn(*page);
      if (index >= forms.size()) return "the form is gone after filling";
      std::vector<ui::Button*> usable;
      for (auto* b : sendCandidates(*page, *forms[index].view))
        if (tappable(*b)) usable.push_back(b);
      if (candidate >= usable.size())
        return "none of its " + std::to_string(usable.size()) + " shown buttons sends it (" + seen + ")";
      const auto keep = page->shared_from_this();
      auto views = tradeViewsOn(*page);
      const std::string title = usable[candidate]->currentTitle();
      scrollIntoSight(*usable[candidate]);
      const auto atTap = requestNumbers(views);
      ui::EventInjector::tapView(*usable[candidate]);
      settle(0.5);
      if (auto next = sendsOnNextPage().find(kind); next != sendsOnNextPage().end() && !messageShown()) {
        ui::ViewController* shown = topPage();
        if (shown && shown != page) {
          const auto more = tradeViewsOn(*shown);
          views.insert(views.end(), more.begin(), more.end());
          tapTitled(next->second);
        }
      }
      const auto before = requestNumbers(views);
      bool confirmed = false;
      for (int i = 0; i < 3 && questionShown(); ++i) {
        confirmed = true;
        answerMessage(0);
        if (requestNumbers(views) != before) break;
      }
      const bool sent = requestNumbers(views) != before;
      // A form without a confirmation sends on the tap itself.
      const bool sentAtTap = !confirmed && !std::equal(atTap.begin(), atTap.end(), before.begin());
      const std::string shown = shownMessage();
      closeAlerts();
      if (auto refused = refusedForTheCustomer().find(kind); refused != refusedForTheCustomer().end()) {
        if (!confirmed && !sent && !sentAtTap && shown == refused->second) return "";
      } else if ((sent && confirmed) || sentAtTap) {
        return "";
      }
      if (confirmed) return "its confirmation sent nothing";
      seen += (seen.empty() ? "" : "; ") + title + ": " + (shown.empty() ? "nothing" : shown);
    }
  }
};

// Forms no entry of the shipped configuration reaches by taps, with where a customer meets
// them; they are opened by their message and sent all the same.
struct FormWithoutEntry {
  const char* device;  // "" on both
  const char* kind;
  const char* where;
  bool sends = true;  // false for a page whose fields only choose what it shows
};
const FormWithoutEntry kFormsWithoutEntry[] = {
    {"", "qzrStockBuySellView qzrUITradeBuyStock_NHG", "the reverse repo order (12319): no menu of the configuration offers it"},
    {"", "qzrAddAccountView qzrUIAddAccount",
     "the trading login's 添加账号, shown while no one is logged in (tests/app/login_paths_sim_test.cpp taps it)"},
    {"", "qzrSBTradeBuySellView qzrUISBHBQRTradeBuyStock",
     "the third board's mutual-report orders (13016): no menu of the configuration offers them"},
    {"", "qzrSBTradeBuySellView qzrUISBHBQRTradeSaleStock",
     "the third board's mutual-report orders (13017): no menu of the configuration offers them"},
    {"", "qzrUIFundZHInfoView qzrUITradeFundZHInfoEx",
     "the portfolio information page that the portfolio web pages' link (2615) opens; its field chooses the portfolio "
     "shown, nothing is sent",
     false},
};

const FormWithoutEntry* withoutEntry(const std::string& device, const std::string& kind) {
  for (const auto& f : kFormsWithoutEntry)
    if ((std::string(f.device).empty() || device == f.device) && kind == f.kind) return &f;
  return nullptr;
}

TEST_P(FormSendReachTest, EveryFormIsReachedByTapsAndItsConfirmationSends) {
  const std::string device = tablet() ? "tablet" : "phone";
  std::vector<std::string> failures;
  // The forms reached by taps: kind -> path.
  std::map<std::string, MenuPath> reached;
  // The forms a path reaches are checked once each, by their kind.
  const auto checkFormsAt = [&](const MenuPath& path, ui::ViewController& page) {
    const auto forms = formsOn(page);
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const std::string kind = forms[i].kind();
      if (reached.count(kind)) continue;
      reached[kind] = path;
      const std::string problem = checkSend([&] { return follow(path); }, i, kind);
      if (!problem.empty()) failures.push_back(device + " " + describe(path) + " (" + kind + "): " + problem);
    }
    return !forms.empty();
  };
  std::vector<std::string> problems;
  walkMenus([&](const MenuPath& path, ui::ViewController& page, bool) { checkFormsAt(path, page); }, problems);
  for (const auto& p : problems) failures.push_back(device + " " + p);
  for (const Route& route : kRoutes) {
    if (device != route.device) continue;
    MenuPath path;
    for (const char* step : route.steps) path.push_back({step});
    ui::ViewController* page = follow(path);
    if (!page || !checkFormsAt(path, *page)) failures.push_back(device + " " + describe(path) + ": no form reached");
  }

  // Every form the hub opens by message is one the taps reached.
  for (int64_t id : hubFormMessages()) {
    const auto open = [&] { return openMessage(id); };
    ui::ViewController* page = open();
    const auto forms = page ? formsOn(*page) : std::vector<ShownForm>{};
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const std::string kind = forms[i].kind();
      if (reached.count(kind)) continue;
      const FormWithoutEntry* known = withoutEntry(device, kind);
      if (!known) {
        failures.push_back(device + " " + std::to_string(id) + " (" + kind + "): no entry on the screen reaches it");
        continue;
      }
      reached[kind] = {MenuStep{"message " + std::to_string(id), id}};
      if (!known->sends) continue;
      const std::string problem = checkSend(open, i, kind);
      if (!problem.empty()) failures.push_back(device + " " + std::to_string(id) + " (" + kind + "): " + problem);
    }
  }

  EXPECT_TRUE(failures.empty()) << "forms no customer can reach or send:\n" << apptest::lines(failures);
}

// One suite per device, so that each runs as a test of its own.
INSTANTIATE_TEST_SUITE_P(Phone, FormSendReachTest, ::testing::Values(false), [](const auto&) { return "phone"; });
INSTANTIATE_TEST_SUITE_P(Tablet, FormSendReachTest, ::testing::Values(true), [](const auto&) { return "tablet"; });

}  // namespace
