/*
 * Runs a fund conversion as a chain of requests: the holdings (137), the chosen fund's information
 * (145), its company's targets (10109) and, after confirmation, the order (143). OnCommNotify
 * sorts the answers by action, and the information answer itself starts the target request. Entry
 * i of a drop list stands for element i of its code vector, so the two must be filled in the same
 * order from the same rows.
 */
#include "fund/qzr_fund_zh_view.h"

#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "trade/qzr_trade_input_rules.h"

namespace {

constexpr std::size_t kZHCodeLength = 6;
constexpr const char* kNoSource = "转出基金代码不能为空！";
constexpr const char* kNoTarget = "转入基金代码不能为空！";

}  // namespace

qzrFundZHView::qzrFundZHView() = default;
qzrFundZHView::~qzrFundZHView() = default;

void qzrFundZHView::setFrame(gfx::Rect frame) { SetFundFrame(frame, kTableConfig, true); }

// ---- requests

void qzrFundZHView::OnSendRequestData() {
  // takeList appends, so old codes left here would put the new list's indexes out of step. Until
  // the answer comes, selectedIn finds no source.
  ayZHCode_.clear();
  ayZHCompany_.clear();
  ayKYFenE_.clear();
  sys::Value fields = sys::Value::object();
  fields["MaxCount"] = "100";
  fields["StartPos"] = "1";
  SendFundRequest("137", std::move(fields));
}

// Asks about nsCurStock_, which a list choice or a typed code must have set first. The company in
// the answer leads on to getListByCompany.
void qzrFundZHView::OnRefresh() {
  sys::Value fields = sys::Value::object();
  fields["FUNDCODE"] = nsCurStock_;
  fields["StartPos"] = "1";
  fields["Maxcount"] = "100";
  SendFundRequest("145", std::move(fields), kWideReqnoLimit);
}

// The former company's targets go before the request, since takeList appends and an old target
// must not be offered for the new source. CheckInput reports a missing target until the answer has
// filled the list.
void qzrFundZHView::getListByCompany(const std::string& company) {
  ayZRCode_.clear();
  sys::Value fields = sys::Value::object();
  fields["Filename"] = company;
  fields["StartPos"] = "1";
  fields["Direction"] = "1";
  SendFundRequest("10109", std::move(fields), kWideReqnoLimit);
}

// Turns every unusable selection into -1: no table, nothing chosen, or an index beyond the codes,
// as when they were cleared while the control still shows its entries. With three codes 0 to 2
// pass and 3 gives -1. Callers must test for a negative result before indexing.
int64_t qzrFundZHView::selectedIn(int64_t tag, const std::vector<std::string>& codes) const {
  if (!qzrTradeTable_) return -1;
  const int64_t index = qzrTradeTable_->getComBoxSelctedIndex(tag);
  return index >= 0 && index < static_cast<int64_t>(codes.size()) ? index : -1;
}

// Checks the source, the target and then the shares, and shows only the first fault; while a money
// request is busy it returns false without a message. True means the confirmation was opened, not
// that an order went out: that happens in OnConfirmed.
bool qzrFundZHView::CheckInput() {
  if (MoneyRequestBusy()) return false;
  // A fund not chosen is as missing as an empty code: the form says which.
  const int64_t source = selectedIn(kFundZHSource, ayZHCode_);
  if (source < 0 || ayZHCode_[static_cast<std::size_t>(source)].empty()) {
    ShowFundMessage(kNoSource);
    return false;
  }
  const std::string& from = ayZHCode_[static_cast<std::size_t>(source)];
  const int64_t target = selectedIn(kFundZHTarget, ayZRCode_);
  if (target < 0 || ayZRCode_[static_cast<std::size_t>(target)].empty()) {
    ShowFundMessage(kNoTarget);
    return false;
  }
  const std::string& to = ayZRCode_[static_cast<std::size_t>(target)];
  const std::string shares = FundEditorText(kFundZHShares);
  if (shares.empty()) {
    ShowFundMessage("转换份额不能为空！");
    return false;
  }
  if (auto fault = qzrInputMessage(qzrInputKind::Money, shares, "转换份额")) {
    ShowFundMessage(*fault);
    return false;
  }
  ShowFundConfirm(sys::sprintf("转出基金代码:%@\r\n转入基金代码:%@\r\n委托数量:%@\r\n\r\n", from, to, shares), "基金转换", "确定",
                  "取消");
  return true;
}

void qzrFundZHView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSend();
}

