// The data module: opening SQLite files and PostgreSQL databases; the demo database that only
// the demo tool makes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/data/DBGeral.h"
#include "platform/data/DatabaseSchema.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/data/TestDatabase.h"
#include "tools/demo/DemoDatabase.h"

namespace sup::test {
namespace {

// Sets only the driver and the path; the other fields keep the defaults of DatabaseSettings.
DatabaseSettings sqliteAt(const QString& path) {
  DatabaseSettings settings;
  settings.driver = QStringLiteral("sqlite");
  settings.path = path;
  return settings;
}

// The settings carry no password: the module takes it from the environment, which ScopedEnv sets
// in the tests that need one. The port defaults to that of the test server and is a parameter so
// that a test can point at a port where no server answers.
DatabaseSettings postgresDatabase(const QString& name, const QString& user, int port = PgTestServer::port()) {
  DatabaseSettings settings;
  settings.driver = QStringLiteral("postgres");
  settings.host = PgTestServer::host();
  settings.port = port;
  settings.name = name;
  settings.user = user;
  return settings;
}

// Runs the action and returns the message of the EDatabaseError it throws. When nothing is thrown
// the test is marked as failed but goes on, with an empty text as the message. An exception of
// another type is not caught here and ends the test as a failure.
QString messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.message();
  }
  ADD_FAILURE() << "no EDatabaseError";
  return {};
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  // Keeps the pointer and not a copy of the name, so the name must outlive the object; the tests
  // pass a constant.
  ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
    // The old value has to be read before it is overwritten. It is stored only if the variable was
    // set, so that the destructor can tell an unset variable from one set to an empty value.
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    qputenv(name, value);
  }
  // Puts back the state found by the constructor, also when a failed assertion leaves the test
  // early. Without this a password of one test would reach the connections of the next.
  ~ScopedEnv() {
    if (old_) {
      qputenv(name_, *old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Without a value when the variable was not set before.
  std::optional<QByteArray> old_;
};

// The module must be open, because the query runs on its connection. The table name goes into the
// SQL text as it is, since a table cannot be a bound parameter. The alias N gives the count a
// field name to look up.
int countRows(TdtmDBGeral& module, const QString& table) {
  TADOIBQuery q;
  q.setDataModule(&module);
  q.SQL = QStringList{QStringLiteral("SELECT COUNT(*) AS N FROM ") + table};
  q.Open();
  return static_cast<int>(q.FieldByName(QStringLiteral("N")).AsInteger());
}

TEST(DataModuleSqlite, AMistypedPathIsAnErrorNamingItAndNothingIsCreated) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QString path;
    QString message;
  };
  const QString missingFile = dir.filePath(QStringLiteral("compras.sqlite"));
  const QString missingFolder = dir.filePath(QStringLiteral("usuario/dados/compras.sqlite"));
  const Case cases[] = {
      {"missing file", missingFile, QStringLiteral("O banco de dados %1 não existe.").arg(missingFile)},
      {"missing folder", missingFolder,
       QStringLiteral("A pasta %1 do banco de dados não existe (banco de dados %2).")
           .arg(dir.filePath(QStringLiteral("usuario/dados")), missingFolder)},
  };
  // Each case opens with a fresh module, but both share the folder, so the second check would also
  // find anything left by the first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TdtmDBGeral module;
    EXPECT_EQ(messageOf([&] { module.open(sqliteAt(c.path)); }), c.message);
    EXPECT_FALSE(module.isOpen());
    // SQLite by default creates a missing file when it opens one, so a mistyped path could quietly
    // become a new empty database. Hidden entries are listed too, so that a leftover under a
    // dotted name counts.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "nothing created: "
        << QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
  }
}

