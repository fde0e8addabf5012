/*
 * Runs the form that registers a further trading account. setFrame builds a segment bar and the
 * form table on its first usable frame. OnRefreshData then starts a chain: answer 200 fills the
 * companies and requests the branches of the first one, and answer 201 fills the branches and
 * account types. AddAccount checks the input and sends request 208, whose answer saves the record
 * held in pAdding_. Each entry list keeps the order of its drop-down, so a selected index leads
 * back to a code.
 */
#include "trade/qzr_add_account_view.h"

#include <utility>

#include <algorithm>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_zj_account_info.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/bars.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"

namespace {

constexpr const char* kAddAccountForm = "qzrUIAddAccount";
constexpr const char* kAddAccountComPassRow = "QZRTXMM";

// Names and codes are extracted by two loops over the same entries, so position i in one result
// belongs to position i in the other.
std::vector<std::string> addAccountNames(const std::vector<qzrAddAccountView::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

std::vector<std::string> addAccountCodes(const std::vector<qzrAddAccountView::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.code);
  return out;
}

// The rows of a grid that name an entry: at least two columns, a non-empty code.
std::vector<qzrAddAccountView::Entry> addAccountGridEntries(const qzrNewMSParse& answer) {
  std::vector<qzrAddAccountView::Entry> out;
  for (const auto& row : answer.GetArrayByName("Grid")) {
    if (row.size() < 2 || row[0].empty()) continue;
    // Column 0 is the code and column 1 the name. Further columns are ignored, and an empty name
    // is let through.
    out.push_back({row[0], row[1]});
  }
  return out;
}

}  // namespace

// ---- layout

void qzrAddAccountView::setFrame(gfx::Rect frame) {
  // An empty frame is ignored entirely, so the controls are first built when a real size arrives.
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  // Read after the base class has taken the frame, because the bar and the form are both placed
  // from these bounds.
  const gfx::Rect b = bounds();
  const gfx::Rect barFrame(b.origin.x, b.origin.y, b.size.width, kBarHeight);
  if (!pView_) {
    pView_ = std::make_shared<ui::Toolbar>(barFrame);
    pView_->setBarStyle(ui::BarStyle::Black);
    addSubview(pView_);
  } else {
    pView_->setFrame(barFrame);
  }
  // The band follows the skin, as the segment's unselected title does: on a black band that
  // title (near black on the light skin) would not show.
  pView_->setBarTintColor(qzrThemeColor::qzrThemeBackgroundColorSegmentBar());
  if (!segmentControl_) {
    segmentControl_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"账号登录", "账号管理"});
    // Centred by halving what 200 leaves over: a view 320 wide puts the control at x 60.
    segmentControl_->setFrame(gfx::Rect((b.size.width - 200) / 2, b.origin.y + 5, 200, 33));
    // Segment 1 stands for this view. It is selected before the handler is attached, so the
    // initial choice cannot run doSelect.
    segmentControl_->setSelectedSegmentIndex(1);
    segmentControl_->setSegmentedControlStyle(ui::SegmentedControlStyle::Bordered);
    // The view owns the control through its subviews, so a strong reference in the handler would
    // form a cycle and neither would be freed.
    std::weak_ptr<qzrAddAccountView> weak = std::static_pointer_cast<qzrAddAccountView>(shared_from_this());
    segmentControl_->addTarget(std::weak_ptr<void>(weak.lock()), "doSelect:", [weak](ui::Control& sender) {
      auto self = weak.lock();
      auto* control = dynamic_cast<ui::SegmentedControl*>(&sender);
      if (self && control) self->doSelect(*control);
    }, ui::ControlEventValueChanged);
    pView_->addSubview(segmentControl_);
    ChangeSegmentFont(*segmentControl_);
  } else {
    segmentControl_->setFrame(gfx::Rect((b.size.width - 200) / 2, b.origin.y + 5, 200, 33));
  }
  segmentControl_->setUnselectedTitleColor(qzrThemeColor::qzrThemeTextColorLabel());

  gfx::Rect form = b;
  // On a pad the form is inset by 20 on each side, so a width of 768 leaves 728. The 5 points at
  // the top are kept; the height is worked out again below.
  if (ui::isPad()) form = gfx::Rect(b.origin.x + 20, b.origin.y + 5, b.size.width - 40, b.size.height - 10);
  // The height is whatever remains from the form's new top down to the bottom of the view. A view
  // shorter than the bar gets 0 rather than a negative height.
  form = gfx::Rect(form.origin.x, form.origin.y + kBarHeight, form.size.width,
                   std::max(0.0, b.size.height - (form.origin.y + kBarHeight - b.origin.y)));
  if (!qzrTableView_) {
    qzrTableView_ = qzrUIVCBaseView::create(form);
    qzrTableView_->setQzrDelegate(weak_from_this());
    qzrTableView_->setTableConfig(kAddAccountForm);
    addSubview(qzrTableView_);
  } else {
    qzrTableView_->setFrame(form);
  }
  ShowTool(false);
  // The bar has to end up above the form, which was added after it.
  bringSubviewToFront(pView_.get());
}

