// The tool-bar "more" menu: layout, slide-in and closing animations, entry taps.
#include "shell/qzr_toolbar_more_view.h"

#include <algorithm>
#include <cmath>

#include "core/color_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "platform/gfx/font.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/touch.h"

namespace {

// The same name and duration also serve the slide-in from the top edge. The rise from the bottom
// edge uses names of its own and sets no duration.
constexpr const char* kMoreCloseAnimation = "hideSelectionView";
constexpr double kMoreCloseSeconds = 0.2;
constexpr const char* kMoreRowIdentifier = "qzrTableMenu";

// The entry's fields.
std::vector<std::string> moreEntryFields(const std::string& entry) { return sys::split(entry, "|"); }

}  // namespace

qzrToolbarMoreView::qzrToolbarMoreView() { initdata(); }

qzrToolbarMoreView::qzrToolbarMoreView(int32_t showType) : nShowType_(showType) { initdata(); }

// Only the two colours are set here, and both constructors need them. They reach the list form
// only: the grid is given black text and no separator colour.
void qzrToolbarMoreView::initdata() {
  clSeporater_ = colorWithRGBULong(0x373737);
  clText_ = colorWithRGBULong(0xC6C6C6);
}

// Null until setFrame has laid out a menu with entries, so callers test it. The pointer is
// borrowed from the member that owns the panel.
ui::View* qzrToolbarMoreView::panel() const {
  if (nShowType_ == kShowList) return pTableView_.get();
  return pNineGridView_.get();
}

void qzrToolbarMoreView::setFrame(gfx::Rect frame) {
  if (frame.isEmpty()) return;
  ui::View::setFrame(frame);
  if (ayGrid_.empty()) return;
  setBackgroundColor(gfx::Color::clear());
  const gfx::Rect b = bounds();
  const double bw = b.width();
  const double bh = b.height();
  const auto n = static_cast<int64_t>(ayGrid_.size());
  // A cell height of 10 or less counts as unset and becomes 64. The default is written back to the
  // field because the table's row height and the grid's cell size are read from it later.
  if (fCellHeight_ <= 10) fCellHeight_ = 64;
  const double ch = fCellHeight_;
  if (nShowType_ == kShowGrid) {
    if (nColCount_ < 1) nColCount_ = 3;
    // Rounds up so that a part-filled last row gets its own height: 7 entries in 3 columns give (7
    // + 2) / 3 = 3 rows. The column count must be settled first, since it is the divisor.
    if (nRowCount_ < 1) nRowCount_ = (n + nColCount_ - 1) / nColCount_;
  }
  double y = b.origin.y;
  // Measures up from the bottom edge. In a 500-high view, a grid of 2 rows of 64 with an offset of
  // 50 starts at 500 - 128 - 50 = 322.
  if (nPosition_ & kPositionBottom) {
    const double p = nShowType_ == kShowList ? static_cast<double>(std::min<int64_t>(n, 5)) * ch
                                             : static_cast<double>(nRowCount_) * ch;
    y = bh - p - std::max(0.0, szOffset_.height);  // only a positive offset counts
  }
  // A right-anchored menu needs its width set beforehand: 120 in a 320-wide view gives x = 200,
  // while 0 would start the panel at the right edge itself.
  double x = (nPosition_ & kPositionRight) ? bw - fMenuWidth_ : 0;
  if (nPosition_ & kPositionTop) {
    if (szOffset_.height > 0) {
      y += szOffset_.height;
    } else {
      // Without a positive offset this fixed distance replaces y instead of being added to it.
      y = ui::Device::current().systemVersionNumber() < 7 ? 45 : 65;
    }
  }
  if (szOffset_.width > 0) x += szOffset_.width;

  double h = 0;
  if (nShowType_ == kShowGrid) {
    h = static_cast<double>(nRowCount_) * ch;
  } else {
    // A longer list keeps the capped height and the table scrolls the rest. With no configuration
    // made yet the cap is 5, so 8 entries of 64 give a panel 320 high.
    auto config = QZRCSystermConfig::existingShareClass();
    const int64_t cap = config && config->strMainTitle() == kQzrProductTitleYuehuiPlus ? 6 : 5;
    h = static_cast<double>(std::min(n, cap)) * ch;
  }
  const double w = fMenuWidth_ > 0 ? fMenuWidth_ : bw;
  panelFrame_ = {x, y, w, h};
  if (nShowType_ == kShowList) {
    setFrame_List(panelFrame_);
  } else if (nShowType_ == kShowGrid) {
    setFrame_Grid(panelFrame_);
  }
}

