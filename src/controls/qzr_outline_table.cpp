/*
 * Shows an outline of nodes as a table whose rows carry controls, and passes what the user does on
 * to a delegate. With style 1 a node gets its own section and row; otherwise top nodes are section
 * headers and their open children are rows. The data setters replace the outline, ResetTableStatus
 * fits the height to it, and the inner table then asks for headers and cells, which build their
 * controls from text descriptions. Taps open or close branches or send a leaf's message. Controls
 * are found later by the tag in their description, and drop lists, date picker and keyboard are
 * closed together by the touch handling.
 */
#include "controls/qzr_outline_table.h"

#include <algorithm>
#include <unordered_set>

#include "core/image_ext.h"
#include "core/qzr_message_box.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/animation.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/touch.h"
#include <iostream>
#include "framework/qzr_ui_base_vc_msg.h"
#include "core/qzr_skin.h"
#include "platform/sys/clock.h"
#include "platform/sys/date.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace {

// A word other than these two, including an empty one, centres the text.
gfx::TextAlignment alignmentOf(const std::string& word) {
  if (word == "Left") return gfx::TextAlignment::Left;
  if (word == "Right") return gfx::TextAlignment::Right;
  return gfx::TextAlignment::Center;
}

// "r,g,b,a" on 0-255 with alpha 0-1; missing parts are 0, a missing alpha 1.
gfx::Color labelColour(const std::string& text) {
  // "51,102,255" gives 0.2, 0.4 and 1 with full alpha, because the fourth part is absent.
  std::vector<std::string> parts = sys::split(text, ",");
  auto part = [&](std::size_t i) { return i < parts.size() ? sys::doubleValue(parts[i]) : 0.0; };
  double alpha = parts.size() > 3 ? sys::doubleValue(parts[3]) : 1.0;
  return gfx::Color::rgba(part(0) / 255, part(1) / 255, part(2) / 255, alpha);
}

gfx::Color buttonTitleColour(const std::string& word) {
  if (word == "Red") return gfx::Color::rgba(1, 0, 0);
  if (word == "Green") return gfx::Color::rgba(0, 136 / 255.0, 26 / 255.0);
  if (word == "White") return gfx::Color::white();
  return gfx::Color::black();
}

}  // namespace

// ---------------------------------------------------------------- creation and look

QZRUIBaseTableView::QZRUIBaseTableView() = default;

std::shared_ptr<QZRUIBaseTableView> QZRUIBaseTableView::create(
    gfx::Rect frame, std::int64_t style, bool bRoundRect,
    std::weak_ptr<QZRUIBaseTableViewDelegate> delegate) {
  auto view = ui::View::create<QZRUIBaseTableView>();
  view->ui::View::setFrame(frame);
  view->roundRect_ = bRoundRect;
  view->style_ = style;
  view->delegate_ = std::move(delegate);
  const double w = frame.size.width;
  const double h = frame.size.height;
  // This is the ceiling that ResetTableStatus grows the table to. A rounded table is inset by 10
  // on each side, so its ceiling is 20 less than the frame.
  view->tableMaxHeight_ = static_cast<std::int64_t>(bRoundRect ? h - 20 : h);
  view->table_ = std::make_shared<QZRMyTableView>(
      bRoundRect ? gfx::Rect{10, 10, w - 20, h - 20} : gfx::Rect{0, 0, w, h},
      style == 1 ? ui::TableViewStyle::Grouped : ui::TableViewStyle::Plain);
  // The inner table needs a shared pointer to this view, which is why this setup is done here and
  // not in the constructor.
  view->table_->setDataSource(view);
  view->table_->setDelegate(view);
  view->backColor_ = qzrBlackTitle() ? gfx::Color::rgba(26 / 255.0, 26 / 255.0, 0.10172143974960876, 1)
                                  : gfx::Color::grey(247 / 255.0);
  view->table_->setBackgroundColor(view->backColor_);
  view->table_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  if (bRoundRect) view->table_->layer().cornerRadius = 10;
  view->addSubview(view->table_);
  view->observeKeyboard();
  // The handler is empty on purpose: the work for a tap is done when the recogniser asks its
  // delegate, in gestureRecognizerShouldReceiveTouch, whether it should have the touch.
  auto tap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer&) {});
  tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(view));
  // The recognisers only watch touches: rows, buttons and fields still get theirs.
  tap->setCancelsTouchesInView(false);
  view->addGestureRecognizer(tap);
  std::weak_ptr<QZRUIBaseTableView> weak = view;
  auto pan = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto t = weak.lock()) t->handelSingleTap();
  });
  pan->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(view));
  pan->maximumNumberOfTouches = 1;
  pan->setCancelsTouchesInView(false);
  view->addGestureRecognizer(pan);
  return view;
}

void QZRUIBaseTableView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  const double w = frame.size.width;
  const double h = frame.size.height;
  if (table_) table_->setFrame(roundRect_ ? gfx::Rect{10, 10, w - 20, h - 20} : gfx::Rect{0, 0, w, h});
  // The ceiling can rise here but not fall. ResetTableStatus calls this with smaller frames when
  // branches close, and a ceiling that followed them down would keep the table from growing again:
  // after 400, a frame of 300 leaves it at 400.
  tableMaxHeight_ = std::max(tableMaxHeight_, static_cast<std::int64_t>(roundRect_ ? h - 20 : h));
}

void QZRUIBaseTableView::setTableBackgroundColor(gfx::Color color) {
  backColor_ = color;
  if (table_) table_->setBackgroundColor(color);
}

void QZRUIBaseTableView::setBorderStyle(int width, gfx::Color color) {
  if (!table_) return;
  table_->layer().borderWidth = width;
  table_->layer().borderColor = color;
}

void QZRUIBaseTableView::setM_bScrollEnable(bool v) {
  if (table_) table_->setScrollEnabled(v);
}

void QZRUIBaseTableView::reloadTableData() {
  if (!table_) return;
  table_->reloadData();
  table_->layoutIfNeeded();
}

void QZRUIBaseTableView::setNeedsDisplay() {
  ui::View::setNeedsDisplay();
  // Both counters belong to one building pass: currentNum_ counts the views built towards the next
  // SetDefaultData, and hideNum_ counts the hidden nodes that the headers have skipped.
  currentNum_ = 0;
  hideNum_ = 0;
}

// ---------------------------------------------------------------- data

void QZRUIBaseTableView::replaceOutline(std::shared_ptr<QZROutLineData> outline, bool reset) {
  outline_ = std::move(outline);
  // Without the reset the height and scrolling stay as they were for the old outline. Neither way
  // reloads the inner table, so a caller who wants the new rows drawn calls reloadTableData as
  // well.
  if (reset) ResetTableStatus();
}

void QZRUIBaseTableView::setTableData(std::string_view plistName) {
  // An empty name keeps the current outline instead of clearing it.
  if (plistName.empty()) return;
  replaceOutline(QZROutLineData::initWithFile(plistName), true);
}

void QZRUIBaseTableView::setTableDataNoReset(std::string_view plistName) {
  if (plistName.empty()) return;
  replaceOutline(QZROutLineData::initWithFile(plistName), false);
}

void QZRUIBaseTableView::setTableDataEx(const sys::Value* dict) {
  if (!dict) return;
  replaceOutline(QZROutLineData::initWithData(dict), true);
}

void QZRUIBaseTableView::setTableData(const std::vector<std::string>& titles,
                                      const std::vector<std::string>* contents) {
  if (titles.empty()) return;
  outline_ = QZROutLineData::initWithData(titles, contents);
  // Unlike the setters that read a file or a dictionary, this one also redraws the rows before it
  // fits the height.
  reloadTableData();
  ResetTableStatus();
}

void QZRUIBaseTableView::setTableData(const std::vector<std::string>& titles,
                                      const std::vector<std::string>* contents, int buttonTag,
                                      bool bShowAdd) {
  if (titles.empty()) return;
  outline_ = QZROutLineData::initWithData(titles, contents, buttonTag, bShowAdd);
  reloadTableData();
  ResetTableStatus();
}

std::int64_t QZRUIBaseTableView::nodeCount() const { return outline_ ? outline_->OutlineCount() : 0; }

QZROutlineNodePtr QZRUIBaseTableView::topNode(std::int64_t index) const {
  return outline_ ? outline_->objectAtIndex(index) : nullptr;
}

// Counts the visible lines: shown top nodes plus the children of open ones, so three shown nodes
// with one open on four children give 7. Deeper levels need no recursion, because
// didSelectRowAtIndexPath inserts an opened branch into the child list of its section.
std::int64_t QZRUIBaseTableView::getSectionCount() const {
  std::int64_t count = 0;
  for (std::int64_t k = 0; k < nodeCount(); ++k) {
    QZROutlineNodePtr node = topNode(k);
    if (node->isShown()) ++count;
    if (node->expandedValue() != 0 && node->hasChildNodes()) {
      count += static_cast<std::int64_t>(node->children().size());
    }
  }
  return count;
}

