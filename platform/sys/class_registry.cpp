/*
 * Holds two tables under one mutex: the live one that lookups read, and a copy of the builtin
 * registrations from which reset() restores it. Base classes are linked by name only, so a base
 * may be registered after its subclasses, or not at all.
 */
#include "platform/sys/class_registry.h"

namespace sys {

namespace {
constexpr int kMaxDepth = 64;  // guards against a base chain that loops
}

ClassRegistry& ClassRegistry::shared() {
  // Never deleted, so the registry stays usable from the destructors of other static objects at
  // exit.
  static auto* registry = new ClassRegistry;
  return *registry;
}

void ClassRegistry::add(std::string name, Factory factory, std::string baseName) {
  std::lock_guard lock(mutex_);
  classes_[std::move(name)] = Entry{std::move(factory), std::move(baseName)};
}

void ClassRegistry::addBuiltin(std::string name, Factory factory, std::string baseName) {
  std::lock_guard lock(mutex_);
  Entry entry{std::move(factory), std::move(baseName)};
  // This copies name and entry, so it has to come before the next line, which moves from both.
  builtin_[name] = entry;
  classes_[std::move(name)] = std::move(entry);
}

void ClassRegistry::remove(std::string_view name) {
  std::lock_guard lock(mutex_);
  // A builtin's copy stays in builtin_, so reset() brings a removed builtin back.
  if (auto it = classes_.find(name); it != classes_.end()) classes_.erase(it);
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view name) const {
  Factory factory;
  {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(name);
    if (it == classes_.end() || !it->second.factory) return nullptr;
    // The factory is copied out and run after the lock is released: mutex_ is not recursive, so a
    // factory that calls back into the registry would otherwise deadlock.
    factory = it->second.factory;
  }
  return factory();
}

bool ClassRegistry::has(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return classes_.find(name) != classes_.end();
}

bool ClassRegistry::isSubclassOf(std::string_view name, std::string_view baseName) const {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(name);
  if (it == classes_.end()) return false;
  std::string_view current = name;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    // Comparing before looking at the entry lets a base match that is named but not itself
    // registered.
    if (current == baseName) return true;
    if (it == classes_.end() || it->second.base.empty()) return false;
    current = it->second.base;
    it = classes_.find(current);
  }
  return false;
}

std::string ClassRegistry::baseOf(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(name);
  return it == classes_.end() ? std::string() : it->second.base;
}

std::vector<std::string> ClassRegistry::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(classes_.size());
  for (const auto& [name, entry] : classes_) out.push_back(name);
  return out;
}

void ClassRegistry::reset() {
  std::lock_guard lock(mutex_);
  classes_ = builtin_;
}

void ClassRegistry::noteRegisteredLibrary(std::string library) {
  std::lock_guard lock(mutex_);
  libraries_.insert(std::move(library));
}

std::set<std::string> ClassRegistry::registeredLibraries() const {
  std::lock_guard lock(mutex_);
  return libraries_;
}

}  // namespace sys