// Goes through the whole subtree and picks labels by type, so it does not depend on how the
// control nests its titles.
void qzrAddAccountView::ChangeSegmentFont(ui::View& view) {
  if (auto* label = dynamic_cast<ui::Label*>(&view)) {
    label->setFont(gfx::Font::named("HelveticaNeue", 14));
    label->setTextAlignment(gfx::TextAlignment::Center);
  }
  for (const auto& child : view.subviews()) ChangeSegmentFont(*child);
}

void qzrAddAccountView::doSelect(ui::SegmentedControl& control) {
  ChangeSegmentFont(control);
  // Segment 0 means leaving this view, which the owner has to do. If the delegate is gone or is
  // not such an owner, nothing happens.
  if (control.selectedSegmentIndex() != 0) return;
  if (auto owner = std::dynamic_pointer_cast<qzrAddAccountOwner>(pDelegate())) owner->OnPopSelf();
}

// ---- requests

void qzrAddAccountView::OnRefreshData() {
  // Starts the whole chain: the answer arrives in OnCommNotify, and filling the companies sends
  // the next request.
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("200", fields);
}

void qzrAddAccountView::OnLoadYYB() {
  // The request uses the company at nZQGSIndex_, so callers set that index first. An index without
  // an entry gives an empty code and nothing is sent.
  const std::string code = codeAt(ayZQGS_, nZQGSIndex_);
  if (code.empty()) return;
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  fields["YybCode"] = code;
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("201", fields);
}

std::string qzrAddAccountView::codeAt(const std::vector<Entry>& entries, int64_t index) {
  // The size is converted to a signed type so that -1 compares as negative. For three entries the
  // indexes 0 to 2 give a code, while -1 and 3 give empty text, which callers treat as no
  // selection.
  if (index < 0 || index >= static_cast<int64_t>(entries.size())) return {};
  return entries[static_cast<std::size_t>(index)].code;
}

// ---- lists

void qzrAddAccountView::fillList(int64_t tag, const std::vector<Entry>& entries, int64_t index) {
  // Codes as the hidden values, names as the shown texts.
  if (qzrTableView_) qzrTableView_->setComBoxData(addAccountCodes(entries), addAccountNames(entries), index, tag);
}

// An absent answer leaves the lists and their drop-downs as they are.
void qzrAddAccountView::OnSetPicker(List kind, qzrNewMSParse* answer) {
  if (!answer) return;
  switch (kind) {
    case List::Companies: fillCompanies(*answer); break;
    case List::Branches: fillBranches(*answer); break;
    case List::AccountTypes: fillAccountTypes(*answer); break;
  }
}

