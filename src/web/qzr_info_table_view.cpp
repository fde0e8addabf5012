/*
 * Shows the rows of an information menu or list and lets menus open and fold in place.
 * setStockInfo_Request sets up the engine and asks for a page, the engine answers through
 * SetInfoData, and the table then reads the rows back through its data source methods. Drawing the
 * row after the last item asks for the next page. A tap either folds an open menu here or goes to
 * the owner, and InsertSubMenu puts children in below the selected row. The rows are held as one
 * object that is replaced at each change, so a reload has to follow setRows.
 */
#include "web/qzr_info_table_view.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"
#include "web/qzr_info_table_view_cell.h"

namespace {

// heightForRowAtIndexPath answers this height and keepBlankRowsOutOfReach calculates with it; if
// the two differed, the scroll limit would be wrong.
constexpr double kInfoListRowHeight = 44;
constexpr const char* kInfoListBrandTitle = "澄岭宝利通";

// Whether the object's class, or one of its registered bases, has the name.
bool infoListIsKindOf(const sys::Object& object, std::string_view name) {
  // Goes by registered class names, starting with the object's own, not by C++ types. The limit of
  // 64 steps ends the walk should the registered bases form a loop.
  int depth = 0;
  for (std::string c = object.className(); !c.empty() && depth < 64; c = sys::ClassRegistry::shared().baseOf(c), ++depth)
    if (c == name) return true;
  return false;
}

// The owner behind a quote-view delegate, as the information protocol when it takes chosen
// rows and is of one of the classes.
std::shared_ptr<qzrInfoDelegate> infoListOwnerOfKind(const std::shared_ptr<qzrHqBaseViewDelegate>& owner,
                                                     std::initializer_list<std::string_view> classes) {
  // A null owner fails both casts and so gives null, like an owner of another kind.
  auto* object = dynamic_cast<sys::Object*>(owner.get());
  auto info = std::dynamic_pointer_cast<qzrInfoDelegate>(owner);
  if (!object || !info || !info->respondsSetInfoItem()) return nullptr;
  for (auto name : classes)
    if (infoListIsKindOf(*object, name)) return info;
  return nullptr;
}

}  // namespace

namespace {

// Passes chosen rows on to an owner of the quote pages.
class qzrInfoListOwnerRelay : public qzrInfoDelegate {
public:
  explicit qzrInfoListOwnerRelay(std::weak_ptr<qzrInfoListOwner> owner) : owner_(std::move(owner)) {}
  // Once the owner is gone the answer is no, so a tap on a row is not passed on. The relay never
  // keeps the owner alive.
  bool respondsSetInfoItem() const override { return !owner_.expired(); }
  void SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) override {
    if (auto owner = owner_.lock()) owner->SetInfoItem(sender, item);
  }

private:
  std::weak_ptr<qzrInfoListOwner> owner_;
};

}  // namespace

void qzrInfoTableView::setInfoListOwner(std::weak_ptr<qzrInfoListOwner> owner) {
  // The list has to hold the relay itself, because no caller gets to see it. A second call
  // replaces the relay and with it the owner.
  ownerRelay_ = std::make_shared<qzrInfoListOwnerRelay>(std::move(owner));
  qzrinfodelegate_ = ownerRelay_;
}

void qzrInfoTableView::scrollToFirstRow() {
  if (tableView_) tableView_->setContentOffset(gfx::Point(0, 0), false);
}

void qzrRegisterInfoTableViewHooks() {
  // The quote pages make the list by name (initWithFrame:).
  sys::ClassRegistry::shared().addBuiltin(
      "qzrInfoTableView",
      [] { return std::static_pointer_cast<sys::Object>(qzrInfoTableView::createWithFrame(gfx::Rect())); },
      "qzrHqBaseView");
  using List = qzrInfoTableView;
  sys::Hooks::addBuiltin<List>("qzrInfoTableView", "pStockInfo", [](List& list) {
    return list.pStockInfo() ? sys::Param(list.pStockInfo()) : sys::Param();
  });
  sys::Hooks::addBuiltin<List>("qzrInfoTableView", "ayInfoData",
                               [](List& list) { return sys::Param(list.ayInfoDataObject()); });
}

qzrInfoTableView::qzrInfoTableView() { applyDeviceDefaults(); }

qzrInfoTableView::~qzrInfoTableView() { releaseEngine(); }