// The first call builds the table and slides it in; later calls only move it. Colours and other
// settings made after the first layout are therefore not applied to the table here.
void qzrToolbarMoreView::setFrame_List(gfx::Rect r) {
  if (!pSelView_) {
    pSelView_ = std::make_shared<ui::View>();
    pSelView_->setBackgroundColor(colorWithRGBULong(0x008CDC));
  }
  if (pTableView_) {
    pTableView_->setFrame(r);
    return;
  }
  auto self = std::static_pointer_cast<qzrToolbarMoreView>(sharedView());
  pTableView_ = std::make_shared<ui::TableView>();
  pTableView_->setDelegate(self);
  pTableView_->setDataSource(self);
  pTableView_->setAlpha(0.95);
  if (bgColor_) pTableView_->setBackgroundColor(*bgColor_);
  pTableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  pTableView_->setSeparatorColor(clSeporater_);
  if (nPosition_ & kPositionTop) {
    // Unrolls downwards from the top edge.
    addSubview(pTableView_);
    // The zero-height start frame is set before the animation block opens, so that the block
    // animates the growth from it to the final rectangle.
    pTableView_->setFrame({r.origin.x, r.origin.y, r.width(), 0});
    ui::beginAnimations(kMoreCloseAnimation);
    ui::setAnimationDuration(kMoreCloseSeconds);
    pTableView_->setFrame(r);
    ui::commitAnimations();
  } else {
    // Rises from its bottom edge.
    pTableView_->setFrame({r.origin.x, std::trunc(r.origin.y + r.height()), r.width(), 0});
    ui::beginAnimations("showMoreList");
    pTableView_->setFrame(r);
    ui::commitAnimations();
    addSubview(pTableView_);
  }
  // Comes last, when the data source, delegate and frame are in place, because the table then asks
  // this view for its rows.
  pTableView_->reloadData();
}

void qzrToolbarMoreView::setFrame_Grid(gfx::Rect r) {
  if (pNineGridView_) {
    // Unlike the list, an existing grid takes the background colour again at each layout, so a
    // colour set after the first layout shows at the next one. White stands in when none was set.
    pNineGridView_->setClBack(bgColor_.value_or(gfx::Color::white()));
    pNineGridView_->setFrame(r);
    return;
  }
  pNineGridView_ = qzrUINineGridView::create();
  pNineGridView_->setClText(gfx::Color::black());
  pNineGridView_->setAlpha(0.9);
  pNineGridView_->setClBack(bgColor_.value_or(gfx::Color::white()));
  pNineGridView_->setBIsMoreView(true);
  // Makes this menu the receiver of cell taps, which arrive in qzrNineGridView_clickCellData. The
  // page's own delegate is reached only from there.
  pNineGridView_->setQzrdelegate(std::static_pointer_cast<sys::Object>(sharedView()));
  pNineGridView_->setFCellSize(fCellHeight_);
  pNineGridView_->setRowCount(nRowCount_);
  pNineGridView_->setColCount(nColCount_);
  pNineGridView_->setAyCellDataAll(ayGrid_);
  pNineGridView_->setAyCellData(ayGrid_);
  // Keeps the cells, already laid out at full size, from showing outside the panel while its
  // height grows from 0 or shrinks back to it.
  pNineGridView_->setClipsToBounds(true);
  // Laid out at its final frame first (the grid ignores an empty frame), then slid in by its
  // plain view frame.
  pNineGridView_->setFrame(r);
  if (nPosition_ == kPositionTop) {
    addSubview(pNineGridView_);
    pNineGridView_->ui::View::setFrame({r.origin.x, r.origin.y, r.width(), 0});
    ui::beginAnimations(kMoreCloseAnimation);
    ui::setAnimationDuration(kMoreCloseSeconds);
    pNineGridView_->ui::View::setFrame(r);
    ui::commitAnimations();
  } else {
    pNineGridView_->ui::View::setFrame({r.origin.x, std::trunc(r.origin.y + r.height()), r.width(), 0});
    ui::beginAnimations("showMoreGrid");
    pNineGridView_->ui::View::setFrame(r);
    ui::commitAnimations();
    addSubview(pNineGridView_);
  }
}

// Undoes the slide-in. The stop action holds the menu weakly, so a menu released before the
// animation ends is left alone; once locked, the strong reference keeps it alive while RemoveView
// takes it off its parent.
void qzrToolbarMoreView::hideMoreBar() {
  std::weak_ptr<qzrToolbarMoreView> weak = std::static_pointer_cast<qzrToolbarMoreView>(sharedView());
  ui::beginAnimations(kMoreCloseAnimation);
  ui::setAnimationDuration(kMoreCloseSeconds);
  ui::setAnimationDidStopAction([weak](const std::string&, bool) {
    if (auto self = weak.lock()) self->RemoveView();
  });
  if (ui::View* p = panel()) {
    gfx::Rect f = p->frame();
    // A bottom panel folds towards its lower edge, so its origin moves down by its height: y 300
    // and height 192 become y 492 and height 0. Other panels keep their origin and fold upwards.
    if (nPosition_ & kPositionBottom) f.origin.y = std::trunc(f.origin.y + f.height());
    f.size.height = 0;
    // The plain view frame is set here too, because the grid's own setFrame would ignore a
    // rectangle of zero height.
    p->ui::View::setFrame(f);
  }
  ui::commitAnimations();
  sys::NotificationCenter::shared().post(kQzrNotifiHiddenMoreView, sys::Param(sharedView()));
}

void qzrToolbarMoreView::RemoveView() { removeFromSuperview(); }

