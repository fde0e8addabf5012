/*
 * Lets the user send a friend's mobile number to the server and shows the reply. Numbers come from
 * typing or from the address book: getPhoneList() fills ayPhoneAy_ and the form's drop list
 * together, row for row, so a chosen index can be turned back into a number. sendTo() advances the
 * request counter and sends; OnCommNotify() accepts an answer only if it carries this view's key
 * and that same counter. Answers arrive through the trading-link membership, which create() joins
 * and removeFromSuperview() leaves.
 */
#include "shell/qzr_send_to_friend_view.h"

#include <algorithm>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"

std::shared_ptr<qzrSendToFriendView> qzrSendToFriendView::create() {
  auto view = std::make_shared<qzrSendToFriendView>();
  // Joining needs a shared_ptr to the view, which does not exist yet inside a constructor, hence
  // the factory. The pointer passed shares ownership with the view but points at its listener
  // base. A view made with plain make_shared is not joined and gets no answers.
  view->membership_.join(std::shared_ptr<qzrSocketDataDelegate>(view, static_cast<qzrSocketDataDelegate*>(view.get())));
  return view;
}

void qzrSendToFriendView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  qzrUIBaseSetView::setFrame(frame);
  // The form is applied on every valid frame, after the base has taken the frame.
  onSetTableConfig(kForm);
}

void qzrSendToFriendView::removeFromSuperview() {
  membership_.leave();
  qzrUIBaseSetView::removeFromSuperview();
}

void qzrSendToFriendView::OnButtonClick(qzrUIButton& button) {
  // The tag code is converted to an integer before it is compared; a button with another tag does
  // nothing.
  const int64_t tag = sys::intValue(button.qzrtagcode());
  if (tag == kReadContactsTag) getPhoneList();
  else if (tag == kSendTag) sendTo();
}

void qzrSendToFriendView::qzrDroplistViewGetData(qzrUIDroplistView&) { getPhoneList(); }

void qzrSendToFriendView::qzrDroplistView_didSelectIndex(qzrUIDroplistView&, std::int64_t index) {
  // The index refers to ayPhoneAy_, so it is checked against the current size before the cast to
  // an unsigned type; -1 would otherwise become a huge position.
  if (index < 0 || index >= static_cast<int64_t>(ayPhoneAy_.size()) || !qzrTableView()) return;
  const std::string& number = ayPhoneAy_[static_cast<std::size_t>(index)];
  auto list = qzrTableView()->getViewWithTag(kContactsTag);
  // With the contacts list on the form and visible the number goes into its text, otherwise into
  // the mobile number field.
  if (list && !list->isHidden()) qzrTableView()->setComBoxText(number, kContactsTag);
  else qzrTableView()->setEditorText(number, std::nullopt, kMobileTag);
}

std::optional<std::vector<ui::AddressBookRecord>> qzrSendToFriendView::getAddressBookPeople() {
  auto& book = ui::AddressBook::shared();
  switch (book.authorizationStatus()) {
    case ui::AddressBookAuthorization::Authorized: break;
    case ui::AddressBookAuthorization::NotDetermined:
      // The request's outcome is not awaited: the callback is empty and control falls through to
      // the explanation, so this call returns nothing even if the user then grants access. A later
      // call sees the new status.
      book.requestAccess([](bool) {});
      [[fallthrough]];
    default: {
      auto config = QZRCSystermConfig::existingShareClass();
      const std::string title = config ? config->strMainTitle() : std::string();
      showMessageBox(*this,
                     sys::sprintf("您还未开启“%@”的通讯录访问权限，请到设置->隐私->通讯录中把“%@”的通讯录访问开启吧",
                                  title, title),
                     0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), "访问受限制");
      return std::nullopt;
    }
  }
  // An empty book still returns an empty vector, not nullopt, so getPhoneList() goes on and clears
  // the old rows.
  auto people = book.copyAllPeople();
  if (people.empty()) showMessageBox(*this, "通讯录没有相关好友号码,您可以直接手动输入!", 0, 0);
  return people;
}

std::string qzrSendToFriendView::contactName(const ui::AddressBookRecord& record) {
  std::string name;
  for (const auto& part : {record.firstName, record.lastName}) {
    if (!part || part->empty()) continue;
    // The blank is added only between two present parts: "Li" and "Wei" give "Li Wei", while "Wei"
    // alone gives "Wei".
    if (!name.empty()) name += " ";
    name += *part;
  }
  return name;
}

// Drops four ASCII characters and keeps the rest, "+" included: "(010) 1234-5678" becomes
// "01012345678".
std::string qzrSendToFriendView::cleanedNumber(const std::string& number) {
  std::string out;
  for (char c : number)
    if (c != '(' && c != ')' && c != ' ' && c != '-') out.push_back(c);
  return out;
}

void qzrSendToFriendView::getPhoneList() {
  auto people = getAddressBookPeople();
  // Without access the method returns before clearing, so numbers read earlier stay usable.
  if (!people) return;
  ayPhoneAy_.clear();
  std::vector<std::string> display;
  for (const auto& record : *people) {
    const std::string name = contactName(record);
    for (const auto& number : record.phoneNumbers) {
      const std::string cleaned = cleanedNumber(number);
      // Both vectors grow in the same step, which keeps row i of the list matched to
      // ayPhoneAy_[i]. A contact with two numbers takes two rows, one without numbers takes none.
      ayPhoneAy_.push_back(cleaned);
      display.push_back(sys::sprintf("%@   %@", name, cleaned));
    }
  }
  // The list shows its content texts and keeps the numbers as its data.
  if (qzrTableView()) qzrTableView()->setComBoxData(ayPhoneAy_, display, -1, kContactsTag);
}

void qzrSendToFriendView::sendTo() {
  const std::string number = qzrTableView() ? qzrTableView()->GetEidtorText(kMobileTag).value_or("") : "";
  // The counter must move before the Reqno is built from it, since OnCommNotify() compares answers
  // with the stored value. A second send therefore makes a late answer to the first one be
  // ignored.
  setNqzrReqNo(qzrNextRequestCounter(nqzrReqNo()));
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = qzrMakeReqno(*this, nqzrReqNo());
  fields["StockCode"] = number;
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("48", fields);
}

std::optional<uint64_t> qzrSendToFriendView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // 0 leaves the answer unclaimed; a counter of 0 counts as no request, so nothing matches then. 1
  // is returned once the answer's text has been shown.
  if (!answer || nqzrReqNo() == 0 || !answer->IsIphoneKey(qzrListenerKey(), nqzrReqNo())) return 0;
  showMessageBox(*this, answer->GetErrorMessage().value_or(""), 0, 0);
  return 1;
}
