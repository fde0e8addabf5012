/*
 * Shows the market outline as a fully opened list and translates between menu IDs and that list's
 * selection. The list is made by the first usable frame, so selecting or searching before then
 * finds nothing. A selection goes down to the list as a number; the list's answer comes back
 * through the delegate call and is passed on unchanged to the owner. Searches work on the
 * outline's leaves, collected afresh each time, so they follow whatever the list holds at that
 * moment.
 */
#include "quotes/qzr_ui_menu_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/color_ext.h"
#include "framework/qzr_menu_list_info.h"
#include "framework/qzr_outline_data.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/sys/text.h"

namespace {

// The request action of a menu entry's parameter ("<list>#<action>"); 0 when it has none.
int64_t menuViewAction(const std::string& param) {
  // "0#60" gives 60; a text without "#" gives 0, which firstListMenuId skips.
  const std::vector<std::string> pieces = sys::split(param, "#");
  return pieces.size() < 2 ? 0 : sys::longLongValue(pieces[1]);
}

// Code lists: recent and own stocks (60, 20193) and the own-stock groups (20610-20613).
bool menuViewCodeList(int64_t action) { return action == 60 || action == 20193 || (action >= 20610 && action <= 20613); }

// Depth first, so the IDs keep the outline's order. The menu ID of an entry is the text under its
// "Image" key.
void menuViewCollectLeaves(const qzrUITableListInfo& item, std::vector<std::string>& ids) {
  if (item.cellayChild().empty()) {
    ids.push_back(item.infoText("Image"));
    return;
  }
  for (const auto& child : item.cellayChild()) menuViewCollectLeaves(*child, ids);
}

// Opens an entry and every entry below it that has entries of its own.
void menuViewOpenAll(qzrUITableListInfo& item) {
  if (item.cellayChild().empty()) return;
  item.setCellExpand(true);
  for (const auto& child : item.cellayChild()) menuViewOpenAll(*child);
}

}  // namespace

void QZRUIMenuView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  ui::View::setFrame(frame);
  setBackgroundColor(gfx::Color::rgba(26 / 255.0, 26 / 255.0, 0.10172, 1));
  // One point at the right stays uncovered, where this view's own drawing shows.
  const gfx::Rect listFrame(0, 0, frame.size.width - 1, frame.size.height);
  if (pTableView_) {
    pTableView_->setFrame(listFrame);
    pTableView_->reloadData();
    return;
  }
  pTableView_ = qzrUITableListView::create(listFrame);
  // shared_from_this needs the menu to be held by a shared_ptr before its first frame.
  pTableView_->setQzrdelegate(std::static_pointer_cast<QZRUIMenuView>(shared_from_this()));
  pTableView_->setBExpandALL(true);
  pTableView_->setIsMarketMenu(true);
  pTableView_->setMarketMenu(kMarketMenuFile);
  pTableView_->setBackgroundColor(colorWithQzrRGBStr("37,37,37"));
  // The whole market outline is on show from the start.
  for (const auto& section : pTableView_->aylist()) menuViewOpenAll(*section);
  pTableView_->reloadData();
  addSubview(pTableView_);
}

void QZRUIMenuView::drawRect(gfx::Context& context, gfx::Rect rect) {
  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.fillRect(rect);
  context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
  context.strokeRect(rect);
}

void QZRUIMenuView::setCurrentMenu(const std::string& menuId) {
  if (!pTableView_) return;
  std::string chosen = menuId;
  // With no list entry to fall back on, the ID asked for is passed on as it came.
  if (!hasMenu(menuId)) chosen = firstListMenuId().value_or(menuId);
  pTableView_->SetMsgType(sys::longLongValue(chosen));
}

std::vector<std::string> QZRUIMenuView::leafMenuIds() const {
  std::vector<std::string> ids;
  if (!pTableView_) return ids;
  for (const auto& section : pTableView_->aylist()) menuViewCollectLeaves(*section, ids);
  return ids;
}

bool QZRUIMenuView::hasMenu(const std::string& menuId) const {
  // IDs are compared as numbers, not as text, matching the number SetMsgType takes.
  const int64_t wanted = sys::longLongValue(menuId);
  for (const std::string& id : leafMenuIds())
    if (sys::longLongValue(id) == wanted) return true;
  return false;
}

std::optional<std::string> QZRUIMenuView::firstListMenuId() const {
  const auto outline = pTableView_ ? pTableView_->qzrOutlineData() : nullptr;
  if (!outline) return std::nullopt;
  std::optional<std::string> anyList;
  for (const std::string& id : leafMenuIds()) {
    const int64_t action = menuViewAction(outline->nsParamForKey(id));
    if (action < 1) continue;
    // Leaves with actions 60, 20611 and 5 give the third one; with only the first two, the entry
    // with action 60 is returned after the loop.
    if (!menuViewCodeList(action)) return id;
    if (!anyList) anyList = id;
  }
  return anyList;
}

std::optional<std::string> QZRUIMenuView::GetCurrentMenuTitle() const {
  // A list that has selected nothing yet holds an empty title: no title either.
  if (!pTableView_ || pTableView_->nsSelectedTitle().empty()) return std::nullopt;
  return pTableView_->nsSelectedTitle();
}

void QZRUIMenuView::DealWithMenu(int64_t msgType, const std::string& param,
                                 const std::optional<std::vector<std::string>>& fields) {
  // The page owns this menu, so the link back is weak; once the page is gone the choice is
  // dropped.
  auto owner = pDelegate_.lock();
  if (owner && owner->respondsDealWithMenu()) owner->DealWithMenu(msgType, param, fields);
}
