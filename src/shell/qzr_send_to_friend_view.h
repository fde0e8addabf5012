// qzrSendToFriendView: the friend recommendation settings view ("好友推荐", message 5807).
// The user types a friend's mobile number (3000) or picks one from the address book (drop
// list 3001, filled by button 6001); button 6000 sends it to the server (action 48 on the
// trading link), whose answer text is shown for this view's current request only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "platform/ui/address_book.h"
#include "platform/ui/message_compose.h"
#include "shell/qzr_ui_base_set_view.h"
#include "trade/qzr_trade_link_listener.h"

class qzrSendToFriendView : public qzrUIBaseSetView,
                            public qzrSocketDataDelegate,
                            public QzrListenerKey,
                            public ui::MessageComposeViewControllerDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;
  using qzrSocketDataDelegate::OnRequestData;

  static constexpr int64_t kMobileTag = 3000;
  static constexpr int64_t kContactsTag = 3001;
  static constexpr int64_t kSendTag = 6000;
  static constexpr int64_t kReadContactsTag = 6001;
  static constexpr const char* kForm = "qzrUISendToFriend";

  // A view listed on the trading link (until it is removed from its superview or goes).
  static std::shared_ptr<qzrSendToFriendView> create();
  std::string className() const override { return "qzrSendToFriendView"; }

  // Lays out and applies "qzrUISendToFriend"; nothing for a null or empty rectangle.
  void setFrame(gfx::Rect frame) override;
  void removeFromSuperview() override;

  void OnButtonClick(qzrUIButton& button) override;
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t index) override;

  // The address book's records; nothing (after explaining why) without access.
  std::optional<std::vector<ui::AddressBookRecord>> getAddressBookPeople();
  // Refills ayPhoneAy and the drop list from the address book.
  void getPhoneList();
  // Sends field 3000 as "StockCode" with action 48 (also when empty).
  void sendTo();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void messageComposeViewControllerDidFinishWithResult(ui::MessageComposeViewController&,
                                                       ui::MessageComposeResult) override {}

  const std::vector<std::string>& ayPhoneAy() const { return ayPhoneAy_; }
  void setAyPhoneAy(std::vector<std::string> v) { ayPhoneAy_ = std::move(v); }
  bool isTradeLinkListener() const { return membership_.joined(); }

  // "Name   number" of a contact's name and cleaned number; the number without "(", ")",
  // blanks and "-".
  static std::string contactName(const ui::AddressBookRecord& record);
  static std::string cleanedNumber(const std::string& number);

private:
  std::vector<std::string> ayPhoneAy_;
  qzrTradeLinkMembership membership_;
};
