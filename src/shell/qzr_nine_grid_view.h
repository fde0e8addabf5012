// The nine-cell function grid: cells parsed from "image|caption|msgID[|childKey]" texts
// (qzrNineCellData), one button-and-caption view per cell (qzrNineCellView) and the grid
// (qzrUINineGridView) that lays them out row by row in a scroll view, splits the columns into
// horizontal pages with an indicator, hides cells by the process-wide visibility rules of
// "QZRNotifi_CheckTradeGrid" (and a trading log-out's cell while the trading login is off)
// and reports a tapped cell to its delegate.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace ui {
class Button;
class Label;
class PageControl;
}  // namespace ui

// Product names compared with the configured main title to switch layouts: the grid's
// scroll view keeps no content size for the first; the more menu's list shows six rows
// for the second.
inline constexpr const char* kQzrProductTitleChengling = "澄岭宝利通";
inline constexpr const char* kQzrProductTitleYuehuiPlus = "悦汇宝增强版";

// Tag of the cell view for shown cell i: kQzrNineCellTagBase + i.
inline constexpr long kQzrNineCellTagBase = 1114112;

// One function cell.
class qzrNineCellData : public sys::Object {
public:
  // The defaults: image and highimage "Icon.png", empty text and cmdparam, cmdid 0.
  qzrNineCellData();
  // A plain object without the defaults, then setCellData.
  static std::shared_ptr<qzrNineCellData> initwithCellData(const std::string& text);
  std::string className() const override { return "qzrNineCellData"; }

  // Nothing for an empty text or fewer than three fields; else image = field 0, highimage =
  // image, text = field 1, cmdid = the integer value of field 2, cmdparam = the whole text.
  void setCellData(const std::string& text);

  // The child key (field 3) of the cell text; empty when there is none.
  std::string childKey() const;

  const std::string& image() const { return image_; }
  const std::string& highimage() const { return highimage_; }
  const std::string& text() const { return text_; }
  int64_t cmdid() const { return cmdid_; }
  const std::string& cmdparam() const { return cmdparam_; }
  void setImage(std::string v) { image_ = std::move(v); }
  void setText(std::string v) { text_ = std::move(v); }
  void setCmdid(int64_t v) { cmdid_ = v; }
  void setCmdparam(std::string v) { cmdparam_ = std::move(v); }

private:
  struct PlainTag {};
  explicit qzrNineCellData(PlainTag) {}
  std::string image_;
  std::string highimage_;
  std::string text_;
  int64_t cmdid_ = 0;
  std::string cmdparam_;
};

// Receives a tapped cell with the whole cell data (the grid, or nullptr when a cell reports
// to its grid or a list row reports to its page). A page of the shell that needs more than
// the message ID (the child key of a cell) adopts this; a base page without it takes the
// cell's message ID through QZRUIBaseViewController::qzrNineGridView_clickCellData.
class qzrNineGridViewDelegate {
public:
  virtual ~qzrNineGridViewDelegate() = default;
  virtual void qzrNineGridView_clickCellData(ui::View* grid, const std::shared_ptr<qzrNineCellData>& data) = 0;
};

// Hands a tapped cell to a delegate: through qzrNineGridViewDelegate when it adopts it, else
// the base page's operation with the cell's message ID, else the operation offered by name
// ("qzrNineGridView:clickCellData:" with the grid and the cell data). False when the
// delegate is missing or answers none of them.
bool qzrOfferNineGridCell(const std::shared_ptr<sys::Object>& delegate, ui::View* grid,
                          const std::shared_ptr<qzrNineCellData>& data);
// True when the delegate answers a tapped cell in one of those ways.
bool qzrAnswersNineGridCell(const sys::Object& delegate);

// One cell on the screen: the icon button (or the caption as button title for a text-only
// cell) with the caption label under it.
class qzrNineCellView : public ui::View {
public:
  qzrNineCellView();
  explicit qzrNineCellView(gfx::Rect frame);
  std::string className() const override { return "qzrNineCellView"; }

  void setFrame(gfx::Rect frame) override;
  void setCellData(const std::shared_ptr<qzrNineCellData>& data);
  void layoutSubviews() override;
  // The button's touch-up-inside: the delegate's qzrNineGridView_clickCellData with no grid.
  void onClicked();
  // A tap on the cell outside its button (on the caption under the icon) opens it too.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

  const std::shared_ptr<ui::Button>& cellbtn() const { return cellbtn_; }
  const std::shared_ptr<ui::Label>& celllab() const { return celllab_; }
  const std::shared_ptr<qzrNineCellData>& cellData() const { return cellData_; }
  std::shared_ptr<sys::Object> qzrdelegate() const { return qzrdelegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<sys::Object> d) { qzrdelegate_ = std::move(d); }
  const std::optional<gfx::Color>& clText() const { return clText_; }
  void setClText(std::optional<gfx::Color> c) { clText_ = std::move(c); }
  double fCellSize() const { return fCellSize_; }
  void setFCellSize(double v) { fCellSize_ = v; }

private:
  void initdata();
  void initsubframe(gfx::Rect frame);
  std::shared_ptr<ui::Button> cellbtn_;
  std::shared_ptr<ui::Label> celllab_;
  std::shared_ptr<qzrNineCellData> cellData_;
  std::weak_ptr<sys::Object> qzrdelegate_;
  std::optional<gfx::Color> clText_;
  double fCellSize_ = 0;
};

