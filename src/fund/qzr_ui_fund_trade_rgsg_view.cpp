/*
 * Runs one form whose captions, words and request numbers come from the record that kind() finds
 * for the page ID. A six-character code goes through DealWithStockCode to OnRefresh, and the
 * answer returns through OnCommNotify to takeInformation, which uses it only while it agrees with
 * CurStockCode_. CheckInput judges the editors and opens the confirmation; OnConfirmed then lets
 * OnSendBuySell send the order. takeInformation also stores the fund's risk level with its code,
 * and CheckInput uses that level only if the code in the editor is the same, so the information
 * must have arrived first.
 */
#include "fund/qzr_ui_fund_trade_rgsg_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "fund/qzr_fund_amount.h"
#include "fund/qzr_fund_kinds.h"
#include "fund/qzr_fund_suitability.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/utf8.h"
#include "platform/ui/control.h"
#include "trade/qzr_trade_input_rules.h"

namespace {

constexpr std::size_t kFundCodeLength = 6;

// Counts UTF-16 units, not bytes: two Chinese characters take six bytes in UTF-8 but count as 2
// here, so they do not pass for a six-character code.
std::size_t rgsgLength(const std::string& text) { return sys::utf16Length(text); }

// A row with no cells at all also counts as empty, since all_of is true for an empty range.
bool rgsgRowEmpty(const std::vector<std::string>& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& cell) { return cell.empty(); });
}

// Levels are compared as the form reads them, within 0.00001.
bool rgsgLevelIs(double level, double value) { return std::fabs(level - value) < 0.00001; }

}  // namespace

qzrUIFundTradeRGSGView::qzrUIFundTradeRGSGView() = default;
qzrUIFundTradeRGSGView::~qzrUIFundTradeRGSGView() = default;

// Callers treat the result as possibly null: setFrame, OnSendRequest and OnSendBuySell stop,
// CheckInput falls back to default words, and OnRefresh sends 145.
const qzrFundRGSGKind* qzrUIFundTradeRGSGView::kind() const { return qzrFundRGSGKindOf(nMsgType()); }

bool qzrUIFundTradeRGSGView::riskBrand() const {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->strMainTitle() == kRiskBrand;
}

// ---- layout

void qzrUIFundTradeRGSGView::setFrame(gfx::Rect frame) {
  const std::optional<bool> made = SetFundFrame(frame, isFullWidth_ ? kTableConfigFull : kTableConfig);
  // Both an empty result and false stop here. The steps below blank the amount editor, so running
  // them on a mere resize would wipe what the user had typed.
  if (!made || !*made) return;
  const qzrFundRGSGKind* k = kind();
  if (!k) return;
  if (k->redemption) {
    qzrTradeTable_->SetImageHidenFlag("QZRJJJZ", false);
    qzrTradeTable_->SetImageHidenFlag("QZRJJState", false);
    qzrTradeTable_->OnRefreshTableView();
  }
  qzrTradeTable_->setLabelText(k->listCaption, kFundRGSGListCaption);
  qzrTradeTable_->setLabelText(k->amountCaption, kFundRGSGAmountCaption);
  qzrTradeTable_->setEditorText("", std::string(k->amountHolder), kFundRGSGAmount, false);
  qzrTradeTable_->setComBoxPlaceholder(k->listHolder, kFundRGSGList);
  // A kind without this caption leaves the label as the table already shows it.
  if (k->usableCaption) qzrTradeTable_->setLabelText(k->usableCaption, kFundRGSGUsableCaption);
}

// ---- the code

void qzrUIFundTradeRGSGView::SetDefaultData() {
  if (qzrTradeTable_) qzrTradeTable_->setEditorText(CurStockCode_, std::nullopt, kFundRGSGCode, false);
  DealWithStockCode(CurStockCode_);
}

// Stores and shows the code but makes no request itself. A code under six characters is ignored
// and the former one stays.
void qzrUIFundTradeRGSGView::setStockCode(const std::string& code) {
  if (rgsgLength(code) < kFundCodeLength) return;
  CurStockCode_ = code;
  if (qzrTradeTable_) qzrTradeTable_->setEditorText(code, std::nullopt, kFundRGSGCode, false);
}

// No value means the current code is used again. Exactly six characters ask for the fund, an empty
// code clears the form, and any other length, such as 4, is stored without a request.
void qzrUIFundTradeRGSGView::DealWithStockCode(const std::optional<std::string>& code) {
  if (code) CurStockCode_ = *code;
  if (rgsgLength(CurStockCode_) == kFundCodeLength) {
    OnRefresh();
  } else if (CurStockCode_.empty()) {
    ClearData();
  }
}

