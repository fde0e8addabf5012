/*
 * Lets the customer set how a held fund pays its dividend. Opening the fund list empties the form
 * and requests the funds; takeList stores them in ayFundData_ and offers matching entries, and
 * picking one copies its details into the labels through setSelectData. CheckInput and, after the
 * confirmation, OnSendFH take the fund's code from its label and the mode from selectedMode(). The
 * form is emptied when the answer to the setting arrives.
 */
#include "fund/qzr_ui_fund_fh_view.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/format.h"

namespace {

// A value of a fund's row, empty when absent.
std::string fhValue(const std::map<std::string, std::string>& fund, const char* key) {
  auto it = fund.find(key);
  return it == fund.end() ? std::string() : it->second;
}

}  // namespace

qzrUIFundFHView::qzrUIFundFHView() = default;
qzrUIFundFHView::~qzrUIFundFHView() = default;

bool qzrUIFundFHView::wealth() const { return nMsgType() == 18001 || nMsgType() == 18002; }

void qzrUIFundFHView::setFrame(gfx::Rect frame) {
  const std::optional<bool> made = SetFundFrame(frame, wealth() ? kWealthTableConfig : kTableConfig);
  // An empty result means there is no form to fill; true means it was just made, false that it was
  // there already.
  if (!made) return;
  if (*made && (ayType_.empty() || ayTypeData_.empty())) {
    ayType_ = {"现金分红", "份额分红"};
    ayTypeData_ = {"1", "0"};
  }
  // The modes again; a choice already made stays (a new layout does not drop it).
  const int64_t chosen = selectedMode();
  qzrTradeTable_->setComBoxData(ayType_, ayType_, chosen, kFundFHMode);
  if (chosen < 0) qzrTradeTable_->setComBoxText("", kFundFHMode);
}

// ---- requests

void qzrUIFundFHView::OnSendRequestData() {
  sys::Value fields = sys::Value::object();
  fields["Maxcount"] = "1000";
  fields["StartPos"] = "0";
  SendFundRequest(wealth() ? "355" : "137", std::move(fields));
}

void qzrUIFundFHView::setSelectData(int64_t index) {
  // The index counts ayFundData_, which takeList fills in step with the list's entries. A value
  // the server left out shows as empty text, so nothing of the fund picked before stays in the
  // labels.
  if (index < 0 || index >= static_cast<int64_t>(ayFundData_.size()) || !qzrTradeTable_) return;
  const auto& fund = ayFundData_[static_cast<std::size_t>(index)];
  qzrTradeTable_->setLabelText(fhValue(fund, "qzrFundCode"), kFundFHCode);
  qzrTradeTable_->setLabelText(fhValue(fund, "qzrPriceIndex"), kFundFHPrice);
  qzrTradeTable_->setLabelText(fhValue(fund, "qzrCurrentSet"), kFundFHCurrent);
}

int64_t qzrUIFundFHView::selectedMode() const {
  if (!qzrTradeTable_) return -1;
  const int64_t index = qzrTradeTable_->getComBoxSelctedIndex(kFundFHMode);
  // The smaller size is the bound since CheckInput reads ayType_ and OnSendFH reads ayTypeData_
  // with this index; with two entries in each, 0 and 1 pass and 2 gives -1.
  return index >= 0 && index < static_cast<int64_t>(std::min(ayType_.size(), ayTypeData_.size())) ? index : -1;
}

bool qzrUIFundFHView::CheckInput() {
  if (!qzrTradeTable_ || MoneyRequestBusy()) return false;
  const int64_t fund = qzrTradeTable_->getComBoxSelctedIndex(kFundFHList);
  if (fund < 0 || fund >= static_cast<int64_t>(ayFundData_.size())) {
    ShowFundMessage("基金代码错误！");
    return false;
  }
  const int64_t mode = selectedMode();
  if (mode < 0) return RefuseMissing(qzrTradeTable_.get(), kFundFHMode, "请选择分红方式");
  // The code sent is the label's. An empty label stops the form even when the list index is in
  // range, since ClearData empties the label but leaves ayFundData_ as it is.
  const std::string code = FundLabelText(kFundFHCode);
  if (code.empty()) {
    ShowFundMessage("基金公司代码有误，请刷新重试！");
    return false;
  }
  ShowFundConfirm(sys::sprintf("基金代码:%@\r\n分红方式:%@\r\n\r\n", code, ayType_[static_cast<std::size_t>(mode)]),
                  "分红设置", "确定", "取消");
  return true;
}

void qzrUIFundFHView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSendFH();
}