// The closing animation has started and the notification has gone out before the page gets the
// entry. The list form works in the other order.
void qzrToolbarMoreView::qzrNineGridView_clickCellData(ui::View* grid, const std::shared_ptr<qzrNineCellData>& data) {
  hideMoreBar();
  qzrOfferNineGridCell(pDelegate(), grid, data);
}

void qzrToolbarMoreView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  ui::View* target = nullptr;
  if (nShowType_ == kShowGrid) target = pNineGridView_.get();
  else if (nShowType_ == kShowList) target = pTableView_.get();
  if (target && !touches.empty()) {
    // The point is taken in this view's coordinates, the same ones the panel's frame uses. Only
    // the first touch is tested; with no panel or no touch the menu closes.
    const gfx::Point p = touches.front()->locationInView(this);
    if (target->frame().contains(p)) return;
  }
  hideMoreBar();
}

long qzrToolbarMoreView::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(ayGrid_.size()); }

// Colours of the cell itself are set once, when it is made, while the label is filled on each call
// because a reused cell still carries the text of another row.
std::shared_ptr<ui::TableViewCell> qzrToolbarMoreView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier(kMoreRowIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kMoreRowIdentifier);
    cell->setBackgroundColor(bgColor_.value_or(gfx::Color::clear()));
    cell->setSelectedBackgroundView(pSelView_);
  }
  ui::Label* label = cell->textLabel();
  const auto row = static_cast<std::size_t>(path.row);
  // An entry "a.png|Sort|1200" splits into three fields and the row shows "Sort". A row beyond the
  // entries yields no fields and so a blank label.
  const auto fields = row < ayGrid_.size() ? moreEntryFields(ayGrid_[row]) : std::vector<std::string>();
  if (label) {
    if (fields.size() >= 2) {
      label->setText(fields[1]);
      label->setTextAlignment(gfx::TextAlignment::Center);
      label->setTextColor(clText_);
      label->setFont(gfx::Font::named("HelveticaNeue", nFontSize_ < 1 ? 17.0 : static_cast<double>(nFontSize_)));
    } else {
      label->setText("");
    }
  }
  return cell;
}

void qzrToolbarMoreView::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  if (row < ayGrid_.size()) {
    const auto fields = moreEntryFields(ayGrid_[row]);
    // The message number is the third field, so an entry with only an image and a caption shows a
    // row whose tap just closes the menu.
    if (fields.size() >= 3) {
      auto data = std::make_shared<qzrNineCellData>();
      data->setCmdid(sys::longLongValue(fields[2]));
      data->setText(fields[1]);
      // Wraps the row in the same data type the grid uses, so the page handles both forms alike.
      // The grid argument is null because the list has none.
      qzrOfferNineGridCell(pDelegate(), nullptr, data);
    }
  }
  hideMoreBar();
}

void qzrRegisterToolbarMoreView() {
  // The factory uses the default constructor, so a menu made by name starts in grid form.
  sys::ClassRegistry::shared().addBuiltin(
      "qzrToolbarMoreView", [] { return std::static_pointer_cast<sys::Object>(std::make_shared<qzrToolbarMoreView>()); },
      "QZRUIBaseView");
  using More = qzrToolbarMoreView;
  sys::Hooks::addBuiltin<More>("qzrToolbarMoreView", "setNPosition:",
                               [](More& m, const sys::Param& p) { m.setNPosition(static_cast<int32_t>(p.asInt())); });
  sys::Hooks::addBuiltin<More>("qzrToolbarMoreView", "SetAyGridCell:", [](More& m, const sys::Param& p) {
    const sys::Value* list = p.asValue();
    // An argument that carries no value clears the entries.
    m.SetAyGridCell(list ? qzrUINineGridView::cellTexts(*list) : std::vector<std::string>());
  });
  sys::Hooks::addBuiltin<More>("qzrToolbarMoreView", "setPDelegate:",
                               [](More& m, const sys::Param& p) { m.setPDelegate(p.asObject<sys::Object>()); });
  // The text-size menu of a web page (a library below the shell): cell height, panel colour
  // (0xRRGGBB) and its grid, whose background image it turns off.
  sys::Hooks::addBuiltin<More>("qzrToolbarMoreView", "setFCellHeight:",
                               [](More& m, const sys::Param& p) { m.setFCellHeight(static_cast<double>(p.asInt())); });
  sys::Hooks::addBuiltin<More>("qzrToolbarMoreView", "setBgColor:", [](More& m, const sys::Param& p) {
    m.setBgColor(gfx::Color::fromHex(static_cast<std::uint32_t>(p.asInt())));
  });
  // Gives an empty result until the first layout in grid form has made the grid, so the caller has
  // to lay the menu out before asking.
  sys::Hooks::addBuiltin<More>("qzrToolbarMoreView", "pNineGridView", [](More& m) {
    return m.pNineGridView() ? sys::Param(m.pNineGridView()) : sys::Param();
  });
  sys::Hooks::addBuiltin<qzrUINineGridView>("qzrUINineGridView", "setNsBackImage:", [](qzrUINineGridView& g, const sys::Param& p) {
    g.setNsBackImage(p.isText() ? p.asText() : std::string());
  });
}
