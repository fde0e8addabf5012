/*
 * Checks a small SQL database wrapper and the stock table built on it, each test running in its
 * own home folder. The fixture names a database file but does not open it, so the calls under test
 * open it on demand. Rows go in as texts, are bound by column type and come back as texts. The
 * later tests follow the stock database from a prebuilt copy or a CSV into Documents. Results are
 * optional lists, and the tests keep "no answer" apart from "no rows".
 */
#include "core/qzr_data_base.h"

#include <atomic>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/sys/file.h"
#include "platform/sys/resources.h"
#include "platform/sys/text.h"
#include "support/home_fixture.h"

namespace {

class DataBaseTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    db.setNsDataBaseName("test.db");
  }
  // Columns are an array of one-pair objects, so the array fixes their order and row fields are
  // matched to them by position. The lower-case "short" is deliberate: type names must be
  // recognised in any case.
  const sys::Value columns =
      sys::Value::array({{{"Num", "INTEGER"}}, {{"Word", "TEXT"}}, {{"Market", "short"}}});
  qzrDataBase db;
};

TEST_F(DataBaseTest, PathIsInDocumentsAndConfined) {
  EXPECT_EQ(*db.GetDataBasePath(), (documents() / "test.db").string());
  // With no name set there is no path at all. A name that climbs out of Documents is treated the
  // same way, so opening fails before a file could be made elsewhere.
  qzrDataBase other;
  EXPECT_FALSE(other.GetDataBasePath());
  other.setNsDataBaseName("../escape.db");
  EXPECT_FALSE(other.GetDataBasePath());
  EXPECT_FALSE(other.qzrOpenDataBase());
  EXPECT_FALSE(other.bOpened());
}

TEST_F(DataBaseTest, OpenCloseAndReopenOnDemand) {
  EXPECT_FALSE(db.bOpened());
  ASSERT_TRUE(db.qzrOpenDataBase());
  EXPECT_TRUE(db.bOpened());
  EXPECT_TRUE(db.qzrCloseDataBase());
  EXPECT_FALSE(db.bOpened());
  // Running plain SQL does not open a closed database, while creating a table does. Callers of
  // qzrExecSQL must therefore have opened it first.
  EXPECT_FALSE(db.qzrExecSQL("SELECT 1"));  // closed: nothing runs
  EXPECT_TRUE(db.qzrCreateTable("CREATE TABLE t (a TEXT)"));  // opens again
  EXPECT_TRUE(db.bOpened());
  EXPECT_FALSE(db.qzrCreateTable(""));
}

TEST_F(DataBaseTest, InsertBindsByColumnTypeAndPadsShortRows) {
  // INTEGER and SHORT columns (any case) take the text's leading integer, 0 when it has none;
  // a TEXT column takes the text as it is, an empty one where the row is short.
  ASSERT_TRUE(db.qzrCreateTable("tbl", columns, {"Num"}));
  // The second row has one field for three columns, so Word becomes "" and Market 0. In the others
  // "2.5" is cut to 2, "9x" gives 9 and "x" gives 0.
  ASSERT_TRUE(db.qzrInserRecord({{"12", "twelve", "2.5"}, {"7"}, {"9x", "3.5", "x"}}, columns, "tbl"));
  // Selecting typeof beside each value proves how it was bound, since every value comes back as
  // text. Integer storage also gives the order 7, 9, 12, where texts would sort "12" first.
  auto rows = db.qzrSearchRecord(
      "SELECT Num, typeof(Num), Word, typeof(Word), Market, typeof(Market) FROM tbl ORDER BY Num");
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (qzrDataBase::Rows{{"7", "integer", "", "text", "0", "integer"},
                                      {"9", "integer", "3.5", "text", "0", "integer"},
                                      {"12", "integer", "twelve", "text", "2", "integer"}}));
}

// An insert replaces the whole table: after rows 1 and 2, inserting row 3 leaves row 3 alone.
// Callers must pass the full set of rows each time.
TEST_F(DataBaseTest, InsertReplacesEarlierRows) {
  ASSERT_TRUE(db.qzrCreateTable("tbl", columns, {"Num"}));
  ASSERT_TRUE(db.qzrInserRecord({{"1", "a"}, {"2", "b"}}, columns, "tbl"));
  ASSERT_TRUE(db.qzrInserRecord({{"3", "c"}}, columns, "tbl"));
  auto rows = db.qzrSearchRecord("SELECT Num FROM tbl");
  EXPECT_EQ(*rows, (qzrDataBase::Rows{{"3"}}));
}

