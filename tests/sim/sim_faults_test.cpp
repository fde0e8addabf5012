/*
 * Follows a fault from its text form to the bytes a client receives. A spec is parsed into a rule
 * with an optional role, a FaultBook picks the fault for an answer by connection, role and action,
 * and buildAnswerFrame and planWrites turn it into frame bytes and timed writes. The client's own
 * frame reader then judges the damaged bytes. Taking from a book uses up its counts, and
 * planWrites can leave bytes in the caller's held string, so the order of calls within a test
 * matters.
 */
#include <gtest/gtest.h>

#include "comm/qzr_frame.h"
#include "comm/qzr_frame_reader.h"
#include "sim/engine/sim_answer_frames.h"
#include "sim/engine/sim_faults.h"

namespace {

using sim::Fault;
using sim::FaultRule;

TEST(SimFaultSpec, ParsesKindCountActionAndRole) {
  struct Case {
    const char* text;
    bool ok;
    Fault fault;
    int count;
    int action;
    std::optional<sim::Role> role;
    int delayMs = 0;
  };
  // Without options a rule has count 1, action 0 and no role. "count=0" is valid, while a negative
  // or unreadable count, an unknown role, an unknown option or an empty text is refused. The
  // refused rows' other values are placeholders that are not compared.
  const Case cases[] = {
      {"delay,ms=31000,action=20106", true, Fault::Delay, 1, 20106, std::nullopt, 31000},
      {"twice,role=info", true, Fault::Twice, 1, 0, sim::Role::Info},
      {"reqno-time", true, Fault::ReqnoTime, 1, 0, std::nullopt},
      {"delay,ms=x", false, Fault::None, 0, 0, std::nullopt},
      {"close", true, Fault::Close, 1, 0, std::nullopt},
      {"split,count=0", true, Fault::Split, 0, 0, std::nullopt},
      {"wrong-reqno,action=46,count=3", true, Fault::WrongReqno, 3, 46, std::nullopt},
      {"bad-check,role=trade", true, Fault::BadCheck, 1, 0, sim::Role::Trade},
      {"zero-length,role=account-opening,count=2", true, Fault::ZeroLength, 2, 0,
       sim::Role::AccountOpening},
      {"explode", false, Fault::None, 0, 0, std::nullopt},
      {"close,count=-1", false, Fault::None, 0, 0, std::nullopt},
      {"close,count=x", false, Fault::None, 0, 0, std::nullopt},
      {"close,role=nowhere", false, Fault::None, 0, 0, std::nullopt},
      {"close,colour=red", false, Fault::None, 0, 0, std::nullopt},
      {"", false, Fault::None, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<sim::Role> role;
    std::string error;
    auto rule = sim::parseFaultSpec(c.text, &role, &error);
    // Stops the test on a mismatch, because the lines below dereference the rule.
    ASSERT_EQ(rule.has_value(), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(rule->fault, c.fault);
      EXPECT_EQ(rule->count, c.count);
      EXPECT_EQ(rule->action, c.action);
      EXPECT_EQ(rule->delayMs, c.delayMs);
      // The role comes back through its own pointer and is not part of the rule; it stays empty
      // when the spec names none.
      EXPECT_EQ(role, c.role);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(SimFaultSpec, EveryFaultNameReadsBack) {
  // Walks the list of faults itself, so a fault added there with a name that cannot be read back
  // fails here.
  for (Fault fault : sim::allFaults()) {
    EXPECT_EQ(sim::faultFromName(sim::faultName(fault)), fault);
  }
}

TEST(SimFaultBook, MostSpecificRuleWinsAndCountsRunOut) {
  sim::FaultBook book;
  // The braces give fault, count and action, where count 0 never runs out and action 0 names no
  // particular action.
  book.setGlobal({Fault::Noise, 0, 0});
  book.setForRole(sim::Role::Trade, {Fault::Split, 1, 0});
  book.setForConnection(7, {Fault::Close, 2, 0});
  // Connection 7 gets its own Close twice, then the role's Split once, and after that the global
  // Noise, as each narrower rule is used up.
  EXPECT_EQ(book.take(7, sim::Role::Trade, 100).fault, Fault::Close);
  EXPECT_EQ(book.take(7, sim::Role::Trade, 100).fault, Fault::Close);
  EXPECT_EQ(book.take(7, sim::Role::Trade, 100).fault, Fault::Split);
  EXPECT_EQ(book.take(7, sim::Role::Trade, 100).fault, Fault::Noise);
  EXPECT_EQ(book.take(8, sim::Role::Quotes, 100).fault, Fault::Noise);  // count 0: every answer
  book.clear();
  EXPECT_EQ(book.take(7, sim::Role::Trade, 100).fault, Fault::None);
}

TEST(SimFaultBook, HeartbeatIsSparedUnlessNamed) {
  sim::FaultBook book;
  book.setGlobal({Fault::Silent, 0, 0});
  // 46 is the heartbeat: a rule with action 0 passes it over, and only a rule that names 46
  // reaches it.
  EXPECT_EQ(book.take(1, sim::Role::Info, 46).fault, Fault::None);
  EXPECT_EQ(book.take(1, sim::Role::Info, 200).fault, Fault::Silent);
  book.setForConnection(1, {Fault::Close, 1, 46});
  // A connection rule that does not match the action hides nothing, so the search goes on to the
  // global rule. Its single count is not spent either, and the next 46 still gets Close.
  EXPECT_EQ(book.take(1, sim::Role::Info, 200).fault, Fault::Silent);  // the rule is for 46 only
  EXPECT_EQ(book.take(1, sim::Role::Info, 46).fault, Fault::Close);
  book.forgetConnection(1);
  book.setForConnection(2, {Fault::Close, 1, 46});
  book.forgetConnection(2);
  // Asked with 46 because the global Silent passes the heartbeat over: None can only mean that the
  // unused connection rule was forgotten.
  EXPECT_EQ(book.take(2, sim::Role::Info, 46).fault, Fault::None);
}

// Several rules of one scope (as --fault given twice for it) all apply: the first one that
// matches an answer's action is used, and one used up gives way to the next.
TEST(SimFaultBook, RulesOfOneScopeAllApplyInTheOrderGiven) {
  sim::FaultBook book;
  book.addGlobal({Fault::Close, 1, 64});
  book.addGlobal({Fault::Silent, 0, 20109});
  // The Close rule comes first but is for 64, so it is skipped without losing its count, and the
  // next take still finds it.
  EXPECT_EQ(book.take(1, sim::Role::Quotes, 20109).fault, Fault::Silent);
  EXPECT_EQ(book.take(1, sim::Role::Quotes, 64).fault, Fault::Close);
  // Close had count 1 and is used up, and the remaining rule names 20109, so 64 now gets no fault.
  EXPECT_EQ(book.take(1, sim::Role::Quotes, 64).fault, Fault::None);
  EXPECT_EQ(book.take(1, sim::Role::Quotes, 20109).fault, Fault::Silent);

  book.addForRole(sim::Role::Trade, {Fault::Noise, 2, 0});
  book.addForRole(sim::Role::Trade, {Fault::Split, 1, 0});
  // Noise has count 2 and was added first, so it answers twice before Split gets its one turn.
  EXPECT_EQ(book.take(2, sim::Role::Trade, 100).fault, Fault::Noise);
  EXPECT_EQ(book.take(2, sim::Role::Trade, 100).fault, Fault::Noise);
  EXPECT_EQ(book.take(2, sim::Role::Trade, 100).fault, Fault::Split);
  EXPECT_EQ(book.take(2, sim::Role::Trade, 100).fault, Fault::None);
  EXPECT_EQ(book.take(2, sim::Role::Trade, 20109).fault, Fault::Silent) << "the global rules still apply";

  // A set replaces every rule of its scope.
  book.setGlobal({Fault::BadCheck, 0, 0});
  // Silent for 20109 had no limit, so BadCheck here shows that the old rule is gone and not merely
  // behind the new one.
  EXPECT_EQ(book.take(1, sim::Role::Quotes, 20109).fault, Fault::BadCheck);
  EXPECT_EQ(book.take(1, sim::Role::Quotes, 64).fault, Fault::BadCheck);
}

TEST(SimWrongReqno, MovesTheNumberAwayAndKeepsTheRest) {
  struct Case {
    const char* reqno;
    const char* wrong;
  };
  // The second part moves by 32768 and wraps at 65536: 1 becomes 32769, and 40000 becomes 72768 -
  // 65536 = 7232. A missing or unreadable part counts as 0, and the later parts stay as they are.
  const Case cases[] = {
      {"12=1=0=0=0=5.000", "12=32769=0=0=0=5.000"},
      {"12=40000", "12=7232"},
      {"-5=65534=3=2", "-5=32766=3=2"},
      {"", "0=32768"},
      {"garbage", "0=32768"},
      {"9=x=1", "9=32768=1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::wrongReqno(c.reqno), c.wrong) << c.reqno;
  }
}

class SimAnswerFramesTest : public ::testing::Test {
protected:
  // The filler sets the size of the answer. If the build fails, the test is marked as failed and
  // an empty string is returned instead of reading an empty optional.
  std::string frame(Fault fault = Fault::None, int filler = 0) {
    sim::SimAnswer answer;
    answer.set("ErrorNo", "0").set("Filler", std::string(filler, 'z'));
    auto built = sim::buildAnswerFrame(200, "4=9", "T1-1", answer, fault);
    EXPECT_TRUE(built.has_value());
    return built.value_or("");
  }
  // What the client's reader makes of the bytes: its payloads opened.
  std::vector<QzrOpenedPayload> read(const std::string& bytes, QzrFrameReader& reader) {
    std::vector<std::string> payloads;
    // The reader hands out views, so each payload is copied before it is kept.
    reader.feed(bytes, [&](std::string_view p) { payloads.emplace_back(p); });
    std::vector<QzrOpenedPayload> opened;
    for (const auto& p : payloads) {
      opened.push_back(qzrOpenPayload(p));
      opened.back().header = {};  // views into a temporary
    }
    return opened;
  }
};

TEST_F(SimAnswerFramesTest, SplitCutsInsideMarkerLengthAndBody) {
  std::string held;
  // Built without a fault, since splitting changes only how the bytes are written and not the
  // frame.
  const std::string whole = frame(Fault::None, 100);
  auto writes = sim::planWrites(Fault::Split, whole, held);
  // The cuts fall after byte 1 and byte 4, and two more writes carry the rest. Only the first goes
  // out without a pause.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].bytes.size(), 1u);
  EXPECT_EQ(writes[1].bytes.size(), 3u);
  EXPECT_EQ(writes[0].delaySeconds, 0);
  std::string joined;
  for (const auto& w : writes) {
    joined += w.bytes;
    // Comparing addresses picks out the first write, which was checked above to have no delay.
    if (&w != &writes[0]) {
      EXPECT_GT(w.delaySeconds, 0);
    }
  }
  EXPECT_EQ(joined, whole);
}

TEST_F(SimAnswerFramesTest, MergeHoldsTheFrameForTheNextWrite) {
  std::string held;
  const std::string a = frame(), b = frame(Fault::None, 3);
  // A merged frame gives no write of its own. It waits in held, which the caller must pass to the
  // next call, or the frame is lost.
  EXPECT_TRUE(sim::planWrites(Fault::Merge, a, held).empty());
  auto writes = sim::planWrites(Fault::None, b, held);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].bytes, a + b);
  EXPECT_TRUE(held.empty());
}

TEST_F(SimAnswerFramesTest, EachByteFaultIsSeenByTheClientReaderAsIntended) {
  struct Case {
    Fault fault;
    std::size_t payloads;
    QzrPayloadStatus status;
    bool oversized;
  };
  // Noise and a zero length must not cost the client the real answer, so one good payload still
  // arrives. A bad check or bad compressed data is delivered but cannot be opened, and an
  // oversized length makes the reader itself fail with no payload.
  const Case cases[] = {
      {Fault::None, 1, QzrPayloadStatus::Ok, false},
      {Fault::Noise, 1, QzrPayloadStatus::Ok, false},
      {Fault::ZeroLength, 1, QzrPayloadStatus::Ok, false},
      {Fault::BadCheck, 1, QzrPayloadStatus::DecodeFailed, false},
      {Fault::BadInflate, 1, QzrPayloadStatus::InflateFailed, false},
      {Fault::Oversized, 0, QzrPayloadStatus::Ok, true},
  };
  for (const Case& c : cases) {
    for (int filler : {0, 2000}) {
      SCOPED_TRACE(std::string(sim::faultName(c.fault)) + " " + std::to_string(filler));
      std::string held;
      // The fault goes to both steps because some faults change the frame and others the writes.
      auto writes = sim::planWrites(c.fault, frame(c.fault, filler), held);
      ASSERT_EQ(writes.size(), 1u);
      // A new reader for each case, so the failure left by Oversized cannot reach the next one.
      QzrFrameReader reader;
      auto opened = read(writes[0].bytes, reader);
      ASSERT_EQ(opened.size(), c.payloads);
      EXPECT_EQ(reader.failed(), c.oversized);
      // Oversized yields no payload, so there is no status to look at and opened[0] must not be
      // read.
      if (c.payloads) {
        EXPECT_EQ(opened[0].status, c.status);
      }
    }
  }
}

TEST_F(SimAnswerFramesTest, NoiseHoldsNoMarker) {
  auto noise = sim::noiseBytes();
  EXPECT_EQ(noise.find(qzrJYData2013()), std::string_view::npos);
  // The last noise byte is the marker's first byte, so the reader meets a false start right before
  // the real marker.
  EXPECT_EQ(noise.back(), qzrJYData2013()[0]);
}

TEST_F(SimAnswerFramesTest, WrongReqnoFrameCarriesTheOtherNumber) {
  const std::string bytes = frame(Fault::WrongReqno);
  // The view is taken of the named string, which must outlive the header because the header's
  // fields point into it.
  auto header = qzrParsePayloadHeader(std::string_view(bytes).substr(kQzrFrameHeadLength));
  ASSERT_TRUE(header.has_value());
  // Only the number differs, "4=9" becoming "4=32777" (9 + 32768); the token must stay the same.
  EXPECT_EQ(header->reqno, sim::wrongReqno("4=9"));
  EXPECT_EQ(header->token, "T1-1");
}

}  // namespace
