// Answer object: header fields, body records, "HsString" expansion, getters, grids, the
// web-page dictionary and cache files.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "comm/qzr_frame.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_user_data.h"
#include "platform/sys/app_info.h"
#include "platform/sys/clock.h"
#include "support/home_fixture.h"
#include "support/temp_dir.h"
#include "wire_test_util.h"

using wiretest::u16;
using wiretest::u32;

namespace {

// Gives one body record as its own string, so tests can join several with + in the order they
// want. The record in the broken-record test, written out by hand, shows the layout: a 16-bit name
// length, the name, a 32-bit value length, the value.
std::string record(std::string_view k, std::string_view v) {
  std::string out;
  qzrAppendBodyRecord(out, k, v);
  return out;
}

// An answer buffer as the link hands it on: header, then the plain body.
std::string buffer(std::uint16_t action, std::string_view reqno, std::string_view body,
                   std::string_view token = "tok") {
  // Both lengths are cut to 16 bits, so a request number or token above 65535 bytes would get a
  // wrong length. With an empty request number and the default token, the body starts at byte 15:
  // 2 + 2 + 2 + 0 + 2 + 3 + 4.
  return u16(action) + u16(0) + u16(static_cast<std::uint16_t>(reqno.size())) + std::string(reqno) +
         u16(static_cast<std::uint16_t>(token.size())) + std::string(token) + u32(0) + std::string(body);
}

// Callers pass temporary buffers and read the answer after these are gone, so the parser has to
// own its fields rather than keep views into the bytes.
qzrNewMSParse parsed(std::string_view bytes) {
  qzrNewMSParse answer;
  answer.setActionAns2013(bytes);
  return answer;
}

}  // namespace

TEST(AnswerParse, HeaderGivesActionAndReqnoWhichBodyRecordsCannotChange) {
  // Names ignore case, so the body's Action and reqno meet the header's fields and lose. With Code
  // that leaves three fields: ACTION, REQNO and CODE. GetReqno reads the second part of the
  // request number, here 4.
  const qzrNewMSParse a = parsed(buffer(25026, "9=4=0=0=0=1.000",
                                        record("Action", "1") + record("reqno", "x") + record("Code", "600000")));
  EXPECT_EQ(a.GetAction(), 25026);
  EXPECT_EQ(a.GetByName("REQNO"), "9=4=0=0=0=1.000");
  EXPECT_EQ(a.GetReqno(), 4);
  EXPECT_EQ(a.GetByName("code"), "600000");
  EXPECT_EQ(a.dictvalue().size(), 3u);
  // The map itself is looked up by exact key, so this pins that names are stored in upper case.
  EXPECT_EQ(a.dictvalue().count("CODE"), 1u);
}

TEST(AnswerParse, ShortOrBrokenBuffersGiveNoFields) {
  // The last two buffers claim more than they hold: a request number of 30 bytes with 3 present,
  // and a token of 9 with 3 present. Their action 5 is readable, yet it must not survive, as a
  // broken header yields no fields at all.
  const std::string cases[] = {"", "\x05\x00\x00\x00\x00", u16(5) + u16(0) + u16(30) + "abc",
                               u16(5) + u16(0) + u16(0) + u16(9) + "tok"};
  for (const std::string& bytes : cases) {
    const qzrNewMSParse a = parsed(bytes);
    EXPECT_TRUE(a.dictvalue().empty()) << bytes.size();
    EXPECT_EQ(a.GetAction(), 0);
    EXPECT_EQ(a.GetErrorNo(), 0);
    EXPECT_EQ(a.GetByName("Action"), "");
    EXPECT_FALSE(a.GetJsonData());
  }
}

