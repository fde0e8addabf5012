/*
 * Shows one day's trend of a stock and moves to neighbouring days with the help of the K-line
 * chart held in qzrdelegate_. A change of day reaches qzrUIHisTrendChanged, which asks that chart
 * for the day and hands it to setRequestDate, where the stock, the day, the title and the day's
 * chart are updated. A day may arrive before the day's chart exists; it is then kept in nsHisDate_
 * and requested when LoadLayoutView makes the view. A shared_ptr must own the page before that.
 */
#include "quotes/qzr_ui_his_trend_view_controller.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "chart_views/qzr_his_trend_view.h"
#include "chart_views/qzr_tech_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_device_facts.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/bars.h"
#include "platform/ui/control.h"

namespace {

constexpr double kHisTrendToolBarHeight = 44;

std::string hisTrendDateText(const std::optional<std::string>& date) { return date.value_or(std::string()); }

}  // namespace

qzrUIHisTrendViewController::qzrUIHisTrendViewController() = default;

qzrUIHisTrendViewController::~qzrUIHisTrendViewController() {
  if (pHisTrendView_) pHisTrendView_->onSetViewRequest(false);
  // True lets the K-line chart resume the refresh that qzrUIHisTrendChanged paused with false.
  if (auto chart = qzrdelegate_.lock()) chart->qzrStopRequest(true);
}

void qzrUIHisTrendViewController::setRequestDate(const std::optional<std::string>& date,
                                                 std::shared_ptr<qzrStockInfo> stock) {
  // The stock must be stored first: setNsHisDate hands pStockInfo() to the day's chart and would
  // otherwise request the new day for the old stock.
  setPStockInfo(stock);
  setNsHisDate(date);
  std::string title = kDefaultTitle;
  if (stock) {
    // Reads the member and not the parameter, so a missing date has already become empty text. A
    // missing name or code leaves its place blank.
    title = nsHisDate_ + " " + stock->stockName().value_or("") + " " + stock->stockCode().value_or("");
  }
  if (auto bar = qzrTitleView()) bar->setTitle(title);
  setNsTitle(title);
}

void qzrUIHisTrendViewController::setNsHisDate(const std::optional<std::string>& date) {
  nsHisDate_ = hisTrendDateText(date);
  // Without a view the day is just stored; LoadLayoutView requests it when it makes the view.
  if (!pHisTrendView_) return;
  pHisTrendView_->setPStockInfo(pStockInfo());
  // The old day's data is cleared before the request, so it is not left standing under the new
  // title.
  pHisTrendView_->onClearData();
  pHisTrendView_->onRequestHisData(nsHisDate_);
}

bool qzrUIHisTrendViewController::OnToolbarMenuClick(ui::View* sender) {
  // A null sender gets tag 0, which matches neither button.
  const long tag = sender ? sender->tag() : 0;
  if (tag == kTagNextDay) qzrUIHisTrendChanged(1);
  else if (tag == kTagPreviousDay) qzrUIHisTrendChanged(0);
  return true;
}

void qzrUIHisTrendViewController::qzrUIHisTrendChanged(uint16_t direction) {
  auto chart = qzrdelegate_.lock();
  if (!chart) return;
  chart->qzrStopRequest(false);
  // Any direction other than 0 is passed on as 1, the next day.
  const std::string day = chart->GetHisDate(*chart, direction ? 1 : 0);
  setRequestDate(day, pStockInfo());
}

