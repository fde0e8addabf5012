// The nine-cell grid, its cells and the process-wide visibility rules.
#include "shell/qzr_nine_grid_view.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/image.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"

namespace {

// The visibility rules of every grid: message ID -> hidden. One rule per ID (the latest
// wins; a "Show" of 1 or more drops it), so the list neither grows without bound nor keeps
// hiding a cell that a later rule shows again.
sys::SharedState<std::map<int64_t, bool>>& nineGridHiddenRules() {
  // A function-local static, made on first use and shared by every grid, so a grid created later
  // still obeys rules that arrived before it.
  static sys::SharedState<std::map<int64_t, bool>> state("qzrUINineGridView.rules");
  return state;
}

// The same name is used to ask whether a delegate responds and to perform the call, so the two
// cannot drift apart.
const char* const kNineGridClickHook = "qzrNineGridView:clickCellData:";

// The trading log-outs: a cell of one shows only while the trading login is on (with no login
// it could only say that none is on).
bool nineGridLogsOut(int64_t functionID) { return functionID == 3802 || functionID == 10402; }
bool nineGridCellUsable(const qzrNineCellData& data) {
  // The login state is asked for only for the two log-out IDs; a cell with another ID passes at
  // once.
  return !nineGridLogsOut(data.cmdid()) || QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock);
}

// A value of the rule dictionary read as an integer (a text or a number; missing is 0).
int64_t nineGridRuleInt(const sys::Value& dict, std::string_view key) {
  const sys::Value* v = qzrObjectForKey(dict, key);
  return v ? sys::longLongValue(*v) : 0;
}

}  // namespace

// ---- qzrNineCellData

qzrNineCellData::qzrNineCellData() : image_("Icon.png"), highimage_("Icon.png") {}

std::shared_ptr<qzrNineCellData> qzrNineCellData::initwithCellData(const std::string& text) {
  // The tagged constructor is private, so std::make_shared cannot reach it and the object is made
  // with new. A text that setCellData refuses leaves the object with empty strings and ID 0, not
  // the "Icon.png" defaults.
  auto data = std::shared_ptr<qzrNineCellData>(new qzrNineCellData(PlainTag{}));
  data->setCellData(text);
  return data;
}

void qzrNineCellData::setCellData(const std::string& text) {
  if (text.empty()) return;
  const auto fields = sys::split(text, "|");
  // A short text changes nothing, so the object keeps its earlier values. For "a.png|Buy|3001|Sub"
  // the image is "a.png", the caption "Buy", the ID 3001 and childKey() gives "Sub".
  if (fields.size() < 3) return;
  image_ = fields[0];
  highimage_ = image_;
  text_ = fields[1];
  cmdid_ = sys::longLongValue(fields[2]);
  // The whole text is kept because the fourth field has no member of its own; childKey and the
  // nine-cell page split it again to find it.
  cmdparam_ = text;
}

std::string qzrNineCellData::childKey() const {
  const auto fields = sys::split(cmdparam_, "|");
  return fields.size() > 3 ? fields[3] : std::string();
}

// ---- delegate dispatch

bool qzrAnswersNineGridCell(const sys::Object& delegate) {
  // These three tests mirror the branches of qzrOfferNineGridCell; a new way of answering has to
  // be added to both.
  return dynamic_cast<const qzrNineGridViewDelegate*>(&delegate) != nullptr ||
         dynamic_cast<const QZRUIBaseViewController*>(&delegate) != nullptr ||
         sys::Hooks::responds(delegate, kNineGridClickHook);
}

bool qzrOfferNineGridCell(const std::shared_ptr<sys::Object>& delegate, ui::View* grid,
                          const std::shared_ptr<qzrNineCellData>& data) {
  if (!delegate || !data) return false;
  // This test comes before the base page's, because a page can be both. Such a page needs the
  // whole cell data, and the base operation would hand it only the message ID.
  if (auto* d = dynamic_cast<qzrNineGridViewDelegate*>(delegate.get())) {
    d->qzrNineGridView_clickCellData(grid, data);
    return true;
  }
  if (auto* page = dynamic_cast<QZRUIBaseViewController*>(delegate.get())) {
    page->qzrNineGridView_clickCellData(grid, data->cmdid());
    return true;
  }
  // The grid is passed as a shared reference, or as an empty parameter when a cell or row reports
  // without one. The result holds a value only if the delegate answered the name, and that becomes
  // the return value.
  sys::Param gridParam = grid ? sys::Param(grid->sharedView()) : sys::Param();
  return sys::perform(*delegate, kNineGridClickHook, {gridParam, sys::Param(data)}).has_value();
}

