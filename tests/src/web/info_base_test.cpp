// The information engine: the requests it builds, the answers it parses, paging, the
// first-page cache (with late replays dropped and unsafe ids not cached) and the listener
// it leaves on close.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "support/home_fixture.h"
#include "web/qzr_info_base.h"
#include "info_main_title.h"
#include "web/qzr_web_registration.h"

namespace {

using InfoBase = qzrtest::HomeTest;

// An answer with the given fields (names as the client keeps them, upper-cased).
std::shared_ptr<qzrNewMSParse> infoAnswer(int action, std::vector<std::pair<std::string, std::string>> fields) {
  // Adding to the back of a deque does not move the strings already in it, so references to
  // earlier values stay valid across later calls. Nothing is removed from it during the run.
  static std::deque<std::string> keep;
  auto answer = std::make_shared<qzrNewMSParse>();
  qzrNewMSParse::Fields dict;
  keep.push_back(std::to_string(action));
  dict["ACTION"] = keep.back();
  for (auto& [name, value] : fields) {
    keep.push_back(value);
    std::string upper = name;
    // The name is copied and changed byte by byte, so "bMenu" is stored as "BMENU". The cast to
    // unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    dict[upper] = keep.back();
  }
  answer->setDictvalue(dict);
  return answer;
}

std::string infoField(const sys::Value& dict, const char* name) {
  // The marker keeps a field that was left out apart from one sent empty: menu_id is "" for the
  // root request, but "<absent>" for a stock-bound one.
  return dict.contains(name) ? dict[name].get<std::string>() : std::string("<absent>");
}

TEST_F(InfoBase, RequestsByKindStockAndBrand) {
  infotest::useMainTitle(false);
  qzrInfoBase engine;
  // 80: root and column, op_type, menu_kind "0" left out.
  engine.menuKind = "0";
  // An empty string asks for the root menu and still sends menu_id. The nullopt used further down
  // names no menu.
  auto [a1, d1] = engine.buildMenuRequest(std::string());
  EXPECT_EQ(a1, "80");
  EXPECT_EQ(infoField(d1, "menu_id"), "");
  EXPECT_EQ(infoField(d1, "op_type"), "0");
  EXPECT_EQ(infoField(d1, "menu_kind"), "<absent>");
  EXPECT_EQ(infoField(d1, "Title"), "1");
  EXPECT_EQ(infoField(d1, "StartPos"), "1");
  engine.hSString = "1101";
  engine.menuKind = "3";
  auto [a2, d2] = engine.buildMenuRequest(std::string("1101"));
  EXPECT_EQ(infoField(d2, "menu_id"), "1101");
  EXPECT_EQ(infoField(d2, "hSString"), "1101");
  EXPECT_EQ(infoField(d2, "menu_kind"), "3");
  EXPECT_EQ(engine.menuID, "1101");

  // Stock-bound: 81 without an id, 82 with one and the iphoneKey lines; "000ID25" -> 26.
  qzrInfoBase stockEngine;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string("600000"));
  stockEngine.setPStockInfo(stock);
  EXPECT_EQ(stockEngine.buildMenuRequest(std::nullopt).first, "81");
  stockEngine.hSString = "000ID25";
  auto [a3, d3] = stockEngine.buildMenuRequest(std::nullopt);
  EXPECT_EQ(a3, "82");
  EXPECT_EQ(infoField(d3, "StockCode"), "600000");
  // The expected text is built from this engine's own listener key, so it does not depend on how
  // many engines were made earlier.
  EXPECT_EQ(infoField(d3, "hSString"), "000ID25\r\niphoneKey=" + std::to_string(stockEngine.qzrListenerKey()) + "\r\n");
  EXPECT_EQ(infoField(d3, "StartPos"), "26");
  EXPECT_EQ(infoField(d3, "menu_id"), "<absent>");

  // Brand: the special ids with their titles, 44152 with infoContent; others send neither.
  infotest::useMainTitle(true);
  qzrInfoBase brand;
  brand.hSString = "2002";
  brand.infoContent = "特别提示";
  auto [a4, d4] = brand.buildMenuRequest(std::nullopt);
  EXPECT_EQ(a4, "44152");
  EXPECT_EQ(infoField(d4, "Title"), "特别提示");
  EXPECT_EQ(infoField(d4, "str2title"), "特别提示");
  EXPECT_EQ(infoField(d4, "StartPos"), "0");
  EXPECT_EQ(infoField(d4, "zxfl"), "2");
  brand.hSString = "1101";
  auto [a5, d5] = brand.buildMenuRequest(std::nullopt);
  EXPECT_EQ(a5, "80");
  EXPECT_EQ(infoField(d5, "Title"), "<absent>");
  EXPECT_EQ(infoField(d5, "zxfl"), "<absent>");
  // The title setting does not belong to an engine, so it is put back here; left on, it would
  // still hold for what runs next.
  infotest::useMainTitle(false);

