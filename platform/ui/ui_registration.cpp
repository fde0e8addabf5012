#include "platform/ui/ui_registration.h"

#include <mutex>

#include "platform/sys/class_registry.h"

namespace ui {

void registerPlatformUiClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Made only around a centre controller, so no factory.
    sys::ClassRegistry::shared().addBuiltin("SidePanelController", nullptr, "UIViewController");
  });
}

}  // namespace ui
