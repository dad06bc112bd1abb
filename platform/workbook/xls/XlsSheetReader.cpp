/*
 * Hands over the rows of one sheet by ascending row number. The constructor scans the records once
 * to see whether the row numbers ever fall, then rewinds. If they do not, next streams one row at
 * a time and holds back the record that opens the following row; otherwise the first next collects
 * and sorts all cells, and later calls walk that list. Both ways share records_ and decoder_, so
 * they cannot be mixed within a pass.
 */
#include "platform/workbook/xls/XlsSheetReader.h"

#include <algorithm>

#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

// decoder_ keeps references to the globals and to records_, so book_ and records_ must stay
// declared before it.
XlsSheetReader::XlsSheetReader(std::shared_ptr<const Book> book, std::uint32_t offset)
    : book_(std::move(book)),
      offset_(offset),
      records_(book_->file->openWorkbookStream()),
      decoder_(book_->globals, records_) {
  inOrder_ = rowsInOrder();
  rewind();
}

void XlsSheetReader::rewind() {
  if (offset_ >= records_.size()) throwDamaged(Damage::MissingSheetStart);
  records_.seek(offset_);
  Record bof;
  if (!records_.next(bof) || bof.type != record::Bof) throwDamaged(Damage::MissingSheetStart);
  decoder_.reset();
  ended_ = false;
  holding_ = false;
  // Collected cells are kept: a new pass over them only goes back to the first entry.
  collectedNext_ = 0;
}

inline bool XlsSheetReader::nextRecord(Record& r) {
  int depth = 0;
  for (;;) {
    // A sheet cut off before its EOF record is as damaged as a truncated file.
    if (!records_.next(r)) throwDamaged(Damage::Truncated);
    if (r.type == record::Bof) {
      ++depth;
    } else if (r.type == record::Eof) {
      // At depth 0 the EOF is the sheet's own; a deeper one closes an embedded substream.
      if (depth == 0) return false;
      --depth;
    } else if (depth == 0) {
      return true;
    }
  }
}

bool XlsSheetReader::rowsInOrder() {
  rewind();
  Record r;
  std::uint32_t last = 0;
  while (nextRecord(r)) {
    if (!isValueCellRecord(r.type) || r.data.size() < 2) continue;
    const std::uint32_t row = u16At(r.data.data());
    // Equal numbers pass, since a row spans many records: 3, 3, 5 is in order, 3, 5, 4 is not.
    // Columns need no order, as nextInOrder places cells by column.
    if (row < last) return false;
    last = row;
  }
  return true;
}

bool XlsSheetReader::next(Row& row) {
  if (!inOrder_) {
    if (!isCollected_) collect();
    return nextCollected(row);
  }
  return nextInOrder(row);
}

bool XlsSheetReader::nextInOrder(Row& row) {
  row.cells.clear();
  bool open = false;
  Record r;
  // Puts a cell at its column and leaves empty cells in gaps: column 5 after two cells makes the
  // row six long. A formula's text from its STRING record overwrites the empty text placed before.
  auto place = [&](const DecodedCell& c) {
    if (c.column == row.cells.size())  // the next column, as cells mostly come
      row.cells.emplace_back();
    else if (c.column > row.cells.size())
      row.cells.resize(std::size_t(c.column) + 1);
    Cell& cell = row.cells[c.column];
    cell = c.cell;
    if (!c.stable) {
      // The decoder reuses its buffer for the next text, so the row needs its own copy, one string
      // per column.
      texts_[c.column].assign(c.cell.text);
      cell.text = texts_[c.column];
    }
  };
  while (!ended_) {
    if (holding_) {
      r = held_;
      holding_ = false;
    } else if (!nextRecord(r)) {
      ended_ = true;
      break;
    }
    if (isValueCellRecord(r.type)) {
      if (r.data.size() < 2) throwDamaged(Damage::BadRecord);
      const std::uint32_t index = u16At(r.data.data());
      if (open && index != row.index) {
        // A MULRK record too short for one entry opens a row without giving a cell; such a row is
        // passed over.
        if (!row.cells.empty()) {
          // held_ still points into the stream's buffer, which holds because nothing reads
          // records_ until the next call takes it up.
          held_ = r;
          holding_ = true;
          return true;
        }
      }
      open = true;
      row.index = index;
      decoder_.decode(r, place);
    } else if (r.type == record::String) {
      decoder_.decode(r, place);
    }
  }
  return open && !row.cells.empty();
}

void XlsSheetReader::collect() {
  collected_.clear();
  collectedText_.clear();
  std::uint32_t sequence = 0;
  auto keep = [&](const DecodedCell& c) {
    // The sequence settles duplicates, as std::sort does not keep the order of equal elements; a
    // formula's late text thus sorts after its empty one.
    Collected entry{c.row, c.column, sequence++, c.cell, kStable, 0};
    if (!c.stable) {
      // Kept as an offset, because collectedText_ may move while it grows; the views are set once
      // it is complete.
      entry.ownText = collectedText_.size();
      entry.ownLength = c.cell.text.size();
      entry.cell.text = {};
      collectedText_.append(c.cell.text);
    }
    collected_.push_back(entry);
  };
  Record r;
  while (nextRecord(r)) {
    if (isValueCellRecord(r.type) || r.type == record::String) decoder_.decode(r, keep);
  }
  // In each row by column; of cells stored twice at one place the later one counts.
  std::sort(collected_.begin(), collected_.end(), [](const Collected& a, const Collected& b) {
    if (a.row != b.row) return a.row < b.row;
    if (a.column != b.column) return a.column < b.column;
    return a.sequence < b.sequence;
  });
  for (Collected& c : collected_) {
    if (c.ownText != kStable) c.cell.text = std::string_view(collectedText_).substr(c.ownText, c.ownLength);
  }
  isCollected_ = true;
  collectedNext_ = 0;
}

bool XlsSheetReader::nextCollected(Row& row) {
  row.cells.clear();
  if (collectedNext_ >= collected_.size()) return false;
  row.index = collected_[collectedNext_].row;
  while (collectedNext_ < collected_.size() && collected_[collectedNext_].row == row.index) {
    const Collected& c = collected_[collectedNext_++];
    if (c.column >= row.cells.size()) row.cells.resize(std::size_t(c.column) + 1);
    row.cells[c.column] = c.cell;  // a later duplicate overwrites the earlier one
  }
  return true;
}

}  // namespace workbook::xls
