/*
 * Carries out renames, removals and look-ups on names relative to open folder descriptors. The
 * forms that take paths split them into folder and last part, open the folder and pass both to the
 * forms that take descriptors. Failures come back as values: an errno, false, nullopt or an empty
 * list. Before a name is acted on, it is looked at without following a link, and its device and
 * inode tell whether it is still the file or folder expected.
 */
#include "platform/files/SafeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/NativeNames.h"

namespace sup::files {
namespace {

// The counterpart of encodedName(): "a/b.txt" gives "a" here and "b.txt" there. A bare "b.txt"
// gives ".", and "/b.txt" gives "/" rather than an empty path.
QString folderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return QStringLiteral(".");
  if (slash == 0) return QStringLiteral("/");
  return path.left(slash);
}

// The file system cannot do this kind of rename or link at all (as opposed to refusing it).
bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM; }

}  // namespace

FileVersion versionOf(const struct stat& st) {
  return {{st.st_dev, st.st_ino}, st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

std::optional<FileVersion> currentVersion(const QString& path) {
  struct stat st {};
  if (::stat(nativeName(path).constData(), &st) != 0) return std::nullopt;
  return versionOf(st);
}

Folder Folder::holding(const QString& path) { return Folder(folderOf(path)); }

Folder::Folder(const QString& folder) {
  // O_PATH gives a handle that serves only as a base for the *at calls and fstat, so the folder
  // need not be readable. A link to a folder is followed here, unlike in child().
  fd_ = ::open(nativeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) error_ = errno;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so that its destructor does not close the descriptor now held here.
Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    error_ = other.error_;
    other.fd_ = -1;
  }
  return *this;
}

Folder Folder::child(const QByteArray& name) const {
  if (fd_ < 0) return Folder(-1, error_);
  // EEXIST is no failure yet: the checks below decide whether what has the name is a real folder.
  if (::mkdirat(fd_, name.constData(), 0777) != 0 && errno != EEXIST) return Folder(-1, errno);
  struct stat named {};
  if (::fstatat(fd_, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0) return Folder(-1, errno);
  if (S_ISLNK(named.st_mode)) return Folder(-1, ELOOP);
  if (!S_ISDIR(named.st_mode)) return Folder(-1, ENOTDIR);
  const int fd = ::openat(fd_, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // With O_NOFOLLOW and O_DIRECTORY a link fails as ENOTDIR; as a folder stood there a moment ago,
  // it is told as ELOOP.
  if (fd < 0) return Folder(-1, errno == ENOTDIR ? ELOOP : errno);
  // The folder that was looked at, not one put in its place since.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    ::close(fd);
    return Folder(-1, ELOOP);
  }
  return Folder(fd, 0);
}

bool Folder::holds(const QByteArray& name) const {
  struct stat st {};
  return fd_ >= 0 && ::fstatat(fd_, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

QByteArray encodedName(const QString& path) { return nativeName(path.mid(path.lastIndexOf(u'/') + 1)); }

int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
  // One step that refuses an existing target.
  if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  if (!unsupported(error)) return error;

  // A file system without it: a second name (refused when the target exists, a link
  // included), then the old name dropped. Should the drop fail, the second name goes again.
  if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
    if (::unlinkat(fromFolder, from, 0) == 0) return 0;
    // Kept before the clean-up below, which may set errno anew.
    error = errno;
    ::unlinkat(toFolder, to, 0);
    return error;
  }
  error = errno;
  if (!unsupported(error)) return error;

  // Neither (some network and FAT file systems): a plain rename when nothing has the new name.
  struct stat existing {};
  if (::fstatat(toFolder, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  // Only ENOENT shows that the name is free; after another failure, such as EACCES, nothing is
  // known and nothing is renamed.
  if (errno != ENOENT) return errno;
  return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

int renameNoReplace(const QString& from, const QString& to) {
  const Folder fromFolder = Folder::holding(from);
  if (!fromFolder.ok()) return fromFolder.error();
  const Folder toFolder = Folder::holding(to);
  if (!toFolder.ok()) return toFolder.error();
  // The encoded names are temporaries that live until the call returns, so their constData() stays
  // valid throughout it.
  return renameNoReplace(fromFolder.fd(), encodedName(from).constData(), toFolder.fd(), encodedName(to).constData());
}

bool removeIfSameFile(const QString& path, const FileIdentity& identity) {
  const Folder folder = Folder::holding(path);
  if (!folder.ok()) return false;
  return removeIfSameFile(folder.fd(), encodedName(path).constData(), identity);
}

bool removeIfSameFile(int folder, const char* name, const FileIdentity& identity) {
  struct stat st {};
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link is not S_ISREG, so it stays even when it points at the very file.
  if (!S_ISREG(st.st_mode) || st.st_dev != identity.device || st.st_ino != identity.inode) return false;
  return ::unlinkat(folder, name, 0) == 0;
}

QStringList namesEqualIgnoringCase(const QString& folder, const QString& name) {
  QStringList found;
  DIR* dir = ::opendir(nativeName(folder).constData());
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    // Decoded as the program holds names, so a match such as "Pedido.XML" for "pedido.xml" is
    // returned in its spelling on disk and nativeName() gives back its bytes.
    const QString entryName = programName(QByteArray(entry->d_name));
    if (entryName.compare(name, Qt::CaseInsensitive) == 0) found.append(entryName);
  }
  ::closedir(dir);
  return found;
}

}  // namespace sup::files
