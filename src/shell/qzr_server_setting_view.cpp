/*
 * Shows the shared server list in a form and writes the user's choice back to it. Reading fills
 * the lists from QZRServerListDeal; writing happens in applyServers(), which a button press starts
 * and which checks the trade server before it touches addresses, ports or logins. Leaving the page
 * stores nothing, because onReadWriteSettingValue() ignores the write direction.
 */
#include "shell/qzr_server_setting_view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/text.h"
#include "trade/qzr_jy_login_records.h"

namespace {

// A port text of the list: 1 to 65535, else none.
std::optional<int32_t> serverSettingPort(const std::string& text) {
  // Five digits at most keep the conversion far inside the int range, and the digit test rules out
  // signs and blanks. "8080" gives 8080; "0", "70000" and "80a" give none.
  if (text.empty() || text.size() > 5) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const int value = sys::intValue(text);
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

}  // namespace

void qzrServerSettingView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  // The form is set once, before the base lays out; later frames only lay it out again.
  if (tableConfig().empty()) onSetTableConfig(kForm);
  qzrUIBaseSetView::setFrame(frame);
}

void qzrServerSettingView::onReadWriteSettingValue(bool read) {
  auto form = qzrTableView();
  if (!read || !form) return;
  auto list = QZRServerListDeal::getShareClass();
  form->setCheckBoxValue(list->bForce(), kForceTag);
  const std::vector<std::string> addresses = list->ayAddList();
  const std::vector<std::string> ports = list->ayPortList();
  // The rows are set first and the stored text after them, so what the field is given last is the
  // server in use, not the row at index 0. The same order holds for the three lists below.
  form->setComBoxData(addresses, addresses, 0, kTradeAddressTag);
  form->setComBoxText(list->strJYAdd(), kTradeAddressTag);
  form->setComBoxData(ports, ports, 0, kTradePortTag);
  form->setComBoxText(std::to_string(list->nJYPort()), kTradePortTag);
  form->setComBoxData(addresses, addresses, 0, kQuoteAddressTag);
  form->setComBoxText(list->strHQAdd(), kQuoteAddressTag);
  form->setComBoxData(ports, ports, 0, kQuotePortTag);
  form->setComBoxText(std::to_string(list->nHQPort()), kQuotePortTag);
}

void qzrServerSettingView::OnButtonClick(qzrUIButton&) { applyServers(); }

bool qzrServerSettingView::applyServers() {
  auto form = qzrTableView();
  if (!form) return false;
  auto list = QZRServerListDeal::getShareClass();
  // The force flag is stored before the checks, so it changes even when the method then answers
  // false for a missing address or port.
  list->setBForce(form->getCheckBoxValue(kForceTag));

  const std::string tradeAddress = form->getComBoxText(kTradeAddressTag);
  const std::optional<int32_t> tradePort = serverSettingPort(form->getComBoxText(kTradePortTag));
  // A trade address and port need both a usable text and a selected index of 0 or more.
  if (tradeAddress.empty() || form->getComBoxSelctedIndex(kTradeAddressTag) < 0 || !tradePort ||
      form->getComBoxSelctedIndex(kTradePortTag) < 0) {
    return false;
  }
  std::string quoteAddress = form->getComBoxText(kQuoteAddressTag);
  if (quoteAddress.empty()) quoteAddress = tradeAddress;
  // A quote port that is empty or not valid falls back to the trade port: trade "8080" with quote
  // "abc" gives 8080 for both.
  const int32_t quotePort = serverSettingPort(form->getComBoxText(kQuotePortTag)).value_or(*tradePort);

  list->SetJYAddress(tradeAddress);
  list->SetHQAddress(quoteAddress);
  list->SetZXAddress(tradeAddress);
  list->SetRZAddress(tradeAddress);
  list->SetJYPort(*tradePort);
  list->SetHQPort(quotePort);
  list->SetZXPort(*tradePort);
  list->SetRZPort(*tradePort);
  // Logins are cleared after the new servers are set and before the list is saved and the links
  // are restarted with SetServerOK(), so the old login state is not carried to the new servers.
  QZRUserInfoDeal::SetTradeLogState(0, kLoginsCleared);
  list->SaveAndLoadServerList(true);
  qzrJYLoginSetLoginAllOut(true);
  list->SetServerOK(QZRServerListDeal::kAllLinks);
  showMessageBox(*this, "服务器地址设置成功！", 0, 0);
  return true;
}
