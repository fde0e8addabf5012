/*
 * Handles the redemption of a fund portfolio in two halves that pass work to each other. The view
 * sends the list request (25024) and hands its answer to the page; the page keeps the rows, picks
 * one, gives its member funds back to the view and has it ask for the holdings (625). Those fill
 * the grid, and its rows supply the batch text that is confirmed and then sent as 623. Two things
 * must come first: the members before the holdings request, and a 625 answer's quantity column
 * before a batch can be built.
 */
#include "fund/qzr_ui_fund_zhsh_view.h"

#include <algorithm>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_view_ext.h"
#include "fund/qzr_fund_base_trade_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"

namespace {

constexpr const char* kZHSHConfirmTitle = "组合赎回";

}  // namespace

// ---- the view

const sys::Value* qzrUIFundZHSHView::Members() const {
  // An array handed in wins, even an empty one; only a missing or non-array value falls back to
  // the base's list.
  if (ayFundCode_ && ayFundCode_->is_array()) return &*ayFundCode_;
  return qzrUIFundZHSGSearchView::Members();
}

void qzrUIFundZHSHView::OnRequestData() {
  setReqAction("25024");
  sys::Value request = sys::Value::object();
  request["MaxCount"] = std::to_string(nMaxCount());
  request["StartPos"] = std::to_string(nStartIndex());
  request["Reqno"] = nextReqno(kReqnoLimit);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("25024", request);
}

void qzrUIFundZHSHView::OnRequestFundList() {
  setReqAction("625");
  sys::Value request = sys::Value::object();
  request["MaxCount"] = std::to_string(nMaxCount());
  request["StartPos"] = std::to_string(nStartIndex());
  // With no member list the request still goes out, without this field.
  if (const sys::Value* members = Members()) request["CommBatchEntrustInfo"] = qzrFundPortfolioCodes(*members);
  request["Reqno"] = nextReqno(kReqnoLimit);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("625", request);
}

std::optional<uint64_t> qzrUIFundZHSHView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) {
  if (!answer) return 0;
  // The grid's own answers go to the list's rule (which takes each once).
  if (answer->GetAction() != 25024 && answer->GetAction() != 623 && answer->GetAction() != 625)
    return qzrUIFundZHSGSearchView::OnCommNotify(answer, event);
  // These three actions do not pass through the base handler, so acceptance and a session end are
  // tested here, before any of their fields is used.
  if (!AcceptAnswer(*answer) || TakeLoginEnd(*answer)) return 0;
  const int errorNo = answer->GetErrorNo();
  const std::string message = answer->GetErrorMessage().value_or("");
  switch (answer->GetAction()) {
    case 25024:
      // The portfolio rows belong to the page; when the delegate is gone or of another type, the
      // answer is dropped.
      if (auto page = std::dynamic_pointer_cast<qzrUIFundZHSHViewController>(delegate())) page->OnSetViewData(*answer);
      return 0;
    case 623:
      if (!message.empty()) showMessageBox(*this, message, 1, 0);
      else showMessageBox(*this, qzrFundGridLines(*answer), 1, 0);
      return 0;
    case 625:
      // The holdings fill the grid (the generic fill leaves 625 alone).
      if (errorNo < 0) showMessageBox(*this, message, 0, 0);
      else takeListAnswer(*answer);
      return 0;
    default: return qzrUIFundZHSGSearchView::OnCommNotify(answer, event);
  }
}

void qzrUIFundZHSHView::DealIndexData(qzrNewMSParse& answer) {
  if (answer.GetAction() != 625) return;
  const auto text = answer.GetByName("KYIndex");
  // A missing field resets the column to -1, which makes BatchText return an empty batch. Keeping
  // the old position would apply an earlier answer's layout to new rows.
  nKYIndex_ = text && !text->empty() ? sys::longLongValue(*text) : -1;
}

// Both columns must be known, or the result is empty, which OnZHSH takes as nothing to redeem. A
// row without a code is left out, while one without a quantity is kept.
std::string qzrUIFundZHSHView::BatchText() const {
  std::string batch;
  const auto& grid = pGridView();
  const int64_t code = columns().nStockCodeIndex;
  if (!grid || code < 0 || nKYIndex_ < 0) return batch;
  for (const auto& row : grid->ayData()) {
    // The row must reach the further of the two columns: with the code at 0 and the quantity at 5
    // it needs at least six cells.
    if (!row || static_cast<int64_t>(row->size()) <= std::max(code, nKYIndex_)) continue;
    const auto& codeCell = (*row)[static_cast<std::size_t>(code)];
    if (!codeCell || codeCell->text.empty()) continue;
    const auto& quantity = (*row)[static_cast<std::size_t>(nKYIndex_)];
    batch += codeCell->text + ",";
    batch += quantity && !quantity->text.empty() ? quantity->text + ";" : std::string(";");
  }
  return batch;
}