void QZRUIBaseTableView::ResetTableStatus() {
  // Without a usable ceiling from the frame, one is derived from the screen height.
  if (tableMaxHeight_ < 1) {
    tableMaxHeight_ = static_cast<std::int64_t>(ui::Device::current().screenBounds().size.height - 108);
  }
  // Seven lines of height 44 in a rounded table ask for 7 * 44 + 20 = 328.
  std::int64_t wanted = static_cast<std::int64_t>(rowHeight_) * getSectionCount() + (roundRect_ ? 20 : 0);
  gfx::Rect f = frame();
  const auto height = static_cast<std::int64_t>(f.size.height);
  // A table that needs more room grows up to the ceiling and may scroll. Wanting 328 with a
  // ceiling of 300, it ends at 300 and the remaining lines are reached by scrolling.
  if (wanted > height) {
    setM_bScrollEnable(true);
    f.size.height = static_cast<double>(std::min(wanted, tableMaxHeight_));
    setFrame(f);
  } else if (!(wanted > tableMaxHeight_ && wanted == height)) {
    // Everything fits, so the table shrinks to its content and stops scrolling. The one case left
    // alone is a table already as tall as its content while that is above the ceiling.
    setM_bScrollEnable(false);
    f.size.height = static_cast<double>(wanted);
    setFrame(f);
    if (ui::isPad()) tableMaxHeight_ = std::max(tableMaxHeight_, wanted);
  }
}

void QZRUIBaseTableView::setRowShow(bool show, std::int64_t index) {
  // This changes the node's data and draws nothing; the row appears or goes at the next reload.
  if (QZROutlineNodePtr node = topNode(index)) node->setText("Show", show ? "1" : "0");
}

void QZRUIBaseTableView::setRowEnabled(bool enabled, std::int64_t index) {
  // The header container is found by its tag, so this reaches headers that have been built. Its
  // direct children are the cell and the cover button, which means that the cover button is what
  // gets disabled and controls inside the cell keep their state.
  if (ui::View* container = viewWithTag(kHeaderContainerTag + static_cast<long>(index))) {
    for (const auto& sub : container->subviews()) {
      if (auto* button = dynamic_cast<ui::Button*>(sub.get())) button->setEnabled(enabled);
    }
  }
  if (ui::View* cell = viewWithTag(kHeaderCellTag + static_cast<long>(index))) {
    cell->setBackgroundColor(enabled ? gfx::Color::white() : gfx::Color::grey(0, 0.1));
  }
}

void QZRUIBaseTableView::SetCellBackground(gfx::Color color, const std::optional<ui::IndexPath>& path) {
  if (!path || !table_) return;
  if (ui::TableViewCell* cell = table_->cellForRowAtIndexPath(*path)) cell->setBackgroundColor(color);
}

std::optional<std::string> QZRUIBaseTableView::GetCurrentCellTitle(
    const std::optional<std::string>& key) const {
  std::optional<std::string> k = key;
  // Without a key the last selected node is used; with neither, or with a key the outline has no
  // entry for, the result is empty.
  if (!k && currentSelect_) k = currentSelect_->Image();
  if (!k || !outline_ || !outline_->arrayForKey(*k)) return std::nullopt;
  return outline_->titleForKey(*k);
}

std::optional<std::string> QZRUIBaseTableView::GetHQMenuFirstMarket(const std::optional<std::string>& key) const {
  if (!key || !outline_) return std::nullopt;
  return outline_->objectForKey(*key, 11);
}

std::optional<std::string> QZRUIBaseTableView::GetHQMenuParentMarket(const std::optional<std::string>& key) const {
  if (!key || !outline_) return std::nullopt;
  return outline_->objectForKey(*key, 12);
}

std::optional<std::vector<std::string>> QZRUIBaseTableView::GetMenuDataByID(
    const std::optional<std::string>& key) const {
  if (!key || !outline_) return std::nullopt;
  return outline_->arrayForKey(*key);
}

void QZRUIBaseTableView::GetExpandedNum(const QZROutlineNodePtr& node, std::int64_t& count) const {
  if (!node || !node->hasChildNodes() || node->expandedValue() == 0) return;
  // The total is added to the caller's count, which must therefore be set beforehand. A closed
  // node ends its branch: an open node with three children, one of them open with two, adds 3 + 2
  // = 5.
  count += static_cast<std::int64_t>(node->children().size());
  for (const auto& child : node->children()) GetExpandedNum(child, count);
}

std::int64_t QZRUIBaseTableView::GetNextShowCell(std::int64_t index) const {
  std::int64_t n = 0;
  // Gives the distance to the next shown node, 0 if the node at index is shown itself. From a
  // hidden node followed by another hidden one and a shown one it is 2; if none follows, it is the
  // number of nodes left.
  for (std::int64_t k = index; k < nodeCount() && !topNode(k)->isShown(); ++k) ++n;
  return n;
}

QZROutlineNodePtr QZRUIBaseTableView::GetSubDictTitle(const QZROutlineNodePtr& node,
                                                      const std::string& lowerKey,
                                                      std::int64_t& pos) const {
  pos = -1;
  if (!node || !node->isShown()) return nullptr;
  // lowerKey must already be in lower case, since just the node's side is converted here.
  if (sys::toLower(node->Image()) == lowerKey) {
    pos = 0;
    return node;
  }
  const auto& children = node->children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    std::int64_t inner = -1;
    if (QZROutlineNodePtr hit = GetSubDictTitle(children[i], lowerKey, inner)) {
      // Each level overwrites the position with its own child index, so the caller gets the index
      // of the direct child whose branch holds the hit. A match two levels down inside the third
      // child gives 2, and a match on the node itself gives 0.
      pos = static_cast<std::int64_t>(i);
      return hit;
    }
  }
  return nullptr;
}

void QZRUIBaseTableView::setCurrentSelected(const std::string& key) {
  if (key.empty() || nodeCount() == 0) return;
  const std::string lower = sys::toLower(key);
  for (std::int64_t k = 0; k < nodeCount(); ++k) {
    QZROutlineNodePtr node = topNode(k);
    // A hidden top node is passed over together with its children, so a key below it is not found.
    if (!node->isShown()) continue;
    if (sys::toLower(node->Image()) == lower) {
      currentSelect_ = node;
      ui::View* container = viewWithTag(kHeaderContainerTag + static_cast<long>(k));
      auto* button = container ? dynamic_cast<ui::Button*>(container->viewWithTag(kHeaderButtonTag + static_cast<long>(k)))
                               : nullptr;
      // Going through the header button also moves the highlight on a pad. If the header has not
      // been built, the node is still handled, without the highlight.
      if (button) BtnHeaderClick(button);
      else OnSelected(node);
      return;
    }
    std::int64_t pos = -1;
    if (QZROutlineNodePtr item = GetSubDictTitle(node, lower, pos); item && pos >= 0) {
      currentSelect_ = item;
      // A row under a closed node is not on the table: open the node first.
      if (ui::isPad() || node->expandedValue() < 1) {
        node->setText("Expanded", "1");
        reloadTableData();
        ResetTableStatus();
      }
      // The section is the index of the top node and the row is the index of its direct child, as
      // found by GetSubDictTitle.
      ui::IndexPath path{static_cast<long>(k), static_cast<long>(pos)};
      if (table_) table_->layoutIfNeeded();
      // The section may hold fewer rows than the data suggests, so the row is checked against the
      // laid-out table before scrolling to it and selecting it.
      if (table_ && path.row < table_->numberOfRowsInSection(path.section)) {
        table_->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, true);
        didSelectRowAtIndexPath(*table_, path);
      }
      return;
    }
  }
}

// ---------------------------------------------------------------- inner table

std::optional<long> QZRUIBaseTableView::numberOfSectionsInTableView(ui::TableView&) {
  const auto count = static_cast<long>(nodeCount());
  if (style_ == 1) return count;
  // The section count is asked for at the start of a pass. The headers add to hideNum_ while they
  // skip hidden nodes, so a value left from the last pass would shift them all.
  currentNum_ = 0;
  hideNum_ = 0;
  // An empty outline still reports one section; viewForHeaderInSection returns an empty view for
  // it and numberOfRowsInSection returns 0.
  return std::max(count, 1L);
}

