/*
 * Writes through a buffer into a temporary file in the target's folder and renames it at the end.
 * write() collects bytes and flush() hands them to the system; commit() flushes, syncs, compares
 * sizes and renames, in that order, so that the final name goes only to complete data. fd_ tells
 * whether the object is still usable: it is -1 after a failed write or any commit(), and further
 * calls then throw.
 */
#include "platform/files/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <cerrno>

#include "platform/core/Exceptions.h"
#include "platform/text/FileErrorText.h"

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

NewFile::NewFile(const QString& path) : path_(path), folder_(Folder::holding(path)), name_(encodedName(path)) {
  if (!folder_.ok()) throw EInOutError(failure(FileAction::Create, path_, folder_.error()));
  buffer_.reserve(kBufferSize);
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    temporaryName_ = temporaryName();
    fd_ =
        ::openat(folder_.fd(), temporaryName_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; any other error ends the loop at once.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) throw EInOutError(failure(FileAction::Create, path_, errno));
}

NewFile::~NewFile() { discard(); }

void NewFile::discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Once committed, the temporary name no longer stands for this file and is left alone. Clearing
  // the name makes a second call, from the destructor after fail(), do nothing.
  if (!committed_ && !temporaryName_.isEmpty()) {
    ::unlinkat(folder_.fd(), temporaryName_.constData(), 0);
    temporaryName_.clear();
  }
}

void NewFile::fail(int error) {
  discard();
  throw EInOutError(failure(FileAction::Write, path_, error));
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
    // A write may take only part of the data: of 65536 bytes left, 40000 taken leave 25536 for the
    // next round.
    data += n;
    left -= n;
    written_ += static_cast<std::uint64_t>(n);
  }
  buffer_.clear();
}

FileIdentity NewFile::commit() {
  if (fd_ < 0) throw EInOutError(failure(FileAction::Write, path_, EBADF));
  flush();
  // Space the file system only promised is claimed here: a full disk can show first now.
  if (::fsync(fd_) != 0) fail(errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(errno);
  if (static_cast<std::uint64_t>(st.st_size) != written_) fail(EIO);

  if (const int error = renameNoReplace(folder_.fd(), temporaryName_.constData(), folder_.fd(), name_.constData())) {
    discard();
    throw EInOutError(failure(FileAction::Create, path_, error == ENOTEMPTY ? EEXIST : error));
  }
  committed_ = true;
  const FileIdentity identity{st.st_dev, st.st_ino};
  if (::close(fd_) != 0) {
    const int error = errno;
    fd_ = -1;
    // The rename has already happened, so discard() would no longer remove the file; comparing the
    // identity keeps this from deleting another file that has since taken the name.
    removeIfSameFile(path_, identity);
    throw EInOutError(failure(FileAction::Write, path_, error));
  }
  fd_ = -1;
  return identity;
}

}  // namespace sup::files
