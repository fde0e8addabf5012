/*
 * Shows the own stocks in a table that stays in editing mode, and writes changes back to the stock
 * store. The controller places the view under the title bar, the view fills cells from
 * pAyStockList_, and a cell reports button taps to the view through a weak delegate. A cell knows
 * its row only by its tag, so the table must be reloaded after the list changes. The list is held
 * newest first but stored oldest first, so saving goes through reversedList. Views and cells must
 * be owned by a shared_ptr before setFrame or build runs, since both call shared_from_this().
 */
#include "quotes/qzr_user_stock_edit.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/image_ext.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/control.h"
#include "quotes/qzr_user_stock.h"

namespace {

constexpr const char* kEditCellIdentifier = "cell";
// Matches the 44 returned by heightForHeaderInSection; change both together or the labels no
// longer fill the header.
constexpr double kEditHeaderHeight = 44;
// Room the move handle takes at the right edge of a row in editing mode.
constexpr double kEditMoveHandleWidth = 38;

std::shared_ptr<ui::Label> editHeaderLabel(const std::string& text, double x, double width) {
  auto label = std::make_shared<ui::Label>(gfx::Rect(x, 0, width, kEditHeaderHeight));
  label->setText(text);
  label->setFont(gfx::Font::named("HelveticaNeue", 14));
  label->setTextColor(qzrThemeColor::qzrThemeTextColorForSection());
  label->setBackgroundColor(gfx::Color::clear());
  return label;
}

}  // namespace

// ---------------------------------------------------------------- cell

qzrEditStockTableCell::qzrEditStockTableCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {}

// Building is a second step because build() calls shared_from_this(), which works only once a
// shared_ptr owns the cell; the constructor is too early for it.
std::shared_ptr<qzrEditStockTableCell> qzrEditStockTableCell::create(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<qzrEditStockTableCell>(reuseIdentifier);
  cell->build();
  return cell;
}

void qzrEditStockTableCell::build() {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(gfx::Color::clear());
  ui::View* content = contentView();
  auto self = std::static_pointer_cast<qzrEditStockTableCell>(shared_from_this());

  deleteButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  deleteButton_->setFrame(gfx::Rect(5, 6, 32, 32));
  deleteButton_->setImage(imageQzrNamed("QZREditStockDelete.png"), ui::ControlStateNormal);
  // Both buttons share one handler, so the tag is what tells OnButtonClick which of them was
  // tapped.
  deleteButton_->setTag(kTagDelete);
  deleteButton_->addTarget(self, &qzrEditStockTableCell::OnButtonClick, ui::ControlEventTouchUpInside);
  content->addSubview(deleteButton_);

  nameLabel_ = std::make_shared<ui::Label>(gfx::Rect(45, 2, 100, 24));
  nameLabel_->setTag(kTagName);
  nameLabel_->setFont(gfx::Font::named("HelveticaNeue-Bold", 18));
  nameLabel_->setTextAlignment(gfx::TextAlignment::Left);
  nameLabel_->setAdjustsFontSizeToFitWidth(true);
  nameLabel_->setTextColor(gfx::Color::white());
  nameLabel_->setBackgroundColor(gfx::Color::clear());
  content->addSubview(nameLabel_);

  codeLabel_ = std::make_shared<ui::Label>(gfx::Rect(45, 26, 100, 12));
  codeLabel_->setTag(kTagCode);
  codeLabel_->setFont(gfx::Font::named("HelveticaNeue-Bold", 12));
  codeLabel_->setTextAlignment(gfx::TextAlignment::Left);
  codeLabel_->setTextColor(gfx::Color::white());
  codeLabel_->setBackgroundColor(gfx::Color::clear());
  content->addSubview(codeLabel_);

  // The icon lies inside the code label's span (x 45 to 145) and is added after it, so it is drawn
  // over the label.
  marketIcon_ = std::make_shared<ui::ImageView>(gfx::Rect(90, 28, 12, 9));
  marketIcon_->setTag(kTagMarketIcon);
  content->addSubview(marketIcon_);

  topButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // Only a starting place: layoutSubviews sets the button's frame again, further right on a
  // tablet.
  topButton_->setFrame(gfx::Rect(190, 6, 32, 32));
  topButton_->setImage(imageQzrNamed("QZREditStockTop.png"), ui::ControlStateNormal);
  topButton_->setTag(kTagTop);
  topButton_->addTarget(self, &qzrEditStockTableCell::OnButtonClick, ui::ControlEventTouchUpInside);
  content->addSubview(topButton_);
}

