/*
 * Converts one workbook with components made on the spot, between opening the database and letting
 * it go again. convertWithoutScreens holds the data module as a local and lends it to the process
 * through sup::dtmDBGeral; openSettingsAndDatabase must succeed before convertWorkbookFile runs.
 * The conversion's outcome becomes both the printed line and the exit code.
 */
#include "tools/headless/ConvertWithoutScreens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "conversion/spreadsheet/ConversionComponents.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "platform/data/DBGeral.h"
#include "platform/files/NativeNames.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/Messages.h"
#include "platform/workbook/WorkbookQuery.h"
#include "rules/ErrorText.h"
#include "rules/GeneratedFiles.h"
#include "shell/MessageCatalogue.h"
#include "tools/headless/CommandLine.h"

namespace headless {

bool openSettingsAndDatabase(const QString& settingsPath, sup::TdtmDBGeral& data, QString& error) {
  sup::ClientSettings settings = sup::loadClientSettings(settingsPath);
  // Filled in before the settings are applied, so that later readers of sup::clientSettings() find
  // a folder: a program in /opt/sup/bin gets /opt/sup/bin/../modules.
  if (settings.modulesFolder.isEmpty()) {
    settings.modulesFolder =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../modules"));
  }
  try {
    sup::applyClientSettings(settings);
    // Set before the opening, so the pointer stays set when open throws; whoever owns data must
    // clear it on failure too.
    sup::dtmDBGeral = &data;
    data.open(sup::clientSettings().database);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

int convertWorkbookFile(const QString& workbookArgument) {
  // The conversion takes a full path; its error text begins with it.
  const QString workbook = QDir::toNativeSeparators(QFileInfo(workbookArgument).absoluteFilePath());
  // The components GeraArq_Cot works with, made as the screen makes them.
  QObject owner;
  // The owner is declared first and so destroyed last, after the look-ups and the reporter that
  // work beside its components.
  sup::TWorkbookQuery* sheet = sup03300::createSpreadsheetQuery(&owner);
  const sup03300::ConversionQueries queries = sup03300::createConversionQueries(&owner);
  auto* catalogue = new sup::TMessages(&owner);
  catalogue->setMessages(sup03300::messageCatalogue());
  // Each failed check in a message box; the file is kept, so the run's list does not hold it.
  sup03300::QueryLookUps lookUps(queries);
  sup03300::MessageBoxReporter reporter(workbook);
  const sup::FormatSettings regional = sup::formatSettings();
  sup03300::GeneratedFiles kept;
  const sup03300::ConversionResult result =
      sup03300::convertWorkbookFile({*sheet, lookUps, *catalogue, reporter, regional, kept}, workbook);
  // Success and failure share standard output: one line, either the path or the error text.
  const QString text = result.converted() ? result.path : sup03300::errorLine(*catalogue, workbook, result.failure);
  printLine(stdout, sup::files::readableName(text));
  std::fflush(stdout);
  switch (result.outcome) {
    case sup03300::ConversionResult::Outcome::Converted:
      return 0;
    case sup03300::ConversionResult::Outcome::Refused:
      return 1;
    case sup03300::ConversionResult::Outcome::NotConverted:
      // Leaves the switch for kBrokenOff, which is 2.
      break;
  }
  return kBrokenOff;
}

int convertWithoutScreens(const QString& settingsPath, const QString& workbookArgument) {
  sup::setMessageSink(std::make_unique<sup::HeadlessMessageSink>(true));
  sup::TdtmDBGeral data;
  QString error;
  const bool opened = openSettingsAndDatabase(settingsPath, data, error);
  const int code = opened ? convertWorkbookFile(workbookArgument) : kBrokenOff;
  if (!opened) printLine(stderr, QStringLiteral("error: ") + error);
  // Cleared whether or not the opening worked, because data is destroyed on return and the global
  // pointer would dangle.
  sup::dtmDBGeral = nullptr;
  return code;
}

}  // namespace headless
