/*
 * Wraps an SQLite file in a small class and uses it to put a ready stock database into the
 * Documents folder. Queries, inserts and table creation open the file on demand, build SQL from
 * checked names and bind values as parameters. Preparation keeps a file already in place, else
 * copies a prebuilt one that holds stocks, else builds one from a CSV list. It can run once in the
 * background behind a shared future, which qzrWaitForStockDataBase waits on; without a background
 * start the waiting call prepares the file itself.
 */
#include "core/qzr_data_base.h"

#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/qzr_utility.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/loaded_library.h"
#include "platform/sys/queue.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"

#ifndef QZR_RESOURCE_DIR
// Fallback for builds that set no resource folder; it is compared with the resource root in use to
// decide whether the build's own database applies.
#define QZR_RESOURCE_DIR "resources"
#endif

namespace {

// SQLite is opened on the first database call rather than linked: start-up prepares the
// stock database on a worker, and the dynamic loader would otherwise map and relocate the
// library before main(). Each call goes through this table of its functions, filled once.
#define QZR_SQLITE_FUNCTIONS(X) \
  X(sqlite3_bind_int64) \
  X(sqlite3_bind_text) \
  X(sqlite3_close_v2) \
  X(sqlite3_column_bytes) \
  X(sqlite3_column_count) \
  X(sqlite3_column_double) \
  X(sqlite3_column_int64) \
  X(sqlite3_column_text) \
  X(sqlite3_column_type) \
  X(sqlite3_exec) \
  X(sqlite3_finalize) \
  X(sqlite3_open) \
  X(sqlite3_prepare_v2) \
  X(sqlite3_reset) \
  X(sqlite3_step)

struct SqliteCalls {
#define QZR_SQLITE_MEMBER(name) decltype(&::name) name = nullptr;
  // The same list makes the members here and the bindings in sqlite(), so a function added to the
  // list is both declared and loaded.
  QZR_SQLITE_FUNCTIONS(QZR_SQLITE_MEMBER)
#undef QZR_SQLITE_MEMBER
};

const SqliteCalls& sqlite() {
  // A function-local static is initialised once even when several threads make the first call
  // together.
  static const SqliteCalls calls = sys::loadCallsOrStop<SqliteCalls>(
      QZR_SQLITE_LIBRARIES, "SQLite", [](sys::LoadedLibraries& library, SqliteCalls& loaded) {
#define QZR_SQLITE_BIND(name) library.bind(loaded.name, #name);
        QZR_SQLITE_FUNCTIONS(QZR_SQLITE_BIND)
#undef QZR_SQLITE_BIND
      });
  return calls;
}

void logIf(int bit, const std::string& line) {
  if (qzrLogMask() & bit) std::fprintf(stderr, "%s\n", line.c_str());
}

// Quotes are added but none inside the name are escaped, so a name taken from an argument must
// have passed isIdentifier first.
std::string sqlName(std::string_view identifier) {
  return "\"" + std::string(identifier) + "\"";
}

// Column types go into CREATE TABLE as written; accept only words, digits, blanks, parens.
bool isTypeText(std::string_view type) {
  if (type.empty()) return false;
  for (char c : type) {
    // Neither quotes, commas nor semicolons pass, so a type cannot end its column definition:
    // "VARCHAR(20)" is accepted, "TEXT, x" is not.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == ' ' || c == '(' || c == ')';
    if (!ok) return false;
  }
  return true;
}

struct Column {
  std::string name;
  std::string type;
};

// The column list as (name, type) pairs; nothing when an entry is not a one-entry dictionary
// of an identifier to a type text.
std::optional<std::vector<Column>> readColumns(const sys::Value& columns) {
  if (!columns.is_array()) return std::nullopt;
  std::vector<Column> out;
  for (const auto& entry : columns) {
    // One dictionary per column lets the array fix the column order, which inserts depend on
    // because row fields are matched by position.
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    auto it = entry.begin();
    if (!it.value().is_string()) return std::nullopt;
    Column c{it.key(), it.value().get<std::string>()};
    if (!qzrDataBase::isIdentifier(c.name) || !isTypeText(c.type)) return std::nullopt;
    out.push_back(std::move(c));
  }
  return out;
}

// The whole type is compared: "integer" matches, but "INTEGER PRIMARY KEY" does not, and values of
// such a column are bound as text.
bool isIntegerType(std::string_view type) {
  return sys::equalsIgnoreCase(type, "INTEGER") || sys::equalsIgnoreCase(type, "SHORT");
}

// Owns one prepared statement and finalises it on scope exit. SQL that does not compile leaves it
// null, so test it before use. Copying is barred because two owners would finalise the same
// handle.
class Statement {
public:
  Statement(sqlite3* db, std::string_view sql) {
    if (sqlite().sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
      sqlite().sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite().sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Turns one cell of the current row into text whatever its storage class, since rows are plain
// lists of strings. NULL and blob cells both become an empty string, so a caller cannot tell them
// from empty text.
std::string columnText(sqlite3_stmt* stmt, int i) {
  switch (sqlite().sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return std::to_string(sqlite().sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT: {
      char buf[64];
      // Six decimals are always written: a stored 1.5 comes back as "1.500000".
      std::snprintf(buf, sizeof buf, "%f", sqlite().sqlite3_column_double(stmt, i));
      return buf;
    }
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite().sqlite3_column_text(stmt, i));
      // The length is asked for after the text, so it counts the bytes of the UTF-8 form just
      // fetched, and a zero byte inside the text does not cut it short.
      return std::string(p, static_cast<std::size_t>(sqlite().sqlite3_column_bytes(stmt, i)));
    }
    default:
      return {};
  }
}

}  // namespace

qzrDataBase::qzrDataBase() = default;

qzrDataBase::~qzrDataBase() { qzrCloseDataBase(); }

bool qzrDataBase::isIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    // A digit is accepted after the first place only: "a2" passes, "2a" does not.
    if (!(alpha || (digit && i > 0))) return false;
  }
  return true;
}