// ---- qzrNineCellView

qzrNineCellView::qzrNineCellView() { initdata(); }

qzrNineCellView::qzrNineCellView(gfx::Rect frame) : ui::View(frame) {
  initdata();
  initsubframe(frame);
}

void qzrNineCellView::initdata() {
  if (!cellbtn_) {
    cellbtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cellbtn_->setShowsTouchWhenHighlighted(true);
    // The cell is the button's superview (it may not be shared yet when the button is made).
    cellbtn_->addAction([](ui::Control& c) {
      // The owner is looked up at the moment of the tap, so the action holds no pointer to the
      // cell and makes no ownership cycle with it.
      if (auto* cell = dynamic_cast<qzrNineCellView*>(c.superview())) cell->onClicked();
    }, ui::ControlEventTouchUpInside);
    addSubview(cellbtn_);
  }
  if (!celllab_) {
    celllab_ = std::make_shared<ui::Label>();
    celllab_->setFont(gfx::Font::named("HelveticaNeue-Bold", 11));
    celllab_->setTextAlignment(gfx::TextAlignment::Center);
    celllab_->setBackgroundColor(gfx::Color::clear());
    celllab_->setContentMode(ui::ContentMode::Center);
    celllab_->setAdjustsFontSizeToFitWidth(true);
    addSubview(celllab_);
  }
}

void qzrNineCellView::initsubframe(gfx::Rect frame) {
  if (frame.isEmpty()) return;
  const double w = frame.width();
  const double h = frame.height();
  // Only the size of the frame matters here, as these are the cell's own coordinates. An 80 by 90
  // cell gets a button at (10, 2) of 60 by 72 and a caption at y 76, two points below it.
  cellbtn_->setFrame({10, 2, w - 20, h - 18});
  celllab_->setFrame({10, h - 14, w - 20, 13});
}

void qzrNineCellView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  if (cellbtn_) initsubframe(frame);
}

void qzrNineCellView::setCellData(const std::shared_ptr<qzrNineCellData>& data) {
  cellData_ = data;
  if (!data) return;
  // A localized name for the message ID wins over the caption in the cell text, which is used when
  // that name is missing or empty.
  const std::string caption = qzrLocalizedFunctionName(data->cmdid()).value_or(std::string());
  celllab_->setText(caption.empty() ? data->text() : caption);
  celllab_->setTextColor(clText_.value_or(gfx::Color::white()));
  celllab_->setHidden(false);

  const gfx::Rect b = cellbtn_->frame();
  // Without a laid-out button there is nothing to centre in, so the image or title waits for a
  // call made after the frame is set.
  if (b.isEmpty()) return;
  const double bw = b.width();
  const double bh = b.height();
  if (!data->image().empty()) {
    gfx::ImagePtr image = imageQzrNamed(data->image());
    // A positive cell size fixes the icon's edge. Otherwise it is the smallest of the button's
    // sides and the image's sides, but at least 46: a 40 by 40 image in a 60 by 72 button gives
    // 46.
    double s = fCellSize_;
    if (s <= 0) {
      double edge = std::min(bw, bh);
      if (image) edge = std::min({edge, image->size().width, image->size().height});
      s = std::max(46.0, edge);
    }
    // The caption moves up by the same amount as the button's lower edge, so the gap between them
    // stays. With a 72 high button and a 46 icon both rise by 13: the button ends at 61 and the
    // caption starts at 63. When the icon is at least as high as the button area, the caption
    // stays put.
    if (bh > s) {
      gfx::Rect lf = celllab_->frame();
      lf.origin.y -= (bh - s) / 2;
      celllab_->setFrame(lf);
    }
    cellbtn_->setFrame({b.origin.x + (bw - s) / 2, b.origin.y + (bh - s) / 2, s, s});
    cellbtn_->setImage(image, ui::ControlStateNormal);
    cellbtn_->setTitle(std::nullopt, ui::ControlStateNormal);
  } else {
    celllab_->setHidden(true);
    cellbtn_->setImage(nullptr, ui::ControlStateNormal);
    cellbtn_->setTitle(data->text(), ui::ControlStateNormal);
    const gfx::Font font = cellbtn_->titleLabel() ? cellbtn_->titleLabel()->font() : gfx::Font::system(15);
    const gfx::Size t = gfx::FontMetrics::current().measureIn(data->text(), font, {bw, bh},
                                                             gfx::LineBreakMode::WordWrap);
    // The title sits in a rectangle widened upwards by half the free height and narrowed to
    // the text: centred across, its top at a quarter of the free height. This platform's
    // button insets the text-sized title rectangle rather than the content rectangle, so the
    // same placement is a shift up by a quarter of the free height.
    const double th = t.height;
    // With 72 points of height and an 18 point title the shift is 54 / 4 = 13.5; a title taller
    // than the button gets no shift. The opposite bottom inset keeps the title's height unchanged.
    const double up = std::max(0.0, bh - th) / 4;
    cellbtn_->setTitleEdgeInsets({-up, 0, up, 0});
  }
}

