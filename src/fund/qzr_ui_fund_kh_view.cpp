/*
 * Opens a fund account with a company chosen from a list. The companies come from the server
 * through takeCompanies or singly from SetShowMSG; both store them in ayCompanyData_ and show them
 * through offerCompanies, so an index in the company box is also an index in ayCompanyData_. The
 * button leads to CheckInput, then through the confirmation to OnSendKH, which looks the company
 * up again. Changing the account kind refreshes the table, after which the contact texts, kinds
 * and companies are put back from the members.
 */
#include "fund/qzr_ui_fund_kh_view.h"

#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/format.h"

namespace {

constexpr const char* kCompanyCode = "qzrFundComCode";
constexpr const char* kCompanyName = "qzrFundComName";

std::string companyValue(const std::map<std::string, std::string>& company, const char* key) {
  auto it = company.find(key);
  return it == company.end() ? std::string() : it->second;
}

}  // namespace

qzrUIFundKHView::qzrUIFundKHView() = default;
qzrUIFundKHView::~qzrUIFundKHView() = default;

void qzrUIFundKHView::setFrame(gfx::Rect frame) {
  const std::optional<bool> made = SetFundFrame(frame, kTableConfig);
  if (!made || !*made) return;
  // A new account first: the registrar account's cells stay hidden until "增加账号".
  qzrTradeTable_->SetImageHidenFlag(kAccountCells, false);
  qzrTradeTable_->OnRefreshTableView();
  // The kinds are offered after the refresh, the same order as in qzrDroplistView_didSelectIndex.
  // Entry 0, 新开账号, matches the hidden account cells.
  qzrTradeTable_->setComBoxData(ayKHType_, ayKHType_, 0, kFundKHKind);
}

// ---- data

void qzrUIFundKHView::SetDefaultData() { OnRequestData(); }

void qzrUIFundKHView::SetShowMSG(const std::string& name, const std::string& code, int64_t flag) {
  nReturn_ = flag;
  // The list is replaced by this one company, so entry 0 is the only choice; the data is kept even
  // when the form does not exist yet.
  ayCompanyData_ = {{{kCompanyCode, code}, {kCompanyName, name}}};
  if (!qzrTradeTable_) return;
  offerCompanies(0);
  qzrTradeTable_->setLabelText(code, kFundKHCode);
}

void qzrUIFundKHView::OnRequestData() {
  sys::Value fields = sys::Value::object();
  fields["Maxcount"] = "1000";
  fields["StartPos"] = "0";
  SendFundRequest("154", std::move(fields));
}

int64_t qzrUIFundKHView::chosenCompany() const {
  if (!qzrTradeTable_) return -1;
  const int64_t index = qzrTradeTable_->getComBoxSelctedIndex(kFundKHCompany);
  // Guards the later indexing of ayCompanyData_: with three companies 0 to 2 pass, while 3 or a
  // negative index gives -1.
  return index >= 0 && index < static_cast<int64_t>(ayCompanyData_.size()) ? index : -1;
}

// True means that the confirmation was put up; the request itself follows from OnConfirmed.
bool qzrUIFundKHView::CheckInput() {
  const int64_t index = chosenCompany();
  if (index < 0) return RefuseMissing(qzrTradeTable_.get(), kFundKHCompany, "请选择基金公司");
  const auto& company = ayCompanyData_[static_cast<std::size_t>(index)];
  const std::string code = companyValue(company, kCompanyCode);
  if (code.empty()) {
    ShowFundMessage("基金公司代码不能为空！");
    return false;
  }
  // Opening an account moves no money: its box does not hold the form.
  ShowConfirm(*this, sys::sprintf("基金公司代码:%@\r\n基金公司名称:%@\r\n\r\n", code, companyValue(company, kCompanyName)),
              kConfirmTag, std::string("基金开户"), std::string("开户"), std::string("取消"));
  return true;
}

void qzrUIFundKHView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSendKH();
}

void qzrUIFundKHView::OnSendKH() {
  // The company list may have been replaced while the confirmation was open, so the choice and its
  // code are tested again before sending.
  const int64_t index = chosenCompany();
  if (index < 0) {
    RefuseMissing(qzrTradeTable_.get(), kFundKHCompany, "请选择基金公司");
    return;
  }
  const std::string code = companyValue(ayCompanyData_[static_cast<std::size_t>(index)], kCompanyCode);
  if (code.empty()) {
    ShowFundMessage("基金公司代码错误!");
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["JJDJGSDM"] = code;
  fields["JJTADM"] = FundEditorText(kFundKHAccount);
  SendFundRequest("153", std::move(fields));
}

void qzrUIFundKHView::ClearData() {
  if (!qzrTradeTable_) return;
  qzrTradeTable_->setLabelText("", kFundKHCode);
  qzrTradeTable_->setEditorText("", std::nullopt, kFundKHAccount, false);
}

void qzrUIFundKHView::SetUserInfo() {
  if (!qzrTradeTable_) return;
  const std::pair<int64_t, const std::string*> fields[] = {{kFundKHAddress, &nsAddress_},
                                                           {kFundKHPost, &nsPost_},
                                                           {kFundKHTelephone, &nsTelPhone_},
                                                           {kFundKHMobile, &nsPhone_},
                                                           {kFundKHEmail, &nsEmail_}};
  // Empty texts are passed over so that they do not wipe what the customer typed into a field.
  for (const auto& [tag, text] : fields)
    if (!text->empty()) qzrTradeTable_->setEditorText(*text, std::nullopt, tag, false);
}

// ---- answers

std::optional<uint64_t> qzrUIFundKHView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 153:
      ShowFundMessage(answer->GetErrorMessage().value_or(""));
      // Only the account field is emptied, whatever the message says; the company stays chosen.
      if (qzrTradeTable_) qzrTradeTable_->setEditorText("", std::nullopt, kFundKHAccount, false);
      break;
    case 154: takeCompanies(*answer); break;
    case 187: takeContact(*answer); break;
    default: break;
  }
  return 1;
}

