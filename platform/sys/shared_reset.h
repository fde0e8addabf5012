// sys::SharedReset: reset hooks for every shared instance and process-wide value, so each
// test can start from a clean process state. resetAll() runs the registered hooks in
// registration order, then resets the runtime itself (pending main-loop work and timers,
// notification observers, class registry and hooks back to their builtin entries, random
// sources, real clock).
//
// One way to register a reset: a state is held by a function-local sys::SharedInstance or
// sys::SharedState (shared_instance.h) in its accessor, whose constructor adds the state's
// named hook on first use; nothing registers from a static initialiser.
#pragma once
#include <functional>
#include <string>

namespace sys {

class SharedReset {
public:
  // Adds the hook of the state named `key`; adding the same key again replaces the earlier
  // hook.
  static void add(std::string key, std::function<void()> fn);
  static void resetAll();
};

}  // namespace sys
