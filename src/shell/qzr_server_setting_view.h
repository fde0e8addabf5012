// qzrServerSettingView: the server address settings ("qzrUIServerSetting"): the force flag
// (check box 7000) and the trade and quote address and port lists (3000-3003) of the shared
// server list. Leaving the page changes nothing; the form's button applies the choice: every
// link gets the chosen servers, every login is cleared, the list is saved and the links
// reconnect.
#pragma once
#include <cstdint>
#include <string>

#include "shell/qzr_ui_base_set_view.h"

class qzrServerSettingView : public qzrUIBaseSetView {
public:
  static constexpr const char* kForm = "qzrUIServerSetting";
  static constexpr int64_t kForceTag = 7000;
  static constexpr int64_t kTradeAddressTag = 3000;
  static constexpr int64_t kTradePortTag = 3001;
  static constexpr int64_t kQuoteAddressTag = 3002;
  static constexpr int64_t kQuotePortTag = 3003;
  // The login bits cleared when the servers change: the trading logins and the system login.
  static constexpr uint64_t kLoginsCleared = 0x9000F;

  std::string className() const override { return "qzrServerSettingView"; }

  // Applies "qzrUIServerSetting" and lays out; nothing for a null or empty rectangle.
  void setFrame(gfx::Rect frame) override;
  // YES fills the form from the server list; NO does nothing.
  void onReadWriteSettingValue(bool read) override;
  // Any form button applies the servers.
  void OnButtonClick(qzrUIButton& button) override;
  // The force flag always; then, with a trade address and a trade port chosen: quote address
  // (the trade address when empty) and port (the trade port when empty), information and
  // margin on the trade server, logins cleared, list saved, trading sessions out, every link
  // reconnected, "服务器地址设置成功！". Answers whether the servers were applied.
  bool applyServers();
};
