#include "server/Schema.h"

#include <algorithm>

#include "server/EmbeddedSql.h"

namespace appserver::schema {
namespace {

struct Upgrade {
  int version;
  std::string_view name;  // below db/, e.g. "upgrade/003-valores-exatos.sql"
  std::string_view sql;
};

// db/upgrade/NNN-name.sql upgrades version NNN-1 to NNN.
std::vector<Upgrade> upgrades() {
  std::vector<Upgrade> list;
  for (const EmbeddedSql& script : embeddedSql()) {
    std::string_view name = script.name;
    if (name.substr(0, 8) != "upgrade/") continue;
    // The three characters after "upgrade/" are the number: "upgrade/003-valores-exatos.sql" gives
    // 3. Names under sqlite/ do not pass the prefix test above; upgradeScript looks them up.
    list.push_back({std::stoi(std::string(name.substr(8, 3))), name, script.text});
  }
  // Callers rely on this order: requiredVersion takes the last entry, and upgrade applies the
  // steps one after the other.
  std::sort(list.begin(), list.end(), [](const Upgrade& a, const Upgrade& b) { return a.version < b.version; });
  return list;
}

std::string_view script(std::string_view name) {
  for (const EmbeddedSql& entry : embeddedSql())
    if (entry.name == name) return entry.text;
  throw db::Error(db::Error::Kind::Other, "the server was built without db/" + std::string(name));
}

bool hasVersionTable(db::Connection& connection) {
  const char* sql = connection.dialect() == db::Dialect::Sqlite
                        ? "SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = 'SCHEMAVERSION'"
                        : "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND "
                          "upper(table_name) = 'SCHEMAVERSION'";
  return !connection.query(sql).empty();
}

// Serialises schema changes of several servers on one PostgreSQL database; SQLite's
// write transaction does the same by itself.
void lockSchema(db::Connection& connection) {
  // PostgreSQL frees this lock when the transaction ends, so callers must open theirs before the
  // call.
  if (connection.dialect() == db::Dialect::Postgres) connection.query("SELECT pg_advisory_xact_lock(3300, 2)");
}

// The script of an upgrade on this engine: SQLite has a form of its own of an upgrade that
// it cannot run as written for both engines (db/sqlite/upgrade/).
std::string_view upgradeScript(db::Connection& connection, const Upgrade& step) {
  if (connection.dialect() == db::Dialect::Sqlite) {
    const std::string sqliteName = "sqlite/" + std::string(step.name);
    for (const EmbeddedSql& entry : embeddedSql())
      if (entry.name == sqliteName) return entry.text;
  }
  return step.sql;
}

// The rows that stop an upgrade: db/check/NNN-name.sql (SQLite's own form under sqlite/ where
// it has one) is a SELECT of one text per row that the upgrade could not keep as it is (an
// orphan row a new key would refuse, say). Any row refuses the upgrade, naming them all.
void checkBefore(db::Connection& connection, const Upgrade& step) {
  const std::string checkName = "check/" + std::string(step.name.substr(8));
  std::string_view sql;
  for (const EmbeddedSql& entry : embeddedSql()) {
    if (entry.name == checkName && sql.empty()) sql = entry.text;
    if (connection.dialect() == db::Dialect::Sqlite && entry.name == "sqlite/" + checkName) {
      sql = entry.text;
      break;
    }
  }
  if (sql.empty()) return;
  const db::Rows problems = connection.query(std::string(sql));
  if (problems.empty()) return;
  constexpr size_t kListed = 50;
  std::string text = "the upgrade to version " + std::to_string(step.version) +
                     " was refused, the database is left at version " + std::to_string(step.version - 1) + ": " +
                     std::to_string(problems.size()) + " row(s) it cannot keep:";
  for (size_t i = 0; i < problems.size() && i < kListed; ++i) text += "\n  " + problems[i][0].value_or("");
  if (problems.size() > kListed) text += "\n  ... and " + std::to_string(problems.size() - kListed) + " more";
  throw db::Error(db::Error::Kind::Other, text);
}

void applyFunctions(db::Connection& connection) {
  if (connection.dialect() == db::Dialect::Postgres) connection.script(script("postgres/functions.sql"));
}

}  // namespace

int requiredVersion() {
  auto list = upgrades();
  return list.empty() ? 1 : list.back().version;
}

int currentVersion(db::Connection& connection) {
  if (!hasVersionTable(connection)) return 0;
  db::Rows rows = connection.query("SELECT MAX(NRVERSAO) FROM SCHEMAVERSION");
  // MAX over an empty table gives one row holding NULL, hence the second test; that counts as
  // version 0 too.
  return rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
}

void upgrade(db::Connection& connection, int upTo) {
  const int target = upTo ? upTo : requiredVersion();
  if (currentVersion(connection) >= target) return;
  for (const Upgrade& step : upgrades()) {
    if (step.version > target) break;
    db::Transaction transaction(connection);
    lockSchema(connection);
    const int version = currentVersion(connection);
    if (version == 0) throw db::Error(db::Error::Kind::Other, "the database has no schema (no SCHEMAVERSION table)");
    if (version >= step.version) continue;
    if (version != step.version - 1)
      throw db::Error(db::Error::Kind::Other, "the database is at version " + std::to_string(version) +
                                                  " and no upgrade leads from there to " +
                                                  std::to_string(step.version));
    checkBefore(connection, step);
    connection.script(upgradeScript(connection, step));
    applyFunctions(connection);
    transaction.commit();
  }
}

void create(db::Connection& connection) {
  {
    db::Transaction transaction(connection);
    lockSchema(connection);
    if (!hasVersionTable(connection)) {
      connection.script(script("schema.sql"));
      applyFunctions(connection);
    }
    transaction.commit();
  }
  // Runs after the block has closed its transaction, since upgrade opens one per step. A database
  // that already had its version table is just upgraded.
  upgrade(connection);
}

}  // namespace appserver::schema
