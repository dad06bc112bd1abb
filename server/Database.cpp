/*
 * Ends transactions, turns a database address into a Target and rewrites placeholders for
 * PostgreSQL. parseTarget() settles the dialect, which then decides both the engine connect()
 * opens and the form describe() logs. A Transaction left without a successful commit() is rolled
 * back by its destructor, except when the connection went during COMMIT.
 */
#include "server/Database.h"

#include <libpq-fe.h>

namespace appserver::db {

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.script("ROLLBACK");
  } catch (const Error&) {
    // The connection is gone or the transaction was aborted already: nothing was kept.
  }
}

void Transaction::commit() {
  try {
    connection_.script("COMMIT");
  } catch (const Error& error) {
    // The COMMIT may have reached the database server before the connection went.
    if (error.kind() != Error::Kind::ConnectionLost) throw;
    // Keeps the destructor from sending ROLLBACK down a lost connection. On other errors open_
    // stays true and the destructor does try to roll back.
    open_ = false;
    throw Error(Error::Kind::CommitUnknown, error.what());
  }
  open_ = false;
}

namespace {
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
}  // namespace

Target parseTarget(std::string_view text) {
  Target target;
  if (startsWith(text, "sqlite:")) {
    target.location = std::string(text.substr(7));
  } else if (startsWith(text, "postgresql://") || startsWith(text, "postgres://")) {
    // The prefix stays on here, as libpq reads this form itself; "pg:" below is cut off, so
    // "pg:host=db" leaves "host=db".
    target.dialect = Dialect::Postgres;
    target.location = std::string(text);
  } else if (startsWith(text, "pg:")) {
    target.dialect = Dialect::Postgres;
    target.location = std::string(text.substr(3));
  } else {
    target.location = std::string(text);
  }
  return target;
}

std::string describe(const Target& target) {
  if (target.dialect == Dialect::Sqlite) return "sqlite " + target.location;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(target.location.c_str(), &error);
  if (!options) {
    PQfreemem(error);
    return "postgresql (unreadable connection string)";
  }
  std::string host, port, name;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    // Options not given in the string have no value, and end up as "(default)" below.
    if (!o->val) continue;
    std::string_view key = o->keyword;
    if (key == "host" || key == "hostaddr") host = o->val;
    if (key == "port") port = o->val;
    if (key == "dbname") name = o->val;
  }
  PQconninfoFree(options);
  return "postgresql host=" + (host.empty() ? std::string("(default)") : host) +
         " port=" + (port.empty() ? std::string("(default)") : port) +
         " dbname=" + (name.empty() ? std::string("(default)") : name);
}

std::unique_ptr<Connection> connect(const Target& target) {
  if (target.dialect == Dialect::Sqlite) return connectSqlite(target.location, target.busyTimeoutMs);
  return connectPostgres(target.location, target.password);
}

std::string numberPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int next = 1;
  char quote = 0;
  // A ? inside quotes is left alone: a = ? AND b = '?' AND c = ? becomes a = $1 AND b = '?' AND c
  // = $2. A doubled quote closes and reopens the text at once, so it needs no case of its own.
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += '$';
      out += std::to_string(next++);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace appserver::db
