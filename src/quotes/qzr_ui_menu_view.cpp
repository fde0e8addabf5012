#include "quotes/qzr_ui_menu_view.h"

#include <memory>
#include <string>

#include "core/color_ext.h"
#include "framework/qzr_menu_list_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/sys/text.h"

namespace {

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
  const gfx::Rect listFrame(0, 0, frame.size.width - 1, frame.size.height);
  if (pTableView_) {
    pTableView_->setFrame(listFrame);
    pTableView_->reloadData();
    return;
  }
  pTableView_ = qzrUITableListView::create(listFrame);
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
  if (pTableView_) pTableView_->SetMsgType(sys::longLongValue(menuId));
}

std::optional<std::string> QZRUIMenuView::GetCurrentMenuTitle() const {
  // A list that has selected nothing yet holds an empty title: no title either.
  if (!pTableView_ || pTableView_->nsSelectedTitle().empty()) return std::nullopt;
  return pTableView_->nsSelectedTitle();
}

void QZRUIMenuView::DealWithMenu(int64_t msgType, const std::string& param,
                                 const std::optional<std::vector<std::string>>& fields) {
  auto owner = pDelegate_.lock();
  if (owner && owner->respondsDealWithMenu()) owner->DealWithMenu(msgType, param, fields);
}
