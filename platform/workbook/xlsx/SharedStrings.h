#pragma once
// The shared-string table of a workbook, read once and kept for every sheet: the
// characters of all entries in one buffer, so that a cell's text is a view into it.
// Rich-text runs are joined; phonetic runs (<rPh>) are skipped; _xHHHH_ escapes undone.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/xlsx/Limits.h"
#include "platform/workbook/xlsx/Package.h"

namespace workbook::xlsx {

/// After the start of a string item (<si> of the table, <is> of an inline string):
/// appends the text of its <t> elements, directly in it or in its <r> runs, up to the
/// item's end; phonetic runs and run properties are skipped. Escapes are left to the
/// caller. False as soon as out holds more than maxBytes.
bool appendStringItem(XmlScanner& scanner, std::string& out, std::size_t maxBytes);

class SharedStrings {
 public:
  SharedStrings() = default;
  /// Reads the table; throws Error past the limits of the table's size.
  static SharedStrings read(const std::shared_ptr<ZipPackage>& package, std::uint64_t entry, const Limits& limits);

  std::size_t size() const { return spans_.size(); }
  std::string_view at(std::size_t index) const {
    const Span s = spans_[index];
    return std::string_view(text_.data() + s.offset, s.length);
  }

 private:
  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::string text_;
  std::vector<Span> spans_;
};

}  // namespace workbook::xlsx
