// The fund query list's tool-bar actions on the selected row: order, conversion, plan and
// setting pages of the row's fund through the hub, and the cancels of orders, money-fund
// orders and plans. A cancel is confirmed first; the request is built from the row as it
// was when the box was shown, so a list answer arriving meanwhile cannot change what OK
// cancels.
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_report_grid_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "fund/qzr_fund_base_trade_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "platform/sys/format.h"
#include "platform/sys/param.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/device.h"

namespace {

// These texts serve both the order cancel and the money-fund cancel; the plan cancel has its own
// wording in OnDTXH.
constexpr const char* kFundCancelTitle = "撤单提示";
constexpr const char* kFundCancelRefused = "该委托不可撤!";
constexpr const char* kFundCancelConfirm = "确定要对该委托进行撤单处理么?";

// The row dictionary's keys and the column each one reads.
int64_t fundRowKeyColumn(const qzrFundColumns& c, std::string_view key) {
  // Looks the key up in a table of member pointers and reads that column from the given set, so a
  // snapshot is read with the positions it was taken with. The comparison is case-sensitive:
  // "qzrSENDSN" and "qzrSendSN" are separate entries for the same column.
  struct KeyColumn {
    const char* key;
    int64_t qzrFundColumns::*column;
  };
  static constexpr KeyColumn table[] = {
      {"qzrJJDM", &qzrFundColumns::nStockCodeIndex},  {"qzrJJMC", &qzrFundColumns::nStockNameIndex},
      {"qzrJJGSDM", &qzrFundColumns::nJJGSDM},        {"qzrJJGSMC", &qzrFundColumns::nJJGSMC},
      {"qzrJJKY", &qzrFundColumns::nJJKYINDEX},       {"qzrExpDate", &qzrFundColumns::nExpDateIndex},
      {"qzrENTRUSTDATE", &qzrFundColumns::nDateIndex}, {"qzrSENDSN", &qzrFundColumns::nSendSNIndex},
      {"qzrSendSN", &qzrFundColumns::nSendSNIndex},   {"qzrSNO", &qzrFundColumns::nSNoIndex},
      {"qzrKKZQ", &qzrFundColumns::nKgzqIndex},       {"qzrKKRQ", &qzrFundColumns::nKgrqIndex},
      {"qzrBeginDate", &qzrFundColumns::nBeginDateIndex}, {"qzrEndDate", &qzrFundColumns::nEndDateIndex},
      {"qzrTZJE", &qzrFundColumns::nTZJEIndex},       {"qzrTZYT", &qzrFundColumns::nTZYTIndex},
      {"ProductType", &qzrFundColumns::nProductType},
  };
  for (const auto& entry : table)
    if (key == entry.key) return c.*entry.column;
  // An unknown key looks like an unannounced column: filled() finds nothing at -1, and the key is
  // left out of the dictionary.
  return -1;
}

// The dictionary of the keys whose column exists and whose cell has a text.
sys::Value fundRowDictionary(const qzrFundRowSnapshot& row, const std::vector<const char*>& keys) {
  // The receiving page has to test for each key, since a column missing or blank in the row leaves
  // no entry, not even an empty one.
  sys::Value dict = sys::Value::object();
  for (const char* key : keys)
    if (auto text = row.filled(fundRowKeyColumn(row.columns, key))) dict[key] = *text;
  return dict;
}

// Sets a field when the column exists and its cell has a text.
void fundSetFilled(sys::Value& request, const char* name, const qzrFundRowSnapshot& row, int64_t column) {
  // A missing column leaves the request without the field. Callers that must send a field even
  // when blank assign it directly with value_or("").
  if (auto text = row.filled(column)) request[name] = *text;
}

// The second parameter defaults to an integer 0, not to an empty Param.
void fundHub(int64_t msg, const sys::Param& w, const sys::Param& l = sys::Param(int64_t{0})) {
  qzrPageHub::OnMsg(msg, w, l);
}

}  // namespace

// ---- the current row

std::optional<qzrFundRowSnapshot> qzrUIFundSearchView::CurrentRow(bool curStock) {
  if (!pGridView_) return std::nullopt;
  const QZRGridRowPtr row = curStock ? pGridView_->qzrGetCurStock() : pGridView_->qzrGetCurrent();
  if (!row) return std::nullopt;
  // The row and the current column positions are copied together. A later answer may announce
  // other positions and replaces columns_, but the snapshot still reads its cells with the ones
  // they belong to.
  return qzrFundRowSnapshot{*row, columns_};
}

