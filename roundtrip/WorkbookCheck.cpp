/*
 * Walks the rows of a supplier's workbook and collects a problem for each cell that fails, instead
 * of stopping there. RowsChecker opens the sheet, makes sure the required columns exist, checks
 * the first data row as the header of the quotation, and then checks each row that names a
 * product, that first row included. It asks a CheckLookUps whether codes are registered;
 * DatabaseLookUps answers from the database and remembers its answers. The order matters: the
 * header check runs first and notes the dates it reported, so that the product check does not list
 * them again.
 */
#include "roundtrip/WorkbookCheck.h"

#include <QHash>

#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/ui/Messages.h"
#include "platform/workbook/WorkbookQuery.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

// The conversion's statements, one per look-up.
class DatabaseLookUps final : public CheckLookUps {
 public:
  // Holds the module by reference, so the module must outlive this object.
  explicit DatabaseLookUps(sup::TdtmDBGeral& module) : module_(module) {}

  bool regionExists(const QString& code) override {
    return cached(regions_, code, "SELECT CDREGIAO FROM REGIAO WHERE CDREGIAO = :CDREGIAO", "CDREGIAO").has_value();
  }
  bool buyerExists(const QString& code) override {
    return cached(buyers_, code, "SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = :CDOPERADOR", "CDOPERADOR")
        .has_value();
  }
  bool supplierExists(const QString& registration) override {
    return cached(suppliers_, registration,
                  "SELECT CDFORNECED, NMRAZSOCFORN FROM FORNECEDOR WHERE NRINSJURFORN = :FORNECEDOR", "FORNECEDOR")
        .has_value();
  }
  std::optional<QString> product(const QString& key) override {
    return cached(products_, key, "SELECT CDARVPROD FROM PRODUTO WHERE CDARVPROD = :CDARVPROD", "CDARVPROD");
  }
  bool brandExists(const QString& code) override {
    return cached(brands_, code, "SELECT CDMARCA, NMMARCA FROM MARCA WHERE CDMARCA = :MARCA", "MARCA").has_value();
  }

 private:
  using Cache = QHash<QString, std::optional<QString>>;

  // The first column of the first row, or nothing when no row comes back.
  std::optional<QString> cached(Cache& cache, const QString& value, const char* statement, const char* parameter) {
    // A value that was not found is remembered too, as an empty optional, so an unknown code on a
    // hundred rows costs one query, just as a known one does. If Open throws, nothing is stored
    // and the exception leaves the check, since RowsChecker has no handler around its look-ups.
    const auto known = cache.constFind(value);
    if (known != cache.constEnd()) return *known;
    sup::TADOIBQuery query;
    query.setDataModule(&module_);
    query.SQL = QStringList{QLatin1String(statement)};
    query.ParamByName(QLatin1String(parameter)).setAsString(value);
    query.Open();
    std::optional<QString> found;
    // Being found depends on a row coming back, not on what its column holds: an empty string
    // still counts as found.
    if (!query.IsEmpty()) found = query.FieldByName(query.FieldNames().first()).AsString();
    query.Close();
    cache.insert(value, found);
    return found;
  }

  sup::TdtmDBGeral& module_;
  Cache regions_, buyers_, suppliers_, products_, brands_;
};

// The columns the conversion cannot do without; NOME_MARCA is read only for a brand that is
// not registered, and is taken as empty when missing.
const char* const kRequiredColumns[] = {"REGIAO",    "NOME_REGIAO",    "VALIDADE_INI", "VALIDADE_FIN",
                                        "COMPRADOR", "NOME_COMPRADOR", "FORNECEDOR",   "PRODUTO",
                                        "NOME_PROD", "MARCA",          "VRUN",         "OBS_FORNECEDOR"};

class RowsChecker {
 public:
  RowsChecker(CheckLookUps& lookUps, const MessageText& message) : lookUps_(lookUps), message_(message) {}

