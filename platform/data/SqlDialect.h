#pragma once
// The SQL dialect of a connection: which variant of a query's text it runs.

#include <QString>

namespace sup {

enum class SqlDialect {
  Default,    ///< SQLite, PostgreSQL and every other database: the query's SQL text
  Oracle,     ///< SQL_ORACLE
  MSSQL,      ///< SQL_MSSQL
  InterBase,  ///< SQL_IB
};

/// The dialect of a Qt SQL driver name: QOCI is Oracle, QODBC and QTDS are SQL Server,
/// QIBASE is InterBase; QSQLITE, QPSQL and anything else run the default text.
SqlDialect sqlDialectForDriver(const QString& driverName);

}  // namespace sup