// Both ids share the money-fund cancel path, on the question (checkWithDraw) and on the
// confirmation (onBoxButton); the two must agree, or a confirmed row would go out as the wrong
// request.
bool qzrUIFundSearchView::isMoneyFundPage() const { return nMsgType() == 12806 || nMsgType() == 50005; }

// ---- tool-bar buttons

bool qzrUIFundSearchView::OnToolbarMenuClick(ui::View* sender) {
  // A null sender gets tag 0, which matches no case and returns false.
  const long tag = sender ? sender->tag() : 0;
  switch (tag) {
    case 6801: return openSettingPage();
    case 6802: OnRequestData(); return true;
    case 6807: checkWithDraw(); return true;
    case 6808: return OnDetail(pGridView_.get(), aytitle_);
    case 6809:
      // On a tablet the button turns a whole page, on other devices it steps to the previous
      // entry. Both this case and the next one return false, so the page's own handling runs as
      // well.
      if (ui::isPad()) qzrGridView_pageBackAtPage(pGridView_.get(), pGridView_ ? pGridView_->nCurPage() : 0);
      else OnGridPreStock(pGridView_.get(), aytitle_);
      return false;
    case 6810:
      if (ui::isPad()) qzrGridView_pageNextAtPage(pGridView_.get(), pGridView_ ? pGridView_->nCurPage() : 0);
      else OnGridNextStock(pGridView_.get(), aytitle_);
      return false;
    case 6812: openDividendPage(); return true;
    case 6813: OnDTXH(true); return true;
    case 4001:
    // Both tags open page 4001, whereas the group below passes its own tag on as the message.
    case 12710: openOrderPage(4001); return true;
    case 4002:
    case 4003:
    case 12712:
    case 50123:
    case 50124: openOrderPage(tag); return true;
    case 4021:
    // Tag 12714 is mapped to 4021 here, while the two dictionary groups below forward the tag that
    // was tapped.
    case 12714: openRowDictionaryPage(4021, false, {"qzrJJDM", "qzrJJGSDM", "qzrJJKY"}); return true;
    case 4024:
    case 4039:
      openRowDictionaryPage(tag, true,
                            {"qzrJJDM", "qzrJJMC", "qzrENTRUSTDATE", "qzrSENDSN", "qzrSNO", "qzrJJGSMC", "qzrJJGSDM",
                             "qzrKKZQ", "qzrKKRQ", "qzrBeginDate", "qzrEndDate", "qzrTZJE", "qzrTZYT"});
      return true;
    case 4058:
    // Needs no selected row: the page opens with an empty parameter.
    case 12740: fundHub(tag, sys::Param()); return true;
    case 4060:
    case 12741:
      openRowDictionaryPage(tag, true,
                            {"qzrJJDM", "qzrJJMC", "qzrJJGSMC", "qzrJJGSDM", "qzrKKZQ", "qzrKKRQ", "qzrBeginDate",
                             "qzrEndDate", "qzrTZJE", "qzrTZYT", "qzrSendSN", "ProductType"});
      return true;
    default: return false;
  }
}

bool qzrUIFundSearchView::openSettingPage() {
  const auto row = CurrentRow(true);
  // Returning false hands the tap to the page's own handling, so a missing row or an empty fund
  // code does not swallow it.
  if (!row || row->cells.empty() || !row->filled(columns_.nStockCodeIndex)) return false;
  // Both columns must lie inside the row, but the name itself may be blank; the dictionary then
  // just lacks that key.
  const bool named = row->cell(columns_.nStockCodeIndex) && row->cell(columns_.nStockNameIndex);
  // Page 12842 leads to 12844 and 12843 to 12845. On any other page a row with a fund code counts
  // as handled, though nothing is opened.
  if (nMsgType() == 12842) {
    if (!named) return false;
    fundHub(12844, sys::Param::dictionary(
                       fundRowDictionary(*row, {"qzrJJDM", "qzrJJMC", "qzrExpDate", "qzrJJGSDM"})));
  } else if (nMsgType() == 12843) {
    if (!named) return false;
    fundHub(12845, sys::Param::dictionary(fundRowDictionary(*row, {"qzrJJDM", "qzrJJMC"})));
  }
  return true;
}

