#pragma once
// A new file that appears whole under its name or not at all, and never takes the place of
// anything: it is written under a hidden temporary name in the same folder (created
// exclusively, never through a symbolic link), every write checked, then flushed to the disk,
// its size checked against what was written, and only then given its name in one step that
// fails when anything has that name already. Only when the buyer said so does it replace what
// has the name, in one step that replaces the name itself (a symbolic link there is replaced,
// never followed). A failure, or destruction before commit(), leaves nothing behind.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/files/SafeFiles.h"

namespace sup::files {

/// What a new file does to anything that has its name when it is put in place.
enum class Existing { Keep, Replace };

class NewFile {
 public:
  /// Starts the file that will be called path. Throws EInOutError when its folder cannot be
  /// opened or the temporary file cannot be created there.
  explicit NewFile(const QString& path, Existing existing = Existing::Keep);
  /// The same in a folder that is open already (path names the file in the texts; its last
  /// part is the name in folder).
  NewFile(Folder folder, const QString& path, Existing existing = Existing::Keep);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  const QString& path() const { return path_; }

  /// Appends bytes (buffered). Throws EInOutError when the disk refuses them; the file is then
  /// given up.
  void write(const char* data, std::size_t size);

  /// Puts the file in place under its name and gives its identity. Throws EInOutError when
  /// anything has the name already, when the data do not reach the disk whole (a full disk
  /// included) or when the name cannot be given; nothing is left behind then.
  FileIdentity commit();

 private:
  void flush();
  [[noreturn]] void fail(int error);
  [[noreturn]] void failReason(const QString& reason);
  bool temporaryIsStillOurs() const;
  int giveName();
  void discard() noexcept;

  QString path_;
  Folder folder_;
  QByteArray name_;
  Existing existing_;
  QByteArray temporaryName_;
  FileIdentity temporary_;
  int fd_ = -1;
  QByteArray buffer_;
  std::uint64_t written_ = 0;
  bool committed_ = false;
};

}  // namespace sup::files
