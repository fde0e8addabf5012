/*
 * Collects a regular investment plan and sends it as a new plan or a change. A complete fund code
 * starts a chain: OnRefresh asks for the fund, TakeFund shows its name and company, lets Prefill
 * copy in a matching plan, and then asks for the usable money. nsCompanyCode_ is emptied with each
 * fund request, filled from its answer and sent with the plan. CheckFields guards both the
 * confirmation and the sending, and OnSend takes the values from the controls at that moment.
 */
#include "fund/qzr_ui_fund_dtkh_view.h"

#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_notification_names.h"
#include "fund/qzr_fund_amount.h"
#include "platform/sys/clock.h"
#include "platform/sys/date.h"
#include "platform/sys/format.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/device.h"
#include "trade/qzr_trade_input_rules.h"

namespace {

constexpr std::size_t kDTCodeLength = 6;
constexpr double kDTOneDay = 86400;
constexpr const char* kDTWeekly = "每周";
constexpr const char* kDTMonthly = "每月";

// The form's fixed zone decides which day it is, whatever zone the device is set to.
std::string dtDate(double seconds) {
  return sys::formatDate(qzrUIVCBaseView::kDateFormat, seconds, qzrUIVCBaseView::kTimeZone);
}

}  // namespace

qzrUIFundDTKHView::qzrUIFundDTKHView() = default;
qzrUIFundDTKHView::~qzrUIFundDTKHView() = default;

std::vector<std::string> qzrUIFundDTKHView::DaysOfCycle(int64_t cycle) {
  const int last = cycle != 0 ? 7 : 31;
  std::vector<std::string> days;
  for (int d = 1; d <= last; ++d) days.push_back(std::to_string(d));
  return days;
}

std::string qzrUIFundDTKHView::Today() { return dtDate(sys::Clock::now()); }
// Adds a day to the time before formatting, so month ends come out right: 20240131 is followed by
// 20240201.
std::string qzrUIFundDTKHView::Tomorrow() { return dtDate(sys::Clock::now() + kDTOneDay); }

// The plan dictionary has to be in place before this runs, because the state of the code field is
// read from it.
void qzrUIFundDTKHView::setFrame(gfx::Rect frame) {
  // The form ends above the tablet tool bar, whose 确定 sends it.
  SetFundFrame(frame, kTableConfig, false, ui::isPad() ? kPadWidthShare : 1.0);
  // The fund of a plan chosen in a list stays that fund; a form opened without one (a link)
  // takes the code the customer types.
  if (qzrTradeTable_) qzrTradeTable_->setEditorEnable(PlanText("qzrJJDM").empty(), kFundDTCode);
}

// Filling the list puts it back to index 0, so a particular day has to be written after this call.
void qzrUIFundDTKHView::SetDays(std::vector<std::string> days) {
  ayZqData_ = std::move(days);
  if (qzrTradeTable_) qzrTradeTable_->setComBoxData(ayZqData_, ayZqData_, 0, kFundDTDay);
}

void qzrUIFundDTKHView::SetDefaultData() {
  if (!qzrTradeTable_) return;
  if (!CurStockCode_.empty()) {
    qzrTradeTable_->setEditorText(CurStockCode_, std::nullopt, kFundDTCode, false);
    // A code of any length is shown, but only one of exactly six characters is asked for.
    if (sys::utf16Length(CurStockCode_) == kDTCodeLength) OnRefresh();
  }
  int64_t cycle = qzrTradeTable_->getComBoxSelctedIndex(kFundDTCycle);
  // A negative index means nothing is chosen yet; it falls back to 0, monthly, with the days 1 to
  // 31.
  if (cycle < 0) cycle = 0;
  SetDays(DaysOfCycle(cycle));
  // Writes the index back so that the cycle shown and the day list agree after the fallback.
  if (auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(qzrTradeTable_->getComBoxViewWith(kFundDTCycle)))
    list->setSelectindex(cycle);
  qzrTradeTable_->setComBoxText(Today(), kFundDTBegin);
  qzrTradeTable_->setComBoxText(Tomorrow(), kFundDTEnd);
}

// ---- requests

void qzrUIFundDTKHView::OnRefresh() {
  if (sys::utf16Length(CurStockCode_) < kDTCodeLength) return;
  // Emptied before asking, so that the previous fund's company code cannot go out with the new
  // fund code.
  nsCompanyCode_.clear();
  sys::Value fields = sys::Value::object();
  fields["FUNDCODE"] = CurStockCode_;
  fields["StartPos"] = "0";
  fields["Maxcount"] = "1";
  SendFundRequest("616", std::move(fields), kWideReqnoLimit);
}

