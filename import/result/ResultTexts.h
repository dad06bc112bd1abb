#pragma once
// The texts of the run's result: the counts, the outcome of a file as the buyer reads it, the
// columns of the saved table and the result window's captions. Their words are in the table
// of user texts (platform/text/usertexts).

#include <QString>

#include "import/result/RunResult.h"

namespace sup03300::texts {

/// "12 arquivos: 9 importados, 2 com erro, 1 não processado"; groups without a file are left
/// out, imported files that kept their name are told in brackets.
QString countsText(const RunCounts& counts);

/// "cotação", "planilha", "outro".
QString kindText(FileKind kind);

/// The outcome alone: "importado", "importado, não renomeado", "recusado na conversão" (a
/// workbook) or "não enviado" (a file refused before it was sent), ...
QString outcomeText(FileOutcome outcome, FileKind kind);

/// The outcome with what goes with it: the new name, why it was not renamed, how many rows
/// the service gave, what broke the run off.
QString outcomeDetail(const FileResult& file);

/// What the service stored, as the buyer reads it: "substituiu a cotação nº 12 de 02/01/2027
/// 10:15", "já importada em 02/01/2027 10:15" (the workstation's date, local time); empty for a
/// new quotation and for a server that does not say.
QString storedText(const StoredQuotation& stored);

/// The columns of the saved table.
QStringList csvHeader();

/// "A importação foi interrompida: %1"
QString brokenOffText(const QString& message);

/// Why the files after a close of the screen were not processed.
QString closedDuringRun();

/// Why the run ended early when the buyer cancelled it, and why a file after it was left.
QString cancelledRun();
QString cancelledBeforeFile();
/// The progress panel's button, its hint, and its caption once pressed.
QString cancelCaption();
QString cancelHint();
QString cancellingCaption();
/// The cancel button's caption once the screen was closed during a run.
QString closingCaption();

/// The journal could not be written.
QString journalFailedText(const QString& path, const QString& reason);

// The result window and the error list's menu.
QString resultWindowTitle();
QString checkWindowTitle();
QString resultButtonCaption();
QString resultButtonHint();
QString copyAllCaption();
QString saveCsvCaption();
QString saveTextCaption();
QString closeCaption();
QString openCorrectionsCaption();
/// The desktop did not open the folder.
QString folderNotOpenedText(const QString& folder);
QString csvFilter();
QString textFilter();
QString fileColumn();
QString kindColumn();
QString outcomeColumn();
QString detailColumn();

}  // namespace sup03300::texts
