// qzrNineCellViewController: a page that is one nine-cell grid under the title bar: the trade
// tab's grid ("QZRTradeGrid") and the child grids its cells open. A cell whose fourth field
// names a configured array of cell texts opens a child page with them; other cells send
// their message ID to the hub.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "shell/qzr_nine_grid_view.h"

class qzrNineCellViewController : public QZRUIBaseViewController, public qzrNineGridViewDelegate {
public:
  qzrNineCellViewController();
  ~qzrNineCellViewController() override;
  std::string className() const override { return "qzrNineCellViewController"; }

  void viewDidLoad() override;
  // Title bar and the grid filling the rest (made once; rows and columns 4 when below 1).
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // A tapped cell: its child grid page, or its message ID to the hub.
  // The grid's cell choice; the page's own overload (by message ID) stays callable.
  using QZRUIBaseViewController::qzrNineGridView_clickCellData;
  void qzrNineGridView_clickCellData(ui::View* grid, const std::shared_ptr<qzrNineCellData>& data) override;

  // The child page a cell text opens, when its fourth field names a non-empty configured
  // array of cell texts; nothing otherwise.
  static std::shared_ptr<qzrNineCellViewController> childPageFor(const qzrNineCellData& data);

  const std::shared_ptr<qzrUINineGridView>& pNineGridView() const { return pNineGridView_; }
  const std::vector<std::string>& pAyNineCell() const { return pAyNineCell_; }
  void setPAyNineCell(std::vector<std::string> v) { pAyNineCell_ = std::move(v); }
  int64_t nRow() const { return nRow_; }
  void setNRow(int64_t v) { nRow_ = v; }
  int64_t nCol() const { return nCol_; }
  void setNCol(int64_t v) { nCol_ = v; }
  int64_t fCellSize() const { return fCellSize_; }
  void setFCellSize(int64_t v) { fCellSize_ = v; }

private:
  std::shared_ptr<qzrUINineGridView> pNineGridView_;
  std::vector<std::string> pAyNineCell_;
  int64_t nRow_ = 0;
  int64_t nCol_ = 0;
  int64_t fCellSize_ = 0;
};
