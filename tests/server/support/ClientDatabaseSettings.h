#pragma once
// The [database] section of a client's settings file that opens the test's database, for the
// tests that run the client's programs against it.

#include <QString>
#include <QStringList>
#include <string>

#include "tests/server/support/TestServer.h"

namespace appserver::test {

inline QString clientDatabaseSettings(const TestDatabase& database) {
  const std::string& location = database.location();
  if (database.engine() == Engine::Sqlite)
    return QStringLiteral("driver=sqlite\npath=%1\n")
        .arg(QString::fromStdString(location.substr(std::string("sqlite:").size())));
  QString settings = QStringLiteral("driver=postgres\n");
  for (const QString& pair : QString::fromStdString(location.substr(3)).split(u' ', Qt::SkipEmptyParts)) {
    const QString key = pair.section(u'=', 0, 0), value = pair.section(u'=', 1);
    if (key == QLatin1String("dbname")) settings += QStringLiteral("name=") + value + u'\n';
    if (key == QLatin1String("host") || key == QLatin1String("port") || key == QLatin1String("user"))
      settings += key + u'=' + value + u'\n';
  }
  return settings;
}

}  // namespace appserver::test