  RowsCheck run(const QString& path) {
    sup::TWorkbookQuery sheet;
    // The file opened is exactly this one; the provider text only names the reader's kind.
    sheet.ConnectionString = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0");
    sheet.FileName = path;
    try {
      sheet.Open();
    } catch (const std::exception& e) {
      whole(sup::exceptionMessage(e));
      return std::move(result_);
    }
    // The missing columns are all reported before giving up. Going on without one would make
    // FieldByName throw in the row checks, where text() has no handler.
    bool missing = false;
    for (const char* column : kRequiredColumns) {
      try {
        sheet.FieldByName(QLatin1String(column));
      } catch (const std::exception& e) {
        whole(sup::exceptionMessage(e));
        missing = true;
      }
    }
    if (missing) return std::move(result_);
    if (sheet.IsEmpty()) {
      whole(texts::kNoDataRows());
      return std::move(result_);
    }
    hasBrandName_ = sheet.FieldNames().contains(QStringLiteral("NOME_MARCA"), Qt::CaseInsensitive);

    sheet.First();
    // firstDataRow must be set before the loop, since productRow compares each row with it.
    result_.firstDataRow = sheet.SheetRow();
    result_.headerGood = header(sheet);
    for (; !sheet.Eof(); sheet.Next()) productRow(sheet);
    return std::move(result_);
  }

 private:
  static QString text(const sup::TWorkbookQuery& sheet, const char* column) {
    return sheet.FieldByName(QLatin1String(column)).AsString();
  }

  // Row 0 with no column name stands for the workbook as a whole; sheet rows count from 1.
  void whole(const QString& text) { result_.problems.push_back({0, QString(), text}); }
  void at(int row, const char* column, const QString& text) {
    result_.problems.push_back({row, QLatin1String(column), text});
  }
  QString msg(const char* key, const QString& argument = QString()) const {
    return sup::FormatMsg(message_(QLatin1String(key)), {argument});
  }

