/*
 * Lays rows out in a scrolling column and shows cells only for the rows in view. computeGeometry
 * asks the data source and delegate for counts and sizes and stores them in sections_; tile
 * compares that with the bounds, sends cells that left the view to the reuse pool and asks for new
 * ones. A geometry pass must come before tile, and reloadData runs both. Scrolling needs only
 * tile. Row positions, hit tests and scroll targets read the stored geometry and not the data
 * source. Each cell arranges its own labels, image and accessory and draws its separator.
 */
#include "platform/ui/table_view.h"

#include <algorithm>

#include "platform/gfx/context.h"
#include "platform/ui/button.h"

namespace ui {

// ---- cell

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(gfx::Rect(0, 0, 320, 44)), reuseIdentifier_(std::move(reuseIdentifier)), style_(style) {
  setBackgroundColor(gfx::Color::white());
  contentView_ = std::make_shared<View>(bounds());
  contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  addSubview(contentView_);
}

Label* TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(style_ == TableViewCellStyle::Subtitle ? gfx::Font::system(18) : gfx::Font::system(17));
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_.get();
}

Label* TableViewCell::detailTextLabel() {
  // Callers must expect null for the default style, which has no second label.
  if (style_ == TableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setFont(gfx::Font::system(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(style_ == TableViewCellStyle::Value1 ? gfx::Color::rgb255(142, 142, 147)
                                                                        : gfx::Color::black());
    if (style_ == TableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(gfx::TextAlignment::Right);
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_.get();
}

ImageView* TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_.get();
}

// The view is a child of the cell and not of contentView_, so layoutSubviews can shrink the
// content to make room beside it.
void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(v);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    backgroundView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    insertSubview(backgroundView_, 0);
  }
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(v);
  // Running the current state again puts the new view in place at once if the cell is selected.
  setSelected(selected_);
}

// Works out one visible state from selected_, highlighted_ and the selection style, so
// setHighlighted can reuse it. The grey background is made the first time it is needed and then
// kept.
void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  if (!selectedBackgroundView_ && show) {
    auto v = std::make_shared<View>(bounds());
    v->setBackgroundColor(gfx::Color::rgb255(217, 217, 217));
    selectedBackgroundView_ = v;
  }
  if (selectedBackgroundView_) {
    if (show) {
      selectedBackgroundView_->setFrame(bounds());
      selectedBackgroundView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
      insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    } else {
      selectedBackgroundView_->removeFromSuperview();
    }
  }
  if (textLabel_) textLabel_->setHighlighted(show && selectionStyle_ == TableViewCellSelectionStyle::Blue);
  setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  highlighted_ = highlighted;
  setSelected(selected_, animated);
}

void TableViewCell::setEditing(bool editing, bool) {
  editing_ = editing;
  setNeedsLayout();
}

void TableViewCell::prepareForReuse() {
  setSelected(false);
  highlighted_ = false;
  editing_ = false;
}

