// qzrtest::ControlsTest: a fresh home and the repository's resources (brand bundle
// "WKVN_iphone"), the virtual clock, fixed font metrics, the phone profile and a clean
// platform UI state; helpers to record delegate calls and keyboard notifications.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_notification_names.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace qzrtest {

class ControlsTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    sys::Resources::setBrandBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
  }
  void TearDown() override {
    keyboardTokens_.clear();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  static void usePad(bool pad) { ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone); }

  std::shared_ptr<ui::Window> makeKeyWindow() {
    auto w = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    w->makeKeyAndVisible();
    return w;
  }

  // Records "show:<class>" / "hide:<class>" for the two keyboard notifications.
  std::vector<std::string>& watchKeyboard() {
    for (const char* name : {kQzrShowKeyBoard, kQzrHideKeyBoard}) {
      std::string tag = std::string(name) == kQzrShowKeyBoard ? "show:" : "hide:";
      keyboardTokens_.push_back(sys::NotificationCenter::shared().addObserver(
          name, [this, tag](const sys::Notification& n) {
            auto object = n.object.asObject<sys::Object>();
            keyboardLog_.push_back(tag + (object ? object->className() : "none"));
          }));
    }
    return keyboardLog_;
  }

  std::vector<std::string> keyboardLog_;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::vector<sys::ObserverToken> keyboardTokens_;
};

}  // namespace qzrtest
