/*
 * Opens a path once and takes everything from that one descriptor, so that the kind, size, version
 * and bytes belong to the same file even if the name is given to another meanwhile. A failed
 * system call leaves as EInOutError; a file of the wrong kind or size comes back as a result with
 * a refusal, no bytes and its version filled in. The limit is held twice: against the size at
 * opening, then against the bytes counted while reading.
 */
#include "platform/files/BoundedRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/Exceptions.h"
#include "platform/files/FileTexts.h"
#include "platform/files/NativeNames.h"
#include "platform/text/FileErrorText.h"

namespace sup::files {
namespace {

constexpr std::uint64_t kPieceSize = 256 * 1024;

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void failRead(const QString& path, int error) {
  throw EInOutError(fileFailureText(FileAction::Read, path, systemErrorReason(FileAction::Read, path, error)));
}

}  // namespace

BoundedRead readRegularFile(const QString& path, std::uint64_t maxBytes) {
  // Without blocking: opening a pipe for reading would wait for a writer.
  const OpenFile file(::open(nativeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd() < 0) failRead(path, errno);
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) failRead(path, errno);
  BoundedRead result;
  result.version = versionOf(st);
  if (!S_ISREG(st.st_mode)) {
    result.refusal = filetexts::notARegularFile(st.st_mode);
    return result;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    result.refusal = filetexts::tooLarge(maxBytes);
    return result;
  }

  // The size is read again piece by piece: the file may grow while it is read.
  result.bytes.reserve(static_cast<qsizetype>(st.st_size));
  std::uint64_t total = 0;
  for (;;) {
    // One byte more than the limit is asked for, so that a longer file shows itself. With maxBytes
    // 1000 and total 1000, want is 1: a read of 0 is the end, a read of 1 makes total 1001 and
    // refuses.
    const std::uint64_t want = std::min(kPieceSize, maxBytes + 1 - total);
    const auto at = result.bytes.size();
    result.bytes.resize(at + static_cast<qsizetype>(want));
    const ssize_t n = ::read(file.fd(), result.bytes.data() + at, want);
    if (n < 0 && errno == EINTR) {
      // Drops the room made for this piece, or the next turn would append after bytes never read.
      result.bytes.resize(at);
      continue;
    }
    if (n < 0) failRead(path, errno);
    result.bytes.resize(at + n);
    total += static_cast<std::uint64_t>(n);
    if (total > maxBytes) {
      result.bytes = QByteArray();
      result.refusal = filetexts::tooLarge(maxBytes);
      return result;
    }
    if (n == 0) return result;
  }
}

}  // namespace sup::files