TEST(AnswerParse, RecordsKeepTheirOrderLaterOnesWinAndABrokenRecordEndsTheWalk) {
  // "A" and "a" are one field, and the second value replaces the first. The record without a name
  // is passed over and the walk goes on to Empty. B claims 99 bytes where 5 follow, so it is
  // dropped and what came before stays.
  const std::string body = record("A", "1") + record("a", "2") + record("", "skipped") +
                           record("Empty", "") + u16(1) + "B" + u32(99) + "short";
  const qzrNewMSParse a = parsed(buffer(7, "", body));
  EXPECT_EQ(a.GetByName("A"), "2");
  EXPECT_EQ(a.GetNSData("EMPTY"), "");
  EXPECT_FALSE(a.GetNSData("B"));
  // An empty request number in the header leaves the field out instead of storing an empty text.
  EXPECT_FALSE(a.GetNSData("REQNO"));
}

TEST(AnswerParse, ReparsingReplacesAllFields) {
  qzrNewMSParse a = parsed(buffer(7, "1=1", record("Old", "1")));
  // The second buffer has no request number, so a REQNO left from the first would show up here.
  a.setActionAns2013(buffer(8, "", record("New", "2")));
  EXPECT_FALSE(a.GetNSData("Old"));
  EXPECT_FALSE(a.GetNSData("REQNO"));
  EXPECT_EQ(a.GetAction(), 8);
}

TEST(AnswerParse, HsStringLinesBecomeFieldsAndHsStringGoes) {
  const char lines[] = "A=1\r\n\nB=\r=x\nC\r\nCode=from-hs\nx=a=b\0D=after-nul";
  // The length is given because the text holds a NUL, where a plain conversion would stop; the 1
  // taken off is the literal's own terminator.
  const std::string hs(lines, sizeof lines - 1);
  // A lone return ends a line too, so "B=\r=x" is an empty B followed by a nameless line, which is
  // ignored like C without its equals sign. "x=a=b" splits at the first equals sign, and the NUL
  // ends the text before D.
  const qzrNewMSParse a = parsed(buffer(7, "", record("Code", "from-body") + record("HsString", hs)));
  EXPECT_EQ(a.GetByName("A"), "1");
  EXPECT_EQ(a.GetNSData("B"), "");
  EXPECT_EQ(a.GetByName("Code"), "from-hs");
  EXPECT_EQ(a.GetByName("X"), "a=b");
  EXPECT_FALSE(a.GetNSData("C"));
  EXPECT_FALSE(a.GetNSData("D"));
  EXPECT_FALSE(a.GetNSData("HsString"));
  EXPECT_EQ(a.dictvalue().size(), 5u);  // ACTION, A, B, CODE, X
}

TEST(AnswerParse, TextGettersTellAbsentEmptyAndInvalidApart) {
  const qzrNewMSParse a = parsed(buffer(7, "", record("Name", "平安") + record("Bad", "\xff\xfe") +
                                              record("Empty", "") + record("Num", " -42abc") +
                                              record("B64", "aGVs\r\nbG8=") + record("Ascii", "abc")));
  EXPECT_EQ(a.GetByName("name"), "平安");
  EXPECT_EQ(a.GetByNameUnicode("NAME"), "平安");
  EXPECT_EQ(a.GetByName("Missing"), "");
  EXPECT_EQ(a.GetByName(""), "");
  // No value means the bytes are not UTF-8, while a missing name gives an empty text. GetNSData
  // draws the line elsewhere: it hands over the raw bytes and has no value for a missing name.
  EXPECT_FALSE(a.GetByName("Bad"));
  EXPECT_EQ(a.GetNSData("Bad"), "\xff\xfe");
  EXPECT_FALSE(a.GetNSData(""));
  // Leading space is skipped and reading stops at the first non-digit, so " -42abc" gives -42.
  // Without a number the result is -1, which a caller can't tell from a real -1.
  EXPECT_EQ(a.GetIntByName("Num"), -42);
  EXPECT_EQ(a.GetIntByName("Missing"), -1);
  EXPECT_EQ(a.GetIntByName("Empty"), -1);
  EXPECT_EQ(a.GetIntByName("Bad"), -1);
  EXPECT_EQ(a.GetValueData("Ascii"), "abc");
  EXPECT_FALSE(a.GetValueData("Empty"));
  EXPECT_FALSE(a.GetValueData("Name"));
  EXPECT_EQ(a.GetNSDataBase64("B64"), "hello");
  EXPECT_FALSE(a.GetNSDataBase64("Empty"));
  EXPECT_FALSE(a.GetNSDataBase64("Missing"));
}