void qzrUIFundTradeRGSGView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (FundTagOf(control) != kFundRGSGCode) return;
  // An unfinished code empties CurStockCode_, so a late answer naming the former fund no longer
  // matches in takeInformation. ClearDataEx is used because ClearData would also empty the editor
  // being typed in: at "00012" the labels go blank, at "000123" the fund is asked for.
  if (rgsgLength(text) != kFundCodeLength) {
    CurStockCode_.clear();
    ClearDataEx();
  } else if (text != CurStockCode_) {
    CurStockCode_ = text;
    ClearDataEx();
  }
  if (rgsgLength(CurStockCode_) == kFundCodeLength) DealWithStockCode(text);
}

void qzrUIFundTradeRGSGView::inputFieldDidChangeValue(ui::View& field) {
  if (FundTagOf(field) == kFundRGSGCode) DealWithStockCode(FundValueOf(field));
}

// Takes the text at any length and relies on OnRefresh to drop short codes. Unlike
// DealWithStockCode, an empty text does not clear the form.
void qzrUIFundTradeRGSGView::DealWithSysTextField(ui::View& field) {
  if (FundTagOf(field) != kFundRGSGCode) return;
  CurStockCode_ = FundValueOf(field);
  OnRefresh();
}

// ---- the drop list

void qzrUIFundTradeRGSGView::qzrDroplistViewBeginShowData(qzrUIDroplistView& list) {
  if (FundTagOf(list) == kFundRGSGList) ClearData();
}

// Only asks; the entries reach the list later, when takeList handles the answer.
void qzrUIFundTradeRGSGView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  if (FundTagOf(list) == kFundRGSGList) OnSendRequest();
}

void qzrUIFundTradeRGSGView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t) {
  if (FundTagOf(list) != kFundRGSGList) return;
  // Copied before ClearData, which blanks the list's text and the code editor. For the same reason
  // the picked code is written to the editor after the clearing, not before.
  const std::string chosen = list.text();
  if (chosen.empty()) return;
  ClearData();
  if (auto code = FundCodeOfEntry(chosen); code && qzrTradeTable_)
    qzrTradeTable_->setEditorText(*code, std::nullopt, kFundRGSGCode);
}

// ---- requests

void qzrUIFundTradeRGSGView::OnRefresh() {
  if (rgsgLength(CurStockCode_) < kFundCodeLength) return;
  const qzrFundRGSGKind* k = kind();
  if (k && k->wealth) {
    auto config = QZRCSystermConfig::existingShareClass();
    // Without a configuration object the product check is skipped and the request still goes out.
    if (config && !config->IsFundCode(CurStockCode_)) {
      ShowFundMessage("请输入正确的青岚理财产品代码");
      return;
    }
  }
  sys::Value fields = sys::Value::object();
  fields["FUNDCODE"] = CurStockCode_;
  fields["StartPos"] = "0";
  fields["Maxcount"] = "100";
  // The action number matters again in takeInformation, which reads shares from a 666 answer and
  // usable money from a 145 answer.
  SendFundRequest(k && k->redemption ? "666" : "145", std::move(fields), kWideReqnoLimit);
}

void qzrUIFundTradeRGSGView::ShowMoneyFiguresNotKnown() { ShowNotKnown(qzrTradeTable_.get(), {kFundRGSGUsable}); }

void qzrUIFundTradeRGSGView::OnSendRequest() {
  const qzrFundRGSGKind* k = kind();
  if (!k) return;
  sys::Value fields = sys::Value::object();
  fields["StartPos"] = "0";
  fields["MaxCount"] = "2000";
  SendFundRequest(k->listAction, std::move(fields));
}

void qzrUIFundTradeRGSGView::fundCustomerInqireLevel() {
  // Once takeCustomerRisk has stored a non-empty level, later calls send nothing; neither
  // ClearData nor ClearDataEx resets it.
  if (!riskBrand() || !KHFXJB_.empty()) return;
  sys::Value fields = sys::Value::object();
  if (auto user = qzrUserData::existingShareClass(); user && !user->nsDBPLoginToken().empty())
    fields["Token"] = user->nsDBPLoginToken();
  SendFundRequest("189", std::move(fields), kWideReqnoLimit);
}

