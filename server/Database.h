#pragma once
// The database as the application server sees it: a connection that runs statements with
// bound parameters and gives rows of text, over SQLite or PostgreSQL. Statements are
// written once with "?" placeholders; the PostgreSQL connection numbers them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace appserver::db {

enum class Dialect { Sqlite, Postgres };

/// A failed statement or connection. `kind` tells the callers that retry a transaction
/// which failures are worth another attempt. CommitUnknown: the connection was lost during
/// COMMIT, so the transaction may or may not have been kept.
class Error : public std::runtime_error {
 public:
  enum class Kind { Other, UniqueViolation, Conflict, ConnectionLost, CommitUnknown };
  Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

/// One bound value: a text, or SQL NULL. Numbers are bound as their decimal text, which
/// both engines convert by the column's type.
using Value = std::optional<std::string>;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;
/// One value of a row as it streams by: a view of its text that holds until the reader returns,
/// or std::nullopt for SQL NULL.
using ValueView = std::optional<std::string_view>;
/// Takes one row of a result, its values in the order of the columns.
using RowReader = std::function<void(std::span<const ValueView> values)>;

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Dialect dialect() const = 0;

  /// Runs one or more statements without parameters (schema scripts, BEGIN, COMMIT).
  virtual void script(std::string_view sql) = 0;
  /// Runs one statement with its parameters; gives the rows it returns (none for most
  /// statements that change data). Prepared once per connection and kept.
  virtual Rows query(const std::string& sql, const std::vector<Value>& params = {}) = 0;
  /// Runs one statement with its parameters and hands its rows to `reader` one at a time, as
  /// the database gives them: a large result is never held whole. What the reader throws ends
  /// the statement and passes through; the connection stays usable.
  virtual void readRows(const std::string& sql, const std::vector<Value>& params, const RowReader& reader) = 0;
  /// Whether the connection is still usable; a pool drops it when it is not.
  virtual bool healthy() const = 0;
  /// Checked before an idle connection is leased again: false when the database server has
  /// closed it meanwhile (a restart), so that the lease gets a new one instead. Costs no
  /// round trip.
  virtual bool stillConnected() { return healthy(); }
  /// From another thread: makes the statement under way fail soon (and the connection
  /// unusable where the engine cannot go on after that), so that a database that stopped
  /// answering holds no request for ever.
  virtual void interrupt() {}

  /// Fills one row's values (texts, never null), in the order of the columns.
  using RowWriter = std::function<void(size_t row, std::vector<std::string>& values)>;
  /// Inserts `rowCount` rows into `columns` of `table` in one go, inside the transaction
  /// under way: COPY on PostgreSQL, one prepared statement stepped once a row on SQLite.
  virtual void insertRows(const std::string& table, const std::vector<std::string>& columns, size_t rowCount,
                          const RowWriter& row) = 0;

  /// Starts a transaction that writes: SQLite takes its write lock at once, so that two
  /// writers wait for each other at the start instead of failing half-way.
  virtual void beginWrite() = 0;
};

/// Commits on commit(), rolls back when left any other way. A connection lost during COMMIT
/// fails with Error::Kind::CommitUnknown.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.beginWrite(); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

/// Where the database is: a SQLite file, or a PostgreSQL connection string (libpq's
/// key=value form or a postgresql:// address). The password never sits here: it comes
/// from the environment when the connection is made.
struct Target {
  Dialect dialect = Dialect::Sqlite;
  std::string location;
  std::optional<std::string> password;
  int busyTimeoutMs = 10000;
};

/// Parses "sqlite:PATH", "postgresql://...", "postgres://..." and "pg:CONNINFO"; a text
/// with none of these prefixes is a SQLite file path.
Target parseTarget(std::string_view text);
/// The target as it may be logged: the file, or host, port and database name only.
std::string describe(const Target& target);

std::unique_ptr<Connection> connect(const Target& target);
std::unique_ptr<Connection> connectSqlite(const std::string& path, int busyTimeoutMs);
std::unique_ptr<Connection> connectPostgres(const std::string& conninfo, const std::optional<std::string>& password);

/// "?" placeholders numbered $1, $2, ... outside quoted texts, for PostgreSQL.
std::string numberPlaceholders(std::string_view sql);

}  // namespace appserver::db
