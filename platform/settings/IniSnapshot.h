#pragma once
// An INI file read as it is on disk now. QSettings keeps the files it parsed in a process-wide
// cache and parses a file again only when its size or modification time changed; a file
// rewritten with the same size within the file system's clock tick would be handed back with
// its old values. A snapshot parses a private copy of the file's current bytes under a name
// never used before, so what it reads is always the file's present content.

#include <QSettings>
#include <QString>
#include <QTemporaryFile>
#include <optional>

namespace sup {

class IniSnapshot {
 public:
  /// Reads the file at path; a missing or unreadable file reads as an empty one.
  explicit IniSnapshot(const QString& path);
  IniSnapshot(const IniSnapshot&) = delete;
  IniSnapshot& operator=(const IniSnapshot&) = delete;

  QSettings& settings() { return *ini_; }

 private:
  QTemporaryFile copy_;
  std::optional<QSettings> ini_;
};

}  // namespace sup