// Returns true when the confirmation has been shown, not when an order was sent. Each failed check
// shows its own message, except a busy money request, which returns silently.
bool qzrUIFundTradeRGSGView::CheckInput() {
  if (MoneyRequestBusy()) return false;
  const std::string code = FundEditorText(kFundRGSGCode);
  if (code.empty()) {
    ShowFundMessage("请输入基金代码！");
    return false;
  }
  const std::string amount = FundEditorText(kFundRGSGAmount);
  if (amount.empty()) {
    ShowFundMessage("请输入金额！");
    return false;
  }
  const qzrFundRGSGKind* k = kind();
  const std::string verb = k ? k->verb : "认购";
  const std::string caption = k ? k->amountCaption : "委托金额";
  // With the verb "认购" this reads "认购金额输入不正确，请重新输入!". The minimum check shows it directly, and the
  // input rules receive it as one of their texts.
  const std::string wrong = sys::sprintf("%@金额输入不正确，请重新输入!", verb);
  if (!qzrFundAmountReachesMinimum(amount)) {
    ShowFundMessage(wrong);
    return false;
  }
  if (auto fault = qzrInputMessage(qzrInputKind::Money, amount, caption, wrong)) {
    ShowFundMessage(*fault);
    return false;
  }
  if (k && !k->redemption) {
    // A level counts only for the code it came with. If the information was for "000001" and the
    // editor now holds "000002", the gate gets no value; the same code whose answer named no level
    // gives an empty string instead. Redemptions skip the gate.
    const auto level = code == suitabilityCode_ ? std::optional<std::string>(suitabilityLevel_) : std::nullopt;
    if (auto refusal = qzrFundSuitabilityRefusal(level, verb)) {
      ShowFundMessage(*refusal);
      return false;
    }
  }
  // The five places are filled in argument order: code, name, amount caption, amount, verb. With
  // "委托金额" and 1000 the third line reads "委托金额:1000".
  const std::string text = sys::sprintf("基金代码:%@\r\n基金名称:%@\r\n%@:%@\r\n\r\n确认%@该基金？\r\n\r\n", code,
                                        FundLabelText(kFundRGSGName), caption, amount, verb);
  ShowFundConfirm(text, verb, verb, "取消");
  return true;
}

void qzrUIFundTradeRGSGView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSendBuySell();
}

void qzrUIFundTradeRGSGView::OnSendBuySell() {
  const qzrFundRGSGKind* k = kind();
  // The editors are read afresh after the confirmation, so an amount or code emptied in the
  // meantime stops the order.
  const std::string amount = FundEditorText(kFundRGSGAmount);
  const std::string code = FundEditorText(kFundRGSGCode);
  if (!k || amount.empty() || code.empty()) return;
  sys::Value fields = sys::Value::object();
  fields["Price"] = amount;
  fields["Money"] = amount;
  fields["FUNDCODE"] = code;
  // The company code comes from takeInformation; the field is left out while none has been found.
  if (!nsJJGSCode_.empty()) fields["JJDJGSDM"] = nsJJGSCode_;
  SendMoneyRequest(qzrMoneyKind::Fund, k->orderAction, std::move(fields));
}

// ---- answers

std::optional<uint64_t> qzrUIFundTradeRGSGView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // Returns 0 for an answer this form does not take and 1 for one it does, even when the switch
  // has no case for its action.
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 139:
    case 140:
    case 144:
      ShowFundMessage(answer->GetErrorMessage().value_or(""));
      // With the editors emptied, CheckInput refuses another order until code and amount are
      // entered again.
      ClearData();
      break;
    case 145:
    case 666:
      takeInformation(*answer);
      break;
    case 189:
      if (riskBrand()) takeCustomerRisk(*answer);
      break;
    case 137:
    case 353:
    case 354:
    case 664:
    case 665:
      takeList(*answer);
      break;
    default: break;
  }
  return 1;
}

