#pragma once
// The lines of the screen's error list: a long text split into lines, and the lines that the
// import service's error rows give (each built by errorLine, rules/ErrorText.h).

#include <QString>
#include <QStringList>

#include "rules/ErrorText.h"
#include "rules/FileLines.h"

namespace sup {
class TClientDataSet;
class TMessages;
}  // namespace sup

namespace sup03300 {

/// Splits a text into lines of kErrorLineWidth characters: while the remainder is longer than
/// that, its first kErrorLineWidth characters make a line and at most kErrorRemainderLimit of
/// the characters after them are kept as the new remainder; the remainder is the last line.
/// Only the first cut can drop characters: a text keeps its first 10155 characters.
QStringList splitErrorText(const QString& text);

/// Whether the error mark at position (2 to 5, counted from 1) of a DSERRO value is set: the
/// character there is "1". A position past the end of the value is unset.
bool errorMarkSet(const QString& dserro, qsizetype position);

/// Whether the client reads a problem in a DSERRO value: the whole value is "E" (letter case
/// ignored) or one of the marks of positions 2 to 5 is set.
bool rowTellsItsProblem(const QString& dserro);

/// The error lines of the import service's rows for the quotation file at path: the line of
/// key "1" first when a row's DSERRO is "E" (letter case ignored, whole value), then per row,
/// in the rows' order, a line for each set mark of positions 2, 3, 4 and 5. Rows that tell no
/// problem the client reads give one line of their own, "o serviço respondeu sem dizer o
/// problema", where the first of them stands: a reply with rows always gives a line, so that
/// it never reads as a success. Within the bounds of FileLines. Moves the rows' cursor (first
/// row, locate, first row, to the end).
QStringList errorReportLines(sup::TClientDataSet& rows, const sup::TMessages& catalogue, const QString& path);

}  // namespace sup03300
