#pragma once
// A .xlsx file written by libxlsxwriter so that it appears whole or not at all, never through
// a symbolic link and never over a file the buyer did not say may go. libxlsxwriter writes to
// a name of its own choosing and opens it again by that name, so it writes in a private folder
// of this process (mode 0700, in the system's temporary folder); the finished workbook is then
// copied into a NewFile beside the target, which gives it its name. A libxlsxwriter call that
// fails while the workbook is filled stops the whole file (see `checked`).

#include <xlsxwriter.h>

#include <QString>
#include <functional>
#include <memory>

#include "platform/files/NewFile.h"
#include "platform/text/UserTexts.h"

namespace sup {

/// Stops the workbook being filled when a libxlsxwriter call failed (XlsxOutput::fill says
/// which file and why).
void checked(lxw_error result);
/// The same for a call that gives a worksheet, a format or another object, or nullptr.
template <class T>
T* checked(T* made) {
  if (made == nullptr) checked(LXW_ERROR_MEMORY_MALLOC_FAILED);
  return made;
}

/// The most characters a cell or a comment holds.
inline constexpr qsizetype kCellTextLimit = 32767;

/// text as a cell holds it: a longer one cut to the limit, its last character "…". Says in
/// cut whether it was cut.
QString cellText(const QString& text, bool* cut = nullptr);

/// How the rows of every sheet are written. In order, each row goes to the private folder when
/// the next one starts, so the memory a workbook takes does not grow with its rows; a row written
/// before the current one (or a range merged over several rows) is then refused.
enum class XlsxRows { AnyOrder, InOrder };

class XlsxOutput {
 public:
  /// Throws sup::EInOutError when the target's folder cannot take a new file, or when the
  /// target is there already and is to be kept. A failure is told by `failureText`: %1 the
  /// file, %2 why.
  explicit XlsxOutput(const QString& targetPath, QString failureText = userText("planilha.naoGravada"),
                      files::Existing existing = files::Existing::Keep);
  /// The same in a folder that is open already; the last part of targetPath is the name there.
  XlsxOutput(files::Folder folder, const QString& targetPath, QString failureText = userText("planilha.naoGravada"),
             files::Existing existing = files::Existing::Keep, XlsxRows rows = XlsxRows::AnyOrder);
  ~XlsxOutput();
  XlsxOutput(const XlsxOutput&) = delete;
  XlsxOutput& operator=(const XlsxOutput&) = delete;

  lxw_workbook* workbook() const { return workbook_; }

  /// Runs fill on the workbook. A call in it that fails (through `checked`) throws
  /// sup::EInOutError here, naming the file and why; the file is then not written.
  void fill(const std::function<void(lxw_workbook*)>& fill);

  /// Writes the workbook and puts it in place; throws sup::EInOutError, and then neither a
  /// new file nor a temporary one is left.
  void commit();

 private:
  class PrivateFolder;
  [[noreturn]] void fail(const QString& why);

  QString target_;
  QString failureText_;
  std::unique_ptr<PrivateFolder> scratch_;
  std::unique_ptr<files::NewFile> file_;
  lxw_workbook* workbook_ = nullptr;
};

}  // namespace sup