// The grid. Users make it with create(), set rows, columns, nFixCol, bIsMoreView, the
// delegate and fCellSize, set the frame, then give setAyCellDataAll and setAyCellData the
// same array of cell texts.
class qzrUINineGridView : public ui::View, public qzrNineGridViewDelegate, public ui::ScrollViewDelegate {
public:
  // Three rows and columns, no cells, background "QZRNiceBack.png", and observing the
  // visibility rules. With a frame, laid out for it.
  static std::shared_ptr<qzrUINineGridView> create();
  static std::shared_ptr<qzrUINineGridView> create(gfx::Rect frame);
  qzrUINineGridView();
  std::string className() const override { return "qzrUINineGridView"; }

  // Replace the unfiltered list / the shown list (without the cells the visibility rules
  // hide, nor a trading log-out's (3802, 10402) while the trading login is off; then laid
  // out; again whenever a login changes). Empty texts make no cell. A non-array value gives
  // no cells.
  void setAyCellDataAll(const std::vector<std::string>& texts);
  void setAyCellData(const std::vector<std::string>& texts);
  // The strings of an array value (entries that are not texts are skipped).
  static std::vector<std::string> cellTexts(const sys::Value& array);

  // Both set the column count and nFixCol, then lay out.
  void setColCount(int64_t v);
  void setRowCount(int64_t v);
  void setNFixCol(int64_t v) { nFixCol_ = v; }
  void setFCellSize(double v) { fCellSize_ = v; }
  void setBIsMoreView(bool v) { bIsMoreView_ = v; }
  void setClText(std::optional<gfx::Color> c) { clText_ = std::move(c); }
  // Empty: the configured "NineBackColor" instead of a tiled image.
  void setNsBackImage(std::string name) { nsBackImage_ = std::move(name); }
  // A background colour its owner gives (the more menu's panel colour); it outranks the
  // image and the configured colour, which would otherwise be applied again at each layout.
  void setClBack(std::optional<gfx::Color> c) { clBack_ = std::move(c); applyBackground(); }
  void setQzrdelegate(std::weak_ptr<sys::Object> d) { qzrdelegate_ = std::move(d); }

  // A null or empty frame is ignored; else background, frame and layout.
  void setFrame(gfx::Rect frame) override;
  void layoutSubviews() override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  // From a cell: the grid's delegate gets the cell with the grid.
  void qzrNineGridView_clickCellData(ui::View* grid, const std::shared_ptr<qzrNineCellData>& data) override;

  // The page indicator follows the horizontal offset, rounded up to the next page.
  void scrollViewDidEndDragging(ui::ScrollView& view, bool willDecelerate) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView& view) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& view) override;

  // The rule notification ("FunctionID", "Show", "ShowAll" of the object dictionary).
  void OnCheckTradeGrid(const sys::Notification& notification);

  const std::shared_ptr<ui::ScrollView>& pScrollView() const { return pScrollView_; }
  const std::vector<std::shared_ptr<qzrNineCellData>>& aycelldata() const { return aycelldata_; }
  const std::vector<std::shared_ptr<qzrNineCellData>>& aycelldataAll() const { return aycelldataAll_; }
  const std::vector<std::shared_ptr<qzrNineCellView>>& aycell() const { return aycell_; }
  int64_t rowCount() const { return rowCount_; }
  int64_t colCount() const { return colCount_; }
  int64_t nFixCol() const { return nFixCol_; }
  double fCellSize() const { return fCellSize_; }
  bool bIsMoreView() const { return bIsMoreView_; }
  const std::string& nsBackImage() const { return nsBackImage_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  std::shared_ptr<sys::Object> qzrdelegate() const { return qzrdelegate_.lock(); }
  // The cell view of shown cell i (tag 1114112 + i); nullptr when none was made.
  qzrNineCellView* cellViewAt(std::size_t i) const;

  // Message IDs hidden by the visibility rules now (one rule per ID, the latest wins).
  static std::vector<int64_t> hiddenFunctionIDs();

private:
  void initsubframe(gfx::Rect frame);
  void applyBackground();
  void updatePage(ui::ScrollView& view);
  std::vector<std::shared_ptr<qzrNineCellData>> makeCells(const std::vector<std::string>& texts) const;

  std::shared_ptr<ui::ScrollView> pScrollView_;
  std::vector<std::shared_ptr<qzrNineCellData>> aycelldata_;
  std::vector<std::shared_ptr<qzrNineCellView>> aycell_;
  int64_t rowCount_ = 3;
  int64_t colCount_ = 3;
  std::weak_ptr<sys::Object> qzrdelegate_;
  std::optional<gfx::Color> clText_;
  std::string nsBackImage_ = "QZRNiceBack.png";
  std::optional<gfx::Color> clBack_;
  bool bIsMoreView_ = false;
  double fCellSize_ = 0;
  int64_t nFixCol_ = 0;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::vector<std::shared_ptr<qzrNineCellData>> aycelldataAll_;
  // The texts last given to setAyCellData, shown again when a login changes.
  std::vector<std::string> texts_;
  sys::ObserverToken ruleObserver_;
  sys::ObserverToken loginObserver_;
};
