#pragma once
// The screen module run without a display: a QApplication on the offscreen platform, every
// message box printed on standard error instead of shown, the workstation's settings and
// database, and the module loaded and opened through IniProc exactly as the desktop host
// does. Commands then work the screen through its controls and handlers, as typed members
// of the screen (shell/Cli_sup03300.h).

#include <QMainWindow>
#include <QMdiArea>
#include <QString>
#include <cstdio>
#include <memory>

#include "map/screen/MapScreen.h"
#include "platform/data/DBGeral.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/ui/RotiGeral.h"
#include "shell/Cli_sup03300.h"
#include "tools/headless/CommandLine.h"

namespace headless {

class HeadlessSession {
 public:
  HeadlessSession();
  ~HeadlessSession();

  /// Applies the settings file, opens the database and the module, and opens the screen (no
  /// module and no screen when moduleCode is empty). On failure returns false with the reason
  /// in errorText().
  bool open(const QString& settingsPath, const QString& moduleCode);
  const QString& errorText() const { return error_; }

  /// The open screen (the module's form variable: frmImpPedCol unless its description names another).
  sup::TfrmRotiGeral* screen() const;
  /// The open import screen, when the module opened is the import screen's; null otherwise.
  TfrmImpPedCol* importScreen() const;
  /// The open quotation map screen, when the module opened is the map's; null otherwise.
  TfrmMapaCotacao* mapScreen() const;

  /// Closes the screen and lets it be destroyed.
  void closeScreen();

 private:
  QString error_;
  sup::TdtmDBGeral dataModule_;
  std::unique_ptr<QMainWindow> window_;
  QMdiArea* area_ = nullptr;
  sup::LoadedModule module_;
};

/// A command of the front end: its arguments (after the command name), its exit code.
using Command = int (*)(HeadlessSession& session, const QStringList& arguments, const QString& settingsPath);

/// Prints the usage line of the command `name`, as it was registered, on standard error (after
/// "error: " and the reason, when one is given), and gives kUsage.
int usageError(const char* name, const QString& reason = {});

/// The operands of arguments: every argument that is not an option ("-x", "--x"), and every one
/// after "--" (a file whose name starts with "-"). A command that takes no option of its own
/// calls it once its options are taken: the first option left is not one of the command's, and
/// is given in `unknown` (empty when there is none).
QStringList operands(const QStringList& arguments, QString& unknown);

/// The usage error of an option the command `name` does not take.
int unknownOption(const char* name, const QString& option);

/// After a write refused because path is there: how to have it replaced (on standard error).
void printReplaceHint(const QString& path);

/// Registers a command under a name; each command's source file does this once.
struct CommandRegistration {
  /// `usage`: the command's synopsis (its forms, each after "sup-headless NAME" but the first);
  /// `help`: the key in the table of user texts of what `sup-headless NAME --help` says below
  /// it: what the command does, its options and its exit codes. `module`: the code of the
  /// screen module the command works (the import screen unless said; none when empty).
  CommandRegistration(const char* name, const char* usage, const char* help, Command command,
                      const char* module = "SUP03300");
};

}  // namespace headless
