// The forms' date fields as a customer meets them in the whole client against qzr-sim, on
// phone and tablet with the shipped configuration and the real fonts: a tap on a date field
// shows its date picker above the tab bar with the band of the chosen day and the rows beside
// it taking taps, and the field it edits in sight beside it; a tap on the row next to the band
// picks that day and the field shows it; a tablet turned and turned back keeps all of that; a
// picker over the page (a sheet, a pop-over) goes with a tap beside it, and a form's picker
// with a tap beside the fields, leaving the form where it stood.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "platform/sys/date.h"
#include "platform/ui/bars.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace {

using apptest::ClientSimTest;
using apptest::formAround;
using apptest::onScreen;
using apptest::shownOnScreen;
using apptest::spanText;
using apptest::touchReaches;

constexpr double kDay = 86400;

// What a touch at the screen point lands on, named for a failure text.
std::string hitName(gfx::Point screen) {
  ui::Window* window = ui::Application::shared().windowAt(screen);
  if (!window) return "nothing (off the screen)";
  ui::View* hit = window->hitTest(window->convertFromScreen(screen), nullptr);
  return hit ? hit->className() : "nothing";
}

// A date field: the page that holds it, opened by the hub's message or (tablet) from the
// trading tab's list, and the caption beside it.
struct DateField {
  const char* name;
  const char* device;  // "phone", "tablet" or "both"
  int64_t id;
  bool tradingTab;
  const char* caption;
};

const DateField kDateFields[] = {
    // The fund plan form's start and end dates (form drop lists: the phone's picker at the
    // foot of the screen, the tablet's in a sheet).
    {"PlanFormStart", "both", 4024, false, "开始日期"},
    {"PlanFormEnd", "both", 4024, false, "结束日期"},
    // The date-range pages of the history queries: stock, fund and margin.
    {"DealHistoryStart", "both", 3826, false, "开始日期"},
    {"DealHistoryEnd", "both", 3826, false, "结束日期"},
    {"FundHistoryStart", "both", 4010, false, "开始日期"},
    {"MarginHistoryEnd", "both", 3939, false, "结束日期"},
    // The tablet trading tab's query date bars (stock and fund), their pickers in pop-overs.
    {"TabletDealBarStart", "tablet", 3827, true, "开始日期"},
    {"TabletDealBarEnd", "tablet", 3827, true, "结束日期"},
    {"TabletFundBarStart", "tablet", 4010, true, "开始日期"},
};

class FormPickerSimTest : public ClientSimTest {
protected:
  // The date picker shown on the screen (the front-most), or nullptr.
  static ui::DatePicker* shownPicker() {
    auto pickers = shownViews<ui::DatePicker>();
    for (auto it = pickers.rbegin(); it != pickers.rend(); ++it)
      if (shownOnScreen(**it)) return *it;
    return nullptr;
  }

  // The control a customer taps to set the date with the caption: a date drop list of that
  // title, the table row captioned so, or the button beside such a caption; nullptr if none.
  static ui::View* dateField(const std::string& caption) {
    for (auto* list : shownViews<qzrUIDroplistView>())
      if ((list->droplistViewType & (qzrUIDroplistView::kListDate | qzrUIDroplistView::kListHour)) &&
          list->title == caption)
        return list;
    for (auto* label : shownViews<ui::Label>()) {
      if (label->text() != caption) continue;
      for (ui::View* v = label->superview(); v; v = v->superview())
        if (auto* cell = dynamic_cast<ui::TableViewCell*>(v)) return cell;
      ui::View* beside = nullptr;
      const gfx::Rect at = label->frame();
      for (const auto& sibling : label->superview()->subviews()) {
        auto* button = dynamic_cast<ui::Button*>(sibling.get());
        const gfx::Rect f = sibling->frame();
        if (!button || button->isHidden() || f.minX() < at.maxX() - 1 || f.midY() < at.minY() || f.midY() > at.maxY())
          continue;
        if (!beside || f.minX() < beside->frame().minX()) beside = button;
      }
      if (beside) return beside;
    }
    return nullptr;
  }
  // The texts the field shows.
  static std::string fieldText(ui::View& field) {
    if (auto* list = dynamic_cast<qzrUIDroplistView*>(&field)) return list->text();
    if (auto* button = dynamic_cast<ui::Button*>(&field)) return button->currentTitle();
    std::vector<ui::Label*> labels;
    apptest::collectViews(field, labels);
    std::string text;
    for (auto* label : labels) text += label->text() + "|";
    return text;
  }

