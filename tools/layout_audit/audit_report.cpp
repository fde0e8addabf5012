/*
 * Turns audit results into a text table and a verdict, measured against lists of accepted
 * exceptions. The lists are parsed line by line, and one bad line refuses the whole list. The
 * layout report marks the entries it uses in the caller's own list and afterwards looks for
 * unmarked ones, so a list passed in again still carries its earlier marks. The reachability
 * report compares the registered page classes with those the walks opened.
 */
#include "audit_report.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/sys/class_registry.h"
#include "platform/sys/format.h"
#include "platform/ui/view_controller.h"

namespace {

bool fieldMatches(const std::string& pattern, const std::string& value) {
  if (pattern == "*") return true;
  // "qzrUI*" accepts "qzrUILabel" but not "QZRUILabel". A star anywhere but at the end is compared
  // as an ordinary character.
  if (!pattern.empty() && pattern.back() == '*') return value.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return pattern == value;
}

// The first entry that accepts the finding; every entry that does counts as used.
AuditAcceptedEntry* acceptedEntryFor(AuditAcceptedList* list, const AuditedPage& page, const ui::LayoutFinding& finding) {
  if (!list) return nullptr;
  AuditAcceptedEntry* first = nullptr;
  // The loop goes on after the first match: stopping there would leave an overlapping later entry
  // unmarked, and the report would ask for its removal.
  for (auto& entry : list->entries) {
    if (fieldMatches(entry.device, page.device) && fieldMatches(entry.page, page.page) &&
        fieldMatches(entry.check, std::string(ui::layoutCheckName(finding.check))) &&
        fieldMatches(entry.view, finding.view)) {
      entry.used = true;
      if (!first) first = &entry;
    }
  }
  return first;
}

// A tab or line break inside a view's text would split the finding's row in the tab-separated
// table.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

}  // namespace

std::optional<AuditAcceptedList> parseAcceptedList(const std::string& text, std::string* error) {
  AuditAcceptedList list;
  std::istringstream in(text);
  std::string line;
  // Comment and blank lines are counted too, so the number is the line's place in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    AuditAcceptedEntry entry;
    entry.line = number;
    // On a blank line the extraction fails, which skips it before device[0] is looked at.
    if (!(words >> entry.device) || entry.device[0] == '#') continue;
    words >> entry.page >> entry.check >> entry.view;
    std::getline(words >> std::ws, entry.reason);
    // This one test covers missing fields as well: with only three words on the line, the view and
    // then the reason stay empty.
    if (entry.reason.empty()) {
      if (error) *error = "line " + std::to_string(number) + ": needs DEVICE PAGE CHECK VIEW and the reason";
      return std::nullopt;
    }
    list.entries.push_back(std::move(entry));
  }
  return list;
}