void qzrUIFundSearchView::openDividendPage() {
  const auto row = CurrentRow(false);
  if (!row || row->cells.empty()) return;
  const auto code = row->cell(columns_.nStockCodeIndex);
  // Only a missing code column stops here; a blank code is still passed on.
  if (!code) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(*code);
  if (columns_.nStockNameIndex >= 0 && columns_.nStockNameIndex < static_cast<int64_t>(row->cells.size()))
    stock->setStockName(row->cell(columns_.nStockNameIndex).value_or(""));
  // The current setting travels as the second parameter, as text when its column is in the row and
  // as an empty Param when it is not.
  const auto setting = row->cell(columns_.nCURRENTSET);
  fundHub(4035, sys::Param(stock), setting ? sys::Param(*setting) : sys::Param());
}

void qzrUIFundSearchView::openOrderPage(int64_t msg) {
  const auto row = CurrentRow(false);
  // A row of fewer than two cells is not taken as an order, even if its code column could be read.
  if (!row || row->cells.size() < 2 || !row->cell(columns_.nStockCodeIndex)) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(sys::sprintf("%@", row->cell(columns_.nStockCodeIndex).value_or("")));
  fundHub(msg, sys::Param(stock));
}

void qzrUIFundSearchView::openRowDictionaryPage(int64_t msg, bool curStock, const std::vector<const char*>& keys) {
  const auto row = CurrentRow(curStock);
  // Stricter than openOrderPage: the fund code must have a text, not just a column.
  if (!row || row->cells.empty() || !row->filled(columns_.nStockCodeIndex)) return;
  fundHub(msg, sys::Param::dictionary(fundRowDictionary(*row, keys)));
}

// ---- order cancel

void qzrUIFundSearchView::checkWithDraw() {
  auto row = CurrentRow(false);
  if (!row || row->cells.empty()) return;
  // Money-fund pages branch off before the contract check, because checkHBJJ makes its own and
  // asks for more columns.
  if (isMoneyFundPage()) {
    onHBJJWithDraw(false);
    return;
  }
  const auto contract = row->cell(columns_.nCONTACTINDEX);
  if (!contract) return;
  // A list without the flag column may be cancelled; with the column, any text but "是" is refused.
  // So no column goes on, while "否" and a blank cell both stop with the box.
  if (auto flag = row->cell(columns_.nDrawIndex); flag && *flag != "是") {
    showMessageBox(*this, kFundCancelRefused, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), kFundCancelTitle);
    return;
  }
  // A blank contract number ends silently, without a box, after the flag has been judged.
  if (contract->empty()) return;
  confirmCancel(std::move(*row), kFundCancelConfirm, kFundCancelTitle, kWithDrawTag);
}

void qzrUIFundSearchView::OnWithDraw() {
  // Taken before the checks below, so the stored row is used up even when one of them ends the
  // call.
  auto row = takePending(kWithDrawTag, false);
  if (!pGridView_) return;
  if (!row || row->cells.empty() || !row->cell(row->columns.nStockCodeIndex) ||
      row->cell(row->columns.nStockCodeIndex)->empty()) {
    showMessageBox(*this, "无可撤单委托！", 0, 0);
    return;
  }
  // Looser than the question in checkWithDraw: only "否" refuses here. That matters for a direct
  // call with nothing pending, where the current row has not been through that check.
  if (auto flag = row->cell(row->columns.nDrawIndex); flag && *flag == "否") {
    showMessageBox(*this, "该委托不可撤单！", 0, 0);
    return;
  }
  sendWithDraw(*row);
}

