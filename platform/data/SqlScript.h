#pragma once
// Running SQL scripts (several statements separated by ";") on a Qt SQL connection.

#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlError;

namespace sup {

/// A database's error as one line of text (drivers' messages may span several).
QString sqlErrorText(const QSqlError& error);

/// The statements of a script, without their ";" and without comments. A ";" inside a
/// quoted text or a quoted name, or inside a comment ("--" to the end of the line,
/// "/* ... */"), does not end a statement. Blank statements are dropped.
QStringList splitSqlScript(const QString& script);

/// Executes every statement of the script in order; the caller decides about
/// transactions. Raises EDatabaseError naming the script and the failing statement.
void runSqlScript(QSqlDatabase& db, const QString& script, const QString& scriptName);

/// The text of a script embedded in the client library (for instance ":/db/schema.sql").
/// Raises EDatabaseError when it is not there.
QString embeddedSqlScript(const QString& resourcePath);

}  // namespace sup
