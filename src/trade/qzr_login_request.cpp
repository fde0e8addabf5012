#include "trade/qzr_login_request.h"

#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_view_ext.h"
#include "platform/ui/view.h"

qzrLoginRequest::qzrLoginRequest(ui::View& form, Changed changed) : form_(form), changed_(std::move(changed)) {}

bool qzrLoginRequest::send(std::string_view action, sys::Value& fields, const QzrListenerKey& key, int32_t number) {
  // One login at a time: a second tap, OK or step sends nothing while one is out.
  if (onItsWay()) return false;
  auto comm = qzrMoblieStockComm::getShareInstance();
  if (comm->onSendDataAction(action, fields) == 0) {
    showMessageBox(form_, kQzrRequestFailedText, 0, 0);
    return false;
  }
  key_ = key.qzrListenerKey();
  number_ = number;
  // The watch ends with this request (its owner), so the step never outlives it.
  watch_.start(comm->dataSocket(), kQzrRequestTimeout, [this](qzrRequestWatch::End end) { givenUp(end); });
  if (changed_) changed_(Change::Sent);
  return true;
}

bool qzrLoginRequest::take(qzrNewMSParse& answer) {
  if (!number_ || !answer.IsIphoneKey(key_, *number_)) return false;
  number_.reset();
  watch_.stop();
  if (changed_) changed_(Change::Answered);
  return true;
}

void qzrLoginRequest::linkFailed() {
  if (onItsWay()) watch_.linkFailed();
}

void qzrLoginRequest::givenUp(qzrRequestWatch::End end) {
  // Given up: its answer, should it still come, is no longer awaited and makes no login.
  number_.reset();
  if (changed_) changed_(Change::GivenUp);
  showMessageBox(form_, end == qzrRequestWatch::End::TimedOut ? kQzrRequestTimeoutText : kQzrRequestFailedText, 0, 0);
}
