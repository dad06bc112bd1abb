#pragma once
// A .xlsx file written by libxlsxwriter so that it appears whole or not at all: the
// workbook is written under a temporary name beside its target and moved into place
// (replacing an earlier file of the target's name) only when it was written without error.

#include <QString>
#include <QTemporaryFile>
#include <memory>

struct lxw_workbook;

namespace roundtrip {

class XlsxOutput {
 public:
  /// Throws sup::EInOutError when the target's folder cannot take a new file.
  explicit XlsxOutput(const QString& targetPath);
  ~XlsxOutput();
  XlsxOutput(const XlsxOutput&) = delete;
  XlsxOutput& operator=(const XlsxOutput&) = delete;

  lxw_workbook* workbook() const { return workbook_; }

  /// Writes the workbook and moves it into place; throws sup::EInOutError, and then
  /// neither a new file nor the temporary one is left.
  void commit();

 private:
  QString target_;
  std::unique_ptr<QTemporaryFile> temporary_;
  lxw_workbook* workbook_ = nullptr;
};

/// A column width (in characters of the default font) that shows the longest of texts.
double columnWidthFor(qsizetype longestText);

}  // namespace roundtrip
