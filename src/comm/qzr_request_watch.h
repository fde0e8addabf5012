// qzrRequestWatch: the end of a request's wait that no answer brings. Started when a link took
// a request, it ends the wait once: when the seconds given pass without an answer (the
// client's request time-out, kQzrRequestTimeout, unless the requester has a patience of its
// own), or when the link the request went out on stops being open (closed, failed or
// reconnecting: the answer went with the connection). The requester stops it when its
// answer comes. Either end turns the status bar's network activity sign off: nothing is
// awaited any more by this request. Main thread only; the watch ends with its owner.
#pragma once
#include <functional>
#include <memory>
#include <string_view>

class qzrGCDDataSocket;
namespace sys {
class Timer;
}

// Seconds any request of the client waits for its answer before it counts as unanswered.
inline constexpr double kQzrRequestTimeout = 30;
// What the customer is told of a request that got no answer within the time-out, and of one
// whose link failed (or that the link did not take).
inline constexpr std::string_view kQzrRequestTimeoutText = "通讯超时,请确认您的网络状态并重试。";
inline constexpr std::string_view kQzrRequestFailedText = "通讯失败,请确认您的网络状态并重试。";

class qzrRequestWatch {
public:
  enum class End {
    TimedOut,  // no answer within the seconds given
    LinkLost,  // the link it went out on is no longer open
  };
  using Ended = std::function<void(End)>;

  qzrRequestWatch() = default;
  ~qzrRequestWatch();
  qzrRequestWatch(const qzrRequestWatch&) = delete;
  qzrRequestWatch& operator=(const qzrRequestWatch&) = delete;

  // Watches a request `link` has just taken (null: a test's sink took it, only the time-out
  // is watched); `ended` runs once, on the main loop, unless stop() comes first. A watch
  // already running is stopped first.
  void start(const std::shared_ptr<qzrGCDDataSocket>& link, double seconds, Ended ended);
  // The link reported a failure it does not recover from by itself (event 8): the end now.
  void linkFailed();
  // The answer came (or the requester gave up on its own): nothing runs any more.
  void stop();
  bool watching() const;

private:
  struct State;
  static void end(const std::shared_ptr<State>& state, End end);

  std::shared_ptr<State> state_;
};