TEST_F(DataBaseTest, FailedInsertRollsBackAndAnswersNo) {
  // A unique index makes the second row fail; the table keeps its old contents.
  ASSERT_TRUE(db.qzrCreateTable("tbl", columns, {"Num"}));
  ASSERT_TRUE(db.qzrExecSQL("CREATE UNIQUE INDEX u ON tbl(Word)"));
  ASSERT_TRUE(db.qzrInserRecord({{"1", "old"}}, columns, "tbl"));
  // By the time the second "dup" hits the index, the old row has been replaced inside the
  // transaction. Finding "old" again shows that the removal is undone together with the first
  // insert.
  EXPECT_FALSE(db.qzrInserRecord({{"2", "dup"}, {"3", "dup"}}, columns, "tbl"));
  EXPECT_EQ(*db.qzrSearchRecord("SELECT Word FROM tbl"), (qzrDataBase::Rows{{"old"}}));
  // A table that does not exist: every insert fails, so the answer is NO.
  EXPECT_FALSE(db.qzrInserRecord({{"1", "x"}}, columns, "missing"));
  // After a rollback the connection is usable for a new transaction.
  EXPECT_TRUE(db.qzrInserRecord({{"5", "new"}}, columns, "tbl"));
}

TEST_F(DataBaseTest, NamesMustBeIdentifiers) {
  struct Case { const char* name; bool ok; } cases[] = {
      {"tbl", true}, {"_t1", true}, {"T_2x", true}, {"", false}, {"1t", false},
      {"t;DROP TABLE x", false}, {"t\"", false}, {"a b", false}, {"名字", false}};
  // Letters, digits and underscores pass, but not a leading digit, an empty name or non-ASCII
  // letters. Names become part of the SQL text and cannot be bound like values, hence the strict
  // rule.
  for (const auto& c : cases) EXPECT_EQ(qzrDataBase::isIdentifier(c.name), c.ok) << c.name;

  const sys::Value badColumn = sys::Value::array({{{"a) ; DROP TABLE t; --", "TEXT"}}});
  const sys::Value badType = sys::Value::array({{{"a", "TEXT); DROP TABLE t; --"}}});
  EXPECT_FALSE(db.qzrCreateTable("t;x", columns, {"Num"}));
  EXPECT_FALSE(db.qzrCreateTable("t", badColumn, {"a"}));
  EXPECT_FALSE(db.qzrCreateTable("t", badType, {"a"}));
  EXPECT_FALSE(db.qzrCreateTable("t", columns, {"Num); DROP TABLE t; --"}));
  EXPECT_FALSE(db.qzrInserRecord({{"1"}}, columns, "t; DROP TABLE t"));
  // A bad table name gives no answer, whereas a bad column name in the next call gives an answer
  // with no rows. Callers have to tell the two apart before dereferencing.
  EXPECT_FALSE(db.qzrSearchRecord(sys::Value{{"Word", "x"}}, "t where 1=1 --"));
  EXPECT_TRUE(db.qzrSearchRecord(sys::Value{{"Word) OR 1=1 --", "x"}}, "tbl")->empty());
  // An empty index list creates the table but answers NO, as before.
  EXPECT_FALSE(db.qzrCreateTable("noindex", columns, {}));
}

TEST_F(DataBaseTest, SearchBindsTextsIncludingQuotes) {
  ASSERT_TRUE(db.qzrCreateTable("tbl", columns, {"Num"}));
  ASSERT_TRUE(db.qzrInserRecord(
      {{"1", "O'Neil", "2"}, {"2", "plain", "1"}, {"3", "it's", "0"}, {"4", "x'); DROP", "5"}},
      columns, "tbl"));
  // The search matches part of a text: a lone quote finds rows 1, 3 and 4 but not "plain". Their
  // Market values 2, 0 and 5 put them in the order 3, 1, 4.
  auto found = db.qzrSearchRecord(sys::Value{{"Word", "'"}}, "tbl");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 3u);  // ordered by Market ascending
  EXPECT_EQ((*found)[0], (qzrDataBase::Row{"3", "it's", "0"}));
  EXPECT_EQ((*found)[1], (qzrDataBase::Row{"1", "O'Neil", "2"}));
  EXPECT_EQ((*found)[2][1], "x'); DROP");
  EXPECT_EQ(db.qzrSearchRecord("SELECT count(*) FROM tbl")->at(0).at(0), "4");

  // Any of several columns matches.
  auto either = db.qzrSearchRecord(sys::Value{{"Word", "plain"}, {"Num", "3"}}, "tbl");
  // Row 2 matches through Word and row 3 through Num, so the conditions are joined by OR; joined
  // by AND they would find nothing.
  EXPECT_EQ(either->size(), 2u);
  // No conditions means no rows rather than the whole table, while an empty table name gives no
  // answer.
  EXPECT_TRUE(db.qzrSearchRecord(sys::Value::object(), "tbl")->empty());
  EXPECT_FALSE(db.qzrSearchRecord(sys::Value{{"Word", "x"}}, ""));
}

