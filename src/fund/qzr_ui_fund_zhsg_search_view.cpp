/*
 * Asks for a portfolio's members, extends the answered grid with weight and amount, and runs the
 * account check, account opening and batch purchase. The flag nOpenAccountFlag_ picks the request:
 * on the purchase page 620 goes out until AccountsExist sets it, then 624. A purchase runs from
 * OnZHSG through BatchOf and ConfirmBatch to a box, and only its OK reaches SendBatch. The batch
 * text waits in pendingBatch_ meanwhile. Amounts are kept as whole cents, so the lines and the
 * total agree.
 */
#include "fund/qzr_ui_fund_zhsg_search_view.h"

#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_report_grid_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_view_ext.h"
#include "fund/qzr_fund_portfolio.h"
#include "fund/qzr_ui_fund_zhsg_search_vc.h"
#include "platform/sys/value_text.h"
#include "platform/ui/alert_view.h"

namespace {

constexpr const char* kZHSGConfirmTitle = "组合申购";
// The requests numbered 1 .. 65535 (the purchase); the others wrap after 65534.
constexpr uint16_t kZHSGWideReqnoLimit = 65535;

}  // namespace

// ---- requests

std::string qzrUIFundZHSGSearchView::GetReqAction(int64_t pageId) {
  return pageId == kBuyID && nOpenAccountFlag_ != 1 ? "620" : "624";
}

void qzrUIFundZHSGSearchView::OnRequestData() {
  const std::string action = GetReqAction(nMsgType());
  setReqAction(action);
  sys::Value request = sys::Value::object();
  request["MaxCount"] = std::to_string(nMaxCount());
  request["StartPos"] = std::to_string(nStartIndex());
  // With an order but no member list the field is sent empty; without an order it is left out.
  if (ayFundCode_) {
    const sys::Value* members = Members();
    request["CommBatchEntrustInfo"] = members ? qzrFundPortfolioCodes(*members) : std::string();
  }
  request["Reqno"] = nextReqno(kReqnoLimit);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, request);
}

const sys::Value* qzrUIFundZHSGSearchView::Members() const {
  return ayFundCode_ ? qzrFundPortfolioMemberList(&*ayFundCode_) : nullptr;
}

// ---- answers

void qzrUIFundZHSGSearchView::OnDealOtherData(qzrNewMSParse& answer) {
  switch (answer.GetAction()) {
    case 620:
      nErrorNO_ = answer.GetErrorNo();
      // Error number 0 means that no account is missing, so the view goes straight on to the
      // member list.
      if (nErrorNO_ == 0) AccountsExist();
      break;
    case 621:
      if (ShowBatchAnswer(answer, 0)) AccountsExist();
      break;
    case 622: ShowBatchAnswer(answer, 0); break;
    case 624:
      nErrorNO_ = answer.GetErrorNo();
      takeListAnswer(answer);
      break;
    default: break;
  }
}

void qzrUIFundZHSGSearchView::AccountsExist() {
  if (auto page = std::dynamic_pointer_cast<qzrUIFundZHSGSearchViewController>(delegate())) page->setOpenAccountFlag(1);
  // Set before OnRequestData, since GetReqAction reads it: with 1 the next request is 624 instead
  // of another 620. The 624 answer does not come back here, so the sequence ends.
  nOpenAccountFlag_ = 1;
  OnRequestData();
}

bool qzrUIFundZHSGSearchView::ShowBatchAnswer(qzrNewMSParse& answer, int32_t boxType) {
  const std::string message = answer.GetErrorMessage().value_or("");
  if (!message.empty()) {
    showMessageBox(*this, message, boxType, 0);
    return true;
  }
  showMessageBox(*this, qzrFundGridLines(answer), 1, 0);
  return false;
}

void qzrUIFundZHSGSearchView::AddColumns(qzrNewMSParse& answer, std::vector<QZRGridRowPtr>& rows,
                                         std::vector<QZRGridDataTitlePtr>& titles) {
  if (answer.GetAction() != 624 || !ayFundCode_ || ayFundCode_->empty()) return;
  const sys::Value* members = Members();
  // Members and rows are paired by position alone, so differing counts add no columns rather than
  // put a weight beside the wrong fund.
  if (!members || members->size() != rows.size() || rows.empty()) return;
  bool titled = false;
  // Titles that already hold the weight column are left alone, so the pair is not appended twice;
  // the cells are still added to the rows.
  for (const auto& title : titles) titled |= title && title->text == kWeightTitle;
  if (!titled) {
    for (const char* text : {kWeightTitle, kAmountTitle}) {
      auto title = QZRGridDataTitle::make(text);
      if (!titles.empty() && titles.front()) {
        title->textColor = titles.front()->textColor;
        title->skinColour = titles.front()->skinColour;
      }
      titles.push_back(std::move(title));
    }
  }
  const std::string total = sys::dictText(*ayFundCode_, kFundZHVolume);
  // An order without a total, as the members button sends it, is split as "0"; if no split can be
  // made, each amount is shown from 0 cents.
  const auto cents = qzrFundPortfolioAmounts(total.empty() ? "0" : total, *members);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string weight = sys::dictTextOrInteger((*members)[i], kFundZHWeight);
    const std::string amount = qzrFundCentsText(cents ? (*cents)[i] : 0);
    for (const std::string& text : {weight, amount}) {
      auto cell = std::make_shared<QZRGridData>();
      cell->text = text;
      // The new cell takes the colours of the row's last cell. The amount cell thus copies the
      // weight cell just added, and both match the original row.
      if (!rows[i]->empty() && rows[i]->back()) {
        cell->textColor = rows[i]->back()->textColor;
        cell->skinColour = rows[i]->back()->skinColour;
      }
      rows[i]->push_back(std::move(cell));
    }
  }
}