// No table exists until a frame is set; rows and requests may come before that, and reloadTable
// then does nothing.
std::shared_ptr<qzrInfoTableView> qzrInfoTableView::create() {
  auto list = std::make_shared<qzrInfoTableView>();
  list->nCellRow_ = 2;
  list->bRequestList_ = true;
  return list;
}

std::shared_ptr<qzrInfoTableView> qzrInfoTableView::createWithFrame(gfx::Rect frame) {
  auto list = std::make_shared<qzrInfoTableView>();
  list->setFrame(frame);
  return list;
}

// A tablet gets a background picture and the larger font, a phone neither.
void qzrInfoTableView::applyDeviceDefaults() {
  if (ui::isPad()) {
    nsBackImage_ = "QZRReportContentBG.png";
    pFont_ = gfx::Font::named("HelveticaNeue", 15);
  } else {
    nsBackImage_.clear();
    pFont_ = gfx::Font::named("HelveticaNeue", 14);
  }
}

void qzrInfoTableView::releaseEngine() {
  if (infoBase_) infoBase_->close();
}

void qzrInfoTableView::removeFromSuperview() {
  releaseEngine();
  qzrHqBaseView::removeFromSuperview();
}

void qzrInfoTableView::setFrame(gfx::Rect frame) {
  qzrHqBaseView::setFrame(frame);
  LoadPageInfo(gfx::Rect(0, 0, frame.size.width, frame.size.height));
}

// Builds the table once; later calls resize it and set the scroll limit again, because the limit
// depends on the height.
void qzrInfoTableView::LoadPageInfo(gfx::Rect rect) {
  if (tableView_) {
    tableView_->setFrame(rect);
    keepBlankRowsOutOfReach();
    return;
  }
  tableView_ = std::make_shared<ui::TableView>(rect, ui::TableViewStyle::Plain);
  tableView_->setBackgroundColor(gfx::Color::black());
  tableView_->setSeparatorColor(qzrSkinIndex() == 1 ? colorWithQzrRGBStr("200,200,200") : colorWithRGBULong(0x2F2F2F));
  tableView_->setSeparatorStyle(ui::isPad() ? ui::TableViewSeparatorStyle::None : ui::TableViewSeparatorStyle::SingleLine);
  tableView_->setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
  tableView_->setBounces(false);
  auto self = std::static_pointer_cast<qzrInfoTableView>(sharedView());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  // numberOfRowsInSection divides by this height, so it is given a positive value before the table
  // is added.
  if (nTableRowHeight_ <= 0) nTableRowHeight_ = kInfoListRowHeight;
  addSubview(tableView_);
}

void qzrInfoTableView::reloadTable() {
  if (!tableView_) return;
  // The reload comes first, because the scroll limit is worked out from the content size of the
  // new rows.
  tableView_->reloadData();
  keepBlankRowsOutOfReach();
}

// Needs tableView_; both callers have checked it.
void qzrInfoTableView::keepBlankRowsOutOfReach() {
  // The rows that fill the view are blank past the items and the loading row: the list
  // scrolls no further than its last such row, and not at all while they fit (a drag left
  // a short menu scrolled up over blank rows, with nothing to bring it back).
  const auto& items = rows_->items;
  const bool loading = !items.empty() && infoBase_ && infoBase_->HaveNextPage();
  // The items and the loading row count, the blank rows do not.
  const double used = static_cast<double>(items.size() + (loading ? 1 : 0)) * kInfoListRowHeight;
  const double height = tableView_->bounds().size.height;
  const double content = tableView_->contentSize().height;
  const double reach = std::max(used, height);
  gfx::EdgeInsets inset = tableView_->contentInset();
  // In a view 480 high, 3 items give 11 table rows and a content of 484; the reach is 480, so the
  // inset is -4 and nothing scrolls. With 12 items and no next page the content is 572 and the
  // reach 528, so -44 cuts off the one blank row. With a next page the reach is 572 and the inset
  // 0.
  inset.bottom = std::min(0.0, reach - content);
  tableView_->setContentInset(inset);
  const double furthest = tableView_->maximumOffset().y;
  // A list that has become shorter may be scrolled past its new end; it is moved back to the
  // limit, and an offset within the limit is left alone.
  if (const gfx::Point at = tableView_->contentOffset(); at.y > furthest) tableView_->setContentOffset({at.x, furthest}, false);
}

