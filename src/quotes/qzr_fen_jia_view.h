// The price distribution of one security: the day's traded volume at each price, asked for
// with action 35 and shown in a grid highest price first, the price coloured against the
// previous close and the volume in hands of 100 shares. The same answer carries the
// security's quote record, which the view keeps for its owner (`GetNewPriceData`).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "controls/qzr_grid_view.h"
#include "controls/qzr_report_grid_view.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

// One price level: price in thousandths as sent, volume in shares.
struct qzrFenJiaData {
  std::uint64_t nPrice = 4294967295u;
  std::uint64_t nCount = 4294967295u;
};

class qzrFenJiaView : public qzrHqBaseView, public qzrGridViewDelegate {
public:
  static constexpr const char* kFenJiaAction = "35";

  static std::shared_ptr<qzrFenJiaView> create(gfx::Rect frame);
  explicit qzrFenJiaView(gfx::Rect frame);
  std::string className() const override { return "qzrFenJiaView"; }

  void initdata();
  void setFrame(gfx::Rect frame) override;

  void onRequestData(bool newStock) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void onClearData() override;

  std::optional<std::int64_t> qzrGridView_pageNextAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageBackAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageRefreshAtPage(QZRUIReportGridView* grid, std::int64_t page) override;

  const TNewPriceData& GetNewPriceData() const { return PriceData_; }
  const TNewDetailHead& detailHead() const { return tNewDetailHead_; }
  const std::vector<qzrFenJiaData>& ayData() const { return ayData_; }

  void setPDrawFont(std::optional<gfx::Font> font) { pDrawFont_ = std::move(font); }
  const std::optional<gfx::Font>& pDrawFont() const { return pDrawFont_; }
  void setFCellHeight(double v) { fCellHeight_ = v; }
  double fCellHeight() const { return fCellHeight_; }
  void setFTopCellHeight(double v) { fTopCellHeight_ = v; }
  double fTopCellHeight() const { return fTopCellHeight_; }
  void setBGridLines(bool v);
  bool bGridLines() const { return bGridLines_; }

  std::int64_t nStartPos() const { return nStartPos_; }
  std::int64_t nMaxCount() const { return nMaxCount_; }
  std::int64_t reqAdd() const { return reqAdd_; }
  std::int64_t valuecount() const { return valuecount_; }
  std::int64_t reqchange() const { return reqchange_; }
  QZRUIReportGridView* gridView() const { return gridView_.get(); }

private:
  void readWindowSize();

  TNewDetailHead tNewDetailHead_{};
  std::vector<qzrFenJiaData> ayData_;
  std::int64_t nStartPos_ = 0;
  std::int64_t nMaxCount_ = 20;
  std::int64_t valuecount_ = 0;
  std::int64_t reqAdd_ = 0;
  std::int64_t reqchange_ = 0;
  std::shared_ptr<QZRUIReportGridView> gridView_;
  TNewPriceData PriceData_{};
  bool bGridLines_ = true;
  double fCellHeight_ = 25;
  double fTopCellHeight_ = 25;
  std::optional<gfx::Font> pDrawFont_;
};
