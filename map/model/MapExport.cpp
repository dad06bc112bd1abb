#include "map/model/MapExport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <functional>
#include <vector>

#include "map/model/MapColumns.h"
#include "map/model/MapTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/files/NewFile.h"
#include "platform/files/XlsxOutput.h"
#include "platform/text/Csv.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/UserTexts.h"

namespace quotationmap {
namespace {

constexpr qsizetype kCsvBlock = 1 << 16;  // characters of whole rows written at once

QString writeFailure(const QString& path, const QString& why) {
  return sup::userText("arquivo.naoGravado").arg(QDir::toNativeSeparators(path), why);
}

}  // namespace

namespace {

// The CSV's bytes handed to `put` in blocks of whole rows, the byte-order mark in the first.
void putMapCsv(const QuotationMap& map, const sup::FormatSettings& settings,
               const std::function<void(const QByteArray&)>& put) {
  const int count = mapColumnCount(map.columns.size());
  std::vector<MapPlace> places;
  places.reserve(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) places.push_back(placeOf(c));
  // The rows go out in blocks of whole rows, so that no copy of the whole file is held.
  QString text;
  bool first = true;
  auto flush = [&] {
    put(first ? sup::csvBytes(text) : text.toUtf8());
    first = false;
    text.clear();
  };
  // The cells are the register's values and the map's own numbers, negative ones included.
  QStringList fields;
  fields.reserve(count);
  for (const MapPlace& place : places) fields << csvHeading(map, place, settings);
  sup::appendCsvRow(text, fields, sup::CsvFormulas::AsTheyStand);
  for (const MapRow& row : map.rows) {
    fields.clear();
    for (const MapPlace& place : places) fields << cellText(map, row, place, settings, CellStyle::File);
    sup::appendCsvRow(text, fields, sup::CsvFormulas::AsTheyStand);
    if (text.size() > kCsvBlock) flush();
  }
  flush();
}

}  // namespace

void writeMapCsv(const QuotationMap& map, const QString& path, const sup::FormatSettings& settings,
                 sup::files::Existing existing) {
  sup::files::Folder folder = sup::files::Folder::holding(path);
  const QString shown = QDir::toNativeSeparators(path);
  if (!folder.ok()) {
    throw sup::EInOutError(writeFailure(path, sup::systemErrorReason(sup::FileAction::Create, shown, folder.error())));
  }
  if (existing == sup::files::Existing::Keep && folder.holds(sup::files::encodedName(path))) {
    throw sup::EInOutError(writeFailure(path, sup::systemErrorReason(sup::FileAction::Create, shown, EEXIST)));
  }
  sup::files::NewFile file(std::move(folder), path, existing);
  putMapCsv(map, settings, [&file](const QByteArray& block) {
    file.write(block.constData(), static_cast<std::size_t>(block.size()));
  });
  file.commit();
}

namespace {

// The workbook's formats, made once per workbook.
struct Formats {
  explicit Formats(lxw_workbook* book) {
    title = sup::checked(workbook_add_format(book));
    format_set_bold(title);
    format_set_font_size(title, 14);
    format_set_font_color(title, 0x1F3A5F);
    info = sup::checked(workbook_add_format(book));
    format_set_font_color(info, 0x555555);
    supplier = sup::checked(workbook_add_format(book));
    format_set_bold(supplier);
    format_set_align(supplier, LXW_ALIGN_CENTER);
    format_set_bg_color(supplier, 0x1F3A5F);
    format_set_font_color(supplier, 0xFFFFFF);
    format_set_border(supplier, LXW_BORDER_THIN);
    heading = sup::checked(workbook_add_format(book));
    format_set_bold(heading);
    format_set_bg_color(heading, 0xDCE6F1);
    format_set_border(heading, LXW_BORDER_THIN);
    format_set_text_wrap(heading);
    format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
    plain = sup::checked(workbook_add_format(book));
    format_set_border(plain, LXW_BORDER_THIN);
    wrapped = sup::checked(workbook_add_format(book));
    format_set_border(wrapped, LXW_BORDER_THIN);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
    for (int kind = 0; kind < 3; ++kind) {
      // 0 an ordinary offer, 1 the best, 2 a tied best.
      const uint32_t fill = kind == 1 ? 0xC6EFCE : 0xFFEB9C;
      const uint32_t ink = kind == 1 ? 0x006100 : 0x7F6000;
      for (int k = 0; k < kOfferColumnCount; ++k) {
        lxw_format* f = sup::checked(workbook_add_format(book));
        const char* number = describe(static_cast<MapColumn>(kProductColumnCount + k)).numberFormat;
        if (number) format_set_num_format(f, number);
        format_set_border(f, LXW_BORDER_THIN);
        if (kind) {
          format_set_bg_color(f, fill);
          format_set_font_color(f, ink);
          format_set_bold(f);
        }
        offer[k][kind] = f;
      }
    }
  }
  lxw_format *title, *info, *supplier, *heading, *plain, *wrapped;
  lxw_format* offer[kOfferColumnCount][3];  // by column of a quotation's group, by kind of offer
};

// A text as a cell holds it: one longer than a cell takes ends in "…".
std::string utf8(const QString& text) { return sup::cellText(text).toStdString(); }

void mapSheet(lxw_workbook* book, const Formats& f, const QuotationMap& map, const sup::FormatSettings& settings) {
  lxw_worksheet* sheet = sup::checked(workbook_add_worksheet(book, utf8(sup::userText("mapa.planilhaMapa")).c_str()));
  const QString title =
      sup::userText("mapa.tituloExportado")
          .arg(map.region, map.regionName.isEmpty() ? QString() : QStringLiteral(" ") + map.regionName);
  sup::checked(worksheet_write_string(sheet, 0, 0, utf8(title).c_str(), f.title));
  const QString info = sup::userText("mapa.dadosExportados")
                           .arg(texts::date(map.date, settings), map.buyer.isEmpty() ? texts::everyBuyer() : map.buyer,
                                texts::rate(map.monthlyRatePercent, settings));
  sup::checked(worksheet_write_string(sheet, 1, 0, utf8(info).c_str(), f.info));

  // The sheet is written row by row (nothing of it is held but the row under way), so the
  // header's two rows go one after the other: the upper row whole (each product column's
  // heading, each quotation's name merged over its group), then each product column's heading
  // merged down over both rows, then the lower row. Merging a range writes its first cell
  // again, a row back, which the library refuses and leaves as it was: that cell holds the
  // heading already.
  const lxw_row_t top = 3;
  const int count = mapColumnCount(map.columns.size());
  for (int c = 0; c < count; ++c) {
    const MapPlace place = placeOf(c);
    const auto at = static_cast<lxw_col_t>(c);
    sup::checked(worksheet_set_column(sheet, at, at, describe(place.column).workbookWidth, nullptr));
    if (place.quotation < 0) {
      sup::checked(worksheet_write_string(sheet, top, at, utf8(heading(place.column)).c_str(), f.heading));
    } else if (place.column == kFirstOfferColumn) {
      const std::string name = utf8(texts::columnCaption(map, static_cast<size_t>(place.quotation), settings));
      sup::checked(worksheet_merge_range(sheet, top, at, top, at + kOfferColumnCount - 1, name.c_str(), f.supplier));
    }
  }
  for (int c = 0; c < count; ++c) {
    const MapPlace place = placeOf(c);
    const auto at = static_cast<lxw_col_t>(c);
    if (place.quotation < 0)
      sup::checked(worksheet_merge_range(sheet, top, at, top + 1, at, utf8(heading(place.column)).c_str(), f.heading));
  }
  for (int c = 0; c < count; ++c) {
    const MapPlace place = placeOf(c);
    if (place.quotation >= 0)
      sup::checked(worksheet_write_string(sheet, top + 1, static_cast<lxw_col_t>(c),
                                          utf8(heading(place.column)).c_str(), f.heading));
  }

  lxw_row_t r = top + 2;
  for (const MapRow& row : map.rows) {
    for (int c = 0; c < count; ++c) {
      const MapPlace place = placeOf(c);
      const auto at = static_cast<lxw_col_t>(c);
      if (place.quotation < 0) {
        sup::checked(worksheet_write_string(
            sheet, r, at, utf8(cellText(map, row, place, settings, CellStyle::File)).c_str(), f.plain));
        continue;
      }
      const auto& offer = row.offers[static_cast<size_t>(place.quotation)];
      if (!offer) {
        sup::checked(worksheet_write_blank(sheet, r, at, f.plain));
        continue;
      }
      lxw_format* format = f.offer[c - indexOf(kFirstOfferColumn, place.quotation)][offer->tie    ? 2
                                                                                    : offer->best ? 1
                                                                                                  : 0];
      const std::optional<double> number = cellNumber(row, place);
      if (number && !std::isfinite(*number))  // a number cell would hold "nan", which no program opens
        sup::checked(worksheet_write_formula_str(sheet, r, at, "=#NUM!", format, "#NUM!"));
      else if (number)
        sup::checked(worksheet_write_number(sheet, r, at, *number, format));
      else
        sup::checked(worksheet_write_string(
            sheet, r, at, utf8(cellText(map, row, place, settings, CellStyle::File)).c_str(), format));
    }
    ++r;
  }
  worksheet_freeze_panes(sheet, top + 2, kProductColumnCount);
  const std::string legend = utf8(sup::userText("mapa.legenda"));
  sup::checked(worksheet_write_string(sheet, r + 1, 0, legend.c_str(), f.info));
}

void detailsSheet(lxw_workbook* book, const Formats& f, const QuotationMap& map, const sup::FormatSettings& settings) {
  lxw_worksheet* sheet =
      sup::checked(workbook_add_worksheet(book, utf8(sup::userText("mapa.planilhaDetalhes")).c_str()));
  constexpr int count = static_cast<int>(DetailColumn::Count);
  for (int c = 0; c < count; ++c) {
    const DetailColumnDescription& column = describe(static_cast<DetailColumn>(c));
    sup::checked(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                        utf8(heading(static_cast<DetailColumn>(c))).c_str(), f.heading));
    sup::checked(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), column.workbookWidth,
                                      nullptr));
  }
  lxw_row_t r = 1;
  for (size_t q = 0; q < map.columns.size(); ++q) {
    for (int c = 0; c < count; ++c) {
      const QString value = detailText(map, q, static_cast<DetailColumn>(c), settings);
      sup::checked(worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), utf8(value).c_str(), f.wrapped));
    }
    ++r;
  }
  worksheet_freeze_panes(sheet, 1, 1);
}

}  // namespace

void writeMapXlsx(const QuotationMap& map, const QString& path, const sup::FormatSettings& settings,
                  sup::files::Existing existing) {
  // Rows in order: the workbook does not hold the map's cells beside the map.
  sup::XlsxOutput output(sup::files::Folder::holding(path), path, sup::userText("arquivo.naoGravado"), existing,
                         sup::XlsxRows::InOrder);
  output.fill([&](lxw_workbook* book) {
    const Formats formats(book);
    mapSheet(book, formats, map, settings);
    detailsSheet(book, formats, map, settings);
  });
  output.commit();
}

}  // namespace quotationmap
