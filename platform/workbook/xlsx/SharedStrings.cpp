/*
 * Builds the shared-string table by appending the text of each <si> to one buffer and recording
 * where it starts and how long it is. appendStringItem does the text of one item and leaves the
 * scanner just past the item's end, which is why the sheet reader can use it for inline strings
 * too. Both stop at a byte limit while reading, before a huge table is held in full.
 */
#include "platform/workbook/xlsx/SharedStrings.h"

#include <algorithm>

#include "platform/workbook/xlsx/Limits.h"
#include "platform/workbook/xlsx/Package.h"
#include "platform/workbook/xlsx/XlsxErrors.h"

namespace workbook::xlsx {
namespace {

using Token = XmlScanner::Token;

}  // namespace

bool appendStringItem(XmlScanner& scanner, std::string& out, std::size_t maxBytes) {
  for (;;) {
    // A plain <t> (most of them) in one step; it reads as the <t> below would.
    if (std::string_view plain; scanner.takePlainElement("t", plain)) {
      out += plain;
      if (out.size() > maxBytes) return false;
      continue;
    }
    switch (scanner.next()) {
      case Token::End:
        if (scanner.name() == "r") continue;  // end of a run: go on with the item
        return true;                          // end of the item
      case Token::Start:
        // Self-closing elements bring no end token, so a <t/> or <r/> must not be waited for.
        if (scanner.selfClosing()) continue;
        if (scanner.name() == "t") {
          scanner.appendElementText(out);
          if (out.size() > maxBytes) return false;
        } else if (scanner.name() != "r") {
          scanner.skipElement();  // rPr, rPh, phoneticPr, extensions
        }
        continue;
      case Token::Text:
        continue;
      case Token::Eof:
        scanner.fail("fim inesperado");
    }
  }
}

SharedStrings SharedStrings::read(const std::shared_ptr<ZipPackage>& package, std::uint64_t entry,
                                  const Limits& limits) {
  SharedStrings table;
  // Offsets are 32-bit.
  const std::uint64_t maxBytes = std::min<std::uint64_t>(limits.maxSharedStringBytes, 0xFFFFFFFFULL);
  PartStream stream(package, entry, limits.maxStreamedPartBytes, PartUse::Streamed);
  XmlScanner scanner(stream, limits.maxXmlToken);
  while (scanner.next() != Token::Eof) {
    if (scanner.token() != Token::Start || scanner.name() != "si") continue;
    const std::size_t start = table.text_.size();
    // An <si/> skips the text but still gets a span below, as cells refer to entries by position:
    // "ab", empty, "cd" become {0,2}, {2,0}, {2,2}.
    if (!scanner.selfClosing() && !appendStringItem(scanner, table.text_, maxBytes))
      throw errors::sharedStringsTooLarge();
    // Starts at this entry only: a second pass would turn an escaped "_x005F_x0041_" first into
    // "_x0041_" and then into "A". It comes before the span is made because it changes the length.
    undoXstringEscapes(table.text_, start);
    if (table.text_.size() > maxBytes || table.spans_.size() >= limits.maxSharedStrings)
      throw errors::sharedStringsTooLarge();
    table.spans_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(table.text_.size() - start)});
    stream.gaveData();
  }
  table.text_.shrink_to_fit();
  return table;
}

}  // namespace workbook::xlsx
