/*
 * Turns raw fields of cell records into values: rkNumber and errorText each map a single field,
 * while CellDecoder::text appends a string that may run on into the records that follow.
 */
#include "platform/workbook/xls/SheetCells.h"

namespace workbook::xls {

double rkNumber(std::uint32_t rk) {
  double value = 0;
  if ((rk & 0x02) != 0) {
    // The signed shift drops the two flag bits and keeps the sign: 0xFFFFFFFA gives -2.
    value = double(std::int32_t(rk) >> 2);
  } else {
    const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  // With both flags set, 0x0000C0E7 is the integer 12345 and gives 123.45.
  return (rk & 0x01) != 0 ? value / 100 : value;
}

std::string_view errorText(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    case 0x2B:
      return "#GETTING_DATA";
    default:
      throwDamaged(Damage::BadRecord);
  }
}

CellDecoder::CellDecoder(const WorkbookGlobals& globals, RecordStream& records)
    : globals_(globals), records_(records), codePage_(globals.codePage) {}

void CellDecoder::text(const Record& r, std::size_t offset, std::string& out) {
  // A long text goes on in CONTINUE records; reading them moves the stream on, so nothing
  // of r is used after this call.
  ByteCursor in(r.data, records_, kMaxTextRecordStored, Damage::TextTooLarge);
  // Passes the row, column and XF of a label; a STRING record has offset 0.
  in.skip(offset);
  if (globals_.biff8) {
    readUnicodeString(in, true, out);
  } else {
    bytes_.clear();
    in.bytes(in.u16(), bytes_);
    codePage_.append(out, bytes_);
  }
}

}  // namespace workbook::xls
