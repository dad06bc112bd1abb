#pragma once
// What both halves of the headless front end share: the program (main.cpp), which converts a
// workbook without loading the screens, and the screens' part (ScreensMain.cpp), which runs
// every command on the screens. Qt Core only.

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace headless {

/// Exit codes every command shares; 0 and 1 are each command's own.
constexpr int kBrokenOff = 2;  // the command could not do its work
constexpr int kUsage = 64;     // its arguments do not read

/// The program's arguments as the system gives them, argv[1] on: a file name that is not
/// UTF-8 keeps its bytes, as the file list keeps them.
QStringList programArguments(int argc, char* argv[]);

/// The arguments with "--settings FILE" (before the operands' "--") taken out.
struct CommandLine {
  QStringList arguments;  ///< the command and its own arguments
  QString settingsPath;   ///< the FILE given (settingsGiven)
  bool settingsGiven = false;
  bool settingsMisused = false;  ///< "--settings" given twice or without its FILE
  /// The settings file in force: the one given, or the workstation's (the application's
  /// names must be set first, setUpFrontEnd).
  QString settingsFile() const;
};
CommandLine readCommandLine(QStringList arguments);

/// The one call that the program runs itself, without the screens: "convert WORKBOOK" with
/// at most "--settings FILE", and no other option anywhere (every other form, help and
/// options included, is the screens' part's, which reads it as it always has). The WORKBOOK
/// as given, or nothing.
std::optional<QString> plainConversion(const QStringList& arguments);

/// What the front end sets once its application object is made: Qt's own texts in
/// Portuguese, and the application's names (where its settings and database are by default).
void setUpFrontEnd();

/// Writes `text` and a line end to `stream`, in UTF-8, at once: one line, whatever it holds (its
/// controls and direction overrides escaped, sup::shownText).
void printLine(FILE* stream, const QString& text);

}  // namespace headless
