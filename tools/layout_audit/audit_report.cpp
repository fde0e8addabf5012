#include "audit_report.h"

#include <fstream>
#include <sstream>

#include "platform/sys/format.h"

namespace {

bool fieldMatches(const std::string& pattern, const std::string& value) {
  if (pattern == "*") return true;
  if (!pattern.empty() && pattern.back() == '*') return value.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return pattern == value;
}

// The first entry that accepts the finding; every entry that does counts as used.
AuditAcceptedEntry* acceptedEntryFor(AuditAcceptedList* list, const AuditedPage& page, const ui::LayoutFinding& finding) {
  if (!list) return nullptr;
  AuditAcceptedEntry* first = nullptr;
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
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    AuditAcceptedEntry entry;
    entry.line = number;
    if (!(words >> entry.device) || entry.device[0] == '#') continue;
    words >> entry.page >> entry.check >> entry.view;
    std::getline(words >> std::ws, entry.reason);
    if (entry.reason.empty()) {
      if (error) *error = "line " + std::to_string(number) + ": needs DEVICE PAGE CHECK VIEW and the reason";
      return std::nullopt;
    }
    list.entries.push_back(std::move(entry));
  }
  return list;
}

std::optional<AuditAcceptedList> readAcceptedList(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  auto list = parseAcceptedList(text.str(), &why);
  if (!list && error) *error = file.string() + ":" + why.substr(5);
  return list;
}

AuditReport makeAuditReport(const std::vector<AuditedPage>& pages, AuditAcceptedList* accepted,
                            const std::vector<std::string>& missing, bool complete) {
  AuditReport report;
  std::ostringstream out;
  int checked = 0, findings = 0, open = 0;
  out << "device\tpage\tcheck\tview\ttext\tdetail\taccepted\n";
  for (const auto& page : pages) {
    if (!page.problem.empty()) continue;
    ++checked;
    for (const auto& finding : page.findings) {
      ++findings;
      const AuditAcceptedEntry* entry = acceptedEntryFor(accepted, page, finding);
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
  if (accepted && complete) {
    for (const auto& entry : accepted->entries) {
      if (entry.used) continue;
      if (!unused++) out << "\naccepted entries that matched no finding (take them out):\n";
      out << "  line " << entry.line << ": " << entry.device << ' ' << entry.page << ' ' << entry.check << ' '
          << entry.view << '\n';
    }
  }
  if (accepted) out << '\n' << findings - open << " findings accepted, " << open << " not\n";
  out << "layout audit: " << checked << " pages, " << findings << " findings\n";
  report.table = out.str();
  report.passed = open == 0 && unused == 0 && !problems && missing.empty();
  return report;
}
