// qzr-sim's sockets as sys::Activity sees them. Every listening and connected socket of the
// simulator always has a wait for reading armed on its role's loop, so a connection request
// or bytes waiting in the kernel are work about to run: the watch reports them, and for a
// moment after bytes were sent (until the peer's socket shows them) it reports that too.
// Process-wide and thread-safe; the probe is added to sys::Activity on first use.
#pragma once

namespace sim {

class SimSocketWatch {
public:
  // A socket whose read wait is armed from now until remove().
  static void add(int fd);
  static void remove(int fd);
  // Bytes or a close just went to the kernel.
  static void noteSent();
};

}  // namespace sim