void qzrUIFundTradeRGSGView::takeInformation(qzrNewMSParse& answer) {
  const int state = FundIndexField(answer, "JJSTATEINDEX");
  const int name = FundIndexField(answer, "JJMCINDEX");
  const int way = FundIndexField(answer, "JJSFFSINDEX");
  const int price = FundIndexField(answer, "PRICEINDEX");
  const int code = FundIndexField(answer, "JJDMINDEX");
  const int company = FundIndexField(answer, "JJGSDM");
  // One known column is enough to go on, because each cell below is used only if it is found.
  if (state < 0 && name < 0 && way < 0 && price < 0 && code < 0 && company < 0) return;
  const auto rows = answer.GetArrayByName("Grid");
  // An answer that names another code in any row belongs to another request: nothing of it
  // is used.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::string* cell = FundCell(rows[r], code);
    if (cell && *cell != CurStockCode_) return;
  }
  if (!qzrTradeTable_) return;
  // The fund's risk level for the suitability gate (the brand's own reading is below).
  suitabilityCode_ = CurStockCode_;
  // Emptied before the search so that a fund without a level does not inherit the previous fund's.
  // The loop then stops at the first non-empty level.
  suitabilityLevel_.clear();
  const int risk = FundIndexField(answer, "RiskLevelIndex");
  for (std::size_t r = 1; r < rows.size() && suitabilityLevel_.empty(); ++r)
    if (const std::string* cell = FundCell(rows[r], risk)) suitabilityLevel_ = *cell;
  // Later rows overwrite earlier ones, so the last row that has a given cell decides what is
  // shown.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (const std::string* cell = FundCell(row, state)) qzrTradeTable_->setLabelText(*cell, kFundRGSGState);
    if (const std::string* cell = FundCell(row, name)) qzrTradeTable_->setLabelText(*cell, kFundRGSGName);
    if (const std::string* cell = FundCell(row, price)) qzrTradeTable_->setLabelText(*cell, kFundRGSGPrice);
    if (const std::string* cell = FundCell(row, company)) nsJJGSCode_ = *cell;
  }
  const bool shares = answer.GetAction() == 666;
  // Also replaces the not-known mark set by ShowMoneyFiguresNotKnown. A missing field shows as
  // blank.
  qzrTradeTable_->setLabelText(answer.GetByName(shares ? "StockNum" : "Usable").value_or(""), kFundRGSGUsable);
  // The name is read back from the label, which an earlier answer may have filled. takeList ends
  // the same way, so the list's text is restored whichever answer comes second.
  const std::string fundName = FundLabelText(kFundRGSGName);
  const std::string typed = FundEditorText(kFundRGSGCode);
  if (!fundName.empty() && rgsgLength(typed) == kFundCodeLength)
    qzrTradeTable_->setComBoxText(FundListEntry(typed, fundName), kFundRGSGList);
  if (answer.GetAction() == 145 && riskBrand()) takeFundRisk(answer);
}

void qzrUIFundTradeRGSGView::takeFundRisk(qzrNewMSParse& answer) {
  const int column = FundIndexField(answer, "RiskLevelIndex");
  const auto rows = answer.GetArrayByName("Grid");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // Only the first non-empty row is judged: it gives the level or the message, and then the
    // method returns. A cell "3" gives RiskLevel_ "3" and nRiskLevel_ 3; text that is no number
    // gives 0.
    if (rgsgRowEmpty(rows[r])) continue;
    if (const std::string* cell = FundCell(rows[r], column)) {
      RiskLevel_ = *cell;
      nRiskLevel_ = std::strtof(cell->c_str(), nullptr);
    } else {
      ShowFundMessage("无法获取基金风险等级 ");
    }
    return;
  }
  // Reached only when no row had content; the message then appears only if the column itself is
  // missing.
  if (column < 0) ShowFundMessage("无法获取基金风险等级 ");
}

void qzrUIFundTradeRGSGView::takeCustomerRisk(qzrNewMSParse& answer) {
  const int column = FundIndexField(answer, "KHFXJBIndex");
  const auto rows = answer.GetArrayByName("Grid");
  // Unlike takeFundRisk this does not stop at the first filled row: a later level replaces an
  // earlier one, and each filled row without the cell shows the message.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (rgsgRowEmpty(rows[r])) continue;
    if (const std::string* cell = FundCell(rows[r], column)) {
      KHFXJB_ = *cell;
      nKHFXJB_ = std::strtof(cell->c_str(), nullptr);
    } else {
      ShowFundMessage("无法获取客户风险评估 ");
    }
  }
}

