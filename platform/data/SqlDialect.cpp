/*
 * Maps exact, case-sensitive Qt driver names to the dialect that selects a query's text; unknown
 * names give Default.
 */
#include "platform/data/SqlDialect.h"

namespace sup {

SqlDialect sqlDialectForDriver(const QString& driverName) {
  if (driverName == u"QOCI") return SqlDialect::Oracle;
  if (driverName == u"QODBC" || driverName == u"QTDS") return SqlDialect::MSSQL;
  if (driverName == u"QIBASE") return SqlDialect::InterBase;
  return SqlDialect::Default;
}

}  // namespace sup
