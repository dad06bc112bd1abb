/*
 * Streams one sheet out of the content part, holding a single row at a time. The constructor and
 * rewind walk the tables until the wanted name is found, and next then goes on from there with the
 * same scanner. readRow fills held_ through readCell, which collects the texts of the row in
 * rowText_; finishRow turns their offsets into views once that text has stopped growing. Repeated
 * rows are served from held_ without reading further. The element count is shared between the
 * search and the reading of rows, so one limit covers both.
 */
#include "platform/workbook/ods/OdsSheetReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/workbook/common/DateSerial.h"
#include "platform/workbook/common/MissingSheet.h"
#include "platform/workbook/ods/OdsErrors.h"

namespace workbook::ods {
namespace {

using package::XmlScanner;
using Token = XmlScanner::Token;

bool parseNumber(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // std::from_chars takes no leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12abc" fails; "inf" and "nan", which from_chars accepts,
  // fail as not finite.
  return ec == std::errc{} && end == text.data() + text.size() && std::isfinite(value);
}

// A repeat count: a whole number from 1; a count past any sheet's size is taken as that
// size, since nothing beyond it can be given.
std::uint64_t repeatOf(const std::string_view* raw) {
  if (!raw) return 1;
  std::uint64_t count = 0;
  for (char c : *raw) {
    if (c < '0' || c > '9') throw errors::badRepeat(*raw);
    // Capping at every digit keeps the product from overflowing. The cap is one more than the rows
    // of a sheet, so that a count too large is still seen as too large by the callers.
    count = std::min<std::uint64_t>(count * 10 + static_cast<std::uint64_t>(c - '0'), limits::kMaxRows + 1ULL);
  }
  // A count of 0 must not get through: readRow takes 1 from it, which would wrap around.
  if (raw->empty() || count == 0) throw errors::badRepeat(*raw);
  return count;
}

// An ISO-8601 duration of a time cell ("PT12H30M00S", "PT1.5S", "P1DT2H") as a fraction of
// days; nullopt for anything else.
std::optional<double> daysOfDuration(std::string_view text) {
  // Each number is added as its share of a day: "PT12H30M00S" is 12/24 + 30/1440 + 0 = 0.5208333,
  // and "P1DT2H" is 1 + 2/24.
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() != 'P') return std::nullopt;
  text.remove_prefix(1);
  double days = 0;
  bool inTime = false, any = false;
  while (!text.empty()) {
    if (text.front() == 'T') {
      inTime = true;
      text.remove_prefix(1);
      continue;
    }
    std::size_t n = 0;
    while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.')) ++n;
    // Either a unit has no number before it, or a number has no unit after it.
    if (n == 0 || n == text.size()) return std::nullopt;
    double value = 0;
    if (!parseNumber(text.substr(0, n), value)) return std::nullopt;
    const char unit = text[n];
    // Units count only on their own side of the T: an M before it would be months, which have no
    // fixed number of days.
    if (!inTime && unit == 'D') {
      days += value;
    } else if (inTime && unit == 'H') {
      days += value / 24;
    } else if (inTime && unit == 'M') {
      days += value / (24 * 60);
    } else if (inTime && unit == 'S') {
      days += value / (24 * 60 * 60);
    } else {
      return std::nullopt;
    }
    any = true;
    text.remove_prefix(n + 1);
  }
  // "P" or "PT" alone names no duration and is not taken as 0.
  if (!any) return std::nullopt;
  return negative ? -days : days;
}

// The office: value type of a cell, and whether the office suite marks it an error
// (calcext:value-type="error"; no value type of office: is called so).
struct ValueType {
  std::string_view office;
  bool error = false;
};

ValueType valueTypeOf(const XmlScanner& scanner) {
  ValueType type;
  // The prefix itself is not compared, so both value types arrive here under one local name. With
  // "string" and "error" on one cell, office is "string" and error is true, in whichever order
  // they stand.
  for (const auto& a : scanner.attributes()) {
    if (!a.prefixed || a.name != "value-type") continue;
    if (a.value == "error") {
      type.error = true;
    } else if (type.office.empty()) {
      type.office = a.value;
    }
  }
  return type;
}

// Names of different length are unequal, as both ends are given to std::equal. Bytes outside ASCII
// must match exactly.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::string TableWalk::nameOf(const XmlScanner& scanner) {
  std::string name;
  if (const std::string_view* raw = scanner.attribute("name", true)) package::appendDecoded(name, *raw, scanner, true);
  return name;
}