// The base class lays the cell out first, then the content frame is replaced by this one. In
// editing mode a 320 wide row gets a content width of 320 - 38 = 282; the max keeps the width from
// going negative while the cell is still narrower than the handle.
void qzrEditStockTableCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Rows show no delete control: the content keeps its left edge (in line with the header)
  // and leaves room for the move handle on the right.
  const gfx::Rect b = bounds();
  const double handle = isEditing() ? kEditMoveHandleWidth : 0;
  contentView()->setFrame(gfx::Rect(0, 0, std::max(0.0, b.size.width - handle), b.size.height));
  // Same formula as the "置顶" header label, so that the button stays under its heading. On a 768
  // wide tablet row both start at 190 + 256 = 446.
  const double x = qzrDeviceIsPad() ? 190 + b.size.width / 3 : 190;
  if (topButton_) topButton_->setFrame(gfx::Rect(x, 6, 32, 32));
}

void qzrEditStockTableCell::drawRect(gfx::Context& context, gfx::Rect rect) {
  ui::TableViewCell::drawRect(context, rect);
  // Outside editing mode layoutSubviews gives the content the full width, so there is no room to
  // draw the handle in.
  if (!isEditing()) return;
  // The move handle: three grey bars centred in the handle's room.
  const gfx::Rect b = bounds();
  // Centres a 20 wide bar in the 38 wide room: in a 320 wide row x is 320 - 38 + 9 = 291.
  const double x = b.size.width - kEditMoveHandleWidth + (kEditMoveHandleWidth - 20) / 2;
  const double y = b.midY();
  context.setFillColor(gfx::Color::rgb255(160, 160, 166));
  // The bars are 2 high and 5 apart. In a 44 high row the middle is 22, so they start at y 16, 21
  // and 26.
  for (int i = -1; i <= 1; ++i) context.fillRect(gfx::Rect(x, y + i * 5 - 1, 20, 2));
}

void qzrEditStockTableCell::OnButtonClick(ui::View* sender) {
  if (!sender) return;
  // The weak delegate is locked once and held through the call, so the owner can't go away while
  // it handles the tap. With no owner left the tap is dropped.
  auto owner = qzrDelegate();
  if (!owner) return;
  if (sender->tag() == kTagDelete) owner->qzrEditStockTableCell_WithType(*this, kTypeDelete);
  else if (sender->tag() == kTagTop) owner->qzrEditStockTableCell_WithType(*this, kTypeTop);
}

std::optional<std::string> qzrEditStockTableCell::marketIconName(int32_t type) {
  // The masks below work on the bit pattern, so a negative type is cast to unsigned first.
  const auto t = static_cast<uint32_t>(type);
  if ((t & ~0xFu) == 0x5F40) return std::string("QZRUSIcon@2x.png");
  // The mask looks at bits 12 to 15 only: 0x2105 & 0xF000 gives 0x2000 and matches whatever the
  // lower bits hold. A type from the US range has 5 in those bits, so the two tests can't both
  // match.
  if (t == 110 || t == 111 || t == 112 || (t & 0xF000u) == 0x2000) return std::string("QZRHKIcon@2x.png");
  return std::nullopt;
}

void qzrEditStockTableCell::setNStockType(int32_t type) {
  if (!marketIcon_) return;
  const auto name = marketIconName(type);
  // A type without an icon sets a null image, which clears the icon a reused cell still shows from
  // its last stock.
  marketIcon_->setImage(name ? imageQzrNamed(*name) : nullptr);
}

void qzrEditStockTableCell::SetContentText(const std::string& name, const std::string& code) {
  if (nameLabel_) nameLabel_->setText(name);
  if (codeLabel_) codeLabel_->setText(code);
}

void qzrEditStockTableCell::SetContentTextColor(const gfx::Color& first, const gfx::Color& second) {
  if (nameLabel_) nameLabel_->setTextColor(first);
  if (codeLabel_) codeLabel_->setTextColor(second);
}

// Only the horizontal placing changes; both labels keep their y and height, and the code label
// keeps its width. SetLabel(45, 100) puts the name at 45 to 145 and starts the code at 145.
void qzrEditStockTableCell::SetLabel(double first, double second) {
  if (nameLabel_) {
    gfx::Rect f = nameLabel_->frame();
    nameLabel_->setFrame(gfx::Rect(first, f.origin.y, second, f.size.height));
  }
  if (codeLabel_) {
    gfx::Rect f = codeLabel_->frame();
    codeLabel_->setFrame(gfx::Rect(first + second, f.origin.y, f.size.width, f.size.height));
  }
}

// ---------------------------------------------------------------- editor view

qzrUserStockEditView::qzrUserStockEditView() = default;

