// sys::ClassRegistry: classes by name. Maps a class name to a factory and its base class
// name, so pages and views named in property lists and tables can be created, and kind
// tests can be made on names. An unknown name creates nothing and matches nothing.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"

namespace sys {

class ClassRegistry {
public:
  using Factory = std::function<std::shared_ptr<Object>()>;

  static ClassRegistry& shared();

  // Registers (or replaces) a class. A class may have no factory (abstract base); it is then
  // known to has() and isSubclassOf() but create() gives nullptr.
  void add(std::string name, Factory factory, std::string baseName = "");
  template <class T>
  void addClass(std::string name, std::string baseName = "") {
    add(std::move(name), [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); },
        std::move(baseName));
  }
  // Registrations made through addBuiltin survive reset(); tests replace them freely.
  void addBuiltin(std::string name, Factory factory, std::string baseName = "");
  void remove(std::string_view name);

  std::shared_ptr<Object> create(std::string_view name) const;
  bool has(std::string_view name) const;
  // True when `name` is `baseName` or has it in its chain of registered bases. A name that
  // is not registered is a subclass of nothing.
  bool isSubclassOf(std::string_view name, std::string_view baseName) const;
  // The registered base class name, "" when none or unknown.
  std::string baseOf(std::string_view name) const;
  // Every registered name, in order.
  std::vector<std::string> names() const;

  // Back to the builtin registrations only.
  void reset();

  // The libraries whose registration function has run, each noted by its own function (kept
  // by reset(), as their builtin classes are): the test programs check that they registered
  // every registering library they link.
  void noteRegisteredLibrary(std::string library);
  std::set<std::string> registeredLibraries() const;

private:
  struct Entry {
    Factory factory;
    std::string base;
  };
  using Table = std::map<std::string, Entry, std::less<>>;
  mutable std::mutex mutex_;
  Table classes_;
  Table builtin_;
  std::set<std::string> libraries_;
};

}  // namespace sys
