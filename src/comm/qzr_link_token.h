// The link token table (one token per link type, the token the server returned in the last
// answer on that link) and the two steps of a link that touch it: framing a request with
// the link's token, and opening an answer payload (token stored first, then the body
// decoded and inflated into the buffer the answer parser reads).
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "comm/qzr_frame.h"

class QzrLinkTokenTable {
public:
  static QzrLinkTokenTable& shared();

  // This link's token; empty when there is none.
  std::string token(int linkType) const;
  void setToken(int linkType, std::string_view token);
  bool hasEntry(int linkType) const;
  // Empties the table (tests, and a fresh start).
  void reset();

private:
  mutable std::mutex lock_;
  std::map<std::string, std::string> tokens_;  // link type bits as decimal text -> token
};

// Builds a request frame carrying the link's current token.
std::optional<QzrRequestFrame> qzrBuildRequestFrame(sys::Value& dict, int linkType);

struct QzrAnswerDelivery {
  enum class Kind {
    Heartbeat,    // answer to the heartbeat: nothing to hand on
    Dropped,      // bad header or a body that failed the codec's checks
    StreamFault,  // raw length above the cap: drop the connection
    Deliver,      // buffer holds the header as received and the plain body
  };
  Kind kind = Kind::Dropped;
  std::uint16_t action = 0;
  std::string buffer;
};

// The answer steps of a link for one payload (marker and length already removed). The
// link's token is replaced by the answer's (an empty one clears it) before the body is
// decoded. A body that fails to inflate yields the header alone. The traffic lines (an
// answer or a heartbeat received, a body that fails to decode) are the caller's to log.
QzrAnswerDelivery qzrReceiveAnswerPayload(std::string_view payload, int linkType);
