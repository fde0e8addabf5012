/*
 * Loads the list of portfolios, shows the selected one and turns the buttons into messages for the
 * page. The 25024 answer fills columns_ and pAyData_, and SetSelectData then shows the row at
 * nCurrentIndex_; on the purchase form it also asks for the usable money with 132. The buttons
 * read the same row through CurrentMembers, so the index and the rows must change together. The
 * information form reuses this path but shows other columns and has its own buttons.
 */
#include "fund/qzr_ui_fund_zhsg_view.h"

#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund/qzr_fund_amount.h"
#include "platform/sys/format.h"
#include "platform/sys/param.h"

namespace {

constexpr const char* kZHWrongAmount = "申购金额输入不正确!";
constexpr const char* kZHBelowMinimum = "申购金额不能低于最小金额!";

}  // namespace

qzrUIFundZHSGView::qzrUIFundZHSGView() = default;
qzrUIFundZHSGView::~qzrUIFundZHSGView() = default;

std::string qzrUIFundZHSGView::TableConfigFor(int64_t id, bool showAll) {
  if (id == kPurchaseID) return showAll ? "qzrUITradeFundZHSG" : "qzrUITradeFundZHSGEx";
  if (id == kInfoID) return showAll ? "qzrUITradeFundZHInfo" : "qzrUITradeFundZHInfoEx";
  // Any other ID has no table definition and gets an empty name.
  return "";
}

void qzrUIFundZHSGView::setFrame(gfx::Rect frame) {
  SetFundFrame(frame, TableConfigFor(nMsgType(), bShowAll_), true);
  // The one portfolio's name is shown, not typed.
  if (qzrTradeTable_ && !bShowAll_) qzrTradeTable_->setEditorEnable(false, kFundZHSGGroup);
}

// ---- requests

void qzrUIFundZHSGView::OnRefresh() {
  sys::Value fields = sys::Value::object();
  fields["p_type"] = "2";
  SendFundRequest("25024", std::move(fields));
}

void qzrUIFundZHSGView::OnQueryFund() {
  sys::Value fields = sys::Value::object();
  fields["StartPos"] = "0";
  fields["Maxcount"] = "100";
  SendFundRequest("132", std::move(fields), kWideReqnoLimit);
}

void qzrUIFundZHSGView::OnQueryOpenAccount(const sys::Value& members) {
  sys::Value fields = sys::Value::object();
  fields["CommBatchEntrustInfo"] = qzrFundPortfolioCodes(members);
  SendFundRequest("620", std::move(fields), kWideReqnoLimit);
}

// ---- answers

std::optional<uint64_t> qzrUIFundZHSGView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // 0 reports an answer that was not taken; a taken one returns 1 even when no case below uses it.
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 25024: TakeList(*answer); break;
    case 132: TakeUsable(*answer); break;
    case 620: TakeAccountCheck(*answer); break;
    default: break;
  }
  return 1;
}

void qzrUIFundZHSGView::TakeList(qzrNewMSParse& answer) {
  // The columns are read first because qzrFundPortfolioRows and the later cell lookups depend on
  // them.
  columns_.Read(answer);
  // Cleared before parsing, so an unusable answer leaves no old rows to buy from.
  pAyData_.clear();
  auto list = qzrFundPortfolioRows(answer, columns_);
  if (!list) return;
  pAyData_ = std::move(list->rows);
  if (!qzrTradeTable_) return;
  // A preset index outside the list falls back to the first portfolio: 5 with three rows becomes
  // 0. With an empty list it is also 0, and SelectedRow then returns nullptr.
  if (nCurrentIndex_ < 0 || nCurrentIndex_ >= static_cast<int64_t>(pAyData_.size())) nCurrentIndex_ = 0;
  if (bShowAll_) qzrTradeTable_->setComBoxData(list->names, list->names, nCurrentIndex_, kFundZHSGGroup);
  SetSelectData(nCurrentIndex_);
}

