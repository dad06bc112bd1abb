// openOdsFile / openOdsMemory: an OpenDocument spreadsheet is a zip package whose
// content.xml holds every sheet (table:table) with its rows and cells; the package says what
// it is in its first entry, "mimetype", and whether its parts are encrypted in
// META-INF/manifest.xml. Dates are stored as dates (office:date-value), so no style needs
// to be read to tell a date from a number.

#include "platform/workbook/ods/OdsWorkbook.h"

#include <optional>

#include "platform/workbook/ods/OdsErrors.h"
#include "platform/workbook/ods/OdsSheetReader.h"
#include "platform/workbook/package/PackageErrors.h"
#include "platform/workbook/package/XmlScanner.h"
#include "platform/workbook/package/ZipPackage.h"

namespace workbook {
namespace {

using package::PartStream;
using package::XmlScanner;
using package::ZipPackage;

constexpr std::string_view kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";

class OdsWorkbook final : public Workbook {
 public:
  OdsWorkbook(std::shared_ptr<ZipPackage> package, const ods::Limits& limits)
      : package_(std::move(package)), limits_(limits) {
    checkType();
    checkNotEncrypted();
    const auto content = package_->find("content.xml");
    if (!content) throw ods::errors::partMissing("content.xml");
    content_ = *content;
  }

  std::vector<std::string> sheetNames() const override {
    if (!names_) names_ = readNames();
    return *names_;
  }

  std::unique_ptr<SheetReader> openSheet(std::string_view name) override {
    return std::make_unique<ods::OdsSheetReader>(package_, content_, name, limits_);
  }

  // Dates are stored as civil dates, given here as serials of the 1900 system.
  bool date1904() const override { return false; }

 private:
  // A package without "mimetype" is taken for a spreadsheet when it has the content of one;
  // one that says it is another kind of document is refused.
  void checkType() const {
    const auto entry = package_->find("mimetype");
    if (!entry) return;
    PartStream stream(package_, *entry, 256);
    char type[256];
    std::size_t size = 0;
    while (std::size_t n = stream.read(type + size, sizeof type - size)) size += n;
    const std::string_view text(type, size);
    if (text != kSpreadsheetType && text != std::string(kSpreadsheetType) + "-template")
      throw ods::errors::notSpreadsheet();
  }

  // An encrypted part is named with its encryption in the manifest; its bytes would read as
  // damaged XML.
  void checkNotEncrypted() const {
    const auto entry = package_->find("META-INF/manifest.xml");
    if (!entry) return;
    PartStream stream(package_, *entry, limits_.maxSmallPartBytes);
    XmlScanner scanner(stream, limits_.maxXmlToken);
    while (scanner.next() != XmlScanner::Token::Eof) {
      if (scanner.token() == XmlScanner::Token::Start && scanner.name() == "encryption-data")
        throw package::errors::passwordProtected();
    }
  }

  // The names of the top-level tables, in workbook order: a pass over content.xml of its
  // own. Opening a sheet by name needs none: the sheet's reader finds it in its own pass.
  std::vector<std::string> readNames() const {
    PartStream stream(package_, content_, limits_.maxStreamedPartBytes, package::PartUse::Streamed);
    XmlScanner scanner(stream, limits_.maxXmlToken);
    ods::TableWalk walk(scanner, stream, limits_);
    std::vector<std::string> names;
    while (walk.nextTable()) {
      names.push_back(ods::TableWalk::nameOf(scanner));
      stream.gaveData();
    }
    return names;
  }

  std::shared_ptr<ZipPackage> package_;
  ods::Limits limits_;
  std::uint64_t content_ = 0;
  mutable std::optional<std::vector<std::string>> names_;
};

}  // namespace

namespace ods {

std::unique_ptr<Workbook> openMemory(std::string bytes, const Limits& limits) {
  return std::make_unique<OdsWorkbook>(ZipPackage::openMemory(std::move(bytes), limits, errors::kKind), limits);
}

std::unique_ptr<Workbook> openFile(const std::string& path, const Limits& limits) {
  return std::make_unique<OdsWorkbook>(ZipPackage::openFile(path, limits, errors::kKind), limits);
}

}  // namespace ods

std::unique_ptr<Workbook> openOdsFile(const std::string& path) { return ods::openFile(path, ods::Limits{}); }

std::unique_ptr<Workbook> openOdsMemory(std::string bytes) { return ods::openMemory(std::move(bytes), ods::Limits{}); }

}  // namespace workbook
