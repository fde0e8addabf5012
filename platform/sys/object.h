// sys::Object: base of objects that are shared, observed or created by class name. They live
// in std::shared_ptr; references that must not keep them alive are std::weak_ptr.
#pragma once
#include <memory>
#include <string>

namespace sys {

class Object : public std::enable_shared_from_this<Object> {
public:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
  virtual ~Object();

  // The class name used by the class registry, the hook tables and exact-class tests.
  // By default the C++ type name of the most derived class (namespace included).
  virtual std::string className() const;
};

// True when `object` is exactly of the class named `name` (not a subclass of it).
bool isExactly(const Object& object, std::string_view name);

}  // namespace sys