void qzrUIFundZHSGView::TakeUsable(qzrNewMSParse& answer) {
  if (auto usable = FundUsableMoney(answer); usable && qzrTradeTable_) qzrTradeTable_->setLabelText(*usable, kFundZHSGUsable);
}

void qzrUIFundZHSGView::TakeAccountCheck(qzrNewMSParse& answer) {
  const auto members = CurrentMembers();
  // An empty Grid is reported as 1, otherwise 2. The dictionary here holds the members themselves,
  // while Buy sends the whole order under the same message with 0.
  const bool none = answer.GetArrayByName("Grid").empty();
  QZRUIBaseVCMsg::OnMsg(kBuyMsg, sys::Param::dictionary(members.value_or(sys::Value::array())),
                        sys::Param(int64_t{none ? 1 : 2}));
}

// ---- showing a portfolio

const std::vector<std::string>* qzrUIFundZHSGView::SelectedRow(int64_t index) const {
  // The table is checked here too, so ShowName, ShowColumn and SetSelectData can use
  // qzrTradeTable_ unchecked once they have a row. The pointer lasts only until pAyData_ is filled
  // again.
  if (index < 0 || index >= static_cast<int64_t>(pAyData_.size()) || !qzrTradeTable_) return nullptr;
  return &pAyData_[static_cast<std::size_t>(index)];
}

void qzrUIFundZHSGView::ShowColumn(const std::vector<std::string>& row, int64_t column, int64_t tag) {
  if (auto text = qzrFundPortfolioCell(row, column)) qzrTradeTable_->setLabelText(*text, tag);
}

bool qzrUIFundZHSGView::ShowName(const std::vector<std::string>& row) {
  // With the drop list the name is already on screen. Otherwise a missing name cell returns false,
  // and the caller shows nothing more of that row.
  if (bShowAll_) return true;
  const auto name = qzrFundPortfolioCell(row, columns_.nGroupNameIndex);
  if (!name) return false;
  qzrTradeTable_->setEditorText(*name, std::nullopt, kFundZHSGGroup, false);
  return true;
}

void qzrUIFundZHSGView::SetSelectData(int64_t index) {
  const auto* row = SelectedRow(index);
  if (!row) return;
  if (!ShowName(*row)) return;
  const auto minimum = qzrFundPortfolioCell(*row, columns_.nAmountIndex);
  // A row without a minimum cell ends here: the label stays as it was and no money request goes
  // out.
  if (!minimum) return;
  qzrTradeTable_->setLabelText(*minimum, kFundZHSGMinimum);
  OnQueryFund();
}

void qzrUIFundZHSGView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (FundTagOf(list) != kFundZHSGGroup) return;
  // Kept before the row is shown, because the buttons later find their members by this index.
  nCurrentIndex_ = index;
  SetSelectData(index);
}

// ---- buttons

std::optional<sys::Value> qzrUIFundZHSGView::CurrentMembers() const {
  // No selected row or no member cell gives no value, which callers must tell apart from a parsed
  // list.
  if (nCurrentIndex_ < 0 || nCurrentIndex_ >= static_cast<int64_t>(pAyData_.size())) return std::nullopt;
  const auto text = qzrFundPortfolioCell(pAyData_[static_cast<std::size_t>(nCurrentIndex_)], columns_.nGroupStockIndex);
  if (!text) return std::nullopt;
  return GetFundCode(*text);
}

std::string qzrUIFundZHSGView::GroupName() const {
  if (!qzrTradeTable_) return std::string();
  return bShowAll_ ? qzrTradeTable_->getComBoxText(kFundZHSGGroup) : FundEditorText(kFundZHSGGroup);
}

void qzrUIFundZHSGView::OnButtonClick(qzrUIButton& button) { OnButton(FundTagOf(button)); }

void qzrUIFundZHSGView::OnButton(int64_t tag) {
  if (tag == kFundZHSGBuy) Buy();
  else if (tag == kFundZHSGMembers) OpenMembers();
}

