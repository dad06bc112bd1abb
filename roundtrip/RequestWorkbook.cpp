/*
 * Builds the two-sheet workbook a supplier fills in. writeRequestWorkbook opens the output, makes
 * the shared formats and lets writeItems and writeInstructions fill one sheet each; the file is
 * committed only once both have returned. A header number above 0 marks a stored request, and both
 * writers test it for themselves: the items sheet gains five columns, the instructions the number,
 * the deadline and another paragraph on what to do with items not quoted. What the supplier may
 * type in is decided by unlocked formats, which take effect when writeItems protects the sheet.
 */
#include "roundtrip/RequestWorkbook.h"

#include <xlsxwriter.h>

#include <QByteArray>
#include <array>

#include "conversion/spreadsheet/QuotationSheet.h"
#include "platform/files/XlsxOutput.h"
#include "roundtrip/CellWriting.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

// The values are zero-based sheet columns. kColumnCount is both the width of a plain workbook (15)
// and the first column of a stored request, so a new common column goes before it and moves the
// later ones along; kAllColumns is then 20.
enum Column : lxw_col_t {
  kRegion,
  kRegionName,
  kValidFrom,
  kValidTo,
  kBuyer,
  kBuyerName,
  kSupplier,
  kProduct,
  kProductName,
  kBrand,
  kBrandName,
  kPrice,
  kNote,
  kFreight,
  kPaymentCondition,
  kColumnCount,
  // A stored request's columns, after the others.
  kRequestNumber = kColumnCount,
  kDeadline,
  kQuantity,
  kUnit,
  kQuoted,
  kAllColumns
};

// The columns the conversion reads are named by the conversion's own table, and stand in its
// order; the request's deadline, quantity and unit are for the supplier to read and are named
// here alone.
using Read = sup03300::Column;
// Compares the two ends only: a column added or dropped between them on one side stops the build,
// while the order inside has to be kept in step by hand.
static_assert(static_cast<int>(kRegion) == static_cast<int>(Read::Regiao) &&
              static_cast<int>(kPaymentCondition) == static_cast<int>(Read::CondicaoPgto));

// Gives the heading of column c. The default branch uses c itself as the index in the conversion's
// table, which holds only for the first 15 columns; a column added after kColumnCount needs a case
// of its own.
const char* columnName(lxw_col_t c) {
  const auto read = [](Read column) { return sup03300::kColumns[static_cast<std::size_t>(column)].name; };
  switch (c) {
    case kRequestNumber:
      return read(Read::Pedido);
    case kDeadline:
      return "PRAZO_RESPOSTA";
    case kQuantity:
      return "QUANTIDADE";
    case kUnit:
      return "UNIDADE";
    case kQuoted:
      return read(Read::Cotado);
    default:
      return read(static_cast<Read>(c));
  }
}

// The workbook owns the formats, so these pointers are good only until it is closed.
struct Formats {
  lxw_format* header;
  lxw_format* key;    // locked text
  lxw_format* date;   // locked date
  lxw_format* price;  // open for the supplier
  lxw_format* note;   // open for the supplier
  lxw_format* terms;  // open for the supplier, kept as text ("30/60" is no date)
  lxw_format* title;
  lxw_format* paragraph;
};

// Cells are locked by default in Excel, so only the three formats for the supplier's input say
// anything about locking. The lock does nothing until the sheet is protected.
Formats addFormats(lxw_workbook* book) {
  Formats f{};
  f.header = sup::checked(workbook_add_format(book));
  format_set_bold(f.header);
  format_set_bg_color(f.header, 0xD9D9D9);
  format_set_border(f.header, LXW_BORDER_THIN);
  f.key = sup::checked(workbook_add_format(book));
  format_set_font_color(f.key, 0x404040);
  f.date = sup::checked(workbook_add_format(book));
  format_set_num_format(f.date, "dd/mm/yyyy");
  format_set_font_color(f.date, 0x404040);
  format_set_align(f.date, LXW_ALIGN_CENTER);
  f.price = sup::checked(workbook_add_format(book));
  format_set_unlocked(f.price);
  // Shows two decimals at least and five at most: 12.5 as 12.50, 0.12345 in full.
  format_set_num_format(f.price, "#,##0.00###");
  format_set_bg_color(f.price, 0xFFF2CC);
  format_set_border(f.price, LXW_BORDER_HAIR);
  f.note = sup::checked(workbook_add_format(book));
  format_set_unlocked(f.note);
  format_set_bg_color(f.note, 0xFFF2CC);
  format_set_border(f.note, LXW_BORDER_HAIR);
  f.terms = sup::checked(workbook_add_format(book));
  format_set_unlocked(f.terms);
  format_set_num_format(f.terms, "@");
  format_set_bg_color(f.terms, 0xFFF2CC);
  format_set_border(f.terms, LXW_BORDER_HAIR);
  f.title = sup::checked(workbook_add_format(book));
  format_set_bold(f.title);
  format_set_font_size(f.title, 14);
  f.paragraph = sup::checked(workbook_add_format(book));
  format_set_text_wrap(f.paragraph);
  format_set_align(f.paragraph, LXW_ALIGN_VERTICAL_TOP);
  return f;
}