long QZRUIBaseTableView::numberOfRowsInSection(ui::TableView&, long section) {
  if (!outline_ || section >= nodeCount()) return 0;
  QZROutlineNodePtr node = topNode(section);
  // An open node gives a row per child. Otherwise style 1 needs one row for the node itself, while
  // in the other style the header already shows the node and no row is added.
  if (node && node->hasChildren() && node->expandedValue() >= 1) {
    return static_cast<long>(node->children().size());
  }
  return style_ == 1 ? 1 : 0;
}

std::optional<long> QZRUIBaseTableView::indentationLevelForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  QZROutlineNodePtr node = topNode(path.section);
  // Level 1 is used where the row has no child node behind it, as with a style 1 section that
  // stands for itself.
  if (!node || !node->hasChildren() || path.row >= static_cast<long>(node->children().size())) return 1;
  return node->children()[static_cast<std::size_t>(path.row)]->level();
}

std::optional<double> QZRUIBaseTableView::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  // The value is also kept because cellForRowAtIndexPath sizes the cell and its backgrounds from
  // curHeight_.
  curHeight_ = rowHeightInUse();
  return curHeight_;
}

std::optional<double> QZRUIBaseTableView::heightForHeaderInSection(ui::TableView&, long) {
  // With style 1 the header is just a gap between sections, and a negative setting means the
  // default of 10.
  if (style_ == 1) return sectionHeight_ < 0 ? 10 : sectionHeight_;
  curHeight_ = rowHeightInUse();
  return curHeight_;
}

std::vector<std::shared_ptr<ui::View>> QZRUIBaseTableView::controlsFor(const std::string& key,
                                                                        std::uint64_t row) {
  std::vector<std::shared_ptr<ui::View>> controls;
  if (!outline_) return controls;
  if (auto descriptions = outline_->controlTypeForKey(key)) {
    for (const auto& d : *descriptions) {
      // A description of an unknown type gives no control and is dropped, so the list can be
      // shorter than the outline's. The row number passes into buttons and text fields, where the
      // touch tests use it later.
      if (auto control = CreateControlForTable(d, row)) controls.push_back(control);
    }
  }
  return controls;
}

void QZRUIBaseTableView::countBuilt(std::int64_t batch) {
  // Headers and rows share this counter. With 14 visible lines and a batch of 10, the delegate is
  // called after the tenth view and the count starts again; with six lines it is called after the
  // sixth.
  ++currentNum_;
  if (currentNum_ >= std::min(getSectionCount(), batch)) {
    // The page fills the controls once the inner table has placed the views just built.
    std::weak_ptr<QZRUIBaseTableViewDelegate> weak = delegate_;
    sys::MainLoop::shared().post([weak] {
      if (auto d = weak.lock()) d->SetDefaultData();
    });
    currentNum_ = 0;
  }
}

std::optional<std::shared_ptr<ui::View>> QZRUIBaseTableView::viewForHeaderInSection(ui::TableView&,
                                                                                     long section) {
  if (style_ == 1) return std::shared_ptr<ui::View>();
  // Sections are numbered without gaps while nodes may be hidden, so the node index is the section
  // plus the hidden nodes skipped so far. This relies on headers being requested in rising order
  // within a pass.
  std::int64_t k = section + hideNum_;
  if (k >= nodeCount()) return std::shared_ptr<ui::View>();
  if (!topNode(k)->isShown()) {
    // With nodes 0 and 2 shown and node 1 hidden, section 1 starts at node 1, skips one and shows
    // node 2. Section 2 then comes to index 3, past the end, and gets no view.
    std::int64_t n = GetNextShowCell(k);
    hideNum_ += static_cast<int>(n);
    if (k + n < nodeCount()) k += n;
  }
  QZROutlineNodePtr node = topNode(k);
  const std::string key = node->Image();
  const double width = table_->frame().size.width;
  const double height = rowHeightInUse();
  curHeight_ = static_cast<int>(height);

  auto container = ui::View::create<ui::View>(gfx::Rect{0, 0, width, height});
  container->setTag(kHeaderContainerTag + static_cast<long>(k));
  auto cell = std::make_shared<QZRBaseTableCellView>("HeaderIdentifier");
  if (seperatorLine_) cell->setGridLine("");
  // The table's colour is the base; a colour from the outline for this key replaces it in the next
  // step.
  cell->setBackgroundColor(backColor_);
  if (auto back = outline_->BackColorForKey(key)) cell->setBackgroundColor(*back);
  if (auto selected = outline_->SelectColorForKey(key)) {
    auto view = ui::View::create<ui::View>();
    view->setBackgroundColor(*selected);
    cell->setSelectedBackgroundView(view);
  }
  // The title width has to be in place before setContent, which counts the title as a part just
  // when its width is at least 1.
  cell->setM_nTitleWidth(titleWidth_);
  cell->setM_nFirstControlWidth(firstControlWidth_);
  cell->setM_nCellMargin(cellMargin_);
  cell->setTag(kHeaderCellTag + static_cast<long>(k));
  cell->setFrame({0, 0, width, height});
  auto controls = controlsFor(key, static_cast<std::uint64_t>(k));
  // The last argument turns the arrow down for a node that is open and has children.
  cell->setContent(key, outline_->titleForKey(key), &controls, showImage_ ? "QZRTableArrorRight.png" : "",
                   node->hasChildNodes() && node->expandedValue() != 0);
  container->addSubview(cell);
  if (!onlyRead_) {
    // A clear button covers the whole header and turns it into a tap target, since a section
    // header has no row selection of its own. Its tag carries the node index k, which
    // BtnHeaderClick takes back out. A read-only table leaves the button out.
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, width, height});
    button->setTag(kHeaderButtonTag + static_cast<long>(k));
    auto self = std::static_pointer_cast<QZRUIBaseTableView>(shared_from_this());
    button->addTarget(self, &QZRUIBaseTableView::OnClickBtnDown, ui::ControlEventTouchDown);
    button->addTarget(self, &QZRUIBaseTableView::OnClickBtnUp,
                      ui::ControlEventTouchDragExit | ui::ControlEventTouchCancel);
    button->addTarget(self, &QZRUIBaseTableView::BtnHeaderClick, ui::ControlEventTouchUpInside);
    container->addSubview(button);
    for (const auto& control : controls) {
      if (dynamic_cast<QZRUIButtonView*>(control.get())) control->superview()->bringSubviewToFront(control.get());
    }
  }
  // A batch of ten headers, or fewer if there are fewer visible lines, brings on the call to
  // SetDefaultData.
  countBuilt(10);
  return std::static_pointer_cast<ui::View>(container);
}

QZROutlineNodePtr QZRUIBaseTableView::rowNode(ui::IndexPath path) const {
  // Translates a table position into a node for both drawing and selecting, so the two agree. A
  // node with children answers with the child at that row, or null past the end; one without
  // children stands for its own row in style 1.
  QZROutlineNodePtr section = topNode(path.section);
  if (!section) return nullptr;
  if (section->hasChildNodes()) {
    const auto& children = section->children();
    return path.row < static_cast<long>(children.size()) ? children[static_cast<std::size_t>(path.row)] : nullptr;
  }
  return style_ == 1 ? section : nullptr;
}

std::shared_ptr<ui::TableViewCell> QZRUIBaseTableView::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  const double width = table_->frame().size.width;
  // The cell is made new at each request and not taken from a reuse queue, so no text, control or
  // highlight of another row can carry over.
  auto cell = std::make_shared<QZRBaseTableCellView>(sys::sprintf("CellIdentifier%ld", path.row));
  cell->setFrame({0, 0, width, static_cast<double>(curHeight_)});
  // Row cell tags can repeat across sections; the table never finds its rows by them.
  cell->setTag(kHeaderButtonTag + (path.row + 1) * (path.section + 1));
  if (!needSelected_) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  if (style_ == 0 && seperatorLine_) cell->setGridLine("");
  cell->setSelected(false);
  cell->setHighlighted(false);
  // As with the headers, these widths must be set before setContent.
  cell->setM_nTitleWidth(titleWidth_);
  cell->setM_nFirstControlWidth(firstControlWidth_);
  cell->setM_nCellMargin(cellMargin_);
  QZROutlineNodePtr node = rowNode(path);
  if (node) {
    const std::string key = node->Image();
    // The two background views are made even if the outline has no colour for the key; they then
    // stay without one.
    auto back = ui::View::create<ui::View>(gfx::Rect{0, 0, width, static_cast<double>(curHeight_)});
    if (auto c = outline_->BackColorForKey(key)) back->setBackgroundColor(*c);
    cell->setBackgroundView(back);
    auto selected = ui::View::create<ui::View>(gfx::Rect{0, 0, width, static_cast<double>(curHeight_)});
    if (auto c = outline_->SelectColorForKey(key)) selected->setBackgroundColor(*c);
    cell->setSelectedBackgroundView(selected);
    // The section is passed as the row number, the same top-node index that the headers use for
    // their controls.
    auto controls = controlsFor(key, static_cast<std::uint64_t>(path.section));
    cell->setContent(key, outline_->titleForKey(key), &controls, showImage_ ? "QZRTableArrorRight.png" : "");
    // A reload replaces the cells, so on a pad the mark of the selected row has to be put on the
    // new cell again.
    if (ui::isPad() && currentSelected_ == path) {
      cell->setBackgroundView(ui::View::create<ui::ImageView>(imageQzrNamed("QZRMenuSelect.png")));
    }
  }
  countBuilt(8);
  return cell;
}

