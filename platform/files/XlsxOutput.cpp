#include "platform/files/XlsxOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/files/NativeNames.h"
#include "platform/text/FileErrorText.h"

namespace sup {
namespace {

constexpr std::size_t kCopyPiece = 256 * 1024;

// A libxlsxwriter call that failed while a workbook was filled.
struct XlsxRefusal {
  lxw_error error;
};

// libxlsxwriter's own texts are English; the buyer reads what it means.
QString refusalReason(lxw_error error) {
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return userText("planilha.semMemoria");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
      return userText("planilha.textoLongo");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
      return userText("planilha.foraDosLimites");
    default:
      return userText("planilha.recusada", {QString::number(static_cast<int>(error))});
  }
}

}  // namespace

QString cellText(const QString& text, bool* cut) {
  const bool tooLong = text.size() > kCellTextLimit;
  if (cut) *cut = tooLong;
  if (!tooLong) return text;
  qsizetype keep = kCellTextLimit - 1;
  // Never half of a character that takes two.
  if (text[keep - 1].isHighSurrogate()) --keep;
  return text.left(keep) + QChar(0x2026);
}

void checked(lxw_error result) {
  if (result != LXW_NO_ERROR) throw XlsxRefusal{result};
}

// A folder only this process can enter, removed with everything in it when it goes.
class XlsxOutput::PrivateFolder {
 public:
  PrivateFolder() {
    QByteArray pattern = files::nativeName(QDir::tempPath()) + "/sup-xlsx-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    error_ = path_.isEmpty() ? errno : 0;
  }
  ~PrivateFolder() {
    if (!path_.isEmpty()) QDir(files::programName(path_)).removeRecursively();
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  bool ok() const { return !path_.isEmpty(); }
  int error() const { return error_; }
  const QByteArray& path() const { return path_; }
  QByteArray workbookPath() const { return path_ + "/workbook.xlsx"; }

 private:
  QByteArray path_;
  int error_ = 0;
};

XlsxOutput::XlsxOutput(const QString& targetPath, QString failureText, files::Existing existing)
    : XlsxOutput(files::Folder::holding(targetPath), targetPath, std::move(failureText), existing) {}

XlsxOutput::XlsxOutput(files::Folder folder, const QString& targetPath, QString failureText, files::Existing existing,
                       XlsxRows rows)
    : target_(targetPath), failureText_(std::move(failureText)) {
  const QString shown = QDir::toNativeSeparators(target_);
  if (!folder.ok())
    throw EInOutError(failureText_.arg(shown, systemErrorReason(FileAction::Create, shown, folder.error())));
  // Told before the workbook is built; commit() holds to it should the name come meanwhile.
  if (existing == files::Existing::Keep && folder.holds(files::encodedName(target_))) {
    throw EInOutError(failureText_.arg(shown, systemErrorReason(FileAction::Create, shown, EEXIST)));
  }
  file_ = std::make_unique<files::NewFile>(std::move(folder), target_, existing);
  scratch_ = std::make_unique<PrivateFolder>();
  if (!scratch_->ok()) {
    // Told of a name inside the system's temporary folder, so that the reason names that folder.
    const QString scratch = QDir(QDir::tempPath()).filePath(QStringLiteral("sup-xlsx"));
    throw EInOutError(failureText_.arg(shown, systemErrorReason(FileAction::CreateFolder, scratch, scratch_->error())));
  }
  lxw_workbook_options options{};
  QByteArray scratchPath = scratch_->path();
  options.tmpdir = scratchPath.data();
  options.constant_memory = rows == XlsxRows::InOrder ? LXW_TRUE : LXW_FALSE;
  workbook_ = workbook_new_opt(scratch_->workbookPath().constData(), &options);
  if (!workbook_) fail(userText("planilha.semMemoria"));
}

XlsxOutput::~XlsxOutput() {
  // libxlsxwriter frees a workbook only by writing it; the private folder then goes.
  if (workbook_) workbook_close(workbook_);
}

void XlsxOutput::fail(const QString& why) {
  throw EInOutError(failureText_.arg(QDir::toNativeSeparators(target_), why));
}

void XlsxOutput::fill(const std::function<void(lxw_workbook*)>& fill) {
  try {
    fill(workbook_);
  } catch (const XlsxRefusal& refusal) {
    fail(refusalReason(refusal.error));
  }
}

void XlsxOutput::commit() {
  const lxw_error error = workbook_close(workbook_);
  const int cause = errno;
  workbook_ = nullptr;
  const QString shown = QDir::toNativeSeparators(target_);
  if (error != LXW_NO_ERROR) {
    const bool system = error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
                        error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_ZIP_FILE_ADD ||
                        error == LXW_ERROR_ZIP_CLOSE;
    const QString scratch = files::programName(scratch_->workbookPath());
    fail(system && cause != 0 ? systemErrorReason(FileAction::Write, scratch, cause) : refusalReason(error));
  }
  // The workbook is read from the private folder without following a link and copied whole.
  const int from = ::open(scratch_->workbookPath().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0) fail(systemErrorReason(FileAction::Read, shown, errno));
  QByteArray piece(static_cast<qsizetype>(kCopyPiece), Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::read(from, piece.data(), kCopyPiece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int readError = errno;
      ::close(from);
      fail(systemErrorReason(FileAction::Read, shown, readError));
    }
    if (n == 0) break;
    try {
      file_->write(piece.constData(), static_cast<std::size_t>(n));
    } catch (...) {
      ::close(from);
      throw;
    }
  }
  ::close(from);
  file_->commit();
}

}  // namespace sup