void text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& value, lxw_format* format) {
  writeText(sheet, row, column, value, format);
}

// Excel keeps a date as a day count (1 January 2024 is 45292), so the format passed here must be a
// date format or the cell shows the bare number.
void date(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, QDate value, lxw_format* format) {
  lxw_datetime when{value.year(), value.month(), value.day(), 0, 0, 0};
  sup::checked(worksheet_write_datetime(sheet, row, column, &when, format));
}

// Writes the headings in row 0 and one row per line from row 1, noting the longest text of each
// column on the way. Widths, validations and protection come last because they need those lengths
// or the last row.
void writeItems(lxw_worksheet* sheet, const Request& request, const Formats& f) {
  const bool stored = request.header.number > 0;
  const lxw_col_t columns = stored ? kAllColumns : kColumnCount;
  std::array<qsizetype, kAllColumns> longest{};
  for (lxw_col_t c = 0; c < columns; ++c) {
    const char* name = columnName(c);
    sup::checked(worksheet_write_string(sheet, 0, c, name, f.header));
    longest[c] = static_cast<qsizetype>(std::char_traits<char>::length(name));
  }
  // Least widths for columns whose content is not measured by keep: a date takes 10 characters,
  // and the input columns need room for what will be typed. A longer heading wins, as
  // PRAZO_RESPOSTA with 14 does over the deadline's 10.
  longest[kValidFrom] = std::max<qsizetype>(longest[kValidFrom], 10);
  longest[kPrice] = std::max<qsizetype>(longest[kPrice], 14);
  longest[kNote] = std::max<qsizetype>(longest[kNote], 40);
  longest[kPaymentCondition] = std::max<qsizetype>(longest[kPaymentCondition], 16);
  longest[kDeadline] = std::max<qsizetype>(longest[kDeadline], 10);
  auto keep = [&longest](Column c, const QString& value) { longest[c] = std::max(longest[c], value.size()); };

  const RequestHeader& h = request.header;
  const QString supplier = registrationCell(h.supplierRegistration);
  lxw_row_t row = 1;
  for (const RequestLine& line : request.lines) {
    // The header values go on every row: the conversion reads the dates of each product
    // row, and a supplier who sorts or copies rows keeps them.
    const std::array<std::pair<Column, QString>, 9> values{{{kRegion, h.region},
                                                            {kRegionName, h.regionName},
                                                            {kBuyer, h.buyer},
                                                            {kBuyerName, h.buyerName},
                                                            {kSupplier, supplier},
                                                            {kProduct, kProductCellPrefix + line.product},
                                                            {kProductName, line.productName},
                                                            {kBrand, line.brand},
                                                            {kBrandName, line.brandName}}};
    for (const auto& [column, value] : values) {
      text(sheet, row, column, value, f.key);
      keep(column, value);
    }
    date(sheet, row, kValidFrom, h.validFrom, f.date);
    date(sheet, row, kValidTo, h.validTo, f.date);
    // A blank cell is written for the sake of its format: without the unlocked format the
    // protected sheet would refuse the supplier's entry.
    sup::checked(worksheet_write_blank(sheet, row, kPrice, f.price));
    sup::checked(worksheet_write_blank(sheet, row, kNote, f.note));
    // The freight and condition are the quotation's: only the first product row's are read.
    if (row == 1) {
      sup::checked(worksheet_write_blank(sheet, row, kFreight, f.terms));
      sup::checked(worksheet_write_blank(sheet, row, kPaymentCondition, f.terms));
    }
    if (stored) {
      // Written as text with a decimal comma, so "2.5" reads 2,5 in the sheet.
      const QString number = QString::number(h.number), quantity = QString(line.quantity).replace(u'.', u',');
      for (const auto& [column, value] :
           {std::pair{kRequestNumber, number}, std::pair{kQuantity, quantity}, std::pair{kUnit, line.unit}}) {
        text(sheet, row, column, value, f.key);
        keep(column, value);
      }
      date(sheet, row, kDeadline, h.deadline, f.date);
      sup::checked(worksheet_write_blank(sheet, row, kQuoted, f.note));
    }
    ++row;
  }
  // Three lines leave row at 4 and lastRow at 3. With no lines lastRow is 0, the heading row, and
  // the validations below are skipped.
  const lxw_row_t lastRow = row - 1;
  for (lxw_col_t c = 0; c < columns; ++c)
    sup::checked(worksheet_set_column(sheet, c, c, columnWidthFor(longest[c]), nullptr));

  if (lastRow >= 1) {
    // The validation struct holds bare pointers, so the UTF-8 bytes need named variables that
    // outlive the call; data() on a temporary would dangle.
    QByteArray inputTitle = texts::kPriceInputTitle().toUtf8(), inputMessage = texts::kPriceInputMessage().toUtf8();
    QByteArray errorTitle = texts::kPriceErrorTitle().toUtf8(), errorMessage = texts::kPriceErrorMessage().toUtf8();
    lxw_data_validation price{};
    price.validate = LXW_VALIDATION_TYPE_DECIMAL;
    price.criteria = LXW_VALIDATION_CRITERIA_GREATER_THAN;
    price.value_number = 0;
    price.input_title = inputTitle.data();
    price.input_message = inputMessage.data();
    price.error_title = errorTitle.data();
    price.error_message = errorMessage.data();
    price.error_type = LXW_VALIDATION_ERROR_TYPE_STOP;
    sup::checked(worksheet_data_validation_range(sheet, 1, kPrice, lastRow, kPrice, &price));
    // FRETE takes C, F or nothing; CONDICAO_PGTO says what it takes as the cell is entered.
    QByteArray freightTitle = texts::kFreightInputTitle().toUtf8(),
               freightMessage = texts::kFreightInputMessage().toUtf8();
    char cif[] = "C", fob[] = "F";
    // The null pointer ends the list; the library reads entries until it meets it.
    char* freights[] = {cif, fob, nullptr};
    lxw_data_validation freight{};
    freight.validate = LXW_VALIDATION_TYPE_LIST;
    freight.value_list = freights;
    freight.input_title = freightTitle.data();
    freight.input_message = freightMessage.data();
    freight.error_type = LXW_VALIDATION_ERROR_TYPE_STOP;
    sup::checked(worksheet_data_validation_cell(sheet, 1, kFreight, &freight));
    QByteArray conditionTitle = texts::kConditionInputTitle().toUtf8(),
               conditionMessage = texts::kConditionInputMessage().toUtf8();
    lxw_data_validation condition{};
    // Restricts nothing; it is there to carry the input message.
    condition.validate = LXW_VALIDATION_TYPE_ANY;
    condition.input_title = conditionTitle.data();
    condition.input_message = conditionMessage.data();
    sup::checked(worksheet_data_validation_cell(sheet, 1, kPaymentCondition, &condition));
    if (stored) {
      // COTADO takes "N" or nothing.
      QByteArray quotedTitle = texts::kQuotedInputTitle().toUtf8(),
                 quotedMessage = texts::kQuotedInputMessage().toUtf8();
      char letter[] = "N";
      char* no[] = {letter, nullptr};
      lxw_data_validation quoted{};
      quoted.validate = LXW_VALIDATION_TYPE_LIST;
      quoted.value_list = no;
      quoted.input_title = quotedTitle.data();
      quoted.input_message = quotedMessage.data();
      quoted.error_type = LXW_VALIDATION_ERROR_TYPE_STOP;
      sup::checked(worksheet_data_validation_range(sheet, 1, kQuoted, lastRow, kQuoted, &quoted));
    }
  }

  worksheet_freeze_panes(sheet, 1, 0);
  // Printed across one page's width, the names on every page.
  worksheet_set_landscape(sheet);
  // One page wide, and 0 for as many pages tall as the rows need.
  worksheet_fit_to_pages(sheet, 1, 0);
  sup::checked(worksheet_repeat_rows(sheet, 0, 0));
  // Protected without a password: the lock keeps the keys from being typed over by
  // mistake; it is no secret, and the supplier may lift it.
  lxw_protection protection{};
  // A 1 permits what protection would otherwise bar, so the supplier can still widen columns and
  // rows to read them. Sorting stays barred.
  protection.format_columns = 1;
  protection.format_rows = 1;
  protection.autofilter = 1;
  protection.sort = 0;
  worksheet_protect(sheet, nullptr, &protection);
}