// ---------------------------------------------------------------- taps

void QZRUIBaseTableView::OnClickBtnDown(ui::Button* button) {
  if (!button) return;
  // Button and cell tags of a header differ only in their base, so swapping the base turns the
  // button's tag into that of the cell with the same node index.
  if (auto* cell = dynamic_cast<ui::TableViewCell*>(viewWithTag(button->tag() - kHeaderButtonTag + kHeaderCellTag))) {
    cell->setHighlighted(true);
  }
}

void QZRUIBaseTableView::OnClickBtnUp(ui::Button* button) {
  if (!button) return;
  if (auto* cell = dynamic_cast<ui::TableViewCell*>(viewWithTag(button->tag() - kHeaderButtonTag + kHeaderCellTag))) {
    cell->setHighlighted(false);
  }
  button->setBackgroundColor(gfx::Color::clear());
  button->setHighlighted(false);
}

void QZRUIBaseTableView::setImageBackground(ui::TableViewCell* cell, const char* image) {
  if (cell) cell->setBackgroundView(ui::View::create<ui::ImageView>(imageQzrNamed(image)));
}

void QZRUIBaseTableView::BtnHeaderClick(ui::Button* button) {
  OnClickBtnUp(button);
  if (!button) return;
  const std::int64_t k = button->tag() - kHeaderButtonTag;
  QZROutlineNodePtr node = topNode(k);
  if (!node) return;
  currentSelect_ = node;
  // Opening or closing a branch reloads the table and replaces its headers, so the node is handled
  // first and the highlight goes to the views that exist afterwards.
  OnSelected(node);
  if (ui::isPad()) {
    // On a pad one line stays marked. The last marked header and the last marked row both go back
    // to the plain picture before the tapped header is marked.
    if (currentSelectedHeader_ >= 0) {
      setImageBackground(dynamic_cast<ui::TableViewCell*>(viewWithTag(kHeaderCellTag + currentSelectedHeader_)),
                         "QZRMenuCellColor.png");
    }
    if (currentSelected_ && table_) {
      setImageBackground(table_->cellForRowAtIndexPath(*currentSelected_), "QZRMenuCellColor.png");
    }
    currentSelectedHeader_ = static_cast<int>(k);
    setImageBackground(dynamic_cast<ui::TableViewCell*>(viewWithTag(kHeaderCellTag + static_cast<long>(k))),
                       "QZRMenuSelect.png");
  }
}

void QZRUIBaseTableView::OnSelected(const QZROutlineNodePtr& node) {
  // A node without an expanded value does not react to a tap, whether it has children or not.
  if (!node || !node->hasExpandedValue()) return;
  auto d = delegate_.lock();
  if (node->hasChildNodes()) {
    // With this option the delegate may show the children elsewhere; if it returns false, the
    // branch opens in place as usual.
    if (openSubMenuNew_ && d && d->OpenSubMenuInNewWindow(node)) return;
    node->setText("Expanded", node->expandedValue() < 1 ? "1" : "0");
    reloadTableData();
    ResetTableStatus();
    return;
  }
  const std::string key = node->Image();
  const int msgType = outline_ ? outline_->msgTypeForKey(key) : 0;
  const std::string param = outline_ ? outline_->nsParamForKey(key) : std::string();
  // A leaf's message is offered in turn to sendActionFromId, to DealWithMenu and last to the hub.
  // The first that returns true ends the chain, so the order decides who handles a message that
  // more than one of them knows.
  if (d && d->sendActionFromId(msgType)) return;
  if (d && d->DealWithMenu(msgType, param, outline_ ? outline_->arrayForKey(key).value_or(std::vector<std::string>{})
                                                    : std::vector<std::string>{})) {
    return;
  }
  dispatchToHub(msgType, param);
}

void QZRUIBaseTableView::dispatchLeaf(const QZROutlineNodePtr& item) {
  // The choice is recorded even without a delegate. Unlike OnSelected, this path offers the
  // message to DealWithMenu alone and ignores its answer, so nothing goes on to the hub.
  currentSelect_ = item;
  auto d = delegate_.lock();
  if (!d || !outline_) return;
  const std::string key = item->Image();
  d->DealWithMenu(outline_->msgTypeForKey(key), outline_->nsParamForKey(key),
                  outline_->arrayForKey(key).value_or(std::vector<std::string>{}));
}

void QZRUIBaseTableView::collapseBranchAtIndex(const QZROutlineNodePtr& item, std::int64_t row,
                                               std::int64_t& count) {
  // A closed or childless node takes up one line and ends the recursion.
  if (!item->hasChildNodes() || item->expandedValue() < 1) {
    ++count;
    return;
  }
  for (const auto& child : item->children()) {
    // An open child counts itself here, since the recursive call counts just what is below it. For
    // an item with children a, b and c, where b is open on two leaves, the count is 1 + 1 + 2 + 1
    // = 5, the lines under the item.
    if (child->hasChildNodes() && child->expandedValue() >= 1) ++count;
    collapseBranchAtIndex(child, row, count);
    item->setText("Expanded", "0");
  }
  item->setText("Expanded", "0");
}

namespace {

void collectSubtree(const QZROutlineNodePtr& node, std::unordered_set<const QZROutlineNode*>& out) {
  for (const auto& child : node->children()) {
    // The set tells whether a node was seen before. A node listed twice is followed once, and a
    // loop in the data cannot keep the recursion running.
    if (out.insert(child.get()).second) collectSubtree(child, out);
  }
}

}  // namespace

void QZRUIBaseTableView::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  ui::TableViewCell* cell = table.cellForRowAtIndexPath(path);
  // Without a cell for the path nothing happens, not even the leaf's message.
  if (!cell) return;
  cell->setSelected(false);
  if (ui::isPad()) {
    // The old marks are removed while currentSelected_ still holds the old path; it is overwritten
    // only after that. A header mark goes too, since a row is now the selected line.
    if (currentSelected_) setImageBackground(table.cellForRowAtIndexPath(*currentSelected_), "QZRMenuCellColor.png");
    if (currentSelectedHeader_ >= 0) {
      setImageBackground(dynamic_cast<ui::TableViewCell*>(viewWithTag(kHeaderCellTag + currentSelectedHeader_)),
                         "QZRMenuCellColor.png");
    }
    currentSelectedHeader_ = -1;
    currentSelected_ = path;
  }
  setImageBackground(cell, "QZRMenuSelect.png");

  QZROutlineNodePtr section = topNode(path.section);
  if (!section) return;
  QZROutlineNodePtr item = rowNode(path);
  if (!item) return;
  if (!item->hasChildNodes()) {
    dispatchLeaf(item);
    return;
  }
  auto d = delegate_.lock();
  if (openSubMenuNew_ && d && d->OpenSubMenuInNewWindow(item)) return;
  // This is the section's own child list, edited in place: an opened branch at whatever depth is
  // spliced in behind its row, so the table sees a flat list. at is the slot right after the
  // tapped row.
  auto& rows = section->mutableChildren();
  const auto at = static_cast<std::size_t>(path.row) + 1;
  if (item->expandedValue() > 0) {
    std::int64_t count = 0;
    collapseBranchAtIndex(item, path.row, count);
    // Remove only the entries that follow the row and belong to its branch, never past the
    // end: rows marked open in the data without their children shown are not counted.
    std::unordered_set<const QZROutlineNode*> branch;
    collectSubtree(item, branch);
    std::size_t shown = 0;
    while (at + shown < rows.size() && branch.count(rows[at + shown].get())) ++shown;
    shown = std::min(shown, static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    // With the item at row 1 and two of its children shown, entries 2 and 3 go and the row that
    // was 4 becomes 2.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at),
               rows.begin() + static_cast<std::ptrdiff_t>(at + shown));
    reloadTableData();
    ResetTableStatus();
    return;
  }
  item->setText("Expanded", "1");
  // A copy of the child list, so it stays the same through the insertion, the reload and the
  // callbacks further down. Opening row 1 with two children puts them at rows 2 and 3.
  const auto children = item->children();
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min(at, rows.size())), children.begin(),
              children.end());
  reloadTableData();
  ResetTableStatus();
  std::vector<ui::IndexPath> inserted;
  for (std::size_t i = 0; i < children.size(); ++i) {
    inserted.push_back({path.section, static_cast<long>(at + i)});
  }
  // The rows are already on the table after reloadTableData; this second reload of just the new
  // ones adds the animation.
  table.reloadRowsAtIndexPaths(inserted, ui::TableViewRowAnimation::Bottom);
  if (children.empty()) return;
  // Opening a branch also acts on its first child. A leaf is selected as if it had been tapped,
  // which ends the recursion because a leaf does not open; a child with its own children sends its
  // message and stays closed.
  if (!children.front()->hasChildNodes()) {
    didSelectRowAtIndexPath(table, {path.section, static_cast<long>(at)});
  } else {
    dispatchLeaf(children.front());
  }
}

