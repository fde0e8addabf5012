// The runtime's timed work seen from outside: for a caller that wants to know whether
// anything is about to happen (a scripted walk deciding whether the client has settled).
#pragma once
#include <optional>

namespace sys {

// The earliest deadline, on sys::Clock, of the timed work still waiting (delayed posts,
// timers, queue `after` work); nothing when none waits.
std::optional<double> nextTimedDeadline();

}  // namespace sys