// ---- the batch purchase

std::optional<qzrUIFundZHSGSearchView::Batch> qzrUIFundZHSGSearchView::BatchOf(const sys::Value& order) {
  const sys::Value* members = qzrFundPortfolioMemberList(&order);
  if (!members || members->empty()) return std::nullopt;
  const std::string total = sys::dictText(order, kFundZHVolume);
  const auto cents = qzrFundPortfolioAmounts(total.empty() ? "0" : total, *members);
  // Without a valid split there is no batch at all, so no partial order can be confirmed.
  if (!cents) return std::nullopt;
  Batch batch;
  batch.confirm = "组合名称:" + sys::dictText(order, kFundZHGroupName) + "\r\n";
  int64_t sum = 0;
  for (std::size_t i = 0; i < cents->size(); ++i) {
    const std::string code = sys::dictText((*members)[i], kFundZHCode);
    const std::string amount = qzrFundCentsText((*cents)[i]);
    batch.entrust += code + "," + amount + ";";
    batch.confirm += code + ":" + amount + "\r\n";
    // The total adds up the same cents that the lines show, not the typed amount: 6000 and 4000
    // cents give 10000.
    sum += (*cents)[i];
  }
  batch.confirm += "合计:" + qzrFundCentsText(sum) + "\r\n确认申购?";
  return batch;
}

void qzrUIFundZHSGSearchView::OnZHSG() {
  if (!ayFundCode_ || ayFundCode_->empty() || nErrorNO_ == 0) return;
  const auto& grid = pGridView();
  if (!grid || grid->ayData().empty()) return;
  const int64_t code = columns().nStockCodeIndex;
  if (code < 0) return;
  // One row that is missing, has fewer than two cells or does not reach the code column stops the
  // whole purchase. The grid serves only as this check; the codes and amounts sent come from the
  // order.
  for (const auto& row : grid->ayData())
    if (!row || row->size() < 2 || static_cast<int64_t>(row->size()) <= code) return;
  auto batch = BatchOf(*ayFundCode_);
  if (!batch) return;
  ConfirmBatch(batch->confirm, kZHSGConfirmTitle, std::move(batch->entrust));
}

void qzrUIFundZHSGSearchView::ConfirmBatch(const std::string& text, const std::string& title, std::string entrust) {
  // Checked before pendingBatch_ is written, so a call made while a money request is busy cannot
  // replace the batch that is waiting.
  if (MoneyRequestBusy()) return;
  // Stored before the box is shown. The confirmed text is sent as it stands here, even if the
  // order is changed while the box is open.
  pendingBatch_ = std::move(entrust);
  ShowMoneyConfirm(qzrMoneyKind::Fund, text, kBatchConfirmTag, title, "", "");
}

void qzrUIFundZHSGSearchView::SendBatch(const std::string& entrust) {
  sys::Value request = sys::Value::object();
  request["CommBatchEntrustInfo"] = entrust;
  SendMoneyRequest(qzrMoneyKind::Fund, "622", std::move(request), kZHSGWideReqnoLimit);
}

void qzrUIFundZHSGSearchView::OnBatchBox(int64_t tag, int64_t index) {
  auto batch = std::move(pendingBatch_);
  // Moving from an optional leaves it engaged, so it is reset explicitly. Any button uses the
  // batch up: a cancel drops it, and a second callback finds nothing to send.
  pendingBatch_.reset();
  if (tag == kBatchConfirmTag && index == 0 && batch) SendBatch(*batch);
}

void qzrUIFundZHSGSearchView::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  // The confirmation may answer through this callback or the alert one below; both send its tag to
  // OnBatchBox and leave other boxes to the base.
  if (box.tag() == kBatchConfirmTag) OnBatchBox(box.tag(), index);
  else qzrUIFundSearchView::QZRUIMessageBox_clickedButtonAtIndex(box, index);
}

void qzrUIFundZHSGSearchView::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (alert.tag() == kBatchConfirmTag) OnBatchBox(alert.tag(), index);
  else qzrUIFundSearchView::clickedButtonAtIndex(alert, index);
}

// ---- account opening

void qzrUIFundZHSGSearchView::OnOpenAccount() {
  const auto& grid = pGridView();
  const int64_t company = columns().nJJGSDM;
  if (!grid || grid->ayData().empty() || nErrorNO_ == 0 || company < 0) return;
  std::string title;
  for (const auto& row : grid->ayData()) {
    // Short rows and blank cells are skipped. Each company is put in with a leading separator, so
    // A and B become ";A;B", and repeated companies stay repeated.
    if (!row || static_cast<int64_t>(row->size()) <= company) continue;
    const auto& cell = (*row)[static_cast<std::size_t>(company)];
    if (cell && !cell->text.empty()) title += ";" + cell->text;
  }
  sys::Value request = sys::Value::object();
  request["MaxCount"] = std::to_string(nMaxCount());
  request["StartPos"] = std::to_string(nStartIndex());
  request["Title"] = title;
  request["Reqno"] = nextReqno(kReqnoLimit);
  const auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  // Without a login session the fund account is sent as an empty string.
  request["FUNDACCOUNT"] = session ? session->nsFundAccount() : std::string();
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("621", request);
}
