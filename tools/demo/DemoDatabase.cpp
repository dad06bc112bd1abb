#include "tools/demo/DemoDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>
#include <atomic>
#include <functional>

#include "platform/core/Exceptions.h"
#include "platform/data/DatabaseSchema.h"
#include "platform/data/SqlScript.h"
#include "platform/data/SqlTransaction.h"
#include "platform/text/UserTexts.h"

// The demo script travels as a resource of this library (a static one: its registration must
// be asked for by name, from outside any namespace).
static void initialiseDemoResources() { Q_INIT_RESOURCE(demo_data); }

namespace demo {
namespace {

QString uniqueConnectionName() {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("sup.demoDatabase.%1").arg(++counter);
}

// Builds the database under a name of its own and renames it into place when complete, so
// that a failure leaves no half-made file at path.
void buildAt(const QString& path, const std::function<void(QSqlDatabase&)>& fill) {
  using sup::EDatabaseError;
  const QFileInfo target(path);
  if (target.exists()) {
    throw EDatabaseError(sup::userText("demonstracao.jaExisteArquivo").arg(path));
  }
  const QString folder = target.absolutePath();
  if (!QDir().mkpath(folder)) {
    throw EDatabaseError(sup::userText("demonstracao.naoPossivelCriarPastaBanco").arg(folder));
  }
  const QString building =
      QStringLiteral("%1.%2.new").arg(target.absoluteFilePath(), QUuid::createUuid().toString(QUuid::Id128));
  const QString connectionName = uniqueConnectionName();
  QString failure;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(building);
    try {
      if (!db.open()) throw EDatabaseError(sup::sqlErrorText(db.lastError()));
      fill(db);
    } catch (const EDatabaseError& e) {
      failure = e.message();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName);

  if (failure.isEmpty() && !QFile::rename(building, path)) {
    failure = sup::userText("demonstracao.arquivoNaoPodeReceber");
  }
  QFile::remove(building);  // gone already after a successful rename
  QFile::remove(building + QStringLiteral("-journal"));
  if (!failure.isEmpty()) {
    throw EDatabaseError(sup::userText("demonstracao.naoPossivelCriarBanco").arg(path, failure));
  }
}

}  // namespace

void loadDemoData(QSqlDatabase& db) {
  initialiseDemoResources();
  sup::SqlTransaction transaction(db);
  sup::runSqlScript(db, sup::embeddedSqlScript(QStringLiteral(":/demo/demo.sql")), QStringLiteral("demo.sql"));
  transaction.commit();
}

void createDemoDatabase(const QString& path) {
  if (QFileInfo::exists(path)) return;
  buildAt(path, [](QSqlDatabase& db) {
    sup::upgradeSchema(db);
    loadDemoData(db);
  });
}

void createEmptyDatabase(const QString& path) {
  buildAt(path, [](QSqlDatabase& db) { sup::upgradeSchema(db); });
}

}  // namespace demo
