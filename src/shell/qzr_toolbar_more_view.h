// qzrToolbarMoreView: a page's pop-up "more" menu. A clear view over the whole page slides in
// a panel of function entries ("image|caption|msgID" texts), as a nine-cell grid or as a
// one-column list, anchored to the bottom or the top. An entry tap closes the menu and hands
// the entry to the page (pDelegate); a tap beside the panel only closes it. Closing posts
// "QZRNotifi_HiddenMoreView" with the menu.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_base_view.h"
#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/table_view.h"
#include "shell/qzr_nine_grid_view.h"

class qzrToolbarMoreView : public QZRUIBaseView,
                           public qzrNineGridViewDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
public:
  // Position bits.
  static constexpr int32_t kPositionBottom = 1;
  static constexpr int32_t kPositionTop = 2;
  static constexpr int32_t kPositionRight = 8;
  // Forms.
  static constexpr int32_t kShowGrid = 0;
  static constexpr int32_t kShowList = 1;

  // Grid form (init); initWithShowType sets the form first.
  qzrToolbarMoreView();
  explicit qzrToolbarMoreView(int32_t showType);
  std::string className() const override { return "qzrToolbarMoreView"; }

  // Replaces the entries.
  void SetAyGridCell(const std::vector<std::string>& entries) { ayGrid_ = entries; }
  const std::vector<std::string>& ayGrid() const { return ayGrid_; }

  // Lays the menu out and slides the panel in. An empty frame does nothing; without entries
  // only the view's own frame is set.
  void setFrame(gfx::Rect frame) override;
  // Slides the panel out (0.2 s), removes the menu when that ends, and posts
  // "QZRNotifi_HiddenMoreView" at once.
  void hideMoreBar();
  void RemoveView();

  // An entry of the grid: closes, then hands the entry to the page.
  void qzrNineGridView_clickCellData(ui::View* grid, const std::shared_ptr<qzrNineCellData>& data) override;
  // A touch ending outside the panel closes the menu.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  // The list form.
  long numberOfRowsInSection(ui::TableView& table, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return fCellHeight_; }
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

  const std::shared_ptr<ui::TableView>& pTableView() const { return pTableView_; }
  void setPTableView(std::shared_ptr<ui::TableView> v) { pTableView_ = std::move(v); }
  const std::shared_ptr<qzrUINineGridView>& pNineGridView() const { return pNineGridView_; }
  void setPNineGridView(std::shared_ptr<qzrUINineGridView> v) { pNineGridView_ = std::move(v); }
  int32_t nPosition() const { return nPosition_; }
  void setNPosition(int32_t v) { nPosition_ = v; }
  double fCellHeight() const { return fCellHeight_; }
  void setFCellHeight(double v) { fCellHeight_ = v; }
  gfx::Size szOffset() const { return szOffset_; }
  void setSzOffset(gfx::Size v) { szOffset_ = v; }
  double fMenuWidth() const { return fMenuWidth_; }
  void setFMenuWidth(double v) { fMenuWidth_ = v; }
  const std::optional<gfx::Color>& bgColor() const { return bgColor_; }
  void setBgColor(std::optional<gfx::Color> c) { bgColor_ = std::move(c); }
  int64_t nRowCount() const { return nRowCount_; }
  void setNRowCount(int64_t v) { nRowCount_ = v; }
  int64_t nColCount() const { return nColCount_; }
  void setNColCount(int64_t v) { nColCount_ = v; }
  int32_t nShowType() const { return nShowType_; }
  void setNShowType(int32_t v) { nShowType_ = v; }
  const gfx::Color& clSeporater() const { return clSeporater_; }
  void setClSeporater(gfx::Color c) { clSeporater_ = std::move(c); }
  const gfx::Color& clText() const { return clText_; }
  void setClText(gfx::Color c) { clText_ = std::move(c); }
  int64_t nFontSize() const { return nFontSize_; }
  void setNFontSize(int64_t v) { nFontSize_ = v; }
  const std::shared_ptr<ui::View>& pSelView() const { return pSelView_; }

  // The panel's rectangle once laid out (before any slide).
  gfx::Rect panelFrame() const { return panelFrame_; }

private:
  void initdata();
  void setFrame_List(gfx::Rect rect);
  void setFrame_Grid(gfx::Rect rect);
  // The panel shown: the table in list form, the grid otherwise.
  ui::View* panel() const;

  std::shared_ptr<ui::TableView> pTableView_;
  std::shared_ptr<qzrUINineGridView> pNineGridView_;
  std::vector<std::string> ayGrid_;
  int32_t nPosition_ = 0;
  double fCellHeight_ = 0;
  gfx::Size szOffset_{0, 0};
  double fMenuWidth_ = 0;
  std::optional<gfx::Color> bgColor_;
  int64_t nRowCount_ = 0;
  int64_t nColCount_ = 0;
  int32_t nShowType_ = kShowGrid;
  gfx::Color clSeporater_;
  gfx::Color clText_;
  int64_t nFontSize_ = 0;
  std::shared_ptr<ui::View> pSelView_;
  gfx::Rect panelFrame_;
};

// Registers the class and the calls the base page's OnMore makes by name
// ("setNPosition:", "SetAyGridCell:", "setPDelegate:"), and those of the web page's text-size
// menu ("setFCellHeight:", "setBgColor:", "pNineGridView", the grid's "setNsBackImage:").
void qzrRegisterToolbarMoreView();
