// openXlsxFile / openXlsxMemory: the package's parts are found as Excel finds them,
// through the relationships, with part names compared ignoring letter case.

#include "platform/workbook/xlsx/XlsxWorkbook.h"

#include <algorithm>
#include <unordered_map>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/common/MissingSheet.h"
#include "platform/workbook/xlsx/Package.h"
#include "platform/workbook/xlsx/PackageParts.h"
#include "platform/workbook/xlsx/XlsxErrors.h"
#include "platform/workbook/xlsx/XlsxSheetReader.h"

namespace workbook {
namespace {

using namespace workbook::xlsx;

// std::equal with both ends given is false when the lengths differ. Only A to Z are folded:
// "DADOS" equals "dados", but accented letters must match byte for byte.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equalIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string folderOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

class XlsxWorkbook final : public Workbook {
 public:
  // Does the work of opening: finds the workbook part, reads its sheet list and ties each sheet to
  // its part. A package without a workbook part therefore fails here, while a missing worksheet
  // part is reported only by openSheet. Shared strings and styles wait for the first sheet that is
  // opened.
  XlsxWorkbook(std::shared_ptr<ZipPackage> package, const Limits& limits)
      : package_(std::move(package)), limits_(limits) {
    // The usual name, kept when the package has no relationship of this kind.
    workbookPart_ = "xl/workbook.xml";
    for (const auto& r : readRelationships(package_, ""))
      if (hasType(r, "officeDocument")) {
        workbookPart_ = r.target;
        break;
      }
    // Tested before the lookup and before any XML is read, so that a binary workbook gets its own
    // message instead of an XML error.
    if (endsWithIgnoringCase(workbookPart_, ".bin")) throw errors::binaryWorkbook();
    const auto entry = package_->find(workbookPart_);
    if (!entry) throw errors::partMissing(workbookPart_);
    // From here on the name is the one held by the package, which may differ in letter case from
    // the target. The workbook's relationships and the folder used by findPart are derived from
    // it.
    workbookPart_ = package_->name(*entry);
    const WorkbookPart workbook = readWorkbookPart(package_, *entry);
    date1904_ = workbook.date1904;
    relationships_ = readRelationships(package_, workbookPart_);
    // By id, so that a workbook of very many sheets costs no more than its size.
    std::unordered_map<std::string_view, const Relationship*> byId;
    // The keys are views of the ids in relationships_ and the values point at its elements, so
    // that vector must not change while byId is in use. When an id occurs twice, emplace keeps the
    // first.
    for (const auto& r : relationships_) byId.emplace(r.id, &r);
    for (const auto& sheet : workbook.sheets) {
      const auto r = byId.find(sheet.relationshipId);
      // Sheets of other kinds, such as chart sheets, and sheets whose id has no relationship are
      // left out of the list, so they are neither named nor opened.
      if (r != byId.end() && hasType(*r->second, "worksheet")) worksheets_.push_back({sheet.name, r->second->target});
    }
  }

  std::vector<std::string> sheetNames() const override {
    std::vector<std::string> names;
    for (const auto& sheet : worksheets_) names.push_back(sheet.name);
    return names;
  }

  std::unique_ptr<SheetReader> openSheet(std::string_view name) override {
    // The first sheet in workbook order wins if two names differ only in ASCII letter case.
    const auto sheet = std::find_if(worksheets_.begin(), worksheets_.end(),
                                    [&](const Worksheet& s) { return equalIgnoringAsciiCase(s.name, name); });
    if (sheet == worksheets_.end()) throw missingSheet(name, sheetNames());
    const auto entry = package_->find(sheet->part);
    if (!entry) throw errors::partMissing(sheet->part);
    // The reader shares ownership of the state, and through it of the package, so it stays usable
    // after the workbook object is gone.
    return std::make_unique<XlsxSheetReader>(state(), *entry);
  }

  bool date1904() const override { return date1904_; }

 private:
  struct Worksheet {
    std::string name;
    std::string part;
  };

  // The part of a relationship kind of the workbook, or the usual name beside it.
  std::optional<std::uint64_t> findPart(std::string_view kind, std::string_view usualName) const {
    for (const auto& r : relationships_)
      if (hasType(r, kind)) {
        // Only the first relationship of the kind is tried. If its target is not in the package,
        // the search falls back to the usual name, such as "xl/styles.xml" for a workbook in
        // "xl/".
        if (auto entry = package_->find(r.target)) return entry;
        break;
      }
    return package_->find(folderOf(workbookPart_) + std::string(usualName));
  }

  // Built once, at the first openSheet, and shared by the readers that follow. Without a
  // shared-string part the table stays empty, and a cell that refers to it fails when read;
  // without a styles part, no number is marked as a date by its style.
  std::shared_ptr<const WorkbookState> state() {
    if (!state_) {
      auto state = std::make_shared<WorkbookState>();
      state->package = package_;
      state->limits = limits_;
      state->date1904 = date1904_;
      if (const auto entry = findPart("sharedStrings", "sharedStrings.xml"))
        state->sharedStrings = SharedStrings::read(package_, *entry, limits_);
      if (const auto entry = findPart("styles", "styles.xml")) state->dateStyles = readDateStyles(package_, *entry);
      // Stored only when complete: if reading a part throws, state_ stays empty and the next
      // openSheet starts over.
      state_ = std::move(state);
    }
    return state_;
  }

  std::shared_ptr<ZipPackage> package_;
  Limits limits_;
  std::string workbookPart_;
  bool date1904_ = false;
  std::vector<Relationship> relationships_;
  std::vector<Worksheet> worksheets_;
  std::shared_ptr<const WorkbookState> state_;
};

}  // namespace

namespace xlsx {

// errors::kKind goes along so that messages from the package can name the format.
std::unique_ptr<Workbook> openMemory(std::string bytes, const Limits& limits) {
  return std::make_unique<XlsxWorkbook>(ZipPackage::openMemory(std::move(bytes), limits, errors::kKind), limits);
}

std::unique_ptr<Workbook> openFile(const std::string& path, const Limits& limits) {
  return std::make_unique<XlsxWorkbook>(ZipPackage::openFile(path, limits, errors::kKind), limits);
}

}  // namespace xlsx

// Opens with the default limits; xlsx::openFile takes others.
std::unique_ptr<Workbook> openXlsxFile(const std::string& path) { return xlsx::openFile(path, xlsx::Limits{}); }

std::unique_ptr<Workbook> openXlsxMemory(std::string bytes) {
  return xlsx::openMemory(std::move(bytes), xlsx::Limits{});
}

}  // namespace workbook