// Places the accessory first, since its width decides how wide contentView_ is. The labels and
// image are then placed in contentView_'s own coordinates.
void TableViewCell::layoutSubviews() {
  gfx::Rect b = bounds();
  double accessoryWidth = 0;
  if (accessoryView_) {
    gfx::Rect f = accessoryView_->frame();
    accessoryView_->setFrame(gfx::Rect(b.size.width - 15 - f.size.width, (b.size.height - f.size.height) / 2,
                                       f.size.width, f.size.height));
    accessoryWidth = f.size.width + 15;
  } else if (accessory_ != TableViewCellAccessory::None) {
    // 33 covers the space in which drawRect paints the mark: the chevron starts 23 from the right
    // edge and the checkmark 29.
    accessoryWidth = 33;
  }
  double editingInset = editing_ ? 38 : 0;
  contentView_->setFrame(gfx::Rect(editingInset, 0, std::max(0.0, b.size.width - accessoryWidth - editingInset),
                                   b.size.height));
  gfx::Rect c = contentView_->bounds();
  double x = 15 + indentationLevel_ * indentationWidth_;
  // An image view without an image takes no space, so the text starts at the left margin.
  if (imageView_ && imageView_->image()) {
    gfx::Size s = imageView_->image()->size();
    imageView_->setFrame(gfx::Rect(x, (c.size.height - s.height) / 2, s.width, s.height));
    x += s.width + 15;
  }
  double right = c.size.width - 15;
  double w = std::max(0.0, right - x);
  const auto& m = gfx::FontMetrics::current();
  switch (style_) {
    case TableViewCellStyle::Subtitle: {
      double h1 = textLabel_ ? m.lineHeight(textLabel_->font()) : 0;
      double h2 = detailTextLabel_ ? m.lineHeight(detailTextLabel_->font()) : 0;
      double y = (c.size.height - h1 - h2) / 2;
      if (textLabel_) textLabel_->setFrame(gfx::Rect(x, y, w, h1));
      if (detailTextLabel_) detailTextLabel_->setFrame(gfx::Rect(x, y + h1, w, h2));
      break;
    }
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2: {
      // With content 320 wide and no indentation or image, x is 15 and w is 290. Value1 then puts
      // the detail at 166, 139 wide, and Value2 at 112, 193 wide; both end at 305.
      double split = style_ == TableViewCellStyle::Value2 ? 91 : w / 2;
      if (textLabel_) textLabel_->setFrame(gfx::Rect(x, 0, split, c.size.height));
      if (detailTextLabel_) detailTextLabel_->setFrame(gfx::Rect(x + split + 6, 0, std::max(0.0, w - split - 6), c.size.height));
      break;
    }
    case TableViewCellStyle::Default:
      if (textLabel_) textLabel_->setFrame(gfx::Rect(x, 0, w, c.size.height));
      break;
  }
}

void TableViewCell::drawRect(gfx::Context& ctx, gfx::Rect) {
  gfx::Rect b = bounds();
  if (accessory_ == TableViewCellAccessory::DisclosureIndicator && !accessoryView_) {
    double x = b.size.width - 15 - 8, y = b.midY();
    ctx.setStrokeColor(gfx::Color::rgb255(199, 199, 204));
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo({x, y - 6.5});
    ctx.lineTo({x + 6.5, y});
    ctx.lineTo({x, y + 6.5});
    ctx.strokePath();
  } else if (accessory_ == TableViewCellAccessory::Checkmark && !accessoryView_) {
    double x = b.size.width - 15 - 14, y = b.midY();
    ctx.setStrokeColor(gfx::Color::systemBlue());
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo({x, y});
    ctx.lineTo({x + 5, y + 5});
    ctx.lineTo({x + 14, y - 6});
    ctx.strokePath();
  }
  // The separator along the bottom edge, as the table asked for.
  if (auto* table = dynamic_cast<TableView*>(superview());
      table && table->separatorStyle() != TableViewSeparatorStyle::None) {
    gfx::EdgeInsets inset = table->separatorInset();
    ctx.setFillColor(table->separatorColor());
    ctx.fillRect(gfx::Rect(inset.left, b.size.height - 0.5, std::max(0.0, b.size.width - inset.left - inset.right), 0.5));
  }
}

// ---- table

TableView::TableView(gfx::Rect frame, TableViewStyle style)
    : ScrollView(frame), style_(style),
      headerHeight_(style == TableViewStyle::Plain ? 22 : 35),
      footerHeight_(style == TableViewStyle::Plain ? 22 : 0) {
  setBackgroundColor(style == TableViewStyle::Plain ? gfx::Color::white() : gfx::Color::groupTableViewBackground());
  setAlwaysBounceVertical(true);
}

// The delegate is held twice, since the base class takes it as a ScrollViewDelegate. Both
// references are weak, so the caller must keep it alive.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  tableDelegate_ = d;
  std::weak_ptr<ScrollViewDelegate> sd = d.lock();
  ScrollView::setDelegate(sd);
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(v);
  if (tableHeader_) addSubview(tableHeader_);
  if (loaded_) reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(v);
  if (tableFooter_) addSubview(tableFooter_);
  if (loaded_) reloadData();
}

