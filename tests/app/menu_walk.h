// The trading menus as a customer walks them, in the whole client against qzr-sim: the menu on
// the page on top (a function list or a grid of function cells), its entries by title, a tap
// on one, and a path of taps followed from the start (the trading tab, or the first tab), the
// logins the taps ask for filled in on the way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "client_sim_fixture.h"
#include "controls/qzr_report_grid_view.h"
#include "framework/qzr_menu_list_info.h"
#include "framework/qzr_menu_list_view.h"
#include "platform/sys/text.h"
#include "platform/ui/table_view.h"
#include "shell/qzr_nine_grid_view.h"

namespace apptest {

// One tap of a path: a menu entry by its title ("group > entry" for an entry of a
// function list's group), a shown button by its title, "#row" for the first row of the
// page's list (chosen as a tap on it chooses it), and "@home" (first only) to start from the
// first tab instead of the trading tab.
struct MenuStep {
  std::string title;
  int64_t message = 0;  // the entry's message (0 for a button or a row)
  // The function the entry shows: the message its value names (the suitability check's
  // 4033 before the order page 4001), else its message.
  int64_t opens = 0;
};
using MenuPath = std::vector<MenuStep>;

inline std::string describe(const MenuPath& path) {
  std::string text;
  for (const auto& step : path) text += (text.empty() ? "" : " > ") + step.title;
  return text;
}

// The menu of the page on top: a function list or a grid of function cells.
struct ShownMenu {
  ui::ViewController* page = nullptr;
  qzrUITableListView* list = nullptr;
  qzrUINineGridView* grid = nullptr;
  bool any() const { return list || grid; }
};

// An entry of a shown menu: the function list's section and row (-1 for the section's own
// header), or the grid's cell (section) with row -1.
struct MenuEntry {
  std::size_t section = 0;
  long row = -1;
  MenuStep step;
};

inline MenuStep menuStep(const qzrUITableListInfo& item, std::string title) {
  const int64_t message = item.hasInfo("qzriconmsgtype") ? sys::longLongValue(item.infoText("qzriconmsgtype")) : 0;
  const int64_t value = sys::longLongValue(qzrMenuItemValue(item.infoText("qzriconinit")));
  return {std::move(title), message, value != 0 ? value : message};
}

inline std::vector<MenuEntry> entriesOf(const ShownMenu& menu) {
  std::vector<MenuEntry> entries;
  if (menu.list) {
    const auto& sections = menu.list->aylist();
    for (std::size_t s = 0; s < sections.size(); ++s) {
      const auto& section = *sections[s];
      if (section.cellayChild().empty()) {
        entries.push_back({s, -1, menuStep(section, section.cellTitle())});
        continue;
      }
      for (std::size_t r = 0; r < section.cellayChild().size(); ++r) {
        const auto& child = *section.cellayChild()[r];
        entries.push_back({s, static_cast<long>(r), menuStep(child, section.cellTitle() + " > " + child.cellTitle())});
      }
    }
  } else if (menu.grid) {
    const auto& cells = menu.grid->aycelldata();
    for (std::size_t i = 0; i < cells.size(); ++i)
      entries.push_back({i, -1, {cells[i]->text(), cells[i]->cmdid(), cells[i]->cmdid()}});
  }
  return entries;
}

// The log-outs: an entry that ends a login opens nothing to send.
inline bool logsOut(const MenuStep& step) {
  return step.message == 3802 || step.message == 10402 || step.message == 3999 || step.message == 15499;
}

class MenuWalkTest : public ClientSimTest {
protected:
  // What a walk tells about each entry it tapped: the path to it, the page on top after the
  // tap, and whether that page shows a menu of its own (a function list or grid it opened).
  using MenuVisit = std::function<void(const MenuPath& path, ui::ViewController& page, bool opensMenu)>;

  // Walks the menus from the start: every entry but the log-outs is tapped, the path to it
  // followed again each time, and `visit` told; a menu an entry opens is walked in turn once
  // (menus told apart by their page and entries), to three levels. What cannot be followed
  // or tapped is added to `problems`.
  void walkMenus(const MenuVisit& visit, std::vector<std::string>& problems) {
    std::set<std::string> walked;
    const auto signature = [](const ShownMenu& menu) {
      std::string text = menu.page ? menu.page->className() : "";
      for (const auto& e : entriesOf(menu)) text += "|" + e.step.title;
      return text;
    };
    std::function<void(const MenuPath&, int)> walk = [&](const MenuPath& path, int depth) {
      ui::ViewController* at = follow(path);
      const ShownMenu menu = at ? shownMenu() : ShownMenu{};
      if (!menu.any()) {
        problems.push_back(describe(path) + ": no menu on the screen");
        return;
      }
      walked.insert(signature(menu));
      for (const MenuEntry& entry : entriesOf(menu)) {
        if (logsOut(entry.step)) continue;
        MenuPath next = path;
        next.push_back(entry.step);
        ui::ViewController* page = follow(next);
        if (!page) {
          problems.push_back(describe(next) + ": the entry cannot be tapped");
          continue;
        }
        const ShownMenu opened = shownMenu();
        const bool opensMenu = opened.any() && opened.page != menu.page;
        visit(next, *page, opensMenu);
        if (opensMenu && depth < 3 && !walked.count(signature(opened))) walk(next, depth + 1);
      }
    };
    walk({}, 0);
  }

