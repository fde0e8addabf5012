// What a user can read and reach on the screen as it is painted now, checked with the font
// metrics in force: text that does not fit the box it is drawn in, text hidden by a clip or
// the screen's edge or drawn outside its own view, controls outside the area their parent
// shows, sibling controls or texts lying over each other, and text whose contrast with what
// is painted behind it is under WCAG's ratio (disabled and read-only controls included: their
// figures are read too), and text drawn under the smallest readable size. qzr-layout-audit runs it on every page with the
// real fonts; tests of its arithmetic use fixed metrics.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

namespace ui {

class View;

enum class LayoutCheck {
  Cut,       // the text needs more room than its box: truncated, clipped or lines dropped
  Clipped,   // part of the text lies under a clip or past the screen's edge
  Outside,   // text drawn outside its view, or a control outside its parent's visible area
  Overlap,   // two texts, or two sibling controls, lie over each other
  Contrast,  // text colour against what lies behind it, under the minimum ratio
  Small,     // text drawn smaller than the smallest readable size
  Blank,     // a web view that shows nothing after its load (one flat colour, or no page)
  // Whole-screen rules (auditWholeScreen):
  TabBar,    // a tab bar item off the screen, or one a tap at its middle does not reach
  Covered,   // a title bar drawn over by its own page, or a text under the status bar
  Span,      // a tab bar, title bar or the root page not spanning the screen as it is turned
  Band,      // an empty band between the status bar and a title bar's first control
  Keyboard,  // the keyboard window not along the screen's foot, or larger than what it shows
  Taps,      // a title bar's control that a tap at its middle does not reach
  // Found by the audit's paths, not here:
  ListTop,   // a list scrolled to its top that does not show its first rows
};
// "cut", "clipped", "outside", "overlap", "contrast", "small", "blank", "tab-bar", "covered",
// "span", "band", "keyboard", "taps", "list-top".
std::string_view layoutCheckName(LayoutCheck check);

struct LayoutFinding {
  LayoutCheck check = LayoutCheck::Cut;
  // The view: its class (and tag) after the nearest view of the application's own classes
  // above it, e.g. "qzrPriceView>UILabel#3".
  std::string view;
  std::string text;    // the text concerned; for two texts or controls, both joined by " | "
  std::string detail;  // the figures ("needs 52.5 pt, has 39.0"; "2.10:1")
  gfx::Rect rect;      // on the screen, points
};

struct LayoutAuditSettings {
  double minimumContrast = 4.5;
  // Text drawn smaller than this, in points, is reported (shrunk to fit or set so small).
  double minimumTextSize = gfx::kSmallestTextSize;
  // Web views are checked too (their pages loaded by the engine that draws them): one that
  // shows one flat colour, or no page at all, is blank, and the texts of its page, as the
  // page's script reports them with their colours, are held to the contrast rule.
  bool webPages = false;
  // Points by which a text or a control may pass an edge, or two of them meet, unnoticed.
  double slack = 1;
  // When set, only what this view and its subviews draw and hold is reported (a page over
  // others); an overlap counts when one of the two is inside.
  const View* scope = nullptr;
};

// Paints every window (the status bar left out) and checks what it painted and the view
// trees. Main thread.
std::vector<LayoutFinding> auditScreen(const LayoutAuditSettings& settings = {});

struct WholeScreenSettings {
  // The title bars of the pages shown (the application's own view class): each spans the page
  // it heads, nothing of its page is drawn over it, and one at the screen's top leaves no
  // empty band under the status bar. A title bar in a pop-over smaller than the screen is
  // held to the first two rules only.
  std::vector<const View*> titleBars;
  // Points by which a bar may miss an edge, or a control pass it, unnoticed.
  double slack = 1;
  // The largest gap between the status bar's foot and a title bar's first control.
  double band = 12;
  // An open side panel pushes the page, its bars and the tab bar aside: the rules of the tab
  // bar and of spanning the screen are off.
  bool pageAside = false;
};

// The rules the whole screen keeps after every step a person takes: the tab bar along the
// foot spans the screen and shows each of its items inside it, where a tap at the item's
// middle reaches it; the root page spans the screen as it is turned; each title bar spans its
// page, is not drawn over by its own page or the keyboard, follows the status bar without an
// empty band, and each of its controls takes a tap at its middle; no text lies under the
// status bar; the keyboard, while it shows, lies along the screen's foot, as wide as the
// screen, its window no larger than what it shows and clear of the status bar. A tap held by
// a window that shows nothing where it lands (a window left larger than its content) is a
// finding. Main thread.
std::vector<LayoutFinding> auditWholeScreen(const WholeScreenSettings& settings);

// WCAG's contrast ratio of two opaque colours (1 to 21).
double contrastRatio(double red1, double green1, double blue1, double red2, double green2, double blue2);

// The view as findings name it.
std::string layoutViewName(const View& view);

}  // namespace ui
