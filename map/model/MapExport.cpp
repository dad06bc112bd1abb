#include "map/model/MapExport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "map/model/MapTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/files/NewFile.h"
#include "platform/files/XlsxOutput.h"
#include "platform/text/Csv.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/UserTexts.h"

namespace quotationmap {
namespace {

QString markOf(const Offer& offer) {
  if (offer.tie) return texts::tie();
  if (offer.best) return texts::best();
  return QString();
}

QString writeFailure(const QString& path, const QString& why) {
  return sup::userText("arquivo.naoGravado").arg(QDir::toNativeSeparators(path), why);
}

}  // namespace

QByteArray mapCsv(const QuotationMap& map, const sup::FormatSettings& settings) {
  QStringList header{QStringLiteral("Produto"), QStringLiteral("Descrição"), QStringLiteral("Marca"),
                     QStringLiteral("Nome da marca")};
  const QString rate = texts::rate(map.monthlyRatePercent, settings);
  for (size_t c = 0; c < map.columns.size(); ++c) {
    const QString name = texts::columnCaption(map, c, settings);
    header << name + QStringLiteral(" - preço") << name + QStringLiteral(" - preço à vista a ") + rate
           << name + QStringLiteral(" - frete") << name + QStringLiteral(" - marcação");
  }
  // The cells are the register's values and the map's own numbers, negative ones included.
  QString text;
  auto line = [&text](const QStringList& fields) { sup::appendCsvRow(text, fields, sup::CsvFormulas::AsTheyStand); };
  line(header);
  for (const MapRow& row : map.rows) {
    QStringList fields{row.product, row.productName, row.brand, row.brandName};
    for (size_t c = 0; c < row.offers.size(); ++c) {
      if (!row.offers[c]) {
        fields << QString() << QString() << QString() << QString();
        continue;
      }
      const Offer& offer = *row.offers[c];
      fields << texts::price(offer.price, settings, false) << texts::equivalent(offer.equivalent, settings, false)
             << map.columns[c].freight << markOf(offer);
    }
    line(fields);
  }
  return sup::csvBytes(text);
}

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
  const QByteArray bytes = mapCsv(map, settings);
  sup::files::NewFile file(std::move(folder), path, existing);
  file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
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
      priceFormat[kind] = sup::checked(workbook_add_format(book));
      equivalentFormat[kind] = sup::checked(workbook_add_format(book));
      markFormat[kind] = sup::checked(workbook_add_format(book));
      format_set_num_format(priceFormat[kind], "#,##0.00000");
      format_set_num_format(equivalentFormat[kind], "#,##0.0000");
      for (lxw_format* f : {priceFormat[kind], equivalentFormat[kind], markFormat[kind]}) {
        format_set_border(f, LXW_BORDER_THIN);
        if (kind) {
          format_set_bg_color(f, fill);
          format_set_font_color(f, ink);
          format_set_bold(f);
        }
      }
    }
  }
  lxw_format *title, *info, *supplier, *heading, *plain, *wrapped;
  lxw_format* priceFormat[3];
  lxw_format* equivalentFormat[3];
  lxw_format* markFormat[3];
};

// A text as a cell holds it: one longer than a cell takes ends in "…".
std::string utf8(const QString& text) { return sup::cellText(text).toStdString(); }