TEST(DataModuleSqlite, TheDemoToolsDatabaseOpensWithItsData) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("usuario/dados/compras.sqlite"));
  // The folders usuario/dados do not exist yet; creating the database has to make them as well.
  demo::createDemoDatabase(path);
  // The list must hold exactly one name, so a journal or a temporary file beside the database
  // fails the test.
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("usuario/dados"))).entryList(QDir::Files),
            QStringList{QStringLiteral("compras.sqlite")})
      << "nothing left of the building";
  TdtmDBGeral module;
  module.open(sqliteAt(path));
  EXPECT_TRUE(module.isOpen());
  EXPECT_EQ(module.dialect(), SqlDialect::Default);
  EXPECT_EQ(module.settings().path, path);
  EXPECT_EQ(countRows(module, QStringLiteral("FILIAL")), 5);
  QSqlDatabase db = module.adcGeral();
  EXPECT_EQ(schemaVersion(db), latestSchemaVersion());

  // NVLSTR and the foreign keys work on the client's own connection.
  TADOIBQuery q;
  q.setDataModule(&module);
  // SQLite has no NVLSTR of its own. A function added to SQLite belongs to the connection it was
  // registered on, so the one used while the demo database was built does not help here; the
  // module has to register it again.
  q.SQL = QStringList{QStringLiteral("SELECT NVLSTR(CDFILCENTCMP, CDFILIAL) AS C FROM FILIAL WHERE CDFILIAL = '0001'")};
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("C")).AsString(), u"0001");
  QSqlQuery orphan(db);
  // No supplier 'X' exists, so the insert breaks a foreign key. SQLite enforces foreign keys per
  // connection and this is not stored in the file, so the insert would pass if the module did not
  // switch them on. QSqlQuery reports the failure by returning false, without an exception.
  EXPECT_FALSE(orphan.exec(
      QStringLiteral("INSERT INTO PRAZOPGTFORN (CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO) VALUES ('X', 1, 1)")));
}

TEST(DataModuleSqlite, ExistingFileIsOpenedAsItIs) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("compras.sqlite"));
  demo::createDemoDatabase(path);
  {
    TdtmDBGeral module;
    module.open(sqliteAt(path));
    // Emptying one table marks the file: if the next open built the database again, the rows would
    // be back. The block closes this module before the second one opens the file.
    execSql(module.adcGeral(), QStringLiteral("DELETE FROM PRAZOPGTFORN"));
  }
  TdtmDBGeral module;
  module.open(sqliteAt(path));
  EXPECT_EQ(countRows(module, QStringLiteral("PRAZOPGTFORN")), 0) << "not created anew";
  EXPECT_EQ(countRows(module, QStringLiteral("FORNECEDOR")), 5);
}

TEST(DataModuleSqlite, FilesThatAreNoDatabaseOfThisSystem) {
  QTemporaryDir dir;
  // An empty file is no database: refused, and not made into one.
  const QString empty = dir.filePath(QStringLiteral("vazio.sqlite"));
  // The temporary QFile closes at the end of the statement and leaves a file of zero bytes.
  QFile(empty).open(QIODevice::WriteOnly);
  {
    TdtmDBGeral module;
    EXPECT_EQ(messageOf([&] { module.open(sqliteAt(empty)); }),
              QStringLiteral("O arquivo %1 está vazio: não é um banco de dados de compras.").arg(empty));
    EXPECT_FALSE(module.isOpen());
    // SQLite accepts a file of zero bytes as a new, empty database, so the refusal must come from
    // the module and before anything is written.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
  }
  // A database that this system did not create is used as it is.
  const QString foreign = dir.filePath(QStringLiteral("outro.sqlite"));
  {
    // The connection gets a name of its own so that it does not replace Qt's default connection.
    // The inner block ends the life of db before removeDatabase, because Qt warns about a
    // connection that is removed while a handle to it still exists.
    const QString name = QStringLiteral("sup.test.foreign");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(foreign);
      ASSERT_TRUE(db.open());
      execSql(db, QStringLiteral(
                      "CREATE TABLE FILIAL (CDFILIAL VARCHAR(4), NMFILIAL VARCHAR(30), CDFILCENTCMP VARCHAR(4))"));
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
  {
    TdtmDBGeral module;
    module.open(sqliteAt(foreign));
    // Opening must not add the version table to a database that came without one.
    EXPECT_FALSE(module.adcGeral().tables().contains(QStringLiteral("SCHEMAVERSION"), Qt::CaseInsensitive));
  }
  // A file that is not a database at all is refused and left untouched.
  const QString text = dir.filePath(QStringLiteral("notas.txt"));
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("isto nao e um banco de dados\n").repeated(200));
  }
  TdtmDBGeral module;
  // SQLite reads a file only at the first access, so opening the handle alone would not show that
  // this is plain text.
  const QString message = messageOf([&] { module.open(sqliteAt(text)); });
  EXPECT_TRUE(message.contains(text)) << message.toStdString();
  EXPECT_FALSE(module.isOpen());
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("isto nao e um banco de dados\n").repeated(200));
}

TEST(DataModuleSqlite, DemoDatabaseThatCannotBeCreatedLeavesNothing) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("arquivo"));
  QFile(blocker).open(QIODevice::WriteOnly);
  const QString path = blocker + QStringLiteral("/compras.sqlite");  // its folder is a file
  const QString message = messageOf([&] { demo::createDemoDatabase(path); });
  EXPECT_TRUE(message.contains(blocker)) << message.toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("arquivo")});

  TdtmDBGeral module;
  // The wording is left open here; messageOf already fails the test if open does not throw.
  EXPECT_FALSE(messageOf([&] { module.open(sqliteAt(path)); }).isEmpty());
  EXPECT_FALSE(module.isOpen());
}

