// ui::TableView and ui::TableViewCell: rows in sections on a scroll view. Cells come from
// the data source for the rows in view and go to a reuse queue by identifier when they
// scroll out or the data reloads. Data-source and delegate operations are optional one by
// one (nothing = not implemented, the platform default applies).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace ui {

// Declared ahead because the data source and delegate interfaces below take a TableView& before
// the class itself is defined.
class TableView;

// The defaulted comparison goes member by member in declaration order, section first and then row,
// so {0, 9} sorts before {1, 0}. Maps keyed by path depend on this; swapping the two fields would
// silently change their order.
struct IndexPath {
  long section = 0;
  long row = 0;
  auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessory { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };
enum class TableViewSeparatorStyle { None = 0, SingleLine = 1, SingleLineEtched = 2 };
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
// Unnumbered entries count up from the one before, so Right is 1, None is 5 and Middle is 6.
// Unlike the other enums here, zero means Fade and not None, so a zeroed value is not the same as
// no animation.
enum class TableViewRowAnimation { Fade = 0, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

// The reuse identifier and style are given at construction and have no setter, so a cell belongs
// to one reuse queue for its whole life. State such as selection, highlighting and accessories
// does change, which is why prepareForReuse exists as a hook for subclasses.
class TableViewCell : public View {
public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
  std::string className() const override { return "UITableViewCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  TableViewCellStyle style() const { return style_; }
  // The pointer is borrowed: the cell keeps ownership through its shared pointer, so callers must
  // not delete it or keep it longer than the cell.
  View* contentView() const { return contentView_.get(); }
  Label* textLabel();
  Label* detailTextLabel();  // nullptr for the default style
  ImageView* imageView();

  TableViewCellAccessory accessoryType() const { return accessory_; }
  // Asks for both a layout pass and a redraw, while the indentation setters below ask for layout
  // alone.
  void setAccessoryType(TableViewCellAccessory a) { accessory_ = a; setNeedsLayout(); setNeedsDisplay(); }
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> v);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  // Only stores the style; nothing is laid out or redrawn by this call.
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v);
  long indentationLevel() const { return indentationLevel_; }
  void setIndentationLevel(long l) { indentationLevel_ = l; setNeedsLayout(); }
  double indentationWidth() const { return indentationWidth_; }
  void setIndentationWidth(double w) { indentationWidth_ = w; setNeedsLayout(); }
  bool isSelected() const { return selected_; }
  // Virtual so that subclasses can restyle themselves, as with setHighlighted and setEditing. The
  // default for animated is taken from the static type at the call, so an override should repeat
  // the same default.
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  bool showsReorderControl() const { return showsReorder_; }
  void setShowsReorderControl(bool v) { showsReorder_ = v; }

  // Called before the cell is handed out again from the reuse queue.
  virtual void prepareForReuse();
  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  std::string reuseIdentifier_;
  TableViewCellStyle style_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  TableViewCellAccessory accessory_ = TableViewCellAccessory::None;
  std::shared_ptr<View> accessoryView_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  long indentationLevel_ = 0;
  double indentationWidth_ = 10;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  bool showsReorder_ = false;
};

// Only the row count and the cell are pure virtual, so a source must supply those two. The other
// queries default to an empty optional, which the table can tell apart from a real answer.
class TableViewDataSource {
public:
  virtual ~TableViewDataSource() = default;
  virtual long numberOfRowsInSection(TableView&, long section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) = 0;
  // Empty means the question was not answered, which differs from an answer of 0 sections.
  virtual std::optional<long> numberOfSectionsInTableView(TableView&) { return {}; }
  virtual std::optional<std::string> titleForHeaderInSection(TableView&, long section) { return {}; }
  virtual std::optional<std::string> titleForFooterInSection(TableView&, long section) { return {}; }
  // Three outcomes are possible: no answer, true and false. An override that has no opinion on a
  // path should return empty and not false.
  virtual std::optional<bool> canEditRowAtIndexPath(TableView&, IndexPath) { return {}; }
  virtual std::optional<bool> canMoveRowAtIndexPath(TableView&, IndexPath) { return {}; }
  // Editing commits and moves: implemented only when the flag says so.
  virtual bool implementsCommitEditingStyle() const { return false; }
  // A void operation cannot report that it is missing, so the flag above does it. Override both
  // together: with the flag left false, the source still says it does not commit edits.
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) {}
  // Works as a pair with moveRowAtIndexPath in the same way as the commit flag and its operation.
  virtual bool implementsMoveRow() const { return false; }
  virtual void moveRowAtIndexPath(TableView&, IndexPath from, IndexPath to) {}
};