void qzrAddAccountView::fillCompanies(qzrNewMSParse& answer) {
  ayZQGS_.clear();
  auto config = QZRCSystermConfig::existingShareClass();
  const std::string credit = config ? config->sRZRQYYBCode() : std::string();
  for (auto& entry : addAccountGridEntries(answer)) {
    // Upper case on both sides makes the comparison ignore case. With a credit code of "b2" and
    // entries A1 and B2, login type 1 keeps B2 and type 0 keeps A1. Without a credit code, or with
    // another login type, both stay.
    const bool isCredit = !credit.empty() && sys::toUpper(entry.code) == sys::toUpper(credit);
    if (!credit.empty() && nLoginType_ == 1 && !isCredit) continue;
    if (!credit.empty() && nLoginType_ == 0 && isCredit) continue;
    ayZQGS_.push_back(std::move(entry));
  }
  if (ayZQGS_.empty()) return;
  fillList(kQzrAddAccountCompany, ayZQGS_, 0);
  // Must come before OnLoadYYB, which looks up the company code by this index.
  nZQGSIndex_ = 0;
  OnLoadYYB();
}

void qzrAddAccountView::fillBranches(qzrNewMSParse& answer) {
  ayYYB_ = addAccountGridEntries(answer);
  if (ayYYB_.empty()) return;
  fillList(kQzrAddAccountBranch, ayYYB_, 0);
  nYYBIndex_ = 0;
}

void qzrAddAccountView::fillAccountTypes(qzrNewMSParse& answer) {
  ayType_.clear();
  // Line breaks are removed first, so that none sticks to a code or name after the split.
  const std::string text = sys::replaceAll(answer.GetByNameUnicode("accounttype").value_or(""), "\r\n", "");
  const auto items = sys::split(text, "|");
  // The text alternates code and name, so the loop moves in steps of two. Five pieces give the
  // pairs 0-1 and 2-3; the fifth has no partner and is dropped.
  for (std::size_t p = 0; p + 1 < items.size(); p += 2) {
    const std::string& code = items[p];
    const std::string& name = items[p + 1];
    // With login type 1 an entry stays if either its code begins with RZRQ in any case or its name
    // matches exactly. Other login types keep every pair.
    if (nLoginType_ == 1 && !sys::startsWithIgnoringAsciiCase(code, 0, "RZRQ") && name != "融资融券") continue;
    ayType_.push_back({code, name});
  }
  if (ayType_.empty()) return;
  fillList(kQzrAddAccountType, ayType_, 0);
  nTypeIndex_ = 0;
}

// Puts the remembered lists and selections back into the form without a new request. A list whose
// index no longer fits, such as an empty one, is skipped.
void qzrAddAccountView::SetDefaultData() {
  auto refill = [this](int64_t tag, const std::vector<Entry>& entries, int64_t index) {
    if (index >= 0 && index < static_cast<int64_t>(entries.size())) fillList(tag, entries, index);
  };
  refill(kQzrAddAccountCompany, ayZQGS_, nZQGSIndex_);
  refill(kQzrAddAccountBranch, ayYYB_, nYYBIndex_);
  refill(kQzrAddAccountType, ayType_, nTypeIndex_);
}

// ---- events

void qzrAddAccountView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  // Other drop-downs need no action here, because AddAccount reads the branch and the account type
  // when the button is pressed.
  if (sys::intValue(list.qzrtagcode()) != kQzrAddAccountCompany || !qzrTableView_) return;
  // The typed password and number were meant for the previous company, so both are cleared before
  // its branches are replaced.
  qzrTableView_->setEditorText("", std::nullopt, kQzrAddAccountPassword);
  qzrTableView_->setEditorText("", std::nullopt, kQzrAddAccountNumber);
  nZQGSIndex_ = index;
  OnLoadYYB();
}

void qzrAddAccountView::OnButtonClick(qzrUIButton& button) {
  if (sys::intValue(button.qzrtagcode()) == kQzrAddAccountButton) AddAccount();
}

