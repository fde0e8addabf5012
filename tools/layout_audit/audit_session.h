// One device's audit: qzr-sim in-process on ports of its own, the client launched against it
// in a fresh home on the virtual clock (as a user starts it: start-up, the real root, the
// disclaimer), then page after page opened as the hub opens it, with the data the simulator
// gives, pictured and checked with the real fonts, and the screen taken back to its start
// page after each.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audit_targets.h"
#include "platform/ui/layout_audit.h"

struct AuditedPage {
  std::string device;  // "phone" or "tablet"
  std::string page;    // the page's name (its class, with a variant after "#")
  std::string shown;   // what was on top when it was checked (the page's class when it opened)
  std::filesystem::path picture;
  std::vector<ui::LayoutFinding> findings;
  std::string problem;  // why the page could not be checked, "" when it was
};

struct AuditSessionSettings {
  bool tablet = false;
  std::filesystem::path pictures;  // empty: none written
  std::string only;                // when set, the pages whose name starts with one of its
                                   // comma-separated prefixes
  bool light = false;              // the client starts in the light skin
  // Web views are drawn by the engine the process chose (the real one for the audit): each
  // page's web views are waited for, in real time, until loaded and drawn, and checked.
  bool web = false;
  std::function<void(const std::string&)> say;
  // The pages opened and the paths walked; nullptr: the audit's own (auditTargets(),
  // auditPaths()).
  const std::vector<AuditTarget>* targets = nullptr;
  const std::vector<AuditPath>* paths = nullptr;
  // Called with the name of each page and each path step (as its row of the report names
  // it) right before the screen is checked, and what it answers right after: the audit's own
  // tests lay a fault on the screen there and take it away again.
  std::function<std::function<void()>(const std::string& page)> faultAt;
};

// Runs one device's audit; the pages in the order the targets list them.
std::vector<AuditedPage> runAuditSession(const AuditSessionSettings& settings);

// What a check waits for, in real time, at most `seconds`: every web view on the screen has
// loaded its page and its picture has come (the engine works on its own clock), and every
// article pane has its article drawn (its answer comes from the simulator, its page from the
// engine), so a page is checked as a person sees it once the screen has come to rest, however
// loaded the machine. An article pane still waiting then shows its loading sign, and is checked
// so. What was still awaited at the bound is said on standard error.
void auditSettleWebPages(double seconds);

struct AuditReachability {
  std::string device;
  std::set<std::string> opened;  // the classes of the pages shown (containers included)
  std::string problem;           // why the walk could not run, "" when it ran
};

// The user paths of one device: each tab, the phone's side panel and every shipped menu
// entry (the logins its gate asks for filled in), noting the page classes shown.
AuditReachability runReachabilitySession(const AuditSessionSettings& settings);