void qzrUIFundSearchView::sendWithDraw(const qzrFundRowSnapshot& row) {
  // Columns come from the snapshot, not from columns_, which may by now describe a newer answer.
  const qzrFundColumns& c = row.columns;
  sys::Value request = sys::Value::object();
  std::string action = "141";
  // The page id picks both the fields and the action: 19051 sends 576 without a fund code, 19103
  // sends 537 keyed by serial number, and the rest send 141 with the contract number. Each of
  // these actions is in the list of cancel answers, which is what reloads the list.
  if (nMsgType() == 19051) {
    fundSetFilled(request, "BankIndent", row, c.bankindex);
    fundSetFilled(request, "MONEYTYPE", row, c.currencycodeindex);
    fundSetFilled(request, "Balance", row, c.balanceindex);
    fundSetFilled(request, "DealDate", row, c.nDateIndex);
    action = "576";
  } else if (nMsgType() == 19103) {
    request["FUNDCODE"] = row.cell(c.nStockCodeIndex).value_or("");
    fundSetFilled(request, "JJDJGSDM", row, c.nJJGSDM);
    fundSetFilled(request, "INITDATE", row, c.nInitDateIndex);
    fundSetFilled(request, "SERIALNO", row, c.nSerialNoIndex);
    action = "537";
  } else {
    request["FUNDCODE"] = row.cell(c.nStockCodeIndex).value_or("");
    fundSetFilled(request, "ContactID", row, c.nCONTACTINDEX);
    fundSetFilled(request, "ENTRUSTDATE", row, c.nDateIndex);
  }
  SendMoneyRequest(qzrMoneyKind::FundCancel, action, std::move(request));
}

// ---- money-fund cancel

bool qzrUIFundSearchView::checkHBJJ(const qzrFundRowSnapshot& row) {
  const qzrFundColumns& c = row.columns;
  // The contract, both account columns and the fund code must be in the row. Only the contract is
  // then required to have a text; the others may be blank.
  if (row.cells.empty() || !row.cell(c.nCONTACTINDEX) || !row.cell(c.nFundAccountIndex) ||
      !row.cell(c.nAccountTypeIndex) || !row.cell(c.nStockCodeIndex))
    return false;
  if (auto flag = row.cell(c.nDrawIndex); flag && *flag != "是") {
    showMessageBox(*this, kFundCancelRefused, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), kFundCancelTitle);
    return false;
  }
  return !row.cell(c.nCONTACTINDEX)->empty();
}

void qzrUIFundSearchView::onHBJJWithDraw(bool send) {
  auto row = send ? takePending(kWithDrawTag, false) : CurrentRow(false);
  // The check runs on the question and again on the send. The second run covers a send with
  // nothing pending, when the row is the current one and was never checked.
  if (!row || !checkHBJJ(*row)) return;
  if (send) sendHBJJ(*row);
  else confirmCancel(std::move(*row), kFundCancelConfirm, kFundCancelTitle, kWithDrawTag);
}

void qzrUIFundSearchView::sendHBJJ(const qzrFundRowSnapshot& row) {
  const qzrFundColumns& c = row.columns;
  sys::Value request = sys::Value::object();
  request["FUNDCODE"] = row.cell(c.nStockCodeIndex).value_or("");
  fundSetFilled(request, "ContactID", row, c.nCONTACTINDEX);
  fundSetFilled(request, "ENTRUSTDATE", row, c.nDateIndex);
  // These two fields set this request apart from the ordinary order cancel, and they are why
  // checkHBJJ insists on both account columns.
  fundSetFilled(request, "FundAccount", row, c.nFundAccountIndex);
  fundSetFilled(request, "WTAccountType", row, c.nAccountTypeIndex);
  SendMoneyRequest(qzrMoneyKind::FundCancel, "592", std::move(request));
}

// ---- plan cancel

std::optional<qzrFundRowSnapshot> qzrUIFundSearchView::checkPlan(std::optional<qzrFundRowSnapshot> row) {
  // The size test guards against a one-cell row, which may have a text in its code column and
  // still be no plan.
  const bool usable = row && !row->cells.empty() && row->cells.size() > 1 && row->filled(row->columns.nStockCodeIndex);
  if (!usable) {
    showMessageBox(*this, "无可销户委托！", 0, 0);
    return std::nullopt;
  }
  // As in OnWithDraw only "否" refuses; a missing flag column or any other text goes on.
  if (auto flag = row->cell(row->columns.nDrawIndex); flag && *flag == "否") {
    showMessageBox(*this, "该委托不可销户！", 0, 0);
    return std::nullopt;
  }
  return row;
}

