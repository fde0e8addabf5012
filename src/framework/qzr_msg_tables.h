// The page rows of the hub's ID tables and the one routine that opens a row: a row names
// the IDs it serves, the page class (made through the page-class registry), the show kind,
// the show type, the keep flag, how the page is shown and what is set on it.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/sys/param.h"

namespace ui {
class ViewController;
}
class qzrStockInfo;

// The push-news receive-time settings (the service menu's 速递设置): the phone's page, the
// tablet service centre's view.
inline constexpr int64_t kQzrPushNewsSettingsMsg = 5816;

namespace qzrmsg {

struct IdRange {
  int64_t from;
  int64_t to;
  IdRange(int64_t id) : from(id), to(id) {}
  IdRange(int64_t a, int64_t b) : from(a), to(b) {}
  bool contains(int64_t id) const { return id >= from && id <= to; }
};
bool inRanges(std::initializer_list<IdRange> ranges, int64_t id);
bool inRanges(const std::vector<IdRange>& ranges, int64_t id);

// How a page is shown.
enum class Show {
  Push,            // a new page is pushed, not animated; a found page stays where it is
  Popover,         // tablet: pop-over of the row's size from the top page; phone: push
  PopoverAlways,   // pop-over on both devices (the phone's base page handles the refusal)
  Modal,           // form sheet from the current navigation controller
};

struct RowCall {
  int64_t id;
  const sys::Param& w;
  const sys::Param& l;
  ui::ViewController& page;
  bool isNew;
};

// Popover sizes: a value of 0 or less is the top page's view size plus that value
// (so -200 is "w-200" and 0 is "h").
struct PageRow {
  std::vector<IdRange> ids;
  std::string className;
  int32_t showKind;
  std::string showType;  // empty: the message ID in decimal
  bool keep;
  Show show = Show::Push;
  gfx::Size popover{0, 0};
  std::function<void(const RowCall&)> setup = {};        // before showing
  std::function<void(const RowCall&)> afterShow = {};    // after showing
  std::function<void(const RowCall&)> foundOnPhone = {}; // a found page on a phone
  bool setMsgType = true;
};

const PageRow* findRow(const std::vector<PageRow>& rows, int64_t id);
// Opens a row's page for the message; false (the hub goes on) when the page class is not
// registered.
bool openRow(const PageRow& row, int64_t id, const sys::Param& w, const sys::Param& l);
// Shows a page as a row says (after the setters).
void showPage(const std::shared_ptr<ui::ViewController>& page, Show show, gfx::Size popover, bool isNew);
// The pop-over rectangle: origin at the centre of the top page's view, the given size.
gfx::Rect centreRect(ui::ViewController& top, gfx::Size size);

// The stock record in a word, or none.
std::shared_ptr<qzrStockInfo> stockOf(const sys::Param& p);
// The stock's code when the word is a stock with a non-empty code, else "".
std::string stockCodeOf(const sys::Param& p);
// The quote-page stock-type test of the web pages.
bool isInfoStockType(int32_t t);
// The order-page stock-type rule: the code is passed for these types.
bool isTradeStockType(int32_t t);

// The tables.
const std::vector<PageRow>& hqRows();
const std::vector<PageRow>& tradeRows();
const std::vector<PageRow>& fundRows();
const std::vector<PageRow>& marginRows();
const std::vector<PageRow>& sbRows();
const std::vector<PageRow>& ownRows();

// ---- what the hub calls by name ---------------------------------------------------------
// Every setter and operation the hub calls by name, by the class it calls it on: the pages
// it opens (set, call), the objects it sends to (send) and the class operations of other
// subsystems (classCall). A name the hub calls that its class (or one of the class's
// registered bases) does not list here is logged and noted in undeclaredCalls(), so this
// table is the whole of what the hub calls by name; the registration test checks each
// name against the hooks registered for the class.
struct ClassCalls {
  std::string className;
  std::vector<std::string> names;
};
const std::vector<ClassCalls>& classCalls();
// Names the hub calls on any page it opens (the base page answers them).
const std::vector<std::string>& anyPageCalls();
// True when `name` is listed for `className` or one of its registered bases (or, for a
// page, among anyPageCalls()).
bool declaresCall(std::string_view className, std::string_view name, bool isPage);
// "class name" of each undeclared call made since the last reset.
const std::vector<std::string>& undeclaredCalls();

// A configuration dictionary text ("" when missing).
std::string configText(std::string_view key);

}  // namespace qzrmsg