TEST(AnswerParse, ErrorAndActionGetters) {
  const qzrNewMSParse a = parsed(buffer(25026, "", record("ErrorNo", "-3") + record("ErrorMessage", "失败")));
  EXPECT_EQ(a.GetErrorNo(), -3);
  EXPECT_EQ(a.GetErrorMessage(), "失败");
  EXPECT_TRUE(a.IsAction("25026"));
  EXPECT_FALSE(a.IsAction("25027"));
  EXPECT_EQ(a.GetReqno(), -1);
  // A missing ErrorNo counts as 0, unlike GetIntByName, which gives -1 for a missing field.
  EXPECT_EQ(parsed(buffer(7, "", "")).GetErrorNo(), 0);
  for (std::uint16_t action : {99, 100, 101, 104, 105}) {
    EXPECT_EQ(parsed(buffer(action, "", "")).IsAllJyLogin(), action == 100 || action == 104) << action;
  }
}

TEST(AnswerParse, GridRowsAndColumns) {
  const qzrNewMSParse a = parsed(buffer(7, "", record("Grid", "a|b|\r\n\r\nc||d") + record("One", "x") +
                                              record("Bars", "|\r\n||")));
  EXPECT_EQ(a.GetArrayByName("grid"), (qzrNewMSParse::Grid{{"a", "b"}, {"c", "", "d"}}));
  EXPECT_EQ(a.GetArrayByName("One"), (qzrNewMSParse::Grid{{"x"}}));
  // One trailing bar closes a row and adds no column: "|" leaves one empty cell, "||" leaves two.
  EXPECT_EQ(a.GetArrayByName("Bars"), (qzrNewMSParse::Grid{{""}, {"", ""}}));
  EXPECT_TRUE(a.GetArrayByName("Missing").empty());
}

namespace {

// Grid text split the plainest way: rows at "\r\n" (empty ones skipped), a trailing bar
// dropped, columns at every bar.
qzrNewMSParse::Grid plainGridSplit(std::string_view text) {
  // Serves as the reference for GetArrayByName in the tests below, so it should stay simple enough
  // to check by eye.
  qzrNewMSParse::Grid rows;
  while (!text.empty()) {
    const std::size_t cut = text.find("\r\n");
    std::string_view row = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 2);
    // Must come before row.back(), which is undefined on an empty view.
    if (row.empty()) continue;
    if (row.back() == '|') row.remove_suffix(1);
    std::vector<std::string>& columns = rows.emplace_back();
    for (std::size_t bar; (bar = row.find('|')) != std::string_view::npos; row.remove_prefix(bar + 1))
      columns.emplace_back(row.substr(0, bar));
    // What follows the last bar is a cell even when empty, so a kept row has at least one column.
    // "c||d" gives "c", "" and "d".
    columns.emplace_back(row);
  }
  return rows;
}

}  // namespace

