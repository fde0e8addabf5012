/*
 * Keeps a process-wide list of named reset callbacks, guarded by one mutex, and on resetAll runs
 * them outside that mutex before clearing the runtime's own singletons.
 */
#include "platform/sys/shared_reset.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/scheduler.h"

namespace sys {

namespace detail {
void resetRandom();
}

namespace {

struct ResetHooks {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::function<void()>>> hooks;
};

ResetHooks& resetHooks() {
  // Never deleted, so the list stays usable while other statics are destroyed at exit.
  static auto* hooks = new ResetHooks;
  return *hooks;
}

}  // namespace

void SharedReset::add(std::string key, std::function<void()> fn) {
  if (!fn) return;
  auto& r = resetHooks();
  std::lock_guard lock(r.mutex);
  for (auto& [k, existing] : r.hooks) {
    if (k == key) {
      // Replacing in place keeps the key's original position in the run order.
      existing = std::move(fn);
      return;
    }
  }
  r.hooks.emplace_back(std::move(key), std::move(fn));
}

void SharedReset::resetAll() {
  std::vector<std::function<void()>> hooks;
  {
    auto& r = resetHooks();
    std::lock_guard lock(r.mutex);
    // Copied so that a hook may call add() without deadlocking; a hook added that way first runs
    // at the next reset.
    for (auto& [key, fn] : r.hooks) hooks.push_back(fn);
  }
  for (auto& fn : hooks) fn();

  detail::Scheduler::shared().clear();
  MainLoop::shared().clear();
  NotificationCenter::shared().removeAll();
  ClassRegistry::shared().reset();
  Hooks::reset();
  detail::resetRandom();
  Clock::useReal();
}

}  // namespace sys