TEST_F(DataBaseTest, QueryRowsAsTexts) {
  ASSERT_TRUE(db.qzrOpenDataBase());
  auto rows = db.qzrSearchRecord("SELECT 5, 1.5, 'txt', NULL, x'00'");
  ASSERT_TRUE(rows);
  // Floating values are written with six decimals, so 1.5 reads "1.500000". NULL and the blob both
  // become "", which a caller cannot tell from an empty text.
  EXPECT_EQ(*rows, (qzrDataBase::Rows{{"5", "1.500000", "txt", "", ""}}));
  // SQL that fails to compile looks like a query without rows; an empty statement gives no answer
  // at all.
  EXPECT_TRUE(db.qzrSearchRecord("SELEC nonsense")->empty());
  EXPECT_FALSE(db.qzrSearchRecord(""));
}

TEST_F(DataBaseTest, SearchIsCappedAtOneHundredRows) {
  ASSERT_TRUE(db.qzrCreateTable("tbl", columns, {"Num"}));
  qzrDataBase::Rows rows;
  // All 150 rows match the search below, so the 100 returned come from the cap and not from the
  // data.
  for (int i = 0; i < 150; ++i) rows.push_back({std::to_string(i), "w", "1"});
  ASSERT_TRUE(db.qzrInserRecord(rows, columns, "tbl"));
  EXPECT_EQ(db.qzrSearchRecord(sys::Value{{"Word", "w"}}, "tbl")->size(), 100u);
}

TEST_F(DataBaseTest, StockDataBaseBuiltFromShippedCsv) {
  ASSERT_TRUE(qzrPrepareStockDataBase());
  ASSERT_TRUE(sys::exists(documents() / kQzrStockDataBaseName));
  qzrDataBase stocks;
  stocks.setNsDataBaseName(kQzrStockDataBaseName);
  auto count = stocks.qzrSearchRecord("SELECT count(*) FROM qzrStockInfo");
  ASSERT_TRUE(count);
  EXPECT_GE(sys::intValue((*count)[0][0]), 300);
  auto hits = stocks.qzrSearchRecord(sys::Value{{"Code", "600000"}}, kQzrStockTableName);
  ASSERT_EQ(hits->size(), 1u);
  EXPECT_EQ((*hits)[0], (qzrDataBase::Row{"600000", "浦发银行", "PFYH", "4353"}));
  auto byInitials = stocks.qzrSearchRecord(sys::Value{{"Initials", "PFYH"}}, kQzrStockTableName);
  EXPECT_EQ(byInitials->size(), 1u);
  // Present already: kept as it is.
  EXPECT_TRUE(qzrPrepareStockDataBase());
}

TEST_F(DataBaseTest, StockDataBasePreparedInTheBackgroundOnce) {
  // Without a background start, waiting prepares it there and then.
  ASSERT_TRUE(qzrWaitForStockDataBase());
  ASSERT_TRUE(sys::removePath(documents() / kQzrStockDataBaseName));

  // Atomics, because the callback may run on another thread. It captures these locals by
  // reference, so the wait below must come before they go out of scope.
  std::atomic<int> calls{0};
  std::atomic<bool> answer{false};
  qzrPrepareStockDataBaseInBackground([&](bool ready) {
    answer = ready;
    ++calls;
  });
  qzrPrepareStockDataBaseInBackground([&](bool) { calls += 100; });  // already started: nothing
  EXPECT_TRUE(qzrWaitForStockDataBase());
  // Exactly 1 shows both that the callback has run by the time the wait returns and that the
  // second callback, which would add 100, was dropped.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(answer.load());
  qzrDataBase stocks;
  stocks.setNsDataBaseName(kQzrStockDataBaseName);
  auto count = stocks.qzrSearchRecord("SELECT count(*) FROM qzrStockInfo");
  ASSERT_TRUE(count);
  EXPECT_GE(sys::intValue((*count)[0][0]), 300);
}

TEST_F(DataBaseTest, MalformedCsvBuildsNothing) {
  // The data row has three fields instead of four. One bad row rejects the whole file, and no
  // database file may remain, since a later preparation would keep it.
  writeFile(home(), "bad.csv", "code,name,initials,market\n600000,x,X\n");
  EXPECT_FALSE(qzrBuildStockDataBase((home() / "bad.csv").string(), "bad.db"));
  EXPECT_FALSE(sys::exists(documents() / "bad.db"));
  EXPECT_FALSE(qzrBuildStockDataBase((home() / "none.csv").string(), "none.db"));
}