TEST(AnswerParse, GridSplitMatchesThePlainRules) {
  const std::string cases[] = {
      "",
      "\r\n\r\n",
      "a\rb|c\r\n\r",                                // a lone return belongs to its cell
      "\r\r\n|\n|\r\n",
      "0123456789abcdef|0123456789|\r\n12345678|\r\nx",  // separators on and off 8-byte edges
      "1234567|\r\n1234567\r\n|1234567\r",
      "价格|数量|\r\n浦发银行|10.5\r\n",                // UTF-8 cells
  };
  for (const std::string& text : cases) {
    const qzrNewMSParse a = parsed(buffer(7, "", record("Grid", text)));
    EXPECT_EQ(a.GetArrayByName("Grid"), plainGridSplit(text)) << text;
  }
  // Texts of bars, returns, line feeds and letters: every arrangement near word edges.
  std::mt19937 rng(11);
  const char alphabet[] = {'|', '\r', '\n', 'a', '7'};
  // The engine's seed is fixed and its raw output is used, so the texts are the same on each run
  // and the printed index is enough to find a failing one.
  for (int i = 0; i < 3000; ++i) {
    std::string text(rng() % 40, ' ');
    for (char& c : text) c = alphabet[rng() % 5];
    const qzrNewMSParse a = parsed(buffer(7, "", record("Grid", text)));
    ASSERT_EQ(a.GetArrayByName("Grid"), plainGridSplit(text)) << i;
  }
  // Text that is not UTF-8 gives no rows, wherever the bad byte lies.
  for (const std::string text : {"\xff|a\r\n", "a|b\r\n0123456789|\xc3", "ab|cd|ef|gh\xe4\xbd|ij"}) {
    // The bad bytes are an invalid first byte, a two-byte character cut off at the end of the
    // text, and a three-byte one broken by a bar. Rows before the bad byte are lost too.
    const qzrNewMSParse a = parsed(buffer(7, "", record("Grid", text)));
    EXPECT_TRUE(a.GetArrayByName("Grid").empty()) << text;
  }
}

TEST(AnswerParse, JsonDataForWebPages) {
  // Control characters vanish from plain fields, but \x02 inside a grid row becomes a line break.
  // Blank rows go, Grid is renamed GRID0, and names with two digits or a letter after GRID are
  // left out, as is text that is not UTF-8. The literals are split so that B and C are not read as
  // hex digits.
  const qzrNewMSParse a = parsed(buffer(
      7, "5=1", record("Title", "A\x01" "B\x09" "C") + record("Grid", "  \r\nr1\x02x\r\nr2\r\n\n") +
                    record("GRID3", "only") + record("GRID9", "last") + record("GRID10", "left out") +
                    record("GridX", "left out") + record("Bad", "\xff")));
  const auto json = a.GetJsonData();
  ASSERT_TRUE(json);
  const sys::Value expected = {{"ACTION", "7"},
                               {"REQNO", "5=1"},
                               {"TITLE", "ABC"},
                               {"GRID0", {"r1\r\nx", "r2"}},
                               {"GRID3", {"only"}},
                               {"GRID9", {"last"}}};
  EXPECT_EQ(*json, expected);

  const qzrNewMSParse both = parsed(buffer(7, "", record("Grid", "g") + record("GRID0", "g0")));
  // With both present, the field really named GRID0 wins over the renamed Grid.
  EXPECT_EQ((*both.GetJsonData())["GRID0"], sys::Value({"g0"}));
}

TEST(AnswerParse, CacheFileRoundTripsTheFieldsByteForByte) {
  qzrtest::TempDir dir;
  const qzrNewMSParse a = parsed(buffer(7, "1=2", record("Bin", std::string("\0\xff\x01", 3)) +
                                                      record("Name", "平安") + record("Empty", "")));
  const std::string path = (dir.path() / "Library/Documents/ReportPage/600000/3.data").string();
  ASSERT_TRUE(a.WriteParse(path));
  // Starts with another action and a stale field, so the comparison also shows that reading
  // replaces the old contents.
  qzrNewMSParse b = parsed(buffer(9, "", record("Stale", "1")));
  b.ReadParse(path);
  EXPECT_EQ(b.dictvalue(), a.dictvalue());

  // A failed read empties the object instead of leaving the previous answer in it.
  b.ReadParse((dir.path() / "missing.data").string());
  EXPECT_TRUE(b.dictvalue().empty());
  EXPECT_FALSE(a.WriteParse((dir.path() / "missing.data" / "").string()));
}

