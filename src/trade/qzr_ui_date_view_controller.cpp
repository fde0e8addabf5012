/*
 * Hosts one date view below the title bar and keeps its query id equal to the page id. viewDidLoad
 * sets the title first, then LoadLayoutView makes the view, or only re-frames it on later runs.
 * The id may change before or after that: setNMsgType passes it to an existing view, and a new
 * view is given the current one.
 */
#include "trade/qzr_ui_date_view_controller.h"

#include <algorithm>
#include <vector>

#include "core/qzr_base_exten.h"
#include "framework/qzr_navigation.h"
#include "platform/ui/application.h"

namespace {

constexpr int32_t kDatePageTitleType = 1;

struct DatePageTitle {
  std::vector<int64_t> ids;
  const char* title;
};

const std::vector<DatePageTitle>& datePageTitles() {
  static const std::vector<DatePageTitle> table = {
      {{3826, 3962, 4010, 12383, 12841, 15302, 50128}, "历史成交"},
      {{3827, 12381}, "查询配号"},
      {{3828, 12382}, "资金明细"},
      {{3829, 3940, 12380, 15300}, "查询交割"},
      {{3939, 15219}, "资金流水"},
      {{3947, 15303}, "负债变动流水"},
      {{3963, 15301}, "对账单查询"},
      {{3965, 4020, 12840, 13848, 15305, 50072, 50137}, "历史委托"},
      {{3970, 15221}, "已平仓"},
      {{3974, 15304}, "资金流水历史"},
      {{4045}, "LOF历史委托"},
      {{4064}, "LOF历史成交"},
      {{4320, 12846}, "货币基金历史委托"},
      {{12385}, "查询历史委托"},
      {{15306}, "已偿还融资负债"},
      {{15307}, "已偿还融券负债"},
      {{15308}, "历史非交易过户委托"},
      {{50073}, "委托确认"},
  };
  return table;
}

}  // namespace

std::string QZRUIDateViewController::TitleForPage(int64_t id) {
  // Each id stands in one row only, so row order does not matter: 12383 is found in the first row
  // and gives 历史成交. An id put in two rows would take the earlier title.
  for (const auto& row : datePageTitles())
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return row.title;
  return "";
}

void QZRUIDateViewController::popDatePage() {
  auto nav = qzrCurrentNavigationController();
  if (nav) nav->popViewControllerAnimated(false);
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  // Tested after the pop, when the top page is the one being returned to; a null top page fails
  // the cast too and brings the bars back.
  if (nav && !dynamic_cast<QZRUIBaseViewController*>(nav->topViewController())) {
    nav->setNavigationBarHidden(false);
    qzrSetMenuBarHidden(false, true);
  }
}

void QZRUIDateViewController::setNMsgType(int64_t msgType) {
  vcType_ = msgType;
  QZRUIBaseViewController::setNMsgType(msgType);
  if (pDateView_) pDateView_->setVcType(msgType);
}

void QZRUIDateViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or("");
  if (title.empty()) title = TitleForPage(nMsgType());
  setNsTitle(title);
  onSetQzrTitleView(title, kDatePageTitleType);
  LoadLayoutView();
}

void QZRUIDateViewController::LoadLayoutView() {
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  // The height stops at 0 when the title bar reaches past the bounds; a 480 high view with the bar
  // ending at 64 leaves 416.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
  if (pDateView_) {
    pDateView_->setFrame(frame);
    return;
  }
  pDateView_ = qzrUIDateView::create(frame);
  pDateView_->setVcType(nMsgType());
  if (auto base = qzrBaseView()) base->addSubview(pDateView_);
  else view()->addSubview(pDateView_);
}

void QZRUIDateViewController::OnReturnBack() {
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  auto* nav = navigationController();
  if (!nav) return;
  nav->popViewControllerAnimated(false);
  if (!dynamic_cast<QZRUIBaseViewController*>(nav->topViewController())) {
    nav->setNavigationBarHidden(false);
    qzrSetMenuBarHidden(false, true);
  }
}

// No limit is kept here, so a call has an effect only once LoadLayoutView has made the date view.
void QZRUIDateViewController::SetMaxDate(std::optional<double> date) {
  if (pDateView_) pDateView_->setMaxDate(date);
}

void QZRUIDateViewController::SetMinDate(std::optional<double> date) {
  if (pDateView_) pDateView_->SetMinDate(date);
}