// ---------------------------------------------------------------- controls

std::shared_ptr<ui::View> QZRUIBaseTableView::CreateControlForTable(const std::string& description,
                                                                     std::uint64_t row) {
  // Returning null for an empty or unknown description makes controlsFor leave that control out
  // and keep the others.
  if (description.empty()) return nullptr;
  QZROutlineControlDesc desc = QZROutlineControlDesc::parse(description);
  if (desc.type == "QZRLabel") return CreateLabelControl(row, desc);
  if (desc.type == "QZRButton") return CreateButtonControl(row, desc);
  if (desc.type == "QZREditorSys" || desc.type == "QZREditor") return CreateEditorControlSys(row, desc);
  if (desc.type == "QZRComBox") return CreateComBoxControl(row, desc);
  if (desc.type == "QZRCheckBox") return CreateCheckBoxControl(row, desc);
  if (desc.type == "QZRSwitch") return CreateSwitchControl(row, desc);
  return nullptr;
}

std::shared_ptr<ui::View> QZRUIBaseTableView::CreateLabelControl(std::uint64_t, const QZROutlineControlDesc& desc) {
  auto label = ui::View::create<ui::Label>();
  // Label options by position: 0 tag, 1 text, 2 alignment, 3 font size, 4 colour. Without a colour
  // the label is white under the black-title skin and grey otherwise.
  label->setTextAlignment(alignmentOf(desc.option(2)));
  label->setLineBreakMode(gfx::LineBreakMode::CharacterWrap);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setBackgroundColor(gfx::Color::clear());
  const std::string colour = desc.option(4);
  label->setTextColor(!colour.empty() ? labelColour(colour)
                      : qzrBlackTitle()  ? gfx::Color::white()
                                      : gfx::Color::grey(0.4));
  long long size = desc.intOption(3, 15);
  // A size below 1 falls back to 15, the same as an absent one.
  label->setFont(gfx::Font::named("HelveticaNeue", size < 1 ? 15 : static_cast<double>(size)));
  label->setText(desc.option(1));
  label->setTag(static_cast<long>(desc.intOption(0, 0)));
  return label;
}

std::shared_ptr<ui::View> QZRUIBaseTableView::CreateButtonControl(std::uint64_t row, const QZROutlineControlDesc& desc) {
  // Button options by position: 0 tag, 1 title, 2 background, 3 icon, 6 font size, 7 input check,
  // 8 title colour. The zero frame keeps the inner buttons unbuilt, so the font size and colour
  // set below are in place when the row layout first gives the button a size.
  auto button = QZRUIButtonView::CreateButtonViewWithFrame(gfx::Rect::zero(), desc.option(2), desc.option(3),
                                                           desc.option(1));
  auto self = std::static_pointer_cast<QZRUIBaseTableView>(shared_from_this());
  button->setM_pDelegate(std::static_pointer_cast<QZRUIButtonViewDelegate>(self));
  button->setM_nFontSize(static_cast<int>(desc.intOption(6, 15)));
  button->setTag(static_cast<long>(desc.intOption(0, 0)));
  button->setM_nNumberOfRow(static_cast<std::int64_t>(row));
  button->setBNeedCheck(desc.boolOption(7, false));
  button->setM_pColor(buttonTitleColour(desc.option(8)));
  return button;
}

std::shared_ptr<ui::View> QZRUIBaseTableView::CreateCheckBoxControl(std::uint64_t, const QZROutlineControlDesc& desc) {
  auto box = QZRUICheckBox::create(gfx::Rect::zero(), desc.option(1), desc.option(2));
  // Taps on a check box go straight to the page and not through this table, as those on buttons
  // do. If the page does not implement the check box interface, the cast gives null and the taps
  // are not reported.
  box->setM_pDelegate(std::dynamic_pointer_cast<QZRUICheckBoxDelegate>(delegate_.lock()));
  box->setM_bChecked(false);
  // With option 5 set, inputFailure demands that the box is checked and shows option 6 as the
  // message.
  box->setM_bNeedCheckValue(desc.boolOption(5, false));
  box->setM_nsMsgInfo(desc.option(6));
  box->setTag(static_cast<long>(desc.intOption(0, 0)));
  return box;
}

void QZRUIBaseTableView::SetLabelText(const std::optional<std::string>& text, long tag) {
  if (!text) return;
  // The lookup takes the view with this tag and then tests its type, so a tag that belongs to
  // another kind of control changes nothing.
  if (auto* label = dynamic_cast<ui::Label*>(viewWithTag(tag))) label->setText(*text);
}

std::optional<std::string> QZRUIBaseTableView::GetLabelTextWithTag(long tag) {
  auto* label = dynamic_cast<ui::Label*>(viewWithTag(tag));
  return label ? std::optional<std::string>(label->text()) : std::nullopt;
}

void QZRUIBaseTableView::SetCheckBoxValue(bool value, long tag) {
  if (auto* box = dynamic_cast<QZRUICheckBox*>(viewWithTag(tag))) {
    // The value and the look are separate in the box: setSelected does not touch the value, and
    // setting the value does not redraw, so both calls are needed.
    box->setM_bChecked(value);
    box->setSelected(value);
  }
}

bool QZRUIBaseTableView::GetCheckBoxValueWithTag(long tag) {
  auto* box = dynamic_cast<QZRUICheckBox*>(viewWithTag(tag));
  // A tag without a check box reads as not checked.
  return box && box->m_bChecked();
}

// ---------------------------------------------------------------- drop lists

std::shared_ptr<ui::View> QZRUIBaseTableView::CreateComBoxControl(std::uint64_t, const QZROutlineControlDesc& desc) {
  // The width is at least 150: 90 becomes 150, and 200 stays. Other options by position: 0 tag, 1
  // placeholder, 3 deletable entries, 4 type bits, 5 drop button.
  const double width = static_cast<double>(std::max<long long>(desc.intOption(2, 150), 150));
  auto list = qzrUIDroplistView::create(gfx::Rect::zero());
  list->droplistViewType = static_cast<std::int32_t>(desc.intOption(4, 0));
  list->dropbtnMode = desc.boolOption(5, true);
  list->listviewwidth = width;
  list->setPlaceholder(desc.option(1));
  list->setText(std::string());
  list->droplistdel = desc.boolOption(3, false);
  list->setTag(static_cast<long>(desc.intOption(0, 0)));
  // The table takes the list's events itself because it has to place the opened list; selections
  // and deletions are then passed on to the page.
  list->setQzrdelegate(std::dynamic_pointer_cast<qzrUIDroplistViewDelegate>(shared_from_this()));
  // The frame comes last, when the type, mode and width are in place.
  list->setFrame({0, 0, width, 44});
  return list;
}

qzrUIDroplistView* QZRUIBaseTableView::dropList(long tag) { return dynamic_cast<qzrUIDroplistView*>(viewWithTag(tag)); }

std::shared_ptr<qzrUIDroplistViewDelegate> QZRUIBaseTableView::pageDropDelegate() const {
  return std::dynamic_pointer_cast<qzrUIDroplistViewDelegate>(delegate_.lock());
}

void QZRUIBaseTableView::SetComBoxDataWith(long tag, const std::optional<std::vector<std::string>>& titles,
                                           const std::optional<std::vector<std::string>>& contents,
                                           std::int64_t index, bool show) {
  // Titles and contents are matched by position, so lists of different length are refused and the
  // old data stays.
  if (titles && contents && titles->size() != contents->size()) return;
  if (index < 0) index = 0;
  // An index out of range selects the first entry: with three titles, 5 becomes 0.
  if (titles && index >= static_cast<std::int64_t>(titles->size())) index = 0;
  qzrUIDroplistView* list = dropList(tag);
  if (!list) return;
  list->ayData = titles;
  // The titles are given separately here, so the values must not stand in for them;
  // GetComBoxSelectedCellDataWithTag reads this flag.
  list->ayDataFollowsValue = false;
  list->ayValue = contents;
  list->setSelectindex(index);
  list->setText(titles && !titles->empty() ? (*titles)[static_cast<std::size_t>(index)] : std::string());
  if (show) list->doShowList(true);
}

