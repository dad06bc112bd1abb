#pragma once
// The data module: the one database connection of the client, shared by every screen.
//
// The host creates one TdtmDBGeral, opens it from its settings and makes it reachable
// as dtmDBGeral; queries (TADOIBQuery) run on it unless they are given another one.

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "platform/data/SqlDialect.h"
#include "platform/settings/ClientSettings.h"

namespace sup {

class TdtmDBGeral : public QObject {
  Q_OBJECT

 public:
  explicit TdtmDBGeral(QObject* parent = nullptr);
  ~TdtmDBGeral() override;
  TdtmDBGeral(const TdtmDBGeral&) = delete;
  TdtmDBGeral& operator=(const TdtmDBGeral&) = delete;

  /// Opens the connection, closing an open one first. driver "sqlite": the file at path
  /// (empty: defaultDatabasePath()), which must exist: a missing file or folder is an error
  /// naming the path (nothing is created); a database of this system at an older version is
  /// upgraded in place, and an empty file or a database of another system is refused or used
  /// as it is (see openSqlite). driver "postgres" (or "postgresql"): the
  /// database name on host:port as user, with the password from SUP_DB_PASSWORD (none
  /// when it is not set); it is used as it is.
  /// Raises EDatabaseError, whose message names the database and never the password.
  void open(const DatabaseSettings& settings);

  /// Closes the connection; queries on it lose their results and prepared statements.
  void close();

  bool isOpen() const;

  /// The connection (invalid until open). The three names are those the screens know:
  /// adcGeral the connection, dtbGeral the database, ibtGeral its transaction; here all
  /// three are the same Qt connection.
  QSqlDatabase adcGeral() const { return connection_; }
  QSqlDatabase dtbGeral() const { return connection_; }
  QSqlDatabase ibtGeral() const { return connection_; }

  /// The dialect of the open connection, told by its driver.
  SqlDialect dialect() const;

  /// What open was given, with the SQLite path filled in (no password is part of it).
  const DatabaseSettings& settings() const { return settings_; }

 signals:
  /// Sent before the connection closes (by close, open or destruction).
  void aboutToClose();

 private:
  void openSqlite(const QString& path);
  void openPostgres();

  DatabaseSettings settings_;
  QString connectionName_;
  QSqlDatabase connection_;
};

/// The name of the environment variable that holds the PostgreSQL password.
inline constexpr const char* kDatabasePasswordVariable = "SUP_DB_PASSWORD";

/// The database as messages name it: the SQLite file, or "name em host:port (usuário user)".
QString describeDatabase(const DatabaseSettings& settings);

/// The process-wide data module, set by the host (null until then); it names the client
/// context's data module (ClientContext::database).
extern TdtmDBGeral*& dtmDBGeral;

/// Where the embedded database lives by default: compras.sqlite in the user's
/// application data folder (QStandardPaths::AppDataLocation).
QString defaultDatabasePath();

}  // namespace sup
