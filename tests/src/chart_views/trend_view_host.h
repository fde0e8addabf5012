// A test host for the intraday trend chart: a plain page filling the key window of the
// current device profile with a chart (qzrTrendView or the past-day qzrHisTrendView) under a
// status-bar strip, a price panel class that records what the chart tells it (registered
// under the panel's class name, it outlines its frame so pictures show where the panel goes),
// and an owner that records the chart's calls. Touch helpers turn chart points into screen
// points.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart_views/qzr_his_trend_view.h"
#include "chart_views/qzr_price_panel.h"
#include "chart_views/qzr_trend_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/context.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

namespace trendviewtest {

// A panel that records what the chart hands it.
class RecordingPanel : public qzrHqBaseView, public qzrPricePanel {
public:
  std::string className() const override { return "qzrPriceView"; }
  void setQzrPriceStyle(int32_t style) override { styles.push_back(style); }
  void setPriceData(const void* data, std::size_t len) override {
    priceData.assign(static_cast<const char*>(data), len);
  }
  void setPriceDataEx(const void* data, std::size_t len) override {
    priceDataEx.assign(static_cast<const char*>(data), len);
  }
  void setBHoriShow(bool flag) override { hori.push_back(flag); }
  void onClearData() override { ++clears; }
  void drawRect(gfx::Context& context, gfx::Rect) override {
    context.setStrokeColor(qzrThemeColor::qzrThemeHQGridColor());
    context.setLineWidth(1);
    context.strokeRect(bounds().inset(0.5, 0.5));
  }

  std::vector<int32_t> styles;
  std::vector<bool> hori;
  std::string priceData, priceDataEx;
  int clears = 0;
};

inline void registerRecordingPanel() {
  sys::ClassRegistry::shared().add(kQzrPriceViewClass, [] {
    return std::static_pointer_cast<sys::Object>(std::make_shared<RecordingPanel>());
  });
}

// Records the owner calls of the chart.
class TrendChartOwner : public qzrHqBaseViewDelegate {
public:
  void UpdateData(qzrHqBaseView&) override { ++updates; }
  void qzrhqView_MaxCount(qzrHqBaseView&, int32_t count, int32_t leftWidth) override {
    maxCounts.emplace_back(count, leftWidth);
  }
  void qzrHqView_clickAction(qzrHqBaseView&, int64_t action) override { clicks.push_back(action); }
  void MoveZJLXCurLine(gfx::Point point) override { moves.push_back(point); }
  void ShowZJLXCurLine(bool show, gfx::Point point) override { shows.emplace_back(show, point); }
  void showHorizenView(qzrHqBaseView&) override { ++horizen; }
  void qzrUIHisTrendChanged(uint16_t direction) override { dayChanges.push_back(direction); }

  int updates = 0;
  std::vector<std::pair<int32_t, int32_t>> maxCounts;
  std::vector<int64_t> clicks;
  std::vector<gfx::Point> moves;
  std::vector<std::pair<bool, gfx::Point>> shows;
  int horizen = 0;
  std::vector<uint16_t> dayChanges;
};

// The page: the chart below a 20-point strip, as wide as the page or `chartWidth`.
class TrendViewHostPage : public QZRUIBaseViewController {
public:
  std::string className() const override { return "TrendViewHostPage"; }
  void viewDidLoad() override {
    QZRUIBaseViewController::viewDidLoad();
    auto base = qzrBaseView();
    base->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    const gfx::Rect area = base->bounds();
    const double width = chartWidth > 0 ? chartWidth : area.width();
    const gfx::Rect frame(0, 20, width, area.height() - 20);
    if (pastDay) {
      chart = qzrHisTrendView::create(frame);
    } else {
      chart = qzrTrendView::create(frame);
    }
    chart->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    base->addSubview(chart);
  }
  double chartWidth = 0;
  bool pastDay = false;
  std::shared_ptr<qzrTrendView> chart;
};

struct TrendViewHost {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<TrendViewHostPage> page;
  std::shared_ptr<qzrTrendView> chart;
  std::shared_ptr<TrendChartOwner> owner = std::make_shared<TrendChartOwner>();

  // Opens the page on the current device profile.
  void open(double chartWidth = 0, bool pastDay = false) {
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    window->makeKeyAndVisible();
    page = std::make_shared<TrendViewHostPage>();
    page->chartWidth = chartWidth;
    page->pastDay = pastDay;
    window->setRootViewController(page);
    window->layoutNow();
    chart = page->chart;
    chart->setQzrdelegate(owner);
  }
  void close() {
    if (chart) chart->removeFromSuperview();
    chart.reset();
    page.reset();
    window.reset();
  }
  std::shared_ptr<qzrHisTrendView> pastDayChart() const { return std::dynamic_pointer_cast<qzrHisTrendView>(chart); }
  RecordingPanel* panel() const { return dynamic_cast<RecordingPanel*>(chart->priceView().get()); }
  // A chart point on the screen.
  gfx::Point screen(gfx::Point inChart) const {
    return window->convertToScreen(chart->convertPointTo(inChart, nullptr));
  }
};

}  // namespace trendviewtest