void qzrUIFundDTKHView::OnQueryFund() {
  sys::Value fields = sys::Value::object();
  fields["StartPos"] = "0";
  fields["Maxcount"] = "100";
  SendFundRequest("132", std::move(fields), kWideReqnoLimit);
}

bool qzrUIFundDTKHView::CheckFields() {
  // Five characters or fewer are refused, counted in UTF-16 units.
  if (sys::utf16Length(FundEditorText(kFundDTCode)) <= kDTCodeLength - 1) {
    ShowFundMessage("基金代码输入不正确，请重新输入!");
    return false;
  }
  // Exact decimals: 0.009 stays below the smallest amount of 0.01.
  const std::string amount = FundEditorText(kFundDTAmount);
  if (!qzrFundAmountReachesMinimum(amount)) {
    ShowFundMessage("金额输入不正确，请重新输入!");
    return false;
  }
  if (auto fault = qzrInputMessage(qzrInputKind::Money, amount, "定投金额", "金额输入不正确，请重新输入!")) {
    ShowFundMessage(*fault);
    return false;
  }
  return true;
}

// The result tells whether the tap was handled, not whether the input passed; it is false only
// without a table.
bool qzrUIFundDTKHView::CheckInput() {
  if (!qzrTradeTable_) return false;
  if (MoneyRequestBusy()) return true;
  // Whatever the check shows, the tool-bar tap is handled here.
  if (!CheckFields()) return true;
  const auto& t = *qzrTradeTable_;
  const std::string text = sys::sprintf(
      "基金代码:%@\r\n基金公司:%@\r\n基金名称:%@\r\n扣款周期:%@\r\n扣款日期:%@\r\n开始日期:%@\r\n结束日期:%@\r\n定投金额:%@\r\n 确认定投？",
      FundEditorText(kFundDTCode), FundLabelText(kFundDTCompany), FundLabelText(kFundDTName),
      t.getComBoxText(kFundDTCycle), t.getComBoxText(kFundDTDay), t.getComBoxText(kFundDTBegin),
      t.getComBoxText(kFundDTEnd), FundEditorText(kFundDTAmount));
  ShowFundConfirm(text, "基金定投", "定投", "取消");
  return true;
}

void qzrUIFundDTKHView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSend();
}

void qzrUIFundDTKHView::OnSend() {
  // The fields are checked a second time because the values sent are read now, not when the
  // confirmation was opened.
  if (!qzrTradeTable_ || !CheckFields()) return;
  const auto& t = *qzrTradeTable_;
  sys::Value fields = sys::Value::object();
  const auto login = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  fields["FundAccount"] = login ? login->nsFundAccount() : std::string();
  fields["FundCode"] = FundEditorText(kFundDTCode);
  fields["JJDJGSDM"] = nsCompanyCode_;
  fields["SendDay"] = t.getComBoxText(kFundDTDay);
  fields["BeginDate"] = t.getComBoxText(kFundDTBegin);
  fields["EndDate"] = t.getComBoxText(kFundDTEnd);
  fields["Title"] = t.getComBoxText(kFundDTTitle);
  fields["Volume"] = FundEditorText(kFundDTAmount);
  // Taken from the selected index, not from the text: index 0 sends "0" for monthly, any other
  // "3", the number Prefill reads as weekly.
  fields["ACTIONMODE"] = t.getComBoxSelctedIndex(kFundDTCycle) == 0 ? "0" : "3";
  const bool change = nMsgType() == kChangeID;
  if (change) {
    // These values identify the plan to be changed. A key the dictionary lacks leaves its field
    // out instead of sending it empty.
    for (const auto& [key, field] : {std::pair{"qzrENTRUSTDATE", "ENTRUSTDATE"}, std::pair{"qzrSENDSN", "SENDSN"},
                                     std::pair{"qzrSNO", "SNO"}})
      if (HasPlanKey(key)) fields[field] = PlanText(key);
  }
  SendMoneyRequest(qzrMoneyKind::Fund, change ? "615" : "551", std::move(fields), kWideReqnoLimit);
}

// ---- answers

std::optional<uint64_t> qzrUIFundDTKHView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 616: TakeFund(*answer); break;
    case 132: TakeUsable(*answer); break;
    case 551:
    case 615:
      ShowFundMessage(answer->GetErrorMessage().value_or(""));
      // The server now keeps the plan as sent: the plan lists show it.
      sys::NotificationCenter::shared().post(kQzrNotifiFundPlansChanged);
      break;
    default: break;
  }
  return 1;
}

