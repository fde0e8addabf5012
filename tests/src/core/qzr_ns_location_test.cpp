/*
 * Requests a position as a pair of texts and checks each way the request can be answered: from a
 * fix, from the last texts, and with empty texts after a refusal or when no fix comes in time.
 * Each test first sets what the location manager will report, then calls getLocation, whose
 * callback has run by the time the call returns. For fixes delivered afterwards the main loop is
 * drained before the texts are read. The shared object and the location manager are process-wide
 * state, so a case that needs a fresh start frees the one and resets the other.
 */
#include "core/qzr_ns_location.h"

#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "core/qzr_message_box.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace {

using sys::LocationAuthorization;
using sys::LocationManager;

class LocationTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The presenter is static but captures this fixture, so it is set again for each test.
    qzrNSLocation::setTipPresenter([this](const std::string& m) { tips.push_back(m); });
  }
  std::vector<std::string> tips;
};

TEST_F(LocationTest, FixGivesTenDecimalTexts) {
  // The latitude comes first here, while the callback gives the longitude first: 120.5 arrives as
  // x and 31.25 as y.
  LocationManager::setDevicePosition(sys::Location{31.25, 120.5});
  auto loc = qzrNSLocation::getShareClass();
  std::string x, y;
  int calls = 0;
  loc->getLocation([&](const std::string& gx, const std::string& gy) { x = gx, y = gy, ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(x, "120.5000000000");
  EXPECT_EQ(y, "31.2500000000");
  EXPECT_EQ(LocationManager::authorizationStatus(), LocationAuthorization::AuthorizedAlways);

  // A second request answers at once with the last texts; later fixes overwrite them.
  double before = sys::Clock::now();
  loc->getLocation([&](const std::string& gx, const std::string&) { x = gx, ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(x, "120.5000000000");
  EXPECT_LT(sys::Clock::now() - before, 1.0);
  LocationManager::deliverFix(sys::Location{1, 2});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(loc->strGpsX(), "2.0000000000");
  // After the stop a fix is ignored: the text stays at 2 and does not become 4.
  loc->stopUpdatingLocation();
  LocationManager::deliverFix(sys::Location{3, 4});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(loc->strGpsX(), "2.0000000000");
}

TEST_F(LocationTest, DeniedAccessAnswersEmptyAndShowsTipUnlessHidden) {
  struct Case { bool hidden; std::size_t tips; } cases[] = {{false, 1}, {true, 0}};
  for (const auto& c : cases) {
    tips.clear();
    // The first pass leaves a shared object and a refusal behind; both must go so that the second
    // pass asks afresh.
    qzrNSLocation::freeShareClass();
    LocationManager::reset();
    LocationManager::setAuthorizationAnswer(LocationAuthorization::Denied);
    auto loc = qzrNSLocation::getShareClass();
    loc->setBHiddenTips(c.hidden);
    // Starting from "unset" tells an empty answer from a callback that did not run.
    std::string x = "unset", y = "unset";
    loc->getLocation([&](const std::string& gx, const std::string& gy) { x = gx, y = gy; });
    EXPECT_EQ(x, "");
    EXPECT_EQ(y, "");
    ASSERT_EQ(tips.size(), c.tips);
    if (c.tips) {
      EXPECT_EQ(tips[0], "\"定位\"服务未开启,请到系统设置->隐私->定位中开启后再使用该功能!");
    }
  }
}

TEST_F(LocationTest, WaitGivesUpAfterTenSeconds) {
  // No device position is set, so the request waits out its whole limit.
  auto loc = qzrNSLocation::create();
  double start = sys::Clock::now();
  int calls = 0;
  std::string x = "unset";
  loc->getLocation([&](const std::string& gx, const std::string&) { x = gx, ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(x, "");
  EXPECT_FALSE(loc->bGetOk());
  EXPECT_GE(sys::Clock::now() - start, qzrNSLocation::kWaitLimit);
  EXPECT_LT(sys::Clock::now() - start, qzrNSLocation::kWaitLimit + 1.5);
  // A fix that comes later is still taken.
  LocationManager::deliverFix(sys::Location{10, 20});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(loc->strGpsX(), "20.0000000000");
}

TEST_F(LocationTest, StartUpdatingUsesTheSharedObject) {
  LocationManager::setDevicePosition(sys::Location{5, 6});
  auto other = qzrNSLocation::create();
  other->startUpdatingLocation();
  // The object that was called gets no manager of its own; the fix lands in the shared one.
  EXPECT_FALSE(other->clManager());
  sys::MainLoop::shared().drain();
  EXPECT_EQ(qzrNSLocation::getShareClass()->strGpsY(), "5.0000000000");
}

TEST_F(LocationTest, DeniedTipGoesToTheMessageBoxByDefault) {
  // Undoes the recording presenter from SetUp, so the tip takes its default route.
  qzrNSLocation::setTipPresenter(nullptr);
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  LocationManager::setAuthorizationAnswer(LocationAuthorization::Denied);
  qzrNSLocation::getShareClass()->getLocation([](const std::string&, const std::string&) {});
  ASSERT_EQ(QZRUIMessageBox::openBoxes().size(), 1u);
  EXPECT_EQ(QZRUIMessageBox::openBoxes()[0]->m_nsContent(), qzrNSLocation::deniedTip());
  EXPECT_EQ(QZRUIMessageBox::openBoxes()[0]->m_nsTitle(), "系统提示");
}

}  // namespace
