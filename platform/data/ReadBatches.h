#pragma once
// Runs a long series of look-ups on a SQLite connection in short read transactions.
//
// A statement that runs alone on SQLite takes the file's shared lock, looks for a hot
// journal, reads the change counter and drops the lock again: eight system calls around
// every look-up. Inside a read transaction that is paid once. The lock is shared with the
// application server, which writes to the same file (rollback journal: a reader holding
// the lock keeps a writer from committing), so a batch is closed after a bounded number
// of look-ups, and whoever shows a message box closes the open batch first (end()).
//
// On other databases, or when the connection is already inside a transaction, it does
// nothing. The look-ups themselves are unchanged: read-only statements see the same rows.

#include <QSqlDatabase>

namespace sup {

class TdtmDBGeral;

class ReadBatches {
 public:
  /// Look-ups per read transaction: a few milliseconds of work on this machine.
  static constexpr int kLookUpsPerBatch = 256;

  /// On the connection of module (null: no batching).
  explicit ReadBatches(TdtmDBGeral* module);
  ~ReadBatches() { end(); }
  ReadBatches(const ReadBatches&) = delete;
  ReadBatches& operator=(const ReadBatches&) = delete;

  /// Called before each look-up: opens a batch, or starts the next one when the current
  /// one is full.
  void beforeLookUp();
  /// Closes the open batch, if any; the next beforeLookUp() opens a new one.
  void end();

  bool batchOpen() const { return open_; }

 private:
  QSqlDatabase db_;
  bool enabled_ = false;
  bool open_ = false;
  int count_ = 0;
};

}  // namespace sup