// Collects the paragraphs first, then writes one per row in column 0. An empty string in the list
// leaves an empty row as a gap. Values passed to one arg call together are put in at once, so a
// name that happens to contain "%2" is left as it is.
void writeInstructions(lxw_worksheet* sheet, const Request& request, const Formats& f) {
  const RequestHeader& h = request.header;
  const bool stored = h.number > 0;
  QStringList paragraphs;
  if (stored) {
    paragraphs << texts::kInstructionRequest().arg(h.number)
               << texts::kInstructionDeadline().arg(h.deadline.toString(QStringLiteral("dd/MM/yyyy")));
  }
  paragraphs << texts::kInstructionSupplier().arg(h.supplierName, h.supplierRegistration)
             << texts::kInstructionRegion().arg(h.region, h.regionName)
             << texts::kInstructionBuyer().arg(h.buyer, h.buyerName);
  if (stored && !h.buyerContact.isEmpty()) paragraphs << texts::kInstructionContact().arg(h.buyerContact);
  paragraphs << texts::kInstructionValidity().arg(h.validFrom.toString(QStringLiteral("dd/MM/yyyy")),
                                                  h.validTo.toString(QStringLiteral("dd/MM/yyyy")))
             << QString() << texts::kInstructionPrice() << texts::kInstructionNote() << texts::kInstructionTerms()
             << texts::kInstructionKeys() << texts::kInstructionNames()
             << (stored ? texts::kInstructionDecline() : texts::kInstructionAll()) << texts::kInstructionSave()
             << QString() << texts::kInstructionCount().arg(request.lines.size());
  constexpr int kWidth = 72;
  sup::checked(worksheet_set_column(sheet, 0, 0, kWidth, f.paragraph));
  worksheet_fit_to_pages(sheet, 1, 0);
  text(sheet, 0, 0, texts::kRequestTitle(), f.title);
  // Row 1 stays empty under the title.
  lxw_row_t row = 2;
  for (const QString& paragraph : paragraphs) {
    if (!paragraph.isEmpty()) {
      text(sheet, row, 0, paragraph, f.paragraph);
      // Spreadsheet programs keep the stored height of a row, so a wrapped paragraph gets
      // the height of its lines.
      const auto lines = static_cast<double>((paragraph.size() + kWidth + 5) / (kWidth + 6));
      // The division rounds up at 78 characters a line, 15 points each: 78 characters give 1 line,
      // 79 give 2 and a height of 30.
      sup::checked(worksheet_set_row(sheet, row, 15 * lines, nullptr));
    }
    ++row;
  }
}

}  // namespace

