// The bounds qzr-sim keeps so that no client, however it behaves, makes it grow without end
// or hold a connection forever: connections per role, bytes held per connection, how long a
// silent connection stays open, and how many requests the log keeps.
#pragma once
#include <cstddef>

namespace sim {

struct SimLimits {
  // Connections open at once per role; one more is closed as soon as it is accepted.
  std::size_t maxConnectionsPerRole = 64;
  // Bytes one connection may hold: request bytes read and not yet handled, and answer bytes
  // the client has not taken yet. A connection that needs more is closed.
  std::size_t maxBufferedBytes = std::size_t{1} << 20;
  // A connection from which nothing arrives for longer than this (sys::Clock seconds) is
  // closed. The client sends a heartbeat every 60 s and gives up on a link silent for 120 s;
  // this lies beyond both, so only a client that has gone away is dropped.
  double idleCloseSeconds = 180;
  // Requests the log keeps, the newest.
  std::size_t requestRingSize = 1024;
};

}  // namespace sim
