// qzr-sim's news service: menus, lists, pages, articles, the stock-bound and brand forms,
// and the answer action the connection puts on the frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"
#include "loopback_client.h"
#include "sim/engine/sim_news.h"
#include "sim/engine/simulator.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

SimAnswer askNews(const SimNews& news, int action, Fields fields) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = action;
  request.fields = std::move(fields);
  return news.answer(request);
}

std::string newsField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) {
    if (key == name) return value;
  }
  return {};
}

// The grid as the client reads it.
qzrNewMSParse::Grid newsGrid(const SimAnswer& answer) {
  qzrNewMSParse parse;
  qzrNewMSParse::Fields fields;
  const std::string grid = newsField(answer, "Grid");
  fields["GRID"] = grid;
  parse.setDictvalue(fields);
  return parse.GetArrayByName("Grid");
}

TEST(SimNews, MenusListsAndPages) {
  SimNews news;
  // The root menu: columns, a menu answer.
  const SimAnswer root = askNews(news, 80, {{"menu_id", ""}, {"StartPos", "1"}, {"MaxCount", "20"}, {"Title", "1"}});
  EXPECT_EQ(root.action, kSimNewsMenuAnswer);
  EXPECT_EQ(newsField(root, "bMenu"), "1");
  const auto columns = newsGrid(root);
  ASSERT_GE(columns.size(), 6u);
  EXPECT_EQ(newsField(root, "MaxCount"), std::to_string(columns.size()));
  for (const auto& row : columns) EXPECT_GE(row.size(), 7u);
  EXPECT_EQ(columns[0][0], "1001");

  // A sub-column menu, then an article list with times in cell 6, paged.
  EXPECT_EQ(newsField(askNews(news, 80, {{"MENU_ID", "1001"}}), "bMenu"), "1");
  const SimAnswer first = askNews(news, 80, {{"menu_id", "1101"}, {"StartPos", "1"}, {"MaxCount", "10"}});
  EXPECT_EQ(newsField(first, "bMenu"), "0");
  EXPECT_EQ(newsField(first, "MaxCount"), "12");
  const auto page1 = newsGrid(first);
  ASSERT_EQ(page1.size(), 10u);
  EXPECT_EQ(page1[0][0], "1101001");
  EXPECT_EQ(page1[0][6], "12-15 09:30");
  const auto page2 = newsGrid(askNews(news, 80, {{"menu_id", "1101"}, {"StartPos", "11"}, {"MaxCount", "10"}}));
  ASSERT_EQ(page2.size(), 2u);
  EXPECT_EQ(page2[0][0], "1101011");

  // The rolling list: titles begin with a time and a blank, no time cell.
  const auto rolling = newsGrid(askNews(news, 80, {{"menu_id", "000"}}));
  ASSERT_FALSE(rolling.empty());
  EXPECT_EQ(rolling[0].size(), 5u);
  EXPECT_EQ(rolling[0][1].substr(0, 6), "09:35 ");

  // An unknown column: an empty grid and a message.
  const SimAnswer unknown = askNews(news, 80, {{"menu_id", "nosuch"}});
  EXPECT_TRUE(newsField(unknown, "Grid").empty());
  EXPECT_FALSE(newsField(unknown, "ErrorMessage").empty());
}

TEST(SimNews, ArticlesAndFailures) {
  SimNews news;
  const SimAnswer article = askNews(news, 80, {{"menu_id", "1101001"}, {"Title", "0"}, {"MaxCount", "1"}});
  EXPECT_EQ(newsField(article, "Title"), "央行开展逆回购操作 市场流动性保持合理充裕");
  EXPECT_EQ(newsField(article, "Date"), "2026-12-15 09:30");
  EXPECT_EQ(newsField(article, "SOURCE"), "澄岭财经");
  EXPECT_NE(newsField(article, "Grid").find("\r\n"), std::string::npos);
  const SimAnswer missing = askNews(news, 80, {{"menu_id", "9999999"}, {"Title", "0"}});
  EXPECT_TRUE(newsField(missing, "Grid").empty());
  EXPECT_EQ(newsField(missing, "ErrorNo"), "-1");
  EXPECT_FALSE(newsField(missing, "ErrorMessage").empty());
}