// Chooses the letter by length alone, so the number must come as bare digits: "12345678901"
// becomes "F12345678901", but the same CPF with its points and dash has 14 characters and would
// get "J". Any length other than 11, even 0, gets "J".
QString registrationCell(const QString& registrationNumber) {
  // A CPF has 11 digits, a CNPJ 14.
  return (registrationNumber.size() == 11 ? QStringLiteral("F") : QStringLiteral("J")) + registrationNumber;
}

// An exception thrown while filling passes over commit.
void writeRequestWorkbook(const QString& path, const Request& request, sup::files::Existing existing) {
  sup::XlsxOutput output(path, texts::kWriteFailed(), existing);
  output.fill([&](lxw_workbook* book) {
    QByteArray title = texts::kRequestTitle().toUtf8();
    QByteArray subject = (request.header.supplierName + QStringLiteral(" — ") + request.header.regionName).toUtf8();
    lxw_doc_properties properties{};
    properties.title = title.data();
    properties.subject = subject.data();
    sup::checked(workbook_set_properties(book, &properties));

    const Formats formats = addFormats(book);
    // Formats belong to the book, so both sheets share the one set. This sheet is added first and
    // so is the first tab.
    lxw_worksheet* items = sup::checked(workbook_add_worksheet(book, "Sheet1"));
    const QByteArray instructionsName = texts::kInstructionsSheet().toUtf8();
    lxw_worksheet* instructions = sup::checked(workbook_add_worksheet(book, instructionsName.constData()));
    writeItems(items, request, formats);
    writeInstructions(instructions, request, formats);
  });
  output.commit();
}

}  // namespace roundtrip