void qzrUIHisTrendViewController::viewWillAppear(bool animated) {
  setPreferredContentSize(gfx::Size(500, 600));
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

void qzrUIHisTrendViewController::LoadLayoutView() {
  const bool pad = qzrDeviceIsPad();
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or(std::string());
  if (title.empty()) title = kDefaultTitle;
  setNsTitle(title);
  // The title bar is set up before setRequestDate runs, because that call writes the final title
  // into it.
  onSetQzrTitleView(title, pad ? 4096 : 1);
  // The title shows the day, and a chart made earlier asks for it again.
  setRequestDate(nsHisDate_, pStockInfo());

  auto content = view();
  auto base = qzrBaseView();
  // If there is no base view, the page's own view carries the chart.
  ui::View* host = base ? static_cast<ui::View*>(base.get()) : content.get();
  host->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  const gfx::Rect bounds = pad ? content->bounds() : host->bounds();
  const double top = titleBarBottom();
  // With bounds at 0 and 568 high and a title bar ending at 64, the chart starts at y 64 and is
  // 568 - 64 - 44 = 460 high. The tool bar's 44 is always taken off, as this page always asks for
  // its two buttons.
  const double titleHeight = top - bounds.origin.y > 0 ? top - bounds.origin.y : 0;
  const gfx::Rect frame(bounds.origin.x, bounds.origin.y + titleHeight, bounds.size.width,
                        std::max(0.0, bounds.size.height - titleHeight - kHisTrendToolBarHeight));
  if (!pHisTrendView_) {
    pHisTrendView_ = qzrHisTrendView::create(frame);
    auto self = std::static_pointer_cast<qzrUIHisTrendViewController>(shared_from_this());
    pHisTrendView_->setQzrdelegate(std::shared_ptr<qzrHqBaseViewDelegate>(self, static_cast<qzrHqBaseViewDelegate*>(this)));
    host->addSubview(pHisTrendView_);
    // On the first layout the setRequestDate call above found no view, so the request is made
    // here. On later layouts that call has already made it, and the frame is all that changes.
    if (!nsHisDate_.empty()) {
      pHisTrendView_->setPStockInfo(pStockInfo());
      pHisTrendView_->onRequestHisData(nsHisDate_);
    }
  } else {
    pHisTrendView_->setFrame(frame);
  }
  CreateToolBar();
}

void qzrUIHisTrendViewController::CreateToolBar() {
  // The number after the bar in each item must equal kTagPreviousDay or kTagNextDay, since
  // OnToolbarMenuClick tells the buttons apart by tag.
  const std::vector<std::string> items{kPreviousDayItem, kNextDayItem};
  std::weak_ptr<qzrUIHisTrendViewController> weak =
      std::static_pointer_cast<qzrUIHisTrendViewController>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  if (qzrDeviceIsPad()) {
    // The base makes the bar first, because toolBar() is handed on as the place for the items.
    QZRUIBaseViewController::CreateToolBar();
    qzrUIBarButtonItem::GetToolBarItemByArray(items, weak, action, toolBar().get());
    return;
  }
  // On the phone the buttons go into the base view itself, so without one no bar is made.
  if (auto base = qzrBaseView()) qzrUIBarButtonItem::getTradeBottomItemByArray(items, weak, action, *base);
}

void qzrRegisterHisTrendPageClass() {
  using Page = qzrUIHisTrendViewController;
  sys::ClassRegistry::shared().addBuiltin(
      Page::kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Page>()); },
      "QZRUIBaseViewController");
  // Accepts the day as text or as a whole number, which is turned into its digits: 15 becomes
  // "15". Any other kind gives no date, which setNsHisDate stores as empty text.
  auto dateOf = [](const sys::Param& p) -> std::optional<std::string> {
    if (p.isText()) return p.asText();
    if (p.isInt()) return std::to_string(p.asInt());
    return std::nullopt;
  };
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setQzrdelegate:", [](Page& page, const sys::Param& delegate) {
    page.setQzrdelegate(delegate.asObject<qzrTechView>());
  });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setNsHisDate:",
                               [dateOf](Page& page, const sys::Param& date) { page.setNsHisDate(dateOf(date)); });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setRequestDate:pStock_:",
                               [dateOf](Page& page, const sys::Param& date, const sys::Param& stock) {
                                 page.setRequestDate(dateOf(date), stock.asObject<qzrStockInfo>());
                               });
}