TEST(SimNews, StockBoundBrandAndColumnLists) {
  SimNews news;
  // 81: the stock's columns, kind in cell 4; 82: a column's articles, the iphoneKey lines
  // taken off the id.
  const SimAnswer columns = askNews(news, 81, {{"StockCode", "600000"}});
  EXPECT_FALSE(columns.action && *columns.action != 81);
  const auto columnRows = newsGrid(columns);
  ASSERT_EQ(columnRows.size(), 2u);
  EXPECT_EQ(columnRows[0][4], "1");
  const auto articles =
      newsGrid(askNews(news, 82, {{"StockCode", "600000"}, {"hSString", "S600000N\r\niphoneKey=77\r\n"}}));
  ASSERT_EQ(articles.size(), 2u);
  EXPECT_GE(articles[0].size(), 5u);
  EXPECT_EQ(articles[0][4], "0");
  // Asked with Title 1 the column is listed; with Title 0 (the tablet's items page) its
  // article at StartPos is the answer, the column's article count in MaxCount.
  EXPECT_EQ(newsGrid(askNews(news, 82, {{"StockCode", "600000"}, {"hSString", "S600000N"}, {"Title", "1"}})), articles);
  struct Place {
    const char* start;
    const char* title;  // empty: no article there
  };
  const Place places[] = {{"1", "浦发银行发布年度经营情况公告"}, {"2", "浦发银行获评年度最佳零售银行"}, {"3", ""}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.start);
    const SimAnswer one = askNews(
        news, 82, {{"StockCode", "600000"}, {"hSString", "S600000N"}, {"Title", "0"}, {"StartPos", p.start}, {"MaxCount", "1"}});
    EXPECT_EQ(newsField(one, "MaxCount"), "2");
    EXPECT_EQ(newsField(one, "Title"), p.title);
    EXPECT_EQ(newsField(one, "ErrorNo"), *p.title ? "0" : "-1");
    if (*p.title) {
      EXPECT_EQ(newsField(one, "SOURCE"), "公司资讯");
      EXPECT_EQ(newsField(one, "Grid").find('|'), std::string::npos) << "an article's text, not a list row";
    }
  }
  EXPECT_EQ(newsField(askNews(news, 82, {{"StockCode", "600000"}, {"hSString", "S6000001\r\niphoneKey=77\r\n"}, {"Title", "0"}}), "SOURCE"),
            "公司资讯");
  EXPECT_TRUE(newsGrid(askNews(news, 81, {{"StockCode", "600519"}})).empty());

  // Brand mode: 80 answers 44151 in the brand's cell order; 44152 likewise.
  news.setBrand(true);
  const SimAnswer brandMenu = askNews(news, 80, {{"menu_id", "2002"}, {"StartPos", "0"}, {"zxfl", "2"}});
  EXPECT_EQ(brandMenu.action, kSimNewsBrandMenuAnswer);
  const auto brandRows = newsGrid(brandMenu);
  ASSERT_EQ(brandRows.size(), 2u);
  EXPECT_EQ(brandRows[0][0], "12-15 08:10");
  EXPECT_EQ(brandRows[0][1], "2002001");
  const SimAnswer brandList = askNews(news, 44152, {{"hSString", "805632192"}, {"str2title", "今日关注"}, {"StartPos", "0"}});
  EXPECT_EQ(brandList.action, 44152);
  ASSERT_EQ(newsGrid(brandList).size(), 2u);
  EXPECT_EQ(newsGrid(brandList)[0][1], "8056001");

  // 41011: four cells (id, date, time, title).
  const auto four = newsGrid(askNews(news, 41011, {{"menu_id", "1102"}, {"StartPos", "1"}, {"MaxCount", "10"}}));
  ASSERT_EQ(four.size(), 3u);
  EXPECT_EQ(four[0], (std::vector<std::string>{"1102001", "2026-12-15", " 07:30", "海外主要股指涨跌互现 能源板块走强"}));
}

// On the wire the menu answer carries the news action, not the request's.
TEST(SimNews, FrameCarriesTheAnswerAction) {
  QzrLinkTokenTable::shared().reset();
  Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  auto client = simtest::LoopbackClient::create(16);
  ASSERT_TRUE(client->connect(simulator.port(Role::Quotes)));
  client->send(80, 1, {{"menu_id", ""}, {"StartPos", "1"}, {"MaxCount", "10"}});
  ASSERT_TRUE(client->waitForAnswers(1));
  EXPECT_EQ(client->answersTo(1)[0].answer->GetAction(), kSimNewsMenuAnswer);
  simulator.news().setBrand(true);
  client->send(80, 2, {{"menu_id", ""}});
  ASSERT_TRUE(client->waitForAnswers(2));
  EXPECT_EQ(client->answersTo(2)[0].answer->GetAction(), kSimNewsBrandMenuAnswer);
  client->send(44152, 3, {{"hSString", "2081"}});
  ASSERT_TRUE(client->waitForAnswers(3));
  EXPECT_EQ(client->answersTo(3)[0].answer->GetAction(), 44152);
}

}  // namespace
}  // namespace sim
