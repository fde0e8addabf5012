/*
 * Stores functions by class and operation name and calls them on an object. Lookups read one
 * table, while a second keeps the builtin entries from which reset restores the first. One mutex
 * guards both and is released before a hook runs, so a hook may itself add, remove or call hooks.
 */
#include "platform/sys/hooks.h"

#include <map>
#include <mutex>

#include "platform/sys/class_registry.h"

namespace sys {

namespace {

// Bounds the walk up the bases, which would not end if registered bases formed a cycle.
constexpr int kMaxHookBaseDepth = 64;

using Table = std::map<std::string, std::map<std::string, Hooks::Fn, std::less<>>, std::less<>>;

struct HookTables {
  std::mutex mutex;
  Table hooks;
  Table builtin;
};

HookTables& tables() {
  // Never freed, so hooks stay usable while other static objects are destroyed at exit.
  static auto* t = new HookTables;
  return *t;
}

}  // namespace

void Hooks::addFn(std::string className, std::string name, Fn fn) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  t.hooks[std::move(className)][std::move(name)] = std::move(fn);
}

void Hooks::addBuiltinFn(std::string className, std::string name, Fn fn) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  // The copy into the builtin table must come first, since the next line moves the names and the
  // function away.
  t.builtin[className][name] = fn;
  t.hooks[std::move(className)][std::move(name)] = std::move(fn);
}

// A removed builtin comes back with reset, and a base's hook of the same name becomes visible
// again.
void Hooks::remove(std::string_view className, std::string_view name) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  auto cls = t.hooks.find(className);
  if (cls == t.hooks.end()) return;
  if (auto it = cls->second.find(name); it != cls->second.end()) cls->second.erase(it);
}

// The nearest class wins, so a derived class overrides its bases. The answer is a copy, which
// stays callable if the entry is removed meanwhile.
std::optional<Hooks::Fn> Hooks::find(std::string_view className, std::string_view name) {
  std::string current(className);
  auto& registry = ClassRegistry::shared();
  for (int depth = 0; depth < kMaxHookBaseDepth && !current.empty(); ++depth) {
    {
      auto& t = tables();
      std::lock_guard lock(t.mutex);
      if (auto cls = t.hooks.find(current); cls != t.hooks.end()) {
        if (auto it = cls->second.find(name); it != cls->second.end()) return it->second;
      }
    }
    current = registry.baseOf(current);
  }
  return std::nullopt;
}

bool Hooks::has(std::string_view className, std::string_view name) {
  return find(className, name).has_value();
}

bool Hooks::responds(const Object& target, std::string_view name) {
  return has(target.className(), name);
}

void Hooks::reset() {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  t.hooks = t.builtin;
}

std::optional<Param> perform(Object& target, std::string_view name, std::vector<Param> args) {
  auto fn = Hooks::find(target.className(), name);
  if (!fn) return std::nullopt;
  return (*fn)(target, args);
}

}  // namespace sys
