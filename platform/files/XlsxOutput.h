#pragma once
// A .xlsx file written by libxlsxwriter so that it appears whole or not at all: the
// workbook is written under a temporary name beside its target and moved into place
// (replacing an earlier file of the target's name) only when it was written without error.
// It gets the permissions of a file made the ordinary way, since a workbook is meant to be
// passed on.

#include <QString>
#include <QTemporaryFile>
#include <memory>

#include "platform/text/UserTexts.h"

struct lxw_workbook;

namespace sup {

class XlsxOutput {
 public:
  /// Throws sup::EInOutError when the target's folder cannot take a new file. A failure is
  /// told by `failureText`: %1 the file, %2 why.
  explicit XlsxOutput(const QString& targetPath, QString failureText = userText("planilha.naoGravada"));
  ~XlsxOutput();
  XlsxOutput(const XlsxOutput&) = delete;
  XlsxOutput& operator=(const XlsxOutput&) = delete;

  lxw_workbook* workbook() const { return workbook_; }

  /// Writes the workbook and moves it into place; throws sup::EInOutError, and then
  /// neither a new file nor the temporary one is left.
  void commit();

 private:
  QString target_;
  QString failureText_;
  std::unique_ptr<QTemporaryFile> temporary_;
  lxw_workbook* workbook_ = nullptr;
};

}  // namespace sup
