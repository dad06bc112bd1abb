#include "import/FileRename.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace sup03300 {
namespace {

using Outcome = RenameOfRead::Outcome;

// What the file of a name in an open folder is against the file read (through a link, as it
// was read).
Outcome compared(int folder, const char* name, const sup::files::FileVersion& read, int& error) {
  struct stat st {};
  if (::fstatat(folder, name, &st, 0) != 0) {
    error = errno;
    return errno == ENOENT ? Outcome::Gone : Outcome::Failed;
  }
  const sup::files::FileVersion now = sup::files::versionOf(st);
  if (now.identity != read.identity) return Outcome::Replaced;
  if (now != read) return Outcome::Changed;
  return Outcome::Renamed;
}

}  // namespace

bool renameKeepingExisting(const QString& from, const QString& to, int* error) {
  const int failure = sup::files::renameNoReplace(from, to);
  if (error != nullptr) *error = failure;
  return failure == 0;
}

RenameOfRead renameTheFileRead(const QString& from, const QString& to, const sup::files::FileVersion& read) {
  RenameOfRead result;
  const sup::files::Folder fromFolder = sup::files::Folder::holding(from);
  const sup::files::Folder toFolder = sup::files::Folder::holding(to);
  if (!fromFolder.ok() || !toFolder.ok()) {
    result.error = fromFolder.ok() ? toFolder.error() : fromFolder.error();
    return result;
  }
  const QByteArray fromName = sup::files::encodedName(from);
  const QByteArray toName = sup::files::encodedName(to);

  result.outcome = compared(fromFolder.fd(), fromName.constData(), read, result.error);
  if (result.outcome != Outcome::Renamed) return result;
  result.error = sup::files::renameNoReplace(fromFolder.fd(), fromName.constData(), toFolder.fd(), toName.constData());
  if (result.error != 0) {
    result.outcome = Outcome::Failed;
    return result;
  }
  // Another file may have taken the name between the look and the rename: it gets its name
  // back, and the file read keeps its own.
  int error = 0;
  const Outcome moved = compared(toFolder.fd(), toName.constData(), read, error);
  if (moved != Outcome::Renamed) {
    sup::files::renameNoReplace(toFolder.fd(), toName.constData(), fromFolder.fd(), fromName.constData());
    result.outcome = moved == Outcome::Changed ? Outcome::Changed : Outcome::Replaced;
  }
  return result;
}

}  // namespace sup03300
