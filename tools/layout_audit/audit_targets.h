// The pages the audit opens: every page class the registry holds, each the way users reach
// it (the hub's message with its parameters, a tab, or taps through a menu), on the devices
// that show it; classes the hub opens under several IDs with forms of their own are opened
// once per form worth seeing. Classes that are no page of their own (the root containers) or
// that only a server's page opens are listed with the reason.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class AuditStock {
  None,
  Share,  // the Shanghai A share with the highest price: the widest figures
  Index,  // the Shanghai composite index
  Fund,   // an open-ended fund
  News,   // a Shanghai A share with information columns of its own (F10)
  Code,   // the simulator's security of the target's `code`
};

inline constexpr unsigned kAuditPhone = 1;
inline constexpr unsigned kAuditTablet = 2;
inline constexpr unsigned kAuditBoth = kAuditPhone | kAuditTablet;

struct AuditTarget {
  std::string page;       // the class name, with "#variant" when the class is opened more than once
  std::string className;  // the page class expected on the screen once it opened
  int64_t id = 0;         // the hub's message; 0: none
  AuditStock stock = AuditStock::None;  // wParam
  std::string code;                     // AuditStock::Code: the security's code
  // wParam when no stock is given, and lParam: a text; a JSON object is handed over as a
  // dictionary. "{stock}" stands for the stock's dictionary, "{day}" for the trading day
  // before the simulator's.
  std::string word;
  std::string param;
  std::string steps;      // walk lines run after the message: tabs, taps, waits
  unsigned devices = kAuditBoth;
  bool made = false;      // made by class name and pushed on the current navigation controller
  double popoverWidth = 0, popoverHeight = 0;  // made pages: shown in a pop-over of this size instead
};

struct AuditSkip {
  std::string className;
  std::string reason;
};

// A path a person takes between screens, checked after every step against the whole-screen
// rules. Steps are walk lines, or one of the audit's own:
//   "stock-page"    the stock page of the share with the widest figures, as the hub opens it
//   "message ID"    the hub's message, the logins its gate asks for filled in
//   "groups"        every group of the menu shown opened one after another, then each closed
//   "scroll-through" the menu shown scrolled to its end and back
//   "check"         the page on the screen checked whole as well (as the targets are)
//   "edit"          the first text field of the page on top tapped until the keyboard rises
//   "turn NAME"     the device turned (portrait, landscape-left, landscape-right), or held
//                   as it is when the page on top does not turn
//   "fling-top"     the list on the screen dragged down some pages, then flung back to its top
//                   in one quick swipe
//   "entries WALK"  every entry of the menu shown tapped in turn (each group opened for its
//                   rows), the logins asked for filled in; WALK, a walk line, brings the menu
//                   back when an entry leaves it
//   "entry TEXT"    the entry showing TEXT tapped, the logins asked for filled in
//   "drop-lists"    every drop list on the screen that has entries opened in turn by its drop
//                   button, the screen checked whole (as "check") with each open
//   "login"         the logins on the screen filled in as a customer fills them in
struct AuditPath {
  std::string name;
  unsigned devices = kAuditBoth;
  std::vector<std::string> steps;
};

const std::vector<AuditPath>& auditPaths();

const std::vector<AuditTarget>& auditTargets();
// Registered page classes the audit does not open as pages of their own, with the reason.
const std::vector<AuditSkip>& auditSkips();
// Registered page classes neither opened nor skipped.
std::vector<std::string> auditTargetsMissing();