  static ShownMenu shownMenu() {
    ShownMenu menu;
    menu.page = topPage();
    if (!menu.page) return menu;
    std::vector<qzrUITableListView*> lists;
    std::vector<qzrUINineGridView*> grids;
    apptest::collectViews(*menu.page->view(), lists);
    apptest::collectViews(*menu.page->view(), grids);
    if (!lists.empty()) menu.list = lists.front();
    else if (!grids.empty()) menu.grid = grids.front();
    return menu;
  }

  // Taps an entry of the menu on the screen, as a customer does (a section opened first
  // when its rows are not shown); false when it is not there to tap.
  static bool tapEntry(const ShownMenu& menu, const MenuEntry& entry) {
    if (menu.list) {
      ui::TableView* table = menu.list->tableview();
      if (!table || entry.section >= static_cast<std::size_t>(table->numberOfSections())) return false;
      const long section = static_cast<long>(entry.section);
      const auto tapHeader = [&] {
        table->scrollRectToVisible(table->rectForHeaderInSection(section), false);
        layoutWindows();
        ui::View* header = table->headerViewForSection(section);
        if (!header || !tappable(*header)) return false;
        ui::EventInjector::tapView(*header);
        settle(0.5);
        return true;
      };
      if (entry.row < 0) return tapHeader();
      if (table->numberOfRowsInSection(section) <= entry.row && !tapHeader()) return false;
      if (table->numberOfRowsInSection(section) <= entry.row) return false;
      table->scrollToRowAtIndexPath({section, entry.row}, ui::TableViewScrollPosition::Middle, false);
      layoutWindows();
      ui::TableViewCell* cell = table->cellForRowAtIndexPath({section, entry.row});
      return cell && tappable(*cell) && ui::EventInjector::tapView(*cell);
    }
    if (menu.grid) {
      qzrNineCellView* cell = menu.grid->cellViewAt(entry.section);
      ui::Button* button = cell ? cell->cellbtn().get() : nullptr;
      return button && tappable(*button) && ui::EventInjector::tapView(*button);
    }
    return false;
  }
  // One step of a path on the screen as it is; false when its target is not there.
  static bool tapStep(const MenuStep& step) {
    if (step.title == "#row") {
      ui::ViewController* page = topPage();
      std::vector<QZRUIReportGridView*> grids;
      if (page) apptest::collectViews(*page->view(), grids);
      if (grids.empty()) return false;
      grids.front()->setSelectRow(0);
      return true;
    }
    const ShownMenu menu = shownMenu();
    for (const auto& entry : entriesOf(menu))
      if (entry.step.title == step.title) return tapEntry(menu, entry);
    ui::Button* button = buttonTitledOnScreen(step.title);
    return button && ui::EventInjector::tapView(*button);
  }

  // The trading tab, tapped by its button in the tab strip (the third on both devices).
  bool openTradingTab() {
    for (const auto& window : ui::Application::shared().windows())
      if (ui::View* button = window->viewWithTag(kFirstTabTag + 2); button && shownOnScreen(*button)) {
        ui::EventInjector::tapView(*button);
        settle();
        return true;
      }
    return false;
  }

  // From the start, the trading tab (or the first tab for a path that begins "@home") and the
  // path's taps; the logins a tap asks for are filled in and the path followed again. The
  // page on top at the end, or nullptr.
  ui::ViewController* follow(const MenuPath& path) {
    const bool home = !path.empty() && path.front().title == "@home";
    for (int attempt = 0; attempt < 2; ++attempt) {
      goHome();
      if (!home && !openTradingTab()) return nullptr;
      bool asked = passLogins();
      bool reached = true;
      for (std::size_t i = home ? 1 : 0; i < path.size() && !asked; ++i) {
        if (!tapStep(path[i])) {
          reached = false;
          break;
        }
        settle();
        asked = passLogins();
      }
      if (asked) continue;
      closeAlerts();
      return reached ? topPage() : nullptr;
    }
    return nullptr;
  }

};

}  // namespace apptest