void QZRUIBaseTableView::SetComBoxTitleWithTag(const std::optional<std::string>& text, long tag) {
  if (qzrUIDroplistView* list = dropList(tag)) list->setText(text);
}

void QZRUIBaseTableView::SetComBoxEditable(bool editable, long tag) {
  qzrUIDroplistView* list = dropList(tag);
  // Type 0 has no bits set and is left as it is, so such a list does not change between editable
  // and fixed.
  if (!list || list->droplistViewType == 0) return;
  if (editable) list->droplistViewType |= qzrUIDroplistView::kListEdit;
  else list->droplistViewType &= ~static_cast<std::int32_t>(qzrUIDroplistView::kListEdit);
  // The row shows the text field or the text button by the bit: lay out and redraw the text.
  list->setFrame(list->frame());
  // The text is copied first, because setText would otherwise be given a reference into the list
  // it is changing.
  list->setText(std::string(list->text()));
}

std::optional<std::string> QZRUIBaseTableView::GetComBoxTextWithTag(long tag, std::int64_t& selectIndex) {
  qzrUIDroplistView* list = dropList(tag);
  selectIndex = list ? list->selectindex() : -1;
  return list ? std::optional<std::string>(list->text()) : std::nullopt;
}

std::int64_t QZRUIBaseTableView::GetComBoxSelectedIndex(long tag) {
  qzrUIDroplistView* list = dropList(tag);
  return list ? list->selectindex() : -1;
}

void QZRUIBaseTableView::SetComBoxSelectWithValue(const std::optional<std::string>& text, long tag) {
  qzrUIDroplistView* list = dropList(tag);
  if (!list || !text || !list->ayValue) return;
  const auto& values = *list->ayValue;
  // The search runs over the values and not the titles, and takes the first of equal entries. The
  // list then shows the value itself; if nothing matches, the old selection stays.
  auto it = std::find(values.begin(), values.end(), *text);
  if (it == values.end()) return;
  list->setSelectindex(it - values.begin());
  list->setText(*it);
}

std::optional<std::string> QZRUIBaseTableView::GetComBoxSelectedCellDataWithTag(long tag) {
  qzrUIDroplistView* list = dropList(tag);
  if (!list) return std::nullopt;
  const std::vector<std::string>* data = list->ayData ? &*list->ayData : nullptr;
  // The titles are preferred. The values serve in their place just when the list says that its
  // data follows them.
  if (!data && list->ayDataFollowsValue && list->ayValue) data = &*list->ayValue;
  const std::int64_t i = list->selectindex();
  if (!data || i < 0 || i >= static_cast<std::int64_t>(data->size())) return std::nullopt;
  return (*data)[static_cast<std::size_t>(i)];
}

void QZRUIBaseTableView::ShowData(qzrUIDroplistView& list, const std::string& text,
                                  const std::vector<std::string>& values) {
  list.setText(text);
  list.ayValue = values;
}

void QZRUIBaseTableView::SetNextComBoxTitle(const std::string& title, const std::string& fontTitle) {
  if (auto d = delegate_.lock()) d->SetNextComBoxTitle(title, fontTitle);
}

std::optional<gfx::Point> QZRUIBaseTableView::qzrDroplistView_point(qzrUIDroplistView& list, gfx::Point point) {
  const double w = list.frame().size.width;
  const double lw = list.listviewwidth;
  // A list wider than its control is centred on it: 100 against 150 shifts it left by 25. A
  // narrower or equal one keeps the left edge.
  const double dx = w < lw ? std::trunc((w - lw) / 2) : 0;
  // The edit bit decides which of the two views shows the text, and the list opens below that one.
  ui::View* anchor = list.droplistViewType & qzrUIDroplistView::kListEdit ? static_cast<ui::View*>(list.textfield())
                                                                          : static_cast<ui::View*>(list.textbtn());
  const double h = anchor ? std::trunc(anchor->frame().size.height) : 0;
  double x = point.x;
  double y = point.y;
  auto d = delegate_.lock();
  ui::View* host = d ? delegateView() : nullptr;
  if (host) {
    // With a host the position is worked out in the host's space, the y being the control's own
    // plus the height of its text view. Without one the given point is kept.
    x = std::trunc(getqzrwindowx(list, host) + dx);
    y = std::trunc(h + getqzrwindowy(list, host));
  }
  const double span = std::trunc(std::max(w, lw));
  const double screenWidth = ui::Device::current().screenBounds().size.width;
  // A list that would run off the right edge moves left by the excess: at x 200 with a span of 150
  // on a screen 320 wide it goes to 170.
  if (x + span > screenWidth) x -= x + span - screenWidth;
  return gfx::Point{x, y};
}

std::optional<bool> QZRUIBaseTableView::qzrDroplistView_showlistview(qzrUIDroplistView& list, ui::View& listView) {
  // Holds the list view by shared pointer while it gets a new parent, so it cannot be destroyed on
  // the way.
  auto keep = listView.sharedView();
  gfx::Rect f = listView.frame();
  if (auto p = qzrDroplistView_point(list, f.origin)) f.origin = *p;
  ui::View* host = delegate_.lock() ? delegateView() : nullptr;
  if (host) {
    const double limit = ui::Device::current().screenBounds().size.height - 70;
    // The list must end 10 above a limit that lies 70 from the bottom of the screen. On a screen
    // 568 high the limit is 498, so a list starting at 300 gets at most 188; a start below the
    // limit gives 0 and not a negative height.
    if (f.maxY() + 10 > limit) f.size.height = std::max(0.0, limit - 10 - f.origin.y);
    listView.setFrame(f);
    host->addSubview(keep);
  } else {
    listView.setFrame(f);
    addSubview(keep);
  }
  list.nShowSuper = true;
  // The list opened last is remembered for the touch handling, which treats that list's own
  // buttons differently from others.
  focusSlider_ = std::static_pointer_cast<qzrUIDroplistView>(list.shared_from_this());
  return true;
}

void QZRUIBaseTableView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  if (auto d = pageDropDelegate()) d->qzrDroplistViewGetData(list);
}

void QZRUIBaseTableView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t index) {
  if (auto d = pageDropDelegate()) d->qzrDroplistView_didSelectIndex(list, index);
}

std::optional<bool> QZRUIBaseTableView::qzrDroplistView_didDeleteIndex(qzrUIDroplistView& list, std::int64_t index) {
  if (auto d = pageDropDelegate()) d->qzrDroplistView_didDeleteIndex(list, index);
  // The page is told of the deletion, but its answer is not passed back: the list gets true either
  // way.
  return true;
}

namespace {
constexpr const char* kOutlineDateFormat = "yyyyMMdd";
constexpr const char* kOutlineHourFormat = "HH:mm";

// An hour drop list takes a time, any other a date.
bool outlineListTakesHour(const ui::View* list) {
  auto* drop = dynamic_cast<const qzrUIDroplistView*>(list);
  return drop && (drop->droplistViewType & qzrUIDroplistView::kListHour) &&
         !(drop->droplistViewType & qzrUIDroplistView::kListDate);
}
}  // namespace

void QZRUIBaseTableView::qzrDroplistViewWithDataview(qzrUIDroplistView& list) {
  const bool hour = outlineListTakesHour(&list);
  const char* format = hour ? kOutlineHourFormat : kOutlineDateFormat;
  auto self = std::static_pointer_cast<QZRUIBaseTableView>(shared_from_this());
  // Three blank rows make room for the picker.
  auto sheet = std::make_shared<ui::ActionSheet>("  ", std::weak_ptr<ui::ActionSheetDelegate>(self), std::nullopt,
                                                 std::nullopt, std::vector<std::string>{"", "", ""});
  std::optional<double> date;
  // The text is parsed just when it is as long as the format, such as "09:30" for the hour list.
  // Other text leaves the date unset, and the current time is used below.
  if (sys::utf16Length(list.text()) == std::string_view(format).size()) date = sys::parseDate(format, list.text());

  // An earlier picker leaves the screen first, so one is open at a time.
  if (datePicker_) datePicker_->removeFromSuperview();
  datePicker_ = std::make_shared<QZRDatePicker>();
  // The picker keeps hold of the list it edits; shouldDatePickerChanged gets the target back from
  // here.
  datePicker_->m_pDelegate = list.sharedView();
  datePicker_->setLocale("zh_Hans_CN");
  datePicker_->setTimeZone("Asia/Shanghai");
  if (!date) {
    date = sys::Clock::now();
    // The list shows the starting value at once, so closing the sheet without turning the wheels
    // still leaves a valid entry.
    list.setText(sys::formatDate(format, *date));
  }
  datePicker_->setDate(*date);
  // The picker stores this action. A strong pointer to the picker inside it would keep the picker
  // alive for ever, and one to the table would tie the table's life to it.
  std::weak_ptr<QZRUIBaseTableView> weak = self;
  std::weak_ptr<QZRDatePicker> weakPicker = datePicker_;
  datePicker_->addAction([weak, weakPicker](ui::Control&) {
    auto table = weak.lock();
    auto picker = weakPicker.lock();
    if (table && picker) table->shouldDatePickerChanged(*picker);
  }, ui::ControlEventValueChanged);
  datePicker_->setFrame({0, 0, 280, 300});
  datePicker_->setDatePickerMode(hour ? ui::DatePickerMode::Time : ui::DatePickerMode::Date);
  sheet->addSubview(datePicker_);

  ui::View* host = delegateView();
  if (!host) host = this;
  const gfx::Rect f = list.frame();
  sheet->showFromRect({f.origin.x, getqzrwindowy(list, nullptr), f.size.width, f.size.height}, host, true);
}