TEST_F(DataBaseTest, StockCsvReading) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t rows;  // 0: rejected
  } cases[] = {
      {"header and rows", "code,name,initials,market\n600000,浦发银行,PFYH,4353\n000004,上海证券,SHZQ,4609\n", 2},
      {"no header, CR-LF, blank line", "600000,a,A,4353\r\n\r\n000004,b,B,4609\r\n", 2},
      {"three fields", "600000,a,A\n", 0},
      {"empty code", "code,name,initials,market\n,a,A,4353\n", 0},
      {"market not a number", "600000,a,A,SH\n", 0},
      {"header only", "code,name,initials,market\n", 0},
      {"header not first", "600000,a,A,4353\ncode,name,initials,market\n", 0},
  };
  // Each case overwrites the same file. A rejected file counts as 0 rows, so "header only" is
  // listed with the malformed ones. A header is optional but accepted only as the first line.
  for (const auto& c : cases) {
    writeFile(home(), "s.csv", c.text);
    auto rows = qzrReadStockCsv((home() / "s.csv").string());
    EXPECT_EQ(rows ? rows->size() : 0u, c.rows) << c.name;
  }
  EXPECT_FALSE(qzrReadStockCsv((home() / "none.csv").string()));
}

TEST_F(DataBaseTest, PrebuiltStockDataBaseFindsStocksByInitials) {
  // The build writes it from the shipped CSV before these tests run.
  const std::string prebuilt = qzrPrebuiltStockDataBasePath();
  ASSERT_FALSE(prebuilt.empty());
  ASSERT_TRUE(sys::exists(prebuilt)) << prebuilt;
  qzrDataBase stocks;
  // This takes a full file path, unlike setNsDataBaseName, whose names are resolved inside
  // Documents.
  stocks.setDataBaseFile(prebuilt);
  auto hits = stocks.qzrSearchRecord(sys::Value{{"Initials", "GZMT"}}, kQzrStockTableName);
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 1u);
  EXPECT_EQ((*hits)[0], (qzrDataBase::Row{"600519", "贵州茅台", "GZMT", "4353"}));
  auto count = stocks.qzrSearchRecord("SELECT count(*) FROM qzrStockInfo");
  EXPECT_EQ((*count)[0][0],
            std::to_string(qzrReadStockCsv((sys::Resources::root() / "stocks.csv").string())->size()));
  stocks.qzrCloseDataBase();

  // A fresh home gets a byte-for-byte copy of it.
  ASSERT_TRUE(qzrPrepareStockDataBase());
  EXPECT_EQ(sys::readFile(documents() / kQzrStockDataBaseName), sys::readFile(prebuilt));
}

TEST_F(DataBaseTest, PrepareFallsBackToTheCsvAndKeepsWhatIsThere) {
  writeFile(home(), "s.csv", "code,name,initials,market\n600000,浦发银行,PFYH,4353\n");
  writeFile(home(), "broken.db", "not a database");
  const std::string csv = (home() / "s.csv").string();
  const auto dbPath = documents() / kQzrStockDataBaseName;
  for (const std::string& prebuilt : {std::string(), (home() / "missing.db").string(),
                                     (home() / "broken.db").string()}) {
    // An existing database would be kept, so it is removed before each turn; otherwise the second
    // and third sources would never be tried.
    sys::removePath(dbPath);
    ASSERT_TRUE(qzrPrepareStockDataBase(prebuilt, csv)) << prebuilt;
    // Hides the fixture's db, giving each turn a new object that opens the file just made.
    qzrDataBase db;
    db.setNsDataBaseName(kQzrStockDataBaseName);
    EXPECT_EQ(*db.qzrSearchRecord("SELECT Code, Market FROM qzrStockInfo"),
              (qzrDataBase::Rows{{"600000", "4353"}}))
        << prebuilt;
  }
  // A database already in Documents is kept, even when neither source could make one.
  EXPECT_TRUE(qzrPrepareStockDataBase(qzrPrebuiltStockDataBasePath(), (home() / "none.csv").string()));
  qzrDataBase db;
  db.setNsDataBaseName(kQzrStockDataBaseName);
  // One row is what the small CSV holds, so the usable prebuilt file passed above was not copied
  // over the database already there.
  EXPECT_EQ(db.qzrSearchRecord("SELECT count(*) FROM qzrStockInfo")->at(0).at(0), "1");
  // Nothing to copy and no CSV: not ready, and no empty file left behind.
  db.qzrCloseDataBase();
  sys::removePath(dbPath);
  EXPECT_FALSE(qzrPrepareStockDataBase("", (home() / "none.csv").string()));
  EXPECT_FALSE(sys::exists(dbPath));
}

}  // namespace