void qzrFundZHView::OnSend() {
  // An answer may clear or refill the lists while the confirmation is open, so both selections are
  // checked again before they index the vectors.
  const int64_t source = selectedIn(kFundZHSource, ayZHCode_);
  const int64_t target = selectedIn(kFundZHTarget, ayZRCode_);
  if (source < 0 || target < 0) {
    ShowFundMessage(source < 0 ? kNoSource : kNoTarget);
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["OFUNDCODE"] = ayZHCode_[static_cast<std::size_t>(source)];
  fields["VOLUME"] = FundEditorText(kFundZHShares);
  fields["IFUNDCODE"] = ayZRCode_[static_cast<std::size_t>(target)];
  SendMoneyRequest(qzrMoneyKind::Fund, "143", std::move(fields));
}

// ---- answers

std::optional<uint64_t> qzrFundZHView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // A login-ending answer logs out without a message of this form.
  if (!answer || TakeAnswer(*answer) != qzrTradeAnswer::Take) return 0;
  // A missing error message becomes an empty string, which the information and list branches take
  // as success. The order's answer has its message shown in either case.
  const std::string message = answer->GetErrorMessage().value_or("");
  switch (answer->GetAction()) {
    case 143: ShowFundMessage(message); break;
    case 145:
      if (!message.empty()) {
        ShowFundMessage(message);
      } else {
        takeInformation(*answer);
      }
      break;
    case 137:
    case 10109:
      if (!message.empty()) {
        ShowFundMessage(message);
      } else {
        takeList(*answer, answer->GetAction() == 137);
      }
      break;
    default: break;
  }
  // Each answer that TakeAnswer lets through counts as handled, even one whose action has no case
  // above.
  return 1;
}

// Reads from row 1 on, and the last company cell found wins. If that leaves the company empty, the
// chain stops here and no targets are asked for.
void qzrFundZHView::takeInformation(qzrNewMSParse& answer) {
  const int column = FundIndexField(answer, "JJGSDM");
  const auto rows = answer.GetArrayByName("Grid");
  std::string company;
  for (std::size_t r = 1; r < rows.size(); ++r)
    if (const std::string* cell = FundCell(rows[r], column)) company = *cell;
  if (!company.empty()) getListByCompany(company);
}

// Fills the source list when holdings is true, with the company and usable shares kept by fund
// code, and the target list otherwise. It only appends to the code vectors, so the request that
// leads here must have cleared them.
void qzrFundZHView::takeList(qzrNewMSParse& answer, bool holdings) {
  const int code = FundIndexField(answer, "JJDMINDEX");
  const int name = FundIndexField(answer, "JJMCINDEX");
  int company = FundIndexField(answer, "JJGSDM");
  // The company column can come under either of two names; the second is tried only when the first
  // is absent.
  if (company < 0) company = FundIndexField(answer, "JJGSDMINDEX");
  const int usable = FundIndexField(answer, "JJKYIndex");
  std::vector<std::string> entries;
  const auto rows = answer.GetArrayByName("Grid");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const std::string* codeCell = FundCell(row, code);
    const std::string* nameCell = FundCell(row, name);
    const std::string* companyCell = FundCell(row, company);
    // Rows are rejected before anything is stored, here and at the usable-shares test below. A
    // skipped row thus adds neither a code nor an entry, and the indexes stay equal.
    if (!codeCell || !nameCell || !companyCell || codeCell->empty()) continue;
    if (holdings) {
      const std::string* usableCell = FundCell(row, usable);
      if (!usableCell) continue;
      ayZHCode_.push_back(*codeCell);
      if (!companyCell->empty()) ayZHCompany_[*codeCell] = *companyCell;
      // An empty figure is not stored, so choosing that fund later shows a blank label.
      if (!usableCell->empty()) ayKYFenE_[*codeCell] = *usableCell;
    } else {
      ayZRCode_.push_back(*codeCell);
    }
    entries.push_back(FundListEntry(*codeCell, *nameCell));
  }
  if (!qzrTradeTable_) return;
  if (holdings) {
    qzrTradeTable_->setComBoxData(entries, entries, 0, kFundZHSource, true);
  } else {
    qzrTradeTable_->setComBoxData(entries, entries, 0, kFundZHTarget);
  }
}

// ---- controls

void qzrFundZHView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  // Only the source list loads itself on demand; the targets depend on a chosen source and come
  // through its information.
  if (FundTagOf(list) != kFundZHSource) return;
  // A list that already has both values and data is not asked for again.
  if (!list.ayValue || list.ayValue->empty() || !list.ayData || list.ayData->empty()) OnSendRequestData();
}

// Choosing a source copies its code into the code field, shows its usable shares from the last
// holdings answer and asks for its information, which in turn brings the targets. An index outside
// the codes changes nothing.
void qzrFundZHView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (FundTagOf(list) != kFundZHSource || index < 0 || index >= static_cast<int64_t>(ayZHCode_.size()) ||
      !qzrTradeTable_)
    return;
  const std::string code = ayZHCode_[static_cast<std::size_t>(index)];
  qzrTradeTable_->setEditorText(code, std::nullopt, kFundZHSourceCode);
  nsCurStock_ = code;
  const auto usable = ayKYFenE_.find(code);
  qzrTradeTable_->setLabelText(usable == ayKYFenE_.end() ? std::string() : usable->second, kFundZHUsable);
  OnRefresh();
}

void qzrFundZHView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  // The length must be exactly six UTF-16 units: "51980" asks nothing, "519800" starts the
  // request.
  if (FundTagOf(control) != kFundZHSourceCode || sys::utf16Length(text) != kZHCodeLength) return;
  nsCurStock_ = text;
  OnRefresh();
}

// ---- buttons

void qzrFundZHView::OnButtonClick(qzrUIButton& button) { OnButton(FundTagOf(button)); }

// The result of CheckInput can be dropped, because it has already shown the fault or opened the
// confirmation itself.
void qzrFundZHView::OnButton(int64_t tag) {
  if (tag == kFundZHOk) {
    CheckInput();
  } else if (tag == kFundZHClear) {
    ClearData();
  }
}