std::shared_ptr<qzrUserStockEditView> qzrUserStockEditView::create() {
  auto view = std::make_shared<qzrUserStockEditView>();
  // The observer holds the view weakly: a strong capture would form a cycle, because the view
  // itself keeps the observer's token.
  std::weak_ptr<qzrUserStockEditView> weak = view;
  view->userStockObserver_ = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiUserStock, [weak](const sys::Notification& n) {
        if (auto v = weak.lock()) v->OnUserStockChanged(n);
      });
  // The table doesn't exist yet, so this fills only the list; the reload at the end of the first
  // setFrame shows it.
  view->LoadUserStock();
  return view;
}

void qzrUserStockEditView::layoutSubviews() {
  qzrHqBaseView::layoutSubviews();
  // The colour is set only when it differs from the current one, so an ordinary layout pass leaves
  // the view as it is.
  if (const gfx::Color page = qzrThemeColor::qzrThemeBackgroundColor(); backgroundColor() != page) setBackgroundColor(page);
}

void qzrUserStockEditView::setFrame(gfx::Rect frame) {
  if (frame.isEmpty()) return;
  qzrHqBaseView::setFrame(frame);
  const gfx::Rect b = bounds();
  // Later calls only resize the table, which keeps its delegate and editing mode.
  if (pTableView_) {
    pTableView_->setFrame(b);
    return;
  }
  pTableView_ = std::make_shared<ui::TableView>(b, ui::TableViewStyle::Plain);
  auto self = std::static_pointer_cast<qzrUserStockEditView>(shared_from_this());
  // The aliasing shared_ptr shares the view's ownership while pointing at its data source base.
  // The table receives it as a weak_ptr, so it does not keep alive the view that owns it.
  pTableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(std::shared_ptr<ui::TableViewDataSource>(self, self.get())));
  pTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(std::shared_ptr<ui::TableViewDelegate>(self, self.get())));
  pTableView_->setIndicatorStyle(ui::ScrollIndicatorStyle::White);
  pTableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  pTableView_->setBackgroundColor(gfx::Color::clear());
  // Editing mode is what the cells test with isEditing() before they leave room for the move
  // handle and draw it.
  pTableView_->setEditing(true);
  pTableView_->setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
  addSubview(pTableView_);
  pTableView_->reloadData();
}

// Replaces the whole list, so references, iterators and row numbers taken before this call must
// not be used after it.
void qzrUserStockEditView::LoadUserStock() {
  // A customer who edits before any list showed meets the configured defaults, as the lists do.
  pAyStockList_ = qzrUserStock::ShownUserStockArray();
  if (pTableView_) pTableView_->reloadData();
}

void qzrUserStockEditView::OnUserStockChanged(const sys::Notification& notification) {
  if (notification.name == kQzrNotifiUserStock) LoadUserStock();
}

long qzrUserStockEditView::numberOfRowsInSection(ui::TableView&, long) {
  return static_cast<long>(pAyStockList_.size());
}

std::shared_ptr<ui::TableViewCell> qzrUserStockEditView::cellForRowAtIndexPath(ui::TableView& table,
                                                                                ui::IndexPath path) {
  std::shared_ptr<qzrEditStockTableCell> cell =
      std::dynamic_pointer_cast<qzrEditStockTableCell>(table.dequeueReusableCellWithIdentifier(kEditCellIdentifier));
  // Null both when no cell is waiting for reuse and when the waiting one has another class; either
  // way a new cell is made. The delegate is set only here, as a reused cell still has it.
  if (!cell) {
    cell = qzrEditStockTableCell::create(kEditCellIdentifier);
    auto self = std::static_pointer_cast<qzrUserStockEditView>(shared_from_this());
    cell->setQzrDelegate(std::shared_ptr<qzrEditStockTableCellDelegate>(self, self.get()));
  }
  // The tag carries the row to the button handler: row 3 gets 1024 + 3 = 1027, and the handler
  // subtracts the base again. The base lies above the subview tags 997 to 1002, so row tags don't
  // clash with them.
  cell->setTag(kRowTagBase + path.row);
  // The label colour is asked for each time a cell is filled, so a reload after a skin change also
  // recolours reused cells.
  const gfx::Color label = qzrThemeColor::qzrThemeTextColorLabel();
  cell->SetContentTextColor(label, label);
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < pAyStockList_.size()) {
    const sys::Value& entry = pAyStockList_[static_cast<std::size_t>(path.row)];
    cell->SetContentText(sys::dictTextOrInteger(entry, "Name"), sys::dictTextOrInteger(entry, "Code"));
    cell->setNStockType(sys::intValue(sys::dictTextOrInteger(entry, "StockType")));
  } else {
    // A row beyond the list is blanked, or a reused cell would go on showing its former stock.
    cell->SetContentText("", "");
    cell->setNStockType(0);
  }
  return cell;
}

