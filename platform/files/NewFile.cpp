#include "platform/files/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>

#include "platform/core/Exceptions.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/UserTexts.h"

namespace sup::files {
namespace {

constexpr qsizetype kBufferSize = 64 * 1024;
constexpr int kNameAttempts = 16;

// Hidden, short whatever the final name's length, and matched by no mask of the file list.
QByteArray temporaryName() {
  return ".~sup-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".tmp";
}

QString failure(FileAction action, const QString& path, int error) {
  return fileFailureText(action, path, systemErrorReason(action, path, error));
}

}  // namespace

NewFile::NewFile(const QString& path, Existing existing) : NewFile(Folder::holding(path), path, existing) {}

NewFile::NewFile(Folder folder, const QString& path, Existing existing)
    : path_(path), folder_(std::move(folder)), name_(encodedName(path)), existing_(existing) {
  if (!folder_.ok()) throw EInOutError(failure(FileAction::Create, path_, folder_.error()));
  buffer_.reserve(kBufferSize);
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    temporaryName_ = temporaryName();
    fd_ =
        ::openat(folder_.fd(), temporaryName_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) throw EInOutError(failure(FileAction::Create, path_, errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    discard();
    throw EInOutError(failure(FileAction::Create, path_, error));
  }
  temporary_ = {st.st_dev, st.st_ino};
}

NewFile::~NewFile() { discard(); }

void NewFile::discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Only the file this made goes: whatever was put at its name since stays as it is.
  if (!committed_ && !temporaryName_.isEmpty()) {
    if (temporaryIsStillOurs()) ::unlinkat(folder_.fd(), temporaryName_.constData(), 0);
    temporaryName_.clear();
  }
}

bool NewFile::temporaryIsStillOurs() const {
  struct stat st {};
  return ::fstatat(folder_.fd(), temporaryName_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         FileIdentity{st.st_dev, st.st_ino} == temporary_;
}

void NewFile::fail(int error) {
  discard();
  throw EInOutError(failure(FileAction::Write, path_, error));
}

void NewFile::failReason(const QString& reason) {
  discard();
  throw EInOutError(fileFailureText(FileAction::Write, path_, reason));
}

void NewFile::write(const char* data, std::size_t size) {
  if (fd_ < 0) throw EInOutError(failure(FileAction::Write, path_, EBADF));
  buffer_.append(data, static_cast<qsizetype>(size));
  if (buffer_.size() >= kBufferSize) flush();
}

void NewFile::flush() {
  const char* data = buffer_.constData();
  qsizetype left = buffer_.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, static_cast<std::size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    // A write that takes nothing would repeat forever; the disk has no room.
    if (n == 0) fail(ENOSPC);
    data += n;
    left -= n;
    written_ += static_cast<std::uint64_t>(n);
  }
  buffer_.resize(0);  // keeps its room for the next lines
}

int NewFile::giveName() {
  if (existing_ == Existing::Keep) {
    return renameNoReplace(folder_.fd(), temporaryName_.constData(), folder_.fd(), name_.constData());
  }
  // A rename replaces the name itself: a link there goes, what it points at stays.
  return ::renameat(folder_.fd(), temporaryName_.constData(), folder_.fd(), name_.constData()) == 0 ? 0 : errno;
}

FileIdentity NewFile::commit() {
  if (fd_ < 0) throw EInOutError(failure(FileAction::Write, path_, EBADF));
  flush();
  // Space the file system only promised is claimed here: a full disk can show first now.
  if (::fsync(fd_) != 0) fail(errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(errno);
  if (static_cast<std::uint64_t>(st.st_size) != written_) fail(EIO);
  // Something put in the temporary's place (a link to a file elsewhere) never gets the name.
  if (!temporaryIsStillOurs()) {
    failReason(
        userText("arquivo.temporarioTrocado", {QString::fromUtf8(temporaryName_), QDir::toNativeSeparators(path_)}));
  }

  if (const int error = giveName()) {
    discard();
    throw EInOutError(failure(FileAction::Create, path_, error == ENOTEMPTY ? EEXIST : error));
  }
  committed_ = true;
  const FileIdentity identity{st.st_dev, st.st_ino};
  if (::close(fd_) != 0) {
    const int error = errno;
    fd_ = -1;
    removeIfSameFile(folder_.fd(), name_.constData(), identity);
    throw EInOutError(failure(FileAction::Write, path_, error));
  }
  fd_ = -1;
  return identity;
}

}  // namespace sup::files
