#pragma once
// The shared-string table (SST) of a BIFF8 workbook.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/xls/RecordStream.h"

namespace workbook::xls {

class SharedStrings {
 public:
  /// Reads the table from the SST record sst and the CONTINUE records after it in records.
  /// Throws Error when a string is cut short or the table passes the caps of ReaderLimits.h.
  void read(const Record& sst, RecordStream& records);

  std::size_t size() const { return ends_.size(); }
  /// The string of that index; throws Error for an index past the table.
  std::string_view at(std::uint32_t index) const {
    if (index >= ends_.size()) throwBadIndex();
    const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
  }

 private:
  [[noreturn]] static void throwBadIndex();

  std::string text_;
  std::vector<std::uint32_t> ends_;  // end of each string in text_
};

}  // namespace workbook::xls
