#pragma once
// The result window: what the last import run made of every selected file, with the counts on
// top, each file's outcome and its error lines, and the ways to keep it (copy, CSV, text).

#include <QDialog>
#include <functional>

#include "import/result/RunResult.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace sup {
class OwnPartDelegate;
}

namespace sup03300 {

class ResultWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ResultWindow(QWidget* parent = nullptr);

  /// Shows a run's result (replacing the one shown).
  void setResult(const RunResult& result);
  const RunResult& result() const { return result_; }

  QLabel* countsLabel() const { return counts_; }
  QLabel* breakLabel() const { return break_; }
  QTreeWidget* filesView() const { return files_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* csvButton() const { return csv_; }
  QPushButton* textButton() const { return text_; }
  /// "Abrir pasta das correções": the folder of the annotated copies beside the run's folder;
  /// enabled while that folder exists.
  QPushButton* correctionsButton() const { return corrections_; }
  /// The corrections folder of the result shown (whether it exists or not).
  QString correctionsFolder() const { return correctionsFolder_; }

  /// Opens a folder in the desktop's file manager; false when it could not. The desktop's
  /// own by default.
  std::function<bool(const QString& folder)> OpenFolder;

  /// Puts the result as text on the clipboard.
  Q_INVOKABLE void copyAll() const;
  /// Writes the table or the text to path; a failure is shown as an error message.
  Q_INVOKABLE bool saveCsv(const QString& path) const;
  Q_INVOKABLE bool saveText(const QString& path) const;

  /// A name for a saved result in the run's folder: resultado-importacao-AAAAMMDD-HHMM.ext.
  QString suggestedPath(const QString& extension) const;

 private:
  void askAndSave(bool csv);
  void openCorrections();
  void fitNameColumn();

  RunResult result_;
  QLabel* counts_;
  QLabel* break_;
  QTreeWidget* files_;
  QPushButton* copy_;
  QPushButton* csv_;
  QPushButton* text_;
  QPushButton* corrections_;
  sup::OwnPartDelegate* names_;
  QString correctionsFolder_;
};

/// Writes bytes to path; shows an error message box when that fails.
bool saveOrTell(const QString& path, const QByteArray& bytes);

}  // namespace sup03300
