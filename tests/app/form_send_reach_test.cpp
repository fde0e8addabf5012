// Every form can be reached and sent as a customer does it, on phone and tablet with the
// shipped configuration, the whole client against qzr-sim:
// - The trading menus are walked by taps: from the trading tab (the phone's grid of
//   functions, the tablet's function list) every entry is tapped, the logins filled in where
//   they are asked, and every function list or grid an entry opens is walked the same way.
// - Each entry (and each further way to a form: the quote page's 买入/卖出, a list's
//   buttons) that shows an order or change form (a trade form view holding its page
//   definition's fields) has it filled in from one table of inputs by page definition; then
//   its send, a shown, enabled button inside the screen (in the form, on its tablet tool bar
//   or in the page's bottom row), is tapped and each confirmation answered OK: qzr-sim's
//   request log must then hold exactly one request of that confirmation (the form's own
//   number is not proof: a form may count a request that never goes), of the action the
//   form's page must send (one table, kSendActions, by page id). A refusal, no confirmation, a
//   confirmation that sends nothing or one that sends another request fails, and so does a
//   form whose page the table does not name. The first time a form is met,
//   the same button is tapped before that with the form's fields left empty: the customer
//   must learn what became of the tap (a request sent, a message or another page), never
//   nothing at all. A drop list of the form offering an entry made of an empty or partial
//   answer row ("()") fails too.
// - Every form the hub's trading, fund, margin and third-board tables open by message ID must
//   be one the taps reached (the same form view with the same page definition), unless the
//   table of forms without an entry on the screen says where a customer meets it; those are
//   opened by their message, as that entry or a link sends it, and sent the same way. And each
//   message that opens a form beside messages this device's entries send (the same hub row or
//   tablet trading tab view, in the same thousand: one numbering) must have its own entry.
// The failure names the device, the path of taps or the message, and the form.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "comm/qzr_new_reqno.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "margin/qzr_rzrq_buy_sell_view.h"
#include "menu_walk.h"
#include "platform/sys/text.h"
#include "platform/ui/renderer.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "support/pump.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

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
      {"qzrRZRQTradeStockHZ", {{1000, "600006"}, {1006, "100"}}},
      {"qzrRZRQVotingSetting", {{2000, "738000"}, {2001, "1.00"}, {2002, "1"}}},
      {"qzrUIAddAccount", {{3000, "10880009"}, {4000, "999999"}}},
  };
  return inputs;
}

// Forms a customer of the simulator's other than 10880001 sends: the entries that show them
// are sent after a log-out and the login of that customer, with the customer's inputs.
struct OtherCustomer {
  const char* kind;
  const char* account;
  const char* password;
  std::vector<FormInput> inputs;
};
const OtherCustomer kOtherCustomers[] = {
    // 资金内转 wants two fund accounts; 30880001 has two, at two banks (funds password 666666).
    {"qzrBankDealerView qzrUITradeBankNeiZhuan_NewVersion", "30880001", "555555", {{2000, "100"}, {2002, "666666"}}},
};
const OtherCustomer* otherCustomerFor(const std::string& kind) {
  for (const auto& c : kOtherCustomers)
    if (kind == c.kind) return &c;
  return nullptr;
}

const std::vector<FormInput>* inputsFor(const std::string& kind) {
  if (const OtherCustomer* other = otherCustomerFor(kind)) return &other->inputs;
  const auto& all = formInputs();
  const std::string config = kind.substr(kind.find(' ') + 1);
  for (const std::string& key : {kind, config, config.ends_with("_ipad") ? config.substr(0, config.size() - 5) : config}) {
    if (auto it = all.find(key); it != all.end()) return &it->second;
  }
  return nullptr;
}

