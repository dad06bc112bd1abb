/*
 * Turns the counts and outcomes of a run into the wording shown to the buyer, looking each phrase
 * up by key in the user texts and filling in numbers, names and reasons. countsText gives the
 * summary line, while outcomeText gives the short label of a file's outcome and outcomeDetail the
 * full sentence, which takes in what storedText says about the quotation. The result exports build
 * on these, so text and table use the same wording. Nothing is kept between calls, and no order of
 * calls is needed.
 */
#include "import/result/ResultTexts.h"

#include <QStringList>

#include "platform/text/RegionalSettings.h"
#include "platform/text/UserTexts.h"

namespace sup03300::texts {

// Groups with a zero count are left out, and with no group at all the file count stands alone
// without a colon. For 3 files, 2 imported of which 1 kept its name, and 1 with errors, the line
// is the file count, a colon, the imported group with its suffix, a comma and the error group.
QString countsText(const RunCounts& counts) {
  QStringList groups;
  if (counts.imported > 0) {
    QString imported = sup::countText(counts.imported, "contagem.importado", "contagem.importados");
    // Joined by a space inside the imported group, not added as a group of its own, so these files
    // are not read as an addition to the imported ones.
    if (counts.notRenamed > 0) imported += u' ' + sup::userText("resultado.semNovoNome").arg(counts.notRenamed);
    groups << imported;
  }
  if (counts.withErrors > 0) groups << sup::userText("resultado.comErro").arg(counts.withErrors);
  if (counts.checked > 0) groups << sup::userText("resultado.semProblemas").arg(counts.checked);
  if (counts.withProblems > 0) groups << sup::userText("resultado.comProblemas").arg(counts.withProblems);
  if (counts.notProcessed > 0) {
    groups << sup::countText(counts.notProcessed, "contagem.naoProcessado", "contagem.naoProcessados");
  }
  const QString files = sup::countText(counts.files, "contagem.arquivo", "contagem.arquivos");
  return groups.isEmpty() ? files : files + QStringLiteral(": ") + groups.join(QStringLiteral(", "));
}

QString kindText(FileKind kind) {
  switch (kind) {
    case FileKind::Quotation:
      return sup::userText("resultado.cotacao");
    case FileKind::Workbook:
      return sup::userText("resultado.planilha");
    case FileKind::Other:
      break;
  }
  return sup::userText("resultado.outro");
}

// The switch has no default: an outcome without a case of its own would be labelled as not
// processed.
QString outcomeText(FileOutcome outcome, FileKind kind) {
  switch (outcome) {
    case FileOutcome::Imported:
      return sup::userText("resultado.importado");
    case FileOutcome::ImportedNotRenamed:
      return sup::userText("resultado.importadoNaoRenomeado");
    // A run also records this outcome for a quotation file that could not be read for sending and
    // for an entry of neither kind, so only a workbook gets the conversion wording.
    case FileOutcome::ConversionRefused:
      return kind == FileKind::Workbook ? sup::userText("resultado.recusadoConversao")
                                        : sup::userText("resultado.naoEnviado");
    case FileOutcome::ServiceRefused:
      return sup::userText("resultado.recusadoPeloServico");
    case FileOutcome::Checked:
      return sup::userText("resultado.verificadoSemProblemas");
    case FileOutcome::CheckedWithProblems:
      return sup::userText("resultado.verificadoProblemas");
    case FileOutcome::NotProcessed:
      break;
  }
  return sup::userText("resultado.naoProcessado");
}

namespace {

QString localTime(const QDateTime& time) {
  // A reply with a missing or unreadable import date leaves an invalid time, which becomes an
  // empty string here; the sentence around it is still built.
  if (!time.isValid()) return {};
  // A time that carries a UTC offset is moved to this machine's zone before the date is taken,
  // since the calendar day may differ. The date follows the regional short format, the time is
  // 24-hour.
  const QDateTime local = time.toLocalTime();
  const sup::FormatSettings settings = sup::formatSettings();
  return sup::FormatDate(settings.shortDateFormat, local.date(), settings) + u' ' +
         local.toString(QStringLiteral("HH:mm"));
}

}  // namespace

// Empty for a new quotation and for one the service said nothing known about; outcomeDetail relies
// on that to pick the sentence without storage details.
QString storedText(const StoredQuotation& stored) {
  switch (stored.kind) {
    case StoredQuotation::Kind::Replaced:
      return sup::userText("importacao.substituiu", {stored.number, localTime(stored.earlierImport)});
    case StoredQuotation::Kind::AlreadyStored:
      return sup::userText("importacao.jaImportada", {localTime(stored.earlierImport)});
    case StoredQuotation::Kind::New:
    case StoredQuotation::Kind::Unknown:
      break;
  }
  return {};
}

QString outcomeDetail(const FileResult& file) {
  const QString stored = storedText(file.stored);
  switch (file.outcome) {
    case FileOutcome::Imported:
      // The two-argument arg fills both places in one pass, so a percent sign and digit inside the
      // stored text are not mistaken for the place of the file name.
      return stored.isEmpty() ? sup::userText("resultado.importadoAgoraChama").arg(file.newName)
                              : sup::userText("resultado.importadoGuardadaAgoraChama").arg(stored, file.newName);
    case FileOutcome::ImportedNotRenamed:
      return stored.isEmpty() ? sup::userText("resultado.importadoMasArquivoNao").arg(file.reason)
                              : sup::userText("resultado.importadoGuardadaNaoRenomeado").arg(stored, file.reason);
    case FileOutcome::ConversionRefused:
      return file.kind == FileKind::Workbook    ? sup::userText("resultado.planilhaNaoConvertidaNada")
             : file.kind == FileKind::Quotation ? sup::userText("resultado.cotacaoNaoEnviada")
                                                : sup::userText("resultado.naoCotacaoNemPlanilha");
    case FileOutcome::ServiceRefused:
      // Exactly one row has a sentence of its own, used as it stands; other counts are filled into
      // the plural one.
      return file.serviceRows == 1 ? sup::userText("resultado.linhaErroServicoArquivo")
                                   : sup::userText("resultado.linhasErroServicoArquivo").arg(file.serviceRows);
    case FileOutcome::Checked:
      return sup::userText("resultado.semProblemasImportacaoAceitaria");
    case FileOutcome::CheckedWithProblems:
      // Whether newName is empty decides between the two sentences, so it must stay empty when
      // there is no file to name.
      return file.newName.isEmpty() ? sup::userText("resultado.problemasNadaImportado")
                                    : sup::userText("resultado.problemasCopiaAnotadaFornecedor").arg(file.newName);
    case FileOutcome::NotProcessed:
      break;
  }
  return file.reason.isEmpty() ? sup::userText("resultado.naoProcessadoImportacaoInterrompida")
                               : sup::userText("resultado.naoProcessadoPorque").arg(file.reason);
}

// The order must match the fields resultCsv puts in each row: name, kind, outcome, new name,
// reason, error line. The error line must stay last, because linesCsv takes the last entry as the
// header of its single column.
QStringList csvHeader() {
  return {sup::userText("resultado.arquivo"),  sup::userText("resultado.tipo"),   sup::userText("resultado.resultado"),
          sup::userText("resultado.novoNome"), sup::userText("resultado.motivo"), sup::userText("resultado.linhaErro")};
}

QString brokenOffText(const QString& message) { return sup::userText("resultado.importacaoInterrompida").arg(message); }

// Recorded as the break message when the screen closes during a run; that result is kept without
// opening a window.
QString closedDuringRun() { return sup::userText("resultado.telaFechadaDuranteImportacao"); }

QString cancelledRun() { return sup::userText("resultado.canceladaPeloUsuario"); }
// runImport hands this to the recorder together with cancelledRun, and only when files were still
// waiting at the cancellation.
QString cancelledBeforeFile() { return sup::userText("resultado.importacaoCanceladaAntesDeste"); }
QString cancelCaption() { return sup::userText("resultado.cancelar"); }
QString cancelHint() { return sup::userText("resultado.encerraImportacaoDepoisArquivo"); }
QString cancellingCaption() { return sup::userText("resultado.cancelando"); }
QString closingCaption() { return sup::userText("resultado.fechando"); }

QString journalFailedText(const QString& path, const QString& reason) {
  return sup::userText("resultado.naoPossivelGravarHistorico").arg(path, reason);
}

QString resultWindowTitle() { return sup::userText("resultado.resultadoImportacao"); }
QString checkWindowTitle() { return sup::userText("resultado.resultadoVerificacaoSemImportar"); }
QString resultButtonCaption() { return sup::userText("resultado.resultado"); }
QString resultButtonHint() { return sup::userText("resultado.resultadoUltimaImportacao"); }
QString copyAllCaption() { return sup::userText("resultado.copiarTudo"); }
QString saveCsvCaption() { return sup::userText("resultado.salvarComoCsv"); }
QString saveTextCaption() { return sup::userText("resultado.salvarComoTexto"); }
QString closeCaption() { return sup::userText("resultado.fechar"); }
QString openCorrectionsCaption() { return sup::userText("resultado.abrirPastaCorrecoes"); }
QString folderNotOpenedText(const QString& folder) {
  return sup::userText("resultado.naoPossivelAbrirPasta").arg(folder);
}
QString csvFilter() { return sup::userText("resultado.filtroCsv"); }
QString textFilter() { return sup::userText("resultado.filtroTexto"); }
// File, kind and outcome share their keys with csvHeader, so rewording one of them changes the
// exported table as well.
QString fileColumn() { return sup::userText("resultado.arquivo"); }
QString kindColumn() { return sup::userText("resultado.tipo"); }
QString outcomeColumn() { return sup::userText("resultado.resultado"); }
QString detailColumn() { return sup::userText("resultado.detalhe"); }

}  // namespace sup03300::texts