void qzrAddAccountView::AddAccount() {
  if (!qzrTableView_) return;
  // The selection is read from the form now, since choosing a branch does not update nYYBIndex_ by
  // itself. Each check below returns at its first failure, so the user sees one message at a time
  // and nothing is sent.
  nYYBIndex_ = qzrTableView_->getComBoxSelctedIndex(kQzrAddAccountBranch);
  const std::string branch = codeAt(ayYYB_, nYYBIndex_);
  if (branch.empty()) {
    showMessageBox(*this, "营业部数据错误，请重新刷新数据!", 0, 0);
    return;
  }
  const std::string account = qzrTableView_->GetEidtorText(kQzrAddAccountNumber).value_or("");
  if (account.empty()) {
    showMessageBox(*this, "账号数据错误，请重新输入!", 0, 0);
    return;
  }
  const std::string password = qzrTableView_->GetEidtorText(kQzrAddAccountPassword).value_or("");
  if (password.empty()) {
    showMessageBox(*this, "密码数据错误，请重新输入!", 0, 0);
    return;
  }
  // Read at the moment of sending for the same reason as the branch, and checked through codeAt in
  // the same way.
  nTypeIndex_ = qzrTableView_->getComBoxSelctedIndex(kQzrAddAccountType);
  const std::string type = codeAt(ayType_, nTypeIndex_);
  if (type.empty()) {
    showMessageBox(*this, "账号类型数据错误，请重新刷新数据!", 0, 0);
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  fields["account"] = account;
  fields["password"] = password;
  fields["accounttype"] = type;
  fields["yybcode"] = branch;
  // The communication password only while its row is shown (a hidden row keeps its editor).
  if (auto editor = qzrTableView_->getViewWithTag(kQzrAddAccountComPassword); editor && !editor->isHidden())
    fields["ComPassword"] = qzrTableView_->GetEidtorText(kQzrAddAccountComPassword).value_or("");
  // Kept until the answer: a registered account is saved on the device with its branch.
  auto sent = std::make_shared<qzrZJAccountInfo>();
  // The record takes the account, its type and the branch code and name. The typed password is not
  // put into it.
  sent->setNsAccount(account);
  sent->setNsAccountType(type);
  sent->setNsCellIndex(branch);
  if (nYYBIndex_ >= 0 && nYYBIndex_ < static_cast<int64_t>(ayYYB_.size()))
    sent->setNsCellName(ayYYB_[static_cast<std::size_t>(nYYBIndex_)].name);
  // Follows the request itself: 1 if the communication password was sent with it, otherwise 0.
  sent->setNNeedComPwd(fields.contains("ComPassword") ? 1 : 0);
  // Stored before the send, so the record is in place whenever the answer is handled.
  pAdding_ = sent;
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("208", fields);
}

std::optional<uint64_t> qzrAddAccountView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // Answers that TakeAnswer does not assign to this view stop here, before any list or record is
  // touched.
  if (!answer || TakeAnswer(*answer) != qzrTradeAnswer::Take) return 0;
  if (answer->IsAction("200")) {
    OnSetPicker(List::Companies, answer);
  } else if (answer->IsAction("201")) {
    const bool need = sys::intValue(answer->GetByName("ComPassword").value_or("")) != 0;
    // The form table is refreshed when the need for a communication password changes. If it stays
    // the same, refilling the two lists is enough.
    if (need != bNeedComPass_) {
      bNeedComPass_ = need;
      OnSetPicker(List::Branches, answer);
      OnSetPicker(List::AccountTypes, answer);
      if (qzrTableView_) {
        qzrTableView_->SetImageHidenFlag(kAddAccountComPassRow, need);
        qzrTableView_->OnRefreshTableView();
      }
    } else {
      OnSetPicker(List::Branches, answer);
      OnSetPicker(List::AccountTypes, answer);
    }
  } else if (answer->IsAction("208")) {
    // The added account is offered by the login form's account list from now on, and logs
    // in at its branch.
    if (auto added = std::exchange(pAdding_, nullptr)) {
      // pAdding_ has already been emptied by the exchange, so one record is saved once even if
      // another such answer follows. The accounts are read again after the save so that the new
      // one is included.
      added->SaveAccountInfo();
      qzrZJAccountInfo::ReadAccountInfo();
    }
    showMessageBox(*this, answer->GetErrorMessage().value_or(""), 0, 0);
    if (qzrTableView_) {
      // Number and password are cleared for the next entry, while the chosen company, branch and
      // type stay selected.
      qzrTableView_->setEditorText("", std::nullopt, kQzrAddAccountNumber);
      qzrTableView_->setEditorText("", std::nullopt, kQzrAddAccountPassword);
    }
  }
  return 0;
}