// The request a form's confirmation must send (or, for a form that sends at its tap, the tap),
// by the page id the form trades under, with the form kind where one page id serves forms
// that send different requests ("" for any).
struct SendAction {
  std::vector<int64_t> pages;
  const char* kind;
  int action;
  const char* what;
};
const SendAction kSendActions[] = {
    // Trading: orders, passwords, accounts, bank transfers (ordinary, multi-bank, credit), the
    // third board.
    {{3803, 3804, 12310, 12311, 12319}, "", 110, "stock order"},
    {{3807}, "", 112, "password change"},
    {{3842}, "", 208, "account added"},
    {{3808, 3809, 12330, 12331}, "", 126, "bank transfer"},
    {{3811, 12332}, "", 128, "bank balance"},
    {{3847, 3848, 12510, 12511}, "", 345, "multi-bank transfer"},
    {{3850, 12512}, "", 346, "multi-bank balance"},
    {{3845, 12513}, "", 344, "transfer between fund accounts"},
    {{3901, 3902, 3903, 3904, 3905, 3906, 13010, 13011, 13012, 13013, 13014, 13015, 13016, 13017}, "", 178,
     "third-board order"},
    {{3909, 13020}, "", 199, "third-board quotes"},
    // Margin: orders, repayments, votes, password, transfers, the collateral login.
    {{3922, 3923, 3924, 3925, 3926, 3927, 15010, 15011, 15012, 15013, 15014, 15015}, "", 400, "margin order"},
    {{3928, 15017}, "", 421, "cash repayment"},
    {{3929, 15016}, "", 422, "securities return"},
    {{3956, 15019}, "", 440, "shareholder vote"},
    {{3964, 15018}, "", 432, "credit password change"},
    {{3950, 3951, 15100, 15101}, "", 425, "credit bank transfer"},
    {{3953, 15102}, "", 427, "credit bank balance"},
    {{3930, 15020}, "qzrRZRQNeedPTLoginView qzrRZRQPTJYLoginSetting", 100, "collateral login"},
    {{3930, 15020}, "", 430, "collateral transfer"},
    // Funds.
    {{4001, 12710}, "", 144, "fund subscription"},
    {{4002, 12711}, "", 139, "fund purchase"},
    {{4003, 12712}, "", 140, "fund redemption"},
    {{4004, 12720}, "", 146, "on-exchange fund subscription"},
    {{4005, 12721}, "", 147, "on-exchange fund purchase"},
    {{4006, 12722}, "", 148, "on-exchange fund redemption"},
    {{12760, 50003}, "", 590, "money-market fund purchase"},
    {{12761, 50004}, "", 591, "money-market fund redemption"},
    {{4014, 12715}, "", 153, "fund account opening"},
    {{4015, 12713}, "", 142, "dividend mode"},
    {{4021, 12714}, "", 143, "fund conversion"},
    {{4022}, "", 110, "graded fund split or merge"},
    {{4024}, "", 551, "new fixed-investment plan"},
    {{4039}, "", 615, "changed fixed-investment plan"},
    {{4026}, "", 557, "timed fixed-amount transfer"},
    {{4028}, "", 555, "cash-product signing"},
    {{4036, 4041}, "", 622, "portfolio purchase"},
    {{4037}, "", 623, "portfolio redemption"},
};
const SendAction* sendActionOf(int64_t page, const std::string& kind) {
  for (const auto& entry : kSendActions)
    if (std::find(entry.pages.begin(), entry.pages.end(), page) != entry.pages.end() &&
        (std::string(entry.kind).empty() || kind == entry.kind))
      return &entry;
  return nullptr;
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

// Forms that send on the tap of their button, with no confirmation (a login, a query): for
// them a request going out at the tap is the send. Any other form's button that asks the
// server at the tap (an order form's price step asks the stock again) is not its send.
const std::set<std::string>& sendsWithoutConfirmation() {
  static const std::set<std::string> forms = {
      "qzrRZRQNeedPTLoginView qzrRZRQPTJYLoginSetting",
      "qzrAddAccountView qzrUIAddAccount",
      "qzrSBTradeHQView qzrUISBHQSelectSetting",
  };
  return forms;
}

// Entries beyond the menus that lead to forms: buttons of the quote page and of the query
// lists (a row chosen first).
struct Route {
  const char* device;
  std::vector<const char*> steps;
  // The button of a form on the way (a pre-login) that leads to the form, which is sent after
  // the form on the way is filled in from its inputs; nullptr for none.
  const char* through = nullptr;
};
const Route kRoutes[] = {
    {"tablet", {"@home", "买入"}},
    {"tablet", {"@home", "卖出"}},
    {"tablet", {"基金查询 > 基金定投", "#row", "申请"}},
    {"tablet", {"基金查询 > 已定投查询", "#row", "编辑"}},
    {"phone", {"基金", "基金查询 > 基金定投", "#row", "申请"}},
    {"phone", {"基金", "基金查询 > 已定投查询", "#row", "编辑"}},
    // The collateral transfer behind its pre-login, which takes the pre-login's place.
    {"phone", {"融资融券", "担保品划转"}, "登 录"},
    {"tablet", {"融资融券", "担保品划转"}, "确定"},
};

class FormSendReachTest : public MenuWalkTest {
protected:
  // ---- sending

  // The buttons that may send the form: those of the form view (its tablet tool bar
  // included) first, then the page's others (a bottom row); the ones tagged 6801 first. A
  // drop list's own buttons open its list and are left out.
  // The quote buttons of the order forms, by tag code (the margin form's start two earlier).
  static constexpr int64_t kQuoteButtonFirst = 4996;
  static constexpr int64_t kQuoteButtonLast = 5026;
  // A button's tag code in its page definition, else its view tag.
  static int64_t tagCode(ui::Button& button) {
    auto* coded = dynamic_cast<qzrUIButton*>(&button);
    return coded && !coded->qzrtagcode().empty() ? sys::intValue(coded->qzrtagcode()) : button.tag();
  }
  static std::vector<ui::Button*> sendCandidates(ui::ViewController& page, qzrBaseTradeView& form) {
    std::vector<ui::Button*> buttons, onPage;
    apptest::collectViews(form, buttons);
    apptest::collectViews(*page.view(), onPage);
    for (auto* b : onPage)
      if (!b->isDescendantOf(&form)) buttons.push_back(b);
    const bool orderForm = dynamic_cast<qzrStockBuySellView*>(&form) || dynamic_cast<qzrRZRQBuySellView*>(&form);
    std::erase_if(buttons, [&](ui::Button* b) {
      for (ui::View* v = b->superview(); v; v = v->superview())
        if (dynamic_cast<qzrUIDroplistView*>(v)) return true;
      // An order form's quote buttons put a price or quantity into the form (and ask the
      // stock again); they never send it.
      const int64_t code = tagCode(*b);
      return orderForm && code >= kQuoteButtonFirst && code <= kQuoteButtonLast;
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

  // A button of a form told apart as a customer tells it: its tag and title, and which of
  // the buttons alike it is (a quote button's title changes with the stock, a send's does not).
  struct ButtonKey {
    int64_t tag = 0;
    std::string title;
    int nth = 0;
    bool operator==(const ButtonKey&) const = default;
  };
  // The buttons of the form on the page a customer can tap, in the order they are tried.
  static std::vector<std::pair<ButtonKey, ui::Button*>> tappableButtons(ui::ViewController& page, qzrBaseTradeView& form) {
    std::vector<std::pair<ButtonKey, ui::Button*>> keyed;
    for (auto* b : sendCandidates(page, form)) {
      if (!tappable(*b)) continue;
      ButtonKey key{tagCode(*b), b->currentTitle()};
      for (const auto& [other, button] : keyed)
        if (other.tag == key.tag && other.title == key.title) ++key.nth;
      keyed.emplace_back(key, b);
    }
    return keyed;
  }

  // What qzr-sim's request log holds of the requests some views numbered after `from` (their
  // numbers then): the action of the first and how many of that action; waited for until the
  // first is there. None (action 0) when no view numbered a request.
  struct LoggedSend {
    int action = 0;
    std::size_t count = 0;
  };
  LoggedSend loggedSend(const std::vector<std::shared_ptr<qzrBaseTradeView>>& views, const std::vector<uint16_t>& from) {
    struct Numbered {
      int64_t key;
      int32_t after, upTo;
    };
    std::vector<Numbered> numbered;
    for (std::size_t i = 0; i < views.size(); ++i)
      if (views[i]->nqzrReqNo() != from[i]) numbered.push_back({views[i]->qzrListenerKey(), from[i], views[i]->nqzrReqNo()});
    LoggedSend logged;
    if (numbered.empty()) return logged;
    const auto read = [&] {
      std::vector<std::pair<int32_t, int>> sent;  // number, action
      for (const auto& record : simulator.requests()) {
        const qzrNewReqno reqno(record.request.reqno);
        for (const auto& n : numbered)
          if (reqno.getIphoneKey() == n.key && reqno.getReqno() > n.after && reqno.getReqno() <= n.upTo)
            sent.emplace_back(reqno.getReqno(), record.request.action);
      }
      if (sent.empty()) return false;
      logged.action = std::min_element(sent.begin(), sent.end())->second;
      logged.count = static_cast<std::size_t>(
          std::count_if(sent.begin(), sent.end(), [&](const auto& one) { return one.second == logged.action; }));
      return true;
    };
    qzrtest::pumpUntil(read);
    return logged;
  }

  // What became of a tap on one of a form's buttons, each confirmation answered OK.
  struct TapOutcome {
    int64_t page = 0;        // the page id the form trades under
    bool confirmed = false;  // a confirmation was answered
    LoggedSend sent;         // after a confirmation, what reached qzr-sim
    LoggedSend sentAtTap;    // without a confirmation, what the tap itself sent to qzr-sim
    bool numbered = false;   // a view numbered a request at the OK or the tap
    bool nextPage = false;   // another page came on top
    std::string shown;       // the message left on the screen
    // Whether the customer learnt anything: a request, a message or another page.
    bool told() const { return sent.count > 0 || sentAtTap.count > 0 || nextPage || !shown.empty(); }
  };

  // The entries and shown texts of the form's drop lists made of an answer row without its
  // account or code (an empty entry, or an account entry "(account)bank" with no account: "()",
  // "()工商银行"), "" for none: a money form offers only real accounts, funds and stocks.
  static std::string junkInLists(const ShownForm& form) {
    std::vector<qzrUIDroplistView*> lists;
    apptest::collectViews(*form.table, lists);
    std::string junk;
    for (auto* list : lists) {
      const std::vector<std::string> entries = list->ayValue.value_or(std::vector<std::string>{});
      for (const auto& text : entries)
        if (text.empty() || text.starts_with("()")) junk += "list " + list->qzrtagcode() + " offers \"" + text + "\"; ";
      if (list->text().starts_with("()")) junk += "list " + list->qzrtagcode() + " shows \"" + list->text() + "\"; ";
    }
    return junk;
  }

  // Opens the form by `open`, fills it with `inputs` and taps its button: the `candidate`-th
  // it offers, or the one of `key` when given (the key of the button tapped is set); each
  // confirmation is answered OK and what was left on the screen read. Nothing when the form or
  // the button is not there, with why in `problem`; so too when the first button's opening
  // finds a junk entry in the form's lists.
  template <class Open>
  std::optional<TapOutcome> tapButton(const Open& open, std::size_t index, const std::string& kind,
                                      const std::vector<FormInput>& inputs, std::size_t candidate, ButtonKey& key,
                                      bool byKey, std::string& problem) {
    ui::ViewController* page = open();
    auto forms = page ? formsOn(*page) : std::vector<ShownForm>{};
    if (index >= forms.size() || forms[index].kind() != kind) {
      problem = "the form is gone when opened again";
      return std::nullopt;
    }
    if (problem = fill(forms[index], inputs); !problem.empty()) return std::nullopt;
    // Filling may have laid the page out anew: the form is found again.
    forms = formsOn(*page);
    if (index >= forms.size()) {
      problem = "the form is gone after filling";
      return std::nullopt;
    }
    if (candidate == 0 && !byKey) {
      if (problem = junkInLists(forms[index]); !problem.empty()) return std::nullopt;
    }
    const auto buttons = tappableButtons(*page, *forms[index].view);
    ui::Button* button = nullptr;
    if (byKey) {
      for (const auto& [k, b] : buttons)
        if (k == key) button = b;
    } else if (candidate < buttons.size()) {
      key = buttons[candidate].first;
      button = buttons[candidate].second;
    }
    if (!button) return std::nullopt;
    const auto keep = page->shared_from_this();
    auto views = tradeViewsOn(*page);
    TapOutcome outcome;
    outcome.page = forms[index].view->PageId();
    scrollIntoSight(*button);
    const auto atTap = requestNumbers(views);
    ui::EventInjector::tapView(*button);
    settle(0.5);
    outcome.nextPage = topPage() != page;
    if (auto next = sendsOnNextPage().find(kind); next != sendsOnNextPage().end() && !messageShown()) {
      ui::ViewController* shown = topPage();
      if (shown && shown != page) {
        const auto more = tradeViewsOn(*shown);
        views.insert(views.end(), more.begin(), more.end());
        tapTitled(next->second);
      }
    }
    const auto before = requestNumbers(views);
    for (int i = 0; i < 3 && questionShown(); ++i) {
      outcome.confirmed = true;
      answerMessage(0);
      if (requestNumbers(views) != before) break;
    }
    outcome.sent = loggedSend(views, before);
    if (!outcome.confirmed) outcome.sentAtTap = loggedSend(views, atTap);
    outcome.numbered = requestNumbers(views) != atTap;
    outcome.shown = shownMessage();
    closeAlerts();
    return outcome;
  }

  // "" when a tap of the filled form's send and its confirmation's OK sent one request to
  // qzr-sim (or, for a form that sends at the tap, the tap did); else why not. `title` names
  // the button.
  static std::string judgeSend(const TapOutcome& filled, const std::string& kind, const std::string& title) {
    const LoggedSend& sent = filled.confirmed ? filled.sent : filled.sentAtTap;
    if (sent.count > 1)
      return title + " sent " + std::to_string(sent.count) + " requests of action " + std::to_string(sent.action) +
             " for one " + (filled.confirmed ? "confirmation" : "tap");
    if (filled.confirmed && sent.count == 1) return "";
    if (!filled.confirmed && sent.count == 1 && sendsWithoutConfirmation().count(kind)) return "";
    if (filled.numbered && sent.count == 0) return title + ": the form counted a request qzr-sim never received";
    if (filled.confirmed) return "its confirmation sent nothing";
    return title + ": " + (filled.shown.empty() ? "nothing" : filled.shown);
  }
  static std::string titleOf(const ButtonKey& key) { return "\"" + key.title + "\" (" + std::to_string(key.tag) + ")"; }
  // "" when the one request the send made is of the action the form's page must send
  // (kSendActions); else what it sent instead, or that the table names no action for it.
  static std::string judgeAction(const TapOutcome& filled, const std::string& kind, const std::string& title) {
    const int sent = (filled.confirmed ? filled.sent : filled.sentAtTap).action;
    const SendAction* must = sendActionOf(filled.page, kind);
    if (!must)
      return title + " sent action " + std::to_string(sent) + " for page " + std::to_string(filled.page) +
             ", and the table of actions names none for it";
    if (sent == must->action) return "";
    return title + " sent action " + std::to_string(sent) + " where page " + std::to_string(filled.page) + " must send " +
           std::to_string(must->action) + " (" + must->what + ")";
  }

  // "" when the form, opened by `open` and filled in, sends its request from a shown button
  // and its confirmation, and that button, tapped with the form's fields empty, tells the
  // customer what became of the tap; else why not. The button that sends is `send`.
  template <class Open>
  std::string checkSend(const Open& open, std::size_t index, const std::string& kind, ButtonKey& send) {
    const auto* inputs = inputsFor(kind);
    if (!inputs) return "no inputs known for " + kind;
    // The same fields typed out; the lists as they come.
    std::vector<FormInput> emptied;
    for (const auto& input : *inputs)
      if (input.choice < 0) emptied.push_back({input.tag, ""});
    std::string seen;
    for (std::size_t candidate = 0;; ++candidate) {
      // Empty first, so a form that is sent only once (a login) is still there to fill in.
      std::string problem;
      ButtonKey key;
      const auto empty = tapButton(open, index, kind, emptied, candidate, key, false, problem);
      if (!empty) return problem.empty() ? "none of its shown buttons sends it (" + seen + ")" : problem;
      const auto filled = tapButton(open, index, kind, *inputs, candidate, key, true, problem);
      if (!filled) {
        if (!problem.empty()) return problem;
        continue;  // a button of the empty form only (a quote button before the quote came)
      }
      const std::string title = titleOf(key);
      std::string judged = judgeSend(*filled, kind, title);
      if (judged.empty()) judged = judgeAction(*filled, kind, title);
      if (judged.empty()) {
        send = key;
        if (empty->told()) return "";
        return empty->confirmed ? "with the form empty, the OK of " + title + "'s confirmation sends nothing and says nothing"
                                : "with the form empty, " + title + " sends nothing and says nothing";
      }
      // A confirmation answered was this button's send: it failed.
      if (filled->confirmed) return judged;
      seen += (seen.empty() ? "" : "; ") + judged;
    }
  }

  // "" when the form, opened by `open` and filled in, sends one request to qzr-sim from its
  // send button `send` (found by checkSend where the form was first met); else why not.
  template <class Open>
  std::string checkSendAgain(const Open& open, std::size_t index, const std::string& kind, ButtonKey send) {
    const auto* inputs = inputsFor(kind);
    if (!inputs) return "no inputs known for " + kind;
    std::string problem;
    const auto filled = tapButton(open, index, kind, *inputs, 0, send, true, problem);
    if (!filled) return problem.empty() ? titleOf(send) + " is not on the screen" : problem;
    const std::string judged = judgeSend(*filled, kind, titleOf(send));
    return judged.empty() ? judgeAction(*filled, kind, titleOf(send)) : judged;
  }

  // Logs the ordinary login out as a customer does, by the trading menu's 退出登录 (the
  // phone's grid calls it 退出), and has the next login filled in as `account`.
  void changeCustomer(const std::string& account, const std::string& password) {
    if (!follow({MenuStep{"退出登录"}})) follow({MenuStep{"退出"}});
    closeAlerts();
    stockAccount = account;
    stockPassword = password;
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
    {"phone", "qzrBankDealerView qzrUITradeBankNeiZhuan_NewVersion",
     "资金内转 (3845), an entry of the tablet's trading menu: on the phone a link (qzrmobile://3845/) opens it "
     "(tests/app/login_paths_sim_test.cpp)"},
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
  // The forms met: by kind, the path that met it first and its send (none when it failed).
  struct Met {
    MenuPath path;
    std::optional<ButtonKey> send;
  };
  std::map<std::string, Met> reached;
  // The messages of the entries tapped.
  std::set<int64_t> tapped;
  // Every form a path shows is sent from there; the first time a form is met, its send is
  // found and tapped with the form empty as well.
  // `open` opens the path's page again (by default, by following the path's taps).
  const auto checkFormsAt = [&](const MenuPath& path, ui::ViewController& page,
                                const std::function<ui::ViewController*()>& openAgain = {}) {
    const auto forms = formsOn(page);
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const std::string kind = forms[i].kind();
      const auto met = reached.find(kind);
      if (met != reached.end() && !met->second.send) continue;  // its failure is told once
      const OtherCustomer* other = otherCustomerFor(kind);
      if (other) changeCustomer(other->account, other->password);
      const auto open = [&] { return openAgain ? openAgain() : follow(path); };
      std::string problem;
      if (met != reached.end()) {
        problem = checkSendAgain(open, i, kind, *met->second.send);
      } else {
        ButtonKey send;
        problem = checkSend(open, i, kind, send);
        reached[kind] = {path, problem.empty() ? std::optional<ButtonKey>(send) : std::nullopt};
      }
      if (other) changeCustomer(apptest::kClientStockAccount, apptest::kClientStockPassword);
      if (!problem.empty()) failures.push_back(device + " " + describe(path) + " (" + kind + "): " + problem);
    }
    return !forms.empty();
  };
  std::vector<std::string> problems;
  walkMenus(
      [&](const MenuPath& path, ui::ViewController& page, bool) {
        tapped.insert(path.back().message);
        tapped.insert(path.back().opens);
        checkFormsAt(path, page);
      },
      problems);
  for (const auto& p : problems) failures.push_back(device + " " + p);
  for (const Route& route : kRoutes) {
    if (device != route.device) continue;
    MenuPath path;
    for (const char* step : route.steps) path.push_back({step});
    const MenuPath taps = path;
    // A form passed through on the way: filled in from its inputs and sent by its button (once
    // passed, the taps may lead past it).
    const auto open = [&]() -> ui::ViewController* {
      ui::ViewController* page = follow(taps);
      if (!page || !route.through || !buttonTitledOnScreen(route.through)) return page;
      const auto forms = formsOn(*page);
      const auto* inputs = forms.empty() ? nullptr : inputsFor(forms.front().kind());
      if (!inputs || !fill(forms.front(), *inputs).empty() || !tapTitled(route.through)) return nullptr;
      settle();
      closeAlerts();
      return topPage();
    };
    if (route.through) path.push_back({route.through});
    ui::ViewController* page = open();
    if (!page || !checkFormsAt(path, *page, open))
      failures.push_back(device + " " + describe(path) + ": no form reached");
  }

  // Every form the hub opens by message (and the tablet's trading tab by its function) is one
  // the taps reached.
  std::map<int64_t, std::string> formOf;  // message -> the form it opens
  const auto checkMessage = [&](int64_t id, const auto& open) {
    ui::ViewController* page = open();
    const auto forms = page ? formsOn(*page) : std::vector<ShownForm>{};
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const std::string kind = forms[i].kind();
      formOf.emplace(id, kind);
      if (reached.count(kind)) continue;
      const FormWithoutEntry* known = withoutEntry(device, kind);
      if (!known) {
        failures.push_back(device + " " + std::to_string(id) + " (" + kind + "): no entry on the screen reaches it");
        continue;
      }
      reached[kind] = {{MenuStep{"message " + std::to_string(id), id}}, std::nullopt};
      if (!known->sends) continue;
      ButtonKey send;
      const OtherCustomer* other = otherCustomerFor(kind);
      if (other) changeCustomer(other->account, other->password);
      const std::string problem = checkSend(open, i, kind, send);
      if (other) changeCustomer(apptest::kClientStockAccount, apptest::kClientStockPassword);
      if (!problem.empty()) failures.push_back(device + " " + std::to_string(id) + " (" + kind + "): " + problem);
    }
  };
  const std::vector<int64_t> hubIds = hubFormMessages();
  for (int64_t id : hubIds) checkMessage(id, [&] { return openMessage(id); });
  // The trading tab's functions the hub does not open (none in the shipped configuration:
  // the hub opens the multi-bank transfers on the bank page too).
  std::map<int64_t, std::string> tabOnly;  // message -> its content view
  if (tablet()) {
    for (const auto& [from, to] : {std::pair<int64_t, int64_t>{3800, 4199}, {12300, 13099}})
      for (int64_t id = from; id <= to; ++id)
        if (const std::string view = qzrUITradeViewController_iPad::ContentClassFor(id);
            !view.empty() && !std::binary_search(hubIds.begin(), hubIds.end(), id))
          tabOnly[id] = view;
    for (const auto& [id, view] : tabOnly) checkMessage(id, [&, id = id] { return openTabletFunction(id); });
  }

  // One numbering: the messages of one hub row, or of one view of the tablet's trading tab,
  // in the same thousand. Where this device's entries send one of them, every one of them that
  // opens a form has an entry of its own (a form kind alone would let an entry go unnoticed:
  // 定价买入 shows the form 意向买入 shows).
  std::map<std::string, std::vector<int64_t>> numberings;
  const auto rows = hubFormRows();
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int64_t id : rows[r])
      if (formOf.count(id)) numberings["row " + std::to_string(r) + " " + std::to_string(id / 1000)].push_back(id);
  for (const auto& [id, view] : tabOnly)
    if (formOf.count(id)) numberings["tab " + view + " " + std::to_string(id / 1000)].push_back(id);
  for (const auto& [numbering, ids] : numberings) {
    std::string sent;
    for (int64_t id : ids)
      if (tapped.count(id)) sent += (sent.empty() ? "" : ", ") + std::to_string(id);
    if (sent.empty()) continue;
    for (int64_t id : ids)
      if (!tapped.count(id) && !withoutEntry(device, formOf[id]))
        failures.push_back(device + " " + std::to_string(id) + " (" + formOf[id] + "): no entry of its own, where entries send " +
                           sent);
  }

  EXPECT_TRUE(failures.empty()) << "forms no customer can reach or send:\n" << apptest::lines(failures);
}

// An order whose code's answer lists no shareholder account (the customer has none in that
// market) is refused in the account list's words, with nothing sent; a code of a market
// where the customer has one still comes to the confirmation. The simulator's customer
// 10880001 is given no Shenzhen and no third-board account for it. With QZR_UI_SAMPLE_DIR
// set, each refusal is pictured there.
TEST_P(FormSendReachTest, AnOrderWithoutAShareholderAccountSaysSoAndSendsNothing) {
  {
    std::ifstream in(sim::simTradeBookPath());
    nlohmann::json book = nlohmann::json::parse(in);
    for (auto& customer : book["customers"])
      if (customer["account"] == apptest::kClientStockAccount)
        for (const char* market : {"SZACCOUNT", "SBACCOUNT"}) customer["shareholders"][market] = "";
    std::ofstream(home() / "trading-book.json") << book.dump();
    std::string error;
    ASSERT_TRUE(simulator.tradeBook().load((home() / "trading-book.json").string(), &error)) << error;
  }
  const struct {
    const char* device;
    std::vector<const char*> path;
    int action;                // the order's
    const char* withoutAccount;  // a code of a market the customer has no account in
  } orders[] = {
      {"phone", {"买入"}, 110, "000001"},
      {"phone", {"股转", "意向买入"}, 178, "830800"},
      {"tablet", {"委托买入"}, 110, "000001"},
      {"tablet", {"股份转让 > 意向买入"}, 178, "830800"},
  };
  const std::string device = tablet() ? "tablet" : "phone";
  for (const auto& order : orders) {
    if (device != order.device) continue;
    MenuPath path;
    for (const char* step : order.path) path.push_back({step});
    for (const std::string code : {order.withoutAccount, "600000"}) {
      const bool refused = code == order.withoutAccount;
      SCOPED_TRACE(describe(path) + " " + code);
      ui::ViewController* page = follow(path);
      ASSERT_TRUE(page);
      auto forms = formsOn(*page);
      ASSERT_FALSE(forms.empty());
      std::vector<FormInput> inputs = *inputsFor(forms.front().kind());
      for (auto& input : inputs)
        if (input.tag == kQzrOrderCode) input.text = code;
      ASSERT_EQ(fill(forms.front(), inputs), "");
      forms = formsOn(*page);
      ui::Button* send = nullptr;
      for (const auto& [key, button] : tappableButtons(*page, *forms.front().view))
        if (key.tag == kQzrOrderSend || key.tag == 6801) send = button;
      ASSERT_TRUE(send) << "no send on the screen";
      const std::size_t before = requestCount(order.action);
      ui::EventInjector::tapView(*send);
      settle(0.5);
      if (refused) {
        EXPECT_FALSE(questionShown()) << "a confirmation of an order without an account";
        EXPECT_EQ(shownMessage(), "请选择股东账号");
        if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
          ui::Renderer::writeScreenPng(std::filesystem::path(dir) /
                                       ("order_without_account_" + device + "_" + std::to_string(order.action) + ".png"));
      } else {
        EXPECT_TRUE(questionShown()) << "no confirmation; the screen says \"" << shownMessage() << "\"";
        answerMessage(1);
      }
      closeAlerts();
      settle(0.5);
      EXPECT_EQ(requestCount(order.action), before) << "an order went out";
    }
  }
}

// One suite per device, so that each runs as a test of its own.
INSTANTIATE_TEST_SUITE_P(Phone, FormSendReachTest, ::testing::Values(false), [](const auto&) { return "phone"; });
INSTANTIATE_TEST_SUITE_P(Tablet, FormSendReachTest, ::testing::Values(true), [](const auto&) { return "tablet"; });

}  // namespace
