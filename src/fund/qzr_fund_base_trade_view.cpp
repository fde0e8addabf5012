/*
 * Gives the fund forms their common parts: numbered requests, answer filtering, message and
 * confirmation boxes, grid lookups, control access and form layout. SetFundFrame creates
 * qzrTradeTable_, which the text getters and the tool bar's confirm button then use; until that
 * has happened the getters return empty text and the button returns false. For answers,
 * FundIndexField turns a field into a column number and FundCell reads that column with bounds
 * checks, so a missing column ends as "nothing" and not as a wrong cell.
 */
#include "fund/qzr_fund_base_trade_view.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_control_contract.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

// The definitions' row of order buttons (确定 and 返回).
constexpr const char* kFundOrderRow = "QZRXD";

}  // namespace

int64_t qzrFundBaseTradeView::SendFundRequest(const std::string& action, sys::Value fields, uint16_t limit) {
  // Writes Reqno into the form's own copy of the fields, replacing a Reqno the caller may have put
  // there.
  fields["Reqno"] = nextReqno(limit);
  return qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields);
}

bool qzrFundBaseTradeView::TakeFundAnswer(qzrNewMSParse& answer) {
  // Folds every verdict other than Take into false. A caller that must tell an outdated answer
  // from a failed one has to use TakeAnswer itself, as qzrFundFxVC does.
  return TakeAnswer(answer) == qzrTradeAnswer::Take;
}

void qzrFundBaseTradeView::ShowFundMessage(const std::string& text) {
  if (!text.empty()) showMessageBox(*this, text, 0, 0);
}

void qzrFundBaseTradeView::ShowFundConfirm(const std::string& text, const std::string& title, const std::string& ok,
                                           const std::string& cancel) {
  ShowMoneyConfirm(qzrMoneyKind::Fund, text, kConfirmTag, title, ok, cancel);
}

void qzrFundBaseTradeView::OnFundBack() {
  auto nav = qzrCurrentNavigationController();
  if (!nav) return;
  nav->popViewControllerAnimated(false);
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  // Read after the pop, so the test looks at the page being returned to and not at the one just
  // closed.
  if (dynamic_cast<QZRUIBaseViewController*>(nav->topViewController())) return;
  nav->setNavigationBarHidden(false);
  qzrSetMenuBarHidden(false, true);
}

int qzrFundBaseTradeView::FundIndexField(qzrNewMSParse& answer, std::string_view name) {
  const std::string text = answer.GetByName(name).value_or(std::string());
  // -1 keeps a missing field apart from column 0, which is a valid column; FundCell turns -1 into
  // nullptr.
  return text.empty() ? -1 : sys::intValue(text);
}

const std::string* qzrFundBaseTradeView::FundCell(const std::vector<std::string>& row, int column) {
  // The sign is tested before the cast because -1 as a size_t would become a huge number. A row of
  // 3 cells accepts columns 0 to 2.
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return nullptr;
  return &row[static_cast<std::size_t>(column)];
}

std::optional<std::string> qzrFundBaseTradeView::FundUsableMoney(qzrNewMSParse& answer) {
  const auto rows = answer.GetArrayByName("Grid");
  const int usable = FundIndexField(answer, "usableindex");
  const int currency = FundIndexField(answer, "currencyindex");
  // Both columns and at least two rows are required before any row is searched. The loop still
  // starts at the first row, which is passed over unless its currency cell reads exactly 人民币.
  if (rows.size() < 2 || usable < 0 || currency < 0) return std::nullopt;
  for (const auto& row : rows) {
    const std::string* money = FundCell(row, usable);
    const std::string* kind = FundCell(row, currency);
    if (money && kind && *kind == "人民币") return *money;
  }
  return std::nullopt;
}

std::string qzrFundBaseTradeView::FundListEntry(const std::string& code, const std::string& name) {
  return sys::sprintf("%@(%@)", code, name);
}

std::optional<std::string> qzrFundBaseTradeView::FundCodeOfEntry(const std::string& entry) {
  // The first "(" splits the entry, so brackets inside the name do no harm: "123(A(B))" gives
  // "123". An entry starting with "(" has position 0 and gives nothing, so an empty code is never
  // returned.
  const std::size_t paren = entry.find('(');
  if (paren == std::string::npos || paren < 1) return std::nullopt;
  return entry.substr(0, paren);
}

int64_t qzrFundBaseTradeView::FundTagOf(ui::View& control) {
  auto* tagged = dynamic_cast<qzrUIBaseViewDelegate*>(&control);
  return tagged && !tagged->qzrtagcode().empty() ? sys::intValue(tagged->qzrtagcode()) : control.tag();
}

std::string qzrFundBaseTradeView::FundValueOf(ui::View& control) {
  auto* valued = dynamic_cast<qzrUIBaseViewDelegate*>(&control);
  return valued ? valued->getqzrUIBaseViewValue() : std::string();
}

std::string qzrFundBaseTradeView::FundEditorText(int64_t tag) const {
  return qzrTradeTable_ ? qzrTradeTable_->GetEidtorText(tag).value_or("") : std::string();
}

std::string qzrFundBaseTradeView::FundLabelText(int64_t tag) const {
  return qzrTradeTable_ ? qzrTradeTable_->GetLabelText(tag).value_or("") : std::string();
}

std::optional<bool> qzrFundBaseTradeView::SetFundFrame(gfx::Rect frame, const std::string& tableConfig,
                                                       bool wholeBounds, double widthShare) {
  if (frame.isEmpty() || frame.isNull()) return std::nullopt;
  // The base frame has to be set first, because bounds() below is read from it.
  qzrBaseTradeView::setFrame(frame);
  const bool bar = !wholeBounds && pTradeToolBar() && !pTradeToolBar()->isHidden();
  const gfx::Rect b = bounds();
  const double width = b.size.width * std::clamp(widthShare, 0.0, 1.0);
  // The form is centred by halving the width left over: bounds 1000 wide with a share of 0.6 give
  // a width of 600 at x 200. The height is floored at 0 for a view shorter than the tool bar.
  const gfx::Rect formFrame((b.size.width - width) / 2, 0, width,
                            std::max(0.0, b.size.height - (bar ? kTradeToolBarHeight : 0)));
  const bool made = !qzrTradeTable_;
  if (made) {
    qzrTradeTable_ = qzrUIVCBaseView::create(formFrame);
    // The form gets only a weak reference to this view, so the two do not keep each other alive.
    qzrTradeTable_->setQzrDelegate(weak_from_this());
    qzrTradeTable_->setTableConfig(tableConfig);
    // On a tablet whose trade tool bar confirms, the definition's own row of 确定 and 返回
    // would be a second row of the same buttons.
    HideOrderRowForToolBar(*qzrTradeTable_, kFundOrderRow);
    addSubview(qzrTradeTable_);
  } else {
    qzrTradeTable_->setFrame(formFrame);
  }
  // A form just added lies above earlier subviews and would cover the tool bar, so the bar is
  // raised again on each pass.
  if (pTradeToolBar()) bringSubviewToFront(pTradeToolBar().get());
  return made;
}

bool qzrFundBaseTradeView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  const int64_t tag = sender->tag();
  if (tag == 6801) return qzrTradeTable_ ? CheckInput() : false;
  // Tags 6802 and 6803 are taken only by forms that opt in through FundRefreshAndClear; otherwise
  // they fall through to the base class.
  if (FundRefreshAndClear() && tag == 6802) {
    OnRefresh();
    return true;
  }
  if (FundRefreshAndClear() && tag == 6803) {
    ClearData();
    return true;
  }
  return qzrBaseTradeView::OnToolbarMenuClick(sender);
}
