/*
 * Shows one page holding a single nine-cell grid and decides what a tapped cell does. Loading the
 * page runs LoadLayoutView, which makes the grid once, then on each run gives it the colours, the
 * cell texts and the frame. The grid reports a tap back to the page as its delegate. The page then
 * either pushes a child page of this same class, built by childPageFor from the shared
 * configuration, or sends the cell's message ID to the hub. Cell texts and counts must be set
 * before the page loads.
 */
#include "shell/qzr_nine_cell_view_controller.h"

#include <algorithm>

#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/color.h"
#include "platform/sys/text.h"
#include "platform/ui/navigation_controller.h"

namespace {

// An integer setting of the configuration (a number or a numeric text); 0 when absent.
int64_t nineCellConfigInt(const sys::Value& dict, const char* key) {
  auto it = dict.find(key);
  if (it == dict.end()) return 0;
  if (it->is_number()) return it->get<int64_t>();
  if (it->is_string()) return sys::longLongValue(it->get<std::string>());
  return 0;
}

}  // namespace

qzrNineCellViewController::qzrNineCellViewController() = default;

qzrNineCellViewController::~qzrNineCellViewController() = default;

void qzrNineCellViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

bool qzrNineCellViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrNineCellViewController::LoadLayoutView() {
  auto content = qzrBaseView();
  if (!content) return;
  onSetQzrTitleView(nsTitle(), 257);
  const gfx::Rect bounds = qzrBounds();
  // The height the title bar takes from the page: with bounds from y 20, 460 high, and the bar
  // ending at 64, T is 44 and the grid runs from 64 to 480.
  const double T = titleBarBottom() > bounds.origin.y ? titleBarBottom() - bounds.origin.y : 0;
  const gfx::Rect frame(0, bounds.origin.y + T, bounds.size.width, bounds.size.height - T);
  const bool dark = qzrBlackTitle();
  // Row count, column count and cell size are read only here, so setting them on the page after
  // the first layout does not reach the grid.
  if (!pNineGridView_) {
    pNineGridView_ = qzrUINineGridView::create();
    pNineGridView_->setFrame(frame);
    pNineGridView_->setRowCount(nRow_ < 1 ? 4 : nRow_);
    pNineGridView_->setColCount(nCol_ < 1 ? 4 : nCol_);
    pNineGridView_->setQzrdelegate(std::static_pointer_cast<sys::Object>(shared_from_this()));
    if (fCellSize_ >= 1) pNineGridView_->setFCellSize(static_cast<double>(fCellSize_));
    content->addSubview(pNineGridView_);
  }
  // The texts and the background follow the skin, on every layout (a skin change runs it).
  pNineGridView_->setClText(dark ? std::nullopt : std::optional<gfx::Color>(gfx::Color::black()));
  // An empty list leaves the grid's present cells alone. The unfiltered list is what the grid
  // later rebuilds from when a visibility rule arrives, so both lists get the same texts.
  if (!pAyNineCell_.empty()) {
    pNineGridView_->setAyCellDataAll(pAyNineCell_);
    pNineGridView_->setAyCellData(pAyNineCell_);
  }
  pNineGridView_->setFrame(frame);
  pNineGridView_->setClBack(dark ? std::nullopt : std::optional<gfx::Color>(gfx::Color::white()));
}

std::shared_ptr<qzrNineCellViewController> qzrNineCellViewController::childPageFor(const qzrNineCellData& data) {
  auto fields = sys::split(data.cmdparam(), "|");
  if (fields.size() < 4 || fields[3].empty()) return nullptr;
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config || !config->pDict().is_object()) return nullptr;
  const sys::Value& dict = config->pDict();
  auto it = dict.find(fields[3]);
  if (it == dict.end() || !it->is_array()) return nullptr;
  auto cells = qzrUINineGridView::cellTexts(*it);
  if (cells.empty()) return nullptr;
  int64_t cols = nineCellConfigInt(dict, "qzrNineCol");
  if (cols < 1) cols = 4;
  int64_t rows = nineCellConfigInt(dict, "qzrNineRow");
  if (rows < 1) rows = 4;
  const auto count = static_cast<int64_t>(cells.size());
  // Rows are rounded up to hold every cell, since the grid skips those past rows times columns: 18
  // cells in 4 columns give (18 + 3) / 4 = 5 rows, while 6 cells keep the configured minimum.
  rows = std::max((count + cols - 1) / cols, rows);
  auto page = std::make_shared<qzrNineCellViewController>();
  page->setNCol(cols);
  page->setNRow(rows);
  page->setTitle(data.text());
  page->setPAyNineCell(std::move(cells));
  return page;
}

void qzrNineCellViewController::qzrNineGridView_clickCellData(ui::View*, const std::shared_ptr<qzrNineCellData>& data) {
  if (!data) return;
  if (!data->cmdparam().empty()) {
    if (sys::split(data->cmdparam(), "|").size() < 3) return;
    // A cell that has a child page never sends its message ID, even when there is no navigation
    // controller to push on.
    if (auto child = childPageFor(*data)) {
      if (auto nav = qzrCurrentNavigationController()) nav->pushViewController(child, false);
      return;
    }
  }
  qzrPageHub::OnMsg(data->cmdid(), sys::Param(), sys::Param());
}