namespace {

std::optional<std::string> readText(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<AuditAcceptedList> readAcceptedList(const std::filesystem::path& file, std::string* error) {
  const auto text = readText(file, error);
  if (!text) return std::nullopt;
  std::string why;
  auto list = parseAcceptedList(*text, &why);
  if (!list && error) *error = file.string() + ": " + why;
  return list;
}

AuditReport makeAuditReport(const std::vector<AuditedPage>& pages, AuditAcceptedList* accepted,
                            const std::vector<std::string>& missing, bool complete) {
  AuditReport report;
  std::ostringstream out;
  int checked = 0, findings = 0, open = 0;
  out << "device\tpage\tcheck\tview\ttext\tdetail\taccepted\n";
  for (const auto& page : pages) {
    // A page with a problem is not counted as checked and its findings are not listed; it appears
    // in the section below and fails the run.
    if (!page.problem.empty()) continue;
    ++checked;
    for (const auto& finding : page.findings) {
      ++findings;
      const AuditAcceptedEntry* entry = acceptedEntryFor(accepted, page, finding);
      // Without an accepted list no entry is found, so each finding stays open.
      if (!entry) ++open;
      out << page.device << '\t' << page.page << '\t' << ui::layoutCheckName(finding.check) << '\t' << finding.view
          << "\t\"" << oneLine(finding.text) << "\"\t" << finding.detail << " at "
          << sys::sprintf("%.0f,%.0f %.0fx%.0f", finding.rect.x(), finding.rect.y(), finding.rect.width(),
                          finding.rect.height())
          << '\t' << (entry ? "line " + std::to_string(entry->line) : std::string("NO")) << '\n';
    }
  }
  bool problems = false;
  for (const auto& page : pages) {
    if (page.problem.empty()) continue;
    if (!problems) out << "\npages not checked:\n";
    problems = true;
    out << "  " << page.device << ' ' << page.page << ": " << page.problem << '\n';
  }
  if (!missing.empty()) {
    out << "\npage classes the audit neither opens nor lists as no page of its own:\n";
    for (const auto& name : missing) out << "  " << name << '\n';
  }
  int unused = 0;
  // After a partial run an entry may be unmatched only because its page was not audited. This must
  // follow the findings loop, which sets the `used` marks.
  if (accepted && complete) {
    for (const auto& entry : accepted->entries) {
      if (entry.used) continue;
      // The post-increment counts the entry and prints the heading before the first one only.
      if (!unused++) out << "\naccepted entries that matched no finding (take them out):\n";
      out << "  line " << entry.line << ": " << entry.device << ' ' << entry.page << ' ' << entry.check << ' '
          << entry.view << '\n';
    }
  }
  // With 12 findings of which 3 are open, this reads "9 findings accepted, 3 not".
  if (accepted) out << '\n' << findings - open << " findings accepted, " << open << " not\n";
  out << "layout audit: " << checked << " pages, " << findings << " findings\n";
  report.table = out.str();
  report.passed = open == 0 && unused == 0 && !problems && missing.empty();
  return report;
}

std::optional<std::vector<AuditReachabilityEntry>> parseReachabilityList(const std::string& text, std::string* error) {
  std::vector<AuditReachabilityEntry> list;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    AuditReachabilityEntry entry;
    entry.line = number;
    // Same line format as the accepted findings, with one field before the reason.
    if (!(words >> entry.className) || entry.className[0] == '#') continue;
    std::getline(words >> std::ws, entry.reason);
    if (entry.reason.empty()) {
      if (error) *error = "line " + std::to_string(number) + ": needs the class and the reason";
      return std::nullopt;
    }
    list.push_back(std::move(entry));
  }
  return list;
}

std::optional<std::vector<AuditReachabilityEntry>> readReachabilityList(const std::filesystem::path& file,
                                                                        std::string* error) {
  const auto text = readText(file, error);
  if (!text) return std::nullopt;
  std::string why;
  auto list = parseReachabilityList(*text, &why);
  if (!list && error) *error = file.string() + ": " + why;
  return list;
}

AuditReport makeReachabilityReport(const std::vector<AuditReachability>& walks,
                                   const std::vector<AuditReachabilityEntry>& accepted) {
  AuditReport report;
  std::ostringstream out;
  // The union over the walks: a class opened on just one of the devices counts as reached.
  std::set<std::string> opened;
  for (const auto& walk : walks) {
    if (!walk.problem.empty()) {
      out << walk.device << ": the walk did not run: " << walk.problem << '\n';
      // A walk that did not run fails the report, yet whatever it opened before is still merged
      // below. `passed` starts true and is only ever lowered here.
      report.passed = false;
    }
    opened.insert(walk.opened.begin(), walk.opened.end());
  }
  auto& registry = sys::ClassRegistry::shared();
  int pages = 0, reached = 0, excused = 0;
  for (const auto& name : registry.names()) {
    // The registry gives names only, so an instance of each class is made to learn whether it is a
    // view controller; other classes are left out of the count.
    if (!std::dynamic_pointer_cast<ui::ViewController>(registry.create(name))) continue;
    ++pages;
    const AuditReachabilityEntry* entry = nullptr;
    for (const auto& e : accepted) {
      // When a class is listed twice, the last entry is the one reported.
      if (e.className == name) entry = &e;
    }
    if (opened.count(name)) {
      ++reached;
      // An accepted class that a walk opened fails the run, so the list keeps only exceptions that
      // still hold.
      if (entry) {
        out << "opened from a menu or tab now, take it out of the accepted list: " << name << " (line " << entry->line
            << ")\n";
        report.passed = false;
      }
    } else if (entry) {
      ++excused;
      out << "not opened from a menu or tab: " << name << ": " << entry->reason << '\n';
    } else {
      out << "UNREACHABLE: " << name << " is registered, but no tab, side panel or shipped menu entry opens it\n";
      report.passed = false;
    }
  }
  for (const auto& e : accepted) {
    // The loop above goes through registered names, so an entry whose class is not registered
    // would go unnoticed without this pass.
    if (!registry.has(e.className)) {
      out << "accepted but no registered class: " << e.className << " (line " << e.line << ")\n";
      report.passed = false;
    }
  }
  // Pages that are neither reached nor accepted are the UNREACHABLE ones: 40 classes, 36 opened
  // and 3 accepted leave one.
  out << "reachability: " << pages << " page classes, " << reached << " opened from the menus and tabs, " << excused
      << " accepted\n";
  report.table = out.str();
  return report;
}