// Answers from the stored geometry, so it gives 0 until the first load and the old count until the
// next geometry pass.
long TableView::numberOfRowsInSection(long section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<long>(sections_[static_cast<std::size_t>(section)].rowTops.size());
}

// Walks down the content with y as the running position: table header, then each section's header,
// rows and footer, then the table footer. The final y is the content height. With a 100 high table
// header, a 22 high section header and 44 high rows, the section starts at 100 and its rows at 122
// and 166.
void TableView::computeGeometry() {
  // Old headers must leave the view before sections_ is cleared, or they would stay on screen with
  // nothing here pointing to them.
  for (auto& s : sections_) {
    if (s.header) s.header->removeFromSuperview();
  }
  sections_.clear();
  auto ds = dataSource_.lock();
  auto d = tableDelegate_.lock();
  double y = tableHeader_ ? tableHeader_->frame().size.height : 0;
  if (tableHeader_) {
    tableHeader_->setFrame(gfx::Rect(0, 0, bounds().size.width, y));
  }
  long count = ds ? ds->numberOfSectionsInTableView(*this).value_or(1) : 0;
  for (long s = 0; s < count; ++s) {
    SectionInfo info;
    info.top = y;
    info.headerTitle = ds->titleForHeaderInSection(*this, s);
    std::optional<std::shared_ptr<View>> headerView = d ? d->viewForHeaderInSection(*this, s) : std::nullopt;
    // A delegate view wins over the title. No answer or a null view falls back to the title.
    if (headerView && *headerView) info.header = *headerView;
    bool hasHeader = info.header || (info.headerTitle && !info.headerTitle->empty());
    std::optional<double> hh = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
    // A height from the delegate is used even for a section with no header. Without one, a grouped
    // table keeps the header space for an untitled section, while a plain table gives it 0.
    info.headerHeight = hh ? *hh : (hasHeader || style_ == TableViewStyle::Grouped ? headerHeight_ : 0);
    if (!info.header && info.headerTitle && !info.headerTitle->empty() && info.headerHeight > 0) {
      auto label = std::make_shared<Label>();
      label->setText((style_ == TableViewStyle::Grouped ? "  " : "   ") + *info.headerTitle);
      label->setFont(gfx::Font::boldSystem(style_ == TableViewStyle::Plain ? 14 : 13));
      label->setBackgroundColor(style_ == TableViewStyle::Plain ? gfx::Color::rgb255(247, 247, 247) : gfx::Color::clear());
      info.header = label;
    }
    y += info.headerHeight;
    long rows = std::max(0L, ds->numberOfRowsInSection(*this, s));
    for (long r = 0; r < rows; ++r) {
      std::optional<double> h = d ? d->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
      double height = h ? *h : rowHeight_;
      info.rowTops.push_back(y);
      info.rowHeights.push_back(height);
      y += height;
    }
    std::optional<double> fh = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
    auto footerTitle = ds->titleForFooterInSection(*this, s);
    info.footerHeight = fh ? *fh : (footerTitle && !footerTitle->empty() ? footerHeight_ : 0);
    y += info.footerHeight;
    if (info.header) {
      info.header->setFrame(gfx::Rect(0, info.top, bounds().size.width, info.headerHeight));
      addSubview(info.header);
    }
    sections_.push_back(std::move(info));
  }
  if (tableFooter_) {
    double h = tableFooter_->frame().size.height;
    tableFooter_->setFrame(gfx::Rect(0, y, bounds().size.width, h));
    y += h;
  }
  setContentSize({bounds().size.width, y});
}