std::optional<std::shared_ptr<ui::View>> qzrUserStockEditView::viewForHeaderInSection(ui::TableView& table, long) {
  const double w = table.bounds().size.width;
  auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, w, kEditHeaderHeight));
  header->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorSection());
  const bool pad = qzrDeviceIsPad();
  header->addSubview(editHeaderLabel("名称代码", 45, 100));
  header->addSubview(editHeaderLabel("置顶", pad ? 190 + w / 3 : 190, 50));
  header->addSubview(editHeaderLabel("拖动", pad ? 270 + 2 * w / 3 : 270, 50));
  return header;
}

// A row number outside the list makes the whole move a no-op, with nothing saved. The entry is
// copied out before the erase, and the insert position counts in the shortened list: moving row 0
// of A, B, C to row 2 leaves B, C, then gives B, C, A.
void qzrUserStockEditView::moveRowAtIndexPath(ui::TableView& table, ui::IndexPath from, ui::IndexPath to) {
  const long count = static_cast<long>(pAyStockList_.size());
  if (from.row < 0 || from.row >= count || to.row < 0 || to.row >= count) return;
  sys::Value moved = pAyStockList_[static_cast<std::size_t>(from.row)];
  pAyStockList_.erase(static_cast<std::size_t>(from.row));
  pAyStockList_.insert(pAyStockList_.begin() + to.row, std::move(moved));
  saveShownList(pAyStockList_);
  // Cells get new tags only when they are filled again. Without this reload the buttons of the
  // moved rows would act on the stocks that stood there before.
  table.reloadData();
}

void qzrUserStockEditView::saveShownList(const sys::Value& newestFirst) {
  // The reversed copy is complete before the save begins, so the observer may replace
  // pAyStockList_ during the save without disturbing what is written.
  qzrUserStock::SaveUserStockArray(qzrUserStock::reversedList(newestFirst), true);
}

void qzrUserStockEditView::qzrEditStockTableCell_WithType(qzrEditStockTableCell& cell, int32_t type) {
  const long row = cell.tag() - kRowTagBase;
  // The tag dates from when the cell was filled, so the row is checked against the list as it is
  // now.
  if (row < 0 || static_cast<std::size_t>(row) >= pAyStockList_.size()) return;
  if (type == qzrEditStockTableCell::kTypeTop) {
    pinToTop(static_cast<std::size_t>(row));
    return;
  }
  if (type != qzrEditStockTableCell::kTypeDelete) return;
  // The code is kept rather than the row, because the row may belong to another stock by the time
  // the question is answered.
  const std::string code = sys::dictTextOrInteger(pAyStockList_[static_cast<std::size_t>(row)], "Code");
  std::weak_ptr<qzrUserStockEditView> weak = std::static_pointer_cast<qzrUserStockEditView>(shared_from_this());
  qzrShowMessageWithBlock(kDeleteAsk, {}, {}, 3, [weak, code](int64_t index) {
    // Only answer 0 deletes; any other index leaves the list alone.
    if (index != 0) return;
    if (auto view = weak.lock()) view->deleteRow(code);
  });
}

// Works in stored order, where the last entry is the newest and is shown first. Pinning C in the
// shown list A, B, C leaves A, B, reverses that to B, A and appends C; shown again, this reads C,
// A, B.
void qzrUserStockEditView::pinToTop(std::size_t row) {
  const sys::Value& entry = pAyStockList_[row];
  // The pinned entry is built anew with just these three fields, and StockType is written as
  // integer text. Other fields of the old entry are not carried over.
  sys::Value pinned{{"Code", sys::dictTextOrInteger(entry, "Code")},
                    {"Name", sys::dictTextOrInteger(entry, "Name")},
                    {"StockType", std::to_string(sys::intValue(sys::dictTextOrInteger(entry, "StockType")))}};
  sys::Value rest = pAyStockList_;
  rest.erase(row);
  sys::Value oldestFirst = qzrUserStock::reversedList(rest);
  oldestFirst.push_back(std::move(pinned));
  qzrUserStock::SaveUserStockArray(oldestFirst, true);
  LoadUserStock();
}

