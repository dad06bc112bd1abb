#pragma once
// Reads one worksheet part as a stream: rows come as they are inflated, so memory does
// not grow with the number of rows. Every cell is read by its own stored type.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/xlsx/Limits.h"
#include "platform/workbook/xlsx/Package.h"
#include "platform/workbook/xlsx/SharedStrings.h"

namespace workbook::xlsx {

/// What every sheet of a workbook reads with: the shared strings, which cell formats
/// are dates, and the date system.
struct WorkbookState {
  std::shared_ptr<ZipPackage> package;
  Limits limits;
  SharedStrings sharedStrings;
  std::vector<bool> dateStyles;
  bool date1904 = false;
};

class XlsxSheetReader final : public SheetReader {
 public:
  XlsxSheetReader(std::shared_ptr<const WorkbookState> state, std::uint64_t entry);

  /// Rows that hold no value (no cell, or only cells with a format and no value) are
  /// passed over; a row ends at its last cell with a value.
  bool next(Row& row) override;
  void rewind() override;
  void limitColumns(std::uint32_t count) override { columnLimit_ = count; }

 private:
  enum class Phase { BeforeData, InData, Done };
  void finishPart();
  bool readRow(Row& row);
  void readCell(Row& row, std::uint32_t rowIndex, std::uint32_t& nextColumn);
  Cell& cellAt(Row& row, std::uint32_t column);
  void keepText(Row& row, std::uint32_t column, std::size_t offset);

  std::shared_ptr<const WorkbookState> state_;
  PartStream stream_;
  XmlScanner scanner_;
  std::uint64_t maxRowText_;
  Phase phase_ = Phase::BeforeData;
  std::int64_t lastRow_ = -1;
  // Row and cell elements read in this pass, repeated ones included.
  std::uint64_t rowsThisPass_ = 0;
  std::uint64_t cellsThisPass_ = 0;
  std::uint64_t maxCells_;
  std::uint32_t columnLimit_ = limits::kMaxColumns;
  std::string value_;  // the <v> of the current cell
  // Texts of the current row that are not shared strings; the cells get views into it
  // once the row is complete, as it may grow while the row is read.
  std::string rowText_;
  struct PendingText {
    std::uint32_t column;
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::vector<PendingText> pending_;
  std::vector<std::int32_t> pendingOfColumn_;
};

}  // namespace workbook::xlsx
