// qzr-sim's own-stock rows (47 add/delete/merge, 41 upload, 56 download): one list per
// user, kept across requests.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "sim/engine/sim_own_stocks.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using Codes = std::vector<std::string>;

// One SimOwnStocks per test, shared by its requests through state_, so that a list written by one
// action can be read back by another or directly.
class SimOwnStocksTest : public ::testing::Test {
protected:
  // The user goes along as MobileCode. An empty user leaves the field out altogether, which is how
  // the error test sends a request without a number.
  SimAnswer ask(int action, Fields fields, const std::string& user = "13800000000") {
    SimRequest request;
    request.role = Role::Quotes;
    request.action = action;
    request.fields = std::move(fields);
    if (!user.empty()) request.fields.emplace_back("MobileCode", user);
    for (const auto& row : ownStockHandlers(state_))
      if (row.action == action) return row.handler(request);
    ADD_FAILURE() << "no own-stock row for " << action;
    return {};
  }
  static std::optional<std::string> field(const SimAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.fields)
      if (key == name) return value;
    // Absence is kept apart from an empty value, because the download test has to see that the
    // index fields are not there at all.
    return std::nullopt;
  }
  static qzrNewMSParse::Grid grid(const SimAnswer& answer) {
    qzrNewMSParse parse;
    qzrNewMSParse::Fields fields;
    const std::string text = field(answer, "Grid").value_or("");
    // Stored under the upper-case key, though it is asked for as "Grid" below.
    fields["GRID"] = text;
    parse.setDictvalue(fields);
    return parse.GetArrayByName("Grid");
  }
  Codes list(const std::string& user = "13800000000") const { return state_->list(user).value_or(Codes{"<none>"}); }

  std::shared_ptr<SimOwnStocks> state_ = std::make_shared<SimOwnStocks>();
};

TEST_F(SimOwnStocksTest, AddDeleteAndMergeKeepOneListPerUser) {
  struct Step {
    Fields fields;
    Codes after;  // newest first
  };
  // The steps build on each other, so their order matters. Adding 600000 again moves it to the
  // front and makes no duplicate. Direction 0 with Volume 0 merges: 600000 stays first and the new
  // 399001 and 000002 follow in the order sent. Deleting 999999, which is not listed, succeeds and
  // changes nothing.
  const std::vector<Step> steps = {
      {{{"Direction", "0"}, {"Volume", "999"}, {"Grid", "600000"}}, {"600000"}},
      {{{"Direction", "0"}, {"Volume", "999"}, {"Grid", "000001"}}, {"000001", "600000"}},
      {{{"Direction", "0"}, {"Volume", "999"}, {"Grid", "600000"}}, {"600000", "000001"}},
      {{{"Direction", "1"}, {"Volume", "0"}, {"Grid", "000001"}}, {"600000"}},
      {{{"Direction", "0"}, {"Volume", "0"}, {"Grid", "399001,600000,000002"}}, {"600000", "399001", "000002"}},
      {{{"Direction", "1"}, {"Volume", "0"}, {"Grid", "999999"}}, {"600000", "399001", "000002"}},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(field(ask(47, step.fields), "ErrorNo"), "0");
    EXPECT_EQ(list(), step.after);
  }
  EXPECT_EQ(list("13900000000"), Codes{"<none>"});
  ask(47, {{"Direction", "0"}, {"Volume", "999"}, {"Grid", "600036"}}, "13900000000");
  EXPECT_EQ(list("13900000000"), Codes{"600036"});
  EXPECT_EQ(list().size(), 3u);
}

TEST_F(SimOwnStocksTest, UploadReplacesTheListFromSixByteCodes) {
  // Seeded with a code the upload lacks, so a merge would show up as a leftover 000001.
  state_->setList("13800000000", {"000001"});
  // The text is cut every six bytes into "600000", "HK    " and "123456", and the padding blanks
  // are taken off. A shorter code sent without its padding would shift all codes after it.
  EXPECT_EQ(field(ask(41, {{"Direction", "0"}, {"Volume", "999"}, {"Grid", "600000HK    123456"}}), "ErrorNo"), "0");
  EXPECT_EQ(list(), (Codes{"600000", "HK", "123456"}));
  ask(41, {{"Direction", "0"}, {"Volume", "999"}, {"Grid", ""}});
  // Uploading nothing leaves the user with an empty list, not without one.
  EXPECT_EQ(list(), Codes{});
}

