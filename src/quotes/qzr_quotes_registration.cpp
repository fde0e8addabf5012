// Everything the quotes library registers, in one place.
#include "quotes/qzr_quotes_registration.h"

#include <memory>
#include <mutex>
#include <string>

#include "chart_views/qzr_price_panel.h"
#include "chart_views/qzr_tech_view.h"
#include "chart_views/qzr_trend_view.h"
#include "framework/qzr_framework_registration.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"
#include "quotes/qzr_price_view.h"
#include "quotes/qzr_report_list_view.h"
#include "quotes/qzr_report_page.h"
#include "quotes/qzr_ui_fen_shi_view_controller_iphone.h"
#include "quotes/qzr_ui_his_trend_view_controller.h"
#include "quotes/qzr_ui_hq_hori_view_controller_iphone.h"
#include "quotes/qzr_ui_report_view_controller.h"
#include "quotes/qzr_ui_report_view_controller_iphone.h"
#include "quotes/qzr_ui_search_stock_view_controller.h"
#include "quotes/qzr_ui_trend_view_iphone.h"
#include "quotes/qzr_user_stock.h"
#include "quotes/qzr_user_stock_edit.h"

namespace {

// The object is only default-constructed here, so this suits types whose constructor does all the
// set-up. The report list is registered with its own lambda because its create() runs initdata()
// afterwards, which needs the shared pointer to exist already.
template <class T>
sys::ClassRegistry::Factory quotesFactoryOf() {
  return [] { return std::static_pointer_cast<sys::Object>(std::make_shared<T>()); };
}

void registerQuotesPageClasses() {
  auto& registry = sys::ClassRegistry::shared();
  // Both names are plain text that the compiler does not check against the type, so a renamed
  // class or parent has to be changed here by hand.
  registry.addBuiltin("qzrUserStockEditViewController", quotesFactoryOf<qzrUserStockEditViewController>(),
                      "QZRUIBaseViewController");
}

// A stepping answer for callers below the quote pages (the detail pages reach the list they
// came from by name): the texts of the cells, [name, type, code] or [name, code].
sys::Param quotesStepAnswer(const QZRGridRowPtr& cells) {
  // Starts as an empty array, so a null row (a list without a grid) and a row without cells both
  // answer with an empty list. The type is left out when the list has none for the row, so the
  // code is the last entry, not always the third.
  sys::Value texts = sys::Value::array();
  if (cells) {
    // A null cell becomes an empty text instead of being skipped, which keeps the name first and
    // the code last.
    for (const QZRGridDataPtr& cell : *cells) texts.push_back(cell ? cell->text : std::string());
  }
  return sys::Param::dictionary(texts);
}

// The price panel the trend chart makes by name.
void registerQuotesPriceView() {
  sys::ClassRegistry::shared().addBuiltin(
      kQzrPriceViewClass, [] { return std::static_pointer_cast<sys::Object>(qzrPriceView::create()); }, "qzrHqBaseView");
}

// The intraday chart that the order form and the tablet trade page put under their forms
// by name, with its price style and cursor; the K-line chart of the tablet trade page.
void registerQuotesTrendChart() {
  sys::ClassRegistry::shared().addBuiltin(
      "qzrTechView", [] { return std::static_pointer_cast<sys::Object>(qzrTechView::create(gfx::Rect())); },
      "qzrHqBaseView");
  sys::Hooks::addBuiltin<qzrTrendView>("qzrTrendView", "bTrendDrawCursor",
                                       [](qzrTrendView& chart) { return sys::Param(chart.bTrendDrawCursor()); });
  sys::ClassRegistry::shared().addBuiltin(
      "qzrTrendView", [] { return std::static_pointer_cast<sys::Object>(qzrTrendView::create(gfx::Rect())); },
      "qzrHqBaseView");
  // The style arrives as a general parameter and is narrowed to 32 bits before the chart gets it.
  sys::Hooks::addBuiltin<qzrTrendView>("qzrTrendView", "setQzrPriceStyle:", [](qzrTrendView& chart, const sys::Param& style) {
    chart.setQzrPriceStyle(static_cast<int32_t>(style.asInt()));
  });
}

void registerQuotesReportList() {
  using List = qzrReportListView;
  // Made with an empty frame; a later setFrame() resizes the grid and reads the request window
  // again, where a row count of 0 gives a window of 20.
  sys::ClassRegistry::shared().addBuiltin(
      "qzrReportListView", [] { return std::static_pointer_cast<sys::Object>(List::create(gfx::Rect())); },
      "qzrHqBaseView");
  // Not a plain read: on a tablet, stepping back or forward also selects the grid's current row
  // again.
  sys::Hooks::addBuiltin<List>("qzrReportListView", "qzrGetPreStock",
                               [](List& list) { return quotesStepAnswer(list.qzrGetPreStock()); });
  sys::Hooks::addBuiltin<List>("qzrReportListView", "qzrGetNextStock",
                               [](List& list) { return quotesStepAnswer(list.qzrGetNextStock()); });
  sys::Hooks::addBuiltin<List>("qzrReportListView", "qzrGetCurStock",
                               [](List& list) { return quotesStepAnswer(list.qzrGetCurStock()); });
  sys::Hooks::addBuiltin<List>("qzrReportListView", "qzrGetCurrent",
                               [](List& list) { return quotesStepAnswer(list.qzrGetCurrent()); });
}

}  // namespace

// The framework's registration stands outside the once guard, so it runs on every call and must
// bear repetition. The guarded part runs once even with several threads: latecomers wait until it
// has finished, and if it throws, the next call starts it again from the top.
void qzrRegisterQuotesClasses() {
  qzrRegisterFrameworkClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    sys::ClassRegistry::shared().noteRegisteredLibrary("qzr_quotes");
    registerQuotesPageClasses();
    registerQuotesReportList();
    registerQuotesPriceView();
    registerQuotesTrendChart();
    qzrRegisterReportPageClasses();
    qzrRegisterUserStockHooks();
    qzrRegisterTrendPageHooks();
    qzrRegisterHisTrendPageClass();
    qzrRegisterFenShiPageClass();
    qzrRegisterHQHoriPageClass();
    qzrRegisterTabletQuotePageClass();
    qzrRegisterSearchStockPageClasses();
    qzrRegisterReportPageStrip();
  });
}
