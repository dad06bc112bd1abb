#include "import/FileRename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sup03300 {
namespace {

// The file system cannot do this kind of rename or link at all (as opposed to refusing it).
bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM; }

}  // namespace

bool renameKeepingExisting(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);

  // One step that refuses an existing target.
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
  if (!unsupported(errno)) return false;

  // A file system without it: a second name (refused when the target exists), then the old
  // name dropped. Should the drop fail, the second name goes again and the file keeps its name.
  if (::link(source.constData(), target.constData()) == 0) {
    if (::unlink(source.constData()) == 0) return true;
    ::unlink(target.constData());
    return false;
  }
  if (!unsupported(errno)) return false;

  // Neither (some network and FAT file systems): a plain rename when no file of the new name
  // is there.
  struct stat existing {};
  if (::lstat(target.constData(), &existing) == 0 || errno != ENOENT) return false;
  return ::rename(source.constData(), target.constData()) == 0;
}

}  // namespace sup03300