void qzrUserStockEditView::deleteRow(const std::string& code) {
  // The row is found again by its code: the list may have been reloaded while the question
  // was open.
  auto it = std::find_if(pAyStockList_.begin(), pAyStockList_.end(),
                         [&code](const sys::Value& entry) { return sys::dictTextOrInteger(entry, "Code") == code; });
  // If the stock has gone in the meantime, no server request is sent and nothing is saved.
  if (it == pAyStockList_.end()) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  qzrUserStock::SendDelUserStockReq(stock.get());
  pAyStockList_.erase(it);
  saveShownList(pAyStockList_);
  if (pTableView_) pTableView_->reloadData();
}

// ---------------------------------------------------------------- page

void qzrUserStockEditViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
  // Loads again on each appearance, since the stored list may have changed while the page was
  // hidden. It comes after LoadLayoutView, which makes the view the first time.
  if (pEditView_) pEditView_->LoadUserStock();
}

void qzrUserStockEditViewController::viewWillDisappear(bool animated) {
  QZRUIBaseViewController::viewWillDisappear(animated);
  if (pEditView_) pEditView_->SaveUserStock();
}

// Runs on each appearance, so it has to be repeatable: the old background is taken out, and the
// editor view is created once and afterwards only given its new frame.
void qzrUserStockEditViewController::LoadLayoutView() {
  auto content = view();
  // The search can return the page's own view if that carries the tag, and this view must not be
  // removed.
  if (ui::View* old = content->viewWithTag(kQzrTagPageBackground); old && old != content.get()) old->removeFromSuperview();
  const std::string title = qzrLocalizedFunctionName(nMsgType()).value_or(kDefaultTitle);
  setNsTitle(title);
  const bool pad = qzrDeviceIsPad();
  // On a tablet the close button and the search field are wanted before the type-257
  // layout places the field beside the button.
  if (auto made = qzrTitleView(); made && pad) {
    made->setBHasCloseBtn(true);
    made->setBShowSearchBar(true);
  }
  onSetQzrTitleView(title, 257);
  // Asked for again because the first lookup may have found no bar, in which case the tablet flags
  // have not been set yet.
  auto bar = qzrTitleView();
  if (bar && pad) {
    bar->setBHasCloseBtn(true);
    bar->setBShowSearchBar(true);
    bar->setNType(4096);
    bar->setFrame(bar->frame());  // lays the close button out
  }
  if (bar) {
    if (ui::Button* first = bar->firstBtn()) {
      // Both images are cleared so that the button shows only its text.
      first->setImage(nullptr, ui::ControlStateNormal);
      first->setBackgroundImage(nullptr, ui::ControlStateNormal);
      first->setTitle(std::string("完成"), ui::ControlStateNormal);
      first->setShowsTouchWhenHighlighted(true);
    }
  }
  auto base = qzrBaseView();
  // Without a base view the page's own view serves as host; CreateToolBar then adds no bottom row.
  ui::View* host = base ? static_cast<ui::View*>(base.get()) : content.get();
  const double top = titleBarBottom();
  const gfx::Size size = host->bounds().size;
  // Leaves 44 free below the table for the bottom row: a height of 568 with the bar ending at 64
  // gives 568 - 64 - 44 = 460. If nothing is left the height is 0, and the editor's setFrame
  // ignores the empty frame.
  const gfx::Rect frame(0, top, size.width, std::max(0.0, size.height - top - 44));
  if (!pEditView_) {
    pEditView_ = qzrUserStockEditView::create();
    pEditView_->setFrame(frame);
    host->addSubview(pEditView_);
  } else {
    pEditView_->setFrame(frame);
  }
  if (qzrSkinIndex() == 1) pEditView_->setNsBackColor("1");
  CreateToolBar();
}

void qzrUserStockEditViewController::CreateToolBar() {
  auto base = qzrBaseView();
  if (!base) return;
  std::vector<std::string> entries;
  if (auto config = QZRCSystermConfig::existingShareClass()) {
    const sys::Value& dict = config->pDict();
    // Both checks come before at(), which throws on a missing key. Without the configuration or
    // the key, entries stays empty and the row is requested with no texts.
    if (dict.is_object() && dict.contains("QZRToolUserStockEdit"))
      entries = qzrUIBarButtonItem::textsOf(dict.at("QZRToolUserStockEdit"));
  }
  // The handler holds the page weakly, so a toolbar button doesn't keep a closed page alive.
  std::weak_ptr<QZRUIBaseViewController> weak = std::static_pointer_cast<QZRUIBaseViewController>(shared_from_this());
  qzrUIBarButtonItem::getTradeBottomItemByArray(entries, weak, [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  }, *base);
}

void qzrUserStockEditViewController::OnLogin() { qzrPageHub::OnMsg(3100, sys::Param("10090/?logintype=1"), {}); }
