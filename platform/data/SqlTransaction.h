/*
 * Ties a transaction to a scope: the constructor begins it or throws, and leaving the scope
 * without a successful commit(), by return or exception, rolls it back.
 */
#pragma once
// A transaction on a Qt SQL connection that rolls back unless it is committed.

#include <QSqlDatabase>
#include <QSqlError>

#include "platform/core/Exceptions.h"
#include "platform/data/SqlScript.h"
#include "platform/text/UserTexts.h"

namespace sup {

class SqlTransaction {
 public:
  explicit SqlTransaction(QSqlDatabase& db) : db_(db) {
    if (!db_.transaction()) {
      throw EDatabaseError(sup::userText("banco.naoPossivelIniciarTransacao").arg(sqlErrorText(db_.lastError())));
    }
  }
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  ~SqlTransaction() {
    if (open_) db_.rollback();
  }

  void commit() {
    if (!db_.commit()) {
      throw EDatabaseError(sup::userText("banco.naoPossivelConcluirTransacao").arg(sqlErrorText(db_.lastError())));
    }
    // Reached only after a successful commit; when commit() throws, the destructor still rolls
    // back.
    open_ = false;
  }

 private:
  // A reference, so the connection object must outlive this one.
  QSqlDatabase& db_;
  bool open_ = true;
};

}  // namespace sup