void qzrUIFundFHView::OnSendFH() {
  const std::string code = FundLabelText(kFundFHCode);
  const int64_t mode = selectedMode();
  // The choices may have gone since the confirmation (a list cleared): the form says which.
  if (code.empty()) return ShowFundMessage("基金公司代码有误，请刷新重试！");
  if (mode < 0) {
    RefuseMissing(qzrTradeTable_.get(), kFundFHMode, "请选择分红方式");
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["FUNDCODE"] = code;
  // The mode's place is not its code: entry 0, 现金分红, sends "1" and entry 1, 份额分红, sends "0".
  fields["FHTYPE"] = ayTypeData_[static_cast<std::size_t>(mode)];
  SendMoneyRequest(qzrMoneyKind::Fund, "142", std::move(fields));
}

// ---- answers

std::optional<uint64_t> qzrUIFundFHView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 142:
      ShowFundMessage(answer->GetErrorMessage().value_or(""));
      ClearData();
      break;
    case 137:
    case 355: takeList(*answer); break;
    default: break;
  }
  return 1;
}

void qzrUIFundFHView::takeList(qzrNewMSParse& answer) {
  const int code = FundIndexField(answer, "JJDMIndex");
  const int name = FundIndexField(answer, "JJMCIndex");
  const int current = FundIndexField(answer, "currentset");
  const int price = FundIndexField(answer, "PriceIndex");
  // Without a code column no row could be identified; the earlier list stays as it was.
  if (code < 0) return;
  const auto rows = answer.GetArrayByName("Grid");
  // Row 0 is not read as a fund, so a single row means no funds, and the server's own message is
  // shown.
  if (rows.size() == 1) {
    ShowFundMessage(answer.GetErrorMessage().value_or(""));
    return;
  }
  auto config = QZRCSystermConfig::existingShareClass();
  ayFundData_.clear();
  std::vector<std::string> entries;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (config && config->CheckValidRow(&row, static_cast<int64_t>(r), code, nMsgType(), true) == 0) continue;
    const std::string* codeCell = FundCell(row, code);
    const std::string* nameCell = FundCell(row, name);
    // Skipped rows leave no gap: if rows 1 and 3 pass and row 2 does not, row 3 becomes index 1 in
    // both ayFundData_ and entries, which setSelectData relies on.
    if (!codeCell || !nameCell || codeCell->empty()) continue;
    std::map<std::string, std::string> fund = {{"qzrFundCode", *codeCell}, {"qzrFundName", *nameCell}};
    // The setting and the price are optional; a missing cell leaves the key out, and fhValue later
    // gives empty text for it.
    if (const std::string* cell = FundCell(row, current)) fund["qzrCurrentSet"] = *cell;
    if (const std::string* cell = FundCell(row, price)) fund["qzrPriceIndex"] = *cell;
    ayFundData_.push_back(std::move(fund));
    entries.push_back(FundListEntry(*nameCell, *codeCell));
  }
  if (entries.empty()) {
    ShowFundMessage("查无相关数据!");
    return;
  }
  if (qzrTradeTable_) qzrTradeTable_->setComBoxData(entries, entries, -1, kFundFHList, true);
}

void qzrUIFundFHView::ClearData() {
  if (!qzrTradeTable_) return;
  for (int64_t tag : {kFundFHCode, kFundFHPrice, kFundFHCurrent}) qzrTradeTable_->setLabelText("", tag);
  qzrTradeTable_->setComBoxText("", kFundFHList);
  // The mode list shows nothing, so nothing stays chosen behind it.
  qzrTradeTable_->setComBoxData(ayType_, ayType_, -1, kFundFHMode);
  qzrTradeTable_->setComBoxText("", kFundFHMode);
}

// ---- controls

void qzrUIFundFHView::qzrDroplistViewBeginShowData(qzrUIDroplistView& list) {
  if (FundTagOf(list) != kFundFHList || !qzrTradeTable_) return;
  // ClearData blanks only the fund list's text; the call after it removes the entries too, so that
  // old funds are not offered while the new answer is awaited.
  ClearData();
  qzrTradeTable_->setComBoxData(std::nullopt, std::nullopt, -1, kFundFHList);
}

void qzrUIFundFHView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  if (FundTagOf(list) == kFundFHList) OnSendRequestData();
}

void qzrUIFundFHView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (FundTagOf(list) == kFundFHList) setSelectData(index);
}

// ---- buttons

void qzrUIFundFHView::OnButtonClick(qzrUIButton& button) { OnButton(FundTagOf(button)); }

void qzrUIFundFHView::OnButton(int64_t tag) {
  if (tag == kFundFHOk) {
    CheckInput();
  } else if (tag == kFundFHBack) {
    OnFundBack();
  }
}
