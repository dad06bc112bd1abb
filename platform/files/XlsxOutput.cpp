#include "platform/files/XlsxOutput.h"

#include <sys/stat.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "platform/core/Exceptions.h"
#include "platform/text/FileErrorText.h"

namespace sup {
namespace {

// The permissions a file created the ordinary way would get (0666 less the umask), not
// the owner-only ones of a temporary file: the workbook is meant to be passed on.
QFile::Permissions ordinaryPermissions() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = 0666 & ~mask;
  QFile::Permissions permissions;
  if (mode & S_IRUSR) permissions |= QFile::ReadOwner | QFile::ReadUser;
  if (mode & S_IWUSR) permissions |= QFile::WriteOwner | QFile::WriteUser;
  if (mode & S_IRGRP) permissions |= QFile::ReadGroup;
  if (mode & S_IWGRP) permissions |= QFile::WriteGroup;
  if (mode & S_IROTH) permissions |= QFile::ReadOther;
  if (mode & S_IWOTH) permissions |= QFile::WriteOther;
  return permissions;
}

}  // namespace

XlsxOutput::XlsxOutput(const QString& targetPath, QString failureText)
    : target_(targetPath), failureText_(std::move(failureText)) {
  const QFileInfo target(targetPath);
  // The temporary name matches none of the file list's masks, so a check or an import
  // running beside this never sees a half-written workbook.
  temporary_ = std::make_unique<QTemporaryFile>(target.dir().filePath(QStringLiteral(".sup-XXXXXX.tmp")));
  if (!temporary_->open()) {
    const QString shown = QDir::toNativeSeparators(targetPath);
    throw EInOutError(failureText_.arg(shown, fileErrorReason(FileAction::Create, shown, *temporary_)));
  }
  temporary_->close();
  const QByteArray name = QFile::encodeName(temporary_->fileName());
  workbook_ = workbook_new(name.constData());
  if (!workbook_) {
    throw EInOutError(failureText_.arg(QDir::toNativeSeparators(targetPath), QStringLiteral("sem memória")));
  }
}

XlsxOutput::~XlsxOutput() {
  // libxlsxwriter frees a workbook only by writing it; the temporary file then goes.
  if (workbook_) workbook_close(workbook_);
}

void XlsxOutput::commit() {
  const lxw_error error = workbook_close(workbook_);
  workbook_ = nullptr;
  const QString shown = QDir::toNativeSeparators(target_);
  if (error != LXW_NO_ERROR) {
    // libxlsxwriter's own texts are English; what the system said is told in Portuguese.
    const int cause = errno;
    throw EInOutError(failureText_.arg(shown, systemErrorReason(FileAction::Write, shown, cause)));
  }
  temporary_->setPermissions(ordinaryPermissions());
  const QByteArray from = QFile::encodeName(temporary_->fileName());
  const QByteArray to = QFile::encodeName(target_);
  if (std::rename(from.constData(), to.constData()) != 0) {
    const int cause = errno;
    throw EInOutError(failureText_.arg(shown, systemErrorReason(FileAction::Write, shown, cause)));
  }
  temporary_->setAutoRemove(false);
}

}  // namespace sup