  // 41011 fields; the counter from 65534 to 1.
  engine.setNqzrHqReq(65534);
  auto [a6, d6] = engine.buildInfoRequest();
  EXPECT_EQ(a6, "41011");
  EXPECT_EQ(engine.nqzrHqReq(), 1);
  // This engine has no stock set, and the field is still sent, as "1".
  EXPECT_EQ(infoField(d6, "NewMarketNo"), "1");
  EXPECT_EQ(infoField(d6, "menu_id"), "1101");
}

// One engine takes the answers in turn, so hSString, nStartPos and nIsMenu left by one step shape
// the next, and the steps cannot be reordered freely. Rows are replaced while nStartPos is at the
// first page and appended once it is 11.
TEST_F(InfoBase, ParsesListsArticlesAndMessages) {
  infotest::useMainTitle(false);
  qzrInfoBase engine;
  engine.menuID = "x";
  // 80/40130: four-cell rows skipped, bMenu kind, cell-6 time.
  engine.dealParse(*infoAnswer(40130, {{"bMenu", "1"}, {"MaxCount", "2"},
                                       {"Grid", "a|b|c|d|\r\n1|标题|2||0||09:30|\r\n"}}), true);
  // An ASSERT is used because the next lines index row 0, which would be out of bounds in an empty
  // list.
  ASSERT_EQ(engine.ayInfoData.size(), 1u);
  // Counting cells from 0, the row kept has 0 in cell 4 and 09:30 in cell 6. Kind 1 therefore
  // comes from bMenu and not from the row.
  EXPECT_EQ(engine.ayInfoData[0]->nIsIndex, 1);
  EXPECT_EQ(engine.ayInfoData[0]->InfoTime, "09:30");
  // Other actions: kind from cell 4.
  engine.dealParse(*infoAnswer(81, {{"Grid", "S1|栏目|x|y|3|\r\n"}}), true);
  ASSERT_EQ(engine.ayInfoData.size(), 1u);
  EXPECT_EQ(engine.ayInfoData[0]->nIsIndex, 3);
  // "000": split at the first blank, not when it is the last; empty title -> "说明 ".
  engine.hSString = "000";
  engine.dealParse(*infoAnswer(40130, {{"bMenu", "0"}, {"Grid", "1|09:35 新闻|||0|\r\n2|标题 |||0|\r\n3||||0|\r\n"}}), true);
  ASSERT_EQ(engine.ayInfoData.size(), 3u);
  // The rows of this answer end before cell 6, so 09:35 can only have come out of the title cell.
  EXPECT_EQ(engine.ayInfoData[0]->InfoTime, "09:35");
  EXPECT_EQ(engine.ayInfoData[0]->InfoContent, "新闻");
  EXPECT_EQ(engine.ayInfoData[1]->InfoContent, "标题 ");
  EXPECT_EQ(engine.ayInfoData[2]->InfoContent, "说明 ");
  // Brand order only under the brand title.
  infotest::useMainTitle(true);
  engine.hSString = "2002";
  // This row has three cells, in the order time, id, title. That is fewer than the four-cell row
  // dropped from the 40130 list above, so the brand order has its own length rule.
  engine.dealParse(*infoAnswer(44151, {{"bMenu", "0"}, {"Grid", "08:10|2002001|提示|\r\n"}}), true);
  ASSERT_EQ(engine.ayInfoData.size(), 1u);
  EXPECT_EQ(engine.ayInfoData[0]->IndexID, "2002001");
  EXPECT_EQ(engine.ayInfoData[0]->InfoTime, "08:10");
  infotest::useMainTitle(false);
  // 41011: rows with an empty cell skipped.
  engine.dealParse(*infoAnswer(41011, {{"Grid", "1|d|t|标题|\r\n2|d||标题|\r\n"}}), true);
  ASSERT_EQ(engine.ayInfoData.size(), 1u);
  // InfoTitle is cells 1 and 2 joined: "d" and "t" give "dt". The second row has nothing in cell 2
  // and is dropped.
  EXPECT_EQ(engine.ayInfoData[0]->InfoTitle, "dt");
  // Empty list: the server's message, else the default; appended on a later page.
  engine.dealParse(*infoAnswer(40130, {{"Grid", ""}}), false);
  // The message is itself an item, so an empty answer leaves one row and not none.
  ASSERT_EQ(engine.ayInfoData.size(), 1u);
  EXPECT_EQ(engine.ayInfoData[0]->InfoContent, "暂无资讯内容");
  // Past the first page the message joins the rows already there: 1 + 1 = 2.
  engine.nStartPos = 11;
  engine.dealParse(*infoAnswer(40130, {{"Grid", ""}, {"ErrorMessage", "没有了"}}), false);
  ASSERT_EQ(engine.ayInfoData.size(), 2u);
  EXPECT_EQ(engine.ayInfoData[1]->InfoContent, "没有了");
  // Articles: body, and a failed one with its message.
  engine.nIsMenu = 0;
  engine.dealParse(*infoAnswer(40130, {{"Grid", "正文\r\n第二段"}, {"Title", "标题"}, {"Date", "2026-12-15"}, {"SOURCE", "来源"}}), false);
  ASSERT_EQ(engine.ayInfoData.size(), 1u);
  EXPECT_EQ(engine.ayInfoData[0]->nIsIndex, -1);
  EXPECT_EQ(engine.ayInfoData[0]->InfoSource, "来源");
  engine.dealParse(*infoAnswer(40130, {{"Grid", ""}, {"ErrorNo", "-1"}, {"ErrorMessage", "不存在"}}), false);
  EXPECT_EQ(engine.ayInfoData[0]->InfoContent, "不存在");
  // More rows than asked: nMaxCount becomes the reported total.
  engine.nIsMenu = 1;
  engine.nStartPos = 1;
  // Two rows answer a request for one, and 2 > 1, so nMaxCount takes the reported 30 and not the 2
  // received.
  engine.nMaxCount = 1;
  engine.dealParse(*infoAnswer(40130, {{"bMenu", "0"}, {"MaxCount", "30"}, {"Grid", "1|a|||0|\r\n2|b|||0|\r\n"}}), true);
  EXPECT_EQ(engine.nMaxCount, 30);
  engine.nIsMenu = 0;
  // Market type from NewMarketNo, else stocktype.
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string("600000"));
  engine.setPStockInfo(stock);
  // The type is written into the stock object the engine was given, so it can be read through the
  // pointer held here.
  engine.dealParse(*infoAnswer(82, {{"stocktype", "4353"}}), false);
  EXPECT_EQ(stock->stockType(), 4353);
  // Both fields are present with different values, which shows that NewMarketNo wins.
  engine.dealParse(*infoAnswer(82, {{"NewMarketNo", "4609"}, {"stocktype", "4353"}}), false);
  EXPECT_EQ(stock->stockType(), 4609);
}