void qzrUIFundTradeRGSGView::takeList(qzrNewMSParse& answer) {
  const int code = FundIndexField(answer, "JJDMIndex");
  const int name = FundIndexField(answer, "JJMCIndex");
  const int company = FundIndexField(answer, "JJGSDM");
  if (code < 0) return;
  const auto rows = answer.GetArrayByName("Grid");
  // A grid with row 0 alone shows the server's own text and keeps the former list. A grid whose
  // rows are all rejected ends in the fixed message below, after ayFundData_ has been emptied.
  if (rows.size() == 1) {
    ShowFundMessage(answer.GetErrorMessage().value_or(""));
    return;
  }
  auto config = QZRCSystermConfig::existingShareClass();
  ayFundData_.clear();
  std::vector<std::string> entries;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (rgsgRowEmpty(row)) continue;
    const std::string* codeCell = FundCell(row, code);
    const std::string* nameCell = FundCell(row, name);
    // If the name column is absent, the fund is kept with an empty name; if the column exists but
    // this row lacks the cell, the row is dropped.
    if (!codeCell || codeCell->empty() || (name >= 0 && !nameCell)) continue;
    // The row is put to CheckValidRow only when it has a company cell and a configuration exists;
    // otherwise it is accepted.
    if (FundCell(row, company) && config &&
        !config->CheckValidRow(&row, static_cast<int64_t>(r), code, nMsgType(), true))
      continue;
    const std::string fundName = nameCell ? *nameCell : std::string();
    // Both lists grow together, so the same index means the same fund in ayFundData_ and in the
    // drop list's entries.
    ayFundData_.push_back({{"qzrJJCode", *codeCell}, {"qzrJJName", fundName}});
    entries.push_back(FundListEntry(*codeCell, fundName));
  }
  if (entries.empty()) {
    ShowFundMessage("查无相关数据!");
    return;
  }
  if (!qzrTradeTable_) return;
  qzrTradeTable_->setComBoxData(entries, entries, -1, kFundRGSGList, true);
  const std::string fundName = FundLabelText(kFundRGSGName);
  const std::string typed = FundEditorText(kFundRGSGCode);
  if (!fundName.empty() && rgsgLength(typed) == kFundCodeLength)
    qzrTradeTable_->setComBoxText(FundListEntry(typed, fundName), kFundRGSGList);
}

// ---- clearing

void qzrUIFundTradeRGSGView::ClearData() {
  if (qzrTradeTable_) {
    qzrTradeTable_->setEditorText("", std::nullopt, kFundRGSGAmount, false);
    // An empty editor is not set again. A change to empty text can lead back here through
    // inputFieldDidChangeValue and DealWithStockCode, and this test ends that round.
    if (!FundEditorText(kFundRGSGCode).empty()) qzrTradeTable_->setEditorText("", std::nullopt, kFundRGSGCode);
  }
  CurStockCode_.clear();
  if (qzrTradeTable_) qzrTradeTable_->setComBoxText("", kFundRGSGList);
}

// Forgets the stored risk level even when there is no table, then blanks the fund's labels. The
// editors and CurStockCode_ are left alone, so it can run while a code is being typed.
void qzrUIFundTradeRGSGView::ClearDataEx() {
  suitabilityCode_.clear();
  suitabilityLevel_.clear();
  if (!qzrTradeTable_) return;
  for (int64_t tag : {kFundRGSGName, kFundRGSGState, kFundRGSGPrice, kFundRGSGUsable, kFundRGSGSpare})
    qzrTradeTable_->setLabelText("", tag);
}

// ---- buttons

void qzrUIFundTradeRGSGView::OnButtonClick(qzrUIButton& button) { OnButton(FundTagOf(button)); }

void qzrUIFundTradeRGSGView::OnButton(int64_t tag) {
  if (tag == kFundRGSGOk) {
    // The result is not needed, as the order goes on from OnConfirmed.
    CheckInput();
  } else if (tag == kFundRGSGBack) {
    OnFundBack();
  }
}

// ---- risk

bool qzrUIFundTradeRGSGView::fundRisk(double fundLevel, double customerLevel) {
  // Level 4 suits every fund, 3 refuses fund level 4, and 2 refuses 3 and 4. So a fund at 3 gives
  // false for customer 3 and true for customer 2.
  auto fundIs = [fundLevel](double v) { return rgsgLevelIs(fundLevel, v); };
  if (rgsgLevelIs(customerLevel, 4)) return false;
  if (rgsgLevelIs(customerLevel, 3)) return fundIs(4);
  if (rgsgLevelIs(customerLevel, 2)) return fundIs(3) || fundIs(4);
  // The two lowest levels name what they accept, so an unlisted fund level such as 2.5 is
  // unsuitable for them, while customer levels 2 and 3 let it pass.
  if (rgsgLevelIs(customerLevel, 1)) return !(fundIs(0) || fundIs(1) || fundIs(5));
  if (rgsgLevelIs(customerLevel, 0)) return !fundIs(0);
  // A customer level outside 0 to 4, such as the initial -1, counts as unsuitable for every fund.
  return true;
}