// Makes a new object each time, so a list of rows handed out earlier keeps its content. References
// into rows_->items taken before the call must not be used after it.
void qzrInfoTableView::setRows(qzrInfoItems rows) { rows_ = std::make_shared<qzrInfoItemList>(std::move(rows)); }

std::shared_ptr<qzrStockInfo> qzrInfoTableView::GetCurrentStock() const {
  return infoBase_ ? infoBase_->GetCurrentStock() : nullptr;
}

// Sends nothing. A null or empty id keeps the current one; the next request compares hsString_
// with the engine's id to tell a new menu from a refresh.
void qzrInfoTableView::setStockInfo_HsString(const std::shared_ptr<qzrStockInfo>& stock,
                                             const std::optional<std::string>& id) {
  setPStockInfo(stock);
  if (id && !id->empty()) hsString_ = *id;
  if (tableView_ && !rows_->items.empty()) reloadTable();
}

void qzrInfoTableView::setStockInfo_Request(const std::shared_ptr<qzrStockInfo>& stock, bool request) {
  setPStockInfo(stock);
  if (!request) return;
  if (!infoBase_) infoBase_ = qzrInfoBase::create();
  auto& engine = *infoBase_;
  // The engine still holds the id of its last request here, so the comparison has to come before
  // that field is set below.
  if (engine.hSString != hsString_) {
    engine.ClearData();
  } else {
    // A refresh of the same menu fetches every row already loaded in one request.
    engine.nStartPos = 1;
    // With a page size of 10 and 30 rows loaded, the refresh asks for 30 rows from position 1.
    nMaxCount_ = std::max<int64_t>(nMaxCount_, static_cast<int64_t>(rows_->items.size()));
  }
  engine.setPDelegate(std::static_pointer_cast<qzrInfoDelegate>(std::static_pointer_cast<qzrInfoTableView>(sharedView())));
  engine.hSString = hsString_;
  engine.nMaxCount = nMaxCount_;
  engine.nsOp_Type = nsOp_Type_;
  engine.bRequestList = bRequestList_;
  engine.setPStockInfo(stock);
  engine.menuKind = menuKind_;
  engine.GetMenu(hsString_);
  auto config = QZRCSystermConfig::getShareClass();
  const bool brand = config && config->strMainTitle() == kInfoListBrandTitle;
  // Has to follow GetMenu: the request sets the menuID that names the cache file, and it moves the
  // engine's generation, which would make a replay begun earlier count as outdated. The main title
  // decides which action's cache is read.
  engine.readParse(brand ? 44151 : 40130);
  // The wait shows until the first page (the cached one or the server's) is there.
  reloadTable();
}

bool qzrInfoTableView::isAwaitingFirstPage() const {
  // With rows on show a refresh does not count as a wait, so they stay without the loading text.
  return rows_->items.empty() && infoBase_ && infoBase_->awaitingAnswer();
}

void qzrInfoTableView::setAwaitingList(bool awaiting) {
  if (awaiting == awaitingList_) return;
  awaitingList_ = awaiting;
  reloadTable();
}

std::string qzrInfoTableView::loadingText() const { return nCellRow_ < 2 ? "正在加载..." : "正在加载"; }

void qzrInfoTableView::SetInfoData(const qzrInfoItems& rows) {
  // Keeps the list alive to the end of this method, even if the owner lets go of it during the
  // calls below.
  auto keep = sharedView();
  setRows(rows);
  // The answer ends the page request, so the loading row may ask again even if the number of rows
  // has not changed.
  nextPageAskedAt_.reset();
  // The first row decides the cell style for the whole list: 0 without a time, 2 with one. An
  // empty answer keeps the style in use.
  if (!rows.empty()) nCellRow_ = rows.front()->InfoTime.empty() ? 0 : 2;
  reloadTable();
  // Only a first page chooses row 0; a later page would otherwise take the reader's selection back
  // to the top. The tap comes after the reload, so it meets the new rows.
  if (ui::isPad() && infoBase_ && infoBase_->nStartPos <= 1 && tableView_ &&
      infoListOwnerOfKind(qzrdelegate(), {"qzrZXCenterViewController", "qzrStockF10ViewController"}))
    tableView_->tapRow({0, 0});
  if (auto owner = qzrinfodelegate()) owner->InfoListChanged(*this);
}

