// qzr-sim's answers to the start-up requests: the market menu with its version, the home
// page with its version, the information page, the common-login check against the account
// table. (The own stocks' quotes, action 60, are a code list: sim_lists_test.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "sim/engine/sim_accounts.h"
#include "sim/engine/sim_startup.h"
#include "sim/engine/sim_web_download.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

SimAnswer askStartup(int action, Fields fields, int webPort = 4321) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = action;
  request.fields = std::move(fields);
  for (const auto& row : startupHandlers([webPort] { return webPort; }))
    if (row.action == action) return row.handler(request);
  ADD_FAILURE() << "no start-up row for " << action;
  return {};
}

std::optional<std::string> startupField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields)
    if (key == name) return value;
  return std::nullopt;
}

// A field's rows as the client reads them.
qzrNewMSParse::Grid startupGrid(const SimAnswer& answer, std::string_view name = "Grid") {
  qzrNewMSParse parse;
  qzrNewMSParse::Fields fields;
  const std::string grid = startupField(answer, name).value_or("");
  fields["GRID"] = grid;
  parse.setDictvalue(fields);
  return parse.GetArrayByName("Grid");
}

TEST(SimStartup, MarketMenuRowsAndVersion) {
  auto menu = simMarketMenu();
  ASSERT_TRUE(menu);
  const SimAnswer full = askStartup(20190, {{"Volume", ""}, {"BankIndent", "0.00"}});
  EXPECT_EQ(startupField(full, "ErrorNo"), "0");
  EXPECT_EQ(startupField(full, "Volume"), menu->volume);
  const auto rows = startupGrid(full);
  EXPECT_GE(rows.size(), 18u);
  std::set<std::string> ids, subMenus;
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 9u) << row.front();
    EXPECT_TRUE(ids.insert(row[0]).second) << "repeated ID " << row[0];
    // A parent comes before its children, so the client places every entry.
    if (row[1] != "0") {
      EXPECT_TRUE(ids.count(row[1])) << row[0] << " before its parent " << row[1];
    }
    if (row[6] == "S") subMenus.insert(row[0]);
  }
  // The IDs the hub forwards to, and the sub-menus it opens as menu pages.
  for (const char* id : {"1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12", "13", "14"}) EXPECT_TRUE(ids.count(id)) << id;
  // "127" is a menu entry among the tabs of the ranking node "12".
  EXPECT_EQ(subMenus, (std::set<std::string>{"3", "5", "6", "127"}));
  // The client's version: no rows.
  const SimAnswer same = askStartup(20190, {{"Volume", menu->volume}});
  EXPECT_EQ(startupField(same, "ErrorNo"), "0");
  EXPECT_FALSE(startupField(same, "Grid"));
}

TEST(SimStartup, HomePagePicturesOnTheWebRole) {
  const SimAnswer first = askStartup(28001, {{"Crc", ""}, {"Width", "640"}, {"Height", "1136"}});
  const auto crc = startupField(first, "Crc");
  ASSERT_TRUE(crc);
  EXPECT_EQ(*crc, simHomePageCrc());
  const auto rows = startupGrid(first);
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_EQ(rows[i][0], kSimHomePagePictures[i]);
    EXPECT_EQ(rows[i][2], "http://127.0.0.1:4321/qzrHomePage/" + std::string(kSimHomePagePictures[i]));
  }
  EXPECT_FALSE(startupField(askStartup(28001, {{"Crc", *crc}}), "Grid"));
  // Without a web listener the demo port is named.
  EXPECT_EQ(startupGrid(askStartup(28001, {}, 0))[0][2], "http://127.0.0.1:17778/qzrHomePage/home1");
  EXPECT_EQ(startupField(askStartup(44001, {}), "url"), "http://127.0.0.1:4321/news/index.htm");
}

TEST(SimStartup, PicturesAnswerTheVersionQueryOfTheClientsPictureCache) {
  SimWebFiles files;
  files.put("/qzrHomePage/home1.png", "picture");
  const SimWebReply version = files.reply("GET /qzrHomePage/home1.png0 HTTP/1.1\r\nHost: 127.0.0.1:4321\r\n\r\n", true);
  EXPECT_EQ(version.status, 200);
  EXPECT_NE(version.bytes.find("<img_url>http://127.0.0.1:4321/qzrHomePage/home1.png</img_url><img_version>"),
            std::string::npos)
      << version.bytes;
  EXPECT_EQ(files.reply("GET /qzrHomePage/home1.png HTTP/1.1\r\n\r\n", true).status, 200);
  // Only a file that exists, inside the folder, and only on the web-download role.
  for (const char* head : {"GET /qzrHomePage/home9.png0 HTTP/1.1\r\n\r\n", "GET /../qzrHomePage/home1.png0 HTTP/1.1\r\n\r\n",
                           "GET /qzrHomePage/%2e%2e/home1.png0 HTTP/1.1\r\n\r\n", "GET /12 HTTP/1.1\r\n\r\n"})
    EXPECT_EQ(files.reply(head, true).status, 404) << head;
  EXPECT_EQ(files.reply("GET /qzrHomePage/home1.png0 HTTP/1.1\r\n\r\n", false).status, 404);
}

TEST(SimStartup, CommonLoginCheckAgainstTheAccountTable) {
  const SimAccount& known = simAccounts().front();
  struct Case {
    std::string account, key, errorNo;
    std::optional<std::string> volume;
  };
  const Case cases[] = {
      {known.account, std::to_string(known.logVolume), "0", "1"},
      {known.account, std::to_string(known.logVolume + 1), "0", "0"},
      {"99999999", "1", "-410", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account + " " + c.key);
    const SimAnswer answer = askStartup(41081, {{"Account", c.account}, {"CheckKEY", c.key}});
    EXPECT_EQ(startupField(answer, "ErrorNo"), c.errorNo);
    EXPECT_EQ(startupField(answer, "Volume"), c.volume);
    if (c.errorNo != "0") {
      EXPECT_FALSE(startupField(answer, "ErrorMessage").value_or("").empty());
    }
  }
}

}  // namespace
}  // namespace sim
