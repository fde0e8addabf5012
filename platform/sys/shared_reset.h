// sys::SharedReset: reset hooks for every shared instance and process-wide value, so each
// test can start from a clean process state. resetAll() runs the registered hooks in
// registration order, then resets the runtime itself (pending main-loop work and timers,
// notification observers, class registry and hooks back to their builtin entries, random
// sources, real clock).
#pragma once
#include <functional>
#include <string>

namespace sys {

class SharedReset {
public:
  // An unnamed hook; register it once (for example from a static initialiser).
  static void add(std::function<void()> fn);
  // A named hook; adding the same key again replaces the earlier hook, so a getter may
  // register on every first use.
  static void add(std::string key, std::function<void()> fn);
  static void resetAll();
};

}  // namespace sys