// A cell without an identifier is not pooled and goes away once nobody else holds it.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  if (!cell->reuseIdentifier().empty()) reuse_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = reuse_.find(identifier);
  if (it == reuse_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::size_t TableView::reuseQueueSize(const std::string& identifier) const {
  auto it = reuse_.find(identifier);
  return it == reuse_.end() ? 0 : it->second.size();
}

// Sends every visible cell to the pool before the geometry is rebuilt, because a path may stand
// for another row afterwards.
void TableView::reloadData() {
  loaded_ = true;
  for (auto& [path, cell] : visible_) enqueue(cell);
  visible_.clear();
  computeGeometry();
  if (selected_ && (selected_->section >= numberOfSections() ||
                    selected_->row >= numberOfRowsInSection(selected_->section))) {
    selected_.reset();
  }
  gfx::Point o = contentOffset();
  gfx::Point hi = maximumOffset();
  // Shorter content can leave the view scrolled past its end, so it is pulled back. That call
  // already tiles; the tile below covers the case where nothing moved.
  if (o.y > hi.y) setContentOffset({o.x, hi.y});
  tile();
}

// Sets editing and selection from the table's state, so a recycled cell matches its new row and a
// row selected out of view shows it when it comes in.
void TableView::configure(TableViewCell& cell, IndexPath path) {
  auto d = tableDelegate_.lock();
  if (d) {
    if (auto level = d->indentationLevelForRowAtIndexPath(*this, path)) cell.setIndentationLevel(*level);
  }
  cell.setEditing(editing_);
  cell.setSelected(selected_ && *selected_ == path);
}

// Sorts the rows in view into those that have a cell and those that need one. Cells found are
// moved from visible_ to keep, so what remains in visible_ has left the view.
void TableView::tile() {
  auto ds = dataSource_.lock();
  if (!ds) return;
  gfx::Rect b = bounds();
  double top = b.origin.y, bottom = b.origin.y + b.size.height;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> keep;
  std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> fresh;
  for (long s = 0; s < numberOfSections(); ++s) {
    const SectionInfo& info = sections_[static_cast<std::size_t>(s)];
    for (std::size_t r = 0; r < info.rowTops.size(); ++r) {
      double y = info.rowTops[r], h = info.rowHeights[r];
      // Rows that only touch an edge are left out: with the view from 44 to 524, a row from 0 to
      // 44 is skipped and one from 44 to 88 is in. Rows with no height never get a cell.
      if (y + h <= top || y >= bottom || h <= 0) continue;
      IndexPath path{s, static_cast<long>(r)};
      gfx::Rect frame(0, y, b.size.width, h);
      if (auto it = visible_.find(path); it != visible_.end()) {
        it->second->setFrame(frame);
        keep[path] = it->second;
        visible_.erase(it);
        continue;
      }
      fresh.emplace_back(path, nullptr);
    }
  }
  // The cells that left go to the pool before new ones are asked for, so the data source can use
  // them again in this same pass.
  for (auto& [path, cell] : visible_) enqueue(cell);
  visible_ = std::move(keep);
  auto d = tableDelegate_.lock();
  for (auto& [path, unused] : fresh) {
    auto cell = ds->cellForRowAtIndexPath(*this, path);
    if (!cell) continue;
    const SectionInfo& info = sections_[static_cast<std::size_t>(path.section)];
    std::size_t r = static_cast<std::size_t>(path.row);
    cell->setFrame(gfx::Rect(0, info.rowTops[r], b.size.width, info.rowHeights[r]));
    configure(*cell, path);
    insertSubview(cell, 0);
    visible_[path] = cell;
    if (d) d->willDisplayCell(*this, *cell, path);
  }
  // Headers stay above the cells.
  for (auto& s : sections_) {
    if (s.header) bringSubviewToFront(s.header.get());
  }
}

void TableView::layoutSubviews() {
  if (!loaded_) {
    reloadData();
    return;
  }
  // Row heights may depend on the width, so a new width asks for all of them again and for the
  // cells too. A new height only changes which rows are in view.
  if (contentSize().width != bounds().size.width) {
    for (auto& [path, cell] : visible_) enqueue(cell);
    visible_.clear();
    computeGeometry();
  }
  tile();
}

// Only the named rows lose their cells; tile then asks for these again and keeps the others. The
// geometry is rebuilt for the whole table, as a new height moves all rows below.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  for (auto& p : paths) {
    if (auto it = visible_.find(p); it != visible_.end()) {
      enqueue(it->second);
      visible_.erase(it);
    }
  }
  computeGeometry();
  tile();
}

