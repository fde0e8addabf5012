// qzrUITechView_iphone: the K-line page of the phone stock detail pager. A quote header
// (60 points) over the K-line chart; the header is fed from the chart's answers (a fund's
// from the K-line head and the price record, a stock's from the price record) and never
// asks by itself. Only the chart follows the quote link's refresh. The page passes the
// chart's history-day request on to its owner and answers the header's own-stock button.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/scroll_view.h"

class qzrQuoteView;
class qzrTechView;
class qzrUISwitch;

class qzrUITechView_iphone : public qzrHqBaseView, public qzrHqBaseViewDelegate {
public:
  static constexpr double kHeaderHeight = 60;
  // Cycle buttons of LoadCycleBtn, in strip order (200 toggles ex-rights).
  static const std::vector<int32_t>& CycleButtonCodes();
  static constexpr double kCycleButtonWidth = 60;
  static constexpr double kCycleButtonPitch = 64;

  // Off-exchange fund types: 113-116 or the 0x4600 group.
  static bool IsFundType(int32_t marketType);

  // The page with its header and chart laid out in the frame.
  static std::shared_ptr<qzrUITechView_iphone> create(gfx::Rect frame);
  explicit qzrUITechView_iphone(gfx::Rect frame);
  ~qzrUITechView_iphone() override;
  std::string className() const override { return "qzrUITechView_iphone"; }

  // Header on top, chart below it; each made once, later only moved.
  void setFrame(gfx::Rect frame) override;
  // The stock (nothing for none); the header gets it without a request, the chart with the
  // flag. The first fund-type stock lays the page out again.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override;
  // Passed to the chart only.
  void onSetViewRequest(bool request) override;
  // The chart's current stock (none without a chart).
  std::shared_ptr<qzrStockInfo> GetCurrentStock() const;

  // A strip of cycle buttons over the page (no page of the application calls it).
  void LoadCycleBtn();
  // A cycle button: the buttons' states, then the chart's cycle.
  void OnClick(ui::View* sender);

  // ---- owner of the header and the chart
  // After each of the chart's answers: the header filled from its records.
  void UpdateData(qzrHqBaseView& view) override;
  void qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                 const std::string& nsHisDate) override;
  // The header's own-stock button: adds a stock that is not an own stock, else removes it.
  void qzrhqView_AddOrDelStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;

  // ---- fields
  const std::shared_ptr<ui::ScrollView>& pScrollView() const { return pScrollView_; }
  const std::shared_ptr<qzrQuoteView>& pQuoteView() const { return pQuoteView_; }
  const std::shared_ptr<qzrTechView>& pTechView() const { return pTechView_; }
  int32_t nStockType() const { return nStockType_; }
  void setNStockType(int32_t v) { nStockType_ = v; }
  const std::vector<std::shared_ptr<qzrUISwitch>>& pAyBtnData() const { return pAyBtnData_; }
  bool bHTFund() const { return bHTFund_; }
  bool hasNoAddBtn() const { return hasNoAddBtn_; }
  void setHasNoAddBtn(bool v) { hasNoAddBtn_ = v; }

private:
  std::shared_ptr<qzrHqBaseViewDelegate> asOwner();

  std::shared_ptr<ui::ScrollView> pScrollView_;
  std::shared_ptr<qzrQuoteView> pQuoteView_;
  std::shared_ptr<qzrTechView> pTechView_;
  int32_t nStockType_ = 0;
  std::vector<std::shared_ptr<qzrUISwitch>> pAyBtnData_;
  bool bHTFund_ = false;
  bool hasNoAddBtn_ = false;
};
