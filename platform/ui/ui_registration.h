// The platform UI classes that later libraries name by class (kind tests, class chains):
// registered once, as builtin entries, by the lowest registering library.
#pragma once

namespace ui {

void registerPlatformUiClasses();

}  // namespace ui
