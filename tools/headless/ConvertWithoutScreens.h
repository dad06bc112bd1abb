#pragma once
// sup-headless convert's work: the conversion the Import button runs before it sends a
// workbook, on components of its own made as the screen makes them (the spreadsheet query,
// the look-up queries, the screen's message catalogue), without the screen, its module or
// the widgets. Both halves of the front end run it.

#include <QString>

namespace sup {
class TdtmDBGeral;
}

namespace headless {

/// Reads the settings file, puts it in force and opens its database in data, which becomes
/// the process's data module (dtmDBGeral). On failure returns false with the reason in error.
bool openSettingsAndDatabase(const QString& settingsPath, sup::TdtmDBGeral& data, QString& error);

/// Converts the workbook named by workbookArgument (made a full path), once the settings are
/// in force and the database is open: prints the quotation file's path, or the error text,
/// on standard output, every failed check's message on standard error, and gives the exit
/// code: 0 written, 1 the workbook failed, 2 it could not be converted at all.
int convertWorkbookFile(const QString& workbookArgument);

/// The whole call without the screens, in a process with an application object and the front
/// end set up: messages printed, the settings and the database opened, the workbook converted.
int convertWithoutScreens(const QString& settingsPath, const QString& workbookArgument);

}  // namespace headless
