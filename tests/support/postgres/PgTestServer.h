#pragma once
// The throw-away PostgreSQL server of the test run (CTest fixture "postgres", see
// pgtest.sh). A test binary that uses it is added with sup_add_gtest(... FIXTURES postgres);
// one whose tests restart or stop the server has one of its own (OWN_POSTGRES).
// There is no skipping: when the server is not there, port() throws and the test fails.
//
//   const QString db = sup::test::PgTestServer::createDatabase();  // a new, empty database
//   connect to PgTestServer::host() : PgTestServer::port() as PgTestServer::superuser()

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <stdexcept>

namespace sup::test {

struct PgTestServer {
  static QString host() { return QStringLiteral("127.0.0.1"); }
  static QString superuser() { return QStringLiteral("postgres"); }

  /// The fixture's state folder: the environment variable SUP_PGTEST_STATE when it is set
  /// (a program with a server of its own, sup_add_gtest(... OWN_POSTGRES)), else
  /// <build folder>/pgtest (the build folder is the macro SUP_BINARY_DIR that sup_add_gtest
  /// defines, else the environment variable of that name).
  static QString stateFolder() {
    const QString own = qEnvironmentVariable("SUP_PGTEST_STATE");
    if (!own.isEmpty()) return own;
#ifdef SUP_BINARY_DIR
    const QString binaryDir = QStringLiteral(SUP_BINARY_DIR);
#else
    const QString binaryDir = qEnvironmentVariable("SUP_BINARY_DIR");
#endif
    if (binaryDir.isEmpty()) throw std::runtime_error("the build folder (SUP_BINARY_DIR) is not known");
    return binaryDir + QStringLiteral("/pgtest");
  }

  /// The file that the fixture writes the port into.
  static QString portFile() { return stateFolder() + QStringLiteral("/port"); }

  static int port() {
    QFile file(portFile());
    if (!file.open(QIODevice::ReadOnly)) {
      throw std::runtime_error(("the PostgreSQL test server is not running (no " + portFile() +
                                "): run the test through ctest, which starts it")
                                   .toStdString());
    }
    bool ok = false;
    const int value = QString::fromLatin1(file.readAll()).trimmed().toInt(&ok);
    if (!ok || value <= 0) throw std::runtime_error("the port file of the PostgreSQL test server is damaged");
    return value;
  }

  /// A libpq connection string for the database.
  static QString connectionString(const QString& database) {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(host()).arg(port()).arg(superuser(), database);
  }

  /// Runs statements as the superuser in the database "postgres" (roles, databases).
  static void runAsSuperuser(const QStringList& statements) {
    const QString name = QStringLiteral("sup.pgtest.") + QUuid::createUuid().toString(QUuid::Id128);
    QString failure;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
      db.setHostName(host());
      db.setPort(port());
      db.setUserName(superuser());
      db.setDatabaseName(QStringLiteral("postgres"));
      if (!db.open()) {
        failure = db.lastError().text();
      } else {
        for (const QString& statement : statements) {
          QSqlQuery query(db);
          if (!query.exec(statement)) {
            failure = statement + QStringLiteral(": ") + query.lastError().text();
            break;
          }
        }
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
      throw std::runtime_error(("PostgreSQL test server: " + failure).toStdString());
    }
  }

  /// Creates a new, empty database with a name of its own and returns the name. The
  /// server and all its databases go away when the test run ends.
  static QString createDatabase(const QString& prefix = QStringLiteral("t")) {
    const QString name = prefix.toLower() + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(16);
    runAsSuperuser({QStringLiteral("CREATE DATABASE \"%1\"").arg(name)});
    return name;
  }
};

}  // namespace sup::test
