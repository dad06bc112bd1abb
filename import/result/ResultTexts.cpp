#include "import/result/ResultTexts.h"

#include <QStringList>

#include "platform/text/RegionalSettings.h"
#include "platform/text/UserTexts.h"

namespace sup03300::texts {

QString countsText(const RunCounts& counts) {
  QStringList groups;
  if (counts.imported > 0) {
    QString imported =
        counts.imported == 1 ? QStringLiteral("1 importado") : QStringLiteral("%1 importados").arg(counts.imported);
    if (counts.notRenamed > 0) imported += QStringLiteral(" (%1 sem o novo nome)").arg(counts.notRenamed);
    groups << imported;
  }
  if (counts.withErrors > 0) groups << QStringLiteral("%1 com erro").arg(counts.withErrors);
  if (counts.checked > 0) groups << QStringLiteral("%1 sem problemas").arg(counts.checked);
  if (counts.withProblems > 0) groups << QStringLiteral("%1 com problemas").arg(counts.withProblems);
  if (counts.notProcessed > 0) {
    groups << (counts.notProcessed == 1 ? QStringLiteral("1 não processado")
                                        : QStringLiteral("%1 não processados").arg(counts.notProcessed));
  }
  const QString files =
      counts.files == 1 ? QStringLiteral("1 arquivo") : QStringLiteral("%1 arquivos").arg(counts.files);
  return groups.isEmpty() ? files : files + QStringLiteral(": ") + groups.join(QStringLiteral(", "));
}

QString kindText(FileKind kind) {
  switch (kind) {
    case FileKind::Quotation:
      return QStringLiteral("cotação");
    case FileKind::Workbook:
      return QStringLiteral("planilha");
    case FileKind::Other:
      break;
  }
  return QStringLiteral("outro");
}

QString outcomeText(FileOutcome outcome, FileKind kind) {
  switch (outcome) {
    case FileOutcome::Imported:
      return QStringLiteral("importado");
    case FileOutcome::ImportedNotRenamed:
      return QStringLiteral("importado, não renomeado");
    case FileOutcome::ConversionRefused:
      return kind == FileKind::Workbook ? QStringLiteral("recusado na conversão") : QStringLiteral("não enviado");
    case FileOutcome::ServiceRefused:
      return QStringLiteral("recusado pelo serviço");
    case FileOutcome::Checked:
      return QStringLiteral("verificado, sem problemas");
    case FileOutcome::CheckedWithProblems:
      return QStringLiteral("verificado, com problemas");
    case FileOutcome::NotProcessed:
      break;
  }
  return QStringLiteral("não processado");
}

namespace {

QString localTime(const QDateTime& time) {
  if (!time.isValid()) return {};
  const QDateTime local = time.toLocalTime();
  const sup::FormatSettings settings = sup::formatSettings();
  return sup::FormatDate(settings.shortDateFormat, local.date(), settings) + u' ' +
         local.toString(QStringLiteral("HH:mm"));
}

}  // namespace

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
      return stored.isEmpty() ? QStringLiteral("Importado; agora se chama %1.").arg(file.newName)
                              : QStringLiteral("Importado; %1; agora se chama %2.").arg(stored, file.newName);
    case FileOutcome::ImportedNotRenamed:
      return stored.isEmpty()
                 ? QStringLiteral("Importado, mas o arquivo não foi renomeado: %1").arg(file.reason)
                 : QStringLiteral("Importado (%1), mas o arquivo não foi renomeado: %2").arg(stored, file.reason);
    case FileOutcome::ConversionRefused:
      return file.kind == FileKind::Workbook ? QStringLiteral("A planilha não foi convertida; nada foi enviado.")
             : file.kind == FileKind::Quotation
                 ? QStringLiteral("A cotação não foi enviada.")
                 : QStringLiteral("Não é uma cotação nem uma planilha; nada foi enviado.");
    case FileOutcome::ServiceRefused:
      return file.serviceRows == 1
                 ? QStringLiteral("1 linha de erro do serviço; o arquivo manteve o nome.")
                 : QStringLiteral("%1 linhas de erro do serviço; o arquivo manteve o nome.").arg(file.serviceRows);
    case FileOutcome::Checked:
      return QStringLiteral("Sem problemas: a importação o aceitaria como está. Nada foi importado.");
    case FileOutcome::CheckedWithProblems:
      return file.newName.isEmpty()
                 ? QStringLiteral("Com problemas; nada foi importado.")
                 : QStringLiteral("Com problemas; cópia anotada para o fornecedor em %1.").arg(file.newName);
    case FileOutcome::NotProcessed:
      break;
  }
  return file.reason.isEmpty() ? QStringLiteral("Não processado: a importação foi interrompida antes deste arquivo.")
                               : QStringLiteral("Não processado: %1").arg(file.reason);
}

QStringList csvHeader() {
  return {QStringLiteral("Arquivo"),   QStringLiteral("Tipo"),   QStringLiteral("Resultado"),
          QStringLiteral("Novo nome"), QStringLiteral("Motivo"), QStringLiteral("Linha de erro")};
}

QString brokenOffText(const QString& message) {
  return QStringLiteral("A importação foi interrompida: %1").arg(message);
}

QString closedDuringRun() { return QStringLiteral("a tela foi fechada durante a importação."); }

QString cancelledRun() {
  return QStringLiteral(
      "cancelada pelo usuário; o arquivo em andamento foi concluído e os seguintes não foram processados.");
}
QString cancelledBeforeFile() { return QStringLiteral("a importação foi cancelada antes deste arquivo."); }
QString cancelCaption() { return QStringLiteral("Cancelar"); }
QString cancelHint() {
  return QStringLiteral("Encerra a importação depois do arquivo em andamento (Esc); os seguintes não são processados.");
}
QString cancellingCaption() { return QStringLiteral("Cancelando..."); }

QString journalFailedText(const QString& path, const QString& reason) {
  return QStringLiteral("Não foi possível gravar o histórico de importações em %1: %2").arg(path, reason);
}

QString resultWindowTitle() { return QStringLiteral("Resultado da importação"); }
QString checkWindowTitle() { return QStringLiteral("Resultado da verificação sem importar"); }
QString resultButtonCaption() { return QStringLiteral("Resultado"); }
QString resultButtonHint() { return QStringLiteral("Resultado da última importação"); }
QString copyAllCaption() { return QStringLiteral("Copiar tudo"); }
QString saveCsvCaption() { return QStringLiteral("Salvar como CSV..."); }
QString saveTextCaption() { return QStringLiteral("Salvar como texto..."); }
QString closeCaption() { return QStringLiteral("Fechar"); }
QString openCorrectionsCaption() { return QStringLiteral("Abrir pasta das correções"); }
QString folderNotOpenedText(const QString& folder) {
  return QStringLiteral("Não foi possível abrir a pasta %1; abra-a pelo gerenciador de arquivos.").arg(folder);
}
QString csvFilter() { return QStringLiteral("Planilha CSV (*.csv)"); }
QString textFilter() { return QStringLiteral("Texto (*.txt)"); }
QString fileColumn() { return QStringLiteral("Arquivo"); }
QString kindColumn() { return QStringLiteral("Tipo"); }
QString outcomeColumn() { return QStringLiteral("Resultado"); }
QString detailColumn() { return QStringLiteral("Detalhe"); }

}  // namespace sup03300::texts