// Extends the scroll view's delegate, so one object can receive both the scrolling callbacks and
// the row callbacks.
class TableViewDelegate : public ScrollViewDelegate {
public:
  // An explicit 0 is an answer and differs from empty, which leaves the height to the platform
  // default.
  virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return {}; }
  virtual std::optional<double> heightForHeaderInSection(TableView&, long) { return {}; }
  virtual std::optional<double> heightForFooterInSection(TableView&, long) { return {}; }
  // Nothing = not implemented; a null view = no header.
  virtual std::optional<std::shared_ptr<View>> viewForHeaderInSection(TableView&, long) { return {}; }
  // Two levels, as for the header: an empty optional is no answer, while an optional holding a
  // null pointer is an answer of no footer view.
  virtual std::optional<std::shared_ptr<View>> viewForFooterInSection(TableView&, long) { return {}; }
  // The void callbacks in this interface have empty bodies, so a delegate that ignores them needs
  // no flag; calling them then simply does nothing.
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  // Nothing = not implemented (selects the path); an answer of no path vetoes.
  virtual std::optional<std::optional<IndexPath>> willSelectRowAtIndexPath(TableView&, IndexPath) { return {}; }
  virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
  virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
  virtual std::optional<TableViewCellEditingStyle> editingStyleForRowAtIndexPath(TableView&, IndexPath) { return {}; }
  virtual std::optional<long> indentationLevelForRowAtIndexPath(TableView&, IndexPath) { return {}; }
  virtual std::optional<std::string> titleForDeleteConfirmationButton(TableView&, IndexPath) { return {}; }
  virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {}
};

