#pragma once
// Creating and upgrading the purchasing database, on SQLite and on PostgreSQL.
//
// Version 1 is db/schema.sql; every later version is one script db/upgrade/NNN-name.sql
// that upgrades a database of the version before in place. Each script records its own
// version in SCHEMAVERSION (so that the scripts can also be run by hand), and each runs
// in a transaction of its own: an upgrade that fails leaves the database at the last
// version that was applied whole. On PostgreSQL, db/postgres/functions.sql runs after
// the scripts (NVLSTR); on SQLite the functions are registered on the connection.

#include <QList>
#include <QString>

class QSqlDatabase;

namespace sup {

/// One version of the schema: the script that brings a database of version - 1 to it.
struct SchemaStep {
  int version = 0;
  QString name;    ///< for messages, e.g. "schema.sql"
  QString script;  ///< SQL text, statements separated by ";"
};

/// The versions embedded in the client library, in ascending order.
QList<SchemaStep> builtInSchemaSteps();

/// The newest version of builtInSchemaSteps().
int latestSchemaVersion();

/// The version of the database: the highest NRVERSAO of SCHEMAVERSION, 0 when the table
/// is not there. Raises EDatabaseError when the database cannot be read.
int schemaVersion(QSqlDatabase& db);

/// Applies every step above the database's version, in order, each in a transaction;
/// then, on PostgreSQL, the functions script. A database without SCHEMAVERSION gets
/// every step. Raises EDatabaseError naming the step that failed.
/// Returns the number of steps applied.
int upgradeSchema(QSqlDatabase& db, const QList<SchemaStep>& steps = builtInSchemaSteps());

/// Registers the functions that the queries use and SQLite lacks (NVLSTR) on an open
/// SQLite connection; does nothing for other drivers. Raises EDatabaseError.
void registerSqlFunctions(QSqlDatabase& db);

}  // namespace sup
