#pragma once
// Workbooks made from bytes in the tests: BIFF records, workbook streams and compound
// files, with every field open to damage.

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace xlstest {

inline std::string u8(std::uint8_t v) { return std::string(1, char(v)); }
inline std::string u16(std::uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
inline std::string u32(std::uint32_t v) { return u16(std::uint16_t(v & 0xFFFF)) + u16(std::uint16_t(v >> 16)); }
inline std::string f64(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}

/// One record: type, 16-bit length, body.
inline std::string rec(std::uint16_t type, const std::string& body) {
  return u16(type) + u16(std::uint16_t(body.size())) + body;
}

inline std::string utf16le(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += u16(std::uint16_t(c));
  return out;
}

/// A BIFF8 string with a 16-bit (or 8-bit) character count, one byte per character when
/// every character fits.
inline std::string xlString(const std::u16string& s, bool sixteenBitCount = true) {
  bool compressed = true;
  for (char16_t c : s) compressed = compressed && c <= 0xFF;
  std::string out = sixteenBitCount ? u16(std::uint16_t(s.size())) : u8(std::uint8_t(s.size()));
  out += u8(compressed ? 0 : 1);
  if (compressed) {
    for (char16_t c : s) out += char(c);
  } else {
    out += utf16le(s);
  }
  return out;
}

/// A BIFF5 byte string: 8- or 16-bit length, then the bytes as they stand.
inline std::string byteString(const std::string& bytes, bool sixteenBitLength = true) {
  return (sixteenBitLength ? u16(std::uint16_t(bytes.size())) : u8(std::uint8_t(bytes.size()))) + bytes;
}

constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C, kFilePass = 0x002F, kCodePage = 0x0042,
                        kDateMode = 0x0022, kFormat = 0x041E, kXf = 0x00E0, kBoundSheet = 0x0085, kSst = 0x00FC,
                        kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kLabelSst = 0x00FD, kLabel = 0x0204,
                        kRString = 0x00D6, kBoolErr = 0x0205, kFormula = 0x0006, kString = 0x0207, kBlank = 0x0201,
                        kMulBlank = 0x00BE, kShrFmla = 0x04BC, kRow = 0x0208, kDimensions = 0x0200;

inline std::string bof(std::uint16_t version, std::uint16_t kind) {
  std::string body = u16(version) + u16(kind) + u16(0x0DBB) + u16(0x07CC);
  if (version == 0x0600) body += u32(0) + u32(0x0600);
  return rec(kBof, body);
}

inline std::string cellHead(std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
  return u16(row) + u16(col) + u16(xf);
}
inline std::string number(std::uint16_t row, std::uint16_t col, double v, std::uint16_t xf = 0) {
  return rec(kNumber, cellHead(row, col, xf) + f64(v));
}
inline std::string rk(std::uint16_t row, std::uint16_t col, std::uint32_t value, std::uint16_t xf = 0) {
  return rec(kRk, cellHead(row, col, xf) + u32(value));
}
inline std::string labelSst(std::uint16_t row, std::uint16_t col, std::uint32_t index, std::uint16_t xf = 0) {
  return rec(kLabelSst, cellHead(row, col, xf) + u32(index));
}
inline std::string label8(std::uint16_t row, std::uint16_t col, const std::u16string& s, std::uint16_t xf = 0) {
  return rec(kLabel, cellHead(row, col, xf) + xlString(s));
}
inline std::string label5(std::uint16_t row, std::uint16_t col, const std::string& bytes, std::uint16_t xf = 0) {
  return rec(kLabel, cellHead(row, col, xf) + byteString(bytes));
}
inline std::string boolErr(std::uint16_t row, std::uint16_t col, std::uint8_t value, bool error) {
  return rec(kBoolErr, cellHead(row, col, 0) + u8(value) + u8(error ? 1 : 0));
}
/// A FORMULA record with its cached result (8 bytes) and the formula =1 behind it.
inline std::string formula(std::uint16_t row, std::uint16_t col, const std::string& result, std::uint16_t xf = 0) {
  const std::string tokens = u8(0x1E) + u16(1);  // ptgInt 1
  return rec(kFormula, cellHead(row, col, xf) + result + u16(0) + u32(0) + u16(std::uint16_t(tokens.size())) + tokens);
}
inline std::string formulaNumber(double v) { return f64(v); }
/// A non-number result: 0 text (STRING follows), 1 boolean, 2 error, 3 empty text.
inline std::string formulaOther(std::uint8_t kind, std::uint8_t value = 0) {
  return u8(kind) + u8(0) + u8(value) + u8(0) + u8(0) + u8(0) + u16(0xFFFF);
}
inline std::string xfRecord(std::uint16_t formatId) { return rec(kXf, u16(0) + u16(formatId) + std::string(16, '\0')); }
inline std::string format8(std::uint16_t id, const std::u16string& code) {
  return rec(kFormat, u16(id) + xlString(code));
}
inline std::string format5(std::uint16_t id, const std::string& code) {
  return rec(kFormat, u16(id) + byteString(code, false));
}

/// The SST record with every string in one record.
inline std::string sst(const std::vector<std::u16string>& strings) {
  std::string body = u32(std::uint32_t(strings.size())) + u32(std::uint32_t(strings.size()));
  for (const auto& s : strings) body += xlString(s);
  return rec(kSst, body);
}

/// The SST record and as many CONTINUE records as its strings need, each string whole in one
/// record (Excel splits them too; the tests build such splits by hand).
inline std::string sstInRecords(const std::vector<std::u16string>& strings, std::size_t maxBody = 8224) {
  std::string out;
  std::string body = u32(std::uint32_t(strings.size())) + u32(std::uint32_t(strings.size()));
  std::uint16_t type = kSst;
  for (const auto& s : strings) {
    const std::string one = xlString(s);
    if (body.size() + one.size() > maxBody) {
      out += rec(type, body);
      type = kContinue;
      body.clear();
    }
    body += one;
  }
  return out + rec(type, body);
}

struct SheetParts {
  std::string name;       // BIFF8: Latin-1 bytes; BIFF5: bytes in the code page
  std::string records;    // between the sheet's BOF and EOF
  std::uint8_t type = 0;  // 0 worksheet, 2 chart, 6 module
  std::uint16_t bofKind = 0x0010;
  bool withEof = true;
};

/// A workbook stream: BOF, globals, one BOUNDSHEET per sheet, EOF, then each sheet.
struct WorkbookStream {
  bool biff8 = true;
  std::string globals;  // records after the globals' BOF
  std::vector<SheetParts> sheets;

  std::string build() const {
    const std::uint16_t version = biff8 ? 0x0600 : 0x0500;
    auto boundSheet = [&](const SheetParts& s, std::uint32_t offset) {
      std::string body = u32(offset) + u8(0) + u8(s.type);
      body += biff8 ? u8(std::uint8_t(s.name.size())) + u8(0) + s.name : byteString(s.name, false);
      return rec(kBoundSheet, body);
    };
    std::size_t globalsSize = bof(version, 0x0005).size() + globals.size() + rec(kEof, "").size();
    for (const auto& s : sheets) globalsSize += boundSheet(s, 0).size();
    std::string head = bof(version, 0x0005) + globals;
    std::string body;
    std::uint32_t offset = std::uint32_t(globalsSize);
    for (const auto& s : sheets) {
      head += boundSheet(s, offset);
      std::string sheet = bof(version, s.bofKind) + s.records + (s.withEof ? rec(kEof, "") : "");
      offset += std::uint32_t(sheet.size());
      body += sheet;
    }
    return head + rec(kEof, "") + body;
  }
};

/// One sheet named Sheet1 with these records.
inline std::string oneSheet(const std::string& records, const std::string& globals = "", bool biff8 = true) {
  WorkbookStream layout;
  layout.biff8 = biff8;
  layout.globals = globals;
  layout.sheets.push_back({"Sheet1", records});
  return layout.build();
}

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE, kFreeSector = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                        kDifatSector = 0xFFFFFFFC;

/// A compound file of 512-byte sectors: FAT sectors first, then DIFAT sectors when there are
/// more than 109 FAT sectors, then the directory, then each stream in its own run of sectors. Streams are padded to
/// 4,096 bytes so that none lives in the mini stream.
struct CompoundLayout {
  std::vector<std::pair<std::string, std::string>> streams;  // name (ASCII), data
  std::map<std::uint32_t, std::uint32_t> fatPatch;           // sector -> next sector
  std::optional<std::uint32_t> directoryStart;
  std::optional<std::uint32_t> firstStreamSize;
  std::optional<std::uint32_t> fatSectorCount;

  // Filled by build(): where things went.
  mutable std::uint32_t directorySector = 0;
  mutable std::vector<std::uint32_t> streamStart;
  mutable std::uint32_t totalSectors = 0;

  static std::string padded(const std::string& s) {
    return s.size() >= 4096 ? s : s + std::string(4096 - s.size(), '\0');
  }

  static std::string entry(const std::string& name, std::uint8_t type, std::uint32_t start, std::uint32_t size,
                           std::uint32_t left, std::uint32_t right, std::uint32_t child) {
    std::u16string wide(name.begin(), name.end());
    std::string n = utf16le(wide) + u16(0);
    std::string e = n + std::string(64 - n.size(), '\0');
    e += u16(std::uint16_t(n.size())) + u8(type) + u8(1) + u32(left) + u32(right) + u32(child);
    e += std::string(16 + 4 + 16, '\0') + u32(start) + u32(size) + u32(0);
    return e;
  }

  std::string build() const {
    std::vector<std::string> data;
    std::uint32_t streamSectors = 0;
    for (const auto& s : streams) {
      data.push_back(padded(s.second));
      streamSectors += std::uint32_t((data.back().size() + 511) / 512);
    }
    const std::uint32_t entries = std::uint32_t(streams.size()) + 1;
    const std::uint32_t dirSectors = (entries * 128 + 511) / 512;
    // FAT sectors past the 109 of the header are listed in DIFAT sectors of 127 each.
    std::uint32_t fatSectors = 1, difatSectors = 0;
    for (;;) {
      difatSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
      if (fatSectors * 128 >= fatSectors + difatSectors + dirSectors + streamSectors) break;
      ++fatSectors;
    }
    totalSectors = fatSectors + difatSectors + dirSectors + streamSectors;

    std::vector<std::uint32_t> fat(fatSectors * 128, kFreeSector);
    for (std::uint32_t i = 0; i < fatSectors; ++i) fat[i] = kFatSector;
    for (std::uint32_t i = 0; i < difatSectors; ++i) fat[fatSectors + i] = kDifatSector;
    directorySector = fatSectors + difatSectors;
    for (std::uint32_t i = 0; i < dirSectors; ++i) {
      fat[directorySector + i] = i + 1 < dirSectors ? directorySector + i + 1 : kEndOfChain;
    }
    std::uint32_t next = directorySector + dirSectors;
    streamStart.clear();
    for (const auto& d : data) {
      const auto n = std::uint32_t((d.size() + 511) / 512);
      streamStart.push_back(next);
      for (std::uint32_t i = 0; i < n; ++i) fat[next + i] = i + 1 < n ? next + i + 1 : kEndOfChain;
      next += n;
    }
    for (const auto& [sector, to] : fatPatch) fat[sector] = to;

    std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(16, '\0');
    header += u16(0x3E) + u16(3) + u16(0xFFFE) + u16(9) + u16(6) + std::string(6, '\0');
    header +=
        u32(0) + u32(fatSectorCount.value_or(fatSectors)) + u32(directoryStart.value_or(directorySector)) + u32(0);
    header += u32(4096) + u32(kEndOfChain) + u32(0);
    header += u32(difatSectors > 0 ? fatSectors : kEndOfChain) + u32(difatSectors);
    for (std::uint32_t i = 0; i < 109; ++i) header += u32(i < fatSectors ? i : kFreeSector);

    std::string out = header;
    for (std::uint32_t v : fat) out += u32(v);
    for (std::uint32_t d = 0; d < difatSectors; ++d) {
      for (std::uint32_t i = 0; i < 127; ++i) {
        const std::uint32_t listed = 109 + d * 127 + i;
        out += u32(listed < fatSectors ? listed : kFreeSector);
      }
      out += u32(d + 1 < difatSectors ? fatSectors + d + 1 : kEndOfChain);
    }
    std::string dir =
        entry("Root Entry", 5, kEndOfChain, 0, kFreeSector, kFreeSector, streams.empty() ? kFreeSector : 1);
    for (std::size_t i = 0; i < streams.size(); ++i) {
      const auto size = i == 0 && firstStreamSize ? *firstStreamSize : std::uint32_t(data[i].size());
      const std::uint32_t right = i + 1 < streams.size() ? std::uint32_t(i + 2) : kFreeSector;
      dir += entry(streams[i].first, 2, streamStart[i], size, kFreeSector, right, kFreeSector);
    }
    dir.resize(dirSectors * 512, '\0');
    out += dir;
    for (const auto& d : data) out += d + std::string((512 - d.size() % 512) % 512, '\0');
    return out;
  }
};

/// A workbook stream in a compound file under the name BIFF8 uses ("Workbook").
inline std::string xlsFile(const std::string& stream, const std::string& name = "Workbook") {
  CompoundLayout layout;
  layout.streams.push_back({name, stream});
  return layout.build();
}

/// Offset of a directory entry in a file that CompoundLayout built.
inline std::size_t directoryEntryOffset(const CompoundLayout& layout, std::uint32_t id) {
  return 512 + std::size_t(layout.directorySector) * 512 + std::size_t(id) * 128;
}

inline void putU32(std::string& bytes, std::size_t offset, std::uint32_t v) { bytes.replace(offset, 4, u32(v)); }

}  // namespace xlstest
