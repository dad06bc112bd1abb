#pragma once
// One sheet (table:table) of an .ods workbook, read as a stream from the workbook's
// content.xml: rows come as they are inflated, so memory does not grow with the number of
// rows. Every cell is read by its own stored type (office:value-type).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/ods/Limits.h"
#include "platform/workbook/package/XmlScanner.h"
#include "platform/workbook/package/ZipPackage.h"

namespace workbook::ods {

/// Walks content.xml to the sheets: the top-level tables, counted from 0, each named by its
/// table:name. Every row and cell element passed on the way counts against the limits.
class TableWalk {
 public:
  /// The name of a top-level table, once nextTable has moved to it.
  static std::string nameOf(const package::XmlScanner& scanner);
  TableWalk(package::XmlScanner& scanner, package::PartStream& stream, const Limits& limits)
      : scanner_(scanner), stream_(stream), limits_(limits) {}
  /// Moves to the start of the next top-level table; false at the end of the part.
  bool nextTable();
  /// The elements read so far in this pass.
  std::uint64_t& elements() { return elements_; }
  /// Starts a new pass, on a scanner that has been reset.
  void restart() {
    elements_ = 0;
    tableDepth_ = 0;
  }

 private:
  package::XmlScanner& scanner_;
  package::PartStream& stream_;
  const Limits& limits_;
  std::uint64_t elements_ = 0;
  std::uint32_t tableDepth_ = 0;
};

class OdsSheetReader final : public SheetReader {
 public:
  /// The sheet of that name (compared ignoring ASCII letter case) among the workbook's
  /// top-level tables, found in the same pass that reads it; throws the missing sheet's
  /// Error, with the names of the others, when there is none.
  OdsSheetReader(std::shared_ptr<package::ZipPackage> package, std::uint64_t contentEntry, std::string_view name,
                 const Limits& limits);

  /// Rows that hold no value are passed over; a row ends at its last cell with a value.
  bool next(Row& row) override;
  void rewind() override;
  void limitColumns(std::uint32_t count) override { columnLimit_ = std::min(count, limits::kMaxColumns); }

 private:
  void seekTable();
  void finishPart();
  bool readRow();
  void readCell(std::uint64_t& column);
  bool readCellText(std::string& out);
  void readParagraph(std::string& out);
  void checkRowText() const;
  void keepCell(std::uint64_t column, const Cell& cell, bool hasText, std::uint32_t offset, std::uint32_t length);
  void finishRow();

  std::shared_ptr<package::ZipPackage> package_;
  Limits limits_;
  std::string name_;
  package::PartStream stream_;
  package::XmlScanner scanner_;
  TableWalk walk_;

  bool done_ = false;
  std::uint32_t groupDepth_ = 0;    // row groups, header rows and the like the walk is inside
  std::uint64_t nextRowIndex_ = 0;  // the sheet row of the next row element
  std::uint64_t cellsThisPass_ = 0;
  std::uint32_t columnLimit_ = limits::kMaxColumns;

  // The row read last, given again while its repeat lasts; its texts live in rowText_.
  Row held_;
  std::uint64_t repeatsLeft_ = 0;
  std::uint32_t rowIndex_ = 0;
  std::string rowText_;
  struct PendingText {
    std::uint32_t column;
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::vector<PendingText> pending_;
};

}  // namespace workbook::ods
