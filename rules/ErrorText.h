#pragma once
// The error line of a file and the test that tells an error text from a file's path. The
// conversion returns one or the other, the import run tells them apart; both use these.

#include <QString>

namespace sup {
class TMessages;
}  // namespace sup

namespace sup03300 {

/// One line for a problem of a file: the catalogue text of "Erro_Arquivo" ("%s, com erro:
/// %s.") filled with the file's path and the message between double quotes.
QString errorLine(const sup::TMessages& catalogue, const QString& path, const QString& message);

/// Whether what a workbook's conversion gave is its error text rather than the path of the
/// generated file: an error text begins with the workbook's path (compared character by
/// character over the path's length), a generated file's path never does.
bool isErrorText(const QString& conversionResult, const QString& workbookPath);

}  // namespace sup03300