void qzrNineCellView::layoutSubviews() {
  // Image, title and colours are applied again, but no frame is touched, so the geometry worked
  // out by setCellData stands.
  if (cellData_) {
    if (!cellData_->image().empty()) {
      cellbtn_->setImage(imageQzrNamed(cellData_->image()), ui::ControlStateNormal);
    } else {
      cellbtn_->setTitle(cellData_->text(), ui::ControlStateNormal);
      cellbtn_->setTitleColor(qzrThemeColor::qzrThemeTextColorButton(), ui::ControlStateNormal);
    }
  }
  celllab_->setTextColor(clText_.value_or(gfx::Color::white()));
}

void qzrNineCellView::onClicked() {
  // The delegate is held weakly; the lock keeps it alive during the call, and a tap after it has
  // gone does nothing.
  auto delegate = qzrdelegate_.lock();
  if (!delegate) return;
  if (auto* grid = dynamic_cast<qzrNineGridViewDelegate*>(delegate.get())) {
    grid->qzrNineGridView_clickCellData(nullptr, cellData_);
  } else {
    qzrOfferNineGridCell(delegate, nullptr, cellData_);
  }
}

// Began, moved and cancelled touches do nothing; only where a touch ends decides whether the cell
// opens.
void qzrNineCellView::touchesBegan(const ui::TouchSet&, const ui::Event&) {}
void qzrNineCellView::touchesMoved(const ui::TouchSet&, const ui::Event&) {}
void qzrNineCellView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {}

void qzrNineCellView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  for (const auto& touch : touches) {
    // The first touch that ends inside the cell fires the button's action and the loop stops, so
    // lifting several fingers at once opens the cell only once.
    if (bounds().contains(touch->locationInView(this))) {
      // Whatever the button's tap does (the grid's call, or the cell's own).
      cellbtn_->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
      return;
    }
  }
}

// ---- qzrUINineGridView

qzrUINineGridView::qzrUINineGridView() = default;

std::shared_ptr<qzrUINineGridView> qzrUINineGridView::create() {
  auto grid = std::make_shared<qzrUINineGridView>();
  // The observers need a weak pointer to the grid, which exists only once a shared pointer owns
  // it, so they are added here and not in the constructor. A grid made by the constructor alone
  // follows neither rules nor logins.
  std::weak_ptr<qzrUINineGridView> weak = grid;
  grid->ruleObserver_ = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiCheckTradeGrid, [weak](const sys::Notification& n) {
        if (auto self = weak.lock()) self->OnCheckTradeGrid(n);
      });
  // A login's change is announced before the login state changes: the cells follow it once
  // it has.
  grid->loginObserver_ = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiChangeLoginState, [weak](const sys::Notification&) {
        // The weak pointer is captured again because the grid may be gone before the posted task
        // runs. The texts are read when it runs, so a list set in between is the one shown.
        sys::MainLoop::shared().post([weak] {
          if (auto self = weak.lock()) self->setAyCellData(self->texts_);
        });
      });
  return grid;
}