  bool dateReads(const sup::TWorkbookQuery& sheet, const char* column) const {
    // The date itself is thrown away; what counts is whether reading it throws.
    try {
      sheet.FieldByName(QLatin1String(column)).AsDateTime();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // The region, buyer and supplier of a row: the first data row's are the quotation's; on
  // a later row a cell that is filled in must be registered too.
  bool partyCells(const sup::TWorkbookQuery& sheet, int row, bool first) {
    bool good = true;
    const QString regionCell = trimmedCode(text(sheet, "REGIAO"));
    // On the first data row an empty cell is looked up as well, so it is reported unless the
    // look-up knows an empty code. On later rows an empty cell passes.
    if (first || !regionCell.isEmpty()) {
      const QString region = sup::Ajusta(regionCell, 3);
      if (!lookUps_.regionExists(region)) {
        at(row, "REGIAO", msg("Erro_Regiao", region + u' ' + text(sheet, "NOME_REGIAO")));
        good = false;
      }
    }
    const QString buyerCell = trimmedCode(text(sheet, "COMPRADOR"));
    if (first || !buyerCell.isEmpty()) {
      if (!lookUps_.buyerExists(sup::Ajusta(buyerCell, 12))) {
        at(row, "COMPRADOR", msg("Erro_Comp", text(sheet, "COMPRADOR") + u' ' + text(sheet, "NOME_COMPRADOR")));
        good = false;
      }
    }
    const QString supplierCell = trimmedCode(text(sheet, "FORNECEDOR"));
    if (first || !supplierCell.isEmpty()) {
      // The first character of the cell is not part of the registration: "X12345" is looked up as
      // "12345". At most 21 characters after it are taken, and blanks that the cut leaves at
      // either end are removed.
      const QString registration = trimmedCode(supplierCell.mid(1, 21));
      if (!lookUps_.supplierExists(registration)) {
        at(row, "FORNECEDOR", msg("Erro_Forn", registration));
        good = false;
      }
    }
    return good;
  }

  bool header(const sup::TWorkbookQuery& sheet) {
    const int row = sheet.SheetRow();
    bool good = partyCells(sheet, row, true);
    if (!dateReads(sheet, "VALIDADE_INI")) {
      at(row, "VALIDADE_INI", msg("Erro_DtIni"));
      good = false;
      // Marks the row so that productRow, which visits it again, does not report its dates a
      // second time.
      datesReported_.insert(row);
    }
    if (!dateReads(sheet, "VALIDADE_FIN")) {
      at(row, "VALIDADE_FIN", msg("Erro_DtFin"));
      good = false;
      datesReported_.insert(row);
    }
    return good;
  }

  void productRow(const sup::TWorkbookQuery& sheet) {
    const int row = sheet.SheetRow();
    const QString productCell = text(sheet, "PRODUTO");
    // A row without a product is passed over: it is not counted, and its other cells are not
    // checked here.
    if (sup::EmptyString(productCell)) return;
    ++result_.productRows;
    // Header problems of the first data row were added earlier and fall outside this count. With 2
    // problems from the header and none found here, before is 2, the size stays 2, and the row
    // goes to itemOfRow; it is headerGood that tells of the header.
    const size_t before = result_.problems.size();
    if (row != result_.firstDataRow) partyCells(sheet, row, false);

    // As with the supplier, the first character is dropped, here with up to 20 kept: "X 100 " is
    // trimmed to "X 100", cut to " 100" and trimmed again to "100".
    const QString key = trimmedCode(trimmedCode(productCell).mid(1, 20));
    const std::optional<QString> product = lookUps_.product(key);
    if (!product) at(row, "PRODUTO", msg("Erro_Prod", key));

    const QString brand = sup::Ajusta(trimmedCode(text(sheet, "MARCA")), 5);
    if (!lookUps_.brandExists(brand)) {
      // NOME_MARCA may be missing, and FieldByName throws for a missing column, so it is read only
      // when hasBrandName_ is set.
      at(row, "MARCA", msg("Erro_Marca", brand + u' ' + (hasBrandName_ ? text(sheet, "NOME_MARCA") : QString())));
    }

    if (!datesReported_.count(row)) {
      if (!dateReads(sheet, "VALIDADE_INI")) at(row, "VALIDADE_INI", msg("Erro_DtIni"));
      if (!dateReads(sheet, "VALIDADE_FIN")) at(row, "VALIDADE_FIN", msg("Erro_DtFin"));
    }

    // A product that was found goes by the database's form of its key. The sheet's key stands in
    // only for the VRUN message, because a row without a known product never reaches itemOfRow.
    const QString code = product.value_or(key);
    try {
      sheet.FieldByName(QStringLiteral("VRUN")).AsFloat();
    } catch (const std::exception&) {
      at(row, "VRUN", msg("Erro_VR", code));
    }
    if (result_.problems.size() != before) {
      result_.failingRows.insert(row);
    } else {
      result_.itemOfRow[row] = {code, brand};
    }
  }

  CheckLookUps& lookUps_;
  const MessageText& message_;
  RowsCheck result_;
  bool hasBrandName_ = false;
  std::set<int> datesReported_;
};

}  // namespace

std::unique_ptr<CheckLookUps> databaseLookUps(sup::TdtmDBGeral& module) {
  return std::make_unique<DatabaseLookUps>(module);
}

// Blanks inside the code stay: " 12 3 " gives "12 3". A text of blanks alone gives an empty one,
// as start then meets end.
QString trimmedCode(const QString& text) {
  qsizetype start = 0, end = text.size();
  auto blank = [](QChar c) { return c.isSpace() || c == QChar(0x00A0); };
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.mid(start, end - start);
}

RowsCheck checkWorkbookRows(const QString& path, CheckLookUps& lookUps, const MessageText& message) {
  // The checker serves a single run, because run moves result_ out. It keeps references to lookUps
  // and message, which both outlive this statement.
  return RowsChecker(lookUps, message).run(path);
}

}  // namespace roundtrip