void QZRUIBaseTableView::shouldDatePickerChanged(QZRDatePicker& picker) {
  // An event from a picker that has since been replaced must not write into a list.
  if (&picker != datePicker_.get()) return;
  auto* list = dynamic_cast<qzrUIDroplistView*>(picker.m_pDelegate.get());
  if (!list) return;
  // The format is chosen by the same test as when the picker was opened, so the text can be parsed
  // again next time.
  list->setText(sys::formatDate(outlineListTakesHour(list) ? kOutlineHourFormat : kOutlineDateFormat, picker.date()));
}

void QZRUIBaseTableView::animationDidStop() {
  // Clearing the pointer matters as much as removing the view, because the touch handlers take a
  // set datePicker_ to mean that a picker is open.
  if (datePicker_) {
    datePicker_->removeFromSuperview();
    datePicker_.reset();
  }
  if (table_ && keyboardHeight_ != 0) {
    ui::AnimationOptions options;
    options.duration = 0.3;
    options.beginFromCurrentState = true;
    const double dy = keyboardHeight_;
    ui::animate(options, [&] {
      gfx::Rect f = table_->frame();
      table_->setFrame({f.origin.x, f.origin.y + dy, f.size.width, f.size.height});
    });
  }
  keyboardHeight_ = 0;
}

bool QZRUIBaseTableView::CheckInput(ui::View& view) {
  // The search stops at the first failure, so the user sees one prompt at a time, in the order of
  // the view tree.
  std::optional<std::string> prompt = inputFailure(view);
  if (!prompt) return true;
  showPrompt(*prompt);
  return false;
}

void QZRUIBaseTableView::OnButton(QZRUIButtonView* button) {
  if (!button) return;
  // The check covers the inputs of the whole table, not just those in the button's row. A failure
  // ends the call before the keyboard closes and the page hears of the tap.
  if (button->bNeedCheck() && !CheckInput(*this)) return;
  OnCloseKeybord();
  if (auto d = delegate_.lock()) d->OnButton(button);
}

ui::View* QZRUIBaseTableView::delegateView() const {
  auto d = delegate_.lock();
  // Without a delegate the table acts as its own host. A delegate that is neither a view nor a
  // view controller gives null, so callers must test the result.
  if (!d) return const_cast<QZRUIBaseTableView*>(this);
  if (auto* view = dynamic_cast<ui::View*>(d.get())) return view;
  if (auto* controller = dynamic_cast<ui::ViewController*>(d.get())) return controller->view().get();
  return nullptr;
}

void QZRUIBaseTableView::OnCloseKeybord() {
  if (ui::View* view = delegateView()) OnCloseKeybord(*view);
}

bool QZRUIBaseTableView::OnCloseKeybord(ui::View& view) {
  if (view.isFirstResponder()) view.resignFirstResponder();
  // The first responder may sit at any depth, so the whole tree below the view is walked.
  for (const auto& sub : view.subviews()) OnCloseKeybord(*sub);
  return false;
}

std::optional<std::string> QZRUIBaseTableView::inputFailure(ui::View& view) {
  // An empty drop list fails the check in each case; it has no switch like the one that text
  // fields and check boxes have.
  if (auto* list = dynamic_cast<qzrUIDroplistView*>(&view); list && list->text().empty()) {
    return list->placeholder();
  }
  if (auto* field = dynamic_cast<QZRUITextField*>(&view)) {
    // A disabled field, or one that needs no check, passes with everything below it.
    if (!field->isEnabled() || !field->bNeedCheck) return std::nullopt;
    if (field->text().empty()) return field->placeholder();
  }
  if (auto* box = dynamic_cast<QZRUICheckBox*>(&view)) {
    // An empty message still counts as a failure, because the caller tests whether there is a
    // result and not what it says.
    if (box->m_bNeedCheckValue() && !box->m_bChecked()) return box->m_nsMsgInfo();
  }
  for (const auto& sub : view.subviews()) {
    // Depth first: the first failure found in the tree is returned and later ones are not looked
    // at.
    if (auto prompt = inputFailure(*sub)) return prompt;
  }
  return std::nullopt;
}

void QZRUIBaseTableView::showPrompt(const std::string& text) {
  auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), 0, {});
  box->setM_nsContent(text);
  box->showForView(this);
}

void QZRUIBaseTableView::dispatchToHub(int msgType, const std::string& param) {
  QZRUIBaseVCMsg::OnMsg(msgType, sys::Param(param));
}

// ---------------------------------------------------------------- text fields and keyboard

std::shared_ptr<ui::View> QZRUIBaseTableView::CreateEditorControlSys(std::uint64_t row,
                                                                     const QZROutlineControlDesc& desc) {
  auto field = QZRUITextField::create(gfx::Rect::zero());
  // Editor options by position: 0 tag, 1 placeholder, 3 "Password" for hidden input, 4 maximum
  // length with default 20, 5 input check, which is on unless switched off.
  field->bNeedCheck = desc.boolOption(5, true);
  // The row number lets TouchInInputField work out later where the field lies in the table.
  field->nNumberofRow = static_cast<std::int64_t>(row);
  field->setQzrdelegate(std::dynamic_pointer_cast<qzrUIBaseViewTextDelegate>(shared_from_this()));
  field->setPlaceholder(desc.option(1));
  field->setMaxlen(desc.intOption(4, 20));
  field->setBorderStyle(ui::TextBorderStyle::None);
  field->layer().borderWidth = 1;
  field->layer().borderColor = gfx::Color::lightGrey();
  field->layer().cornerRadius = 5;
  field->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  field->setTextAlignment(gfx::TextAlignment::Center);
  field->setBackgroundColor(gfx::Color::white());
  // Numbers and punctuation: the client's own numeric keyboard on a phone.
  field->setQzrKeyboardTypeFor(ui::KeyboardType::NumbersAndPunctuation);
  field->setSecureTextEntry(desc.option(3) == "Password");
  field->setFont(gfx::Font::named("HelveticaNeue", 15));
  field->setTag(static_cast<long>(desc.intOption(0, 0)));
  return field;
}

void QZRUIBaseTableView::SetSysEditorText(const std::optional<std::string>& text, long tag) {
  if (!text) return;
  if (auto* field = dynamic_cast<ui::TextField*>(viewWithTag(tag))) field->setText(*text);
}

std::optional<std::string> QZRUIBaseTableView::GetSysEditorTextWithTag(long tag) {
  auto* field = dynamic_cast<ui::TextField*>(viewWithTag(tag));
  return field ? std::optional<std::string>(field->text()) : std::nullopt;
}

void QZRUIBaseTableView::SetSysEditorEditable(bool editable, long tag) {
  if (auto* field = dynamic_cast<ui::TextField*>(viewWithTag(tag))) field->setEnabled(editable);
}

void QZRUIBaseTableView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  auto* field = dynamic_cast<QZRUITextField*>(&control);
  if (!field) return;
  // Reaching the maximum closes the keyboard: with a limit of 6 this happens at the sixth UTF-16
  // unit. A limit of 0 or less means none. The page hears of the change in both cases.
  if (field->maxlen() > 0 && static_cast<std::int64_t>(sys::utf16Length(text)) >= field->maxlen()) {
    field->resignFirstResponder();
  }
  if (auto d = delegate_.lock()) d->DealWithSysTextField(field);
}

void QZRUIBaseTableView::showSysKeyboard(QZRUITextField* field, bool show) {
  if (qzrLogMask() & kQzrLogDetails) std::clog << "showSysKeyboard\n";
  if (show && field) {
    // A repeated notice for the same field is ignored, so the tables are not moved twice for it.
    if (field == currentTextField_.lock().get()) return;
    currentTextField_ = std::static_pointer_cast<QZRUITextField>(field->shared_from_this());
    keyboardWillShow();
    return;
  }
  // The field is forgotten before the tables move back, so a late show notice finds none and does
  // nothing.
  currentTextField_.reset();
  keyboardWillHide();
}