std::optional<std::string> qzrDataBase::GetDataBasePath() const {
  // A file set explicitly wins and is used as it stands; only the database name is confined to the
  // Documents folder.
  if (!dataBaseFile_.empty()) return dataBaseFile_;
  if (nsDataBaseName_.empty()) return std::nullopt;
  auto path = sys::confinedPath(sys::Home::documentsDir(), nsDataBaseName_);
  if (!path) return std::nullopt;
  return path->string();
}

bool qzrDataBase::qzrOpenDataBase() {
  if (bOpened_) return true;
  auto path = GetDataBasePath();
  if (path && sqlite().sqlite3_open(path->c_str(), &qzrDB_) == SQLITE_OK) {
    bOpened_ = true;
    return true;
  }
  // sqlite3_open usually hands back a handle even when it fails, so the handle must be closed here
  // or it would leak.
  qzrCloseDataBase();
  logIf(kQzrLogErrors, "数据库打开失败");
  return false;
}

bool qzrDataBase::qzrCloseDataBase() {
  // The v2 close accepts statements that are still open and frees the connection once the last of
  // them is finalised.
  if (qzrDB_) sqlite().sqlite3_close_v2(qzrDB_);
  qzrDB_ = nullptr;
  bOpened_ = false;
  return true;
}

// Does not open the database itself: without a handle it answers false. The text is copied because
// sqlite3_exec needs a terminating zero, which a string_view does not promise.
bool qzrDataBase::qzrExecSQL(std::string_view sql) {
  if (!qzrDB_) return false;
  std::string text(sql);
  return sqlite().sqlite3_exec(qzrDB_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool qzrDataBase::qzrCreateTable(std::string_view sql) {
  if (sql.empty() || !qzrOpenDataBase()) return false;
  return qzrExecSQL(sql);
}

bool qzrDataBase::qzrCreateTable(std::string_view tableName, const sys::Value& columns,
                                 const std::vector<std::string>& indexKeys) {
  if (!isIdentifier(tableName)) return false;
  auto cols = readColumns(columns);
  if (!cols || !qzrOpenDataBase()) return false;
  std::string columnText;
  for (const auto& c : *cols) {
    if (!columnText.empty()) columnText += ", ";
    columnText += sqlName(c.name) + " " + c.type;
  }
  // There is no IF NOT EXISTS, so a table that is already there makes the call fail before the
  // index is tried.
  if (!qzrExecSQL("CREATE TABLE " + sqlName(tableName) + " (" + columnText + ")")) return false;
  std::string indexText;
  for (const auto& key : indexKeys) {
    if (!isIdentifier(key)) return false;
    if (!indexText.empty()) indexText += ",";
    // The keys form one combined index in the order given: "Code" and "Initials" give
    // ("Code","Initials"), not two indexes.
    indexText += sqlName(key);
  }
  if (indexText.empty()) return false;
  return qzrExecSQL("CREATE INDEX " + sqlName("qzr_" + std::string(tableName) + "_Index") + " ON " +
                    sqlName(tableName) + "(" + indexText + ")");
}

// Replaces the whole content of the table with the given rows rather than adding to it. Delete and
// inserts share one transaction, so a failed insert brings the former rows back.
bool qzrDataBase::qzrInserRecord(const Rows& rows, const sys::Value& columns,
                                 std::string_view tableName) {
  if (!isIdentifier(tableName) || rows.empty()) return false;
  auto cols = readColumns(columns);
  if (!cols || cols->empty() || !qzrOpenDataBase()) return false;
  logIf(kQzrLogTraffic, "initdata:" + std::to_string(rows.size()));
  if (!qzrExecSQL("BEGIN TRANSACTION")) return false;

  const std::string table = sqlName(tableName);
  qzrExecSQL("delete from " + table);
  {
    // sqlite_sequence exists only once an AUTOINCREMENT table was made; ignore failure.
    Statement reset(qzrDB_, "update sqlite_sequence set seq=0 where name=?1");
    if (reset) {
      sqlite().sqlite3_bind_text(reset.get(), 1, tableName.data(), static_cast<int>(tableName.size()),
                        SQLITE_TRANSIENT);
      sqlite().sqlite3_step(reset.get());
    }
  }

  std::string names, marks;
  for (std::size_t i = 0; i < cols->size(); ++i) {
    // Names and marks grow together, so parameter i+1 belongs to column i: two columns Code and
    // Name give "Code","Name" and ?,?.
    names += (i ? "," : "") + sqlName((*cols)[i].name);
    marks += (i ? ",?" : "?");
  }
  const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
  Statement insert(qzrDB_, sql);
  bool ok = static_cast<bool>(insert);
  for (std::size_t r = 0; ok && r < rows.size(); ++r) {
    const Row& row = rows[r];
    // A statement that has been stepped must be reset before new values can be bound; on the first
    // row this changes nothing.
    sqlite().sqlite3_reset(insert.get());
    for (std::size_t i = 0; i < cols->size(); ++i) {
      // A row shorter than the column list is filled up with empty texts, and fields beyond the
      // list are ignored.
      const std::string value = i < row.size() ? row[i] : std::string();
      int idx = static_cast<int>(i) + 1;
      if (isIntegerType((*cols)[i].type))
        sqlite().sqlite3_bind_int64(insert.get(), idx, sys::longLongValue(value));
      else
        sqlite().sqlite3_bind_text(insert.get(), idx, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
    }
    // An INSERT returns no rows, so SQLITE_DONE is its success; anything else ends the loop and
    // leads to the rollback.
    ok = sqlite().sqlite3_step(insert.get()) == SQLITE_DONE;
  }
  if (!ok) {
    logIf(kQzrLogErrors, "insert error: " + sql);
    bool rolledBack = qzrExecSQL("ROLLBACK");
    if (rolledBack) logIf(kQzrLogTraffic, "回滚事务成功");
    return false;
  }
  if (qzrExecSQL("COMMIT")) return true;
  // A failed COMMIT can leave the transaction open, for instance when the file is busy, and a
  // later BEGIN on this connection would then fail.
  qzrExecSQL("ROLLBACK");
  return false;
}

// Expects an open database. SQL that cannot be prepared, such as a query on a missing table, gives
// an empty list and not nullopt, which the callers keep for a database that did not open or a
// refused argument.
std::optional<qzrDataBase::Rows> qzrDataBase::runQuery(std::string_view sql,
                                                       const std::vector<std::string>& textArgs) {
  Statement stmt(qzrDB_, sql);
  if (!stmt) return Rows{};
  for (std::size_t i = 0; i < textArgs.size(); ++i)
    sqlite().sqlite3_bind_text(stmt.get(), static_cast<int>(i) + 1, textArgs[i].data(),
                      static_cast<int>(textArgs[i].size()), SQLITE_TRANSIENT);
  Rows rows;
  const int n = sqlite().sqlite3_column_count(stmt.get());
  while (sqlite().sqlite3_step(stmt.get()) == SQLITE_ROW) {
    Row row;
    row.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) row.push_back(columnText(stmt.get(), i));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<qzrDataBase::Rows> qzrDataBase::qzrSearchRecord(std::string_view sql) {
  if (sql.empty() || !qzrOpenDataBase()) return std::nullopt;
  return runQuery(sql, {});
}

// Finds rows where at least one of the given columns contains its text.
// {"Code":"600","Name":"600"} becomes two LIKE conditions joined by OR, with both texts bound as
// parameters and only the checked column names written into the SQL.
std::optional<qzrDataBase::Rows> qzrDataBase::qzrSearchRecord(const sys::Value& search,
                                                              std::string_view tableName) {
  if (!isIdentifier(tableName) || !qzrOpenDataBase()) return std::nullopt;
  // An empty search finds nothing; it does not list the whole table.
  if (!search.is_object() || search.empty()) return Rows{};
  std::string where;
  std::vector<std::string> args;
  for (auto it = search.begin(); it != search.end(); ++it) {
    if (!isIdentifier(it.key())) return Rows{};
    if (!where.empty()) where += " OR ";
    where += sqlName(it.key()) + " LIKE '%' || ? || '%'";
    // A value that is not a string is searched by its JSON text, so the number 600 looks for
    // "600".
    args.push_back(it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
  }
  return runQuery("SELECT * FROM " + sqlName(tableName) + " WHERE " + where +
                      " ORDER BY \"Market\" ASC LIMIT 100",
                  args);
}

bool qzrDataBase::qzrUpDateRecode(const sys::Value&, std::string_view) { return true; }
bool qzrDataBase::qzrDeleteRecord(const sys::Value&, std::string_view) { return true; }

namespace {

// Digits only: "1" passes, while "-1", "1.0" and an empty text do not.
bool isDecimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Number of stocks in the database file; 0 when it is not a stock database.
long long stockCount(const std::string& dbPath) {
  if (!sys::exists(dbPath)) return 0;  // opening would create it
  qzrDataBase db;
  db.setDataBaseFile(dbPath);
  auto rows = db.qzrSearchRecord("SELECT count(*) FROM " + sqlName(kQzrStockTableName));
  // A file without the stock table ends here too, because its query gives an empty list.
  if (!rows || rows->empty() || rows->front().empty()) return 0;
  return sys::longLongValue(rows->front().front());
}

}  // namespace

// Reads the list whole or not at all: one malformed line rejects the file, so a partly read list
// never becomes a database. Blank lines are skipped.
std::optional<qzrDataBase::Rows> qzrReadStockCsv(const std::string& csvPath) {
  auto text = sys::readFile(csvPath);
  if (!text) return std::nullopt;
  qzrDataBase::Rows rows;
  bool first = true;
  for (auto line : sys::split(*text, "\n")) {
    // Splitting on the line feed leaves the carriage return of a CRLF ending on the last field,
    // where it would fail the digit check.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto fields = sys::split(line, ",");
    if (fields.size() != 4) return std::nullopt;
    // Only the first line that is not blank can be a header; a later line starting with "code" is
    // checked as data.
    const bool header = first && sys::equalsIgnoreCase(fields[0], "code");
    first = false;
    if (header) continue;
    if (fields[0].empty() || !isDecimal(fields[3])) return std::nullopt;
    rows.push_back(std::move(fields));
  }
  // A file holding just a header counts as unreadable, so no empty stock database is built from
  // it.
  if (rows.empty()) return std::nullopt;
  return rows;
}

// Builds the database file anew. The CSV is read before the old file is removed, so an unusable
// list leaves the existing database untouched.
bool qzrWriteStockDataBase(const std::string& csvPath, const std::string& dbPath) {
  auto rows = qzrReadStockCsv(csvPath);
  if (!rows) return false;
  if (sys::exists(dbPath) && !sys::removePath(dbPath)) return false;
  // The order must follow the CSV fields, since the fourth field is the one checked as digits and
  // it lands in the integer column Market.
  const sys::Value columns = sys::Value::array(
      {{{"Code", "TEXT"}}, {{"Name", "TEXT"}}, {{"Initials", "TEXT"}}, {{"Market", "INTEGER"}}});
  qzrDataBase db;
  db.setDataBaseFile(dbPath);
  bool ok = db.qzrCreateTable(kQzrStockTableName, columns, {"Code", "Initials"}) &&
            db.qzrInserRecord(*rows, columns, kQzrStockTableName);
  db.qzrCloseDataBase();
  // A half-built file must not stay: qzrPrepareStockDataBase takes a file that exists as ready and
  // would never build it again. The database is closed first so that the file is no longer in use.
  if (!ok) sys::removePath(dbPath);
  return ok;
}

bool qzrBuildStockDataBase(const std::string& csvPath, const std::string& dbName) {
  auto path = sys::confinedPath(sys::Home::documentsDir(), dbName);
  return path && qzrWriteStockDataBase(csvPath, path->string());
}

// The path is fixed at compile time; an empty text means the build supplied none, and the
// preparation then goes straight to the CSV.
std::string qzrPrebuiltStockDataBasePath() {
#ifdef QZR_BUILT_STOCK_DB
  return QZR_BUILT_STOCK_DB;
#else
  return {};
#endif
}

bool qzrPrepareStockDataBase(const std::string& prebuilt, const std::string& csvPath) {
  auto path = sys::confinedPath(sys::Home::documentsDir(), kQzrStockDataBaseName);
  if (!path) return false;
  // Existence alone decides here, so a database already in Documents is neither checked nor
  // replaced by a newer prebuilt one.
  if (sys::exists(*path)) return true;
  // The prebuilt file is checked before the copy, and the copy is written whole or not at
  // all, so an interrupted first start never leaves a broken database behind.
  if (!prebuilt.empty() && stockCount(prebuilt) > 0) {
    auto bytes = sys::readFile(prebuilt);
    if (bytes && sys::writeFileAtomic(*path, *bytes)) return true;
    logIf(kQzrLogErrors, "stock database copy failed: " + prebuilt);
  }
  // Reached when there is no usable prebuilt file and also when its copy failed.
  return qzrBuildStockDataBase(csvPath, kQzrStockDataBaseName);
}

bool qzrPrepareStockDataBase() { return qzrPrepareStockDataBase(std::string_view("WKVN_iphone")); }

// Chooses the sources for the preparation: the database inside the named bundle first, then the
// build's own, with the CSV of the resource root as the last resort.
bool qzrPrepareStockDataBase(std::string_view bundleName) {
  std::string prebuilt = (sys::Resources::bundlePath(bundleName) / kQzrStockDataBaseName).string();
  if (!sys::exists(prebuilt)) {
    // The build's database belongs to the build's own resources only.
    const bool buildResources =
        sys::Resources::root().lexically_normal() ==
        std::filesystem::path(QZR_RESOURCE_DIR).lexically_normal();
    prebuilt = buildResources ? qzrPrebuiltStockDataBasePath() : std::string();
  }
  return qzrPrepareStockDataBase(prebuilt, (sys::Resources::root() / "stocks.csv").string());
}

namespace {

// The stock database's preparation started in the background, and its answer.
struct StockDataBasePreparation {
  // Freed (a test's reset) only once the preparation under way is over: it writes into the
  // home folder it started in.
  ~StockDataBasePreparation() {
    if (result.valid()) result.wait();
  }
  // Guards the result below, which is set once by the background start and copied by waiting
  // callers.
  std::mutex mutex;
  // Shared, so that several callers can each read the same answer.
  std::shared_future<bool> result;
};

sys::SharedInstance<StockDataBasePreparation>& stockDataBasePreparation() {
  static sys::SharedInstance<StockDataBasePreparation> shared("qzrStockDataBasePreparation");
  return shared;
}

}  // namespace

// Only the first call starts work; a later one returns at once and its callback is never called.
// The callback runs inside the task, before the future is ready, so it must not call
// qzrWaitForStockDataBase, which would wait for itself.
void qzrPrepareStockDataBaseInBackground(std::function<void(bool)> done) {
  auto preparation = stockDataBasePreparation().get();
  std::lock_guard lock(preparation->mutex);
  if (preparation->result.valid()) return;
  // A packaged_task can only be moved; the shared pointer gives the queued closure something it
  // can copy and keeps the task alive until it has run.
  auto task = std::make_shared<std::packaged_task<bool()>>([done = std::move(done)] {
    const bool ready = qzrPrepareStockDataBase();
    if (done) done(ready);
    return ready;
  });
  // Stored before the task is queued and under the lock, so whoever gets the lock next finds the
  // future and does not start a second preparation.
  preparation->result = task->get_future().share();
  sys::Queue::global()->async([task] { (*task)(); });
}

bool qzrWaitForStockDataBase() {
  auto preparation = stockDataBasePreparation().get();
  std::shared_future<bool> result;
  {
    std::lock_guard lock(preparation->mutex);
    // The future is copied out and waited on without the lock, so a long preparation does not
    // block other callers at the mutex.
    result = preparation->result;
  }
  return result.valid() ? result.get() : qzrPrepareStockDataBase();
}
