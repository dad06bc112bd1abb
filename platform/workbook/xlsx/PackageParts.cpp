/*
 * Reads the small XML parts that tell the rest of the reader where parts are and which cell
 * formats show dates. relationshipsPartName names the relationships part of a part and
 * resolveTarget turns the targets in it into part names, so readRelationships returns names ready
 * for a lookup in the package. readWorkbookPart and readDateStyles take an entry that the caller
 * has already found there. The three readers each pull tokens from a scanner of their own over a
 * stream limited by maxSmallPartBytes, and they keep no state between calls.
 */
#include "platform/workbook/xlsx/PackageParts.h"

#include <charconv>
#include <unordered_map>

#include "platform/workbook/common/DateFormat.h"
#include "platform/workbook/xlsx/Limits.h"
#include "platform/workbook/xlsx/Package.h"

namespace workbook::xlsx {
namespace {

// A null raw (attribute absent) gives an empty string, so callers cannot tell it from an attribute
// that is present but empty.
std::string decoded(const XmlScanner& scanner, const std::string_view* raw) {
  std::string out;
  if (raw) appendDecoded(out, *raw, scanner, true);
  return out;
}

// Allows spaces around the number and nothing else: "12x" returns false. value may have been
// written even then, since from_chars stores the 12 before the end is compared.
bool parseInt(std::string_view text, long long& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

// Excel keeps at most 64,000 cell formats; a cell whose format lies past this bound is
// read as not a date.
constexpr std::size_t kMaxCellFormats = 1 << 20;

// Case-sensitive; any other text counts as false.
bool isTrue(std::string_view value) { return value == "1" || value == "true" || value == "on"; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The split is at the last slash, which stays with the folder: "xl/worksheets/sheet1.xml" gives
// "xl/worksheets/" + "_rels/" + "sheet1.xml" + ".rels".
std::string relationshipsPartName(std::string_view partName) {
  const std::size_t slash = partName.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : partName.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? partName : partName.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::string resolveTarget(std::string_view sourcePart, std::string_view target) {
  std::string unescaped;
  for (std::size_t i = 0; i < target.size(); ++i) {
    // An escape needs two hex digits after the percent sign; without them the sign is kept as it
    // stands. Escapes are undone before the path is split, so %2F acts as a separator and %2E%2E
    // as "..".
    if (target[i] == '%' && i + 2 < target.size() && hexValue(target[i + 1]) >= 0 && hexValue(target[i + 2]) >= 0) {
      unescaped += static_cast<char>(hexValue(target[i + 1]) * 16 + hexValue(target[i + 2]));
      i += 2;
    } else {
      unescaped += target[i] == '\\' ? '/' : target[i];
    }
  }
  std::string path;
  if (!unescaped.empty() && unescaped.front() == '/') {
    path = unescaped.substr(1);
  } else {
    const std::size_t slash = sourcePart.rfind('/');
    path =
        std::string(slash == std::string_view::npos ? std::string_view() : sourcePart.substr(0, slash + 1)) + unescaped;
  }
  // The segments are views into path, which must stay unchanged until resolved is built. From
  // "xl/workbook.xml", the target "../docProps/./a%20b.xml" makes the path "xl/../docProps/./a
  // b.xml" and ends as "docProps/a b.xml".
  std::vector<std::string_view> segments;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // A ".." with no folder left to leave is dropped, so "../../a.xml" from "xl/workbook.xml"
      // gives "a.xml".
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string resolved;
  for (const auto& segment : segments) {
    if (!resolved.empty()) resolved += '/';
    resolved += segment;
  }
  return resolved;
}

bool hasType(const Relationship& relationship, std::string_view kind) {
  const std::string_view type(relationship.type);
  // The strict comparison leaves room for the slash: with a type no longer than kind, the index of
  // the slash would wrap below zero.
  return type.size() > kind.size() && type.substr(type.size() - kind.size()) == kind &&
         type[type.size() - kind.size() - 1] == '/';
}

std::vector<Relationship> readRelationships(const std::shared_ptr<ZipPackage>& package, std::string_view sourcePart) {
  std::vector<Relationship> relationships;
  const auto entry = package->find(relationshipsPartName(sourcePart));
  if (!entry) return relationships;
  PartStream stream(package, *entry, package->limits().maxSmallPartBytes);
  XmlScanner scanner(stream, package->limits().maxXmlToken);
  while (scanner.next() != XmlScanner::Token::Eof) {
    if (scanner.token() != XmlScanner::Token::Start || scanner.name() != "Relationship") continue;
    // An external target is not a part of the package, and resolving it as a path would make a
    // meaningless part name.
    if (const auto* mode = scanner.attribute("TargetMode"); mode && *mode == "External") continue;
    Relationship r;
    r.id = decoded(scanner, scanner.attribute("Id"));
    r.type = decoded(scanner, scanner.attribute("Type"));
    r.target = resolveTarget(sourcePart, decoded(scanner, scanner.attribute("Target")));
    relationships.push_back(std::move(r));
  }
  return relationships;
}

WorkbookPart readWorkbookPart(const std::shared_ptr<ZipPackage>& package, std::uint64_t entry) {
  WorkbookPart workbook;
  PartStream stream(package, entry, package->limits().maxSmallPartBytes);
  XmlScanner scanner(stream, package->limits().maxXmlToken);
  while (scanner.next() != XmlScanner::Token::Eof) {
    if (scanner.token() != XmlScanner::Token::Start) continue;
    if (scanner.name() == "workbookPr") {
      if (const auto* value = scanner.attribute("date1904")) workbook.date1904 = isTrue(*value);
    } else if (scanner.name() == "sheet") {
      SheetEntry sheet;
      sheet.name = decoded(scanner, scanner.attribute("name"));
      sheet.relationshipId = decoded(scanner, scanner.attribute("id", true));
      workbook.sheets.push_back(std::move(sheet));
    }
  }
  return workbook;
}

std::vector<bool> readDateStyles(const std::shared_ptr<ZipPackage>& package, std::uint64_t entry) {
  std::unordered_map<long long, std::string> codes;
  std::vector<long long> formatOfStyle;
  PartStream stream(package, entry, package->limits().maxSmallPartBytes);
  XmlScanner scanner(stream, package->limits().maxXmlToken);
  // Only the <xf> of <cellXfs> are cell formats; <cellStyleXfs> holds <xf> too.
  bool inCellFormats = false;
  while (scanner.next() != XmlScanner::Token::Eof) {
    if (scanner.token() == XmlScanner::Token::End) {
      if (scanner.name() == "cellXfs") inCellFormats = false;
      continue;
    }
    if (scanner.token() != XmlScanner::Token::Start) continue;
    if (scanner.name() == "numFmt") {
      long long id = 0;
      const auto* idText = scanner.attribute("numFmtId");
      if (idText && parseInt(*idText, id)) codes[id] = decoded(scanner, scanner.attribute("formatCode"));
    } else if (scanner.name() == "cellXfs") {
      // A self-closing <cellXfs/> has no end token to clear the flag, so it must not set it; a
      // later <xf> of another list would be counted.
      inCellFormats = !scanner.selfClosing();
    } else if (scanner.name() == "xf" && inCellFormats && formatOfStyle.size() < kMaxCellFormats) {
      long long id = 0;
      const auto* idText = scanner.attribute("numFmtId");
      // Set again to 0 because a failed parseInt may have left a partial number in id.
      if (!idText || !parseInt(*idText, id)) id = 0;
      // Pushed even when the id was missing or unreadable: the position in this list is the number
      // that a cell's s attribute refers to.
      formatOfStyle.push_back(id);
    }
  }
  std::vector<bool> dateStyles;
  dateStyles.reserve(formatOfStyle.size());
  // Done after the whole part is read, so it does not matter whether <numFmts> comes before or
  // after <cellXfs>.
  for (long long id : formatOfStyle) {
    const auto code = codes.find(id);
    // Ids 0 to 163 are passed on as numbers, others as -1 and judged by their code alone: 14 goes
    // as 14, while 170 with the code "yyyy-mm" goes as -1 with that code. The range check also
    // keeps the cast to int from losing digits.
    const bool builtIn = id >= 0 && id < 164;
    dateStyles.push_back(workbook::isDateFormat(builtIn ? static_cast<int>(id) : -1,
                                                code == codes.end() ? std::string_view() : code->second));
  }
  return dateStyles;
}

}  // namespace workbook::xlsx