std::vector<QZRUIBaseTableView*> QZRUIBaseTableView::tablesToMove() const {
  std::vector<QZRUIBaseTableView*> tables;
  // Tables directly under the delegate's view move together, this one among them if it is there,
  // so tables on one page keep their distance. If the host is the table itself or null, nothing
  // moves.
  if (ui::View* host = delegateView(); host && host != this) {
    for (const auto& sub : host->subviews()) {
      if (auto* t = dynamic_cast<QZRUIBaseTableView*>(sub.get())) tables.push_back(t);
    }
  }
  return tables;
}

void QZRUIBaseTableView::moveTables(double dy) {
  ui::AnimationOptions options;
  options.duration = 0.3;
  options.beginFromCurrentState = true;
  auto tables = tablesToMove();
  ui::animate(options, [&] {
    for (QZRUIBaseTableView* t : tables) {
      gfx::Rect f = t->frame();
      // The base call moves the table without the work of its own setFrame, which would lay the
      // inner table out again and could raise the height ceiling.
      t->ui::View::setFrame({f.origin.x, f.origin.y + dy, f.size.width, f.size.height});
    }
  });
}

void QZRUIBaseTableView::keyboardWillShow() {
  // The system's notice reaches each table, and this test stops those that have no active field.
  auto field = currentTextField_.lock();
  if (!field) return;
  const double keyboard = ui::isPad() ? 350 : 216;
  const double screenHeight = ui::Device::current().screenBounds().size.height;
  const double bottom = getqzrwindowy(*field, nullptr) + field->frame().size.height;
  // A field that is already clear of the keyboard needs no move. This also absorbs the second of
  // two notices for one field, once the first has lifted it.
  if (bottom <= screenHeight - keyboard) return;
  // The shift is the part of the field the keyboard would cover: a lower edge at 400 on a screen
  // 568 high with a keyboard of 216 gives 216 + 400 - 568 = 48. It is stored so that
  // keyboardWillHide can undo it.
  const auto shift = static_cast<int>(keyboard + bottom - screenHeight);
  const int delta = shift - keyboardHeight_;
  keyboardHeight_ = shift;
  moveTables(-delta);
  if (qzrLogMask() & kQzrLogDetails) std::clog << sys::sprintf("keyboardWillShow :%d", delta) << "\n";
}

void QZRUIBaseTableView::keyboardWillHide() {
  // Nothing was moved, or an earlier hide notice has already moved it back; a second one must not
  // push the tables down further.
  if (keyboardHeight_ < 1) return;
  moveTables(keyboardHeight_);
  keyboardHeight_ = 0;
  if (qzrLogMask() & kQzrLogDetails) std::clog << "keyboardWillHideEx\n";
}

bool QZRUIBaseTableView::TouchInInputField(gfx::Point p, ui::View& view) const {
  if (auto* field = dynamic_cast<QZRUITextField*>(&view)) {
    gfx::Rect f = field->frame();
    // The field's frame is relative to its row, so the rows above it are added: with a height of
    // 44, a field at y 6 in row 3 is tested at 132 + 6 = 138.
    f.origin.y += static_cast<double>(rowHeight_) * static_cast<double>(field->nNumberofRow);
    if (f.contains(p)) return true;
  }
  for (const auto& sub : view.subviews()) {
    if (TouchInInputField(p, *sub)) return true;
  }
  return false;
}

bool QZRUIBaseTableView::TouchInButton(gfx::Point p, ui::View& view) const {
  if (auto* button = dynamic_cast<QZRUIButtonView*>(&view)) {
    gfx::Rect f = button->frame();
    // Same conversion as for the text fields, using the row number that CreateButtonControl stored
    // in the button.
    f.origin.y += static_cast<double>(rowHeight_) * static_cast<double>(button->m_nNumberOfRow());
    if (f.contains(p)) return true;
  }
  for (const auto& sub : view.subviews()) {
    if (TouchInButton(p, *sub)) return true;
  }
  return false;
}

std::optional<bool> QZRUIBaseTableView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&,
                                                                            const ui::Touch& touch) {
  const gfx::Point p = touch.locationInView(this);
  // A touch on an input field or a button view is left alone: the keyboard stays up and the
  // recogniser does not take part.
  if (TouchInInputField(p, *this) || TouchInButton(p, *this)) return false;
  OnCloseKeybord();
  int count = 0;
  if (auto* button = dynamic_cast<ui::Button*>(touch.view())) {
    OnCloseKeybord();
    // A tap on the focused drop list's own buttons is left to it (it opens or closes its
    // list); any other button closes the lists the touch is outside of.
    qzrUIDroplistView* owner = nullptr;
    // Climbs from the touched button to the nearest enclosing drop list, if there is one.
    for (ui::View* v = button->superview(); v && !owner; v = v->superview()) {
      owner = dynamic_cast<qzrUIDroplistView*>(v);
    }
    const bool ownButton = owner && (owner->textbtn() == button || owner->dropbtn() == button);
    // Closing the focused list here would make its own button open it again at once, so that one
    // case is passed over.
    if (!ownButton || owner != m_pFocuesSlider()) CheckSlidView(*this, p, count);
    if (datePicker_) animationDidStop();
    return false;
  }
  if (datePicker_) {
    CheckSlidView(*this, p, count);
    animationDidStop();
  }
  OnCloseKeybord();
  CheckSlidView(*this, p, count);
  // For a touch on anything but a button the closing work is already done, and the recognisers get
  // the touch just in a read-only table.
  return onlyRead_;
}

void QZRUIBaseTableView::CheckSlidView(ui::View& view, gfx::Point point, int& count) {
  if (auto* list = dynamic_cast<qzrUIDroplistView*>(&view)) {
    // The point is in the table; the list's frame is in its own parent's space.
    const gfx::Rect f = list->superview() ? list->superview()->convertRectTo(list->frame(), this) : list->frame();
    // A list counts as open when its list view has a height. The test uses the frame of the
    // control and not that of the opened list.
    if (list->listView() && list->listView()->frame().size.height > 0 && !f.contains(point)) {
      list->doHideList();
      ++count;
    }
    // The search does not go down into a drop list, since its own subviews are not lists to be
    // closed.
    return;
  }
  // A copy: hiding a list may change the tree.
  const auto subviews = view.subviews();
  for (const auto& sub : subviews) CheckSlidView(*sub, point, count);
}

void QZRUIBaseTableView::handelSingleTap() {
  // Runs when the pan recogniser fires and clears away what floats over the rows: the date picker,
  // the keyboard and the open lists.
  if (datePicker_) animationDidStop();
  OnCloseKeybord();
  int count = 0;
  // A drag or scroll starts away from every list: the point lies outside them all.
  CheckSlidView(*this, {-1e9, -1e9}, count);
}

void QZRUIBaseTableView::observeKeyboard() {
  // The notification centre stores these handlers, so they hold a weak pointer; a strong one would
  // keep the table alive as long as it is registered.
  std::weak_ptr<QZRUIBaseTableView> weak = std::static_pointer_cast<QZRUIBaseTableView>(shared_from_this());
  auto& center = sys::NotificationCenter::shared();
  // A field of this table announces its keyboard; the system's keyboard notices follow.
  showToken_ = center.addObserver(kQzrShowKeyBoard, [weak](const sys::Notification& n) {
    auto self = weak.lock();
    if (!self) return;
    auto field = n.object.asObject<QZRUITextField>();
    // The notice goes to all tables that observe it, and the test for descent picks the one that
    // contains the field.
    if (field && field->isDescendantOf(self.get())) self->showSysKeyboard(field.get(), true);
  });
  hideToken_ = center.addObserver(kQzrHideKeyBoard, [weak](const sys::Notification&) {
    // Just the table with an active field reacts, so others on the page do not undo a shift that
    // they did not make.
    if (auto self = weak.lock(); self && self->currentTextField_.lock()) self->showSysKeyboard(nullptr, false);
  });
  systemShowToken_ = center.addObserver(ui::KeyboardWillShowNotification, [weak](const sys::Notification&) {
    // The system's notice names no field here; keyboardWillShow works with the one remembered from
    // the field's own notice, and does nothing without it.
    if (auto self = weak.lock()) self->keyboardWillShow();
  });
  systemHideToken_ = center.addObserver(ui::KeyboardWillHideNotification, [weak](const sys::Notification&) {
    if (auto self = weak.lock()) self->keyboardWillHide();
  });
}
