/*
 * Answers class names from run-time type information; an override of className() also decides
 * exact-class tests.
 */
#include "platform/sys/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace sys {

Object::~Object() = default;

std::string Object::className() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangled text is allocated with malloc, hence the free below, which accepts null.
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : mangled;
  std::free(demangled);
  return name;
}

bool isExactly(const Object& object, std::string_view name) { return object.className() == name; }

}  // namespace sys
