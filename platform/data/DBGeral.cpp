#include "platform/data/DBGeral.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <atomic>

#include "platform/core/Exceptions.h"
#include "platform/data/DatabaseSchema.h"
#include "platform/data/SqlScript.h"
#include "platform/settings/ClientContext.h"
#include "platform/text/UserTexts.h"

namespace sup {

// A reference bound to the client context's slot: assigning through this name changes the pointer
// held there.
TdtmDBGeral*& dtmDBGeral = clientContext().database;

namespace {

// Qt registers connections by name, and adding one under a name in use replaces the earlier one.
// The counter keeps modules apart: the first suffix is ".1", the next ".2".
QString uniqueConnectionName(QLatin1StringView prefix) {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("%1.%2").arg(prefix).arg(++counter);
}

// A driver's message could in principle quote what it was given; the password never
// leaves this file.
QString withoutSecret(QString message, const QString& secret) {
  // Replacing an empty string would insert the asterisks between all characters, so a connection
  // without a password skips this.
  if (!secret.isEmpty()) message.replace(secret, QStringLiteral("***"));
  return message;
}

void requireDriver(const QString& driver) {
  if (!QSqlDatabase::isDriverAvailable(driver)) {
    throw EDatabaseError(sup::userText("banco.driverQtSqlNao").arg(driver));
  }
}

// A statement that must run on a file for it to be a database at all; the file is named when
// it does not.
void execOrThrow(QSqlDatabase& db, const QString& statement, const QString& path) {
  QSqlQuery query(db);
  if (!query.exec(statement)) {
    const QString notUsable = sup::userText("banco.arquivoNaoBancoDados").arg(path);
    throw EDatabaseError(QStringLiteral("%1: %2").arg(notUsable, sqlErrorText(query.lastError())));
  }
}

}  // namespace

TdtmDBGeral::TdtmDBGeral(QObject* parent)
    : QObject(parent), connectionName_(uniqueConnectionName(QLatin1StringView("sup.dtmDBGeral"))) {}

TdtmDBGeral::~TdtmDBGeral() { close(); }

bool TdtmDBGeral::isOpen() const { return connection_.isValid() && connection_.isOpen(); }

// Without a connection the driver name is empty, which maps to SqlDialect::Default.
SqlDialect TdtmDBGeral::dialect() const { return sqlDialectForDriver(connection_.driverName()); }

void TdtmDBGeral::close() {
  if (!connection_.isValid()) return;
  // Listeners are told while the connection still exists, so that they can release their
  // statements first.
  emit aboutToClose();
  connection_.close();
  // The member must give up its handle before removeDatabase, or Qt warns that the connection is
  // still in use.
  connection_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connectionName_);
}

void TdtmDBGeral::open(const DatabaseSettings& settings) {
  close();
  settings_ = settings;
  settings_.driver = settings.driver.trimmed().toLower();
  try {
    if (settings_.driver == u"sqlite") {
      if (settings_.path.isEmpty()) settings_.path = defaultDatabasePath();
      openSqlite(settings_.path);
    } else if (settings_.driver == u"postgres" || settings_.driver == u"postgresql") {
      openPostgres();
    } else {
      throw EDatabaseError(sup::userText("banco.tipoDesconhecido").arg(settings.driver));
    }
  } catch (...) {
    close();
    throw;
  }
}

void TdtmDBGeral::openSqlite(const QString& path) {
  requireDriver(QStringLiteral("QSQLITE"));
  // SQLite would create a missing file; a mistyped path must not become an empty database.
  const QFileInfo file(path);
  if (!file.exists()) {
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
      throw EDatabaseError(userText("banco.pastaNaoExiste", {QDir::toNativeSeparators(folder.filePath()), path}));
    }
    throw EDatabaseError(userText("banco.naoExiste", {path}));
  }
  if (!file.isFile()) throw EDatabaseError(sup::userText("banco.naoArquivoBancoDados").arg(path));

  connection_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
  connection_.setDatabaseName(path);
  connection_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!connection_.open()) {
    throw EDatabaseError(sup::userText("banco.naoPossivelAbrirBanco").arg(path, sqlErrorText(connection_.lastError())));
  }
  // SQLite opens any file lazily; reading its catalogue tells a database from other files.
  execOrThrow(connection_, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), path);
  execOrThrow(connection_, QStringLiteral("PRAGMA foreign_keys = ON"), path);
  registerSqlFunctions(connection_);

  // A database of this system is brought to the current version; one that this system
  // did not create (tables but no SCHEMAVERSION) is used as it is; an empty file is no
  // database at all, and the client does not make one of it.
  if (connection_.tables().isEmpty()) {
    throw EDatabaseError(userText("banco.vazio", {path}));
  }
  try {
    const int version = schemaVersion(connection_);
    if (version > 0 && version < latestSchemaVersion()) upgradeSchema(connection_);
  } catch (const EDatabaseError& e) {
    throw EDatabaseError(sup::userText("banco.naoPossivelAtualizarBanco").arg(path, e.message()));
  }
}

void TdtmDBGeral::openPostgres() {
  requireDriver(QStringLiteral("QPSQL"));
  const QString password = qEnvironmentVariable(kDatabasePasswordVariable);
  connection_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
  connection_.setHostName(settings_.host);
  connection_.setPort(settings_.port);
  connection_.setDatabaseName(settings_.name);
  connection_.setUserName(settings_.user);
  connection_.setPassword(password);
  connection_.setConnectOptions(QStringLiteral("connect_timeout=10"));
  const bool opened = connection_.open();
  connection_.setPassword(QString());  // not kept once the session exists
  if (!opened) {
    throw EDatabaseError(
        sup::userText("banco.naoPossivelConectarBanco")
            .arg(describeDatabase(settings_), withoutSecret(sqlErrorText(connection_.lastError()), password)));
  }
}

QString describeDatabase(const DatabaseSettings& settings) {
  const QString driver = settings.driver.trimmed().toLower();
  if (driver == u"sqlite") return settings.path.isEmpty() ? defaultDatabasePath() : settings.path;
  return sup::userText("banco.servidorDoBanco").arg(settings.name, settings.host).arg(settings.port).arg(settings.user);
}

QString defaultDatabasePath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("compras.sqlite"));
}

}  // namespace sup
