// Files that are damaged, encrypted or built to hurt a reader: each gives a clear
// workbook::Error, never a crash, a hang or memory sized from what the file claims.

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/xlsx/Limits.h"
#include "tests/platform/workbook/xlsx/XlsxTestSupport.h"

namespace {

using xlsxtest::Package;
using xlsxtest::Part;

// The name under which packageParts gives the sheet. The helpers below find the part by comparing
// with it, so the two must stay the same: with another name, withPart would replace nothing and
// the tests would read an undamaged sheet.
const std::string kSheet = "xl/worksheets/sheet1.xml";

// Expected message for a part that breaks a limit or holds something forbidden. The helpers here
// supply the quotes and the final full stop, so the second argument is only the predicate, without
// punctuation at its end.
std::string partRefused(const std::string& part, const std::string& what) {
  return "Arquivo .xlsx recusado: a parte \"" + part + "\" " + what + ".";
}
// Expected message for a part whose content is broken, as opposed to one refused by a rule.
std::string partDamaged(const std::string& part, const std::string& what) {
  return "Arquivo .xlsx danificado: a parte \"" + part + "\" " + what + ".";
}
// Wraps the detail in brackets inside the damage message: "fim inesperado" becomes "... tem XML
// inválido (fim inesperado)."
std::string badXml(const std::string& part, const std::string& what) {
  return partDamaged(part, "tem XML inválido (" + what + ")");
}
// The cell is named as the reader is expected to quote it. A cell without a reference goes by its
// position, so the first one in row 1 is "A1", and a very long reference is cut and ends in "...".
std::string cellDamaged(const std::string& cell, const std::string& what) {
  return "Arquivo .xlsx danificado: a célula \"" + cell + "\" " + what + ".";
}

// Puts row markup, unescaped and unchecked, into an otherwise whole package, so that a case can
// break just one thing. With no shared strings given, the package has no string table, which one
// case below relies on.
std::string sheet(const std::string& sheetData, const std::string& sharedStrings = "") {
  return xlsxtest::packageBytes(Package{sheetData, sharedStrings});
}

// A package with one part's text put in place of what packageParts gives.
std::string withPart(const std::string& name, const std::string& data, bool deflate = true) {
  // The base package has a string table and styles besides the sheet, so that each of those parts
  // exists and can be replaced. It reads without error when left alone, its only cell pointing at
  // string 0.
  std::vector<Part> parts =
      xlsxtest::packageParts(Package{"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>a</t></si>",
                                     "<cellXfs><xf numFmtId=\"0\"/></cellXfs>"});
  // A name that matches no part changes nothing and raises no error here. The case then fails only
  // because the untouched package gives no message.
  for (Part& part : parts)
    if (part.name == name) {
      part.data = data;
      part.deflate = deflate;
    }
  return xlsxtest::zipBytes(parts);
}

// Just enough of a compound file to be told apart from a zip: the signature, zeros, and perhaps
// one name. The two variants differ only in that name, and it decides between the messages for a
// protected workbook and for an old .xls file.
std::string compoundFile(bool withEncryptedPackage) {
  std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  bytes.resize(1536, '\0');
  if (withEncryptedPackage) {
    const char* name = "EncryptedPackage";
    // Writes the name as UTF-16 little-endian, the way a compound file's directory stores names.
    // Each ASCII letter goes to an even offset and the zero already there serves as its high byte,
    // so the 16 letters fill bytes 1024 to 1055.
    for (std::size_t i = 0; i < std::strlen(name); ++i) bytes[1024 + 2 * i] = name[i];
  }
  return bytes;
}

// If expanded, lol3 would give 5 times 5 copies of "lol", only 75 characters. The size is beside
// the point: the case expects a refusal for the DOCTYPE itself, not for what the entities grow to.
const char* const kLaughs =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;\">"
    "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;\">]><worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
    "t=\"inlineStr\"><is><t>&lol3;</t></is></c></row></sheetData></worksheet>";

// The file is made by a function, so that each one exists only while its case runs and the large
// ones are never held together. An empty message means that the workbook must be read without an
// error.
struct HostileCase {
  const char* name;
  std::function<std::string()> bytes;
  std::string message;
};

// ---- a real zip bomb, made without holding what it inflates to ----

// Markup that holds no data: comments of 1 MiB (few tokens, so that the test stays quick;
// the caps case below shows the same bound for many small elements).
std::string markupWithoutData(std::size_t bytes) {
  // The 7 taken off are the 4 characters that open the comment and the 3 that close it, so each
  // comment is exactly 1048576 bytes. The total is rounded up to whole comments: asking for 40 MiB
  // gives 40 of them, and asking for 1 MiB gives one.
  std::string comment = "<!--" + std::string((1U << 20) - 7, '-') + "-->";
  std::string out;
  while (out.size() < bytes) out += comment;
  return out;
}

// Takes the low 16 bits and drops the rest without notice, so callers must pass values that fit.
std::string le16(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Low half first, as zip requires: le32(0x04034b50) gives the bytes 50 4B 03 04, which begin with
// "PK".
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Built by position in gigabyteBomb, so the order of the fields matters. The checksum and the size
// describe the inflated content, while the compressed size is taken from the length of the data.
struct RawEntry {
  std::string name;
  std::string data;  // as stored: raw deflate when deflated
  bool deflated = false;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
  // The entry whose data this one overlaps (its directory entry points there), or -1.
  int overlaps = -1;
};

// A zip archive written by hand, so that an entry's deflated bytes are taken as they are.
std::string handZip(const std::vector<RawEntry>& entries) {
  // Local entries gather in one string and directory records in another, since the directory has
  // to follow all the entries and hold their offsets. The end record comes last and gives the
  // directory's size and place.
  std::string out, directory;
  std::vector<std::uint32_t> offsets;
  for (const RawEntry& entry : entries) {
    // An overlapping entry takes method, checksum, sizes and data from its target and keeps only
    // its own name. The target must come earlier in the list, because its offset is looked up
    // below and is known only once it has been handled.
    const RawEntry& e = entry.overlaps < 0 ? entry : entries[static_cast<std::size_t>(entry.overlaps)];
    // These fields stand in the same order in a local header and in a directory record, so one
    // string serves both: version, flags, method (8 for deflate, 0 for stored), time, date,
    // checksum, compressed size, inflated size, name length and extra length. The date 0x21 is 1
    // January 1980, the earliest that zip can express.
    const std::string common = le16(20) + le16(0) + le16(e.deflated ? 8 : 0) + le16(0) + le16(0x21) + le32(e.crc) +
                               le32(static_cast<std::uint32_t>(e.data.size())) + le32(e.size) +
                               le16(static_cast<std::uint32_t>(entry.name.size())) + le16(0);
    const auto offset =
        entry.overlaps < 0 ? static_cast<std::uint32_t>(out.size()) : offsets[static_cast<std::size_t>(entry.overlaps)];
    // One offset is noted for each entry, overlapping or not, so that positions in this list match
    // positions in the entries.
    offsets.push_back(offset);
    directory +=
        le32(0x02014b50) + le16(20) + common + le16(0) + le16(0) + le16(0) + le32(0) + le32(offset) + entry.name;
    // An overlapping entry writes nothing of its own, so the archive holds the data once while two
    // directory records lead to it. The local header there still carries the target's name.
    if (entry.overlaps < 0) out += le32(0x04034b50) + common + entry.name + e.data;
  }
  const auto count = static_cast<std::uint32_t>(entries.size());
  // The entries come first, so their total length is also the offset at which the directory
  // starts. The count is written twice, for this disk and for the whole archive, and both fields
  // have only 16 bits.
  return out + directory + le32(0x06054b50) + le16(0) + le16(0) + le16(count) + le16(count) +
         le32(static_cast<std::uint32_t>(directory.size())) + le32(static_cast<std::uint32_t>(out.size())) + le16(0);
}

// Runs one piece of input through a deflate stream that the caller keeps open. The state stays in
// z between calls, so the results joined in call order form one valid stream. The flush mode
// decides how a piece ends: Z_FULL_FLUSH closes it on a byte boundary and forgets earlier data,
// Z_FINISH ends the stream.
std::string deflateFlushed(z_stream& z, const std::string& in, int flush) {
  std::string out;
  // The cast is needed because zlib may declare its input pointer without const. Deflate only
  // reads from it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  char buffer[1 << 16];
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    deflate(&z, flush);
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (z.avail_out == 0);
  // The loop above ends once a call leaves room in the buffer. A full buffer means that zlib may
  // still hold output, and stopping there would cut the piece short.
  return out;
}

std::uint32_t crcOf(const std::string& s) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// A sheet of one row followed by 1 GiB of markup that holds no data, deflated to about
// 1 MB: one deflated mebibyte, flushed so that it depends on nothing before it, repeated.
// overlapping: the shared strings' directory entry points at the sheet's data as well, so
// that both parts inflate the same bomb.
std::string gigabyteBomb(bool overlapping = false) {
  // The "@" stands in for the rows and marks where the sheet part is split. The shared strings are
  // asked for only when they are to overlap, so that the package declares the part.
  const std::vector<Part> parts = xlsxtest::packageParts(Package{"@", overlapping ? "<si><t>a</t></si>" : ""});
  std::vector<RawEntry> entries;
  for (const Part& part : parts) {
    if (overlapping && part.name == "xl/sharedStrings.xml") {
      // A placeholder: handZip will take everything but the name from the sheet's entry, so the
      // zeros are never written.
      entries.push_back({part.name, "", false, 0, 0, 0});
      continue;
    }
    if (part.name != kSheet) {
      // The other parts are stored as they are, so the data length is also the inflated size.
      entries.push_back({part.name, part.data, false, crcOf(part.data), static_cast<std::uint32_t>(part.data.size())});
      continue;
    }
    const std::size_t at = part.data.find('@');
    // A real row comes before the bomb, so the sheet starts out as a normal one and the refusal
    // has to come while the rest is being read.
    const std::string head = part.data.substr(0, at) + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    const std::string tail = part.data.substr(at + 1);
    const std::string chunk = markupWithoutData(1U << 20);
    z_stream z{};
    // Negative window bits give raw deflate without the zlib header and trailer, which is what a
    // zip entry holds.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The full flush after the head makes the stream forget it, so the block that follows cannot
    // refer back to it.
    std::string data = deflateFlushed(z, head, Z_FULL_FLUSH);
    // Deflated once between two full flushes, the block starts and ends on a byte boundary and
    // depends on nothing outside itself. That is why its bytes can be repeated below. With a
    // weaker flush it could point back into the head, and the copies would then inflate to
    // something else.
    const std::string block = deflateFlushed(z, chunk, Z_FULL_FLUSH);
    std::uint32_t crc = crcOf(head);
    const std::uint32_t chunkCrc = crcOf(chunk);
    for (int i = 0; i < 1024; ++i) {
      data += block;
      // Joins the checksum so far with that of one more chunk, using only the chunk's length. The
      // right checksum for the whole gibibyte comes out without the text ever being built.
      crc = static_cast<std::uint32_t>(crc32_combine(crc, chunkCrc, static_cast<z_off_t>(chunk.size())));
    }
    // The tail closes the XML and Z_FINISH marks the last deflate block. Having been flushed, the
    // stream is in the same state after one copy of the block as after 1024.
    data += deflateFlushed(z, tail, Z_FINISH);
    deflateEnd(&z);
    crc = static_cast<std::uint32_t>(crc32_combine(crc, crcOf(tail), static_cast<z_off_t>(tail.size())));
    // The count is 64 bits wide so that the product does not depend on the platform's size_t. The
    // sum is 2^30 plus a few hundred bytes, so the cast to 32 bits below loses nothing.
    const std::uint64_t size = head.size() + 1024ULL * chunk.size() + tail.size();
    entries.push_back({part.name, data, true, crc, static_cast<std::uint32_t>(size)});
  }
  // The entries that overlap the sheet come after it in the archive's directory.
  std::vector<RawEntry> ordered;
  // The shared strings are left out here and added at the end, which puts the sheet before them as
  // handZip requires.
  for (const RawEntry& e : entries)
    if (e.name != "xl/sharedStrings.xml") ordered.push_back(e);
  for (RawEntry& e : entries) {
    if (e.name == "xl/sharedStrings.xml" && overlapping) {
      // The index is searched in the new order, because that is the list handZip receives. A
      // position from the old list could name another part.
      for (std::size_t i = 0; i < ordered.size(); ++i)
        if (ordered[i].name == kSheet) e.overlaps = static_cast<int>(i);
      ordered.push_back(e);
    }
  }
  return handZip(ordered);
}

// A real sheet of repeated text: long runs of the same words deflate to well below 1 %,
// yet the sheet is held one row at a time.
std::string repeatedTextSheet(int rows) {
  // The phrase has 28 characters, so it is repeated 143 times to pass 4000, giving 4004 for each
  // row. With 2000 rows the sheet inflates to more than 8 million characters, of which a reader
  // needs only about 4 thousand at a time.
  std::string text;
  while (text.size() < 4000) text += "PARAFUSO SEXTAVADO INOX 1/4 ";
  std::string data;
  for (int r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    data += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
  }
  return data;
}

// The cases are grouped by what is wrong: the container, its size, DOCTYPE, entities, XML syntax,
// then references and values. Several groups include a file that must still be read, so that a
// limit cannot be tightened unnoticed. Messages are compared in full, and rewording one in the
// reader means changing it here.
std::vector<HostileCase> hostileCases() {
  const std::string notZip = "Arquivo não é uma pasta de trabalho .xlsx válida (não é um arquivo zip).";
  const std::string truncated = "Arquivo .xlsx incompleto ou danificado.";
  return {
      // Not a workbook at all.
      {"text file", [] { return std::string("REGIAO;NOME_REGIAO\n012;GRANDE SAO PAULO\n"); }, notZip},
      {"empty file", [] { return std::string(); }, notZip},
      {"encrypted workbook (a compound file with an encrypted package)", [] { return compoundFile(true); },
       "A pasta de trabalho está protegida por senha."},
      {"a .xls workbook under a .xlsx name", [] { return compoundFile(false); },
       "Arquivo não é uma pasta de trabalho .xlsx válida (está no formato .xls do Excel 97-2003)."},
      {"binary workbook",
       [] {
         // The root relationship leads to a .bin part, so the file is a sound zip and has to be
         // recognised as a binary workbook, not reported as damaged.
         return xlsxtest::zipBytes(
             {{"_rels/.rels",
               "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
               "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.bin\"/>"
               "</Relationships>"},
              {"xl/workbook.bin", "\x83\x01"}});
       },
       "Pastas de trabalho binárias (.xlsb) não são suportadas."},
      {"zip without a workbook part",
       [] {
         return xlsxtest::zipBytes({{"docProps/app.xml", "<Properties/>"}});
       },
       "Arquivo .xlsx danificado: a parte \"xl/workbook.xml\" não foi encontrada."},
      {"sheet part missing",
       [] {
         std::vector<Part> parts = xlsxtest::packageParts(Package{"<row/>"});
         // Only the part is removed. The workbook and its relationships still point to it, so the
         // gap shows when the sheet is looked up.
         std::erase_if(parts, [](const Part& p) { return p.name == kSheet; });
         return xlsxtest::zipBytes(parts);
       },
       "Arquivo .xlsx danificado: a parte \"xl/worksheets/sheet1.xml\" não foi encontrada."},
      // Truncated and damaged containers.
      {"truncated to its first half",
       [] {
         const std::string whole = sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
         // Half the file still starts like a zip but has lost the directory at its end. It should
         // therefore be called incomplete, not taken for some other kind of file.
         return whole.substr(0, whole.size() / 2);
       },
       truncated},
      {"checksum of a stored part does not match",
       [] {
         std::string bytes = xlsxtest::zipBytes(
             xlsxtest::packageParts(Package{"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", "", "", false, false}));
         // The parts are stored, so the cell's text can be found among the archive's bytes.
         // Skipping the 3 characters of the tag lands on the digit, and the 1 becomes a 7. The XML
         // stays well formed with a plausible value, so only the checksum can reveal the change.
         bytes[bytes.find("<v>1</v>") + 3] = '7';
         return bytes;
       },
       partDamaged(kSheet, "está corrompida")},
      {"deflated data damaged",
       [] {
         std::string rows;
         // Values that differ from row to row keep the deflated data long enough for the damage,
         // which starts 300 bytes after the name and covers 40 more.
         for (int i = 1; i <= 300; ++i)
           rows += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\"><v>" +
                   std::to_string(i * 7919) + "</v></c></row>";
         std::vector<Part> parts = xlsxtest::packageParts(Package{rows});
         std::string bytes = xlsxtest::zipBytes({parts[0], parts[1], parts[2], parts[3], parts[4]});
         // The sheet is the last entry: damage the middle of its data.
         const std::size_t at = bytes.rfind(kSheet, bytes.find("PK\x01\x02")) + kSheet.size() + 300;
         // XOR with a nonzero value changes each byte whatever it held, so the damage cannot turn
         // out to be no change at all.
         for (std::size_t i = at; i < at + 40; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
         return bytes;
       },
       partDamaged(kSheet, "está corrompida")},
      {"compression method not supported",
       [] {
         std::vector<Part> parts = xlsxtest::packageParts(Package{"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"});
         // If this libzip can write bzip2, the reader must still refuse it by its own rule. If it
         // cannot, the part keeps the default method and the expected message is empty, so the
         // case becomes a plain read.
         for (Part& p : parts)
           if (p.name == kSheet) p.method = zip_compression_method_supported(ZIP_CM_BZIP2, 1) ? ZIP_CM_BZIP2 : -1;
         return xlsxtest::zipBytes(parts);
       },
       zip_compression_method_supported(ZIP_CM_BZIP2, 1)
           ? partDamaged(kSheet, "usa um método de compressão não suportado")
           : std::string()},
      {"zip entries encrypted with a password",
       [] {
         std::vector<Part> parts = xlsxtest::packageParts(Package{"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"});
         // Asked before use, as libzip can be built without AES. In that case no password is set
         // and the workbook is expected to open.
         const bool canEncrypt = zip_encryption_method_supported(ZIP_EM_AES_256, 1);
         for (Part& p : parts)
           if (p.name == kSheet && canEncrypt) p.password = "segredo";
         return xlsxtest::zipBytes(parts);
       },
       zip_encryption_method_supported(ZIP_EM_AES_256, 1) ? "A pasta de trabalho está protegida por senha." : ""},
      // Zip bombs and size caps.
      // Streamed parts are bounded by what they inflate to without giving data, not by
      // their compression ratio.
      {"zip bomb in the sheet",
       [] {
         // The default limit on markup without data is 32 MiB, and 40 MiB is past it. The row in
         // front does not help the sheet, because the comments after it add no data.
         const std::string markup = markupWithoutData(40U << 20);
         return sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + markup);
       },
       partRefused(kSheet, "se expande em marcação sem dados (possível bomba zip)")},
      {"zip bomb in the shared strings",
       [] {
         // The only string the cell needs comes first, yet the table is expected to be refused for
         // the markup behind it.
         const std::string markup = markupWithoutData(40U << 20);
         return sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>a</t></si>" + markup);
       },
       partRefused("xl/sharedStrings.xml", "se expande em marcação sem dados (possível bomba zip)")},
      {"zip bomb: 1 GiB of markup from 1 MB", [] { return gigabyteBomb(); },
       partRefused(kSheet, "se expande em marcação sem dados (possível bomba zip)")},
      {"zip bomb: two entries overlapping on the same 1 GiB", [] { return gigabyteBomb(true); },
       partRefused("xl/sharedStrings.xml", "se expande em marcação sem dados (possível bomba zip)")},
      {"8 MiB of blanks in a sheet, deflated far below 1 %, is no bomb",
       [] { return sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + std::string(8 << 20, ' ')); }, ""},
      {"a streamed sheet of repeated text, deflated below 1 %, is read", [] { return sheet(repeatedTextSheet(2000)); },
       ""},
      {"the ratio rule holds for the parts held in memory",
       [] { return withPart("xl/styles.xml", "<styleSheet>" + std::string(8 << 20, ' ') + "</styleSheet>"); },
       partRefused("xl/styles.xml", "tem compressão suspeita (possível bomba zip)")},
      {"1001 entries",
       [] {
         std::vector<Part> parts = xlsxtest::packageParts(Package{"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"});
         // Filling up by the current size makes the total exact however many parts the package
         // starts with, and gives each extra part a name of its own. The next case stops at 1000,
         // so the two fix the limit from both sides.
         while (parts.size() < 1001)
           parts.push_back({"docProps/extra" + std::to_string(parts.size()) + ".xml", "<x/>"});
         return xlsxtest::zipBytes(parts);
       },
       "Arquivo .xlsx recusado: contém mais de 1000 partes."},
      {"1000 entries are fine",
       [] {
         std::vector<Part> parts = xlsxtest::packageParts(Package{"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"});
         while (parts.size() < 1000)
           parts.push_back({"docProps/extra" + std::to_string(parts.size()) + ".xml", "<x/>"});
         return xlsxtest::zipBytes(parts);
       },
       ""},
      // DOCTYPE in any part is refused before anything in it is read.
      {"billion laughs in the sheet", [] { return withPart(kSheet, kLaughs); },
       partRefused(kSheet, "contém uma declaração DOCTYPE")},
      {"DOCTYPE in the shared strings",
       [] { return withPart("xl/sharedStrings.xml", "<!DOCTYPE sst SYSTEM \"file:///etc/passwd\"><sst/>"); },
       partRefused("xl/sharedStrings.xml", "contém uma declaração DOCTYPE")},
      {"DOCTYPE in the workbook part", [] { return withPart("xl/workbook.xml", "<!doctype workbook><workbook/>"); },
       partRefused("xl/workbook.xml", "contém uma declaração DOCTYPE")},
      {"DOCTYPE in the root relationships",
       [] { return withPart("_rels/.rels", "<!DOCTYPE r [<!ENTITY x \"y\">]><Relationships/>"); },
       partRefused("_rels/.rels", "contém uma declaração DOCTYPE")},
      {"DOCTYPE in the workbook relationships",
       [] { return withPart("xl/_rels/workbook.xml.rels", "<!DOCTYPE r><Relationships/>"); },
       partRefused("xl/_rels/workbook.xml.rels", "contém uma declaração DOCTYPE")},
      {"DOCTYPE in the styles",
       [] { return withPart("xl/styles.xml", "<?xml version=\"1.0\"?><!DOCTYPE s><styleSheet/>"); },
       partRefused("xl/styles.xml", "contém uma declaração DOCTYPE")},
      // Entities and character references.
      {"an entity that no DTD declares",
       [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol;</t></is></c></row>"); },
       badXml(kSheet, "entidade desconhecida")},
      {"an unterminated entity",
       [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &amp b</t></is></c></row>"); },
       badXml(kSheet, "entidade inválida")},
      {"a reference to character 0",
       [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#0;</t></is></c></row>"); },
       badXml(kSheet, "referência de caractere inválida")},
      {"a reference to a surrogate",
       [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#xD800;</t></is></c></row>"); },
       badXml(kSheet, "referência de caractere inválida")},
      {"a reference past Unicode",
       [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>&#x110000;</t></si>"); },
       badXml("xl/sharedStrings.xml", "referência de caractere inválida")},
      {"a reference of many digits",
       [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>&#0000000000065;</t></si>"); },
       badXml("xl/sharedStrings.xml", "entidade inválida")},
      {"a reference without digits",
       [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#x;</t></is></c></row>"); },
       badXml(kSheet, "referência de caractere inválida")},
      // Broken XML.
      {"the sheet ends inside a tag", [] { return withPart(kSheet, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\""); },
       badXml(kSheet, "fim inesperado")},
      {"the sheet ends inside the sheet data",
       [] { return withPart(kSheet, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"); },
       badXml(kSheet, "fim inesperado")},
      {"an attribute without quotes", [] { return sheet("<row r=1><c r=\"A1\"><v>1</v></c></row>"); },
       badXml(kSheet, "atributo sem aspas")},
      {"a part in UTF-16", [] { return withPart(kSheet, std::string("\xFF\xFE<\0w\0>\0", 8)); },
       partDamaged(kSheet, "usa uma codificação de caracteres não suportada")},
      {"a part in another encoding",
       [] { return withPart(kSheet, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet/>"); },
       partDamaged(kSheet, "usa uma codificação de caracteres não suportada")},
      // References past the sheet's limits and bad cell data.
      {"column past XFD", [] { return sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"); },
       cellDamaged("XFE1", "está fora dos limites da planilha")},
      {"cell row past 1048576", [] { return sheet("<row r=\"1\"><c r=\"A1048577\"><v>1</v></c></row>"); },
       cellDamaged("A1048577", "está fora dos limites da planilha")},
      {"a very long reference",
       [] {
         // The column alone is far past XFD, so this also checks that a long run of letters does
         // not overflow into a column that looks valid.
         return sheet("<row r=\"1\"><c r=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1\"><v>1</v></c></row>");
       },
       cellDamaged("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...", "está fora dos limites da planilha")},
      {"row past 1048576", [] { return sheet("<row r=\"1048577\"><c><v>1</v></c></row>"); },
       "Arquivo .xlsx danificado: a linha \"1048577\" está fora dos limites da planilha."},
      {"row 0", [] { return sheet("<row r=\"0\"><c><v>1</v></c></row>"); },
       "Arquivo .xlsx danificado: a linha \"0\" tem número inválido."},
      {"a row number that is no number", [] { return sheet("<row r=\"1a\"><c><v>1</v></c></row>"); },
       "Arquivo .xlsx danificado: a linha \"1a\" tem número inválido."},
      {"row counter past the last row", [] { return sheet("<row r=\"1048576\"/><row><c><v>1</v></c></row>"); },
       "Arquivo .xlsx danificado: a linha \"1048577\" está fora dos limites da planilha."},
      {"column counter past the last column",
       [] { return sheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"); },
       cellDamaged("XFE1", "está fora dos limites da planilha")},
      {"a malformed reference", [] { return sheet("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"); },
       cellDamaged("1A", "tem referência inválida")},
      {"shared-string index out of range",
       [] {
         // Indexes start at 0, so two strings allow 0 and 1, and 2 is the first one past the end.
         return sheet("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>2</v></c></row>", "<si><t>a</t></si><si><t>b</t></si>");
       },
       cellDamaged("B1", "aponta para um texto compartilhado inexistente")},
      {"shared string without a table", [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"); },
       cellDamaged("A1", "aponta para um texto compartilhado inexistente")},
      {"negative shared-string index",
       [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>", "<si><t>a</t></si>"); },
       cellDamaged("A1", "tem um número inválido")},
      {"a number that is no number", [] { return sheet("<row r=\"1\"><c><v>12,5</v></c></row>"); },
       cellDamaged("A1", "tem um número inválido")},
      {"an infinite number", [] { return sheet("<row r=\"1\"><c r=\"A1\"><v>1e999</v></c></row>"); },
       cellDamaged("A1", "tem um número inválido")},
      {"not a number", [] { return sheet("<row r=\"1\"><c r=\"A1\"><v>nan</v></c></row>"); },
       cellDamaged("A1", "tem um número inválido")},
      {"a boolean that is neither", [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>2</v></c></row>"); },
       cellDamaged("A1", "tem um número inválido")},
      {"an unknown cell type", [] { return sheet("<row r=\"1\"><c r=\"A1\" t=\"x\"><v>1</v></c></row>"); },
       cellDamaged("A1", "tem um tipo desconhecido")},
  };
}

TEST(XlsxHostile, EveryHostileFileGivesItsClearError) {
  for (const auto& c : hostileCases()) {
    SCOPED_TRACE(c.name);
    // errorOf gives an empty string when the workbook reads to its end, so one comparison serves
    // the refused files and the accepted ones.
    EXPECT_EQ(xlsxtest::errorOf(c.bytes()), c.message);
  }
}

// The table above only shows that such a sheet raises no error. Here the rows are counted and the
// last one is looked at, so a reader that stopped early without complaint would fail.
TEST(XlsxHostile, AHighlyCompressibleStreamedSheetIsReadInFull) {
  const std::string bytes = sheet(repeatedTextSheet(2000));
  std::uint64_t inflated = 0;
  for (const Part& part : xlsxtest::unzip(bytes)) inflated += part.data.size();
  // Makes sure the file still tests what it is meant to. The parts inflate to over 8 million
  // bytes, so the archive has to stay under 1 % of that, or the result would say nothing about
  // high ratios.
  ASSERT_LT(static_cast<double>(bytes.size()), 0.01 * static_cast<double>(inflated)) << "not below the old 1 % rule";
  auto book = workbook::openXlsxMemory(bytes);
  const std::vector<std::string> rows = xlsxtest::dump(*book);
  ASSERT_EQ(rows.size(), 2000U);
  // Rows are numbered from 0 in the dump, so the last of 2000 is 1999. The 30 characters are 8 for
  // "1999: T " and 22 of the text.
  EXPECT_EQ(rows.back().substr(0, 30), "1999: T PARAFUSO SEXTAVADO INO");
}

TEST(XlsxHostile, ARealBombIsRefusedSoon) {
  const std::string bytes = gigabyteBomb();
  // Confirms that the archive itself is small, so the refusal cannot be due to the size of the
  // file.
  EXPECT_LT(bytes.size(), 2U << 20);
  // Started after the bomb is built, so that only the reading is timed. A steady clock is not
  // moved by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(xlsxtest::errorOf(bytes), partRefused(kSheet, "se expande em marcação sem dados (possível bomba zip)"));
  // Only a runaway is caught here: the refusal comes after 32 MiB of the 1 GiB.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(XlsxHostile, MissingSheetIsNamed) {
  // Only the workbook part is replaced, giving the sheet the name "Plan1" under the same
  // relationship id. The package still opens, and the error can come only from asking for a sheet
  // that is not there.
  auto book = workbook::openXlsxMemory(withPart(
      "xl/workbook.xml",
      "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Plan1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
  EXPECT_EQ(book->sheetNames(), std::vector<std::string>{"Plan1"});
  try {
    book->openSheet("Sheet1");
    FAIL() << "opened";
  } catch (const workbook::Error& e) {
    // The message must name both the sheet that was asked for and the ones the file has.
    EXPECT_STREQ(e.what(),
                 "A pasta de trabalho não pode ser lida: não há a planilha \"Sheet1\"; o arquivo tem: Plan1.");
  }
}

// Each case lowers one limit far enough for a small file to pass it, so the check is reached
// without building anything large. The last case reads the long text under the default limits,
// which shows that the refusals come from the lowered values.
TEST(XlsxHostile, SizeCapsHoldAgainstWhatIsRead) {
  using workbook::xlsx::Limits;
  const std::string longText(5000, 'x');
  // The bytes are built along with the table, unlike those of HostileCase, which is affordable
  // because each file here is small.
  struct CapCase {
    const char* name;
    Limits limits;
    std::string bytes;
    std::string message;
  };
  // Starts from the default limits and changes one, so that no other cap can be the one that
  // answers.
  auto limits = [](auto change) {
    Limits l;
    change(l);
    return l;
  };
  const std::string sharedStringsTable = "<si><t>" + longText + "</t></si>";
  // The counts include what carries no value. Empty string entries count, so one text and three
  // blanks make 4 against a limit of 3. Two cells both placed at A1 and two without content
  // likewise make 4 cells. The stored variant of the settings part shows that its cap does not
  // depend on compression.
  const CapCase cases[] = {
      {"a settings part past its cap", limits([](Limits& l) { l.maxSmallPartBytes = 1000; }),
       withPart("xl/styles.xml", "<styleSheet>" + std::string(2000, ' ') + "</styleSheet>"),
       partRefused("xl/styles.xml", "excede o tamanho permitido")},
      {"a stored settings part past its cap", limits([](Limits& l) { l.maxSmallPartBytes = 1000; }),
       withPart("xl/styles.xml", "<styleSheet>" + std::string(2000, ' ') + "</styleSheet>", false),
       partRefused("xl/styles.xml", "excede o tamanho permitido")},
      {"a sheet past its cap", limits([](Limits& l) { l.maxStreamedPartBytes = 4000; }),
       sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c></row>"),
       partRefused(kSheet, "excede o tamanho permitido")},
      {"the string table past its cap", limits([](Limits& l) { l.maxSharedStringBytes = 4000; }),
       sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", sharedStringsTable),
       "Arquivo .xlsx recusado: a tabela de textos compartilhados excede o tamanho permitido."},
      {"the string table past its count", limits([](Limits& l) { l.maxSharedStrings = 3; }),
       sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>a</t></si><si/><si/><si/>"),
       "Arquivo .xlsx recusado: a tabela de textos compartilhados excede o tamanho permitido."},
      {"a row's texts past their cap", limits([](Limits& l) { l.maxRowTextBytes = 4000; }),
       sheet("<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c></row>"),
       "Arquivo .xlsx recusado: a linha 7 tem texto além do tamanho permitido."},
      {"repeated cells of one row past the row's cap", limits([](Limits& l) { l.maxRowTextBytes = 4000; }),
       sheet("<row r=\"1\">" +
             [] {
               std::string cells;
               // All 100 cells claim A1, so the row would end up with one text of 100 characters.
               // The texts read for it add up to 10000, past the cap of 4000, so repeated cells
               // have to count in full.
               for (int i = 0; i < 100; ++i) cells += "<c r=\"A1\" t=\"str\"><v>" + std::string(100, 'y') + "</v></c>";
               return cells;
             }() +
             "</row>"),
       "Arquivo .xlsx recusado: a linha 1 tem texto além do tamanho permitido."},
      {"markup without data past its cap", limits([](Limits& l) { l.maxBytesWithoutData = 4096; }),
       sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
             [] {
               std::string markup;
               // 3000 elements of 4 characters make 12000 bytes, past the cap of 4096. Unlike the
               // long comments used above, each of these tags is tiny, so no limit on a single
               // token can catch them.
               for (int i = 0; i < 3000; ++i) markup += "<x/>";
               return markup;
             }()),
       partRefused(kSheet, "se expande em marcação sem dados (possível bomba zip)")},
      {"cells of one pass past their count", limits([](Limits& l) { l.maxCellsPerPass = 3; }),
       sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c/><c/></row>"),
       "Arquivo .xlsx recusado: a planilha tem mais de 3 células."},
      {"a token past its cap", limits([](Limits& l) { l.maxXmlToken = 1024; }),
       sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c></row>"),
       partDamaged(kSheet, "tem um texto ou marca longo demais")},
      {"a tag past its cap", limits([](Limits& l) { l.maxXmlToken = 1024; }),
       sheet("<row r=\"1\" x=\"" + longText + "\"/>"), partDamaged(kSheet, "tem um texto ou marca longo demais")},
      {"a comment past its cap", limits([](Limits& l) { l.maxXmlToken = 1024; }), sheet("<!--" + longText + "-->"),
       partDamaged(kSheet, "tem um texto ou marca longo demais")},
      {"the same workbook within the caps", Limits{},
       sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c></row>"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xlsxtest::errorOf(c.bytes, c.limits), c.message);
  }
}

TEST(XlsxHostile, DeclaredSizeSmallerThanTheDataIsDamage) {
  // The central directory says the sheet inflates to 10 bytes; it inflates to more.
  std::string bytes = sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  std::size_t at = 0;
  while ((at = bytes.find("PK\x01\x02", at)) != std::string::npos) {
    // The name length is two bytes at offset 28 of a directory record, low byte first. The casts
    // to unsigned matter where char is signed, since a byte of 128 or more would otherwise turn
    // negative and spoil the sum.
    const auto nameLength =
        static_cast<unsigned char>(bytes[at + 28]) | (static_cast<unsigned char>(bytes[at + 29]) << 8);
    // The name starts at offset 46, after the fixed fields. Comparing it picks out the sheet's
    // record and leaves the other parts' sizes alone.
    if (bytes.compare(at + 46, static_cast<std::size_t>(nameLength), kSheet) == 0) {
      // Offset 24 holds the inflated size in four bytes, low byte first, so a 10 and three zeros
      // declare 10 bytes.
      bytes[at + 24] = 10;
      bytes[at + 25] = bytes[at + 26] = bytes[at + 27] = 0;
    }
    // Moves past the signature just found, without which the search would return the same record
    // forever.
    at += 4;
  }
  // The wording is left open. Had no record matched, the file would be intact, the error empty and
  // the test would fail, so the loop cannot miss its target unnoticed.
  EXPECT_NE(xlsxtest::errorOf(bytes), "");
}

TEST(XlsxHostile, EveryCutAndEveryDamagedByteEndsInAnErrorOrInData) {
  // Never a crash nor a hang: every prefix of a workbook, and the workbook with any one
  // byte changed, either reads or gives an Error.
  std::string rows;
  // Column A cycles through the three shared strings and column B uses the second style, a date
  // format. Damage can thus fall on the string table, the styles or the sheet while all of them
  // are in use.
  for (int i = 1; i <= 40; ++i)
    rows += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\" t=\"s\"><v>" +
            std::to_string(i % 3) + "</v></c><c r=\"B" + std::to_string(i) + "\" s=\"1\"><v>" +
            std::to_string(44000 + i) + "</v></c></row>";
  // Run both ways because damage lands differently: in a deflated part it spoils the compressed
  // data, in a stored one it changes the XML itself.
  for (bool deflate : {true, false}) {
    const std::string whole =
        xlsxtest::packageBytes(Package{rows, "<si><t>a</t></si><si><r><t>b</t></r></si><si><t>c</t></si>",
                                       "<cellXfs><xf/><xf numFmtId=\"14\"/></cellXfs>", false, deflate});
    // The undamaged workbook has to read first. If it failed, each cut below would give an error
    // too and prove nothing.
    ASSERT_EQ(xlsxtest::errorOf(whole), "");
    // Cuts are 11 bytes apart, starting with the empty file and never reaching the whole one. Each
    // must give an error, because the record that closes a zip stands at its very end and is
    // missing or incomplete in any prefix.
    for (std::size_t cut = 0; cut < whole.size(); cut += 11) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      EXPECT_NE(xlsxtest::errorOf(whole.substr(0, cut)), "");
    }
    for (std::size_t at = 0; at < whole.size(); at += 5) {
      std::string damaged = whole;
      // Flips two bits, so the byte is sure to change. One position in five is tried, each on a
      // fresh copy, so the damage never adds up.
      damaged[at] = static_cast<char>(damaged[at] ^ 0x24);
      xlsxtest::errorOf(damaged);  // an Error or rows: both are fine; the sanitizers watch the rest
    }
  }
}

}  // namespace
