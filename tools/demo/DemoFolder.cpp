/*
 * Writes a fixed set of sample supplier answers into a folder, as .cot quotation files and .xlsx
 * workbooks. writeDemoFolder() drives it: its add helper notes each name and returns the full
 * path, which goes to quotation(), to workbook() or, for the damaged file, to a plain QFile. The
 * .cot files pass through sup::QuotationWriter, the workbooks through libxlsxwriter, and both
 * share one validity period. Codes, names and regions have to agree with the rows of the demo
 * database, because the problem each file shows depends on what that database holds or lacks.
 */
#include "tools/demo/DemoFolder.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <vector>

#include "conversion/writer/QuotationWriter.h"
#include "platform/core/Exceptions.h"
#include "platform/text/UserTexts.h"

namespace demo {
namespace {

// These two dates serve as the validity of every quotation, every item and every workbook row, so
// changing them here moves the whole folder together.
const QDate kStart(2026, 12, 1);
const QDate kEnd(2027, 1, 31);

// header() writes all of these fields; kind also decides which payment terms follow.
struct Supplier {
  QString code, name, freight, paymentCode, paymentName, kind;
};

// The suppliers of the demo database, as its rows give them.
const Supplier kExemplo{"000123", "FORNECEDORA EXEMPLO LTDA", "C", "01", "BOLETO", "V"};
// Differs from kExemplo in freight, payment form and kind, so the two suppliers between them use
// both branches of header().
const Supplier kPaulista{"000124", "PAULISTA FERRAGENS E FIXADORES LTDA", "F", "3", "CARTEIRA", "F"};

// Writes everything that comes before the items, in file order. The three payment forms are listed
// for every supplier, and the supplier's own form then repeats one of them: 01 BOLETO for
// kExemplo, 3 CARTEIRA for kPaulista.
void header(sup::QuotationWriter& w, const QString& region, const QString& regionName, const Supplier& s) {
  w.region(region, regionName);
  w.validity(kStart, kEnd);
  w.buyer(QStringLiteral("COMPRAS01"), QStringLiteral("MARIA SOUZA"));
  w.supplier(s.code, s.name);
  w.separator();
  w.paymentForm(QStringLiteral("01"), QStringLiteral("BOLETO"));
  w.paymentForm(QStringLiteral("02"), QStringLiteral("DEPOSITO BANCARIO"));
  w.paymentForm(QStringLiteral("3"), QStringLiteral("CARTEIRA"));
  w.dpe();
  w.freight(s.freight);
  w.supplierPaymentForm(s.paymentCode, s.paymentName);
  w.paymentKind(s.kind);
  // Kind V writes a bare fixed day and two terms, 30 and 60, at 50 each, which add up to 100. Kind
  // F writes a single fixed day line. Another kind would get no terms at all.
  if (s.kind == QLatin1String("V")) {
    w.bareFixedDay();
    w.term(QStringLiteral("30"), 50);
    w.term(QStringLiteral("60"), 50);
  } else if (s.kind == QLatin1String("F")) {
    w.fixedDay(QStringLiteral("5"), QStringLiteral("2"), QString());
  }
}

// The name is decoded as UTF-8 and may hold accents; the codes and the brand name are read as
// Latin-1 and should stay plain ASCII.
sup::QuotationWriter::Item item(const char* code, const char* name, const char* brand, const char* brandName,
                                double price) {
  return {QLatin1String(code),
          QString::fromUtf8(name),
          QLatin1String(brand),
          QLatin1String(brandName),
          1,
          kStart,
          kEnd,
          price};
}

// The calls follow the layout of the file: header, items, optional note, trailer, then finish().
// An empty note writes no note line.
void quotation(const QString& path, const QString& region, const QString& regionName, const Supplier& s,
               const std::vector<sup::QuotationWriter::Item>& items, const QString& note) {
  sup::QuotationWriter w(path);
  header(w, region, regionName, s);
  for (const auto& i : items) w.item(i);
  if (!note.isEmpty()) w.note(note);
  w.trailer();
  w.finish();
}

/// A supplier's workbook: sheet "Sheet1" with the named columns and one row per product.
struct SheetRow {
  // Workbooks spell codes their own way: X1001234 and brand 12 here stand beside 1001234 and 00012
  // in the .cot files.
  const char* product;
  const char* productName;
  const char* brand;
  const char* brandName;
  double price;
  // Must not be null, since workbook() looks at its first character; use "" for no note.
  const char* note;
};

void workbook(const QString& path, const char* region, const char* regionName, const char* supplierNumber,
              const std::vector<SheetRow>& rows) {
  // libxlsxwriter takes the path as bytes, so it is encoded the way Qt encodes file names on this
  // platform.
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) throw sup::EInOutError(sup::userText("demonstracao.naoPossivelCriar").arg(path));
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  lxw_format* dateFormat = workbook_add_format(book);
  format_set_num_format(dateFormat, "dd/mm/yyyy");
  const char* names[] = {"REGIAO",         "NOME_REGIAO", "VALIDADE_INI",  "VALIDADE_FIN", "COMPRADOR",
                         "NOME_COMPRADOR", "FORNECEDOR",  "PRODUTO",       "NOME_PROD",    "MARCA",
                         "NOME_MARCA",     "VRUN",        "OBS_FORNECEDOR"};
  // The 13 matches the entries in names. A new column needs a change here, in names, in the row
  // loop and in the last column given to worksheet_set_column.
  for (lxw_col_t c = 0; c < 13; ++c) worksheet_write_string(sheet, 0, c, names[c], nullptr);
  // The dates go in as real date cells, which dateFormat shows as 01/12/2026 and 31/01/2027, not
  // as text.
  lxw_datetime start{kStart.year(), kStart.month(), kStart.day(), 0, 0, 0};
  lxw_datetime end{kEnd.year(), kEnd.month(), kEnd.day(), 0, 0, 0};
  // Row 0 holds the column names, so the products start at row 1.
  lxw_row_t r = 1;
  for (const SheetRow& row : rows) {
    worksheet_write_string(sheet, r, 0, region, nullptr);
    worksheet_write_string(sheet, r, 1, regionName, nullptr);
    worksheet_write_datetime(sheet, r, 2, &start, dateFormat);
    worksheet_write_datetime(sheet, r, 3, &end, dateFormat);
    worksheet_write_string(sheet, r, 4, "COMPRAS01", nullptr);
    worksheet_write_string(sheet, r, 5, "MARIA SOUZA", nullptr);
    worksheet_write_string(sheet, r, 6, supplierNumber, nullptr);
    worksheet_write_string(sheet, r, 7, row.product, nullptr);
    worksheet_write_string(sheet, r, 8, row.productName, nullptr);
    worksheet_write_string(sheet, r, 9, row.brand, nullptr);
    worksheet_write_string(sheet, r, 10, row.brandName, nullptr);
    worksheet_write_number(sheet, r, 11, row.price, nullptr);
    // A product without a note leaves its OBS_FORNECEDOR cell unwritten.
    if (*row.note) worksheet_write_string(sheet, r, 12, row.note, nullptr);
    ++r;
  }
  worksheet_set_column(sheet, 0, 12, 16, nullptr);
  // libxlsxwriter puts the file together only on closing, so an unwritable path shows up here. The
  // call also frees the book, which must not be used afterwards.
  if (workbook_close(book) != LXW_NO_ERROR)
    throw sup::EInOutError(sup::userText("demonstracao.naoPossivelGravar").arg(path));
}

}  // namespace