void qzrUIFundDTKHView::TakeFund(qzrNewMSParse& answer) {
  const int codeColumn = FundIndexField(answer, "JJDMIndex");
  // The answer itself says which column holds what. Without a code column nothing is taken, and
  // the usable money is not asked for either.
  if (codeColumn < 0) return;
  const int nameColumn = FundIndexField(answer, "JJMCIndex");
  const int companyColumn = FundIndexField(answer, "JJGSDM");
  const int companyNameColumn = FundIndexField(answer, "JJGSMC");
  std::string code, name, companyName;
  const auto rows = answer.GetArrayByName("Grid");
  // A column that is absent or beyond the row gives an empty text, so only the code column is
  // required.
  const auto cell = [](const std::vector<std::string>& row, int column) {
    const std::string* text = FundCell(row, column);
    return text ? *text : std::string();
  };
  // Row 0 is passed over. Each later row overwrites the values, so with rows 0, 1 and 2 those of
  // row 2 remain.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (static_cast<int>(row.size()) <= codeColumn) continue;
    code = cell(row, codeColumn);
    name = cell(row, nameColumn);
    nsCompanyCode_ = cell(row, companyColumn);
    companyName = cell(row, companyNameColumn);
  }
  if (qzrTradeTable_) {
    qzrTradeTable_->setLabelText(name, kFundDTName);
    qzrTradeTable_->setLabelText(companyName, kFundDTCompany);
    if (pDefaultDataDict_ && sys::dictText(*pDefaultDataDict_, "qzrJJDM") == code) Prefill();
  }
  // Asked for whether or not the plan matched, so the usable money also shows on a form without a
  // prefill.
  OnQueryFund();
}

// Needs a table, which TakeFund has tested. It runs after SetDefaultData and overwrites the
// defaults set there.
void qzrUIFundDTKHView::Prefill() {
  auto& t = *qzrTradeTable_;
  if (HasPlanKey("qzrKKZQ") && t.getComBoxViewWith(kFundDTCycle)) {
    // The text follows the plan; the selected index (and so ACTIONMODE) stays the user's.
    const bool weekly = sys::intValue(PlanText("qzrKKZQ")) == 3;
    t.setComBoxText(weekly ? kDTWeekly : kDTMonthly, kFundDTCycle);
    ayZqData_ = DaysOfCycle(weekly ? 1 : 0);
  }
  // The day list comes first, since filling it resets the day. A plan with qzrKKZQ "3" and qzrKKRQ
  // "5" gets the list 1 to 7, then the day 5.
  SetDays(ayZqData_);
  if (HasPlanKey("qzrKKRQ")) t.setComBoxText(PlanText("qzrKKRQ"), kFundDTDay);
  const std::string begin = PlanText("qzrBeginDate");
  const std::string end = PlanText("qzrEndDate");
  t.setComBoxText(begin.empty() ? Today() : begin, kFundDTBegin);
  t.setComBoxText(end.empty() ? Tomorrow() : end, kFundDTEnd);
  // An empty title leaves the box as it is, whereas the amount below is written even when empty.
  if (const std::string title = PlanText("qzrTZYT"); !title.empty()) t.setComBoxText(title, kFundDTTitle);
  t.setEditorText(PlanText("qzrTZJE"), std::nullopt, kFundDTAmount, false);
}

void qzrUIFundDTKHView::TakeUsable(qzrNewMSParse& answer) {
  // An answer without a usable figure leaves the label unchanged.
  if (auto usable = FundUsableMoney(answer); usable && qzrTradeTable_) qzrTradeTable_->setLabelText(*usable, kFundDTUsable);
}

std::string qzrUIFundDTKHView::PlanText(const char* key) const {
  return pDefaultDataDict_ ? sys::dictText(*pDefaultDataDict_, key) : std::string();
}

// Tells a key that is present but empty from one that is missing, which PlanText cannot do.
bool qzrUIFundDTKHView::HasPlanKey(const char* key) const {
  return pDefaultDataDict_ && pDefaultDataDict_->is_object() && pDefaultDataDict_->contains(key);
}

// ---- controls

void qzrUIFundDTKHView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  // A new cycle needs its own days: going from monthly to weekly drops a chosen 31 and starts
  // again at 1.
  if (FundTagOf(list) == kFundDTCycle) SetDays(DaysOfCycle(index));
}

void qzrUIFundDTKHView::OnButtonClick(qzrUIButton& button) {
  const int64_t tag = FundTagOf(button);
  if (tag == kFundDTOk) CheckInput();
  else if (tag == kFundDTBack) OnFundBack();
}

void qzrUIFundDTKHView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (FundTagOf(control) != kFundDTCode) return;
  // Stored at every change, so OnRefresh works with the text now in the field; the request waits
  // for exactly six characters.
  CurStockCode_ = text;
  if (sys::utf16Length(text) == kDTCodeLength) OnRefresh();
}