// Compares pointers, so the row must be the same object as before. With rows A, A1, A2, B and B
// selected, folding A moves the mark from 3 to 1; with A1 selected, A1 is gone and the mark goes
// to `otherwise`, the row of A.
void qzrInfoTableView::keepSelectionOn(const std::shared_ptr<qzrInfoItem>& item, int64_t otherwise) {
  const auto& rows = rows_->items;
  const auto at = item ? std::find(rows.begin(), rows.end(), item) : rows.end();
  nSelectRow_ = at == rows.end() ? otherwise : static_cast<int64_t>(at - rows.begin());
}

void qzrInfoTableView::InsertSubMenu(const qzrInfoItems& children, int32_t parentLevel) {
  const auto& rows = rows_->items;
  const std::size_t cut =
      nSelectRow_ < 0 ? 0 : std::min(rows.size(), static_cast<std::size_t>(nSelectRow_) + 1);
  qzrInfoItems merged(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(cut));
  for (const auto& child : children) {
    // The level is written into the item itself, which the caller shares;
    // indentationLevelForRowAtIndexPath reads it from there.
    child->nLevel = parentLevel + 1;
    merged.push_back(child);
  }
  merged.insert(merged.end(), rows.begin() + static_cast<std::ptrdiff_t>(cut), rows.end());
  setRows(std::move(merged));
  reloadTable();
  if (!ui::isPad() || !tableView_ || children.empty()) return;
  if (!infoListOwnerOfKind(qzrdelegate(), {"qzrZXCenterViewController"})) return;
  // The selection has not moved, so the row after it is the first child, which is opened at once.
  tableView_->tapRow({0, nSelectRow_ + 1});
}

// Finds the open menu by the parent's text, not by pointer, so an item object made anew with the
// same text still matches. When one is found, bIsSubMenu_ tells the caller that a fold took place;
// the caller has to clear the flag and reload the table.
void qzrInfoTableView::DeleteSubMenu(const std::shared_ptr<qzrInfoItem>& item) {
  if (!item) return;
  auto entry = std::find_if(aySubMenuData_.begin(), aySubMenuData_.end(), [&](const qzrInfoSubMenu& e) {
    return e.parent && e.parent->InfoContent == item->InfoContent;
  });
  if (entry == aySubMenuData_.end()) return;
  bIsSubMenu_ = true;
  // Taken out before the entry is erased, since erasing destroys it.
  const qzrInfoItems children = std::move(entry->children);
  aySubMenuData_.erase(entry);
  // The work is done on a copy, so the current rows object, which others may hold, stays
  // unchanged.
  qzrInfoItems rows = rows_->items;
  for (const auto& child : children) {
    auto same = std::find_if(rows.begin(), rows.end(), [&](const std::shared_ptr<qzrInfoItem>& row) {
      return row->InfoContent == child->InfoContent;
    });
    if (same != rows.end()) rows.erase(same);
  }
  setRows(std::move(rows));
}

long qzrInfoTableView::numberOfRowsInSection(ui::TableView&, long) {
  const double rowHeight = nTableRowHeight_ > 0 ? nTableRowHeight_ : kInfoListRowHeight;
  const auto fill = static_cast<int64_t>(std::floor(bounds().size.height / rowHeight));
  // Blank rows fill the view, and one more row follows as the place of the loading row. A height
  // of 480 gives 10 + 1 rows for 3 items; 12 items give 13 rows, with the loading row at index 12.
  const int64_t rows = std::max({fill, nMinShowRow_, static_cast<int64_t>(rows_->items.size())});
  return static_cast<long>(rows + 1);
}

std::optional<double> qzrInfoTableView::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  nTableRowHeight_ = kInfoListRowHeight;
  return kInfoListRowHeight;
}

std::optional<long> qzrInfoTableView::indentationLevelForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  const auto& rows = rows_->items;
  // Blank rows and the loading row have no item and are not indented.
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= rows.size()) return 0;
  return rows[static_cast<std::size_t>(path.row)]->nLevel;
}

