// qzrHisTrendView: the intraday chart of one past trading day, or of today while no day is
// chosen. The same chart as qzrTrendView without its price panel, with its own request
// (action 20109 carrying the day in "BeginDate"); a left or right swipe, while no cursor
// shows, asks the owner for the neighbouring day (qzrUIHisTrendChanged).
//
// The host drives it in this order: create(frame), the owner, the stock (setPStockInfo),
// then onClearData and onRequestHisData with the day; for another day the same two calls.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "chart_views/qzr_trend_view.h"

class qzrHisTrendView : public qzrTrendView {
public:
  // The chart with its swipe recognisers, registered with the quote link.
  static std::shared_ptr<qzrHisTrendView> create(gfx::Rect frame);
  // Use create(); public only so the factory can make the shared object.
  explicit qzrHisTrendView(gfx::Rect frame);
  std::string className() const override { return "qzrHisTrendView"; }

  // The base's set-up, then no price panel, today mode and (once the view is shared) the
  // left and right swipe recognisers when absent.
  void initdata();

  // A past day (a non-empty date: cleared first, asked from its start) or today's next
  // minutes (no or an empty date: from the last point held). Nothing without a stock code.
  void onRequestHisData(const std::optional<std::string>& date);
  // Refresh ticks and new stocks: today's minutes, only in today mode.
  void onRequestData(bool newStock) override;
  // The base's, then the swipes work exactly while no cursor shows.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  // A swipe while no cursor shows: the owner's qzrUIHisTrendChanged, 1 for left, 0 for right.
  void OnMoveLeftOrRight(ui::GestureRecognizer& recognizer);
  void SwipeLeftOrRight(ui::GestureRecognizer& recognizer) override { OnMoveLeftOrRight(recognizer); }

  bool bHisDate() const { return bHisDate_; }
  const std::shared_ptr<ui::SwipeGestureRecognizer>& swipeLeftTap() const { return swipeLeft(); }
  const std::shared_ptr<ui::SwipeGestureRecognizer>& swipeRightTap() const { return swipeRight(); }

private:
  void initHisData();

  bool bHisDate_ = false;
};