std::shared_ptr<qzrUINineGridView> qzrUINineGridView::create(gfx::Rect frame) {
  auto grid = create();
  grid->setFrame(frame);
  return grid;
}

std::vector<std::string> qzrUINineGridView::cellTexts(const sys::Value& array) {
  std::vector<std::string> texts;
  if (!array.is_array()) return texts;
  for (const auto& v : array) {
    if (v.is_string()) texts.push_back(v.get<std::string>());
  }
  return texts;
}

std::vector<std::shared_ptr<qzrNineCellData>> qzrUINineGridView::makeCells(
    const std::vector<std::string>& texts) const {
  std::vector<std::shared_ptr<qzrNineCellData>> cells;
  for (const auto& text : texts) {
    // Only an empty text is skipped. A non-empty one with fewer than three fields still takes a
    // place in the grid, as a cell with the default icon and ID 0.
    if (text.empty()) continue;
    auto data = std::make_shared<qzrNineCellData>();
    data->setCellData(text);
    cells.push_back(std::move(data));
  }
  return cells;
}

void qzrUINineGridView::setAyCellDataAll(const std::vector<std::string>& texts) {
  aycelldataAll_ = makeCells(texts);
}

void qzrUINineGridView::setAyCellData(const std::vector<std::string>& texts) {
  const auto& rules = nineGridHiddenRules().get();
  // The login observer passes texts_ itself; assigning a vector to itself leaves it intact, and
  // texts is not changed after this.
  texts_ = texts;
  aycelldata_.clear();
  for (auto& data : makeCells(texts)) {
    // Filtering happens before layout, so the cells after a hidden one move up and leave no gap.
    auto rule = rules.find(data->cmdid());
    if (rule != rules.end() && rule->second) continue;
    if (!nineGridCellUsable(*data)) continue;
    aycelldata_.push_back(std::move(data));
  }
  initsubframe(frame());
}

std::vector<int64_t> qzrUINineGridView::hiddenFunctionIDs() {
  std::vector<int64_t> ids;
  // The map is ordered by key, so the IDs come out ascending.
  for (const auto& [id, hidden] : nineGridHiddenRules().get()) {
    if (hidden) ids.push_back(id);
  }
  return ids;
}

void qzrUINineGridView::setColCount(int64_t v) {
  colCount_ = v;
  // All columns then fit the width and there is a single page. For a paged grid setNFixCol has to
  // follow this call, or its value is overwritten; it does not lay out by itself.
  nFixCol_ = v;
  initsubframe(frame());
}

void qzrUINineGridView::setRowCount(int64_t v) {
  rowCount_ = v;
  initsubframe(frame());
}

void qzrUINineGridView::applyBackground() {
  // The order of precedence is the owner's colour, then the tiled image, then the configured
  // colour. An image that cannot be loaded falls through to the configured colour.
  if (clBack_) {
    setBackgroundColor(*clBack_);
    return;
  }
  if (!nsBackImage_.empty()) {
    if (auto image = imageQzrNamed(nsBackImage_)) {
      setBackgroundColor(gfx::Color::patternImage(image));
      return;
    }
  }
  auto config = QZRCSystermConfig::existingShareClass();
  setBackgroundColor(colorWithQzrRGBStr(config ? config->nineBackColor() : std::string()));
}

void qzrUINineGridView::setFrame(gfx::Rect frame) {
  if (frame.isEmpty()) return;
  applyBackground();
  // The base frame is set before the layout because initsubframe takes the scroll view's frame
  // from bounds().
  ui::View::setFrame(frame);
  initsubframe(frame);
}

// Only the background is renewed here; the cells are placed by initsubframe, which the setters for
// frame, counts and cell texts call.
void qzrUINineGridView::layoutSubviews() { applyBackground(); }

void qzrUINineGridView::touchesEnded(const ui::TouchSet&, const ui::Event&) {}