  ui::ViewController* open(const DateField& field) {
    return field.tradingTab ? openTabletFunction(field.id) : openMessage(field.id);
  }

  // The panel the picker stands on over the field's page: the picker's highest ancestor
  // below its window that does not hold the field (the picker itself where its page holds it).
  static ui::View& panelOf(ui::DatePicker& picker, ui::View& field) {
    ui::View* panel = &picker;
    for (ui::View* v = picker.superview(); v && v->superview() && !field.isDescendantOf(v); v = v->superview())
      panel = v;
    return *panel;
  }
  // Whether a touch at the point lands on a layer over the whole screen that holds the taps
  // around a panel (a pop-over's or a sheet's backdrop), not on the field's page.
  static bool heldAroundPanel(gfx::Point screen, ui::View& field) {
    ui::Window* window = ui::Application::shared().windowAt(screen);
    ui::View* hit = window ? window->hitTest(window->convertFromScreen(screen), nullptr) : nullptr;
    return hit && hit->superview() == window && !field.isDescendantOf(hit) &&
           onScreen(*hit).contains(ui::Device::current().screenBounds());
  }

  // "" when the picker's band and the rows beside it lie in sight taking taps and the field
  // is in sight beside the picker's panel; else what covers what.
  static std::string pickerAndFieldInSight(ui::DatePicker& picker, ui::View& field) {
    std::string problems;
    const gfx::Rect r = onScreen(picker);
    const double band = r.midY();
    for (double dy : {-ui::DatePicker::kRowHeight, 0.0, ui::DatePicker::kRowHeight}) {
      const gfx::Point at{r.midX(), band + dy};
      if (!touchReaches(picker, at))
        problems += " the picker's " + std::string(dy == 0 ? "band" : dy < 0 ? "row above the band" : "row under the band") +
                    " at " + std::to_string(static_cast<int>(at.y)) + " takes no tap (" + hitName(at) + " there);";
    }
    // The panel stands above the tab bar.
    ui::View& panel = panelOf(picker, field);
    const gfx::Rect f = onScreen(field), p = onScreen(panel);
    for (auto* bar : shownViews<ui::TabBar>())
      if (const gfx::Rect t = onScreen(*bar); shownOnScreen(*bar) && p.maxY() > t.minY() + 0.5)
        problems += " the picker's " + panel.className() + " at " + spanText(p) + " reaches under the tab bar at " +
                    spanText(t) + ";";
    // The field lies on the screen beside the panel, and (unless a pop-over's or a sheet's
    // backdrop holds the taps around the panel) nothing covers it.
    const gfx::Point middle{f.midX(), f.midY()};
    if (f.intersects(p) || !ui::Device::current().screenBounds().contains(f) ||
        (!touchReaches(field, middle) && !heldAroundPanel(middle, field)))
      problems += " the field at " + spanText(f) + " is out of sight (" + hitName(middle) + " over it, the picker's " +
                  panel.className() + " at " + spanText(p) + ");";
    return problems;
  }

  // "" when a tap on the row next to the band picks that day and the field shows it.
  static std::string pickNeighbour(ui::DatePicker& picker, ui::View& field) {
    const double date = picker.date();
    const double next = picker.clamped(date + kDay) == date + kDay ? date + kDay : date - kDay;
    const gfx::Rect r = onScreen(picker);
    const double y = r.midY() + (next > date ? ui::DatePicker::kRowHeight : -ui::DatePicker::kRowHeight);
    const std::string before = fieldText(field);
    ui::EventInjector::tapPoint({r.midX(), y});
    settle(0.5);
    const std::string shown = fieldText(field);
    const std::string compact = sys::formatDate("yyyyMMdd", next, "Asia/Shanghai");
    const std::string dashed = sys::formatDate("yyyy-MM-dd", next, "Asia/Shanghai");
    if (picker.date() != next || shown == before ||
        (shown.find(compact) == std::string::npos && shown.find(dashed) == std::string::npos))
      return " a tap on the row of " + dashed + " leaves the field showing \"" + shown + "\";";
    return "";
  }

