/*
 * Decides once, in the constructor, whether a query can run directly on SQLite's C interface, and
 * then answers look-ups with one prepared statement. Each early return leaves connection_ null,
 * which is how a query that does not fit is reported. A look-up binds, steps once, copies the
 * result out and resets, in that order, since the column text belongs to the statement.
 */
#include "platform/data/SqliteLookUp.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>

#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/text/UserTexts.h"

namespace sup {

SqliteLookUp::SqliteLookUp(const TADOIBQuery& query)
    : name_(query.objectName().isEmpty() ? QStringLiteral("TADOIBQuery") : query.objectName()) {
  TdtmDBGeral* module = query.dataModule();
  if (module == nullptr || !module->isOpen()) return;
  const QSqlDatabase db = module->adcGeral();
  if (db.driverName() != u"QSQLITE" || db.driver() == nullptr) return;
  const QVariant handle = db.driver()->handle();
  // The variant holds the driver's own pointer type; the type name is checked before the cast
  // because the cast itself checks nothing.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return;
  sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
  if (connection == nullptr) return;
  text_ = query.StatementFor(module->dialect()).toUtf8();
  // SQLite takes the ":NAME" placeholders as they are; a text of any other shape stays with
  // the component.
  sqlite3_stmt* probe = nullptr;
  if (sqlite3_prepare_v2(connection, text_.constData(), static_cast<int>(text_.size()), &probe, nullptr) != SQLITE_OK) {
    sqlite3_finalize(probe);
    return;
  }
  const bool oneParameter = probe != nullptr && sqlite3_bind_parameter_count(probe) == 1;
  if (oneParameter) {
    // The probe is kept as the working statement, so the first look-up need not prepare again.
    statement_ = probe;
    connection_ = connection;
  } else {
    sqlite3_finalize(probe);
  }
}

// Leaves connection_ and text_ in place, which lets firstColumn() prepare again. Finalizing a null
// statement does nothing, so repeated calls are harmless.
void SqliteLookUp::release() {
  sqlite3_finalize(statement_);
  statement_ = nullptr;
}

void SqliteLookUp::fail(const QString& what) const {
  throw EDatabaseError(userText("banco.erroConsulta", {name_, what}));
}

std::optional<QString> SqliteLookUp::firstColumn(const QString& value) {
  if (connection_ == nullptr) fail(userText("banco.consultaNaoRodaNoSqlite"));
  if (statement_ == nullptr && sqlite3_prepare_v3(connection_, text_.constData(), static_cast<int>(text_.size()),
                                                  SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
    const QByteArray message = sqlite3_errmsg(connection_);
    release();
    fail(QString::fromUtf8(message));
  }
  // A null text is bound as the empty text, as the component binds it.
  const QByteArray bytes = value.toUtf8();
  // SQLITE_STATIC makes SQLite read bytes without copying it; bytes must therefore live until the
  // bindings are cleared below.
  sqlite3_bind_text(statement_, 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  const int step = sqlite3_step(statement_);
  // The message is copied before the reset, which can change the connection's error state.
  const QByteArray failure =
      step == SQLITE_ROW || step == SQLITE_DONE ? QByteArray() : QByteArray(sqlite3_errmsg(connection_));
  std::optional<QString> found;
  if (step == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, 0));
    // A NULL column still gives a value, an empty text; only a missing row leaves found without
    // one.
    found = text == nullptr ? QString() : QString::fromUtf8(text, sqlite3_column_bytes(statement_, 0));
  }
  // Reset at once: a statement left on a row would keep the file's shared lock.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  if (!failure.isNull()) fail(QString::fromUtf8(failure));
  return found;
}

}  // namespace sup