TEST_F(SimOwnStocksTest, DownloadAnswersNewestFirstWithAndWithoutColumnIndices) {
  state_->setList("13800000000", {"000001", "600000"});
  // Both requests are identical, yet the answers differ: the first has a third cell with the
  // market type (4353 is 0x1101) and no index fields, the second has the index fields and two
  // cells. The form thus depends on earlier downloads.
  const SimAnswer first = ask(56, {{"StartPos", "1"}, {"MaxCount", "200"}});
  EXPECT_EQ(field(first, "ErrorNo"), "0");
  EXPECT_FALSE(field(first, "stocknameindex"));
  EXPECT_FALSE(field(first, "stockcodeindex"));
  EXPECT_EQ(grid(first), (qzrNewMSParse::Grid{{"SZ.平安银行", "000001", "4609"}, {"SH.浦发银行", "600000", "4353"}}));
  const SimAnswer second = ask(56, {{"StartPos", "1"}, {"MaxCount", "200"}});
  EXPECT_EQ(field(second, "stocknameindex"), "0");
  EXPECT_EQ(field(second, "stockcodeindex"), "1");
  EXPECT_EQ(grid(second), (qzrNewMSParse::Grid{{"SZ.平安银行", "000001"}, {"SH.浦发银行", "600000"}}));
}

TEST_F(SimOwnStocksTest, ListsAreBoundedAndDownloadsPaged) {
  Codes many;
  // The numbers 100000 to 100599 are all six digits, so they can be joined without padding. There
  // are more of them than a list holds, and the front is what survives.
  for (int i = 0; i < 600; ++i) many.push_back(std::to_string(100000 + i));
  std::string bytes;
  for (const auto& code : many) bytes += code;
  ask(41, {{"Direction", "0"}, {"Volume", "999"}, {"Grid", bytes}});
  EXPECT_EQ(list().size(), SimOwnStocks::kMaxCodes);
  EXPECT_EQ(list().front(), "100000");
  // Adding to a full list keeps its length, so the new code at the front pushes one out.
  ask(47, {{"Direction", "0"}, {"Volume", "999"}, {"Grid", "600000"}});
  EXPECT_EQ(list().size(), SimOwnStocks::kMaxCodes);
  EXPECT_EQ(list().front(), "600000");
  const SimAnswer window = ask(56, {{"StartPos", "3"}, {"MaxCount", "2"}});
  EXPECT_EQ(field(window, "MaxCount"), std::to_string(SimOwnStocks::kMaxCodes)) << "the list's whole length";
  const auto rows = grid(window);
  ASSERT_EQ(rows.size(), 2u);
  // StartPos counts from 1. After the add the list begins 600000, 100000, 100001, 100002, so
  // position 3 is 100001. The code is in cell 1 in either download form.
  EXPECT_EQ(rows[0][1], "100001");
  EXPECT_EQ(rows[1][1], "100002");
  EXPECT_EQ(grid(ask(56, {{"StartPos", "1"}, {"MaxCount", "200"}})).size(), 200u);
  // A start beyond the end gives no rows.
  EXPECT_EQ(grid(ask(56, {{"StartPos", "900"}})).size(), 0u);
}

TEST_F(SimOwnStocksTest, UsersWithoutAListOrANumberGetAnErrorNumber) {
  // The first case has a number but no list yet; the other three have no number.
  for (const auto& [action, user] : std::vector<std::pair<int, std::string>>{{56, "13800000000"}, {56, ""}, {47, ""}, {41, ""}}) {
    SCOPED_TRACE(std::to_string(action) + " " + user);
    const SimAnswer answer = ask(action, {{"Direction", "1"}, {"Volume", "0"}, {"Grid", "600000"}}, user);
    EXPECT_EQ(field(answer, "ErrorNo"), "-1");
    EXPECT_FALSE(field(answer, "ErrorMessage").value_or("").empty());
  }
  // Deleting fails when the user has no list, unlike deleting an unlisted code from an existing
  // one.
  EXPECT_EQ(field(ask(47, {{"Direction", "1"}, {"Volume", "0"}, {"Grid", "600000"}}), "ErrorNo"), "-1");
}

}  // namespace
}  // namespace sim
