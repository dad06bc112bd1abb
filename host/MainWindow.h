#pragma once
// The host's main window: a multi-document area where screens open as child windows, a
// menu with an entry per module found, and a status bar with branch, database and server.

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>

#include "platform/modules/ModuleLoader.h"

namespace host {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  QMdiArea* mdiArea() const { return mdiArea_; }

  /// Adds a menu entry for each module; a module that fails to load gets a disabled entry
  /// that says why.
  void addModules(const QList<sup::LoadedModule>& modules);
  /// Opens the screen of a module by its code (as its menu entry would); false when unknown.
  bool openModule(const QString& code);

  /// The dialog that writes a request workbook for a supplier (menu Arquivo).
  void openRequestDialog();
  void openRequestAnswers();

  void setStatus(const QString& branch, const QString& database, const QString& server);

 protected:
  /// Closes the screens first; one in the middle of a remote call closes once the call is
  /// over, and the window waits for it instead of ending the application under the call.
  void closeEvent(QCloseEvent* event) override;

 private:
  QMdiArea* mdiArea_;
  QLabel* branchLabel_;
  QLabel* databaseLabel_;
  QLabel* serverLabel_;
  QList<sup::LoadedModule> modules_;
};

}  // namespace host
