// openXlsFile and openXlsMemory: a .xls workbook behind the Workbook interface.

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/common/MissingSheet.h"
#include "platform/workbook/xls/AsciiCase.h"
#include "platform/workbook/xls/CompoundFile.h"
#include "platform/workbook/xls/RecordStream.h"
#include "platform/workbook/xls/WorkbookGlobals.h"
#include "platform/workbook/xls/XlsMessages.h"
#include "platform/workbook/xls/XlsSheetReader.h"

namespace workbook {

namespace {

// Parses the workbook's globals once, in the constructor, and serves sheet names, the date system
// and sheet offsets from that copy. Each sheet reader gets its own share of the book, so the book
// and its file stay alive for a reader that outlives this object.
class XlsWorkbook final : public Workbook {
 public:
  explicit XlsWorkbook(std::shared_ptr<const xls::CompoundFile> file) {
    auto book = std::make_shared<xls::Book>();
    book->file = std::move(file);
    xls::RecordStream records(book->file->openWorkbookStream());
    book->globals = xls::readGlobals(records, book->file->workbookStreamIsWorkbook());
    // The book is filled through a non-const pointer and becomes const here, so readers that share
    // it see data that no longer changes.
    book_ = std::move(book);
  }

  std::vector<std::string> sheetNames() const override {
    std::vector<std::string> names;
    for (const auto& sheet : book_->globals.sheets) names.push_back(sheet.name);
    return names;
  }

  std::unique_ptr<SheetReader> openSheet(std::string_view name) override {
    for (const auto& sheet : book_->globals.sheets) {
      // The first match in workbook order wins when two names differ only by ASCII case.
      if (xls::equalsIgnoringAsciiCase(sheet.name, name))
        return std::make_unique<xls::XlsSheetReader>(book_, sheet.offset);
    }
    // The error also receives the names that do exist.
    throw missingSheet(name, sheetNames());
  }

  bool date1904() const override { return book_->globals.date1904; }

 private:
  std::shared_ptr<const xls::Book> book_;
};

}  // namespace

std::unique_ptr<Workbook> openXlsFile(const std::string& path) {
  return std::make_unique<XlsWorkbook>(xls::CompoundFile::openFile(path));
}

std::unique_ptr<Workbook> openXlsMemory(std::string bytes) {
  return std::make_unique<XlsWorkbook>(xls::CompoundFile::openMemory(std::move(bytes)));
}

}  // namespace workbook
