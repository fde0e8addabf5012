/*
 * Watches one request and reports at most once that it timed out or lost its link. start arms a
 * one-shot timer and a link observer; both, like linkFailed, lead to end, which closes the state
 * before calling back. stop closes it without a report.
 */
#include "comm/qzr_request_watch.h"

#include <utility>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_gcd_data_socket.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/queue.h"
#include "platform/sys/thread_rule.h"
#include "platform/sys/timer.h"

struct qzrRequestWatch::State {
  Ended ended;
  std::weak_ptr<qzrGCDDataSocket> link;
  std::shared_ptr<sys::Timer> timer;
  sys::ObserverToken linkObserver;
  bool done = false;

  void close() {
    done = true;
    if (timer) timer->cancel();
    timer.reset();
    linkObserver.reset();
  }
};

qzrRequestWatch::~qzrRequestWatch() { stop(); }

bool qzrRequestWatch::watching() const { return state_ && !state_->done; }

void qzrRequestWatch::start(const std::shared_ptr<qzrGCDDataSocket>& link, double seconds, Ended ended) {
  sys::requireMainThread("qzrRequestWatch::start");
  stop();
  auto state = std::make_shared<State>();
  state->ended = std::move(ended);
  state->link = link;
  // The state owns the timer and the observer, so strong captures in their callbacks would keep it
  // alive in a cycle.
  std::weak_ptr<State> weak = state;
  state->timer = sys::Timer::once(sys::Queue::main(), seconds, [weak] {
    if (auto self = weak.lock()) end(self, End::TimedOut);
  });
  if (link) {
    state->linkObserver = sys::NotificationCenter::shared().addObserver(
        kQzrLinkStateChangedNotification, [weak](const sys::Notification& notification) {
          auto self = weak.lock();
          auto changed = notification.object.asObject<qzrGCDDataSocket>();
          // The observer is not bound to one link, so changes of other links are dropped here.
          if (!self || !changed || changed != self->link.lock()) return;
          const auto linkState = static_cast<uint32_t>(notification.userInfo().value(kQzrLinkStateKey, 0u));
          if (linkState != kQzrLinkOpen) end(self, End::LinkLost);
        });
  }
  state_ = std::move(state);
}

void qzrRequestWatch::linkFailed() {
  // The local copy keeps the state alive if the callback stops, restarts or destroys this watch.
  if (auto state = state_) end(state, End::LinkLost);
}

void qzrRequestWatch::stop() {
  if (auto state = std::exchange(state_, nullptr)) state->close();
}

void qzrRequestWatch::end(const std::shared_ptr<State>& state, End how) {
  if (state->done) return;
  // Closing first sets done, so a later timeout or link loss, or a call made from inside the
  // callback, cannot report again.
  state->close();
  // Nothing is awaited by this request any more: the network activity sign it lit goes out.
  qzrSetNetworkActivityIndicatorVisible(false);
  if (auto ended = std::exchange(state->ended, nullptr)) ended(how);
}