// Stops at the start tag of the next outermost table, leaving the scanner just inside it. Called
// again, it runs through the rest of that table first, since only its end tag brings the depth
// back to 0; nested tables are counted but not returned.
bool TableWalk::nextTable() {
  for (;;) {
    switch (scanner_.next()) {
      case Token::Eof:
        return false;
      case Token::Text:
        break;
      case Token::End:
        if (scanner_.name() == "table" && tableDepth_ > 0) --tableDepth_;
        break;
      case Token::Start: {
        const std::string_view name = scanner_.name();
        if (name == "table-row" || name == "table-cell" || name == "covered-table-cell") {
          // Rows and cells of the sheets passed over count too, so a long way to the wanted sheet
          // is also bounded.
          if (++elements_ > limits_.maxElementsPerPass) throw errors::tooManyElements(limits_.maxElementsPerPass);
          stream_.gaveData();
        } else if (name == "table" && !scanner_.selfClosing()) {
          if (tableDepth_++ == 0) return true;
        }
        break;
      }
    }
  }
}

// The stream is built from package_ and limits_, the scanner from the stream, and the walk from
// both, so the class must declare them in that order. The parameter package has been moved from
// and must not be used here.
OdsSheetReader::OdsSheetReader(std::shared_ptr<package::ZipPackage> package, std::uint64_t contentEntry,
                               std::string_view name, const Limits& limits)
    : package_(std::move(package)),
      limits_(limits),
      name_(name),
      stream_(package_, contentEntry, limits_.maxStreamedPartBytes, package::PartUse::Streamed),
      scanner_(stream_, limits_.maxXmlToken),
      walk_(scanner_, stream_, limits_) {
  seekTable();
}

// Leaves the scanner at the start tag of the first table whose name matches. The names passed over
// are kept only for the error message.
void OdsSheetReader::seekTable() {
  std::vector<std::string> others;
  while (walk_.nextTable()) {
    std::string name = TableWalk::nameOf(scanner_);
    if (equalIgnoringAsciiCase(name, name_)) return;
    others.push_back(std::move(name));
  }
  throw missingSheet(name_, others);
}

// The stream, the scanner and the walk must all be back at the start before seekTable reads again.
// Clearing repeatsLeft_ drops the unread repeats of the old pass; columnLimit_ is left as it is.
void OdsSheetReader::rewind() {
  stream_.restart();
  scanner_.reset();
  walk_.restart();
  done_ = false;
  groupDepth_ = 0;
  nextRowIndex_ = 0;
  cellsThisPass_ = 0;
  repeatsLeft_ = 0;
  seekTable();
}

void OdsSheetReader::finishPart() {
  // What follows the sheet is read only to the end, where the stream checks the part's size
  // and checksum: damage anywhere in the part is then reported.
  auto scratch = std::make_unique_for_overwrite<char[]>(64 * 1024);
  while (stream_.read(scratch.get(), 64 * 1024) > 0) {
  }
  // The scanner has lost its place in the drained stream; done_ keeps next from using it again
  // before a rewind.
  done_ = true;
}

