/*
 * Turns the XML of one worksheet into rows, one for each call of next. next finds <sheetData> and
 * hands each <row> to readRow, which calls readCell for each <c>; each of these consumes its
 * element up to the end tag, so the next end token seen belongs to the caller's element. Texts
 * that are not shared strings gather in rowText_ and are tied to their cells only when the row is
 * complete. Those views hold until the next row is read, while shared strings point into the table
 * of the workbook state.
 */
#include "platform/workbook/xlsx/XlsxSheetReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/workbook/common/DateSerial.h"
#include "platform/workbook/xlsx/CellReference.h"
#include "platform/workbook/xlsx/Limits.h"
#include "platform/workbook/xlsx/XlsxErrors.h"

namespace workbook::xlsx {
namespace {

using Token = XmlScanner::Token;

std::string_view trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  // Only the two ends need a look to know that there is nothing to trim.
  if (text.empty() || (!blank(text.front()) && !blank(text.back()))) return text;  // as nearly always
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// std::from_chars takes no leading plus sign, so it is removed first. It does accept "inf" and
// "nan", which the isfinite test turns away.
bool parseNumber(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && std::isfinite(value);
}

// A whole number without sign, as std::from_chars reads it (the short ones without the call).
bool parseIndex(std::string_view text, std::size_t& value) {
  // Nine digits make at most 999,999,999, which fits a 32-bit size_t, so this loop needs no
  // overflow check.
  if (!text.empty() && text.size() <= 9) {
    std::size_t v = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<std::size_t>(c - '0');
    }
    value = v;
    return true;
  }
  // Reached by empty text and by ten characters or more; from_chars reports both an empty text and
  // an overflow as an error.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

enum class CellType { Number, Shared, Formula, Inline, Boolean, Error, Date, Unknown };

// A cell without a t attribute is a number. An unlisted type is not refused here but in readCell,
// which knows the cell's reference for the message.
CellType cellType(const std::string_view* t) {
  if (!t) return CellType::Number;
  const std::string_view v = *t;
  if (v == "s") return CellType::Shared;
  if (v == "n") return CellType::Number;
  if (v == "str") return CellType::Formula;
  if (v == "inlineStr") return CellType::Inline;
  if (v == "b") return CellType::Boolean;
  if (v == "e") return CellType::Error;
  if (v == "d") return CellType::Date;
  return CellType::Unknown;
}

}  // namespace

// The other members are set from state_, since the parameter has been moved from by then. scanner_
// reads from stream_, so the order in which the class declares state_, stream_ and scanner_ must
// stay.
XlsxSheetReader::XlsxSheetReader(std::shared_ptr<const WorkbookState> state, std::uint64_t entry)
    : state_(std::move(state)),
      stream_(state_->package, entry, state_->limits.maxStreamedPartBytes, PartUse::Streamed),
      scanner_(stream_, state_->limits.maxXmlToken),
      maxRowText_(state_->limits.maxRowTextBytes),
      maxCells_(state_->limits.maxCellsPerPass) {}

// The column limit survives a rewind; position and counters start afresh. The buffers of the
// current row need no reset here because readRow clears them.
void XlsxSheetReader::rewind() {
  stream_.restart();
  scanner_.reset();
  phase_ = Phase::BeforeData;
  lastRow_ = -1;
  rowsThisPass_ = 0;
  cellsThisPass_ = 0;
}

bool XlsxSheetReader::next(Row& row) {
  while (phase_ != Phase::Done) {
    const Token token = scanner_.next();
    if (token == Token::Eof) {
      // The part ended inside <sheetData>. An end before <sheetData> is no error: such a sheet
      // just has no rows.
      if (phase_ == Phase::InData) scanner_.fail("fim inesperado");
      phase_ = Phase::Done;
      break;
    }
    if (phase_ == Phase::BeforeData) {
      if (token == Token::Start && scanner_.name() == "sheetData") {
        phase_ = Phase::InData;
        if (scanner_.selfClosing()) {
          phase_ = Phase::Done;
          finishPart();
        }
      }
      continue;
    }
    // readRow and skipElement consume the end tags of the children, so an end token seen here can
    // only close <sheetData>.
    if (token == Token::End) {  // </sheetData>
      phase_ = Phase::Done;
      finishPart();
      break;
    }
    if (token != Token::Start) continue;
    if (scanner_.name() == "row") {
      // A row without values returns false and the loop goes on, but it has still been counted and
      // has moved lastRow_.
      if (readRow(row)) return true;
    } else if (!scanner_.selfClosing()) {
      scanner_.skipElement();
    }
  }
  row.cells.clear();
  return false;
}

void XlsxSheetReader::finishPart() {
  // What follows the rows is read only to the end, where the stream checks the part's
  // size and checksum: damage anywhere in the part is then reported.
  auto scratch = std::make_unique_for_overwrite<char[]>(64 * 1024);
  // Reads past scanner_, straight from the stream, so the XML after the rows is not parsed. The
  // scanner cannot go on afterwards; Phase::Done keeps next from using it until rewind.
  while (stream_.read(scratch.get(), 64 * 1024) > 0) {
  }
}

bool XlsxSheetReader::readRow(Row& row) {
  std::uint32_t index = 0;
  // A row's own number wins; without one, the row follows the last one read. The numbers are not
  // required to rise, so the caller gets rows in the order of the file.
  if (const auto* r = scanner_.attribute("r")) {
    std::uint32_t number = 0;
    switch (parseRowNumber(trimmed(*r), number)) {
      case ReferenceStatus::Ok:
        break;
      case ReferenceStatus::Invalid:
        throw errors::badRowNumber(*r);
      case ReferenceStatus::PastLimits:
        throw errors::rowPastLimits(*r);
    }
    index = number - 1;
  } else {
    // lastRow_ counts from zero, so the missing number is lastRow_ + 2 in the message: after index
    // 9 comes index 10, which is row 11.
    if (lastRow_ + 1 >= static_cast<std::int64_t>(limits::kMaxRows))
      throw errors::rowPastLimits(std::to_string(lastRow_ + 2));
    index = static_cast<std::uint32_t>(lastRow_ + 1);
  }
  lastRow_ = index;
  // Counts elements, not row numbers, so that a file repeating the same row number also reaches a
  // limit.
  if (++rowsThisPass_ > limits::kMaxRows) throw errors::tooManyRows(limits::kMaxRows);
  stream_.gaveData();
  row.index = index;
  row.cells.clear();
  rowText_.clear();
  pending_.clear();
  pendingOfColumn_.clear();
  // The row is already counted and cleared, and there is no end token to wait for.
  if (scanner_.selfClosing()) return false;

  // The column for a cell without a reference; readCell moves it on after each cell.
  std::uint32_t nextColumn = 0;
  for (bool inRow = true; inRow;) {
    switch (scanner_.next()) {
      case Token::Start:
        if (scanner_.name() == "c")
          readCell(row, index, nextColumn);
        else if (!scanner_.selfClosing())
          scanner_.skipElement();
        break;
      case Token::End:
        inRow = false;
        break;
      case Token::Text:
        break;
      case Token::Eof:
        scanner_.fail("fim inesperado");
    }
  }
  while (!row.cells.empty() && row.cells.back().kind == Cell::Kind::Empty) row.cells.pop_back();
  // When a column occurs twice, the last value wins. Two texts in column 2 give the entries 0 and
  // 1, and pendingOfColumn_[2] holds 1, so entry 0 is passed over; had a number come second,
  // cellAt would have left -1 and neither text would be used.
  for (const PendingText& p : pending_) {
    if (p.column < row.cells.size() && pendingOfColumn_[p.column] == static_cast<std::int32_t>(&p - pending_.data()))
      row.cells[p.column].text = std::string_view(rowText_.data() + p.offset, p.length);
  }
  return !row.cells.empty();
}

// Call this only when the cell has a value to store, as it gives up any text kept earlier for the
// column. Cells and pendingOfColumn_ always grow together: with 2 cells, column 5 resizes both to
// 6 and leaves columns 2 to 4 empty. The reference is invalid once the row grows again.
Cell& XlsxSheetReader::cellAt(Row& row, std::uint32_t column) {
  if (column == row.cells.size()) {  // the next column, as cells mostly come
    row.cells.emplace_back();
    pendingOfColumn_.push_back(-1);
  } else if (column > row.cells.size()) {
    row.cells.resize(column + 1);
    pendingOfColumn_.resize(column + 1, -1);
  }
  pendingOfColumn_[column] = -1;
  return row.cells[column];
}

// The text is all of rowText_ from offset to its end, so nothing may be appended between writing
// it and this call. cellAt must come first: it makes room for the column and resets its entry to
// -1, which would undo the one set here.
void XlsxSheetReader::keepText(Row& row, std::uint32_t column, std::size_t offset) {
  if (rowText_.size() > maxRowText_) throw errors::rowTextTooLarge(row.index);
  pendingOfColumn_[column] = static_cast<std::int32_t>(pending_.size());
  pending_.push_back(
      {column, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(rowText_.size() - offset)});
}

void XlsxSheetReader::readCell(Row& row, std::uint32_t rowIndex, std::uint32_t& nextColumn) {
  std::uint32_t column = nextColumn;
  const std::string_view* reference = scanner_.attribute("r");
  // The reference as written, for messages, which may come after the scanner has moved on.
  char shortReference[16];
  std::string longReference;
  std::string_view referenceText;
  if (reference) {
    if (reference->size() <= sizeof shortReference) {
      std::memcpy(shortReference, reference->data(), reference->size());
      referenceText = std::string_view(shortReference, reference->size());
    } else {
      longReference = std::string(*reference);
      referenceText = longReference;
    }
    std::uint32_t referenceRow = 0;
    // Overwrites column with the one in the reference. The row in the reference is not used
    // further; the cell belongs to the <row> around it.
    switch (parseCellReference(trimmed(*reference), column, referenceRow)) {
      case ReferenceStatus::Ok:
        break;
      case ReferenceStatus::Invalid:
        throw errors::badCellReference(*reference);
      case ReferenceStatus::PastLimits:
        throw errors::cellPastLimits(*reference);
    }
  } else if (column >= limits::kMaxColumns) {
    throw errors::cellPastLimits(cellReferenceText(column, rowIndex + 1ULL));
  }
  // Set before any early return, so cells that are empty or skipped still move the count: after
  // column 2, a cell without a reference is column 3.
  nextColumn = column + 1;
  // Counted before the column limit is applied, so skipped cells use up the allowance too.
  if (++cellsThisPass_ > maxCells_) throw errors::tooManyCells(maxCells_);
  stream_.gaveData();
  // Cells past the limit are skipped before their type and value are looked at, so bad content in
  // them raises no error.
  if (column >= columnLimit_) {
    if (!scanner_.selfClosing()) scanner_.skipElement();
    return;
  }
  const CellType type = cellType(scanner_.attribute("t"));
  bool dateStyle = false;
  if (const auto* s = scanner_.attribute("s")) {
    std::size_t style = 0;
    const std::string_view text = trimmed(*s);
    // A style that is unreadable or past the table counts as not a date, rather than failing the
    // sheet.
    dateStyle = parseIndex(text, style) && style < state_->dateStyles.size() && state_->dateStyles[style];
  }
  // Builds the reference only when an error needs it; a cell written without one gets it from its
  // position.
  auto ref = [&]() -> std::string {
    return reference ? std::string(referenceText) : cellReferenceText(column, rowIndex + 1ULL);
  };
  if (type == CellType::Unknown) throw errors::badCellType(ref());
  // Leaves before cellAt, so a value already read for the same column stays.
  if (scanner_.selfClosing()) return;  // a cell with a format and no value

  bool hasValue = false;
  bool hasInline = false;
  std::size_t inlineOffset = 0;
  value_.clear();
  // Nearly every cell holds just its <v>, read here in one step with the cell's end.
  if (std::string_view plain; scanner_.takePlainElement("v", plain)) {
    hasValue = true;
    value_.assign(plain);
    if (value_.size() > maxRowText_) throw errors::rowTextTooLarge(rowIndex);
  }
  // When takeEnd finds </c>, the loop does not run at all. A formula cell has its <f> before the
  // <v> and is read in the loop.
  for (bool inCell = !scanner_.takeEnd("c"); inCell;) {
    switch (scanner_.next()) {
      case Token::Start:
        if (scanner_.selfClosing()) {
          // An empty <v/> is a value for text types, giving an empty text cell, while a number or
          // boolean treats it as no value.
          if (scanner_.name() == "v") hasValue = true;
        } else if (scanner_.name() == "v") {
          hasValue = true;
          scanner_.appendElementText(value_);
          if (value_.size() > maxRowText_) throw errors::rowTextTooLarge(rowIndex);
        } else if (scanner_.name() == "is") {
          // Remembers where the first <is> began; text of a further one is joined to it.
          if (!hasInline) inlineOffset = rowText_.size();
          hasInline = true;
          // rowText_ already holds the earlier texts of the row, so the limit applies to the row
          // as a whole.
          if (!appendStringItem(scanner_, rowText_, maxRowText_)) throw errors::rowTextTooLarge(rowIndex);
        } else {
          scanner_.skipElement();  // <f>, extensions
        }
        break;
      case Token::End:
        inCell = false;
        break;
      case Token::Text:
        break;
      case Token::Eof:
        scanner_.fail("fim inesperado");
    }
  }
  if (hasInline && type != CellType::Inline) {
    // Nothing points at these bytes yet, so cutting them off restores the buffer to its state
    // before the cell.
    rowText_.resize(inlineOffset);  // an <is> belongs to inline strings only
    hasInline = false;
  }

  // value_ is reused by the next cell, so its text is copied into rowText_, which lasts as long as
  // the row. Escapes are undone for text only; error values stay as written.
  auto keepValueAsText = [&](Cell::Kind kind) {
    const std::size_t offset = rowText_.size();
    rowText_ += value_;
    if (kind == Cell::Kind::Text) undoXstringEscapes(rowText_, offset);
    Cell& cell = cellAt(row, column);
    cell = Cell{};
    cell.kind = kind;
    keepText(row, column, offset);
  };

  switch (type) {
    case CellType::Number: {
      const std::string_view text = trimmed(value_);
      if (text.empty()) return;
      double number = 0;
      // ref is called only on failure, so good cells cost no string.
      if (!parseNumber(text, number)) throw errors::badNumber(ref());
      Cell& cell = cellAt(row, column);
      cell = Cell{Cell::Kind::Number, number, {}, dateStyle};
      return;
    }
    case CellType::Shared: {
      const std::string_view text = trimmed(value_);
      if (text.empty()) return;
      std::size_t index = 0;
      if (!parseIndex(text, index)) throw errors::badNumber(ref());
      if (index >= state_->sharedStrings.size()) throw errors::sharedStringOutOfRange(ref());
      Cell& cell = cellAt(row, column);
      // The view points into the shared table, which does not change while sheets are read, so no
      // pending entry is needed.
      cell = Cell{Cell::Kind::Text, 0, state_->sharedStrings.at(index), false};
      return;
    }
    case CellType::Inline:
      if (hasInline) {
        undoXstringEscapes(rowText_, inlineOffset);
        Cell& cell = cellAt(row, column);
        cell = Cell{};
        cell.kind = Cell::Kind::Text;
        keepText(row, column, inlineOffset);
      } else if (hasValue) {
        // An inline cell with a <v> and no <is> is read as text from the <v>.
        keepValueAsText(Cell::Kind::Text);
      }
      return;
    case CellType::Formula:
      if (hasValue) keepValueAsText(Cell::Kind::Text);
      return;
    case CellType::Error:
      if (hasValue) keepValueAsText(Cell::Kind::Error);
      return;
    case CellType::Boolean: {
      const std::string_view text = trimmed(value_);
      if (text.empty()) return;
      double number = 0;
      if (text == "1" || text == "true")
        number = 1;
      else if (text != "0" && text != "false")
        throw errors::badNumber(ref());
      Cell& cell = cellAt(row, column);
      cell = Cell{Cell::Kind::Boolean, number, {}, false};
      return;
    }
    case CellType::Date: {
      const std::string_view text = trimmed(value_);
      if (text.empty()) return;
      if (const auto serial = serialFromIso8601(text, state_->date1904)) {
        Cell& cell = cellAt(row, column);
        // Marked as a date whatever the cell's style says, since the type itself states it.
        cell = Cell{Cell::Kind::Number, *serial, {}, true};
      } else {
        keepValueAsText(Cell::Kind::Text);  // not a date of the workbook's system: kept as written
      }
      return;
    }
    case CellType::Unknown:
      return;
  }
}

}  // namespace workbook::xlsx
