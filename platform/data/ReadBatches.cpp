#include "platform/data/ReadBatches.h"

#include "platform/data/DBGeral.h"

namespace sup {

ReadBatches::ReadBatches(TdtmDBGeral* module) {
  if (module == nullptr || !module->isOpen()) return;
  db_ = module->adcGeral();
  enabled_ = db_.driverName() == u"QSQLITE";
}

void ReadBatches::beforeLookUp() {
  if (!enabled_) return;
  if (open_ && count_ >= kLookUpsPerBatch) end();
  if (!open_) {
    // Fails when the connection is already in a transaction of someone else's: the
    // look-ups then run inside that one, as they would without batches.
    open_ = db_.transaction();
    if (!open_) {
      enabled_ = false;
      return;
    }
    count_ = 0;
  }
  ++count_;
}

void ReadBatches::end() {
  if (!open_) return;
  open_ = false;
  // Nothing was written: a commit that fails leaves nothing to keep.
  if (!db_.commit()) db_.rollback();
}

}  // namespace sup