void qzrUINineGridView::initsubframe(gfx::Rect rect) {
  if (rect.isEmpty()) return;
  if (colCount_ < 1) colCount_ = 3;
  if (rowCount_ < 1) rowCount_ = 3;
  // nFixCol_ is still 0 when setColCount was never called. Taking the full column count avoids a
  // division by zero below and means one page.
  if (nFixCol_ < 1) nFixCol_ = colCount_;
  const double w = rect.width();
  const double h = rect.height();
  if (!pScrollView_) {
    pScrollView_ = std::make_shared<ui::ScrollView>();
    pScrollView_->setPagingEnabled(false);
    pScrollView_->setShowsHorizontalScrollIndicator(false);
    pScrollView_->setShowsVerticalScrollIndicator(false);
    pScrollView_->setBounces(false);
    pScrollView_->setBackgroundColor(gfx::Color::clear());
    // sharedView() is needed here and for the cells' delegate, so the grid must already be owned
    // by a shared pointer when it is first laid out.
    pScrollView_->setDelegate(std::static_pointer_cast<qzrUINineGridView>(sharedView()));
    addSubview(pScrollView_);
    auto config = QZRCSystermConfig::existingShareClass();
    const bool noContent = config && config->strMainTitle() == kQzrProductTitleChengling;
    pScrollView_->setContentSize(noContent ? gfx::Size{0, 0} : bounds().size);
  }
  pScrollView_->setFrame(bounds());

  // The rows share the height but are at most 90 high: 400 points over 4 rows would give 100 and
  // become 90, with the rest left free below.
  double rh = std::min(h / static_cast<double>(rowCount_), 90.0);
  const double cw = w / static_cast<double>(nFixCol_);
  // When the shared height is less than the cell size, rows grow and the content scrolls
  // vertically: 200 points over 4 rows give 50, so a cell size of 60 makes the content 240 high. A
  // "more" view keeps the small rows instead.
  if (rh < fCellSize_ && !bIsMoreView_) {
    rh = fCellSize_;
    pScrollView_->setContentSize({w, static_cast<double>(rowCount_) * fCellSize_});
  }
  // Columns beyond one page widen the content: 8 columns at 4 per page in a width of 320 are 80
  // wide each and need 640. The height keeps a larger value set just above.
  if (nFixCol_ < colCount_) {
    const gfx::Size old = pScrollView_->contentSize();
    pScrollView_->setContentSize({static_cast<double>(colCount_) * cw, old.height >= h ? old.height : h});
  }

  // Cell views are never removed. All are hidden first, then those still needed are found by tag,
  // refilled and shown, so a shorter list leaves no old cells visible.
  for (auto& cell : aycell_) cell->setHidden(true);
  for (int64_t r = 0; r < rowCount_; ++r) {
    for (int64_t c = 0; c < colCount_; ++c) {
      // Numbering runs along the full row, across pages: with 8 columns at 4 per page, cell 5 is
      // in the first row of the second page and cell 8 starts the second row.
      const int64_t i = r * colCount_ + c;
      if (i >= static_cast<int64_t>(aycelldata_.size())) continue;
      auto* found = dynamic_cast<qzrNineCellView*>(viewWithTag(kQzrNineCellTagBase + i));
      std::shared_ptr<qzrNineCellView> cell;
      if (found) {
        cell = std::static_pointer_cast<qzrNineCellView>(found->sharedView());
      } else {
        cell = std::make_shared<qzrNineCellView>();
        cell->setQzrdelegate(std::static_pointer_cast<sys::Object>(sharedView()));
        cell->setTag(kQzrNineCellTagBase + i);
        aycell_.push_back(cell);
        cell->setHidden(true);
        pScrollView_->addSubview(cell);
      }
      // Size, colour and frame must come before setCellData, which reads them. setFrame also gives
      // a reused cell its full button area back, which the previous setCellData had shrunk to the
      // icon.
      cell->setFCellSize(fCellSize_);
      cell->setClText(clText_.value_or(gfx::Color::white()));
      cell->setHidden(false);
      cell->setFrame({static_cast<double>(c) * cw, static_cast<double>(r) * rh, cw, rh});
      cell->setCellData(aycelldata_[static_cast<std::size_t>(i)]);
    }
  }

  if (!pageControl_ && nFixCol_ >= 1 && nFixCol_ < colCount_) {
    pageControl_ = std::make_shared<ui::PageControl>();
    pageControl_->setBackgroundColor(gfx::Color::clear());
    if (ui::isPad()) {
      pageControl_->setPageIndicatorTintColor(gfx::Color::rgba(0.5, 0.5, 0.5, 0.5));
      pageControl_->setCurrentPageIndicatorTintColor(gfx::Color::rgba(0, 0, 0, 0.5));
    }
    addSubview(pageControl_);
    // Rounded up, so a partly filled last page counts: 9 columns at 4 per page give (9 + 3) / 4 =
    // 3 pages.
    pageControl_->setNumberOfPages(static_cast<long>((colCount_ + nFixCol_ - 1) / nFixCol_));
    pageControl_->setCurrentPage(0);
  }
  if (pageControl_) {
    const gfx::Rect b = bounds();
    pageControl_->setFrame({(b.width() - 110) / 2, b.height() - 10, 110, 10});
  }
}