void qzrUIFundSearchView::OnDTXH(bool ask) {
  // The question checks the current row; the confirmation checks the stored one, or the current
  // row when nothing is pending.
  auto row = checkPlan(ask ? CurrentRow(false) : takePending(kPlanCancelTag, false));
  if (!row) return;
  if (!ask) {
    sendPlanCancel(*row);
    return;
  }
  // The text is put together before the row is moved into confirmCancel; afterwards the row must
  // not be read.
  const std::string code = row->cell(row->columns.nStockCodeIndex).value_or("");
  const std::string serial = row->filled(row->columns.nSendSNIndex).value_or("");
  const std::string text = sys::sprintf("基金代码:%@\r\n申请编号:%@\r\n是否同意发出请求？", code, serial);
  confirmCancel(std::move(*row), text, "销户信息确认", kPlanCancelTag);
}

void qzrUIFundSearchView::sendPlanCancel(const qzrFundRowSnapshot& row) {
  const qzrFundColumns& c = row.columns;
  sys::Value request = sys::Value::object();
  // Fund code, account, both serial fields and the date are sent even when blank; the last two
  // fields appear only when the row has a text for them.
  request["FUNDCODE"] = row.cell(c.nStockCodeIndex).value_or("");
  auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  // Without a login session the account goes out as an empty string.
  request["FUNDACCOUNT"] = session ? session->nsFundAccount() : std::string();
  request["SENDSN"] = row.filled(c.nSendSNIndex).value_or("");
  request["SNO"] = row.filled(c.nSNoIndex).value_or("");
  request["ENTRUSTDATE"] = row.cell(c.nDateIndex).value_or("");
  fundSetFilled(request, "JJDJGSDM", row, c.nJJGSDM);
  fundSetFilled(request, "ProductType", row, c.nProductType);
  SendMoneyRequest(qzrMoneyKind::FundCancel, "552", std::move(request));
}

// ---- confirmations

void qzrUIFundSearchView::confirmCancel(qzrFundRowSnapshot row, const std::string& text, const std::string& title,
                                        int32_t tag) {
  // While a money request is running no box is shown, and a row already waiting for its answer is
  // not replaced.
  if (MoneyRequestBusy()) return;
  // Row and tag are stored before the box is shown, so a button answer finds them in place.
  pending_ = std::move(row);
  pendingTag_ = tag;
  ShowMoneyConfirm(qzrMoneyKind::FundCancel, text, tag, title, "", "");
}

std::optional<qzrFundRowSnapshot> qzrUIFundSearchView::takePending(int32_t tag, bool curStock) {
  std::optional<qzrFundRowSnapshot> row;
  // The row is handed out only to the kind of cancel it was stored for, so an order's row cannot
  // end up in a plan cancel.
  if (pending_ && pendingTag_ == tag) row = std::move(pending_);
  // Cleared whatever the tag, so one confirmation serves for one cancel.
  pending_.reset();
  pendingTag_ = 0;
  // With no matching stored row the grid's current row is used, which lets OnWithDraw be called
  // without a box.
  return row ? row : CurrentRow(curStock);
}

void qzrUIFundSearchView::onBoxButton(int64_t tag, int64_t index) {
  // Index 0 is the confirming button. Any other drops the stored row, so a later direct cancel
  // does not pick up one the user declined.
  if (index != 0) {
    if (tag == pendingTag_) pending_.reset();
    return;
  }
  if (tag == kWithDrawTag) {
    if (isMoneyFundPage()) onHBJJWithDraw(true);
    else OnWithDraw();
  } else if (tag == kPlanCancelTag) {
    // The flag reads the other way round from onHBJJWithDraw: false sends here, while true sends
    // there.
    OnDTXH(false);
  } else if (tag == kRiskLevelTag) {
    // No row is involved: the risk-level box only leads back from the page.
    qzrFundBaseTradeView::OnFundBack();
  }
}

void qzrUIFundSearchView::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  onBoxButton(box.tag(), index);
}

void qzrUIFundSearchView::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  // A tablet shows the boxes as system alerts: the plan cancel is confirmed there too, and the
  // risk level's OK closes the page there as well (else a tablet's 4048 page stays empty).
  if (alert.tag() == kWithDrawTag || alert.tag() == kPlanCancelTag || alert.tag() == kRiskLevelTag)
    onBoxButton(alert.tag(), index);
}
