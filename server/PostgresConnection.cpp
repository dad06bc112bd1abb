// PostgreSQL through libpq. Each statement is prepared once per connection under a name
// of its own; values travel as text and the server converts them by the column's type.

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <exception>
#include <unordered_map>

#include "server/Database.h"

namespace appserver::db {
namespace {

struct ResultGuard {
  PGresult* result;
  ~ResultGuard() { PQclear(result); }
};

class PostgresConnection final : public Connection {
 public:
  PostgresConnection(const std::string& conninfo, const std::optional<std::string>& password) {
    // libpq's complaint about a connection string that does not read quotes the string, and
    // with it a password written into it: only the fact is told.
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(conninfo.c_str(), &parseError);
    PQfreemem(parseError);
    if (!parsed)
      throw Error(Error::Kind::Other,
                  "cannot connect to PostgreSQL: the connection string is neither key=value pairs nor a "
                  "postgresql:// address that libpq can read");
    std::vector<const char*> keys{"dbname"};
    std::vector<const char*> values{conninfo.c_str()};
    if (password) {
      keys.push_back("password");
      values.push_back(password->c_str());
    }
    // A database host that went away is noticed by TCP itself, within about a minute, on a
    // connection that waits for an answer or sends. What the connection string sets wins.
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"connect_timeout", "10"},
                                     {"keepalives", "1"},
                                     {"keepalives_idle", "30"},
                                     {"keepalives_interval", "10"},
                                     {"keepalives_count", "3"},
                                     {"tcp_user_timeout", "60000"}}) {
      bool given = false;
      for (const PQconninfoOption* option = parsed; option->keyword; ++option)
        if (std::strcmp(option->keyword, key) == 0 && option->val) given = true;
      if (given) continue;
      keys.push_back(key);
      values.push_back(value);
    }
    PQconninfoFree(parsed);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname: the first value is a whole connection string; the later ones add to it.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      throw Error(Error::Kind::ConnectionLost, "cannot connect to PostgreSQL: " + trimmed(message));
    }
    socket_ = PQsocket(conn_);
    script("SET client_encoding = 'UTF8'; SET client_min_messages = warning");
  }

  ~PostgresConnection() override { PQfinish(conn_); }

  Dialect dialect() const override { return Dialect::Postgres; }

  void script(std::string_view sql) override {
    std::string text(sql);
    ResultGuard guard{PQexec(conn_, text.c_str())};
    check(guard.result);
  }

  // The values as libpq takes them: texts, or null pointers for SQL NULL. libpq takes a
  // value up to its first NUL, so a value with one would be stored cut short: refused.
  static std::vector<const char*> parameterTexts(const std::vector<Value>& params) {
    std::vector<const char*> texts;
    texts.reserve(params.size());
    for (const Value& v : params) {
      if (v && v->find('\0') != std::string::npos) throw Error(Error::Kind::Other, "a value holds a NUL character");
      texts.push_back(v ? v->c_str() : nullptr);
    }
    return texts;
  }

  Rows query(const std::string& sql, const std::vector<Value>& params) override {
    const std::string& name = prepared(sql, static_cast<int>(params.size()));
    const std::vector<const char*> values = parameterTexts(params);
    ResultGuard guard{
        PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0)};
    check(guard.result);
    Rows rows;
    const int count = PQntuples(guard.result);
    const int columns = PQnfields(guard.result);
    rows.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
      Row row;
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(guard.result, r, c))
          row.emplace_back(std::nullopt);
        else
          row.emplace_back(
              std::string(PQgetvalue(guard.result, r, c), static_cast<size_t>(PQgetlength(guard.result, r, c))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // Single-row mode: libpq hands over each row as it arrives instead of the whole result.
  void readRows(const std::string& sql, const std::vector<Value>& params, const RowReader& reader) override {
    const std::string& name = prepared(sql, static_cast<int>(params.size()));
    const std::vector<const char*> texts = parameterTexts(params);
    if (!PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(texts.size()), texts.data(), nullptr, nullptr, 0))
      check(nullptr);
    PQsetSingleRowMode(conn_);  // when refused, the rows come in one result, read the same way
    // Every result is taken, whatever fails on the way, so that the connection is ready for
    // the next statement; the first failure is raised at the end.
    std::exception_ptr failure;
    std::vector<ValueView> values;
    for (PGresult* result; (result = PQgetResult(conn_)) != nullptr;) {
      ResultGuard guard{result};
      if (failure) continue;
      const ExecStatusType status = PQresultStatus(result);
      try {
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) check(result);
        values.resize(static_cast<size_t>(PQnfields(result)));
        for (int r = 0, rows = PQntuples(result); r < rows; ++r) {
          for (size_t c = 0; c < values.size(); ++c) {
            const int column = static_cast<int>(c);
            if (PQgetisnull(result, r, column))
              values[c] = std::nullopt;
            else
              values[c] =
                  std::string_view(PQgetvalue(result, r, column), static_cast<size_t>(PQgetlength(result, r, column)));
          }
          reader(values);
        }
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  }

  // COPY in its text form: a row a line, the values between tabs, with the backslash, tab and
  // line ends escaped.
  void insertRows(const std::string& table, const std::vector<std::string>& columns, size_t rowCount,
                  const RowWriter& row) override {
    std::string sql = "COPY " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    sql += ") FROM STDIN";
    {
      ResultGuard started{PQexec(conn_, sql.c_str())};
      if (!started.result || PQresultStatus(started.result) != PGRES_COPY_IN) check(started.result);
    }
    std::vector<std::string> values(columns.size());
    std::string buffer;
    constexpr size_t kChunk = 1u << 20;
    buffer.reserve(kChunk + 4096);
    const char* problem = nullptr;
    auto send = [&] {
      if (!problem && !buffer.empty() && PQputCopyData(conn_, buffer.data(), static_cast<int>(buffer.size())) != 1)
        problem = "the rows could not be sent";
      buffer.clear();
    };
    for (size_t r = 0; r < rowCount && !problem; ++r) {
      row(r, values);
      for (size_t i = 0; i < values.size(); ++i) {
        if (i) buffer += '\t';
        for (char c : values[i]) {
          switch (c) {
            case '\\':
              buffer += "\\\\";
              break;
            case '\t':
              buffer += "\\t";
              break;
            case '\n':
              buffer += "\\n";
              break;
            case '\r':
              buffer += "\\r";
              break;
            case '\0':
              problem = "a value holds a NUL character";
              break;
            default:
              buffer += c;
          }
        }
      }
      buffer += '\n';
      if (buffer.size() >= kChunk) send();
    }
    send();
    // Ended with an error when a row could not be written, so that the server drops them all.
    PQputCopyEnd(conn_, problem);
    ResultGuard ended{PQgetResult(conn_)};
    for (PGresult* more; (more = PQgetResult(conn_)) != nullptr;) PQclear(more);
    if (problem && PQstatus(conn_) == CONNECTION_OK) throw Error(Error::Kind::Other, problem);
    check(ended.result);
  }

  bool healthy() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

  // An idle connection gets nothing from the server, except the notice and the end of the
  // stream that a server sends when it shuts down: anything readable means it is gone.
  bool stillConnected() override {
    if (!healthy()) return false;
    pollfd watched{PQsocket(conn_), POLLIN, 0};
    return poll(&watched, 1, 0) == 0;
  }

  void beginWrite() override { script("BEGIN"); }

  // The socket is shut down under libpq, which then fails the statement as a lost connection;
  // the database server rolls back what the connection had begun. A frozen server would not
  // take a cancel request either.
  void interrupt() override {
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
  }

 private:
  const std::string& prepared(const std::string& sql, int parameterCount) {
    if (auto found = names_.find(sql); found != names_.end()) return found->second;
    std::string name = "s" + std::to_string(names_.size() + 1);
    ResultGuard guard{PQprepare(conn_, name.c_str(), numberPlaceholders(sql).c_str(), parameterCount, nullptr)};
    check(guard.result);
    return names_.emplace(sql, std::move(name)).first->second;
  }

  void check(PGresult* result) {
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    // The primary message only: the detail may quote values of the quotation.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(conn_);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    Error::Kind kind = Error::Kind::Other;
    // A server shutting down or starting (57P0x) or a connection exception (08xxx) ends
    // the connection, even when libpq has not seen its end yet.
    const bool goingAway = state && (std::strncmp(state, "57P0", 4) == 0 || std::strncmp(state, "08", 2) == 0);
    if (PQstatus(conn_) != CONNECTION_OK || goingAway)
      kind = Error::Kind::ConnectionLost;
    else if (state && std::strcmp(state, "23505") == 0)
      kind = Error::Kind::UniqueViolation;
    else if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0))
      kind = Error::Kind::Conflict;
    throw Error(kind, trimmed(message));
  }

  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  PGconn* conn_ = nullptr;
  int socket_ = -1;  // the connection's, for interrupt() from another thread
  std::unordered_map<std::string, std::string> names_;
};

}  // namespace

std::unique_ptr<Connection> connectPostgres(const std::string& conninfo, const std::optional<std::string>& password) {
  return std::make_unique<PostgresConnection>(conninfo, password);
}

}  // namespace appserver::db