void qzrUIFundZHSGView::Buy() {
  const auto members = CurrentMembers();
  const std::string amountText = FundEditorText(kFundZHSGAmount);
  // Exact decimals: the smallest amount is 0.01 and the minimum is compared digit by digit.
  const auto amount = qzrFundAmount::fromText(amountText);
  if (!amount || !qzrFundAmountReachesMinimum(amountText)) {
    ShowFundMessage(kZHWrongAmount);
    return;
  }
  // An empty or non-numeric minimum is no minimum.
  if (const auto minimum = qzrFundAmount::fromText(FundLabelText(kFundZHSGMinimum)); minimum && *amount < *minimum) {
    ShowFundMessage(kZHBelowMinimum);
    return;
  }
  sys::Value order = sys::Value::object();
  // Without members the key is left out, but the order is still sent.
  if (members) order[kFundZHStockList] = *members;
  // The amount travels as typed, not in a reformatted form; the split into cents happens later
  // from this text.
  order[kFundZHVolume] = amountText;
  order[kFundZHGroupName] = GroupName();
  QZRUIBaseVCMsg::OnMsg(kBuyMsg, sys::Param::dictionary(order), sys::Param(int64_t{0}));
}

void qzrUIFundZHSGView::OpenMembers() {
  const auto members = CurrentMembers();
  sys::Value order = sys::Value::object();
  // No volume is put in, since this order only lists the members; the member grid then counts the
  // total as "0".
  if (members) order[kFundZHStockList] = *members;
  order[kFundZHGroupName] = GroupName();
  QZRUIBaseVCMsg::OnMsg(kMembersMsg, sys::Param::dictionary(order), sys::Param(int64_t{0}));
}

// ---- the information form

std::optional<uint64_t> qzrUIFundZHInfoView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  // Only the list matters here, as this form shows no usable money; other taken answers are
  // dropped.
  if (answer->GetAction() == 25024) TakeList(*answer);
  return 1;
}

void qzrUIFundZHInfoView::SetSelectData(int64_t index) {
  const auto* row = SelectedRow(index);
  if (!row) return;
  if (!ShowName(*row)) return;
  ShowColumn(*row, columns_.nAmountIndex, kFundZHSGInfoAmount);
  // The purchase form's label tags are used again for other content: the usable-money tag shows
  // the update date, the minimum tag the initial date and the amount tag the group type. A missing
  // cell leaves its label unchanged.
  ShowColumn(*row, columns_.nUpdateDateIndex, kFundZHSGUsable);
  ShowColumn(*row, columns_.nInitDateIndex, kFundZHSGMinimum);
  ShowColumn(*row, columns_.nGroupTypeIndex, kFundZHSGAmount);
  // The count is that of all portfolios in the list, not of the selected one's members.
  qzrTradeTable_->setLabelText(sys::sprintf("%ld", static_cast<long>(pAyData_.size())), kFundZHSGCount);
}

void qzrUIFundZHInfoView::OnButton(int64_t tag) {
  if (tag == kFundZHSGOverview) ShowText(columns_.nLatestIndex, kOverviewTitle);
  else if (tag == kFundZHSGRiskWarning) ShowText(columns_.nRiskWarningIndex, kRiskTitle);
  else if (tag == kFundZHSGMembers) OpenMembers();
}

void qzrUIFundZHInfoView::ShowText(int64_t column, const char* title) {
  // Without a selected row or a known column no box opens; an empty or missing cell does open one,
  // with kNoText.
  if (nCurrentIndex_ < 0 || nCurrentIndex_ >= static_cast<int64_t>(pAyData_.size()) || column < 0) return;
  const auto& row = pAyData_[static_cast<std::size_t>(nCurrentIndex_)];
  const std::string text = qzrFundPortfolioCell(row, column).value_or("");
  showMessageBox(*this, text.empty() ? kNoText : text, 1, 0, {}, title);
}
