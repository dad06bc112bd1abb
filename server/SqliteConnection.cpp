// SQLite through its C interface. One connection serves one worker at a time (the pool
// sees to that), so it is opened without its own mutex. WAL lets readers run beside the
// one writer; the busy timeout makes a second writer wait instead of failing.

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

#include "server/Database.h"

namespace appserver::db {
namespace {

class SqliteConnection final : public Connection {
 public:
  SqliteConnection(const std::string& path, int busyTimeoutMs) {
    // Without SQLITE_OPEN_CREATE a wrong path is an error, not a new empty database. SQLite may
    // open a write-protected file read-only and still report success, hence the check below.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw Error(Error::Kind::ConnectionLost, "cannot open the SQLite database " + path + ": " + message);
    }
    try {
      // A file the server may read but not write would start a service that fails every
      // import: it is refused at once, by name.
      if (sqlite3_db_readonly(db_, "main") == 1) throw Error(Error::Kind::Other, "the file is read-only");
      sqlite3_busy_timeout(db_, busyTimeoutMs);
      // failure compares extended codes; without this SQLite would report a duplicate key as plain
      // SQLITE_CONSTRAINT, which failure maps to Other.
      sqlite3_extended_result_codes(db_, 1);
      // WAL needs its files beside the database: a folder the server cannot write fails here.
      script("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
      // SQLite can refuse the switch by keeping the old mode without an error, so the mode in
      // force is read back.
      if (Rows mode = query("PRAGMA journal_mode", {}); mode.empty() || mode[0][0] != "wal")
        throw Error(Error::Kind::Other, "cannot switch to WAL (is its folder writable?)");
    } catch (const Error& error) {
      // The destructor does not run when the constructor throws, so the cleanup is done here.
      // Statements go first: sqlite3_close refuses a handle that still has some.
      for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
      statements_.clear();
      sqlite3_close(db_);
      db_ = nullptr;
      throw Error(Error::Kind::ConnectionLost, "cannot open the SQLite database " + path + ": " + error.what());
    }
  }

  ~SqliteConnection() override {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  Dialect dialect() const override { return Dialect::Sqlite; }

  // Runs the statements of the text in order, stops at the first failure and discards any rows.
  // The copy supplies the terminating null that a string_view may lack.
  void script(std::string_view sql) override {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      std::string what = message ? message : sqlite3_errstr(rc);
      sqlite3_free(message);
      throw failure(rc, what);
    }
  }

  // The kept statement of `sql`, reset and bound to `params`.
  sqlite3_stmt* bound(const std::string& sql, const std::vector<Value>& params) {
    sqlite3_stmt* statement = prepared(sql);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      if (params[i])
        sqlite3_bind_text(statement, index, params[i]->data(), static_cast<int>(params[i]->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(statement, index);
    }
    return statement;
  }

  Rows query(const std::string& sql, const std::vector<Value>& params) override {
    sqlite3_stmt* statement = bound(sql, params);
    Rows rows;
    const int columns = sqlite3_column_count(statement);
    for (;;) {
      int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        Error error = failure(rc, sqlite3_errmsg(db_));
        sqlite3_reset(statement);
        throw error;
      }
      Row row;
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
        } else {
          auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(statement);
    return rows;
  }

  void readRows(const std::string& sql, const std::vector<Value>& params, const RowReader& reader) override {
    sqlite3_stmt* statement = bound(sql, params);
    // Reset however the reading ends, a reader that throws included: the statement is kept.
    struct Reset {
      sqlite3_stmt* statement;
      ~Reset() { sqlite3_reset(statement); }
    } reset{statement};
    std::vector<ValueView> values(static_cast<size_t>(sqlite3_column_count(statement)));
    for (;;) {
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) return;
      if (rc != SQLITE_ROW) throw failure(rc, sqlite3_errmsg(db_));
      for (size_t c = 0; c < values.size(); ++c) {
        const int column = static_cast<int>(c);
        if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
          values[c] = std::nullopt;
        } else {
          auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
          values[c] = std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
        }
      }
      reader(values);
    }
  }

  // Rows go in statements of kRowsAStatement rows each (the rest one by one): each statement
  // costs its own start and end, which for one row would be most of the time of a row.
  void insertRows(const std::string& table, const std::vector<std::string>& columns, size_t rowCount,
                  const RowWriter& row) override {
    const auto parameters = static_cast<size_t>(sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    const size_t many = std::max(size_t{1}, std::min(kRowsAStatement, parameters / columns.size()));
    std::vector<std::vector<std::string>> values(many, std::vector<std::string>(columns.size()));
    size_t at = 0;
    for (size_t batch : {many, size_t{1}}) {
      if (rowCount - at < batch) continue;
      sqlite3_stmt* statement = prepared(insertStatement(table, columns, batch));
      for (; rowCount - at >= batch; at += batch) {
        sqlite3_reset(statement);
        int index = 1;
        for (size_t r = 0; r < batch; ++r) {
          row(at + r, values[r]);
          // The values stay put until the step: bound without a copy.
          for (const std::string& value : values[r])
            sqlite3_bind_text(statement, index++, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        }
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE) {
          Error error = failure(rc, sqlite3_errmsg(db_));
          sqlite3_reset(statement);
          sqlite3_clear_bindings(statement);
          throw error;
        }
      }
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  }

  bool healthy() const override { return db_ != nullptr; }

  // Takes the write lock at once, so the waiting happens here. A transaction that reads first and
  // writes later can fail without waiting if another writer has committed meanwhile.
  void beginWrite() override { script("BEGIN IMMEDIATE"); }

  // Thread-safe by SQLite's design: the statement under way fails with SQLITE_INTERRUPT.
  void interrupt() override { sqlite3_interrupt(db_); }

 private:
  static constexpr size_t kRowsAStatement = 256;

  // "INSERT INTO table (a, b) VALUES (?, ?), (?, ?)" for `rows` rows.
  static std::string insertStatement(const std::string& table, const std::vector<std::string>& columns, size_t rows) {
    std::string sql = "INSERT INTO " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    sql += ") VALUES ";
    for (size_t r = 0; r < rows; ++r) {
      sql += r ? ", (" : "(";
      for (size_t i = 0; i < columns.size(); ++i) sql += i ? ", ?" : "?";
      sql += ")";
    }
    return sql;
  }

  sqlite3_stmt* prepared(const std::string& sql) {
    if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                                nullptr);
    if (rc != SQLITE_OK) throw failure(rc, sqlite3_errmsg(db_));
    statements_.emplace(sql, statement);
    return statement;
  }

  // Expects extended codes: a unique or primary key violation gets its own kind, while other
  // constraints, such as NOT NULL, end as Other.
  static Error failure(int rc, const std::string& message) {
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
      return Error(Error::Kind::UniqueViolation, message);
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff = 5, which is
    // SQLITE_BUSY.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return Error(Error::Kind::Conflict, message);
    return Error(Error::Kind::Other, message);
  }

  sqlite3* db_ = nullptr;
  // Keyed by the exact SQL text and kept until the connection closes, so varying values belong in
  // parameters, not in the text.
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Connection> connectSqlite(const std::string& path, int busyTimeoutMs) {
  return std::make_unique<SqliteConnection>(path, busyTimeoutMs);
}

}  // namespace appserver::db
