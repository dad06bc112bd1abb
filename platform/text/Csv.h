#pragma once
// Semicolon-separated text as spreadsheets on a Brazilian workstation open it: fields split by
// ";", rows ended by CR LF, a field that holds a separator, a quote or a line break quoted,
// and the whole text as UTF-8 after a byte-order mark (which tells them it is UTF-8).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sup {

/// What becomes of a field that a spreadsheet would run as a formula (one that starts with
/// "=", "+", "-", "@", a tab or a CR).
enum class CsvFormulas {
  AsTheyStand,  // the fields are the system's own values (numbers may start with "-")
  KeptAsText,   // the fields may come from outside: such a field starts with "'"
};

/// Appends one row of `fields`.
void appendCsvRow(QString& out, const QStringList& fields, CsvFormulas formulas);

/// The text as UTF-8 with its byte-order mark.
QByteArray csvBytes(const QString& text);

}  // namespace sup