TEST_F(InfoBase, PagingAndContentMoves) {
  qzrInfoBase engine;
  // Pages step by ten, so with 25 rows the starts are 1, 11 and 21. From 21 the next start would
  // be 31, past the total, and HaveNextPage turns false.
  engine.nHaveMax = 25;
  engine.bShowLocal = true;
  // The total would allow another page, but rows shown from the cache refuse paging.
  EXPECT_FALSE(engine.NextPage());
  engine.bShowLocal = false;
  EXPECT_TRUE(engine.HaveNextPage());
  EXPECT_TRUE(engine.NextPage());
  EXPECT_EQ(engine.nStartPos, 11);
  EXPECT_EQ(engine.nHaveCur, 10);
  EXPECT_TRUE(engine.NextPage());
  EXPECT_FALSE(engine.HaveNextPage());
  EXPECT_TRUE(engine.BackPage());
  EXPECT_TRUE(engine.BackPage());
  EXPECT_EQ(engine.nStartPos, 1);
  // Returning to the first page also drops the known total, from 25 to 0.
  EXPECT_EQ(engine.nHaveMax, 0);
  EXPECT_FALSE(engine.BackPage());
  engine.ayInfoData = {std::make_shared<qzrInfoItem>(), std::make_shared<qzrInfoItem>()};
  // Here nHaveCur is the index of the item shown. With two items, one step from 0 reaches the last
  // index, 1, and a further step is refused.
  engine.nHaveCur = 0;
  EXPECT_FALSE(engine.BackContent());
  EXPECT_TRUE(engine.NextContent());
  EXPECT_FALSE(engine.NextContent());
}