// Writes the files one after the other, so a failure midway leaves the earlier ones in place. Only
// files of the listed names are replaced; one that an import has renamed to .cok stays beside its
// new copy.
QStringList writeDemoFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) throw sup::EInOutError(sup::userText("demonstracao.naoPossivelCriarPasta").arg(folder));
  const QDir dir(folder);
  QStringList written;
  // Taking the path through add is what puts a name in the returned list, so a file written
  // without it would go unreported.
  auto add = [&](const char* name) {
    written << QLatin1String(name);
    return dir.filePath(QLatin1String(name));
  };

  // Clean: imported and renamed to .cok.
  quotation(add("01-exemplo-sao-paulo.cot"), "012", "GRANDE SAO PAULO", kExemplo,
            {item("1001234", "PARAFUSO SEXTAVADO 1/4", "00012", "FIXAFORTE", 12.5),
             item("1001250", "ARRUELA LISA 1/4", "00012", "FIXAFORTE", 0.35)},
            QStringLiteral("PRAZO DE ENTREGA 10 DIAS"));
  // A product without price: the service reports it, the file keeps its name.
  quotation(add("02-paulista-preco-zerado.cot"), "012", "GRANDE SAO PAULO", kPaulista,
            {item("1001234", "PARAFUSO SEXTAVADO 1/4", "00015", "METALSUL", 0),
             item("1002010", "BROCA ACO RAPIDO 6MM", "00031", "BROCAMAX", 18.9)},
            QString());
  // A region the supplier does not serve.
  quotation(add("03-exemplo-baixada.cot"), "013", "BAIXADA SANTISTA", kExemplo,
            {item("1001268", "PORCA SEXTAVADA 1/4", "00012", "FIXAFORTE", 0.22)}, QString());
  // A product the supplier is not qualified for and a brand the product does not have.
  quotation(add("04-exemplo-nao-qualificado.cot"), "012", "GRANDE SAO PAULO", kExemplo,
            {item("1002010", "BROCA ACO RAPIDO 6MM", "00031", "BROCAMAX", 17.5),
             item("1001250", "ARRUELA LISA 1/4", "00015", "METALSUL", 0.3)},
            QString());
  // Not a quotation file at all.
  {
    // The block closes the file, and so flushes its text, before the next answer is written.
    QFile damaged(add("05-arquivo-danificado.cot"));
    if (!damaged.open(QIODevice::WriteOnly)) throw sup::EInOutError(damaged.errorString());
    damaged.write("Prezados, segue nossa cotacao em anexo.\r\n");
  }
  // A clean workbook: converted, imported and renamed to .txk.
  workbook(add("06-santista.xlsx"), "013", "BAIXADA SANTISTA", "J11222333000181",
           {{"X1003005", "FITA VEDA ROSCA 18MM X 10M", "20", "VEDATUDO", 3.9, "Frete por conta do fornecedor"},
            {"X1001268", "PORCA SEXTAVADA 1/4", "12", "FIXAFORTE", 0.21, ""}});
  // A workbook of a supplier the database does not know.
  workbook(add("07-fornecedor-novo.xlsx"), "012", "GRANDE SAO PAULO", "J99888777000166",
           {{"X1001234", "PARAFUSO SEXTAVADO 1/4", "12", "FIXAFORTE", 12.1, ""}});
  // A workbook for a region that is not registered.
  workbook(add("08-exemplo-regiao-errada.xlsx"), "99", "REGIAO NORTE", "J12345678000199",
           {{"X1001234", "PARAFUSO SEXTAVADO 1/4", "12", "FIXAFORTE", 12.4, ""}});
  // Clean, a second supplier of the region, so that the quotation map has prices to compare:
  // freight paid by the buyer, two instalments on a fixed day.
  quotation(add("09-paulista-sao-paulo.cot"), "012", "GRANDE SAO PAULO", kPaulista,
            {item("1001234", "PARAFUSO SEXTAVADO 1/4", "00012", "FIXAFORTE", 12.6),
             item("1001250", "ARRUELA LISA 1/4", "00012", "FIXAFORTE", 0.34)},
            QStringLiteral("FRETE POR CONTA DO COMPRADOR"));
  // The names come back in the order the files were written, without the folder.
  return written;
}

}  // namespace demo