void qzrUIFundKHView::takeCompanies(qzrNewMSParse& answer) {
  const int code = FundIndexField(answer, "JJGSDM");
  const int name = FundIndexField(answer, "JJGSMC");
  // Both columns are needed, since the name is shown and the code sent. The earlier companies stay
  // when either is missing.
  if (code < 0 || name < 0) {
    ShowFundMessage("返回数据有误(索引错误),请重新刷新数据!");
    return;
  }
  auto config = QZRCSystermConfig::existingShareClass();
  const auto rows = answer.GetArrayByName("Grid");
  ayCompanyData_.clear();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    // A result below 1 drops the row. Kept rows close up, so an entry's index is not its row
    // number: if row 1 is dropped, row 2 becomes entry 0.
    if (config && config->CheckValidRow(&row, static_cast<int64_t>(r), code, nMsgType(), false) < 1) continue;
    const std::string* codeCell = FundCell(row, code);
    const std::string* nameCell = FundCell(row, name);
    if (!codeCell || !nameCell) continue;
    ayCompanyData_.push_back({{kCompanyCode, *codeCell}, {kCompanyName, *nameCell}});
  }
  // The first company is chosen at once, so its code goes into the label here without waiting for
  // a pick by the customer.
  offerCompanies(0);
  if (!ayCompanyData_.empty() && qzrTradeTable_)
    qzrTradeTable_->setLabelText(companyValue(ayCompanyData_.front(), kCompanyCode), kFundKHCode);
}

void qzrUIFundKHView::offerCompanies(int64_t chosen) {
  if (!qzrTradeTable_) return;
  std::vector<std::string> names, codes;
  for (const auto& company : ayCompanyData_) {
    names.push_back(companyValue(company, kCompanyName));
    codes.push_back(companyValue(company, kCompanyCode));
  }
  // The customer picks a company by its name (the list's texts, shown in the field and the
  // rows); its code is the entry's value, shown beside it in label 1000 and sent.
  qzrTradeTable_->setComBoxData(codes, names, names.empty() ? -1 : chosen, kFundKHCompany);
}

void qzrUIFundKHView::takeContact(qzrNewMSParse& answer) {
  const int columns[] = {FundIndexField(answer, "AddressIndex"), FundIndexField(answer, "PostIndex"),
                         FundIndexField(answer, "TelePhoneIndex"), FundIndexField(answer, "MobilePhoneIndex"),
                         FundIndexField(answer, "EmailIndex")};
  const auto rows = answer.GetArrayByName("Grid");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const std::string* cells[5];
    bool inside = true;
    // Operator &= does not short-circuit, so all five cells are looked up; a single missing cell
    // leaves the whole row out.
    for (int i = 0; i < 5; ++i) inside &= (cells[i] = FundCell(row, columns[i])) != nullptr;
    if (!inside) continue;
    std::string* texts[] = {&nsAddress_, &nsPost_, &nsTelPhone_, &nsPhone_};
    // An empty cell keeps the text from before, and a later row overwrites an earlier one. The
    // email differs: a cell of fewer than two bytes sets the fixed text JJEMAIL.
    for (int i = 0; i < 4; ++i)
      if (!cells[i]->empty()) *texts[i] = *cells[i];
    nsEmail_ = cells[4]->size() >= 2 ? *cells[4] : "JJEMAIL";
    SetUserInfo();
  }
}

// ---- controls

void qzrUIFundKHView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (!qzrTradeTable_) return;
  const int64_t tag = FundTagOf(list);
  if (tag == kFundKHKind) {
    // Despite its name the flag shows the cells when true: index 1, 增加账号, reveals them and index 0
    // hides them.
    qzrTradeTable_->SetImageHidenFlag(kAccountCells, index == 1);
    // Read before the refresh, because the boxes are filled anew after it and the choice has to be
    // carried over.
    const int64_t company = qzrTradeTable_->getComBoxSelctedIndex(kFundKHCompany);
    qzrTradeTable_->OnRefreshTableView();
    SetUserInfo();
    qzrTradeTable_->setComBoxData(ayKHType_, ayKHType_, index, kFundKHKind);
    // A negative index (nothing chosen) and an index inside the list are kept; anything else falls
    // to 0. With two companies, -1, 0 and 1 stay and 4 becomes 0.
    const bool keep = company < 0 || company < static_cast<int64_t>(ayCompanyData_.size());
    const int64_t chosen = keep ? company : 0;
    offerCompanies(chosen);
    // The rebuilt form shows the chosen company's code again.
    if (chosen >= 0 && chosen < static_cast<int64_t>(ayCompanyData_.size()))
      qzrTradeTable_->setLabelText(companyValue(ayCompanyData_[static_cast<std::size_t>(chosen)], kCompanyCode),
                                   kFundKHCode);
  } else if (tag == kFundKHCompany && index >= 0 && index < static_cast<int64_t>(ayCompanyData_.size())) {
    qzrTradeTable_->setLabelText(companyValue(ayCompanyData_[static_cast<std::size_t>(index)], kCompanyCode),
                                 kFundKHCode);
  }
}

void qzrUIFundKHView::OnButtonClick(qzrUIButton& button) {
  const int64_t tag = FundTagOf(button);
  if (tag == kFundKHOk) CheckInput();
  else if (tag == kFundKHBack) OnFundBack();
}