void TableView::reloadSections(const std::vector<long>&, TableViewRowAnimation) { reloadData(); }

// The paths are not used: everything is read again, so the data source must hold the new rows
// before this call.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  // reloadData drops a selection only when it is past the end, so a deleted row that was selected
  // has to be cleared here.
  if (selected_ && std::find(paths.begin(), paths.end(), *selected_) != paths.end()) selected_.reset();
  reloadData();
}

void TableView::moveRowAtIndexPath(IndexPath from, IndexPath to) {
  auto ds = dataSource_.lock();
  if (ds && ds->implementsMoveRow() && ds->canMoveRowAtIndexPath(*this, from).value_or(true)) {
    ds->moveRowAtIndexPath(*this, from, to);
  }
  reloadData();
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath path) const {
  auto it = visible_.find(path);
  return it == visible_.end() ? nullptr : it->second.get();
}

std::vector<TableViewCell*> TableView::visibleCells() const {
  std::vector<TableViewCell*> out;
  for (auto& [p, c] : visible_) out.push_back(c.get());
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (auto& [p, c] : visible_) out.push_back(p);
  return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (auto& [p, c] : visible_) {
    if (c.get() == cell) return p;
  }
  return std::nullopt;
}

// The bottom edge of a row belongs to the next one, so y 44 between two 44 high rows gives the
// second. Headers, footers and the space after the rows give nothing, and x is not looked at.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point p) const {
  for (long s = 0; s < numberOfSections(); ++s) {
    const SectionInfo& info = sections_[static_cast<std::size_t>(s)];
    for (std::size_t r = 0; r < info.rowTops.size(); ++r) {
      if (p.y >= info.rowTops[r] && p.y < info.rowTops[r] + info.rowHeights[r]) return IndexPath{s, static_cast<long>(r)};
    }
  }
  return std::nullopt;
}

gfx::Rect TableView::rectForRowAtIndexPath(IndexPath path) const {
  if (path.section < 0 || path.section >= numberOfSections()) return gfx::Rect::zero();
  const SectionInfo& info = sections_[static_cast<std::size_t>(path.section)];
  if (path.row < 0 || path.row >= static_cast<long>(info.rowTops.size())) return gfx::Rect::zero();
  std::size_t r = static_cast<std::size_t>(path.row);
  return gfx::Rect(0, info.rowTops[r], bounds().size.width, info.rowHeights[r]);
}

gfx::Rect TableView::rectForHeaderInSection(long section) const {
  if (section < 0 || section >= numberOfSections()) return gfx::Rect::zero();
  const SectionInfo& info = sections_[static_cast<std::size_t>(section)];
  return gfx::Rect(0, info.top, bounds().size.width, info.headerHeight);
}

gfx::Rect TableView::rectForSection(long section) const {
  if (section < 0 || section >= numberOfSections()) return gfx::Rect::zero();
  const SectionInfo& info = sections_[static_cast<std::size_t>(section)];
  double h = info.headerHeight + info.footerHeight;
  for (double rh : info.rowHeights) h += rh;
  return gfx::Rect(0, info.top, bounds().size.width, h);
}

View* TableView::headerViewForSection(long section) const {
  if (section < 0 || section >= numberOfSections()) return nullptr;
  return sections_[static_cast<std::size_t>(section)].header.get();
}

