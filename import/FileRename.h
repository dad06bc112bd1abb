#pragma once
// Renaming a file without ever replacing another one.

#include <QString>

namespace sup03300 {

/// Renames the file at from to to, in the same file system. Fails, leaving both files as they
/// are, when anything has the new name already: a plain rename would silently replace it on
/// this platform. Returns whether the file now has the new name; on failure error, when given,
/// receives the system's reason (an errno value).
bool renameKeepingExisting(const QString& from, const QString& to, int* error = nullptr);

}  // namespace sup03300
