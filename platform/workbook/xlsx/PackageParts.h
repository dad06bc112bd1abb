#pragma once
// The small parts of a .xlsx package that say where everything is and how cells are
// formatted: relationships, the workbook part, the styles.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/xlsx/Package.h"

namespace workbook::xlsx {

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // resolved to a part name ("xl/worksheets/sheet1.xml")
};

/// The relationships part that belongs to a part: "xl/workbook.xml" ->
/// "xl/_rels/workbook.xml.rels"; "" (the package) -> "_rels/.rels".
std::string relationshipsPartName(std::string_view partName);

/// A relationship target resolved against the part it comes from: relative targets
/// are taken from the part's folder, "/..." from the package root, "." and ".."
/// segments and %XX escapes are undone.
std::string resolveTarget(std::string_view sourcePart, std::string_view target);

/// True when a relationship type ends with "/" + kind ("officeDocument", "worksheet");
/// both the transitional and the strict namespaces end so.
bool hasType(const Relationship& relationship, std::string_view kind);

/// The internal relationships of a part; none when its relationships part is missing.
std::vector<Relationship> readRelationships(const std::shared_ptr<ZipPackage>& package, std::string_view sourcePart);

struct SheetEntry {
  std::string name;
  std::string relationshipId;
};

struct WorkbookPart {
  std::vector<SheetEntry> sheets;  // in workbook order
  bool date1904 = false;
};

WorkbookPart readWorkbookPart(const std::shared_ptr<ZipPackage>& package, std::uint64_t entry);

/// For each cell format (the s attribute of a cell), whether it shows a date or time.
std::vector<bool> readDateStyles(const std::shared_ptr<ZipPackage>& package, std::uint64_t entry);

}  // namespace workbook::xlsx
