// qzr-sim's push rows: tokens, unique ids and devices kept consistently across requests,
// accounts bound by push id, push details of the known pushes, and one receive window per
// device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/resources.h"
#include "platform/sys/value.h"
#include "sim/engine/sim_push.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Sends push requests straight to the handler rows and holds the answers against the state the
// service keeps. ask builds the request and field reads the answer, while service and book carry
// tokens, ids, bindings and windows from one request to the next. Each test gets a new fixture
// from gtest, so nothing carries over between tests. The connection number counts as input: a
// request that names no uniqueid is resolved through the device its connection made known before,
// so the order of the calls within a test matters.
class SimPushTest : public ::testing::Test {
protected:
  SimAnswer ask(int action, Fields fields, ConnectionId connection = 1) {
    SimRequest request;
    request.role = Role::Trade;
    request.action = action;
    request.connection = connection;
    request.fields = std::move(fields);
    // The rows are built anew for every request, so whatever must outlast a request has to live in
    // service or book and not in a row.
    for (const auto& row : pushHandlers(service, book))
      if (row.action == action) return row.handler(request);
    // ADD_FAILURE records the failure and lets the test go on, so the caller gets an answer
    // without fields.
    ADD_FAILURE() << "no push row for " << action;
    return {};
  }
  static std::string field(const SimAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.fields)
      if (key == name) return value;
    // This marker tells a missing field from an empty one; the push details below expect it where
    // an answer has no stock code.
    return "<none>";
  }

  std::shared_ptr<SimPushService> service = std::make_shared<SimPushService>();
  std::shared_ptr<SimTradeBook> book = std::make_shared<SimTradeBook>();
};

TEST_F(SimPushTest, EveryAnswerCarriesAFieldAndErrorsAreNegative) {
  struct Case {
    int action;
    Fields fields;
    bool ok;
  };
  // The cases share one service and, through ask below, connection 9, so each runs on the state
  // left by those before it: when 44801 signs out without a uniqueid, the connection has already
  // asked for an id. Reordering the rows can change results. Of the refused times, 2460 has
  // neither a valid hour nor a valid minute, and 21:00 fails for its colon.
  const std::vector<Case> cases = {
      {10120, {{"ReqNo", "x"}, {"devicetoken", "ab12 cd34"}}, true},
      {10120, {{"ReqNo", "x"}}, false},
      {44802, {{"Reqno", "x"}}, true},
      {44804, {{"uniqueid", "U1"}, {"devicetoken", "ab12"}}, true},
      {44804, {{"devicetoken", "ab12"}}, false},
      {44800, {{"account", "10880001"}, {"uniqueid", "U1"}}, true},
      {44800, {{"account", "99999999"}, {"uniqueid", "U1"}}, false},
      {44800, {{"uniqueid", "U1"}}, false},
      {44801, {{"Account", "10880001"}}, true},
      {44801, {}, false},
      {41048, {{"socid", "A20261215001"}, {"type", "1"}}, true},
      {41048, {{"socid", "nosuch"}, {"type", "1"}}, false},
      {41037, {}, true},
      {41034, {{"begindate", "0930"}, {"enddate", "2100"}}, true},
      {41034, {{"begindate", "2460"}, {"enddate", "2100"}}, false},
      {41034, {{"begindate", "0930"}, {"enddate", "21:00"}}, false},
  };
  for (const auto& c : cases) {
    SimAnswer a = ask(c.action, c.fields, 9);
    EXPECT_FALSE(a.fields.empty()) << c.action;
    const bool ok = field(a, "ErrorNo") == "0";
    EXPECT_EQ(ok, c.ok) << c.action << " " << (c.fields.empty() ? "" : c.fields[0].second);
    if (!ok) {
      EXPECT_NE(field(a, "ErrorMessage"), "") << c.action;
    }
  }
}

TEST_F(SimPushTest, TokenIdAndDeviceStayConsistent) {
  // A fresh device: token first, then an id, then the device with its facts.
  ask(10120, {{"ReqNo", "r"}, {"devicetoken", "ab12 cd34"}, {"devicetype", "0"}, {"certtype", "1"}});
  // Asserted, because the next line dereferences the result.
  ASSERT_TRUE(service->token("ab12 cd34"));
  EXPECT_EQ(service->token("ab12 cd34")->uniqueId, "");
  const std::string id = field(ask(44802, {{"Reqno", "r"}}), "uniqueid");
  const std::string second = field(ask(44802, {{"Reqno", "r"}}, 2), "uniqueid");
  EXPECT_NE(id, second);
  // Both ids are remembered in the order of issue, across connections.
  EXPECT_EQ(service->issuedIds(), (std::vector<std::string>{id, second}));
  ask(44804, {{"uniqueid", id},
              {"devicetoken", "ab12 cd34"},
              {"platform", "iPhone7,2"},
              {"model", "iPhone 6"},
              {"mobileversion", "9.0"},
              {"resolution", "750*1334"}});
  auto device = service->device(id);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->token, "ab12 cd34");
  EXPECT_EQ(device->platform, "iPhone7,2");
  EXPECT_EQ(device->resolution, "750*1334");
  EXPECT_EQ(service->token("ab12 cd34")->uniqueId, id) << "the token now belongs to the device";
  // A new token of the same device replaces the device's token.
  ask(10120, {{"ReqNo", "r"}, {"devicetoken", "ee11"}, {"uniqueid", id}});
  EXPECT_EQ(service->device(id)->token, "ee11");
  // Both ab12 cd34 and ee11 stay on record: a new token changes which one the device points to and
  // does not remove the old entry.
  EXPECT_EQ(service->tokens().size(), 2u);
}

