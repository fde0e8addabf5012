// The tick list of one security: a four-column grid of the day's trades (time, price,
// volume, change against the previous close), paged through the server with action 44 and
// refreshed by the quote link's tick. The same answer carries the security's quote record,
// which the list keeps for its owner (`GetNewPriceData`).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "controls/qzr_grid_view.h"
#include "controls/qzr_report_grid_view.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

// One tick of the list.
struct qzrDetailValue {
  std::string nstime = "--:--";
  std::uint64_t ulNewPrice = 0xFFFFFFFF;
  std::uint64_t ulPreClose = 0xFFFFFFFF;
  std::int32_t nHand = 0x7FFFFFFF;
  std::uint8_t nFlag = 0;
};

class qzrDetailView : public qzrHqBaseView, public qzrGridViewDelegate {
public:
  static constexpr const char* kDetailAction = "44";

  static std::shared_ptr<qzrDetailView> create(gfx::Rect frame);
  explicit qzrDetailView(gfx::Rect frame);
  std::string className() const override { return "qzrDetailView"; }

  void initdata();
  void setFrame(gfx::Rect frame) override;

  void onRequestData(bool newStock) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void onClearData() override;
  void ClearGridData();

  std::optional<std::int64_t> qzrGridView_pageNextAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageBackAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageRefreshAtPage(QZRUIReportGridView* grid, std::int64_t page) override;

  void drawRect(gfx::Context& context, gfx::Rect rect) override;

  const TNewPriceData& GetNewPriceData() const { return PriceData_; }
  const TNewDetailHead& detailHead() const { return tNewDetailHead_; }
  const std::vector<qzrDetailValue>& ayDetailData() const { return ayDetailData_; }

  void setPDrawFont(std::optional<gfx::Font> font) { pDrawFont_ = std::move(font); }
  const std::optional<gfx::Font>& pDrawFont() const { return pDrawFont_; }
  void setFCellHeight(double v) { fCellHeight_ = v; }
  double fCellHeight() const { return fCellHeight_; }
  void setFTopCellHeight(double v) { fTopCellHeight_ = v; }
  double fTopCellHeight() const { return fTopCellHeight_; }
  void setBGridLines(bool v);
  bool bGridLines() const { return bGridLines_; }
  void setBShowSeconds(bool v) { bShowSeconds_ = v; }
  bool bShowSeconds() const { return bShowSeconds_; }

  void setNStartPos(std::int64_t v) { nStartPos_ = v; }
  std::int64_t nStartPos() const { return nStartPos_; }
  void setNMaxCount(std::int64_t v) { nMaxCount_ = v; }
  std::int64_t nMaxCount() const { return nMaxCount_; }
  void setReqAdd(std::int64_t v) { reqAdd_ = v; }
  std::int64_t reqAdd() const { return reqAdd_; }
  void setValuecount(std::int64_t v) { valuecount_ = v; }
  std::int64_t valuecount() const { return valuecount_; }
  std::int64_t reqchange() const { return reqchange_; }
  QZRUIReportGridView* gridView() const { return gridView_.get(); }

  // "量" when volumes are shown in shares for the market type, else "手" (hands of 100).
  static bool qzrDetailVolumeInShares(std::int32_t type);

private:
  void readWindowSize();

  TNewDetailHead tNewDetailHead_{};
  std::vector<qzrDetailValue> ayDetailData_;
  std::int64_t nStartPos_ = 0;
  std::int64_t nMaxCount_ = 20;
  std::int64_t valuecount_ = 0;
  std::int64_t reqAdd_ = 0;
  std::int64_t reqchange_ = 0;
  std::shared_ptr<QZRUIReportGridView> gridView_;
  TNewPriceData PriceData_{};
  bool bGridLines_ = true;
  bool bShowSeconds_ = true;
  double fCellHeight_ = 25;
  double fTopCellHeight_ = 25;
  std::optional<gfx::Font> pDrawFont_;
};
