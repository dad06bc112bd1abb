#include "platform/workbook/xls/SharedStrings.h"

#include "platform/workbook/xls/BiffText.h"
#include "platform/workbook/xls/ReaderLimits.h"
#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

void SharedStrings::read(const Record& sst, RecordStream& records) {
  text_.clear();
  ends_.clear();
  ByteCursor in(sst.data, records, kMaxSharedStringsStored, Damage::SharedStringsTooLarge);
  in.skip(4);  // total count of references to the table
  const std::uint32_t unique = in.u32();
  // The count stored is only a bound: the strings present decide (never sized from it).
  while (ends_.size() < unique && !in.atEnd()) {
    if (ends_.size() >= kMaxSharedStringsCount) throwDamaged(Damage::SharedStringsTooLarge);
    readUnicodeString(in, true, text_);
    if (text_.size() > kMaxSharedStringsText) throwDamaged(Damage::SharedStringsTooLarge);
    ends_.push_back(std::uint32_t(text_.size()));
  }
  text_.shrink_to_fit();
  ends_.shrink_to_fit();
}

void SharedStrings::throwBadIndex() { throwDamaged(Damage::SharedStringIndex); }

}  // namespace workbook::xls