TEST_F(SimPushTest, BindingAnswersAStablePidAndSignOutUnbinds) {
  const std::string first = field(ask(44800, {{"account", "10880001"}, {"uniqueid", "U1"}}), "PID");
  EXPECT_EQ(field(ask(44800, {{"account", "10880001"}, {"uniqueid", "U1"}}), "PID"), first);
  // The PID belongs to the pair of device and account: repeating the pair gives the same value,
  // another device with the same account a different one.
  EXPECT_NE(field(ask(44800, {{"account", "10880001"}, {"uniqueid", "U2"}}), "PID"), first);
  EXPECT_EQ(service->pid("U1", "10880001"), first);
  // Without an id in the request the connection's device is bound.
  EXPECT_EQ(field(ask(44800, {{"account", "10880002"}}, 7), "ErrorNo"), "-1") << "no device known";
  // Connection 7 is new to this test, so the bind above found no device. Asking for an id on it is
  // enough to make one known; no token or device report is needed.
  ask(44802, {{"Reqno", "r"}}, 7);
  EXPECT_EQ(field(ask(44800, {{"account", "10880002"}}, 7), "ErrorNo"), "0");
  ask(44801, {{"Account", "10880001"}, {"uniqueid", "U1"}});
  EXPECT_FALSE(service->pid("U1", "10880001"));
  // The list holds just the pair that signed out; the binding of 10880002 made on connection 7
  // does not appear in it.
  EXPECT_EQ(service->signOuts(), (std::vector<std::pair<std::string, std::string>>{{"U1", "10880001"}}));
}

TEST_F(SimPushTest, DetailsOfTheKnownPushes) {
  struct Case {
    const char* socid;
    const char* oper;
    const char* modify;
    const char* stock;
  };
  // Of the three pushes only the first names a stock; for the other two the stockcode field must
  // be absent, not empty.
  for (const Case& c : std::vector<Case>{{"A20261215001", "4", "24", "600000"},
                                        {"T20261215001", "4", "22", "<none>"},
                                        {"M20261215001", "3", "0", "<none>"}}) {
    SimAnswer a = ask(41048, {{"socid", c.socid}, {"type", "1"}});
    EXPECT_EQ(field(a, "oper"), c.oper) << c.socid;
    EXPECT_EQ(field(a, "modify"), c.modify) << c.socid;
    EXPECT_EQ(field(a, "stockcode"), c.stock) << c.socid;
  }
}

// The sample payloads of the resources are the pushes the service knows.
TEST_F(SimPushTest, TheSamplePushesAreKnown) {
  const auto folder = sys::Resources::root() / "push";
  std::set<std::string> seen;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto payload = sys::Value::parse(text, nullptr, false);
    // Stands before the lookups into aps, so a file that does not hold an object stops the test
    // here with its path.
    ASSERT_TRUE(payload.is_object()) << entry.path();
    const std::string att = payload["aps"]["att"].get<std::string>();
    // The push id is the part of att before the first bar. Without a bar, find returns npos and
    // substr takes the whole text.
    const std::string socid = att.substr(0, att.find('|'));
    EXPECT_EQ(field(ask(41048, {{"socid", socid}, {"type", "1"}}), "ErrorNo"), "0") << entry.path();
    seen.insert(socid);
  }
  // The set counts an id once even if several files carry it. As each id was answered without
  // error, equal sizes mean the folder covers the whole list of known pushes.
  EXPECT_EQ(seen.size(), simPushMessages().size());
}

TEST_F(SimPushTest, WindowIsKeptPerDevice) {
  // Connection 1 is device U1, connection 2 device U2; connection 3 named none.
  ask(44804, {{"uniqueid", "U1"}, {"devicetoken", "t1"}}, 1);
  // A token registration that carries a uniqueid ties the connection to the device just as the
  // 44804 report above does.
  ask(10120, {{"devicetoken", "t2"}, {"uniqueid", "U2"}}, 2);
  EXPECT_EQ(field(ask(41037, {}, 1), "begindate"), "0800");
  EXPECT_EQ(field(ask(41037, {}, 1), "enddate"), "2000");
  EXPECT_EQ(field(ask(41034, {{"begindate", "930"}, {"enddate", "2130"}}, 1), "ErrorMessage"), "设置成功");
  // The time comes back as it was sent, 930 and not 0930, so the service does not pad it.
  EXPECT_EQ(field(ask(41037, {}, 1), "begindate"), "930");
  EXPECT_EQ(field(ask(41037, {}, 2), "begindate"), "0800");
  // A connection without a device still gets an answer, the default window from 0800 to 2000.
  EXPECT_EQ(field(ask(41037, {}, 3), "enddate"), "2000");
  EXPECT_EQ(service->window("U1"), (SimPushWindow{"930", "2130"}));
  // A rejected setting keeps the window.
  ask(41034, {{"begindate", "0960"}, {"enddate", "2130"}}, 1);
  // 0960 has minute 60. The begin stays at the 930 set earlier and does not fall back to the
  // default 0800.
  EXPECT_EQ(service->window("U1").begin, "930");
}

// A time is up to four digits, the last two being the minutes: 930 is hour 9, minute 30, and 0 is
// midnight. 2400 fails on the hour, 0860 on the minute, 12345 on its length, and the rest for
// being empty or holding something other than digits.
TEST(SimPushTime, Validity) {
  for (const char* ok : {"0", "0800", "930", "2359", "0000"}) EXPECT_TRUE(simPushTimeValid(ok)) << ok;
  for (const char* bad : {"", "2400", "0860", "12345", "08:00", "-100", "ab"}) EXPECT_FALSE(simPushTimeValid(bad)) << bad;
}

}  // namespace
}  // namespace sim
