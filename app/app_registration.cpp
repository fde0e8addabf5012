#include "app_registration.h"

#include "web/qzr_web_registration.h"
#include "platform/sys/class_registry.h"

void qzrRegisterApplicationClasses() { qzrRegisterWebClasses(); }

void qzrPrintRegisteredClasses(std::FILE* out) {
  for (const auto& name : sys::ClassRegistry::shared().names()) std::fprintf(out, "%s\n", name.c_str());
}
