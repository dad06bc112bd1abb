#pragma once
// The result window: what the last import run made of every selected file, with the counts on
// top, each file's outcome and its error lines, and the ways to keep it (copy, CSV, text).

#include <QDialog>

#include "import/result/RunResult.h"

class QLabel;
class QPushButton;
class QTreeWidget;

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

  /// Puts the result as text on the clipboard.
  Q_INVOKABLE void copyAll() const;
  /// Writes the table or the text to path; a failure is shown as an error message.
  Q_INVOKABLE bool saveCsv(const QString& path) const;
  Q_INVOKABLE bool saveText(const QString& path) const;

  /// A name for a saved result in the run's folder: resultado-importacao-AAAAMMDD-HHMM.ext.
  QString suggestedPath(const QString& extension) const;

 private:
  void askAndSave(bool csv);

  RunResult result_;
  QLabel* counts_;
  QLabel* break_;
  QTreeWidget* files_;
  QPushButton* copy_;
  QPushButton* csv_;
  QPushButton* text_;
};

/// Writes bytes to path; shows an error message box when that fails.
bool saveOrTell(const QString& path, const QByteArray& bytes);

}  // namespace sup03300
