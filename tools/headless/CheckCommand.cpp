// sup-headless check [--settings FILE] FOLDER [FILE ...]
//
// Checks the named files of FOLDER (every workbook and quotation file of the folder when none
// is named) as the import would, every problem of a file at once, without importing anything:
// nothing is stored, renamed or left beside the files. A workbook with problems gets an
// annotated copy for its supplier in the corrections sub-folder ([check] corrections, by
// default "correcoes"). Prints one line per problem on standard output and, per file, its
// outcome; the counts go to standard error as the last line. Exits 0 when no file has a
// problem, 1 when one has, 2 when a file could not be checked.

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "platform/data/DBGeral.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Messages.h"
#include "roundtrip/FileCheck.h"
#include "roundtrip/RemoteCheck.h"
#include "roundtrip/RoundTripTexts.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

int check(HeadlessSession& session, const QStringList& arguments, const QString&) {
  if (arguments.isEmpty()) {
    return usageError("check");
  }
  const QDir folder(QFileInfo(arguments.first()).absoluteFilePath());
  if (!folder.exists()) {
    printLine(stderr,
              QStringLiteral("error: ") + roundtrip::texts::kNoFolder().arg(QDir::toNativeSeparators(folder.path())));
    return kBrokenOff;
  }
  QStringList names = arguments.mid(1);
  if (names.isEmpty()) {
    // The file list's own mask; the corrections sub-folder is not listed.
    names = folder.entryList({QStringLiteral("*.cot"), QStringLiteral("*.xls*")}, QDir::Files,
                             QDir::Name | QDir::IgnoreCase);
  }

  sup::TMessages* catalogue = session.importScreen() ? session.importScreen()->msgPadrao : nullptr;
  if (!catalogue) {
    std::fputs("error: o catálogo de mensagens da tela não foi encontrado.\n", stderr);
    return kBrokenOff;
  }
  std::unique_ptr<roundtrip::CheckLookUps> lookUps = roundtrip::databaseLookUps(*sup::dtmDBGeral);
  roundtrip::RemoteQuotationCheck service(*sup::dtmDBGeral);
  roundtrip::FileCheckParts parts;
  parts.lookUps = lookUps.get();
  parts.message = [catalogue](const QString& key) { return catalogue->Msg(key); };
  parts.convert = [&session](const QString& workbook) { return session.importScreen()->convertForCheck(workbook); };
  parts.service = [&service](const QString& text) { return service.check(text); };
  parts.correctionsFolder = roundtrip::correctionsFolderOf(sup::clientSettings().correctionsFolder);

  int clean = 0, withProblems = 0, notChecked = 0;
  for (const QString& name : names) {
    const roundtrip::FileCheckResult result = roundtrip::checkFile(folder.absoluteFilePath(name), parts);
    for (const QString& line : roundtrip::problemLines(result)) printLine(stdout, line);
    const QString file = QDir::toNativeSeparators(result.file);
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
  printLine(stderr, roundtrip::texts::kCounts().arg(QString::number(names.size()), QString::number(clean),
                                                    QString::number(withProblems), QString::number(notChecked)));
  return notChecked ? 2 : withProblems ? 1 : 0;
}

const CommandRegistration registration("check", "[--settings FILE] FOLDER [FILE ...]", check);

}  // namespace
}  // namespace headless