// A matching answer stores its token in the user's slot its request number names
// (token kind 1, index 2 below).
class AnswerMatch : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    user = qzrUserData::getShareClass();
  }
  std::string stored() const { return user->getAccountTokenOfKind(1, 2); }
  std::shared_ptr<qzrUserData> user;
};

TEST_F(AnswerMatch, MatchesKeyAndNumberAndStoresTheTokenOnlyThen) {
  const std::int64_t key = qzrNewListenerKey();
  auto answer = std::make_shared<qzrNewMSParse>();
  answer->setActionAns2013(buffer(300, qzrMakeReqnoEx(key, 17, 1, 2, 3), record("Token", "T-9")));
  // IsIphoneKey does more than compare, since a match stores the token. The mismatches therefore
  // come first, one wrong in the number and one in the key, while the slot is still empty.
  EXPECT_FALSE(answer->IsIphoneKey(key, 18));
  EXPECT_FALSE(answer->IsIphoneKey(key + 1, 17));
  EXPECT_EQ(stored(), "");
  EXPECT_TRUE(answer->IsIphoneKey(key, 17));
  EXPECT_EQ(stored(), "T-9");
}

TEST_F(AnswerMatch, AnswerWithoutRequestNumberMatchesNobody) {
  auto answer = std::make_shared<qzrNewMSParse>();
  answer->setActionAns2013(buffer(300, "", record("Token", "T")));
  // A missing request number must not pass for key 0 and number 0, which "0=0" below does match.
  EXPECT_FALSE(answer->IsIphoneKey(0, 0));
  answer->setActionAns2013(buffer(300, "0=0", ""));
  EXPECT_TRUE(answer->IsIphoneKey(0, 0));
}

class DiagnosticReport : public qzrtest::HomeTest {};

TEST_F(DiagnosticReport, RequestCarriesDeviceVersionTextTimeAndTradeRequestNumber) {
  const char* oldZone = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::optional<std::string> savedZone = oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
  setenv("TZ", "UTC", 1);
  sys::Clock::useVirtual(20000 * 86400.0 + 3661.0);  // 2024-10-04 01:01:01 UTC
  const sys::Value request = qzrNewMSParse::UpLoadLogInfoRequest(
      "保存用户信息失败", {std::string("13800000000"), "iPhone9,1", "16.2", 42});
  const sys::Value noMobile = qzrNewMSParse::UpLoadLogInfoRequest("x", {std::nullopt, "m", "v", 42});
  // Clock and zone are put back before the checks, so a throw while reading the request can't
  // leave them changed for later tests.
  sys::Clock::useReal();
  if (savedZone)
    setenv("TZ", savedZone->c_str(), 1);
  else
    unsetenv("TZ");

  EXPECT_EQ(request["Action"], "41040");
  EXPECT_EQ(request["ImageUrl"], "13800000000");
  // Model and system version are joined without a separator: "iPhone9,1" and "16.2" give
  // "iPhone9,116.2".
  EXPECT_EQ(request["Grid"], "设备版本:iPhone9,116.2\r\n软件版本号:" + sys::AppInfo::value("CFBundleVersion") +
                                 "\r\n保存用户信息失败");
  // The seconds take three digits, 1 as 001, while hours and minutes take two.
  EXPECT_EQ(request["date"], "2024-10-04 01:01:001");
  const qzrNewReqno reqno(request["Reqno"].get<std::string>());
  EXPECT_EQ(reqno.getIphoneKey(), 42);
  EXPECT_EQ(reqno.getReqno(), 1);
  EXPECT_EQ(request["needToken"], "0") << "a report carries no trade token";
  EXPECT_FALSE(noMobile.contains("ImageUrl"));
  // Were the version empty, the Grid comparison above would hold without proving that a version is
  // sent.
  EXPECT_FALSE(sys::AppInfo::value("CFBundleVersion").empty());
}
