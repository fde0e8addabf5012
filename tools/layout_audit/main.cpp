// qzr-layout-audit: every page class of the client on phone and tablet, opened against
// qzr-sim in-process with the real fonts, pictured and checked for text that does not fit,
// text and controls outside what can be seen, overlaps and low contrast. Prints a table of
// the findings and, last, "layout audit: N pages, M findings"; with --accepted it ends with
// status 1 when a finding is not in the accepted list, or an entry of the list matched none.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_registration.h"
#include "audit_report.h"
#include "audit_session.h"
#include "audit_targets.h"
#include "framework/qzr_msg_tables.h"
#include "platform/net/io_threads.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/queue.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"

namespace {

constexpr const char* kUsage =
    "usage: qzr-layout-audit [--out DIR] [--accepted FILE] [--device phone|tablet] [--only PAGE]\n"
    "                        [--skin dark|light] [--no-web] [--no-pictures] [--list-pages]\n"
    "                        [--reachability FILE]\n"
    "\n"
    "Opens every page class of the client on phone and tablet against qzr-sim in-process,\n"
    "with the real fonts, and checks what a user reads and reaches on it. Writes a picture\n"
    "per page and device and findings.txt into DIR (default: layout-audit); the last line\n"
    "printed is \"layout audit: N pages, M findings\".\n"
    "  --accepted FILE  the accepted findings (device, page, check, view, reason a line);\n"
    "                   ends with status 1 on a finding not accepted or an entry that matched\n"
    "                   none\n"
    "  --device KIND    only that device\n"
    "  --only PAGE[,PAGE...]\n"
    "                   only the pages whose name starts with one of the PAGEs\n"
    "  --skin KIND      the skin the client starts in: dark (the default) or light; the\n"
    "                   pictures of the light skin go to DIR/DEVICE-light\n"
    "  --no-web         web views get the tests' stand-in engine and are not checked (by\n"
    "                   default the real engine draws them: each page's are waited for\n"
    "                   until loaded and drawn, an article pane until its article is,\n"
    "                   and a blank one is a finding)\n"
    "  --no-pictures    write no pictures\n"
    "  --list-pages     print the page classes, how the audit opens each, and exit\n"
    "  --reachability FILE\n"
    "                   instead of the audit: walk every tab, the side panel and every\n"
    "                   entry of the shipped menus on both devices and list the registered\n"
    "                   page classes none of them opens; FILE names those accepted (a class\n"
    "                   and the reason a line); status 1 on another one, or on an accepted\n"
    "                   class that a menu opens\n"
    "QZR_AUDIT_TREE=1 prints the view trees of the pages checked or not found.\n";

struct Options {
  std::filesystem::path out = "layout-audit";
  std::filesystem::path accepted;
  std::vector<std::string> devices{"phone", "tablet"};
  std::string only;
  bool light = false;
  bool listPages = false;
  bool pictures = true;
  bool web = true;  // web views drawn by the real engine and checked
  std::filesystem::path reachability;  // the accepted list of the reachability walk
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--out") {
      const char* v = value();
      if (!v) return false;
      options.out = v;
    } else if (arg == "--accepted") {
      const char* v = value();
      if (!v) return false;
      options.accepted = v;
    } else if (arg == "--device") {
      const char* v = value();
      if (!v || (std::string(v) != "phone" && std::string(v) != "tablet")) return false;
      options.devices = {v};
    } else if (arg == "--only") {
      const char* v = value();
      if (!v) return false;
      options.only = v;
    } else if (arg == "--skin") {
      const char* v = value();
      if (!v || (std::string(v) != "dark" && std::string(v) != "light")) return false;
      options.light = std::string(v) == "light";
    } else if (arg == "--reachability") {
      const char* v = value();
      if (!v) return false;
      options.reachability = v;
    } else if (arg == "--no-web") {
      options.web = false;
    } else if (arg == "--no-pictures") {
      options.pictures = false;
    } else if (arg == "--list-pages") {
      options.listPages = true;
    } else {
      return false;
    }
  }
  return true;
}

// Each registered page class with the way the audit opens it, or why it does not.
int listPages() {
  for (const auto& name : sys::ClassRegistry::shared().names()) {
    if (!std::dynamic_pointer_cast<ui::ViewController>(sys::ClassRegistry::shared().create(name))) continue;
    std::string how;
    for (const auto& target : auditTargets()) {
      if (target.className != name) continue;
      how += " " + target.page + (target.made ? std::string("(made)") : "(" + std::to_string(target.id) + ")");
    }
    for (const auto& skip : auditSkips()) {
      if (skip.className == name) how += " not opened: " + skip.reason;
    }
    std::printf("%s:%s\n", name.c_str(), how.empty() ? " MISSING" : how.c_str());
  }
  return 0;
}

// The registered page classes no tab, side panel or shipped menu entry opens, held against
// the accepted list.
int checkReachability(const Options& options) {
  std::string error;
  auto accepted = readReachabilityList(options.reachability, &error);
  if (!accepted) {
    std::fprintf(stderr, "qzr-layout-audit: %s\n", error.c_str());
    return 2;
  }
  std::vector<AuditReachability> walks;
  for (const auto& device : options.devices) {
    AuditSessionSettings settings;
    settings.tablet = device == "tablet";
    settings.say = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    walks.push_back(runReachabilitySession(settings));
  }
  const AuditReport report = makeReachabilityReport(walks, *accepted);
  std::fputs(report.table.c_str(), stdout);
  std::fflush(nullptr);
  std::_Exit(report.passed ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  qzrRegisterApplicationClasses();
  if (options.listPages) return listPages();
  sys::Queue::prepareWorkers(10);
  net::startIoThreads();
  if (!options.reachability.empty()) return checkReachability(options);

  // One real engine for the whole run, started when the first web view shows. The audit checks
  // layout, not speed, and runs beside other suites: a page that answers slowly on a loaded
  // machine is given half a minute before it counts as hung.
  if (options.web) {
    ui::WebKitWebEngine::setAnswerDeadline(30);
    ui::WebView::setProcessEngineFactory(ui::WebKitWebEngine::factory());
  }
  std::vector<std::string> missing = auditTargetsMissing();
  std::vector<AuditedPage> pages;
  for (const auto& device : options.devices) {
    AuditSessionSettings settings;
    settings.tablet = device == "tablet";
    if (options.pictures) settings.pictures = options.out / (options.light ? device + "-light" : device);
    settings.only = options.only;
    settings.light = options.light;
    settings.web = options.web;
    settings.say = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    if (options.pictures) std::filesystem::create_directories(settings.pictures);
    auto done = runAuditSession(settings);
    pages.insert(pages.end(), done.begin(), done.end());
  }
  std::optional<AuditAcceptedList> accepted;
  if (!options.accepted.empty()) {
    std::string error;
    accepted = readAcceptedList(options.accepted, &error);
    if (!accepted) {
      std::fprintf(stderr, "qzr-layout-audit: %s\n", error.c_str());
      return 2;
    }
  }
  const AuditReport report = makeAuditReport(pages, accepted ? &*accepted : nullptr, missing, options.only.empty());
  std::filesystem::create_directories(options.out);
  std::ofstream(options.out / "findings.txt") << report.table;
  std::fputs(report.table.c_str(), stdout);
  std::fflush(nullptr);
  // The engine process and its display end with the run; work on other threads (the
  // simulator's, a picture download) is not waited for.
  if (options.web) ui::WebKitWebEngine::endProcess();
  std::_Exit(accepted && !report.passed ? 1 : 0);
}
