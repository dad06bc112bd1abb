#include "platform/settings/IniSnapshot.h"

#include <QDir>
#include <QFile>

namespace sup {

IniSnapshot::IniSnapshot(const QString& path) : copy_(QDir::tempPath() + QStringLiteral("/sup-settings-XXXXXX.ini")) {
  QByteArray bytes;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (copy_.open()) {
    copy_.write(bytes);
    copy_.close();
    ini_.emplace(copy_.fileName(), QSettings::IniFormat);
  } else {
    // No private copy can be made (no writable temporary folder): read the file itself.
    ini_.emplace(path, QSettings::IniFormat);
  }
}

}  // namespace sup
