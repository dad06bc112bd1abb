#pragma once
// The cells of one sheet record: numbers, RK and MULRK numbers, shared and inline strings,
// booleans, errors and formulas with the result that Excel cached for them.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/xls/BiffRecordTypes.h"
#include "platform/workbook/xls/BiffText.h"
#include "platform/workbook/xls/ReaderLimits.h"
#include "platform/workbook/xls/RecordStream.h"
#include "platform/workbook/xls/WorkbookGlobals.h"
#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

/// True for the records that hold cells with a value and start with their row number.
/// BLANK and MULBLANK (formatting only) are not among them: they store no value.
inline bool isValueCellRecord(std::uint16_t type) {
  switch (type) {
    case record::Number:
    case record::Rk:
    case record::MulRk:
    case record::LabelSst:
    case record::Label:
    case record::RString:
    case record::BoolErr:
    case record::Formula:
      return true;
    default:
      return false;
  }
}

/// The number of an RK value: a 30-bit integer or the upper 30 bits of a double,
/// optionally divided by 100.
double rkNumber(std::uint32_t rk);

/// The text Excel shows for an error code of a BOOLERR or FORMULA record; throws Error for
/// a code that Excel does not have.
std::string_view errorText(std::uint8_t code);

/// A cell as a decoder hands it over. stable: the text stays valid for the reader's life
/// (a shared string or an error text); otherwise it is valid during the call only.
struct DecodedCell {
  std::uint32_t row = 0;
  std::uint16_t column = 0;
  Cell cell;
  bool stable = true;
};

/// Turns sheet records into cells. A formula whose result is text gets its text from the
/// STRING record after it; until then it is an empty text.
class CellDecoder {
 public:
  CellDecoder(const WorkbookGlobals& globals, RecordStream& records);

  /// Decodes a record of a type that isValueCellRecord accepts, or a STRING record, and
  /// calls sink(const DecodedCell&) for each of its cells. Throws Error for a cell past the
  /// sheet's columns, a shared string that does not exist, or a record too short.
  template <class Sink>
  void decode(const Record& r, Sink&& sink);

  /// Forgets a formula still waiting for its STRING record (after a rewind).
  void reset() { pendingFormula_ = false; }

 private:
  DecodedCell start(std::span<const std::uint8_t> data, std::size_t minimum);
  void text(const Record& r, std::size_t offset, std::string& out);

  const WorkbookGlobals& globals_;
  RecordStream& records_;
  CodePage codePage_;
  std::string scratch_;
  std::string bytes_;
  bool pendingFormula_ = false;
  DecodedCell formula_;
};

inline std::uint16_t u16At(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t u32At(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline DecodedCell CellDecoder::start(std::span<const std::uint8_t> data, std::size_t minimum) {
  if (data.size() < minimum) throwDamaged(Damage::BadRecord);
  DecodedCell c;
  c.row = u16At(data.data());
  c.column = u16At(data.data() + 2);
  if (c.column >= kMaxColumns) throwDamaged(Damage::CellOutOfRange);
  return c;
}

template <class Sink>
void CellDecoder::decode(const Record& r, Sink&& sink) {
  if (r.type == record::String) {
    if (!pendingFormula_) return;
    pendingFormula_ = false;
    scratch_.clear();
    text(r, 0, scratch_);
    formula_.cell.text = scratch_;
    formula_.stable = false;
    sink(static_cast<const DecodedCell&>(formula_));
    return;
  }
  pendingFormula_ = false;
  const std::uint8_t* p = r.data.data();
  switch (r.type) {
    case record::Number: {
      DecodedCell c = start(r.data, 14);
      c.cell.kind = Cell::Kind::Number;
      std::memcpy(&c.cell.number, p + 6, 8);
      c.cell.dateFormat = globals_.isDateXf(u16At(p + 4));
      sink(static_cast<const DecodedCell&>(c));
      break;
    }
    case record::Rk: {
      DecodedCell c = start(r.data, 10);
      c.cell.kind = Cell::Kind::Number;
      c.cell.number = rkNumber(u32At(p + 6));
      c.cell.dateFormat = globals_.isDateXf(u16At(p + 4));
      sink(static_cast<const DecodedCell&>(c));
      break;
    }
    case record::MulRk: {
      DecodedCell c = start(r.data, 6);
      const std::size_t count = (r.data.size() - 6) / 6;
      if (c.column + count > kMaxColumns) throwDamaged(Damage::CellOutOfRange);
      c.cell.kind = Cell::Kind::Number;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = p + 4 + 6 * i;
        c.cell.number = rkNumber(u32At(entry + 2));
        c.cell.dateFormat = globals_.isDateXf(u16At(entry));
        sink(static_cast<const DecodedCell&>(c));
        ++c.column;
      }
      break;
    }
    case record::LabelSst: {
      DecodedCell c = start(r.data, 10);
      c.cell.kind = Cell::Kind::Text;
      c.cell.text = globals_.strings.at(u32At(p + 6));
      sink(static_cast<const DecodedCell&>(c));
      break;
    }
    case record::Label:
    case record::RString: {
      DecodedCell c = start(r.data, 6);
      scratch_.clear();
      text(r, 6, scratch_);
      c.cell.kind = Cell::Kind::Text;
      c.cell.text = scratch_;
      c.stable = false;
      sink(static_cast<const DecodedCell&>(c));
      break;
    }
    case record::BoolErr: {
      DecodedCell c = start(r.data, 8);
      if (p[7] != 0) {
        c.cell.kind = Cell::Kind::Error;
        c.cell.text = errorText(p[6]);
      } else {
        c.cell.kind = Cell::Kind::Boolean;
        c.cell.number = p[6] != 0 ? 1 : 0;
      }
      sink(static_cast<const DecodedCell&>(c));
      break;
    }
    case record::Formula: {
      DecodedCell c = start(r.data, 14);
      const std::uint8_t* result = p + 6;
      if (u16At(result + 6) != 0xFFFF) {
        c.cell.kind = Cell::Kind::Number;
        std::memcpy(&c.cell.number, result, 8);
        c.cell.dateFormat = globals_.isDateXf(u16At(p + 4));
      } else {
        switch (result[0]) {
          case 0:  // text, in the STRING record that follows
            c.cell.kind = Cell::Kind::Text;
            pendingFormula_ = true;
            formula_ = c;
            break;
          case 1:
            c.cell.kind = Cell::Kind::Boolean;
            c.cell.number = result[2] != 0 ? 1 : 0;
            break;
          case 2:
            c.cell.kind = Cell::Kind::Error;
            c.cell.text = errorText(result[2]);
            break;
          case 3:  // the empty text
            c.cell.kind = Cell::Kind::Text;
            break;
          default:
            throwDamaged(Damage::BadRecord);
        }
      }
      sink(static_cast<const DecodedCell&>(c));
      break;
    }
    default:
      break;
  }
}

}  // namespace workbook::xls
