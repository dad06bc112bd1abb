#pragma once
// Databases for tests, on SQLite and on PostgreSQL alike.
//
//   TestDatabase db(Engine::PostgreSQL);          // a data module on a new demo database
//   sup::TADOIBQuery q; q.setDataModule(&db.module());
//
// SQLite: a file in a temporary folder of its own. PostgreSQL: a new database on the
// test run's server (the binary needs FIXTURES postgres, see PgTestServer.h). A
// QCoreApplication must exist (tests/support/QtCoreTestApp.h). The demo data comes from the
// demo database of tools/demo: a binary that uses this header links sup_demo_database.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/data/DBGeral.h"
#include "platform/data/DatabaseSchema.h"
#include "tests/support/postgres/PgTestServer.h"
#include "tools/demo/DemoDatabase.h"

namespace sup::test {

enum class Engine { SQLite, PostgreSQL };

inline const char* engineName(Engine engine) { return engine == Engine::SQLite ? "SQLite" : "PostgreSQL"; }
inline std::ostream& operator<<(std::ostream& os, Engine engine) { return os << engineName(engine); }

/// Names the cases of a suite instantiated over engines: INSTANTIATE_TEST_SUITE_P(
/// Engines, Suite, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineTestName).
inline std::string engineTestName(const ::testing::TestParamInfo<Engine>& param) { return engineName(param.param); }

/// Runs one statement, throwing std::runtime_error with the database's message.
inline void execSql(QSqlDatabase db, const QString& statement) {
  QSqlQuery query(db);
  if (!query.exec(statement)) {
    throw std::runtime_error((statement + QStringLiteral(": ") + query.lastError().text()).toStdString());
  }
}

/// The first column of the first row of a statement, as text.
inline QString scalarSql(QSqlDatabase db, const QString& statement) {
  QSqlQuery query(db);
  if (!query.exec(statement) || !query.next()) {
    throw std::runtime_error((statement + QStringLiteral(": ") + query.lastError().text()).toStdString());
  }
  return query.value(0).toString();
}

/// Settings of a new database: an SQLite path that does not exist yet in folder, or a
/// new, empty PostgreSQL database on the test server.
inline DatabaseSettings newDatabaseSettings(Engine engine, const QTemporaryDir& folder) {
  DatabaseSettings settings;
  if (engine == Engine::SQLite) {
    settings.driver = QStringLiteral("sqlite");
    settings.path = folder.filePath(QStringLiteral("compras.sqlite"));
  } else {
    settings.driver = QStringLiteral("postgres");
    settings.host = PgTestServer::host();
    settings.port = PgTestServer::port();
    settings.name = PgTestServer::createDatabase();
    settings.user = PgTestServer::superuser();
  }
  return settings;
}

/// A data module opened on a new database with the schema, and the demo data unless
/// told otherwise.
class TestDatabase {
 public:
  enum class Content { Schema, Demo };

  explicit TestDatabase(Engine engine, Content content = Content::Demo) : engine_(engine) {
    if (!folder_.isValid()) throw std::runtime_error("no temporary folder");
    settings_ = newDatabaseSettings(engine, folder_);
    if (engine == Engine::SQLite) {
      if (content == Content::Schema) {
        demo::createEmptyDatabase(settings_.path);
      } else {
        demo::createDemoDatabase(settings_.path);
      }
      module_.open(settings_);
    } else {
      module_.open(settings_);
      QSqlDatabase db = module_.adcGeral();
      upgradeSchema(db);
      if (content == Content::Demo) demo::loadDemoData(db);
    }
  }

  Engine engine() const { return engine_; }
  TdtmDBGeral& module() { return module_; }
  QSqlDatabase connection() const { return module_.adcGeral(); }
  const DatabaseSettings& settings() const { return settings_; }
  const QTemporaryDir& folder() const { return folder_; }

  void exec(const QString& statement) const { execSql(connection(), statement); }
  QString scalar(const QString& statement) const { return scalarSql(connection(), statement); }

 private:
  Engine engine_;
  QTemporaryDir folder_;
  DatabaseSettings settings_;
  TdtmDBGeral module_;
};

/// A bare connection on a new, empty database (no schema, no functions), removed with
/// the object; for tests of creating and upgrading the schema.
class EmptyDatabase {
 public:
  explicit EmptyDatabase(Engine engine)
      : engine_(engine), name_(QStringLiteral("sup.test.empty.") + QUuid::createUuid().toString(QUuid::Id128)) {
    const DatabaseSettings settings = newDatabaseSettings(engine, folder_);
    QSqlDatabase db;
    if (engine == Engine::SQLite) {
      db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
      db.setDatabaseName(settings.path);
    } else {
      db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
      db.setHostName(settings.host);
      db.setPort(settings.port);
      db.setDatabaseName(settings.name);
      db.setUserName(settings.user);
    }
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
  }
  ~EmptyDatabase() {
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  EmptyDatabase(const EmptyDatabase&) = delete;
  EmptyDatabase& operator=(const EmptyDatabase&) = delete;

  Engine engine() const { return engine_; }
  QSqlDatabase connection() const { return QSqlDatabase::database(name_, false); }

 private:
  Engine engine_;
  QTemporaryDir folder_;
  QString name_;
};

}  // namespace sup::test
