// The hub makes pages by class name and calls their setters and operations by name; a name
// that is misspelt or never registered silently does nothing. These tests hold the hub's
// tables against what the linked libraries register, and qzr-mobile's start-up against
// the same registration.
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/qzr_msg_tables.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "support/home_fixture.h"

namespace {

// Classes of subsystems not built yet, with the subsystem that will register them. A class
// listed here must not be registered: when its library lands and registers it, the test
// fails until the entry is removed, and from then on its names are checked.
const std::map<std::string, std::string>& pendingClasses() {
  static const std::map<std::string, std::string> pending = {
      // trade and third board
      // margin
      // fund
      {"qzrUIFundCFVC", "fund"},
      // shell
  };
  return pending;
}

struct HubRow {
  std::string table;
  std::string className;
};

std::vector<HubRow> hubRows() {
  std::vector<HubRow> rows;
  const std::pair<const char*, const std::vector<qzrmsg::PageRow>*> tables[] = {
      {"quotes", &qzrmsg::hqRows()},   {"trade", &qzrmsg::tradeRows()}, {"fund", &qzrmsg::fundRows()},
      {"margin", &qzrmsg::marginRows()}, {"third board", &qzrmsg::sbRows()}, {"own", &qzrmsg::ownRows()},
  };
  for (const auto& [table, list] : tables)
    for (const auto& row : *list) rows.push_back({table, row.className});
  return rows;
}

const std::vector<std::string>* namesOf(const std::string& className) {
  for (const auto& entry : qzrmsg::classCalls())
    if (entry.className == className) return &entry.names;
  return nullptr;
}

// The names the hub may call on a class: its own, its registered bases' and, for a page,
// those it calls on any page.
std::set<std::string> callsOn(const std::string& className, bool isPage) {
  std::set<std::string> names;
  if (isPage) names.insert(qzrmsg::anyPageCalls().begin(), qzrmsg::anyPageCalls().end());
  for (std::string c = className; !c.empty(); c = sys::ClassRegistry::shared().baseOf(c)) {
    if (auto* own = namesOf(c)) names.insert(own->begin(), own->end());
    if (names.size() > 10000) break;
  }
  return names;
}

class HubRegistration : public qzrtest::HomeTest {};

TEST_F(HubRegistration, EveryRowClassIsRegisteredUnderItsNameWithEveryNameTheHubCalls) {
  auto& registry = sys::ClassRegistry::shared();
  const auto& pending = pendingClasses();
  int checked = 0;
  for (const auto& row : hubRows()) {
    SCOPED_TRACE(row.table + " row of " + row.className);
    if (auto it = pending.find(row.className); it != pending.end()) {
      EXPECT_FALSE(registry.has(row.className))
          << "registered now: remove it from the pending list (" << it->second << ")";
      continue;
    }
    ASSERT_TRUE(registry.has(row.className)) << "no class registered under the row's name";
    auto made = registry.create(row.className);
    ASSERT_NE(made, nullptr) << "the registered class makes no object";
    EXPECT_EQ(made->className(), row.className) << "the factory makes an object of another class";
    for (const auto& name : callsOn(row.className, true))
      EXPECT_TRUE(sys::Hooks::has(row.className, name)) << name << " is not registered for the class or its bases";
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no row of a linked library was checked";
}

TEST_F(HubRegistration, EveryClassTheHubCallsByNameAnswersEachName) {
  auto& registry = sys::ClassRegistry::shared();
  const auto& pending = pendingClasses();
  for (const auto& entry : qzrmsg::classCalls()) {
    SCOPED_TRACE(entry.className);
    bool anyHook = false;
    for (const auto& name : entry.names) anyHook = anyHook || sys::Hooks::has(entry.className, name);
    if (auto it = pending.find(entry.className); it != pending.end()) {
      EXPECT_FALSE(registry.has(entry.className) || anyHook)
          << "registered now: remove it from the pending list (" << it->second << ")";
      continue;
    }
    for (const auto& name : entry.names)
      EXPECT_TRUE(sys::Hooks::has(entry.className, name)) << name << " is not registered for the class or its bases";
  }
}

TEST_F(HubRegistration, EveryPendingClassIsOneTheHubNames) {
  std::set<std::string> named;
  for (const auto& row : hubRows()) named.insert(row.className);
  for (const auto& entry : qzrmsg::classCalls()) named.insert(entry.className);
  for (const auto& [className, subsystem] : pendingClasses())
    EXPECT_TRUE(named.count(className)) << className << " (" << subsystem << ") is pending but the hub never names it";
}

TEST_F(HubRegistration, TheBasePageAnswersWhatTheHubCallsOnAnyPage) {
  for (const auto& name : qzrmsg::anyPageCalls())
    EXPECT_TRUE(sys::Hooks::has("QZRUIBaseViewController", name)) << name;
}

std::vector<std::string> programClasses() {
  std::vector<std::string> names;
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(QZR_MOBILE_PROGRAM " --list-classes", "r"), pclose);
  if (!out) return names;
  char line[512];
  while (std::fgets(line, sizeof line, out.get())) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

TEST_F(HubRegistration, QzrMobileRegistersEveryPageClassItLinksAtStartUp) {
  auto listed = programClasses();
  ASSERT_FALSE(listed.empty()) << "qzr-mobile --list-classes printed nothing";
  // What the application's registration makes in this process, which links the same
  // libraries; the reset between tests keeps it.
  EXPECT_EQ(listed, sys::ClassRegistry::shared().names());
  std::set<std::string> names(listed.begin(), listed.end());
  for (const char* page : {"QZRUIBaseViewController", "qzrUIEmptyPopViewController", "qzrUIDocumentViewController",
                           "qzrUIFuctionListViewController", "qzrUINavigationController"})
    EXPECT_TRUE(names.count(page)) << page;
  for (const auto& row : hubRows()) {
    if (!pendingClasses().count(row.className)) {
      EXPECT_TRUE(names.count(row.className)) << row.className;
    }
  }
}

}  // namespace
