/*
 * Brings a database to the newest schema version by running embedded SQL scripts in order, and
 * gives SQLite connections the NVLSTR function. The version lives in the SCHEMAVERSION table:
 * schemaVersion reads it, the scripts record it, and upgradeSchema checks after each step that
 * they did. File names under :/db/upgrade define the sequence, which builtInUpgradeNames verifies.
 * On SQLite, registerSqlFunctions belongs before upgradeSchema, as the data module calls them, so
 * that the scripts can use the function.
 */
#include "platform/data/DatabaseSchema.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/data/SqlScript.h"
#include "platform/data/SqlTransaction.h"
#include "platform/text/UserTexts.h"

namespace sup {
namespace {

bool isPostgres(const QSqlDatabase& db) { return db.driverName() == u"QPSQL"; }

// Case is ignored because PostgreSQL lists unquoted names in lower case, so SCHEMAVERSION comes
// back as schemaversion.
bool hasTable(const QSqlDatabase& db, const QString& name) {
  const QStringList tables = db.tables(QSql::Tables);
  return std::any_of(tables.begin(), tables.end(),
                     [&](const QString& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
}

// NVLSTR(a, b): a when it is not null, else b, of whatever type a or b has.
void sqliteNvlstr(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  // Only NULL is replaced: an empty text or a 0 in the first argument is returned as it is.
  sqlite3_result_value(context, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[0] : argv[1]);
}

// The rows that stop an upgrade (db/check/, SQLite's own form under sqlite/check/): a SELECT of
// one text per row that the upgrade could not keep. Any row refuses the upgrade, listing them.
void checkBeforeUpgrade(QSqlDatabase& db, const SchemaStep& step) {
  if (!step.name.startsWith(QStringLiteral("upgrade/"))) return;
  // 8 is the length of "upgrade/": "upgrade/0002-x.sql" is checked by "check/0002-x.sql". An
  // upgrade without such a file goes unchecked.
  const QString checkName = QStringLiteral("check/") + step.name.mid(8);
  QString resource = QStringLiteral(":/db/") + checkName;
  if (!isPostgres(db) && QFile::exists(QStringLiteral(":/db/sqlite/") + checkName))
    resource = QStringLiteral(":/db/sqlite/") + checkName;
  if (!QFile::exists(resource)) return;
  const QStringList statements = splitSqlScript(embeddedSqlScript(resource));
  if (statements.isEmpty()) return;
  QSqlQuery query(db);
  // Only the script's first statement runs, so a check has to be a single SELECT whose first
  // column is the text to list.
  if (!query.exec(statements.first())) {
    throw EDatabaseError(sup::userText("banco.erroVerificacao").arg(checkName, sqlErrorText(query.lastError())));
  }
  QStringList problems;
  while (query.next()) problems.append(query.value(0).toString());
  if (problems.isEmpty()) return;
  constexpr qsizetype kListed = 50;
  QString text = sup::userText("banco.linhasNaoMantidas").arg(step.version).arg(step.version - 1).arg(problems.size());
  // The heading gives the full count but the list stops at kListed: 53 rows show 50 lines and then
  // a line for the other 3.
  for (qsizetype i = 0; i < problems.size() && i < kListed; ++i) text += QStringLiteral("\n  ") + problems.at(i);
  if (problems.size() > kListed)
    text += QStringLiteral("\n  ") + sup::userText("banco.maisLinhas").arg(problems.size() - kListed);
  throw EDatabaseError(text);
}

// The upgrade scripts embedded, by version, 2 on, each following the one before; read from
// their names alone, so that the newest version is known without reading any script.
QList<std::pair<int, QString>> builtInUpgradeNames() {
  static const QRegularExpression versionedName(QStringLiteral("^(\\d+)-.+\\.sql$"));
  QList<std::pair<int, QString>> upgrades;
  int last = 1;
  const QDir folder(QStringLiteral(":/db/upgrade"));
  // Names sort as text, so "10-a.sql" comes before "2-a.sql" and breaks the sequence; the numbers
  // need leading zeros to one width.
  for (const QString& name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    const QRegularExpressionMatch match = versionedName.match(name);
    // A name that does not match gets 0, which can never be last + 1, so it is refused just like a
    // gap or a repeated number: after 2, only 3 passes.
    const int version = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (version != last + 1) {
      throw EDatabaseError(sup::userText("banco.scriptAtualizacaoNaoSegue").arg(name).arg(last));
    }
    upgrades.append({version, name});
    last = version;
  }
  return upgrades;
}

}  // namespace

QList<SchemaStep> builtInSchemaSteps() {
  QList<SchemaStep> steps{{1, QStringLiteral("schema.sql"), embeddedSqlScript(QStringLiteral(":/db/schema.sql"))}};
  for (const auto& [version, name] : builtInUpgradeNames()) {
    // The "upgrade/" prefix matters: checkBeforeUpgrade and upgradeSchema use it to tell upgrades
    // from the base schema.
    steps.append(
        {version, QStringLiteral("upgrade/") + name, embeddedSqlScript(QStringLiteral(":/db/upgrade/") + name)});
  }
  return steps;
}

int latestSchemaVersion() {
  const QList<std::pair<int, QString>> upgrades = builtInUpgradeNames();
  return upgrades.isEmpty() ? 1 : upgrades.last().first;
}

// Returns 0 when the table is missing, and also when it is empty, as MAX then gives one row
// holding NULL.
int schemaVersion(QSqlDatabase& db) {
  if (!hasTable(db, QStringLiteral("SCHEMAVERSION"))) return 0;
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT MAX(NRVERSAO) FROM SCHEMAVERSION")) || !query.next()) {
    throw EDatabaseError(sup::userText("banco.naoPossivelLerVersao").arg(sqlErrorText(query.lastError())));
  }
  return query.value(0).toInt();
}

// Expects the steps in ascending order and returns how many ran: from version 3 with steps 1 to 5,
// it runs 4 and 5 and returns 2. From version 0 it also runs the base schema, so a caller with a
// foreign database must not get here; the data module tests for a version above 0.
int upgradeSchema(QSqlDatabase& db, const QList<SchemaStep>& steps) {
  const int from = schemaVersion(db);
  int applied = 0;
  for (const SchemaStep& step : steps) {
    if (step.version <= from) continue;
    // One transaction per step: when step 5 fails, step 4 is already committed and a later run
    // resumes from there.
    SqlTransaction transaction(db);
    checkBeforeUpgrade(db, step);
    // An upgrade that SQLite needs in a form of its own has it under sqlite/ (see db/README.md).
    const QString sqliteForm = QStringLiteral(":/db/sqlite/") + step.name;
    if (!isPostgres(db) && step.name.startsWith(QStringLiteral("upgrade/")) && QFile::exists(sqliteForm))
      runSqlScript(db, embeddedSqlScript(sqliteForm), QStringLiteral("sqlite/") + step.name);
    else
      runSqlScript(db, step.script, step.name);
    // The script itself must insert its version; without this test a forgotten insert would be
    // committed and the step run again next time.
    if (schemaVersion(db) != step.version) {
      throw EDatabaseError(sup::userText("banco.scriptNaoRegistrouVersao").arg(step.name).arg(step.version));
    }
    if (isPostgres(db)) {
      // Runs again after each step, within the same transaction, so functions.sql has to bear
      // repeated execution.
      runSqlScript(db, embeddedSqlScript(QStringLiteral(":/db/postgres/functions.sql")),
                   QStringLiteral("postgres/functions.sql"));
    }
    transaction.commit();
    ++applied;
  }
  return applied;
}

// SQLite keeps such functions per connection, not in the file, so this is needed after each
// opening.
void registerSqlFunctions(QSqlDatabase& db) {
  if (db.driverName() != u"QSQLITE") return;
  const QVariant handle = db.driver()->handle();
  sqlite3* connection = nullptr;
  // The type name is compared before the cast because the handle is an untyped QVariant, and
  // reading another type as sqlite3* would be undefined.
  if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
    connection = *static_cast<sqlite3* const*>(handle.constData());
  }
  if (connection == nullptr) {
    throw EDatabaseError(sup::userText("banco.conexaoSqliteNaoAberta"));
  }
  // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite reuse
  // results and accept the function in places such as index expressions.
  const int rc = sqlite3_create_function_v2(connection, "NVLSTR", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                            &sqliteNvlstr, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    throw EDatabaseError(sup::userText("banco.naoPossivelRegistrarFuncao").arg(QString::fromUtf8(sqlite3_errstr(rc))));
  }
}

}  // namespace sup
