#pragma once
// One worksheet of a .xls workbook, read row by row from its substream.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/xls/CompoundFile.h"
#include "platform/workbook/xls/RecordStream.h"
#include "platform/workbook/xls/SheetCells.h"
#include "platform/workbook/xls/WorkbookGlobals.h"

namespace workbook::xls {

/// What every sheet of an open workbook shares.
struct Book {
  std::shared_ptr<const CompoundFile> file;
  WorkbookGlobals globals;
};

/// Excel writes the cells of a sheet row after row, and then a row is handed over as soon
/// as the next one begins, so that memory does not grow with the sheet. Some other writers
/// store cells in the order a program wrote them; a sheet whose rows do not come in order
/// is collected whole and sorted instead.
class XlsSheetReader final : public SheetReader {
 public:
  /// Throws Error when offset does not lead to the start of a sheet.
  XlsSheetReader(std::shared_ptr<const Book> book, std::uint32_t offset);

  bool next(Row& row) override;
  void rewind() override;

 private:
  /// Reads the sheet's records once and tells whether its rows come in ascending order.
  bool rowsInOrder();
  /// The next record of this sheet at its own level, skipping embedded substreams (charts);
  /// false after the sheet's EOF.
  [[gnu::always_inline]] inline bool nextRecord(Record& r);
  bool nextInOrder(Row& row);
  bool nextCollected(Row& row);
  void collect();

  struct Collected {
    std::uint32_t row;
    std::uint16_t column;
    std::uint32_t sequence;
    Cell cell;
    std::size_t ownText;  // offset in collectedText_, or kStable
    std::size_t ownLength;
  };
  static constexpr std::size_t kStable = std::size_t(-1);

  std::shared_ptr<const Book> book_;
  std::uint32_t offset_;
  RecordStream records_;
  CellDecoder decoder_;
  bool inOrder_ = true;
  bool ended_ = false;

  // reading in order
  Record held_;  // the first record of the next row, read but not yet used
  bool holding_ = false;
  std::array<std::string, kMaxColumns> texts_;  // texts of the row being handed over

  // reading collected cells
  std::vector<Collected> collected_;
  std::string collectedText_;
  std::size_t collectedNext_ = 0;
  bool isCollected_ = false;
};

}  // namespace workbook::xls