bool OdsSheetReader::next(Row& row) {
  // A row repeated 3 times came from readRow once and left 2 here. rowText_ has not changed since,
  // so the text views in held_ still hold; each copy counts its cells again.
  if (repeatsLeft_ > 0) {
    --repeatsLeft_;
    ++rowIndex_;
    cellsThisPass_ += held_.cells.size();
    if (cellsThisPass_ > limits_.maxCellsPerPass) throw errors::tooManyCells(limits_.maxCellsPerPass);
    held_.index = rowIndex_;
    row = held_;
    return true;
  }
  while (!done_) {
    const Token token = scanner_.next();
    if (token == Token::Eof) scanner_.fail("fim inesperado");
    if (token == Token::Text) continue;
    const std::string_view name = scanner_.name();
    if (token == Token::End) {
      // Rows and skipped elements take their own end tags with them, so an end tag seen here
      // closes a row group or, at depth 0, the sheet itself.
      if (groupDepth_ > 0) {
        --groupDepth_;
        continue;
      }
      finishPart();  // </table:table>
      break;
    }
    if (name == "table-row") {
      // False means a row with nothing to give: its numbers are already passed over, and the loop
      // goes on.
      if (readRow()) {
        row = held_;
        return true;
      }
    } else if (name == "table-row-group" || name == "table-header-rows" || name == "table-rows") {
      if (!scanner_.selfClosing()) ++groupDepth_;
    } else if (!scanner_.selfClosing()) {
      // Columns, shapes, forms, a nested table: nothing of them is a row of this sheet.
      scanner_.skipElement();
    }
  }
  row.cells.clear();
  return false;
}

bool OdsSheetReader::readRow() {
  if (++walk_.elements() > limits_.maxElementsPerPass) throw errors::tooManyElements(limits_.maxElementsPerPass);
  stream_.gaveData();
  const std::uint64_t repeat = repeatOf(scanner_.attribute("number-rows-repeated", true));
  const std::uint64_t first = nextRowIndex_;
  // The position moves on before the cells are read, so empty rows count as well: an empty row
  // repeated 1000 times at row 0 puts the next one at 1000.
  nextRowIndex_ = std::min<std::uint64_t>(nextRowIndex_ + repeat, limits::kMaxRows + 1ULL);
  held_.cells.clear();
  rowText_.clear();
  pending_.clear();
  if (!scanner_.selfClosing()) {
    std::uint64_t column = 0;
    for (;;) {
      const Token token = scanner_.next();
      if (token == Token::Eof) scanner_.fail("fim inesperado");
      if (token == Token::End) break;  // </table:table-row>
      if (token != Token::Start) continue;
      const std::string_view name = scanner_.name();
      if (name == "table-cell" || name == "covered-table-cell") {
        if (first >= limits::kMaxRows) {
          // A row past the sheet's end may only be empty; its cells are read for that.
          std::uint64_t ignored = 0;
          // The errors thrown while reading a cell name rowIndex_, so it is kept within the sheet.
          rowIndex_ = limits::kMaxRows - 1;
          readCell(ignored);
          if (!held_.cells.empty()) throw errors::tooManyRows(limits::kMaxRows);
          continue;
        }
        rowIndex_ = static_cast<std::uint32_t>(first);
        readCell(column);
      } else if (!scanner_.selfClosing()) {
        scanner_.skipElement();
      }
    }
  }
  if (held_.cells.empty()) return false;
  // Checked only for a row that holds something, since an empty repeat may run past the end. Row
  // 1048570 repeated 10 times would reach 1048580 and is refused.
  if (first + repeat > limits::kMaxRows) throw errors::tooManyRows(limits::kMaxRows);
  // Must come before held_ is copied out, or the cells would go without their texts.
  finishRow();
  rowIndex_ = static_cast<std::uint32_t>(first);
  held_.index = rowIndex_;
  repeatsLeft_ = repeat - 1;
  cellsThisPass_ += held_.cells.size();
  if (cellsThisPass_ > limits_.maxCellsPerPass) throw errors::tooManyCells(limits_.maxCellsPerPass);
  return true;
}