std::shared_ptr<ui::TableViewCell> qzrInfoTableView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<qzrInfoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<qzrInfoTableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setBNewStyle(true);
    if (ui::isPad()) {
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    } else {
      auto selected = std::make_shared<ui::View>();
      selected->setBackgroundColor(colorWithQzrRGBStr("156,156,156"));
      cell->setSelectedBackgroundView(selected);
    }
  }
  cell->setNCellRow(nCellRow_);
  cell->SetContentFont(pFont_, std::nullopt);
  // A reused cell still holds the texts of its former row, and the blank rows below return without
  // setting any.
  cell->SetContent(std::string(), std::string());

  const auto& rows = rows_->items;
  const auto row = static_cast<std::size_t>(std::max<long>(path.row, 0));
  if (row >= rows.size()) {
    cell->SetBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorZX());
    // The first page on its way: its first row says so, where the rows will come.
    if (row == 0 && showsWait()) {
      cell->SetContent(loadingText(), std::string());
      return cell;
    }
    // Only the row right after the last item is the loading row. With no items at all no next page
    // is asked for from here.
    if (rows.empty() || !infoBase_ || !infoBase_->HaveNextPage() || row != rows.size()) return cell;
    cell->SetContent(loadingText(), std::string());
    // Reloading and scrolling draw this row many times; the row count noted here lets one request
    // through for each count. It is noted only when NextPage() accepts, so a refused request is
    // tried again at the next drawing.
    if (nextPageAskedAt_ != rows.size() && infoBase_->NextPage()) nextPageAskedAt_ = rows.size();
    return cell;
  }
  const auto& item = rows[row];
  auto select = imageQzrNamed("QZRReportContentSelect.png");
  // If the picture cannot be loaded, the selected row keeps the plain background.
  if (static_cast<int64_t>(row) == nSelectRow_ && bShowSelect_ && ui::isPad() && select) {
    cell->SetBackgroundColor(gfx::Color::patternImage(select));
  } else {
    cell->SetBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorZX());
  }
  cell->SetContent(item->InfoContent, item->InfoTime);
  return cell;
}

void qzrInfoTableView::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) {
  auto* info = dynamic_cast<qzrInfoTableViewCell*>(&cell);
  if (!info) return;
  // nCellRow_ follows the latest answer, so the style is set again before display.
  info->setNCellRow(nCellRow_);
  info->SetContentFont(pFont_, std::nullopt);
  // The texts are set again so the labels follow the cell's final size and style; a title
  // already carrying the bullet keeps it as it is.
  const std::string title = info->nsTitle(), time = info->nsTime();
  info->SetContent(title, time);
}

void qzrInfoTableView::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  // On a phone the chosen row is not kept selected: left selected, it stayed grey (its texts
  // unreadable on it) after the article it opened was left by the back arrow. The tablet
  // marks its chosen row with a picture of its own instead (nSelectRow).
  if (!ui::isPad()) table.deselectRowAtIndexPath(path, true);
  const auto& rows = rows_->items;
  // Blank rows and the loading row can be tapped too, but they choose nothing.
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= rows.size()) return;
  const std::shared_ptr<qzrInfoItem> shown =
      nSelectRow_ >= 0 && static_cast<std::size_t>(nSelectRow_) < rows.size() ? rows[static_cast<std::size_t>(nSelectRow_)]
                                                                              : nullptr;
  nSelectRow_ = path.row;
  // The pointers are copied because folding the menu, or the owner's handling of the tap, can
  // replace the rows that `rows` refers to.
  const std::shared_ptr<qzrInfoItem> item = rows[static_cast<std::size_t>(path.row)];
  if (item->nIsIndex == 1) {
    // A tap on an open menu folds it. If the menu is not open nothing is removed, the flag stays
    // unset, and the tap goes on to the owner.
    DeleteSubMenu(item);
    if (bIsSubMenu_) {
      bIsSubMenu_ = false;
      // A collapse only folds the tree: the owner still shows what was chosen before, so the
      // mark stays on that row, or goes to the folded parent when the row was folded in it.
      keepSelectionOn(shown, path.row);
      reloadTable();
      return;
    }
  }
  // Comes after the fold test, so a row with this id counts as an index in that test only from its
  // next tap on.
  if (item->IndexID == "000") item->nIsIndex = 1;
  if (item->nIsIndex == -1) return;
  if (item->nIsIndex == 0 || item->nIsIndex == 1) {
    auto owner = qzrinfodelegate();
    // The owner may change the rows from within this call, for instance through InsertSubMenu;
    // after it only the reload remains.
    if (owner && owner->respondsSetInfoItem()) owner->SetInfoItem(*this, item);
  }
  reloadTable();
}