// Works from its own records: sections_ holds the measured layout, visible_ the cells on show by
// path, and reuse_ the spare cells by identifier. The data source and delegate are held weakly, so
// whoever sets them must keep them alive.
class TableView : public ScrollView {
public:
  explicit TableView(gfx::Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
  std::string className() const override { return "UITableView"; }

  TableViewStyle style() const { return style_; }
  // Replaces the reference and nothing more. No reload starts here, so call reloadData when the
  // new source should fill the table.
  void setDataSource(std::weak_ptr<TableViewDataSource> ds) { dataSource_ = std::move(ds); }
  void setDelegate(std::weak_ptr<TableViewDelegate> d);
  // Gives null when no source was set or it has been destroyed. The shared pointer returned keeps
  // the source alive while the caller uses it, so hold it for the length of a series of calls.
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  // Stores the default without measuring again or asking for layout, and so do the header and
  // footer height setters.
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double h) { headerHeight_ = h; }
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double h) { footerHeight_ = h; }
  TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewSeparatorStyle s) { separatorStyle_ = s; setNeedsDisplay(); }
  const gfx::Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(gfx::Color c) { separatorColor_ = std::move(c); }
  gfx::EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(gfx::EdgeInsets e) { separatorInset_ = e; }
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeader_; }
  void setTableHeaderView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooter_; }
  void setTableFooterView(std::shared_ptr<View> v);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool v) { allowsSelection_ = v; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionEditing_; }
  void setAllowsSelectionDuringEditing(bool v) { allowsSelectionEditing_ = v; }

  // ---- data
  void reloadData();
  // Counts the sections recorded in sections_ and does not ask the data source, so the number can
  // lag behind the model until the records are rebuilt. It is 0 before the first build.
  long numberOfSections() const { return static_cast<long>(sections_.size()); }
  long numberOfRowsInSection(long section) const;
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation);
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void moveRowAtIndexPath(IndexPath from, IndexPath to);
  // Opens no batch: changes made before endUpdates are not collected here.
  void beginUpdates() {}
  // Closes an update by reloading the whole table, so the data source must already give the new
  // rows and counts when this is called.
  void endUpdates() { reloadData(); }

  // ---- cells
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The result is borrowed from the table and may later be given to another row, so look it up
  // again instead of storing it.
  TableViewCell* cellForRowAtIndexPath(IndexPath path) const;  // visible rows only
  std::vector<TableViewCell*> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point p) const;
  gfx::Rect rectForRowAtIndexPath(IndexPath path) const;
  gfx::Rect rectForHeaderInSection(long section) const;
  gfx::Rect rectForSection(long section) const;
  View* headerViewForSection(long section) const;
  std::size_t reuseQueueSize(const std::string& identifier) const;

  // ---- selection and scrolling
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath path, bool animated);
  // A tap on the row as the user makes it: will-select (may veto), select, did-select.
  void tapRow(IndexPath path);
  void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);

  // ---- editing
  bool isEditing() const { return editing_; }
  void setEditing(bool editing, bool animated = false);
  // The delete a swipe and confirm (or the editing control) makes: asks the data source to
  // commit when it can.
  bool commitDelete(IndexPath path);
  TableViewCellEditingStyle editingStyleFor(IndexPath path);

  void layoutSubviews() override;
  using ScrollView::setContentOffset;
  // Scrolling brings the cells of the rows coming into view at once.
  void setContentOffset(gfx::Point offset) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  // The empty bodies here and in the two handlers below replace the inherited ones, so these touch
  // phases do nothing for the table. Only touchesEnded has work to do.
  void touchesBegan(const TouchSet& touches, const Event& event) override {}
  void touchesMoved(const TouchSet& touches, const Event& event) override {}
  void touchesCancelled(const TouchSet& touches, const Event& event) override {}

private:
  // Layout record of one section. rowTops and rowHeights are parallel and read with the same row
  // index, so they must be filled and resized together.
  struct SectionInfo {
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;
    std::vector<double> rowHeights;
    std::shared_ptr<View> header;
    // Empty means there is no title, which can be told apart from a title with no characters.
    std::optional<std::string> headerTitle;
  };
  void computeGeometry();
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  void tile();
  void configure(TableViewCell& cell, IndexPath path);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  double rowHeight_ = 44;
  // This and footerHeight_ have no initial value here, unlike rowHeight_, so the constructor has
  // to set both; reading them unset would be undefined.
  double headerHeight_;
  double footerHeight_;
  TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
  gfx::Color separatorColor_ = gfx::Color::rgb255(200, 199, 204);
  gfx::EdgeInsets separatorInset_{0, 15, 0, 0};
  std::shared_ptr<View> tableHeader_;
  std::shared_ptr<View> tableFooter_;
  bool allowsSelection_ = true;
  // Separate from allowsSelection_ and off by default, so permission to select during editing has
  // to be given explicitly.
  bool allowsSelectionEditing_ = false;
  bool editing_ = false;
  bool loaded_ = false;
  std::vector<SectionInfo> sections_;
  // Ordered by IndexPath, so a walk through the map goes section by section and row by row, from
  // the top down. Each entry shares ownership of its cell.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  // One list of spare cells for each identifier, so a cell is only offered to callers that ask for
  // its own kind.
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuse_;
  // Holds the path and not the cell, so the selection does not depend on a cell that may scroll
  // out and be reused.
  std::optional<IndexPath> selected_;
};

}  // namespace ui
