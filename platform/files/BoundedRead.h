#pragma once
// Reading a file that someone else put into the buyer's folder, within bounds: only a regular
// file (never a pipe, a device or a folder, also not through a link to one), and at most a
// given number of bytes, read piece by piece, so that no file can make the client wait
// forever or grow without end.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/files/SafeFiles.h"

namespace sup::files {

/// The bytes of a file, or why they were not read.
struct BoundedRead {
  QByteArray bytes;
  QString refusal;      ///< empty when bytes are the file's; otherwise a lower-case clause
  FileVersion version;  ///< the file read, as it was when it was opened
  bool refused() const { return !refusal.isEmpty(); }
};

/// Reads the regular file at path, of at most maxBytes bytes. A file of another kind, or a
/// longer one, is refused (its bytes are not kept). Throws EInOutError when the file cannot be
/// opened or read.
BoundedRead readRegularFile(const QString& path, std::uint64_t maxBytes);

}  // namespace sup::files