// Does not tell the delegate; tapRow does that. An empty path just clears the selection. A row out
// of view gets its look later, from configure.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated,
                                     TableViewScrollPosition position) {
  if (selected_) {
    if (auto* c = cellForRowAtIndexPath(*selected_)) c->setSelected(false, animated);
  }
  selected_ = path;
  if (!path) return;
  if (auto* c = cellForRowAtIndexPath(*path)) c->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
  if (!selected_ || *selected_ != path) return;
  if (auto* c = cellForRowAtIndexPath(path)) c->setSelected(false, animated);
  selected_.reset();
}

void TableView::tapRow(IndexPath path) {
  if (!allowsSelection_ || (editing_ && !allowsSelectionEditing_)) return;
  if (path.section >= numberOfSections() || path.row >= numberOfRowsInSection(path.section)) return;
  // The delegate may release the table in one of the calls below, so it holds itself until the
  // end.
  auto keep = weak_from_this().lock();
  auto d = tableDelegate_.lock();
  IndexPath target = path;
  if (d) {
    // The answer has two levels: no answer keeps the tapped row, an answer with nothing in it
    // refuses the tap, and a path in it selects that row in place of the tapped one.
    if (auto answer = d->willSelectRowAtIndexPath(*this, path)) {
      if (!*answer) return;
      target = **answer;
    }
  }
  if (selected_ && *selected_ != target) {
    IndexPath old = *selected_;
    deselectRowAtIndexPath(old, false);
    if (d) d->didDeselectRowAtIndexPath(*this, old);
  }
  selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
  if (d) d->didSelectRowAtIndexPath(*this, target);
}

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated) {
  gfx::Rect r = rectForRowAtIndexPath(path);
  if (r.isEmpty()) return;
  gfx::Rect b = bounds();
  double y = b.origin.y;
  // For a row from 1000 to 1044 in a 480 high table, Top gives 1000, Middle 782 and Bottom 564.
  // None moves only as far as needed, and not at all for a row fully in view.
  switch (position) {
    case TableViewScrollPosition::Top: y = r.origin.y; break;
    case TableViewScrollPosition::Middle: y = r.midY() - b.size.height / 2; break;
    case TableViewScrollPosition::Bottom: y = r.maxY() - b.size.height; break;
    case TableViewScrollPosition::None:
      if (r.origin.y < y) y = r.origin.y;
      else if (r.maxY() > y + b.size.height) y = r.maxY() - b.size.height;
      break;
  }
  y = std::clamp(y, minimumOffset().y, maximumOffset().y);
  setContentOffset({b.origin.x, y}, animated);
}

void TableView::setEditing(bool editing, bool animated) {
  editing_ = editing;
  for (auto& [p, c] : visible_) c->setEditing(editing, animated);
}

TableViewCellEditingStyle TableView::editingStyleFor(IndexPath path) {
  auto d = tableDelegate_.lock();
  if (d) {
    if (auto s = d->editingStyleForRowAtIndexPath(*this, path)) return *s;
  }
  return TableViewCellEditingStyle::Delete;
}

// Returns true only when the data source was asked to delete; the first refusal gives false. The
// row is not taken out here: changing the data and updating the table is left to the data source.
bool TableView::commitDelete(IndexPath path) {
  auto ds = dataSource_.lock();
  if (!ds || !ds->implementsCommitEditingStyle()) return false;
  if (!ds->canEditRowAtIndexPath(*this, path).value_or(true)) return false;
  if (editingStyleFor(path) != TableViewCellEditingStyle::Delete) return false;
  auto keep = weak_from_this().lock();
  ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
  return true;
}

// Each scroll step tiles, which is what brings in new rows. Before the first load there is no
// geometry to tile.
void TableView::setContentOffset(gfx::Point offset) {
  ScrollView::setContentOffset(offset);
  if (loaded_) tile();
}

void TableView::touchesEnded(const TouchSet& touches, const Event&) {
  if (touches.empty()) return;
  // Only the first touch counts, and a touch that ends outside the rows selects nothing.
  if (auto path = indexPathForRowAtPoint(touches.front()->locationInView(this))) tapRow(*path);
}

}  // namespace ui
