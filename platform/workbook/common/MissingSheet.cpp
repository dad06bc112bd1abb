/*
 * Builds the error for a sheet name that was not found, with a shortened list of the names there
 * are, or a message of its own when there are none.
 */
#include "platform/workbook/common/MissingSheet.h"

#include "platform/text/UserTextTable.h"

namespace workbook {
namespace {

constexpr std::size_t kNamesShown = 10;
constexpr std::size_t kNameBytes = 40;

// A name cut at a character boundary of its UTF-8 text.
std::string shortName(std::string_view name) {
  if (name.size() <= kNameBytes) return std::string(name);
  // name[end] is the first byte cut off: while it continues a character, the cut moves back to
  // where that character starts.
  std::size_t end = kNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end)) + "...";
}

}  // namespace

Error missingSheet(std::string_view name, const std::vector<std::string>& sheets) {
  if (sheets.empty()) return Error(usertexts::text("pastaTrabalho.semAPlanilhaNemOutras", {shortName(name)}));
  std::string names;
  for (std::size_t i = 0; i < sheets.size() && i < kNamesShown; ++i) {
    if (i > 0) names += ", ";
    names += shortName(sheets[i]);
  }
  if (sheets.size() > kNamesShown) names += ", ...";
  return Error(usertexts::text("pastaTrabalho.semAPlanilha", {shortName(name), names}));
}

}  // namespace workbook
