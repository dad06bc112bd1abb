#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/xlsx/Package.h"

namespace {

using workbook::xlsx::XmlScanner;

// Bytes handed out in pieces of a given size.
class PieceSource final : public workbook::xlsx::ByteSource {
 public:
  PieceSource(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t read(char* out, std::size_t capacity) override {
    const std::size_t n = std::min({capacity, piece_, bytes_.size() - at_});
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// Every token of xml as text, as a reader sees it that takes a plain <v> and the end of a <c>
// in one step where it can; the error that ends the reading, if one does.
std::string tokensOf(const std::string& xml, std::size_t piece, std::size_t maxToken) {
  PieceSource source(xml, piece);
  XmlScanner scanner(source, ".xlsx", "parte.xml", maxToken);
  std::string out;
  try {
    for (;;) {
      if (std::string_view text; scanner.takePlainElement("v", text)) {
        out += "<v>" + (text.empty() ? std::string() : "[" + std::string(text) + "]") + "</v>";
        continue;
      }
      if (scanner.takeEnd("c")) {
        out += "</" + std::string(scanner.name()) + ">";
        continue;
      }
      const XmlScanner::Token token = scanner.next();
      if (token == XmlScanner::Token::Eof) return out;
      if (token == XmlScanner::Token::Text) {
        std::string text;
        scanner.appendText(text);
        out += "[" + text + "]";
      } else if (token == XmlScanner::Token::End) {
        out += "</" + std::string(scanner.name()) + ">";
      } else {
        out += "<" + std::string(scanner.name());
        for (const auto& a : scanner.attributes())
          out += " " + std::string(a.prefixed ? "p:" : "") + std::string(a.name) + "=" + std::string(a.value);
        out += scanner.selfClosing() ? "/>" : ">";
        if (scanner.name() == "v" && !scanner.selfClosing()) {  // as the cell reader reads it
          std::string text;
          scanner.appendElementText(text);
          out += (text.empty() ? std::string() : "[" + text + "]") + "</v>";
        }
      }
    }
  } catch (const workbook::Error& e) {
    return out + " ! " + e.what();
  }
}

// Tags are read in one step when they lie whole in the buffer, and piece by piece when the
// input comes a byte at a time: both readings must give the same tokens and the same errors.
TEST(XmlScanner, ATagReadsTheSameWholeOrInPieces) {
  std::string manyAttributes = "<a";
  for (int i = 0; i < 1100; ++i) manyAttributes += " a" + std::to_string(i) + "=\"1\"";
  manyAttributes += "/>";
  const std::string cases[] = {
      "<sheetData><row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s='1'><v>4.5</v></c>"
      "</row></sheetData>",
      "<a:b x:y=\"1\" z = \"2\" w=\"a>b\" q='\"' r=\"'\"/>",
      "<c r=\"A1\"><v>1&amp;2</v><v>x\r\ny</v><v></v><v/><x:v>3</x:v><v >4</v ><v>5</w><v>6</v></c>",
      "<e/><e /><e a=\"1\"/><e a=\"1\" /><f></f ><g:h></g:h><i:></i:><j\tk=\"1\"\n/>",
      "<t xml:space=\"preserve\"> a </t><t>\xC3\xA9</t>",
      "<a b=\"1\"c=\"2\">",
      "<a b>",
      "<a b=1>",
      "<a =\"1\">",
      "<1a>",
      "<a\"b>",
      "<a=b>",
      "</>",
      "</a b>",
      "<a/ >",
      "<a b=\"1\"/x>",
      "<a b=\"sem fim>",
      "<v>sem fim",
      "<v>12</v",
      manyAttributes,
      "<a b=\"" + std::string(40, 'x') + "\"/>",
      "<v>" + std::string(40, '1') + "</v>",
      "<" + std::string(40, 'n') + ">",
      "</" + std::string(40, 'n') + ">",
      // Names long enough to be read many bytes at a time, with their prefixes at every place.
      "<table:table-cell table:style-name=\"ce1\" office:value-type=\"string\" calcext:value-type=\"string\">"
      "<text:p>S\xC3\xA3o</text:p></table:table-cell></table:table-row>",
      "<a:b:c:d:e:f:g:h:i:j:k:l:m:n:o:p:q attributes-of-a-long-name:x=\"1\" x:y:z:aaaaaaaaaaaaaaaaaaaaa:=\"2\"/>"
      "</a:b:c:d:e:f:g:h:i:j:k:l:m:n:o:p:q></the-end-tag-of-a-long-name  >",
      "<abcdefghijklmnopqrstuvwxyz:abcdefghijklmnopqrstuvwxyz0123456789\"x>"
      "<abcdefghijklmnopqrstuvwxyz0123456789=\"x\">",
      "<namespaced:element-with-a-long-name\tattribute-with-a-long-name\n=\"1\"\r/>",
      "<c><v>1</v></c><c></c ><c></x:c><c></cc><c></c",
  };
  for (const std::string& xml : cases) {
    for (const std::size_t maxToken : {std::size_t(32), std::size_t(4096)}) {
      const std::string whole = tokensOf(xml, xml.size(), maxToken);
      EXPECT_EQ(tokensOf(xml, 1, maxToken), whole) << xml;
      EXPECT_EQ(tokensOf(xml, 7, maxToken), whole) << xml;
      EXPECT_EQ(tokensOf(xml, 17, maxToken), whole) << xml;
    }
  }
  EXPECT_EQ(tokensOf(cases[24], cases[24].size(), 4096),
            "<table-cell p:style-name=ce1 p:value-type=string p:value-type=string><p>[São]</p></table-cell>"
            "</table-row>");
  EXPECT_EQ(tokensOf(cases[0], cases[0].size(), 32),
            "<sheetData><row r=1 spans=1:2><c r=A1 t=s><v>[0]</v></c><c r=B1 s=1><v>[4.5]</v></c></row></sheetData>");
  EXPECT_EQ(tokensOf(cases[2], cases[2].size(), 32),
            "<c r=A1><v>[1&2]</v><v>[x\ny]</v><v></v><v/><v>[3]</v><v>[4]</v><v>[5]</v><v>[6]</v></c>");
}

TEST(XmlText, XstringEscapesAreUndone) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"sem escape", "sem escape"},
      {"a_x000D_b", "a\rb"},
      {"_x000D__x000A_", "\r\n"},
      {"_x0009_tab", "\ttab"},
      {"_x00e9_ _x00E9_", "é é"},
      {"_x005F_x000D_", "_x000D_"},  // an escaped underscore keeps the rest literal
      {"_xD83D__xDE00_", "😀"},
      {"_xD83D_ só", "\xEF\xBF\xBD só"},                                   // a high surrogate alone
      {"_xDE00_", "\xEF\xBF\xBD"},                                         // a low surrogate alone
      {"_x00D_ _x00GG_ _X000D_ _x000D", "_x00D_ _x00GG_ _X000D_ _x000D"},  // not escapes
      {"__x0041__", "_A_"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = "keep:" + c.in;
    workbook::xlsx::undoXstringEscapes(text, 5);
    EXPECT_EQ(text, "keep:" + c.out) << c.in;
  }
  // The first escape and the bar fill the 8 characters before the offset, so only the second
  // escape becomes "A".
  std::string prefixKept = "_x0041_|_x0041_";
  workbook::xlsx::undoXstringEscapes(prefixKept, 8);
  EXPECT_EQ(prefixKept, "_x0041_|A");
}

}  // namespace
