/*
 * Walks the records from the start of the workbook stream to the first EOF and gathers what the
 * sheets need to decode their cells. The BOF is read first, because the version it settles decides
 * how later texts are stored. Formats and XFs are only gathered on the way; after the EOF they are
 * joined into one date flag per XF, so their order in the stream does not matter.
 */
#include "platform/workbook/xls/WorkbookGlobals.h"

#include <unordered_map>

#include "platform/workbook/common/DateFormat.h"
#include "platform/workbook/xls/BiffRecordTypes.h"
#include "platform/workbook/xls/BiffText.h"
#include "platform/workbook/xls/ReaderLimits.h"
#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

namespace {

constexpr std::uint8_t kWorksheet = 0;            // sheet type of BOUNDSHEET
constexpr std::uint16_t kBiff4Workbook = 0x0100;  // BOF kind of an Excel 4.0 workbook
constexpr std::size_t kMaxXf = 0x10000;           // cells name their XF with 16 bits

class GlobalsReader {
 public:
  GlobalsReader(RecordStream& records, bool workbookStream) : records_(records), workbookStream_(workbookStream) {}

  WorkbookGlobals read() {
    readBof();
    Record r;
    for (;;) {
      if (!records_.next(r)) throwDamaged(Damage::Truncated);
      if (r.type == record::Eof) break;
      switch (r.type) {
        case record::FilePass:
          throwPasswordProtected();
        case record::CodePage:
          codePage(r);
          break;
        case record::DateMode:
          globals_.date1904 = ByteCursor(r.data).u16() != 0;
          break;
        case record::Format:
          format(r);
          break;
        case record::Xf:
          xf(r);
          break;
        case record::BoundSheet:
          boundSheet(r);
          break;
        case record::Sst:
          // The table reads its CONTINUE records from the same stream, so r.data must not be used
          // after this call.
          if (globals_.biff8) sst(r);
          break;
        default:
          break;
      }
    }
    markDateFormats();
    // Moves the result out, so a GlobalsReader serves for one read.
    return std::move(globals_);
  }

 private:
  void readBof() {
    Record r;
    if (!records_.next(r)) throwDamaged(Damage::MissingWorkbookStart);
    if (r.type == record::Bof2 || r.type == record::Bof3 || r.type == record::Bof4) throwUnsupportedVersion();
    if (r.type != record::Bof) throwDamaged(Damage::MissingWorkbookStart);
    ByteCursor in(r.data);
    const std::uint16_t version = in.u16();
    const std::uint16_t kind = in.u16();
    if (kind == kBiff4Workbook) throwUnsupportedVersion();
    if (version == record::kBiff8) {
      globals_.biff8 = true;
    } else if (version == record::kBiff5) {
      globals_.biff8 = false;
    } else {
      globals_.biff8 = workbookStream_;
    }
    // Starts with the default code page, so that a BIFF5 text can be decoded even when no CODEPAGE
    // record comes before it.
    codePage_ = std::make_unique<CodePage>(globals_.codePage);
  }

  void codePage(const Record& r) {
    globals_.codePage = ByteCursor(r.data).u16();
    codePage_ = std::make_unique<CodePage>(globals_.codePage);
  }

  /// A text of the globals: a BIFF8 string, or a BIFF5 byte string in the code page.
  std::string text(ByteCursor& in, bool sixteenBitCount) {
    std::string out;
    if (globals_.biff8) {
      readUnicodeString(in, sixteenBitCount, out);
    } else {
      std::string bytes;
      in.bytes(sixteenBitCount ? in.u16() : in.u8(), bytes);
      codePage_->append(out, bytes);
    }
    return out;
  }

  void format(const Record& r) {
    ByteCursor in(r.data);
    const std::uint16_t id = in.u16();
    // The character count before the code has 16 bits in BIFF8 and 8 bits in BIFF5. A repeated id
    // replaces the earlier code.
    formatCodes_[id] = text(in, globals_.biff8);
  }

  void xf(const Record& r) {
    // No cell can name an XF past this count, so further ones are passed over without an error.
    if (xfFormats_.size() >= kMaxXf) return;
    ByteCursor in(r.data);
    in.skip(2);  // font
    // The position in xfFormats_ is the XF index that cells use, so each XF record up to the cap
    // must add exactly one entry.
    xfFormats_.push_back(in.u16());
  }

  void boundSheet(const Record& r) {
    ByteCursor in(r.data);
    SheetEntry sheet;
    sheet.offset = in.u32();
    in.skip(1);  // visibility: hidden sheets are read too
    const std::uint8_t type = in.u8();
    sheet.name = text(in, false);
    // Other sheet types are dropped here, so an index into sheets is not the index of the
    // BOUNDSHEET record.
    if (type == kWorksheet) globals_.sheets.push_back(std::move(sheet));
  }

  void sst(const Record& r) { globals_.strings.read(r, records_); }

  // Asks isDateFormat once per distinct format id: for XFs with the formats 0, 14 and 14, the
  // third takes its answer from byFormat.
  void markDateFormats() {
    std::unordered_map<std::uint16_t, bool> byFormat;
    globals_.dateXf.assign(xfFormats_.size(), false);
    for (std::size_t i = 0; i < xfFormats_.size(); ++i) {
      const std::uint16_t id = xfFormats_[i];
      auto known = byFormat.find(id);
      if (known == byFormat.end()) {
        const auto code = formatCodes_.find(id);
        // An id without a FORMAT record is judged by the id alone, with an empty code.
        const bool date = isDateFormat(id, code == formatCodes_.end() ? std::string_view() : code->second);
        known = byFormat.emplace(id, date).first;
      }
      globals_.dateXf[i] = known->second;
    }
  }

  RecordStream& records_;
  const bool workbookStream_;
  WorkbookGlobals globals_;
  std::unique_ptr<CodePage> codePage_;
  std::unordered_map<std::uint16_t, std::string> formatCodes_;
  std::vector<std::uint16_t> xfFormats_;
};

}  // namespace

WorkbookGlobals readGlobals(RecordStream& records, bool workbookStream) {
  return GlobalsReader(records, workbookStream).read();
}

}  // namespace workbook::xls