void OdsSheetReader::readCell(std::uint64_t& column) {
  if (++walk_.elements() > limits_.maxElementsPerPass) throw errors::tooManyElements(limits_.maxElementsPerPass);
  const std::uint64_t repeat = repeatOf(scanner_.attribute("number-columns-repeated", true));
  const std::uint64_t at = column;
  // The next cell's column is set before anything can return early. At column 2 with a repeat of
  // 3, this cell fills 2, 3 and 4 and the next starts at 5.
  column = std::min<std::uint64_t>(column + repeat, limits::kMaxColumns + 1ULL);

  const ValueType type = valueTypeOf(scanner_);
  Cell cell;
  bool textValue = false;  // the cell's value is its text, read below
  std::string scratch;     // an attribute's decoded value
  // The error mark goes first because the cell may carry an ordinary office type as well; the text
  // of the cell is then the error's name.
  if (type.error) {
    cell.kind = Cell::Kind::Error;
    textValue = true;
  } else if (type.office == "float" || type.office == "percentage" || type.office == "currency") {
    const std::string_view* value = scanner_.attribute("value", true);
    double number = 0;
    if (!value || !parseNumber(*value, number)) throw errors::badNumber(rowIndex_, at);
    cell.kind = Cell::Kind::Number;
    cell.number = number;
  } else if (type.office == "date" || type.office == "time") {
    const bool date = type.office == "date";
    const std::string_view* value = scanner_.attribute(date ? "date-value" : "time-value", true);
    std::optional<double> serial;
    if (value) {
      scratch.clear();
      package::appendDecoded(scratch, *value, scanner_, true);
      // false selects the 1900 system, in which 1900-03-01 is 61. A time becomes a fraction of a
      // day.
      serial = date ? serialFromIso8601(scratch, false) : daysOfDuration(scratch);
    }
    if (serial) {
      cell.kind = Cell::Kind::Number;
      cell.number = *serial;
      cell.dateFormat = true;
    } else {
      // A date no serial can hold (before 1900): the text the sheet shows.
      cell.kind = Cell::Kind::Text;
      // A missing attribute and a duration that cannot be read end here too.
      textValue = true;
    }
  } else if (type.office == "boolean") {
    const std::string_view* value = scanner_.attribute("boolean-value", true);
    cell.kind = Cell::Kind::Boolean;
    // The condition is the whole && expression, so a missing attribute gives 0.
    cell.number = value && (*value == "true" || *value == "1") ? 1 : 0;
  } else if (type.office == "string" || type.office.empty()) {
    cell.kind = Cell::Kind::Text;
    textValue = true;
  } else {
    cell.kind = Cell::Kind::Text;  // a type of a later version: its text, as the sheet shows it
    textValue = true;
  }

  // The text: office:string-value when the cell gives it, else its paragraphs.
  const std::size_t offset = rowText_.size();
  const std::string_view* stringValue = type.office == "string" ? scanner_.attribute("string-value", true) : nullptr;
  if (textValue && stringValue) {
    package::appendDecoded(rowText_, *stringValue, scanner_, true);
    // The paragraphs are passed over, but their tags must still be consumed so that readRow finds
    // the next cell.
    if (!scanner_.selfClosing()) scanner_.skipElement();
  } else if (!scanner_.selfClosing()) {
    if (!textValue) {
      scanner_.skipElement();
    } else if (!readCellText(rowText_) && type.office.empty()) {
      cell.kind = Cell::Kind::Empty;  // no value type and no paragraph: an empty cell
    }
  } else if (type.office.empty() && !type.error) {
    cell.kind = Cell::Kind::Empty;
  }
  checkRowText();
  // Leaving before the column checks lets an empty repeat run past the last column.
  if (cell.kind == Cell::Kind::Empty) {
    rowText_.resize(offset);
    return;
  }
  if (at >= limits::kMaxColumns) throw errors::cellPastLimits(rowIndex_, at);
  const auto length = static_cast<std::uint32_t>(rowText_.size() - offset);
  const std::uint64_t end = std::min<std::uint64_t>({at + repeat, columnLimit_});
  // An overrun is an error only when columnLimit_ does not already cut it off. Column 16380
  // repeated 10 times reaches 16390, and the message names the first column outside, XFE.
  if (at + repeat > limits::kMaxColumns && columnLimit_ >= limits::kMaxColumns)
    throw errors::cellPastLimits(rowIndex_, limits::kMaxColumns);
  // All the repeats share one stretch of rowText_, so the text is stored once. When the cell lies
  // past columnLimit_, end is not above at and nothing is kept.
  for (std::uint64_t c = at; c < end; ++c) keepCell(c, cell, textValue, static_cast<std::uint32_t>(offset), length);
  if (at < end) stream_.gaveData();
}