  // "" when the date field works as a customer uses it; else what the customer meets.
  std::string checkDateField(const DateField& dateCase) {
    ui::View* field = dateField(dateCase.caption);
    if (!field) return " no date field captioned " + std::string(dateCase.caption) + " on the page;";
    qzrUIVCBaseView* form = formAround(*field);
    if (!tappable(*field)) return " the date field takes no tap;";
    const gfx::Rect before = form ? onScreen(*form) : gfx::Rect();
    ui::EventInjector::tapView(*field);
    settle(0.5);
    ui::DatePicker* picker = shownPicker();
    if (!picker) return " a tap on the field shows no date picker;";
    std::string problems = pickerAndFieldInSight(*picker, *field);
    if (problems.empty()) problems += pickNeighbour(*picker, *field);
    if (tablet()) {
      for (auto turn : {ui::InterfaceOrientation::LandscapeRight, ui::InterfaceOrientation::LandscapeLeft}) {
        ui::EventInjector::rotate(turn);
        settle(0.5);
        ui::DatePicker* shown = shownPicker();
        if (shown != picker) {
          problems += " turned: the picker went;";
          break;
        }
        if (auto why = pickerAndFieldInSight(*picker, *field); !why.empty()) problems += " turned:" + why;
      }
    }
    // A panel over the page (a sheet, a pop-over) goes with a tap beside it.
    ui::View& panel = panelOf(*picker, *field);
    if (dynamic_cast<ui::Window*>(panel.superview())) {
      const gfx::Rect p = onScreen(panel), screen = ui::Device::current().screenBounds();
      for (gfx::Point beside : {gfx::Point{screen.minX() + 5, screen.midY()}, gfx::Point{screen.maxX() - 5, screen.midY()}})
        if (!p.contains(beside)) {
          ui::EventInjector::tapPoint(beside);
          settle(0.5);
          break;
        }
      if (shownPicker() == picker) problems += " a tap beside the picker's " + panel.className() + " leaves it up;";
    }
    // A form's picker goes with a tap beside the fields, and the form comes back to where it
    // stood before the field was tapped.
    if (form && form->qzrDatePicker() == picker) {
      if (!tapBeside(*form) || shownPicker() == picker) {
        problems += " a tap beside the fields leaves the picker up;";
      } else if (onScreen(*form) != before) {
        problems += " with the picker gone the form stands at " + spanText(onScreen(*form)) + ", not " +
                    spanText(before) + " where it stood;";
      }
    }
    return problems;
  }
};

TEST_P(FormPickerSimTest, EveryDateFieldShowsItsPickerInSightBesideTheFieldAndPicksADay) {
  const std::string device = tablet() ? "tablet" : "phone";
  std::vector<std::string> failures;
  for (const DateField& dateCase : kDateFields) {
    if (std::string(dateCase.device) != "both" && dateCase.device != device) continue;
    SCOPED_TRACE(dateCase.name);
    if (!open(dateCase)) {
      failures.push_back(device + " " + dateCase.name + ": the page does not open");
      continue;
    }
    if (const std::string problem = checkDateField(dateCase); !problem.empty())
      failures.push_back(device + " " + dateCase.name + " (" + std::to_string(dateCase.id) + "):" + problem);
  }
  EXPECT_TRUE(failures.empty()) << "date fields a customer cannot use:\n" << apptest::lines(failures);
}

INSTANTIATE_TEST_SUITE_P(Phone, FormPickerSimTest, ::testing::Values(false), [](const auto&) { return "phone"; });
INSTANTIATE_TEST_SUITE_P(Tablet, FormPickerSimTest, ::testing::Values(true), [](const auto&) { return "tablet"; });

}  // namespace