qzrNineCellView* qzrUINineGridView::cellViewAt(std::size_t i) const {
  for (const auto& cell : aycell_) {
    // A view made for a longer list is kept and still found here, so a result may be hidden at the
    // moment.
    if (cell->tag() == kQzrNineCellTagBase + static_cast<long>(i)) return cell.get();
  }
  return nullptr;
}

void qzrUINineGridView::qzrNineGridView_clickCellData(ui::View*, const std::shared_ptr<qzrNineCellData>& data) {
  // The cell reported without a grid; this passes the tap on with the grid itself. A missing
  // delegate or null data ends it in qzrOfferNineGridCell.
  qzrOfferNineGridCell(qzrdelegate_.lock(), this, data);
}

void qzrUINineGridView::updatePage(ui::ScrollView& view) {
  if (!pageControl_) return;
  const double width = frame().width();
  if (width <= 0) return;
  const auto x = static_cast<int64_t>(view.contentOffset().x);
  const auto w = static_cast<int64_t>(width);
  if (w <= 0) return;
  // Any part of a page counts as the next one: at width 320 an offset of 320 gives page 1 and 321
  // gives page 2.
  const int64_t page = x / w + (x % w != 0 ? 1 : 0);
  pageControl_->setCurrentPage(static_cast<long>(page));
}

void qzrUINineGridView::scrollViewDidEndDragging(ui::ScrollView& view, bool) { updatePage(view); }
void qzrUINineGridView::scrollViewWillBeginDecelerating(ui::ScrollView& view) { updatePage(view); }
void qzrUINineGridView::scrollViewDidEndDecelerating(ui::ScrollView& view) { updatePage(view); }

void qzrUINineGridView::OnCheckTradeGrid(const sys::Notification& notification) {
  const sys::Value* dict = notification.object.asValue();
  if (!dict || !dict->is_object()) return;
  const int64_t functionID = nineGridRuleInt(*dict, "FunctionID");
  const int64_t show = nineGridRuleInt(*dict, "Show");
  const bool showAll = nineGridRuleInt(*dict, "ShowAll") != 0;
  auto& rules = nineGridHiddenRules().get();
  // ShowAll outranks the other two fields and drops every rule. Otherwise a missing Show reads as
  // 0 and hides the ID. Every living grid handles the same notification, and repeating the change
  // has no further effect.
  if (showAll) {
    rules.clear();
  } else if (show < 1) {
    rules[functionID] = true;
  } else {
    rules.erase(functionID);
  }
  // The shown list follows this notification's rule only; the whole list applies at the next
  // setAyCellData.
  aycelldata_.clear();
  // Rebuilding from the unfiltered list lets a cell return to its original place when its rule is
  // dropped.
  for (const auto& data : aycelldataAll_) {
    if (!showAll && show < 1 && data->cmdid() == functionID) continue;
    if (!nineGridCellUsable(*data)) continue;
    aycelldata_.push_back(data);
  }
  initsubframe(frame());
}