TEST(DataModuleSqlite, DefaultDatabaseLivesInTheUsersDataFolder) {
  // Test mode moves the standard locations to separate test folders. It must be on before both
  // paths are computed, and it is switched off again because it holds for the whole process.
  // EXPECT_EQ does not leave the test, so the reset runs after a mismatch too.
  QStandardPaths::setTestModeEnabled(true);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  EXPECT_EQ(defaultDatabasePath(), folder + QStringLiteral("/compras.sqlite"));
  QStandardPaths::setTestModeEnabled(false);
}

TEST(DataModule, UnknownDriverIsRefused) {
  DatabaseSettings settings;
  settings.driver = QStringLiteral("oracle9");
  TdtmDBGeral module;
  EXPECT_TRUE(messageOf([&] { module.open(settings); }).contains(u"oracle9"));
  EXPECT_FALSE(module.isOpen());
}

TEST(DataModulePostgres, OpensTheDatabaseOfTheSettings) {
  const QString name = PgTestServer::createDatabase();
  TdtmDBGeral module;
  DatabaseSettings settings = postgresDatabase(name, PgTestServer::superuser());
  settings.driver = QStringLiteral("PostgreSQL");  // either spelling, any case
  module.open(settings);
  EXPECT_TRUE(module.isOpen());
  EXPECT_EQ(module.dialect(), SqlDialect::Default);
  QSqlDatabase db = module.adcGeral();
  EXPECT_EQ(db.driverName(), u"QPSQL");
  EXPECT_EQ(schemaVersion(db), 0) << "a PostgreSQL database is used as it is";
  module.close();
  EXPECT_FALSE(module.isOpen());
}

TEST(DataModulePostgres, FailuresNameTheDatabaseButNeverThePassword) {
  // The random part makes sure that a match in a message can only come from the password itself.
  const QByteArray secret = "s3nha-" + QUuid::createUuid().toByteArray(QUuid::Id128);
  ScopedEnv password(kDatabasePasswordVariable, secret);
  const QString name = PgTestServer::createDatabase();
  struct Case {
    const char* what;
    DatabaseSettings settings;
  };
  // Each case spoils one setting and keeps the others valid: the port, the database name or the
  // user. The message must still name the database and the host:port that were asked for.
  const Case cases[] = {
      {"no server at the port", postgresDatabase(name, PgTestServer::superuser(), 1)},
      {"no such database", postgresDatabase(QStringLiteral("banco_que_nao_existe"), PgTestServer::superuser())},
      {"no such user", postgresDatabase(name, QStringLiteral("ninguem"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TdtmDBGeral module;
    const QString message = messageOf([&] { module.open(c.settings); });
    EXPECT_TRUE(message.contains(c.settings.name)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("%1:%2").arg(c.settings.host).arg(c.settings.port)))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QString::fromLatin1(secret))) << message.toStdString();
    EXPECT_FALSE(module.isOpen());
  }
}

TEST(DataModulePostgres, PasswordComesFromTheEnvironment) {
  const QString name = PgTestServer::createDatabase();
  // Roles belong to the whole PostgreSQL server and not to one database, so the name needs a
  // random part to avoid a clash with another run. It has 3 + 12 = 15 characters, lower-case
  // letters, digits and an underscore, and so needs no quotes in the SQL.
  const QString role = QStringLiteral("pw_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
  const QByteArray secret = "senha-" + QUuid::createUuid().toByteArray(QUuid::Id128);
  PgTestServer::runAsSuperuser(
      {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE pw_users").arg(role, QString::fromLatin1(secret))});

  {
    // The wrong password comes first: if the server let this role in without checking, the success
    // in the next block would prove nothing. The end of the block restores the variable before the
    // right password is set.
    ScopedEnv password(kDatabasePasswordVariable, "senha-errada");
    TdtmDBGeral module;
    const QString message = messageOf([&] { module.open(postgresDatabase(name, role)); });
    EXPECT_TRUE(message.contains(role)) << message.toStdString();
    EXPECT_FALSE(message.contains(u"senha-errada")) << message.toStdString();
  }
  {
    ScopedEnv password(kDatabasePasswordVariable, secret);
    TdtmDBGeral module;
    EXPECT_NO_THROW(module.open(postgresDatabase(name, role)));
    EXPECT_TRUE(module.isOpen());
    EXPECT_TRUE(module.adcGeral().password().isEmpty()) << "not kept after the session opened";
  }
}

}  // namespace
}  // namespace sup::test
