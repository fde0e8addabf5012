// qzrLoginRequest: the login a form has on its way to the trading servers (a login action, or
// a step of a login the customer waits on): at most one at a time, watched from the moment
// the trading link took it (qzrRequestWatch) and given up when no answer comes within the
// client's request time-out (kQzrRequestTimeout) or its link is lost. The customer is then
// told on the form, in the time-out's or the failure's words (kQzrRequestTimeoutText,
// kQzrRequestFailedText), and an answer that comes after that is no longer the login's: it
// makes no login. The trading login, the dedicated credit login, the collateral transfer's
// pre-login and the mobile-number login send their logins through it. Main thread only; it
// ends with its form.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "comm/qzr_request_watch.h"
#include "platform/sys/value.h"

class QzrListenerKey;
class qzrNewMSParse;
namespace ui {
class View;
}

class qzrLoginRequest {
public:
  enum class Change {
    Sent,      // the link took it: it is on its way
    Answered,  // its answer came (take)
    GivenUp,   // no answer in time, or its link lost: the customer was told
  };
  // Runs after each change, when the login's state is already the new one (for GivenUp,
  // just before the customer is told).
  using Changed = std::function<void(Change)>;

  // `form` is where the customer is told; both live as long as the request.
  qzrLoginRequest(ui::View& form, Changed changed);
  qzrLoginRequest(const qzrLoginRequest&) = delete;
  qzrLoginRequest& operator=(const qzrLoginRequest&) = delete;

  // Whether a login is on its way: sent, neither answered nor given up.
  bool onItsWay() const { return number_.has_value(); }

  // Sends the login `action` with `fields` on the trading link; `fields` carry the "Reqno" of
  // the requester `key`'s request `number`. Nothing while a login is on its way (false). A
  // send the link does not take is told in the failure's words at once (false).
  bool send(std::string_view action, sys::Value& fields, const QzrListenerKey& key, int32_t number);
  // True for the answer of the login on its way (its requester and number), which is then
  // over; false for any other, also the late answer of a login given up.
  bool take(qzrNewMSParse& answer);
  // The trading link reported a failure it does not recover from by itself (event 8): a
  // login on its way is given up.
  void linkFailed();

private:
  void givenUp(qzrRequestWatch::End end);

  ui::View& form_;
  Changed changed_;
  int64_t key_ = 0;
  std::optional<int32_t> number_;
  qzrRequestWatch watch_;
};
