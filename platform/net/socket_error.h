// Why a socket connection ended, as handed to the disconnected callback.
#pragma once
#include <string>

namespace net {

enum class SocketErrorCode {
  None,            // the owner disconnected the socket itself
  ConnectFailed,   // the host could not be resolved or refused the connection
  ConnectTimeout,  // no connection within the connect time-out
  ClosedByPeer,    // the other side closed the connection
  ReadFailed,
  WriteFailed,
  WriteTimeout,    // a write did not complete within its time-out
};

struct SocketError {
  SocketErrorCode code = SocketErrorCode::None;
  std::string message;

  bool isError() const { return code != SocketErrorCode::None; }
};

}  // namespace net
