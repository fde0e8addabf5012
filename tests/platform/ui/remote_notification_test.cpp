// The remote-notification stand-in: registration answered from the device profile, and
// pushes delivered among the application's state changes in the platform's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "ui_fixture.h"

namespace {

// Writes each callback as one entry into a single list, so a test can compare the order in which
// callbacks of different kinds arrive, not just whether they came.
class RemoteNotificationLog : public ui::ApplicationDelegate {
public:
  void applicationWillEnterForeground() override { log.push_back("willEnterForeground"); }
  void applicationDidBecomeActive() override { log.push_back("didBecomeActive"); }
  void applicationDidEnterBackground() override { log.push_back("didEnterBackground"); }
  void applicationDidRegisterForRemoteNotifications(const std::string& token) override { log.push_back("token " + token); }
  void applicationDidFailToRegisterForRemoteNotifications(const std::string&) override { log.push_back("refused"); }
  void applicationDidReceiveRemoteNotification(const sys::Value& payload) override {
    log.push_back("push " + payload.value("id", std::string()));
  }
  std::vector<std::string> log;
};

class RemoteNotificationTest : public qzrtest::UiTest {
protected:
  // The base sets up the platform first and the delegate goes in after it. The fixture keeps its
  // own pointer, so the tests can read and clear the log.
  void SetUp() override {
    UiTest::SetUp();
    ui::Application::shared().setDelegate(delegate);
  }
  std::shared_ptr<RemoteNotificationLog> delegate = std::make_shared<RemoteNotificationLog>();
};

TEST_F(RemoteNotificationTest, RegistrationAnswersTheProfileTokenOrRefuses) {
  auto& app = ui::Application::shared();
  ui::Device::current().setRemoteNotificationToken("<ab12 cd34>");
  app.registerUserNotificationSettings(7);
  app.registerForRemoteNotifications();
  EXPECT_EQ(app.enabledRemoteNotificationTypes(), 7u);
  ui::Device::current().setRemoteNotificationToken("");
  // This form takes the types as its argument instead of from registered settings. It ends in a
  // refusal, so the enabled types read 0 although 7 was asked for.
  app.registerForRemoteNotificationTypes(7);
  EXPECT_EQ(app.enabledRemoteNotificationTypes(), 0u);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"token <ab12 cd34>", "refused"}));
  // Attempts are counted, not successes: one token and one refusal make 2.
  EXPECT_EQ(app.remoteNotificationRegistrations(), 2);
}

TEST_F(RemoteNotificationTest, APushOpenedFromTheBackgroundArrivesBeforeActivation) {
  auto& app = ui::Application::shared();
  std::vector<std::string> posted;
  auto& center = sys::NotificationCenter::shared();
  // The tokens are declared after posted, so they go out of scope before the list their handlers
  // write to.
  auto a = center.addObserver(ui::ApplicationWillEnterForegroundNotification,
                              [&](const sys::Notification&) { posted.push_back("willEnterForeground"); });
  auto b = center.addObserver(ui::ApplicationDidBecomeActiveNotification,
                              [&](const sys::Notification&) { posted.push_back("didBecomeActive"); });
  // A push to the active application. posted is not cleared afterwards, so its two entries at the
  // end also show that this push brought neither notification.
  app.openFromRemoteNotification(sys::Value{{"id", "in-use"}});
  app.enterBackground();
  // Drops the entries of the first push and of entering the background, so the log holds only what
  // opening causes.
  delegate->log.clear();
  app.openFromRemoteNotification(sys::Value{{"id", "opened"}});
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"willEnterForeground", "push opened", "didBecomeActive"}));
  EXPECT_EQ(posted, (std::vector<std::string>{"willEnterForeground", "didBecomeActive"}));
  EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
}

}  // namespace