TEST_F(InfoBase, FirstPageCacheReplayAndUnsafeIds) {
  infotest::useMainTitle(false);
  auto engine = std::make_shared<qzrInfoBase>();
  engine->menuID = "1101";
  engine->dealParse(*infoAnswer(40130, {{"bMenu", "0"}, {"MaxCount", "1"}, {"Grid", "1|标题|||0||09:30|\r\n"}}), false);
  // The file name is menuID, an underscore and the action: "1101" and 40130.
  const auto file = sys::Home::libraryDocumentsDir() / "Info" / "1101_40130.data";
  // The file need not exist yet when dealParse returns, so the loop is run until it appears.
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return std::filesystem::exists(file); }, 10));

  // A property list other tools read.
  const std::string check = std::string(QZR_PYTHON) + " -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                            "sys.exit(0 if d['GRID'].decode().startswith('1|') else 1)\" '" + file.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
  // A second page is not cached.
  auto paged = std::make_shared<qzrInfoBase>();
  paged->menuID = "p2";
  // The result is checked at the end of the test, where the scan must find no file for "p2".
  paged->nStartPos = 11;
  paged->dealParse(*infoAnswer(40130, {{"bMenu", "0"}, {"Grid", "1|标题|||0||09:30|\r\n"}}), false);

  // A fresh engine replays it.
  auto fresh = std::make_shared<qzrInfoBase>();
  fresh->menuID = "1101";
  fresh->readParse(40130);
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return !fresh->ayInfoData.empty(); }, 10));
  EXPECT_TRUE(fresh->bShowLocal);
  EXPECT_EQ(fresh->ayInfoData[0]->InfoContent, "标题");

  // A replay arriving after the server's page is dropped.
  auto late = std::make_shared<qzrInfoBase>();
  late->menuID = "1101";
  // The loop is not run between this call and OnCommNotify, so the replay is still pending when
  // the server's page is parsed.
  late->readParse(40130);
  // The counter must be set before currentReqno() is read, since the answer has to carry the
  // number this engine expects.
  late->setNqzrHqReq(1);
  // A server answer for this engine (its key and counter).
  auto served = infoAnswer(40130, {{"bMenu", "0"}, {"Grid", "9|新的|||0||10:00|\r\n"}, {"Reqno", late->currentReqno()}});
  late->OnCommNotify(served.get(), nullptr);
  ASSERT_EQ(late->ayInfoData.size(), 1u);
  // The condition is never true, so the loop runs for the whole interval and gives the pending
  // replay its chance to arrive.
  sys::MainLoop::shared().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(late->ayInfoData[0]->InfoContent, "新的");
  EXPECT_FALSE(late->bShowLocal);

  // Missing file: empty rows. Unsafe id: nothing written.
  auto missing = std::make_shared<qzrInfoBase>();
  missing->menuID = "nofile";
  // A row is put in first, so that its removal by the replay of a missing file can be seen.
  missing->ayInfoData.push_back(std::make_shared<qzrInfoItem>());
  missing->readParse(40130);
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return missing->bShowLocal; }, 10));
  EXPECT_TRUE(missing->ayInfoData.empty());
  auto unsafe = std::make_shared<qzrInfoBase>();
  // As part of a file name, "../x" would climb out of the Info folder and "a/b" would point into a
  // subfolder. cachePath gives no path for either.
  unsafe->menuID = "../x";
  EXPECT_FALSE(unsafe->cachePath(40130).has_value());
  unsafe->menuID = "a/b";
  EXPECT_FALSE(unsafe->cachePath(40130).has_value());
  unsafe->dealParse(*infoAnswer(40130, {{"bMenu", "0"}, {"Grid", "1|t|||0|\r\n"}}), false);
  sys::MainLoop::shared().runUntil([] { return false; }, 0.3);
  // Only the first page of "1101" was written, nowhere else.
  std::vector<std::string> written;
  // The scan covers the whole home folder, so a file written outside Info is found too. The page
  // served to the late engine has the same menu and action, so it maps to the same name and adds
  // no second entry.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sys::Home::root())) {
    if (entry.path().extension() == ".data") written.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(written, (std::vector<std::string>{"1101_40130.data"}));
}

TEST_F(InfoBase, ItemHooksAndListenerRelease) {
  qzrRegisterWebClasses();
  auto item = std::make_shared<qzrInfoItem>();
  item->nIsIndex = 0;
  item->InfoContent = "要闻";
  EXPECT_EQ(sys::perform(*item, "nIsIndex")->asInt(), 0);
  EXPECT_EQ(sys::perform(*item, "InfoContent")->asText(), "要闻");

  auto comm = qzrMoblieStockComm::getSharehqInstance();
  // The comm instance is shared and may already have listeners, so counts are compared with this
  // one and not with fixed numbers.
  const std::size_t before = comm->listenerCount();
  auto engine = qzrInfoBase::create();
  EXPECT_EQ(comm->listenerCount(), before + 1);
  // The engine object is still alive when the count is read, so it is close() and not destruction
  // that takes the listener off.
  engine->close();
  EXPECT_EQ(comm->listenerCount(), before);
}

}  // namespace
