/*
 * Makes the window, then the delegate that takes it, and registers the delegate with the platform
 * before telling it of the launch.
 */
#include "shell/qzr_app_launch.h"

#include <string>

#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_delegate.h"

std::shared_ptr<qzrAppDelegate> qzrLaunchApplication(const std::optional<sys::Value>& launchOptions) {
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  auto delegate = qzrAppDelegate::create(window);
  ui::Application::shared().setDelegate(delegate);
  delegate->didFinishLaunchingWithOptions(launchOptions);
  // The options may be absent or not an object, and a URL that is not text is passed over.
  if (launchOptions && launchOptions->is_object()) {
    const auto url = launchOptions->find(kQzrLaunchOptionsURLKey);
    if (url != launchOptions->end() && url->is_string()) delegate->handleOpenURL(url->get<std::string>());
  }
  return delegate;
}
