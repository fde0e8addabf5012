// The layout audit's steps, each fed a broken screen: the whole client against qzr-sim in
// its own session (as qzr-layout-audit runs it, without pictures or the web engine) walks
// paths made of every kind of step, and at each page and step the test lays a fault on the
// screen before the checks. A step whose checks do not run, or miss the fault, leaves its row
// without the finding; the same paths walked without the faults give none.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audit_session.h"
#include "audit_targets.h"
#include "controls/qzr_grid_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/window.h"

namespace {

// The tab buttons carry the tag 1024 plus their index.
constexpr const char* kHomeTab = "tap 1024";
constexpr const char* kQuotesTab = "tap 1025";
constexpr const char* kTradeTab = "tap 1026";

// A window over the whole screen that shows nothing: it holds every tap, as the keyboard's
// window did after a turn. Taken away when the answered function runs.
std::function<void()> layBareWindow() {
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->setWindowLevel(ui::WindowLevelKeyboard + 1);
  window->setHidden(false);
  return [window] { window->setHidden(true); };
}

QZRUIBaseGridView* findGrid(ui::View& view) {
  if (view.isHidden()) return nullptr;
  if (auto* grid = dynamic_cast<QZRUIBaseGridView*>(&view)) return grid;
  for (const auto& child : view.subviews()) {
    if (auto* grid = findGrid(*child)) return grid;
  }
  return nullptr;
}

// The quote list left as a fling left it: at the first window of rows, scrolled `rows` rows
// down from its top.
void leaveListScrolled(int rows) {
  for (const auto& window : ui::Application::shared().windows()) {
    if (QZRUIBaseGridView* grid = window->isHidden() ? nullptr : findGrid(*window)) {
      grid->setIndexStarPos(1);
      grid->centerview()->setContentOffset({0, rows * grid->nDefaultCellHeight()}, false);
      return;
    }
  }
}

std::string describe(const std::vector<AuditedPage>& pages) {
  std::ostringstream out;
  for (const auto& page : pages) {
    out << page.page << " (" << page.shown << ")" << (page.problem.empty() ? "" : ": " + page.problem) << "\n";
    for (const auto& f : page.findings) out << "  " << ui::layoutCheckName(f.check) << " " << f.view << " " << f.detail << "\n";
  }
  return out.str();
}

// The kinds of finding a page gave.
std::set<std::string> kindsOf(const AuditedPage& page) {
  std::set<std::string> kinds;
  for (const auto& f : page.findings) kinds.insert(std::string(ui::layoutCheckName(f.check)));
  return kinds;
}

bool takesNoTaps(const AuditedPage& page) {
  const auto kinds = kindsOf(page);
  return kinds.count("tab-bar") || kinds.count("taps");
}

struct Walk {
  bool tablet = false;
  std::vector<AuditTarget> targets;
  std::vector<AuditPath> paths;
  // The fault laid at a page or step, by its name; nothing for none.
  std::function<std::function<void()>(const std::string&)> faultAt;
};

std::vector<AuditedPage> run(const Walk& walk) {
  AuditSessionSettings settings;
  settings.tablet = walk.tablet;
  // The pages of the start are left out: only the targets and paths given.
  settings.only = "(path),target";
  settings.targets = &walk.targets;
  settings.paths = &walk.paths;
  settings.faultAt = walk.faultAt;
  return runAuditSession(settings);
}

// The page rows of a run, by name.
const AuditedPage* rowNamed(const std::vector<AuditedPage>& pages, const std::string& name) {
  for (const auto& page : pages) {
    if (page.page == name) return &page;
  }
  return nullptr;
}

// Every kind of step on the phone: the stock page, a hub message behind a login, a field in
// edit through a turn, the page checked whole, a walk line, a function list's groups opened
// and closed and the list scrolled through; and a page opened as the targets are.
Walk phoneSteps() {
  Walk walk;
  walk.targets = {{.page = "target-home", .className = "qzrHomePageViewController_iphone", .steps = kHomeTab,
                   .devices = kAuditPhone}};
  walk.paths = {
      {"steps", kAuditPhone,
       {"stock-page", kHomeTab, "message 12310", "edit", "turn landscape-right", "check", "message 15001", "groups",
        "scroll-through"}},
  };
  return walk;
}

TEST(AuditPathsTest, EveryStepOnThePhoneChecksTheScreenAfterIt) {
  Walk broken = phoneSteps();
  broken.faultAt = [](const std::string&) { return layBareWindow(); };
  const auto pages = run(broken);
  SCOPED_TRACE(describe(pages));
  for (const char* name : {"target-home", "(path)steps#01", "(path)steps#02", "(path)steps#03", "(path)steps#04",
                           "(path)steps#05", "(path)steps#06-page", "(path)steps#07", "(path)steps#09-end",
                           "(path)steps#09-start"}) {
    const AuditedPage* page = rowNamed(pages, name);
    ASSERT_TRUE(page) << "no row " << name;
    EXPECT_TRUE(page->problem.empty()) << name;
    EXPECT_TRUE(takesNoTaps(*page)) << name << " does not report the window that holds the taps";
  }
  // The groups of the function list: each opened, then each closed again, the screen checked
  // after every tap.
  std::set<std::string> opened, closed;
  for (const auto& page : pages) {
    if (page.page.rfind("(path)steps#08-", 0) != 0) continue;
    EXPECT_TRUE(takesNoTaps(page)) << page.page << " does not report the window that holds the taps";
    const std::string again = " after group tapped again ", first = " after group tapped ";
    if (auto at = page.shown.find(again); at != std::string::npos) {
      closed.insert(page.shown.substr(at + again.size()));
    } else if (auto at = page.shown.find(first); at != std::string::npos) {
      opened.insert(page.shown.substr(at + first.size()));
    }
  }
  EXPECT_FALSE(opened.empty());
  EXPECT_EQ(closed, opened) << "every group opened is closed again";
}

TEST(AuditPathsTest, TheSameStepsOnASoundScreenGiveNoFinding) {
  const auto pages = run(phoneSteps());
  ASSERT_FALSE(pages.empty());
  for (const auto& page : pages) {
    EXPECT_TRUE(page.problem.empty()) << describe({page});
    EXPECT_TRUE(page.findings.empty()) << describe({page});
  }
}

TEST(AuditPathsTest, AFieldInEditLeavesTheKeyboardToTheRulesAfterATurn) {
  // The keyboard's window left as large as the screen after the turn, as it was on a tablet.
  Walk walk = phoneSteps();
  walk.faultAt = [](const std::string& page) -> std::function<void()> {
    if (page != "(path)steps#05") return nullptr;
    const auto keyboard = ui::Keyboard::window();
    if (!keyboard) return nullptr;
    const gfx::Rect was = keyboard->frame();
    keyboard->setFrame(ui::Device::current().screenBounds());
    return [keyboard, was] { keyboard->setFrame(was); };
  };
  const auto pages = run(walk);
  const AuditedPage* turned = rowNamed(pages, "(path)steps#05");
  ASSERT_TRUE(turned) << describe(pages);
  EXPECT_TRUE(kindsOf(*turned).count("keyboard")) << describe({*turned});
  const AuditedPage* edited = rowNamed(pages, "(path)steps#04");
  ASSERT_TRUE(edited) << describe(pages);
  EXPECT_TRUE(edited->findings.empty()) << describe({*edited});
}

TEST(AuditPathsTest, AListFlungBackToItsTopShowsItsFirstRow) {
  struct Case {
    const char* what;
    int rowsDown;
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {"at its top", 0, {}},
      {"three rows short of its top", 3, {"list-top"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walk walk;
    walk.paths = {{"fling", kAuditPhone,
                   {kQuotesTab, "tap \"沪深市场\"\nwait text \"沪深A股\"", "tap \"沪深A股\"\nwait text \"上证A股\"",
                    "tap \"上证A股\"", "fling-top"}}};
    walk.faultAt = [&c](const std::string& page) -> std::function<void()> {
      if (page == "(path)fling#05-down") return layBareWindow();
      if (page == "(path)fling#05-top") leaveListScrolled(c.rowsDown);
      return nullptr;
    };
    const auto pages = run(walk);
    // The screen is checked with the list dragged down too.
    const AuditedPage* down = rowNamed(pages, "(path)fling#05-down");
    ASSERT_TRUE(down) << describe(pages);
    EXPECT_TRUE(takesNoTaps(*down)) << describe({*down});
    const AuditedPage* top = rowNamed(pages, "(path)fling#05-top");
    ASSERT_TRUE(top) << describe(pages);
    EXPECT_EQ(kindsOf(*top), c.expected) << describe({*top});
  }
}

TEST(AuditPathsTest, EveryTabletTradingEntryIsTappedAndTheScreenCheckedAfterIt) {
  Walk walk;
  walk.tablet = true;
  // The menu's last entry logs out: the walk through every entry comes last.
  walk.paths = {{"one-entry", kAuditTablet, {kTradeTab, "login", kTradeTab, "entry 委托卖出"}},
                {"no-entry", kAuditTablet, {kTradeTab, "entry 没有这个入口"}},
                {"entries", kAuditTablet, {kTradeTab, std::string("entries ") + kTradeTab}}};
  walk.faultAt = [](const std::string& page) -> std::function<void()> {
    if (page.rfind("(path)entries#02-", 0) == 0 || page == "(path)one-entry#02" || page == "(path)one-entry#04") {
      return layBareWindow();
    }
    return nullptr;
  };
  const auto pages = run(walk);
  SCOPED_TRACE(describe(pages));
  std::set<std::string> tapped;
  for (const auto& page : pages) {
    if (page.page.rfind("(path)entries#02-", 0) != 0) continue;
    EXPECT_TRUE(page.problem.empty()) << page.page;
    EXPECT_TRUE(takesNoTaps(page)) << page.page << " does not report the window that holds the taps";
    tapped.insert(page.shown.substr(page.shown.find(" after the entry ") + 1));
  }
  // The first and last entries of the trading menu, and a row inside a group.
  for (const char* entry : {"after the entry 委托买入 tapped", "after the entry 查询 查询资金 tapped",
                            "after the entry 退出登录 tapped"}) {
    EXPECT_TRUE(tapped.count(entry)) << entry;
  }
  // The logins filled in, then the one entry tapped.
  for (const char* name : {"(path)one-entry#02", "(path)one-entry#04"}) {
    const AuditedPage* page = rowNamed(pages, name);
    ASSERT_TRUE(page) << "no row " << name;
    EXPECT_TRUE(takesNoTaps(*page)) << name << " does not report the window that holds the taps";
  }
  const AuditedPage* none = rowNamed(pages, "(path)no-entry#02");
  ASSERT_TRUE(none);
  EXPECT_NE(none->problem.find("no entry 没有这个入口"), std::string::npos) << none->problem;
}

}  // namespace