void qzrUIFundZHSHView::OnZHSH() {
  const std::string batch = BatchText();
  if (batch.empty()) {
    showMessageBox(*this, kEmptyBatch, 0, 0);
    return;
  }
  std::string text;
  for (const std::string& line : sys::split(batch, ";"))
    if (!line.empty()) text += line + "\r\n";
  // The batch goes along with the question unchanged, in the form SendBatch puts into the request;
  // the line breaks are for reading only.
  ConfirmBatch(text + "确认赎回?", kZHSHConfirmTitle, batch);
}

void qzrUIFundZHSHView::SendBatch(const std::string& entrust) {
  sys::Value request = sys::Value::object();
  request["CommBatchEntrustInfo"] = entrust;
  const auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  request["FundAccount"] = session ? session->nsFundAccount() : std::string();
  // Takes the money-request path instead of onSendDataAction, which the two queries use, so the
  // in-flight rule for orders covers redemptions too.
  SendMoneyRequest(qzrMoneyKind::Fund, "623", std::move(request));
}

// ---- the page

std::shared_ptr<qzrUIFundSearchView> qzrUIFundZHSHViewController::MakeGridView() {
  auto view = std::make_shared<qzrUIFundZHSHView>();
  // Members set on the page before its view exists are passed on here; a later setAyFundCode
  // changes the page's copy alone.
  if (ayFundCode_) view->setAyFundCode(ayFundCode_);
  return view;
}

std::shared_ptr<qzrUIFundZHSHView> qzrUIFundZHSHViewController::pZHSHView() const {
  return std::dynamic_pointer_cast<qzrUIFundZHSHView>(gridView_);
}

void qzrUIFundZHSHViewController::FormMade(qzrUIVCBaseView& form) {
  if (!names_.empty()) form.setComBoxData(names_, names_, nCurrentSelect_, kGroupTag);
}

bool qzrUIFundZHSHViewController::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  switch (sender->tag()) {
    case 6801:
      if (auto view = pZHSHView()) view->OnZHSH();
      return true;
    // Refreshing asks for the holdings of the current portfolio again, not for the portfolio list.
    case 6802: SetSelectData(nCurrentSelect_); return true;
    case 6808: return true;
    default: return QZRUIBaseViewController::OnToolbarMenuClick(sender);
  }
}

void qzrUIFundZHSHViewController::OnSetViewData(qzrNewMSParse& answer) {
  columns_.Read(answer);
  // The old rows go before the new ones are read, so after an answer without a usable list the
  // range checks refuse every selection.
  rows_.clear();
  names_.clear();
  auto list = qzrFundPortfolioRows(answer, columns_);
  if (!list) return;
  rows_ = std::move(list->rows);
  names_ = std::move(list->names);
  // The selected index survives a reload while it still exists; index 4 with a new list of three
  // rows falls back to 0.
  if (nCurrentSelect_ < 0 || nCurrentSelect_ >= static_cast<int64_t>(rows_.size())) nCurrentSelect_ = 0;
  if (pView_) pView_->setComBoxData(names_, names_, nCurrentSelect_, kGroupTag);
  SetSelectData(nCurrentSelect_);
}

void qzrUIFundZHSHViewController::SetSelectData(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(rows_.size()) || !pView_) return;
  nCurrentSelect_ = index;
  OnRequestFundData();
}

void qzrUIFundZHSHViewController::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (qzrFundBaseTradeView::FundTagOf(list) != kGroupTag) return;
  nCurrentSelect_ = index;
  SetSelectData(index);
}

void qzrUIFundZHSHViewController::OnRequestFundData() {
  auto view = pZHSHView();
  if (!view || nCurrentSelect_ < 0 || nCurrentSelect_ >= static_cast<int64_t>(rows_.size())) return;
  const auto text = qzrFundPortfolioCell(rows_[static_cast<std::size_t>(nCurrentSelect_)], columns_.nGroupStockIndex);
  if (!text) return;
  // The members must be set before the request, because OnRequestFundList reads them through
  // Members().
  view->setAyFundCode(qzrFundPortfolioMembers(*text));
  view->OnRequestFundList();
}

void qzrUIFundZHSHViewController::registerHooks() {
  using Page = qzrUIFundZHSHViewController;
  sys::Hooks::addBuiltin<Page>("qzrUIFundZHSHViewController", "setAyFundCode:", [](Page& page, const sys::Param& value) {
    // A parameter that holds no value leaves the page's members as they are.
    if (const sys::Value* v = value.asValue()) page.setAyFundCode(*v);
  });
}
