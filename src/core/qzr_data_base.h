// qzrDataBase: a thin layer over one SQLite file in the Documents folder (the stock-
// information database): open/close, create a table with an index, replace a table's rows
// in one transaction, search by text, run a statement. Values and search texts are always
// bound; table, column and index names must be plain identifiers and are quoted.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

struct sqlite3;

class qzrDataBase : public sys::Object {
public:
  using Row = std::vector<std::string>;
  using Rows = std::vector<Row>;

  qzrDataBase();
  ~qzrDataBase() override;
  qzrDataBase(const qzrDataBase&) = delete;
  qzrDataBase& operator=(const qzrDataBase&) = delete;

  std::string className() const override { return "qzrDataBase"; }

  const std::string& nsDataBaseName() const { return nsDataBaseName_; }
  void setNsDataBaseName(std::string name) { nsDataBaseName_ = std::move(name); }
  bool bOpened() const { return bOpened_; }
  // An explicit database file used instead of Documents/<name> (the build's generator and
  // the first-start copy check work on files outside the Documents folder).
  void setDataBaseFile(std::string path) { dataBaseFile_ = std::move(path); }

  // Documents/<name>; nothing when the name is empty or would leave the Documents folder.
  // The explicit file instead, when one is set.
  std::optional<std::string> GetDataBasePath() const;

  bool qzrOpenDataBase();
  bool qzrCloseDataBase();
  // Runs the statement text(s) on the open connection.
  bool qzrExecSQL(std::string_view sql);
  // Opens when needed and runs the statement; false for an empty text.
  bool qzrCreateTable(std::string_view sql);
  // `columns`: array of one-entry dictionaries, column name -> type text, in column order.
  // Creates the table and the index "qzr_<table>_Index" over `indexKeys`.
  bool qzrCreateTable(std::string_view tableName, const sys::Value& columns,
                      const std::vector<std::string>& indexKeys);
  // Replaces the table's rows in one transaction. Columns typed INTEGER or SHORT (any case)
  // are bound as integers, others as texts; a short row gets empty texts. Any failed insert
  // rolls everything back and answers false.
  bool qzrInserRecord(const Rows& rows, const sys::Value& columns, std::string_view tableName);
  // Every row of the query, columns as texts (integers "%d", reals "%f", blobs/nulls empty);
  // nothing for an empty text or a failed open, empty when it cannot be prepared.
  std::optional<Rows> qzrSearchRecord(std::string_view sql);
  // Rows in which any of the columns contains its text (bound LIKE '%text%'), ordered by
  // "Market", at most 100. `search` is a dictionary column -> text.
  std::optional<Rows> qzrSearchRecord(const sys::Value& search, std::string_view tableName);
  bool qzrUpDateRecode(const sys::Value& record, std::string_view tableName);
  bool qzrDeleteRecord(const sys::Value& record, std::string_view tableName);

  // True for [A-Za-z_][A-Za-z0-9_]*: the only names accepted into statements.
  static bool isIdentifier(std::string_view name);

private:
  std::optional<Rows> runQuery(std::string_view sql, const std::vector<std::string>& textArgs);

  std::string nsDataBaseName_;
  std::string dataBaseFile_;
  sqlite3* qzrDB_ = nullptr;
  bool bOpened_ = false;
};

// The rows of a stock CSV of "code,name,initials,market" lines (a header line starting with
// "code" is skipped, CR-LF ends accepted). Nothing when the file is unreadable, has no stock,
// or a line is malformed (not four fields, an empty code, a market that is not a number).
std::optional<qzrDataBase::Rows> qzrReadStockCsv(const std::string& csvPath);

// Writes the stock table ("qzrStockInfo": Code, Name, Initials, Market, indexed by Code and
// Initials) from the CSV into a new database file at `dbPath`, replacing any file there.
// Answers false, leaving no file, when the CSV is unreadable or malformed or the database fails.
bool qzrWriteStockDataBase(const std::string& csvPath, const std::string& dbPath);

// qzrWriteStockDataBase into Documents/<dbName>.
bool qzrBuildStockDataBase(const std::string& csvPath, const std::string& dbName);

// The database the build made from the shipped CSV (empty when this build names none).
std::string qzrPrebuiltStockDataBasePath();

// Documents/"qzrstock.db" for the application: kept when present; otherwise a copy of
// `prebuilt` when that file exists and holds stocks; otherwise built from `csvPath`.
// Answers whether the database is ready.
bool qzrPrepareStockDataBase(const std::string& prebuilt, const std::string& csvPath);

// As above with the shipped sources: "qzrstock.db" of the resources' "WKVN_iphone" bundle,
// else the build's prebuilt database (only while the resources are the build's own), and the
// resources' "stocks.csv".
bool qzrPrepareStockDataBase();
// The same with the "qzrstock.db" of the named bundle.
bool qzrPrepareStockDataBase(std::string_view bundleName);

// Start-up form, off the path to the first screen: the preparation above runs on a worker
// of the global queue (once; later calls do nothing; no thread is made for it, which would
// wait while another thread opens a library) and `done` is called there with its answer.
void qzrPrepareStockDataBaseInBackground(std::function<void(bool)> done = {});
// Waits for that preparation and answers its result; without one started, prepares now.
bool qzrWaitForStockDataBase();

inline constexpr const char* kQzrStockDataBaseName = "qzrstock.db";
inline constexpr const char* kQzrStockTableName = "qzrStockInfo";
