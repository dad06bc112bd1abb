// sup-headless check [--settings FILE] FOLDER [FILE ...]
//
// Checks the named files of FOLDER (every workbook and quotation file of the folder when none
// is named) as the import would, every problem of a file at once, without importing anything:
// nothing is stored, renamed or left beside the files. A workbook with problems gets an
// annotated copy for its supplier in the corrections sub-folder ([check] corrections, by
// default "correcoes"). Prints one line per problem on standard output and, per file, its
// outcome; the counts go to standard error as the last line. Exits 0 when no file has a
// problem, 1 when one has, 2 when a file could not be checked (not a regular file, the
// database or the service unreachable, no memory). Names are taken as the system gives them,
// in UTF-8 or not, as the file list of the screen lists them.

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "conversion/spreadsheet/ConversionComponents.h"
#include "platform/data/DBGeral.h"
#include "platform/files/NativeNames.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/DirectoryListBox.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/Messages.h"
#include "roundtrip/FileCheck.h"
#include "roundtrip/RemoteCheck.h"
#include "roundtrip/RoundTripTexts.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

int check(HeadlessSession& session, const QStringList& options, const QString&) {
  QString unknown;
  const QStringList arguments = operands(options, unknown);
  if (!unknown.isEmpty()) return unknownOption("check", unknown);
  if (arguments.isEmpty()) {
    return usageError("check");
  }
  const QDir folder(QFileInfo(arguments.first()).absoluteFilePath());
  TfrmImpPedCol* screen = session.importScreen();
  if (!screen || !screen->msgPadrao) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.catalogoNaoEncontrado"));
    return kBrokenOff;
  }
  if (!screen->drlDiretorio->setDirectory(folder.path())) {
    printLine(stderr, QStringLiteral("error: ") + roundtrip::texts::kNoFolder().arg(sup::files::readableName(
                                                      QDir::toNativeSeparators(folder.path()))));
    return kBrokenOff;
  }
  QStringList names = arguments.mid(1);
  if (names.isEmpty()) {
    // The screen's file list: its mask, and every name as the system gives it; the
    // corrections sub-folder is not listed.
    sup::TFileListBox* files = screen->flbArquivo;
    files->Update();
    for (int i = 0; i < files->Count(); ++i) names << files->Items(i);
  }

  // The conversion's own look-ups on the screen's queries, as the import runs them.
  sup03300::QueryLookUps lookUps({screen->qryRegiao, screen->qryOperador, screen->qryFornecedor, screen->qryFormPgto,
                                  screen->qryTipoForn, screen->qryPrazoForn, screen->qryProduto, screen->qryMarca});
  roundtrip::RemoteQuotationCheck service(*sup::dtmDBGeral);
  roundtrip::FileCheckParts parts;
  parts.lookUps = &lookUps;
  parts.catalogue = screen->msgPadrao;
  parts.service = [&service](const QString& text) { return service.check(text); };
  parts.correctionsFolder = roundtrip::correctionsFolderOf(sup::clientSettings().correctionsFolder);
  parts.maxQuotationBytes = sup::clientSettings().maxRequestBytes;

  int clean = 0, withProblems = 0, notChecked = 0;
  for (const QString& name : names) {
    const roundtrip::FileCheckResult result = roundtrip::checkFile(folder.absoluteFilePath(name), parts);
    for (const QString& line : roundtrip::problemLines(result)) printLine(stdout, line);
    const QString file = sup::files::readableName(QDir::toNativeSeparators(result.file));
    switch (result.outcome) {
      case roundtrip::FileCheckResult::Outcome::Clean:
        ++clean;
        printLine(stdout, roundtrip::texts::kClean().arg(file));
        break;
      case roundtrip::FileCheckResult::Outcome::Problems:
        ++withProblems;
        if (!result.annotatedCopy.isEmpty()) {
          printLine(stdout, roundtrip::texts::kAnnotatedAt().arg(file, QDir::toNativeSeparators(result.annotatedCopy)));
        }
        break;
      case roundtrip::FileCheckResult::Outcome::NotChecked:
        ++notChecked;
        break;
    }
  }
  std::fflush(stdout);
  printLine(stderr, roundtrip::texts::kCounts().arg(
                        sup::countText(names.size(), "contagem.arquivo", "contagem.arquivos"), QString::number(clean),
                        QString::number(withProblems),
                        sup::countText(notChecked, "contagem.naoVerificado", "contagem.naoVerificados")));
  return notChecked ? 2 : withProblems ? 1 : 0;
}

const CommandRegistration checkRegistration("check", "[--settings FILE] FOLDER [FILE ...]", "headless.ajudaCheck",
                                            check);

}  // namespace
}  // namespace headless
