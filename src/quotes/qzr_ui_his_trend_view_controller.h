// qzrUIHisTrendViewController: the intraday trend of one past trading day of a stock,
// opened from a bar of a K-line chart (hub 3400 / 12053). The chart that opened the page
// stays its delegate: it gives the neighbouring trading days from its bars (tool-bar
// buttons "前一日" / "后一日" or a swipe on the day's chart) and pauses its own refresh
// while the page is open. The delegate is held weakly: a chart gone first is not called.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_stock_info.h"

class qzrHisTrendView;
class qzrTechView;

class qzrUIHisTrendViewController : public QZRUIBaseViewController, public qzrHqBaseViewDelegate {
public:
  static constexpr const char* kClassName = "qzrUIHisTrendViewController";
  static constexpr const char* kDefaultTitle = "历史分时";
  static constexpr long kTagPreviousDay = 6809;
  static constexpr long kTagNextDay = 6810;
  // The tool-bar items, "title|tag".
  static constexpr const char* kPreviousDayItem = "前一日|6809";
  static constexpr const char* kNextDayItem = "后一日|6810";

  qzrUIHisTrendViewController();
  // The K-line chart resumes its refresh.
  ~qzrUIHisTrendViewController() override;
  std::string className() const override { return kClassName; }

  // The stock, the day (setNsHisDate) and the title: "date name code", or "历史分时"
  // without a stock.
  void setRequestDate(const std::optional<std::string>& date, std::shared_ptr<qzrStockInfo> stock);
  // Stores the day (empty for none); an existing chart is cleared and asks for that day.
  void setNsHisDate(const std::optional<std::string>& date);
  const std::string& nsHisDate() const { return nsHisDate_; }

  // Tags 6809 (previous day) and 6810 (next day); every other tag is ignored. Answers YES.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // Another day (1 next, 0 previous): the chart's refresh paused, the day asked from the
  // delegate and, when it answers, shown (its empty answer too).
  void qzrUIHisTrendChanged(uint16_t direction) override;

  // The K-line chart that opened the page (not kept alive by the page).
  std::shared_ptr<qzrTechView> qzrdelegate() const { return qzrdelegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrTechView> delegate) { qzrdelegate_ = std::move(delegate); }
  const std::shared_ptr<qzrHisTrendView>& pHisTrendView() const { return pHisTrendView_; }
  void setPHisTrendView(std::shared_ptr<qzrHisTrendView> view) { pHisTrendView_ = std::move(view); }

  // ---- page protocol
  // The pop-over size, the base's, then the layout (every appearance asks for the day again).
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  // Tablet: the base's tool bar with the two items; phone: a bottom bar of the two items.
  void CreateToolBar() override;

private:
  std::shared_ptr<qzrHisTrendView> pHisTrendView_;
  std::string nsHisDate_;
  std::weak_ptr<qzrTechView> qzrdelegate_;
};

// The class and the setters the hub calls on it.
void qzrRegisterHisTrendPageClass();
