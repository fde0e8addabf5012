// qzr-sim's document row (20106) and echo action, the faults that act on the answer's
// request number, timing and count, and a role's listener stopped and started again on
// its port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "sim/engine/sim_answer_frames.h"
#include "sim/engine/sim_documents.h"
#include "sim/engine/simulator.h"

namespace {

using sim::Role;

// Calls the handler of the first row with this action directly, with no listener or socket
// between. If no row matches, the test is marked as failed and an empty answer is returned, so the
// caller's own checks still run.
sim::SimAnswer answerOf(int action, Role role, std::vector<std::pair<std::string, std::string>> fields) {
  for (const auto& row : sim::documentHandlers(sim::defaultDocumentFolder())) {
    if (row.action != action) continue;
    sim::SimRequest request;
    request.role = role;
    request.action = action;
    request.fields = std::move(fields);
    return row.handler(request);
  }
  ADD_FAILURE() << "no row " << action;
  return {};
}

std::string fieldOf(const sim::SimAnswer& answer, const std::string& name) {
  for (const auto& [key, value] : answer.fields)
    if (key == name) return value;
  return "<none>";
}

TEST(SimDocuments, TheDocumentRowAnswersTradeAndInformationRolesByFileName) {
  const auto fixture = sys::readFile(sim::defaultDocumentFolder() + "/report.pdf");
  ASSERT_TRUE(fixture);
  // Shows that the file really has content, so the comparison with the decoded Grid below cannot
  // pass on an empty file.
  ASSERT_EQ(fixture->substr(0, 5), "%PDF-");
  struct Case {
    Role role;
    const char* fileName;
    const char* errorNo;
    bool grid;
  };
  // Folders before the name are dropped with either separator, so "a/b/report.pdf" gives the same
  // file as "report.pdf". A name that is missing from the folder, is ".." or is empty gets -1, as
  // does a good name on the other two roles.
  const Case cases[] = {
      {Role::Trade, "report.pdf", "0", true},         {Role::Info, "dir\\report.pdf", "0", true},
      {Role::Info, "a/b/report.pdf", "0", true},      {Role::Trade, "none.pdf", "-1", false},
      {Role::Trade, "..", "-1", false},               {Role::Trade, "", "-1", false},
      {Role::Quotes, "report.pdf", "-1", false},      {Role::AccountOpening, "report.pdf", "-1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(sim::roleInfo(c.role).name) + " " + c.fileName);
    const auto answer = answerOf(20106, c.role, {{"FILENAME", c.fileName}});
    EXPECT_EQ(fieldOf(answer, "ErrorNo"), c.errorNo);
    if (c.grid) {
      // Grid carries the file as base64 text, and decoding it must give back the same bytes.
      EXPECT_EQ(sys::base64Decode(fieldOf(answer, "Grid")), fixture);
    } else {
      EXPECT_EQ(fieldOf(answer, "Grid"), "<none>");
      EXPECT_NE(fieldOf(answer, "ErrorMessage"), "<none>");
    }
  }
  // No FILENAME is sent, yet the message speaks of the unsupported action: the role is refused
  // before the file name matters.
  EXPECT_EQ(fieldOf(answerOf(20106, Role::Quotes, {}), "ErrorMessage"), "不支持的功能号:20106");
}

TEST(SimDocuments, TheEchoActionAnswersWhatItReceivedOnEveryRole) {
  for (const auto& info : sim::roleTable()) {
    // The value "1=2" holds an equals sign and must come back whole, not cut at the sign.
    const auto answer = answerOf(sim::kSimEchoAction, info.role, {{"Reqno", "1=2"}, {"name", "行情"}});
    EXPECT_EQ(fieldOf(answer, "ErrorNo"), "0");
    EXPECT_EQ(fieldOf(answer, "Reqno"), "1=2");
    EXPECT_EQ(fieldOf(answer, "name"), "行情");
  }
}

TEST(SimAnswerFaults, ReqnoTimeChangesOnlyTheTimePart) {
  // The time, the last of six parts, grows by one second: 5.000 becomes 6.000. It does not wrap at
  // the end of a day, as 86399.500 becomes 86400.500, and a number without a time part gets 1.000
  // appended.
  EXPECT_EQ(sim::otherTimeReqno("12=1=0=0=0=5.000"), "12=1=0=0=0=6.000");
  EXPECT_EQ(sim::otherTimeReqno("12=7=1=3=0=86399.500"), "12=7=1=3=0=86400.500");
  EXPECT_EQ(sim::otherTimeReqno("12=7"), "12=7=1.000");
}

TEST(SimAnswerFaults, TwiceWritesTheFrameAgainAfterAnyHeldFrames) {
  const auto frame = sim::buildAnswerFrame(9001, "4=9", "T1-1", sim::SimAnswer().set("ErrorNo", "0"), sim::Fault::Twice);
  ASSERT_TRUE(frame);
  // Bytes held back by an earlier write go out once, before the first copy only, and the buffer is
  // emptied.
  std::string held = "held";
  const auto writes = sim::planWrites(sim::Fault::Twice, *frame, held);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].bytes, "held" + *frame);
  EXPECT_EQ(writes[1].bytes, *frame);
  EXPECT_TRUE(held.empty());
}

// Tells whether a listener accepts on this loopback port. The socket is closed again whatever the
// result, so a successful probe leaves a connection that the simulator still has to notice as
// ended.
bool connects(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

TEST(SimRoles, AStoppedRoleRefusesAndRestartsOnItsPort) {
  sim::Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  const int port = simulator.port(Role::Trade);
  ASSERT_TRUE(connects(port));
  // Waits until the probe's connection is gone, so that the stop below acts on a role without
  // clients.
  ASSERT_TRUE(simulator.waitForConnectionCount(Role::Trade, 0));
  const int quotes = simulator.port(Role::Quotes);
  simulator.stopRole(Role::Trade);
  // A stopped role reports port 0, which is why the port was saved before the stop.
  EXPECT_EQ(simulator.port(Role::Trade), 0);
  EXPECT_FALSE(connects(port));
  EXPECT_EQ(simulator.port(Role::Quotes), quotes) << "the other roles go on";
  std::string error;
  ASSERT_TRUE(simulator.restartRole(Role::Trade, &error)) << error;
  EXPECT_EQ(simulator.port(Role::Trade), port);
  EXPECT_TRUE(connects(port));
  // The role is running again, so a second restart must fail instead of opening another listener.
  EXPECT_FALSE(simulator.restartRole(Role::Trade, &error)) << "not stopped";
}

}  // namespace