void mapSheet(lxw_workbook* book, const Formats& f, const QuotationMap& map, const sup::FormatSettings& settings) {
  lxw_worksheet* sheet = sup::checked(workbook_add_worksheet(book, "Mapa"));
  const QString title =
      QStringLiteral("Mapa de Cotação - Região %1%2")
          .arg(map.region, map.regionName.isEmpty() ? QString() : QStringLiteral(" ") + map.regionName);
  sup::checked(worksheet_write_string(sheet, 0, 0, utf8(title).c_str(), f.title));
  const QString info = QStringLiteral("Data: %1    Comprador: %2    Preço à vista a %3")
                           .arg(texts::date(map.date, settings), map.buyer.isEmpty() ? texts::everyBuyer() : map.buyer,
                                texts::rate(map.monthlyRatePercent, settings));
  sup::checked(worksheet_write_string(sheet, 1, 0, utf8(info).c_str(), f.info));

  const lxw_row_t top = 3;
  const char* fixed[] = {"Produto", "Descrição", "Marca"};
  for (lxw_col_t c = 0; c < 3; ++c) {
    sup::checked(worksheet_merge_range(sheet, top, c, top + 1, c, fixed[c], f.heading));
  }
  for (size_t c = 0; c < map.columns.size(); ++c) {
    const lxw_col_t first = static_cast<lxw_col_t>(3 + 3 * c);
    const std::string name = utf8(texts::columnCaption(map, c, settings));
    sup::checked(worksheet_merge_range(sheet, top, first, top, first + 2, name.c_str(), f.supplier));
    sup::checked(worksheet_write_string(sheet, top + 1, first, "Preço", f.heading));
    sup::checked(worksheet_write_string(sheet, top + 1, first + 1, "À vista", f.heading));
    sup::checked(worksheet_write_string(sheet, top + 1, first + 2, "Marcação", f.heading));
    sup::checked(worksheet_set_column(sheet, first, first + 1, 12, nullptr));
    sup::checked(worksheet_set_column(sheet, first + 2, first + 2, 14, nullptr));
  }
  sup::checked(worksheet_set_column(sheet, 0, 0, 11, nullptr));
  sup::checked(worksheet_set_column(sheet, 1, 1, 34, nullptr));
  sup::checked(worksheet_set_column(sheet, 2, 2, 14, nullptr));

  lxw_row_t r = top + 2;
  for (const MapRow& row : map.rows) {
    sup::checked(worksheet_write_string(sheet, r, 0, utf8(row.product).c_str(), f.plain));
    sup::checked(worksheet_write_string(sheet, r, 1, utf8(row.productName).c_str(), f.plain));
    sup::checked(worksheet_write_string(sheet, r, 2, utf8(row.brandName.isEmpty() ? row.brand : row.brandName).c_str(),
                                        f.plain));
    for (size_t c = 0; c < row.offers.size(); ++c) {
      const lxw_col_t first = static_cast<lxw_col_t>(3 + 3 * c);
      if (!row.offers[c]) {
        for (lxw_col_t k = 0; k < 3; ++k) sup::checked(worksheet_write_blank(sheet, r, first + k, f.plain));
        continue;
      }
      const Offer& offer = *row.offers[c];
      const int kind = offer.tie ? 2 : offer.best ? 1 : 0;
      sup::checked(worksheet_write_number(sheet, r, first, offer.price, f.priceFormat[kind]));
      sup::checked(worksheet_write_number(sheet, r, first + 1, offer.equivalent, f.equivalentFormat[kind]));
      QStringList marks;
      if (!markOf(offer).isEmpty()) marks << markOf(offer);
      if (map.columns[c].freightPaidByBuyer()) marks << texts::freightByBuyer();
      sup::checked(worksheet_write_string(sheet, r, first + 2, utf8(marks.join(QStringLiteral(", "))).c_str(),
                                          f.markFormat[kind]));
    }
    ++r;
  }
  worksheet_freeze_panes(sheet, top + 2, 3);
  const std::string legend = utf8(QStringLiteral(
      "Verde: melhor preço à vista do produto. Amarelo: melhor preço empatado. Frete F: o frete é por conta do "
      "comprador e não está no preço."));
  sup::checked(worksheet_write_string(sheet, r + 1, 0, legend.c_str(), f.info));
}

void detailsSheet(lxw_workbook* book, const Formats& f, const QuotationMap& map, const sup::FormatSettings& settings) {
  lxw_worksheet* sheet = sup::checked(workbook_add_worksheet(book, "Detalhes"));
  const char* headings[] = {"Fornecedor",         "Código",
                            "Razão social",       "CNPJ/CPF",
                            "Comprador",          "Filial",
                            "Validade",           "Frete",
                            "Forma de pagamento", "Condição de pagamento",
                            "Observações",        "Arquivo de origem (SHA-256)",
                            "Importado em",       "Cotação"};
  const double widths[] = {18, 9, 34, 16, 12, 7, 22, 26, 20, 26, 40, 66, 22, 9};
  for (lxw_col_t c = 0; c < 14; ++c) {
    sup::checked(worksheet_write_string(sheet, 0, c, headings[c], f.heading));
    sup::checked(worksheet_set_column(sheet, c, c, widths[c], nullptr));
  }
  lxw_row_t r = 1;
  for (size_t c = 0; c < map.columns.size(); ++c) {
    const QuotationColumn& q = map.columns[c];
    QString condition = texts::conditions(q, settings);
    const QString remark = texts::scheduleRemark(q, settings);
    if (!remark.isEmpty()) condition += QStringLiteral("\n") + remark;
    const QString values[] = {
        texts::columnCaption(map, c, settings),
        q.supplier,
        q.companyName,
        q.registration,
        q.buyer,
        q.branch,
        texts::date(q.validFrom, settings) + QStringLiteral(" a ") + texts::date(q.validTo, settings),
        texts::freightName(q.freight),
        q.paymentFormName.isEmpty() ? q.paymentForm : q.paymentForm + QStringLiteral(" ") + q.paymentFormName,
        condition,
        q.notes.join(u'\n'),
        q.sha256,
        texts::importTime(q.importedAt, settings),
        QString::number(q.number)};
    for (lxw_col_t k = 0; k < 14; ++k) {
      sup::checked(worksheet_write_string(sheet, r, k, utf8(values[k]).c_str(), f.wrapped));
    }
    ++r;
  }
  worksheet_freeze_panes(sheet, 1, 1);
}

}  // namespace

void writeMapXlsx(const QuotationMap& map, const QString& path, const sup::FormatSettings& settings,
                  sup::files::Existing existing) {
  sup::XlsxOutput output(path, sup::userText("arquivo.naoGravado"), existing);
  output.fill([&](lxw_workbook* book) {
    const Formats formats(book);
    mapSheet(book, formats, map, settings);
    detailsSheet(book, formats, map, settings);
  });
  output.commit();
}

}  // namespace quotationmap
