/*
 * Registers the shell's classes, then notes the application library in the shared registry, whose
 * names it can print.
 */
#include "app_registration.h"

#include "platform/sys/class_registry.h"
#include "shell/qzr_shell_registration.h"

void qzrRegisterApplicationClasses() {
  qzrRegisterShellClasses();
  sys::ClassRegistry::shared().noteRegisteredLibrary("qzr_app");
}

void qzrPrintRegisteredClasses(std::FILE* out) {
  for (const auto& name : sys::ClassRegistry::shared().names()) std::fprintf(out, "%s\n", name.c_str());
}
