/*
 * Exercises a shared notification center in which posting a name calls that name's handlers in the
 * order they were added, on the posting thread, before post returns. Each handler lives as long as
 * the token that addObserver returned, so the tests hold tokens in locals and check what happens
 * when one is moved, reset or destroyed. The last cases drop tokens from inside a handler and
 * while another thread is delivering.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/notification_center.h"
#include "runtime_fixture.h"

namespace {

using sys::Notification;
using sys::NotificationCenter;
using sys::ObserverToken;
using sys::Param;
using sys::Value;

class Monitor : public sys::Object {};

class NotificationCenterTest : public qzrtest::RuntimeTest {
protected:
  NotificationCenter& center = NotificationCenter::shared();
};

TEST_F(NotificationCenterTest, ObserversGetPayloadInRegistrationOrder) {
  std::vector<std::string> calls;
  auto monitor = std::make_shared<Monitor>();
  // The token has to stay in a named variable, because a discarded one would remove the observer
  // before the post.
  auto second = center.addObserver("kQZRNetworkReachabilityChangedNotification", [&](const Notification& n) {
    calls.push_back("first");
    EXPECT_EQ(n.object.asObject<Monitor>(), monitor);
    EXPECT_EQ(n.userInfo()["ShowAll"], "1");
  });
  auto other = center.addObserver("QZRNotifi_ChangeTheme", [&](const Notification&) { calls.push_back("other"); });
  auto third = center.addObserver("kQZRNetworkReachabilityChangedNotification",
                                  [&](const Notification& n) { calls.push_back("second:" + n.name); });

  center.post("kQZRNetworkReachabilityChangedNotification", monitor, Value{{"ShowAll", "1"}});
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second:kQZRNetworkReachabilityChangedNotification"}));

  calls.clear();
  // Neither object nor payload is given here, and a name with no observers at all is accepted as
  // well.
  center.post("QZRNotifi_ChangeTheme");
  EXPECT_EQ(calls, (std::vector<std::string>{"other"}));
  center.post("nobody listens");
}

TEST_F(NotificationCenterTest, NoCallAfterTokenIsGone) {
  int calls = 0;
  {
    auto token = center.addObserver("QZR_HideKeyBoard", [&](const Notification&) { ++calls; });
    center.post("QZR_HideKeyBoard");
    // One call came before the move and one after it, hence 2. The observer goes when moved leaves
    // this scope, so the third post adds nothing.
    ObserverToken moved = std::move(token);  // moving keeps the observer
    center.post("QZR_HideKeyBoard");
    EXPECT_EQ(calls, 2);
  }
  center.post("QZR_HideKeyBoard");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(center.observerCount("QZR_HideKeyBoard"), 0u);

  auto token = center.addObserver("QZR_HideKeyBoard", [&](const Notification&) { ++calls; });
  token.reset();
  EXPECT_FALSE(token.isActive());
  center.post("QZR_HideKeyBoard");
  EXPECT_EQ(calls, 2);
}

TEST_F(NotificationCenterTest, PostInsideHandlerIsDeliveredAtOnce) {
  std::vector<std::string> calls;
  auto show = center.addObserver("show", [&](const Notification&) {
    calls.push_back("show begins");
    center.post("QZR_HideKeyBoard");
    calls.push_back("show ends");
  });
  auto hide = center.addObserver("QZR_HideKeyBoard", [&](const Notification&) { calls.push_back("hide"); });
  center.post("show");
  EXPECT_EQ(calls, (std::vector<std::string>{"show begins", "hide", "show ends"}));
}

TEST_F(NotificationCenterTest, HandlerMayDropItsOwnOrALaterToken) {
  std::vector<std::string> calls;
  // Both tokens are declared before the handlers because the first handler captures them by
  // reference. Resetting self there must not wait for the running call, or it would wait for
  // itself, and later must be skipped although the post under way had already begun.
  ObserverToken self, later;
  self = center.addObserver("n", [&](const Notification&) {
    calls.push_back("self");
    self.reset();
    later.reset();
  });
  later = center.addObserver("n", [&](const Notification&) { calls.push_back("later"); });
  center.post("n");
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
}

TEST_F(NotificationCenterTest, DeliveredOnPostingThread) {
  std::atomic<bool> sameThread{false};
  std::thread::id poster;
  auto token = center.addObserver("HTTPConnectionDidDie", [&](const Notification&) {
    sameThread = std::this_thread::get_id() == poster;
  });
  std::thread worker([&] {
    // Written before the post on the same thread that runs the handler, so the plain variable
    // needs no lock.
    poster = std::this_thread::get_id();
    center.post("HTTPConnectionDidDie");
  });
  worker.join();
  EXPECT_TRUE(sameThread);
}

TEST_F(NotificationCenterTest, DroppingTokenWaitsForCallOnAnotherThread) {
  std::atomic<bool> entered{false}, dropping{false}, inHandler{false}, stopPosting{false};
  std::atomic<int> callsAfterDrop{0};
  std::atomic<bool> dropped{false};
  auto token = center.addObserver("tick", [&](const Notification&) {
    inHandler = true;
    if (dropped) ++callsAfterDrop;
    entered = true;
    while (!dropping) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // keep the call running while the token drops
    inHandler = false;
  });
  std::thread poster([&] {
    while (!stopPosting) center.post("tick");
  });
  while (!entered) std::this_thread::yield();
  // The handler spins until this is set and then sleeps 20 ms, so reset() begins while a call is
  // in progress.
  dropping = true;
  token.reset();
  dropped = true;
  EXPECT_FALSE(inHandler);  // the running call finished before reset() returned
  // Posts from this thread now compete with those of the poster, and a handler run by either would
  // raise callsAfterDrop.
  for (int i = 0; i < 1000; ++i) center.post("tick");
  stopPosting = true;
  poster.join();
  EXPECT_EQ(callsAfterDrop, 0);
}

}  // namespace
