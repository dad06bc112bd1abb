#pragma once
// File operations on the buyer's folders that never replace a file they did not make and never
// act through a symbolic link: a rename that refuses an existing name, a removal that removes
// only the very file that was created, the names of a folder that a given name would be taken
// for. Paths are the program's text; they reach the system through nativeName()
// (NativeNames.h), so that a name that is not UTF-8 is still the file's.

#include <sys/stat.h>
#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace sup::files {

/// Which file a name stood for when it was created: device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// What a file was when it was read: which file (device and inode), its size and its last
/// change. A file replaced, rewritten or touched since has another version.
struct FileVersion {
  FileIdentity identity;
  off_t size = 0;
  std::int64_t changedSeconds = 0;
  long changedNanoseconds = 0;
  bool operator==(const FileVersion&) const = default;
};

/// The version of the file a stat describes.
FileVersion versionOf(const struct stat& st);

/// The version of the file at path now (through a symbolic link, as reading goes); nothing when
/// there is no file there or it cannot be looked at.
std::optional<FileVersion> currentVersion(const QString& path);

/// An open folder, for operations relative to it (so that the folder cannot change between
/// two of them). Closes the folder when it goes.
class Folder {
 public:
  /// Opens the folder that holds path (the part before its last "/"). Check ok() and error().
  static Folder holding(const QString& path);
  explicit Folder(const QString& folder);
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool ok() const { return fd_ >= 0; }
  int error() const { return error_; }
  int fd() const { return fd_; }

  /// The folder name inside this one, made when missing, and never reached through a symbolic
  /// link: a link there is refused (error() ELOOP), so is anything that is not a folder
  /// (ENOTDIR). name is one part of a path, encoded for the system.
  Folder child(const QByteArray& name) const;

  /// Whether anything (a file, a folder, a link, even a dangling one) has name here.
  bool holds(const QByteArray& name) const;

 private:
  Folder(int fd, int error) : fd_(fd), error_(error) {}

  int fd_ = -1;
  int error_ = 0;
};

/// The last part of a path, encoded for the system.
QByteArray encodedName(const QString& path);

/// Renames from to to inside the folders given, in one step that fails when anything (a file,
/// a folder, a symbolic link, even a dangling one) has the new name. Returns 0 or the errno of
/// the failure; on failure both names are as they were.
int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

/// The same for two full paths.
int renameNoReplace(const QString& from, const QString& to);

/// Removes the file at path if it is still the regular file of that identity; a symbolic link,
/// another file put there since, or nothing at all is left alone. Returns whether it removed it.
bool removeIfSameFile(const QString& path, const FileIdentity& identity);
/// The same for name inside an open folder.
bool removeIfSameFile(int folder, const char* name, const FileIdentity& identity);

/// The names in folder that a buyer would take for name: equal to it when letter case is
/// ignored (every kind of entry, symbolic links and folders included). Empty when the folder
/// cannot be read.
QStringList namesEqualIgnoringCase(const QString& folder, const QString& name);

}  // namespace sup::files
