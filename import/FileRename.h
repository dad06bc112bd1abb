#pragma once
// Renaming a file without ever replacing another one, and renaming an imported file only when
// it is still the very file that was read.

#include <QString>

#include "platform/files/SafeFiles.h"

namespace sup03300 {

/// Renames the file at from to to, in the same file system. Fails, leaving both files as they
/// are, when anything has the new name already: a plain rename would silently replace it on
/// this platform. Returns whether the file now has the new name; on failure error, when given,
/// receives the system's reason (an errno value).
bool renameKeepingExisting(const QString& from, const QString& to, int* error = nullptr);

/// How the rename of a file that was read ended.
struct RenameOfRead {
  enum class Outcome {
    Renamed,   ///< the file read has the new name
    Replaced,  ///< another file has its name now: nothing was renamed
    Changed,   ///< the file was written to since it was read: nothing was renamed
    Gone,      ///< nothing has its name any more
    Failed,    ///< the rename itself failed (error says why): both names are as they were
  };
  Outcome outcome = Outcome::Failed;
  int error = 0;
};

/// Renames the file at from to to, as renameKeepingExisting does, only when the file at from is
/// still the file read (same device and inode, same size and last change): a file put in its
/// place, or changed, while the service worked keeps its name. The file is looked at once more
/// under its new name, and a file that took the old name in between is given it back.
RenameOfRead renameTheFileRead(const QString& from, const QString& to, const sup::files::FileVersion& read);

}  // namespace sup03300
