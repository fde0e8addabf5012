// Answer frames of qzr-sim and the faults that act on them: building the frame (with a
// wrong raw length or request number when asked) and turning it into the writes that go
// out (noise, split, merged, behind a zero-length frame, corrupt check bytes, oversized).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_faults.h"
#include "sim/engine/sim_handlers.h"

namespace sim {

// The noise Fault::Noise puts in front of a frame: no marker in it, but it ends in the
// marker's first byte so a reader must not take that byte for the start of the frame.
std::string_view noiseBytes();

// The request number a Fault::WrongReqno answer carries instead of reqno: the request
// number part ("key=number=...") moved half the 16-bit counter range away, so it names no
// request the requester has outstanding. A text without that part becomes "0=32768".
std::string wrongReqno(std::string_view reqno);

// The request number a Fault::ReqnoTime answer carries: the same text with its time part
// (the sixth "="-part, seconds of the day) moved by one second; a text without a time part
// gets one.
std::string otherTimeReqno(std::string_view reqno);

// Body records of the answer's fields, in order.
std::string answerRecords(const SimAnswer& answer);

// The answer frame for action and reqno carrying token. BadInflate compresses the records
// and announces a raw length they do not inflate to; WrongReqno uses wrongReqno(reqno),
// ReqnoTime otherTimeReqno(reqno); other faults do not change the frame. Nothing when a field is too long for a record.
std::optional<std::string> buildAnswerFrame(int action, std::string_view reqno,
                                            std::string_view token, const SimAnswer& answer,
                                            Fault fault);

struct SimWrite {
  std::string bytes;
  double delaySeconds = 0;  // pause before this write, so pieces arrive as separate reads
};

// Pause between the pieces of a split frame.
inline constexpr double kSplitPauseSeconds = 0.02;

// The writes that send frame under fault. held carries frames a Merge fault kept back: a
// Merge adds the frame to held and writes nothing; any other call writes held in front of
// its frame, in the same write, and empties it. Twice writes the frame a second time right
// after the first. Faults that are not about bytes on the wire (Close, Silent, BadInflate,
// WrongReqno, ReqnoTime, Delay) send the frame as it is.
std::vector<SimWrite> planWrites(Fault fault, std::string frame, std::string& held);

}  // namespace sim
