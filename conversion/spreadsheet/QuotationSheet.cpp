/*
 * Copies the wanted columns of an opened query into compact storage, then answers every question
 * about a cell from that copy. The read goes row by row: each row records a run of entries in one
 * shared cell list, and texts go into separate blocks that the entries point to. The accessors
 * rebuild a workbook cell from its entry and hand it to the same conversion helpers whatever the
 * type asked for. A row passed to them must come from the same sheet, since it holds only
 * positions.
 */
#include "conversion/spreadsheet/QuotationSheet.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/text/UserTexts.h"
#include "platform/workbook/WorkbookQuery.h"

namespace sup03300 {

QuotationSheet QuotationSheet::read(sup::TWorkbookQuery& opened) {
  QuotationSheet sheet;
  sheet.date1904_ = opened.Date1904();
  std::array<std::optional<sup::TWorkbookField>, kColumnCount> fields;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    // Each column is looked up once; a missing one stays nullopt and is skipped in every row.
    fields[c] = opened.FindField(QLatin1String(kColumns[c].name));
    sheet.present_[c] = fields[c].has_value();
    if (fields[c]) sheet.names_[c] = fields[c]->FieldName();
  }
  for (bool first = true; !opened.Eof(); first = false) {
    HeldRow row;
    row.sheetRow = opened.SheetRow();
    // The row's cells are the next ones pushed, so start and count are enough to find them. A row
    // that is dropped pushed none and leaves no gap.
    row.firstCell = static_cast<std::uint32_t>(sheet.cells_.size());
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      if (!fields[c]) continue;
      const workbook::Cell& cell = fields[c]->StoredCell();
      if (cell.kind == workbook::Cell::Kind::Empty) continue;
      HeldCell held{};
      held.kind = cell.kind;
      held.dateFormat = cell.dateFormat;
      held.column = static_cast<std::uint8_t>(c);
      // The kind decides which union member is set, and readers must test it the same way.
      if (cell.kind == workbook::Cell::Kind::Text || cell.kind == workbook::Cell::Kind::Error) {
        sheet.holdText(held, cell.text);
      } else {
        held.number = cell.number;
      }
      sheet.cells_.push_back(held);
      ++row.cellCount;
    }
    // A later row that holds nothing the conversion reads gives neither item nor note.
    if (first || row.cellCount > 0) sheet.rows_.push_back(row);
    try {
      // Only the step to the next row is guarded: the rows already held stay usable, while the
      // text limit raised by holdText still reaches the caller.
      opened.Next();
    } catch (const sup::EInOutError& e) {
      sheet.readFailure_ = e.message();
      break;
    }
  }
  opened.Close();
  return sheet;
}

namespace {
constexpr std::size_t kTextBlock = std::size_t{1} << 20;
}

void QuotationSheet::holdText(HeldCell& held, std::string_view text) {
  heldTextBytes_ += text.size();
  if (heldTextBytes_ > kMaxHeldTextBytes) {
    throw sup::EInOutError(sup::userText("planilha.textoDemais", {QString::number(kMaxHeldTextBytes >> 20)}));
  }
  held.textSize = static_cast<std::uint32_t>(text.size());
  if (textBlocks_.empty() || blockUsed_ + text.size() > blockSize_) {
    // A text longer than a block has a block of its own.
    blockSize_ = std::max(kTextBlock, text.size());
    textBlocks_.push_back(std::make_unique<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  std::copy(text.begin(), text.end(), textBlocks_.back().get() + blockUsed_);
  // Text at offset 100 of the third block gives 2 << 32 | 100. The limit on all text keeps offset
  // and size within 32 bits.
  held.textOffset = (static_cast<std::uint64_t>(textBlocks_.size() - 1) << 32) | blockUsed_;
  blockUsed_ += text.size();
}

// The view stays good as more blocks are added: the vector moves its pointers, not the characters.
std::string_view QuotationSheet::heldText(const HeldCell& held) const {
  const char* block = textBlocks_[static_cast<std::size_t>(held.textOffset >> 32)].get();
  return std::string_view(block + (held.textOffset & 0xFFFFFFFFu), held.textSize);
}

// Searches the row's few held cells; a column not among them gives the default cell.
workbook::Cell QuotationSheet::cell(const HeldRow& row, Column c) const {
  workbook::Cell found;
  for (std::uint32_t i = row.firstCell; i < row.firstCell + row.cellCount; ++i) {
    const HeldCell& held = cells_[i];
    if (held.column != static_cast<std::uint8_t>(c)) continue;
    found.kind = held.kind;
    found.dateFormat = held.dateFormat;
    if (held.kind == workbook::Cell::Kind::Text || held.kind == workbook::Cell::Kind::Error) {
      found.text = heldText(held);
    } else {
      found.number = held.number;
    }
    break;
  }
  return found;
}

// The date system goes along because the same serial number means another day in a 1904 workbook.
QString QuotationSheet::text(const HeldRow& row, Column c) const {
  return sup::workbookcell::text(cell(row, c), date1904_);
}

std::optional<QDateTime> QuotationSheet::dateTime(const HeldRow& row, Column c) const {
  return sup::workbookcell::dateTime(cell(row, c), date1904_);
}

std::optional<double> QuotationSheet::number(const HeldRow& row, Column c) const {
  return sup::workbookcell::number(cell(row, c));
}

QString QuotationSheet::notConverted(const HeldRow& row, Column c, sup::workbookcell::Expected expected) const {
  return sup::workbookcell::notConvertedText(cell(row, c), date1904_, fieldName(c), row.sheetRow, expected);
}

}  // namespace sup03300
