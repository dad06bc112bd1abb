#include "platform/workbook/common/MissingSheet.h"

namespace workbook {
namespace {

constexpr std::size_t kNamesShown = 10;
constexpr std::size_t kNameBytes = 40;

// A name cut at a character boundary of its UTF-8 text.
std::string shortName(std::string_view name) {
  if (name.size() <= kNameBytes) return std::string(name);
  std::size_t end = kNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end)) + "...";
}

}  // namespace

Error missingSheet(std::string_view name, const std::vector<std::string>& sheets) {
  std::string text = "A pasta de trabalho não pode ser lida: não há a planilha \"" + shortName(name) + "\"; ";
  if (sheets.empty()) return Error(text + "o arquivo não tem planilhas.");
  text += "o arquivo tem: ";
  for (std::size_t i = 0; i < sheets.size() && i < kNamesShown; ++i) {
    if (i > 0) text += ", ";
    text += shortName(sheets[i]);
  }
  if (sheets.size() > kNamesShown) text += ", ...";
  return Error(text + ".");
}

}  // namespace workbook