// Reads the paragraphs of the cell just started up to its end: one line per paragraph, the
// spaces, tabs and line breaks the paragraph marks, the text of its spans and links; notes
// (office:annotation) and frames are no part of the value. False when there is no paragraph.
bool OdsSheetReader::readCellText(std::string& out) {
  bool any = false;
  for (;;) {
    const Token token = scanner_.next();
    if (token == Token::Eof) scanner_.fail("fim inesperado");
    if (token == Token::End) return any;
    if (token != Token::Start) continue;
    if (scanner_.name() == "p" || scanner_.name() == "h") {
      // The test is on any, not on out being empty, because out already holds the texts of earlier
      // cells. An empty paragraph counts too.
      if (any) out += '\n';
      any = true;
      if (!scanner_.selfClosing()) readParagraph(out);
    } else if (!scanner_.selfClosing()) {
      scanner_.skipElement();
    }
  }
}

void OdsSheetReader::readParagraph(std::string& out) {
  // Depth 1 is the paragraph itself, so the loop ends at its own end tag.
  std::size_t depth = 1;
  while (depth > 0) {
    switch (scanner_.next()) {
      case Token::Eof:
        // No break follows, so this relies on fail never returning.
        scanner_.fail("fim inesperado");
      case Token::Text:
        scanner_.appendText(out);
        // The check looks at rowText_, so it bounds the growth only because out is that same
        // string.
        checkRowText();
        break;
      case Token::End:
        --depth;
        break;
      case Token::Start: {
        const std::string_view name = scanner_.name();
        if (name == "s") {
          std::uint64_t count = 1;
          if (const std::string_view* c = scanner_.attribute("c", true)) {
            count = 0;
            for (char d : *c) {
              if (d < '0' || d > '9') throw errors::badRepeat(*c);
              count = std::min<std::uint64_t>(count * 10 + static_cast<std::uint64_t>(d - '0'),
                                              limits_.maxRowTextBytes + 1);
            }
          }
          // Tested before the spaces are added, so a huge count allocates nothing; the cap above
          // keeps the sum from overflowing.
          if (out.size() + count > limits_.maxRowTextBytes) throw errors::rowTextTooLarge(rowIndex_);
          out.append(static_cast<std::size_t>(count), ' ');
          if (!scanner_.selfClosing()) scanner_.skipElement();
        } else if (name == "tab" || name == "line-break") {
          out += name == "tab" ? '\t' : '\n';
          if (!scanner_.selfClosing()) scanner_.skipElement();
        } else if (name == "annotation" || name == "note" || name == "frame" || name == "bookmark" ||
                   name == "ruby-text") {
          if (!scanner_.selfClosing()) scanner_.skipElement();
        } else if (!scanner_.selfClosing()) {
          ++depth;  // a span, a link, a field: its text is the paragraph's
        }
        break;
      }
    }
  }
}

void OdsSheetReader::checkRowText() const {
  if (rowText_.size() > limits_.maxRowTextBytes) throw errors::rowTextTooLarge(rowIndex_);
}

void OdsSheetReader::keepCell(std::uint64_t column, const Cell& cell, bool hasText, std::uint32_t offset,
                              std::uint32_t length) {
  const auto c = static_cast<std::uint32_t>(column);
  // Columns that were passed over become Empty cells: a first value at column 4 makes the size 5.
  if (held_.cells.size() <= c) held_.cells.resize(c + 1);
  held_.cells[c] = cell;
  // Only the place of the text is noted, since rowText_ may still move in memory as later cells
  // add to it.
  if (hasText) pending_.push_back({c, offset, length});
}

// The texts of the row are complete: the cells take their views into them.
void OdsSheetReader::finishRow() {
  for (const PendingText& p : pending_)
    held_.cells[p.column].text = std::string_view(rowText_).substr(p.offset, p.length);
}

}  // namespace workbook::ods
