/*
 * Passes the trading link's events through a relay to a weakly held form; join lists the relay,
 * leave unlists it, and once the form has died the relay answers nullopt or false.
 */
#include "trade/qzr_trade_link_listener.h"

#include "comm/qzr_moblie_stock_comm.h"

std::optional<uint64_t> qzrTradeLinkListener::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) {
  // The locked pointer keeps the form alive until the call returns, even if handling the event
  // drops its last other owner.
  if (auto form = form_.lock()) return form->OnCommNotify(answer, event);
  return std::nullopt;
}

bool qzrTradeLinkListener::wantsRefreshTicks() const {
  auto form = form_.lock();
  return form && form->wantsRefreshTicks();
}

std::optional<uint64_t> qzrTradeLinkListener::OnRequestData(uint64_t wParam, uint64_t lParam) {
  if (auto form = form_.lock()) return form->OnRequestData(wParam, lParam);
  return std::nullopt;
}

std::optional<uint64_t> qzrTradeLinkListener::OnNotify(uint64_t wParam, const qzrMessageEvent* event) {
  if (auto form = form_.lock()) return form->OnNotify(wParam, event);
  return std::nullopt;
}

void qzrTradeLinkMembership::join(std::weak_ptr<qzrSocketDataDelegate> form) {
  // A relay the current link object doesn't list counts as not joined, so a new one replaces it.
  if (joined()) return;
  relay_ = std::make_shared<qzrTradeLinkListener>(std::move(form));
  qzrMoblieStockComm::getShareInstance()->addObj(relay_);
}

void qzrTradeLinkMembership::leave() {
  if (!relay_) return;
  // Removal goes by address, so it must precede the reset.
  if (auto comm = qzrMoblieStockComm::getInstance()) comm->removeObj(relay_.get());
  relay_.reset();
}

bool qzrTradeLinkMembership::joined() const {
  auto comm = qzrMoblieStockComm::getInstance();
  return relay_ && comm && comm->hasListener(relay_.get());
}
