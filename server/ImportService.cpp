#include "server/ImportService.h"

#include <chrono>
#include <ctime>
#include <map>
#include <string_view>
#include <unordered_set>

#include "platform/text/Cp1252.h"
#include "platform/text/UserTextTable.h"
#include "server/PacketWriter.h"
#include "server/QuotationReading.h"
#include "server/Reconnecting.h"
#include "server/Stamps.h"

namespace appserver {
namespace {

using db::Connection;
using db::Rows;
using db::Value;

// Counts the first run too: a Store that keeps colliding runs 8 times within one call of check,
// then its error is passed on.
constexpr int kAttempts = 8;

bool exists(Connection& c, const std::string& sql, const std::vector<Value>& params) {
  return !c.query(sql, params).empty();
}

// "?, ?, ?" for a VALUES row.
std::string placeholders(size_t count) {
  std::string text;
  // A count of 0 gives an empty text, and PostgreSQL rejects "IN ()". inSlices avoids that by
  // calling its work with at least one value.
  for (size_t i = 0; i < count; ++i) text += i ? ", ?" : "?";
  return text;
}

// Holds the values as the FORNECEDOR row gives them, with an empty text for a NULL column.
struct Supplier {
  std::string code, registration, tradeName;
};

// The cast matters where char is signed: without it bytes from 0x80 up, such as those of accented
// letters, would be negative and count as control characters. Tabs, line breaks and an embedded
// zero byte do count.
bool hasControlCharacter(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

// The "E" row rejects the quotation as a whole. It carries the supplier and region just when they
// were found in the database, so an unknown code from the text is not echoed as if it were valid.
ErrorRow notAQuotation(const std::optional<Supplier>& supplier, const std::optional<std::string>& region) {
  ErrorRow row;
  row.marks = "E";
  if (supplier) {
    row.supplierId = supplier->registration;
    row.supplierName = supplier->tradeName;
  }
  row.region = region;
  return row;
}

class Checker {
 public:
  Checker(Connection& c, const std::string& centralBranch, const Quotation& q) : c_(c), branch_(centralBranch), q_(q) {}

  std::vector<ErrorRow> rows() {
    std::optional<Supplier> supplier = findSupplier();
    const bool knownRegion = exists(c_, "SELECT 1 FROM REGIAO WHERE CDREGIAO = ?", {q_.region});
    const std::optional<std::string> region = knownRegion ? std::optional(q_.region) : std::nullopt;
    const bool headerGood = supplier && knownRegion && !hasControlCharacter(branch_) &&
                            exists(c_, "SELECT 1 FROM FILIAL WHERE CDFILIAL = ?", {branch_}) &&
                            exists(c_, "SELECT 1 FROM OPERADOR WHERE CDOPERADOR = ?", {q_.buyer}) &&
                            q_.validFrom <= q_.validTo && !q_.items.empty();
    if (!headerGood) return {notAQuotation(supplier, region)};
    if (std::vector<ErrorRow> inexact = inexactItems(*supplier, region); !inexact.empty()) return inexact;

    std::vector<ErrorRow> found;
    if (!exists(c_, "SELECT 1 FROM REGIAOFORN WHERE CDFORNECED = ? AND CDREGIAO = ?", {supplier->code, q_.region})) {
      ErrorRow row;
      row.supplierId = supplier->registration;
      row.supplierName = supplier->tradeName;
      row.marks = "X0100";
      row.region = q_.region;
      found.push_back(std::move(row));
    }

    const ProductList products = productList();
    const std::unordered_set<std::string> qualified = qualifiedProducts(supplier->code, products);
    const std::unordered_set<std::string> brands = productBrands(products);
    bool anyItemFree = false;
    for (const QuotationItem& item : q_.items) {
      const bool zeroPrice = !item.priceAboveZero;
      const bool notQualified = !qualified.count(item.product);
      const bool noBrand = !brands.count(productBrandKey(item.product, item.brand));
      if (!zeroPrice && !notQualified && !noBrand) {
        anyItemFree = true;
        continue;
      }
      ErrorRow row;
      row.product = item.product;
      row.productName = item.productName;
      row.brand = item.brand;
      row.brandName = item.brandName;
      row.supplierId = supplier->registration;
      row.supplierName = supplier->tradeName;
      row.marks = std::string("X") + (zeroPrice ? '1' : '0') + '0' + (notQualified ? '1' : '0') + (noBrand ? '1' : '0');
      row.region = q_.region;
      found.push_back(std::move(row));
    }
    if (!anyItemFree) found.push_back(notAQuotation(supplier, region));
    return found;
  }

  // Empty until rows() has found the supplier. The reference points into this Checker, which
  // therefore has to live as long as the Store that receives it.
  const std::string& supplierCode() const { return supplierCode_; }

  /// Why the text was refused, for the log: the items the database could not hold exactly.
  const std::string& problem() const { return problem_; }

 private:
  // Items whose price or quantity this database cannot hold exactly: more integer digits than
  // its column keeps (both engines), or, on SQLite, more significant digits than a REAL keeps.
  // Such a value would be refused by the database or stored altered: the text is no quotation
  // this database can hold. One row "E" for each, naming its product and saying why.
  std::vector<ErrorRow> inexactItems(const Supplier& supplier, const std::optional<std::string>& region) {
    const bool sqlite = c_.dialect() == db::Dialect::Sqlite;
    std::vector<ErrorRow> rows;
    for (size_t i = 0; i < q_.items.size(); ++i) {
      const QuotationItem& item = q_.items[i];
      const bool tooManyDigits =
          sqlite && (item.priceDigits > kSqliteExactDigits || item.quantityDigits > kSqliteExactDigits);
      if (item.fits && !tooManyDigits) continue;
      ErrorRow row = notAQuotation(supplier, region);
      row.product = item.product;
      row.productName = item.productName;
      row.brand = item.brand;
      row.brandName = item.brandName;
      const std::string where =
          "item " + std::to_string(i + 1) + " (product " + item.product + ", brand " + item.brand + ")";
      if (!item.fits) {
        row.reason = usertexts::text("servicoImportacao.algarismosInteiros",
                                     {item.product, std::to_string(kPriceIntegerDigits)});
        note(where + ": the price or the quantity has more integer digits than its column holds");
      } else {
        row.reason = usertexts::text("servicoImportacao.algarismosSignificativos",
                                     {item.product, std::to_string(kSqliteExactDigits)});
        note(where + ": the price or the quantity has more than " + std::to_string(kSqliteExactDigits) +
             " significant digits, which SQLite would not keep exactly");
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void note(const std::string& text) { problem_ += (problem_.empty() ? "" : "; ") + text; }

  std::optional<Supplier> findSupplier() {
    Rows rows =
        c_.query("SELECT CDFORNECED, NRINSJURFORN, NMFANTFORN FROM FORNECEDOR WHERE CDFORNECED = ?", {q_.supplier});
    if (rows.empty()) return std::nullopt;
    // Keeps the code as the database returned it, not as the quotation spelled it; the later
    // queries and the stored key use this form.
    supplierCode_ = rows[0][0].value_or("");
    return Supplier{supplierCode_, rows[0][1].value_or(""), rows[0][2].value_or("")};
  }

  // The quotation's distinct products as one parameter, for checks that join the registers
  // once whatever the number of items: a JSON array (SQLite's json_each) or an array literal
  // (PostgreSQL's unnest). A code holding a NUL byte is left out: no register holds one
  // (PostgreSQL's texts cannot), and SQLite would cut it short there.
  struct ProductList {
    Value parameter;
    bool empty = true;
  };
  ProductList productList() const {
    std::unordered_set<std::string_view> seen;
    const bool pg = c_.dialect() == db::Dialect::Postgres;
    std::string text = pg ? "{" : "[";
    for (const QuotationItem& item : q_.items) {
      const std::string& code = item.product;
      if (code.find('\0') != std::string::npos || !seen.insert(code).second) continue;
      if (seen.size() > 1) text += ',';
      if (pg) {
        appendArrayElement(text, code);
      } else {
        appendJsonString(text, code);
      }
    }
    text += pg ? "}" : "]";
    return {std::move(text), seen.empty()};
  }

  // An element of a PostgreSQL array literal: quoted, its quotes and backslashes escaped.
  static void appendArrayElement(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    out += '"';
  }

  // The list's products as the rows of a table, joined to `table` on its CDARVPROD.
  std::string joinedToList(const std::string& columns, const std::string& table) const {
    if (c_.dialect() == db::Dialect::Postgres)
      return "SELECT " + columns + " FROM unnest(?::varchar[]) AS k (CODE) JOIN " + table +
             " r ON r.CDARVPROD = k.CODE";
    // CROSS JOIN keeps the list outside: one look-up of the key per product.
    return "SELECT " + columns + " FROM json_each(?) AS k CROSS JOIN " + table + " r ON r.CDARVPROD = k.value";
  }

  std::unordered_set<std::string> qualifiedProducts(const std::string& supplier, const ProductList& products) {
    std::unordered_set<std::string> qualified;
    if (products.empty) return qualified;
    c_.readRows(joinedToList("r.CDARVPROD", "PRODFORN") + " AND r.CDFORNECED = ?", {products.parameter, supplier},
                [&](std::span<const db::ValueView> row) { qualified.emplace(row[0].value_or("")); });
    return qualified;
  }

  // Pairs of product and brand, as productBrandKey gives them.
  std::unordered_set<std::string> productBrands(const ProductList& products) {
    std::unordered_set<std::string> pairs;
    if (products.empty) return pairs;
    c_.readRows(joinedToList("r.CDARVPROD, r.CDMARCA", "PRODMARCA"), {products.parameter},
                [&](std::span<const db::ValueView> row) {
                  pairs.insert(productBrandKey(row[0].value_or(""), row[1].value_or("")));
                });
    return pairs;
  }

  // One text for a product and a brand that no other pair gives: the product's length first.
  static std::string productBrandKey(std::string_view product, std::string_view brand) {
    std::string key = std::to_string(product.size());
    key += ':';
    key += product;
    key += brand;
    return key;
  }

  Connection& c_;
  const std::string& branch_;
  const Quotation& q_;
  std::string supplierCode_;
  std::string problem_;
};

// Keeps a term that the quotation leaves out distinct from an empty string in the database.
Value optionalText(const std::string& text) { return text.empty() ? Value() : Value(text); }

// The header's own columns, those a version keeps beside the quotation's key.
const char* const kHeaderColumns =
    "IDPLANILHA, DSHASHTEXTO, DTIMPORTACAO, NRITENS, IDTPFRETCOT, CDFORMPGTO, IDTPFORPGTCOT, NRDIAPGFIXCOT, "
    "NRPARCPGTOCOT, IDUTDIAPGTCOT";
// The rows of a quotation and of its versions: the table in force, the versions' table and
// their columns after the number.
struct RowTable {
  const char* inForce;
  const char* versions;
  const char* columns;
};
const RowTable kRowTables[] = {
    {"ITCOTACAOFORN", "ITCOTACAOSUBST", "NRITEM, CDARVPROD, CDMARCA, QTITEM, DTINIVALITEM, DTFINVALITEM, VRUNITARIO"},
    {"PRAZOCOTACAO", "PRAZOCOTACAOSUBST", "NRSEQ, NRDIASPGTO, VRPERCPGTO"},
    {"OBSCOTACAO", "OBSCOTACAOSUBST", "NRSEQ, DSOBSCOT"},
};

// Keeps quotation `number` as it stands, header and rows, as a version replaced at `now`,
// and answers the version's number. Its rows in force are left for the caller to replace.
std::string keepAsVersion(Connection& c, const std::string& number, const std::string& now) {
  const bool pg = c.dialect() == db::Dialect::Postgres;
  Rows kept = c.query(std::string("INSERT INTO COTACAOSUBST (") + (pg ? "NRSUBST, " : "") + "NRCOTACAO, " +
                          kHeaderColumns + ", DTSUBSTITUICAO) SELECT " + (pg ? "nextval('SQ_COTACAOSUBST'), " : "") +
                          "NRCOTACAO, " + kHeaderColumns + ", ? FROM COTACAOFORN WHERE NRCOTACAO = ? RETURNING NRSUBST",
                      {now, number});
  const std::string version = kept.at(0).at(0).value_or("");
  for (const RowTable& table : kRowTables)
    c.query(std::string("INSERT INTO ") + table.versions + " (NRSUBST, " + table.columns +
                ") SELECT CAST(? AS INTEGER), " + table.columns + " FROM " + table.inForce + " WHERE NRCOTACAO = ?",
            {version, number});
  return version;
}

void deleteRowsInForce(Connection& c, const std::string& number) {
  for (const RowTable& table : kRowTables)
    c.query(std::string("DELETE FROM ") + table.inForce + " WHERE NRCOTACAO = ?", {number});
}

// Deliberately not a db::Error: it passes through the retries in check and importQuotation, so an
// abandoned import is not tried again.
struct Abandoned {};

class Store {
 public:
  Store(Connection& c, const std::string& branch, const std::string& supplier, const Quotation& q,
        const std::string& flag, const std::string& hash, const std::function<bool()>& stillWanted)
      : c_(c), branch_(branch), supplier_(supplier), q_(q), flag_(flag), hash_(hash), stillWanted_(stillWanted) {}

  ImportOutcome::Stored run() {
    db::Transaction transaction(c_);
    const std::string key =
        "CDFILIAL = ? AND CDFORNECED = ? AND CDREGIAO = ? AND CDOPERADOR = ? AND DTINIVALCOT = ? AND DTFINVALCOT = ?";
    const std::vector<Value> keyValues{branch_, supplier_, q_.region, q_.buyer, q_.validFrom, q_.validTo};
    // On PostgreSQL the row lock makes a second import of the same quotation wait for the
    // first one; SQLite has one writer at a time anyway.
    const std::string lock = c_.dialect() == db::Dialect::Postgres ? " FOR UPDATE" : "";
    Rows earlier =
        c_.query("SELECT NRCOTACAO, DSHASHTEXTO, DTIMPORTACAO FROM COTACAOFORN WHERE " + key + lock, keyValues);
    ImportOutcome::Stored stored = ImportOutcome::Stored::New;
    std::string number;
    const std::string now = nowUtc();
    importedAt_ = now;
    const std::vector<Value> header{flag_,
                                    hash_,
                                    now,
                                    std::to_string(q_.items.size()),
                                    optionalText(q_.freightType),
                                    optionalText(q_.paymentForm),
                                    optionalText(q_.paymentKind),
                                    optionalText(q_.fixedDay),
                                    optionalText(q_.instalments),
                                    optionalText(q_.dayIndicator)};
    if (!earlier.empty()) {
      number = earlier[0][0].value_or("");
      number_ = number;
      importedAt_ = earlier[0][2].value_or("");
      if (earlier[0][1] == hash_) {
        transaction.commit();
        return ImportOutcome::Stored::Unchanged;
      }
      stored = ImportOutcome::Stored::Replaced;
      // The text replaced is kept, whole, as a version of the quotation.
      version_ = keepAsVersion(c_, number, now);
      deleteRowsInForce(c_, number);
      std::vector<Value> params = header;
      params.emplace_back(number);
      c_.query(
          "UPDATE COTACAOFORN SET IDPLANILHA = ?, DSHASHTEXTO = ?, DTIMPORTACAO = ?, NRITENS = ?, "
          "IDTPFRETCOT = ?, CDFORMPGTO = ?, IDTPFORPGTCOT = ?, NRDIAPGFIXCOT = ?, NRPARCPGTOCOT = ?, "
          "IDUTDIAPGTCOT = ? WHERE NRCOTACAO = ?",
          params);
    } else {
      std::vector<Value> params = keyValues;
      params.insert(params.end(), header.begin(), header.end());
      const bool pg = c_.dialect() == db::Dialect::Postgres;
      Rows inserted =
          c_.query(std::string("INSERT INTO COTACAOFORN (") + (pg ? "NRCOTACAO, " : "") +
                       "CDFILIAL, CDFORNECED, CDREGIAO, CDOPERADOR, DTINIVALCOT, DTFINVALCOT, IDPLANILHA, DSHASHTEXTO, "
                       "DTIMPORTACAO, NRITENS, IDTPFRETCOT, CDFORMPGTO, IDTPFORPGTCOT, NRDIAPGFIXCOT, NRPARCPGTOCOT, "
                       "IDUTDIAPGTCOT) VALUES (" +
                       (pg ? "nextval('SQ_COTACAOFORN'), " : "") + placeholders(16) + ") RETURNING NRCOTACAO",
                   params);
      number = inserted.at(0).at(0).value_or("");
      number_ = number;
    }
    insertItems(number);
    insertTerms(number);
    insertNotes(number);
    // A client that gave up waiting (its connection closed) was told that the import failed:
    // what it sent is not kept.
    if (stillWanted_ && !stillWanted_()) throw Abandoned();
    transaction.commit();
    return stored;
  }

  /// After run: the quotation's number, the time of import the outcome speaks of (this
  /// import's, the replaced text's, or the same text's earlier one) and the version kept.
  const std::string& number() const { return number_; }
  const std::string& importedAt() const { return importedAt_; }
  const std::string& version() const { return version_; }

 private:
  // Set-based: one COPY (PostgreSQL) or one prepared statement (SQLite) per table, whatever
  // the number of lines.
  void insertItems(const std::string& number) {
    // The positions in `values` follow the column list, so the two must change together. NRITEM is
    // the item's place in the quotation, counted from 1.
    c_.insertRows(
        "ITCOTACAOFORN",
        {"NRCOTACAO", "NRITEM", "CDARVPROD", "CDMARCA", "QTITEM", "DTINIVALITEM", "DTFINVALITEM", "VRUNITARIO"},
        q_.items.size(), [&](size_t i, std::vector<std::string>& values) {
          const QuotationItem& item = q_.items[i];
          values[0] = number;
          values[1] = std::to_string(i + 1);
          values[2] = item.product;
          values[3] = item.brand;
          values[4] = item.quantity;
          values[5] = item.validFrom;
          values[6] = item.validTo;
          values[7] = item.price;
        });
  }

  void insertTerms(const std::string& number) {
    // Checker does not look at the terms, so their number may be 0. NRSEQ keeps their order from
    // the quotation, from 1.
    c_.insertRows("PRAZOCOTACAO", {"NRCOTACAO", "NRSEQ", "NRDIASPGTO", "VRPERCPGTO"}, q_.terms.size(),
                  [&](size_t i, std::vector<std::string>& values) {
                    values[0] = number;
                    values[1] = std::to_string(i + 1);
                    values[2] = q_.terms[i].days;
                    values[3] = q_.terms[i].percentage;
                  });
  }

  // A row per note line, NRSEQ numbering them in the file's order.
  void insertNotes(const std::string& number) {
    c_.insertRows("OBSCOTACAO", {"NRCOTACAO", "NRSEQ", "DSOBSCOT"}, q_.notes.size(),
                  [&](size_t i, std::vector<std::string>& values) {
                    values[0] = number;
                    values[1] = std::to_string(i + 1);
                    values[2].clear();
                    cp1252::appendDecoded(values[2], q_.notes[i]);
                  });
  }

  Connection& c_;
  const std::string& branch_;
  const std::string& supplier_;
  const Quotation& q_;
  const std::string& flag_;
  const std::string& hash_;
  const std::function<bool()>& stillWanted_;
  std::string number_, importedAt_, version_;
};

// A refusal of RestaurarCotacao: %1 the quotation's number, %2 the replaced version's.
std::string withNumbers(std::string_view key, const std::string& number, const std::string& version) {
  return usertexts::text(key, {number, version});
}

bool isNumber(const std::string& text) {
  return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Puts a kept version back in force, in one transaction: the text in force is kept as a
// version first, the version's header and rows take its place under the same number, and the
// version's own rows go. The version keeps the time it was imported.
class Restore {
 public:
  Restore(Connection& c, const std::string& number, const std::string& version)
      : c_(c), number_(number), version_(version) {}

  RestoreOutcome run() {
    db::Transaction transaction(c_);
    const std::string lock = c_.dialect() == db::Dialect::Postgres ? " FOR UPDATE" : "";
    if (c_.query("SELECT NRCOTACAO FROM COTACAOFORN WHERE NRCOTACAO = ?" + lock, {number_}).empty())
      throw ServiceError(withNumbers("servicoImportacao.cotacaoNaoExiste", number_, version_),
                         "no quotation " + number_);
    Rows header =
        c_.query(std::string("SELECT ") + kHeaderColumns + " FROM COTACAOSUBST WHERE NRSUBST = ? AND NRCOTACAO = ?",
                 {version_, number_});
    if (header.empty())
      throw ServiceError(withNumbers("servicoImportacao.substituidaNaoGuardada", number_, version_),
                         "no version " + version_ + " of quotation " + number_);
    RestoreOutcome outcome;
    outcome.importedAt = header[0][2].value_or("");
    outcome.kept = keepAsVersion(c_, number_, nowUtc());
    deleteRowsInForce(c_, number_);
    std::vector<Value> values;
    for (const auto& cell : header[0]) values.push_back(cell ? Value(*cell) : Value());
    values.emplace_back(number_);
    c_.query(
        "UPDATE COTACAOFORN SET IDPLANILHA = ?, DSHASHTEXTO = ?, DTIMPORTACAO = ?, NRITENS = ?, "
        "IDTPFRETCOT = ?, CDFORMPGTO = ?, IDTPFORPGTCOT = ?, NRDIAPGFIXCOT = ?, NRPARCPGTOCOT = ?, "
        "IDUTDIAPGTCOT = ? WHERE NRCOTACAO = ?",
        values);
    for (const RowTable& table : kRowTables) {
      c_.query(std::string("INSERT INTO ") + table.inForce + " (NRCOTACAO, " + table.columns +
                   ") SELECT CAST(? AS INTEGER), " + table.columns + " FROM " + table.versions + " WHERE NRSUBST = ?",
               {number_, version_});
      c_.query(std::string("DELETE FROM ") + table.versions + " WHERE NRSUBST = ?", {version_});
    }
    c_.query("DELETE FROM COTACAOSUBST WHERE NRSUBST = ?", {version_});
    transaction.commit();
    return outcome;
  }

 private:
  Connection& c_;
  const std::string& number_;
  const std::string& version_;
};

}  // namespace

RestoreOutcome ImportService::restoreQuotation(const std::string& number, const std::string& version) {
  if (!isNumber(number) || !isNumber(version))
    throw ServiceError(withNumbers("servicoImportacao.substituidaNaoGuardada", number, version),
                       "a number that does not read");
  RestoreOutcome outcome;
  onConnection([&](Connection& connection) {
    for (int attempt = 1;; ++attempt) {
      try {
        outcome = Restore(connection, number, version).run();
        return;
      } catch (const db::Error& error) {
        // Two restores or a restore and an import at once: the loser starts over and finds
        // what the other left.
        const bool again = error.kind() == db::Error::Kind::UniqueViolation ||
                           (error.kind() == db::Error::Kind::Conflict && connection.dialect() == db::Dialect::Postgres);
        if (!again || attempt == kAttempts) throw;
      }
    }
  });
  return outcome;
}

ImportOutcome ImportService::checkQuotation(const std::string& centralBranch, std::string_view text,
                                            const std::string& flag) {
  if (flag != "S" && flag != "N")
    throw ServiceError(usertexts::text("servicoImportacao.indicadorPlanilha"), "spreadsheet flag is neither S nor N");
  ImportOutcome outcome;
  outcome.flag = flag;
  const std::string bytes = cp1252::encode(text);
  const QuotationReading reading = readQuotation(bytes);
  if (!reading.quotation) {
    outcome.rows.push_back(notAQuotation(std::nullopt, std::nullopt));
    if (!reading.reason.empty()) outcome.rows.back().reason = reading.reason;
    return outcome;
  }
  onConnection([&](Connection& connection) {
    Checker checker(connection, centralBranch, *reading.quotation);
    outcome.rows = checker.rows();
    outcome.problem = checker.problem();
  });
  return outcome;
}

ImportOutcome ImportService::importQuotation(const std::string& centralBranch, std::string_view text,
                                             const std::string& flag) {
  if (flag != "S" && flag != "N")
    throw ServiceError(usertexts::text("servicoImportacao.indicadorPlanilha"), "spreadsheet flag is neither S nor N");
  ImportOutcome outcome;
  outcome.flag = flag;

  const std::string bytes = cp1252::encode(text);
  const QuotationReading reading = readQuotation(bytes);
  if (!reading.quotation) {
    outcome.problem = reading.refusal;
    outcome.rows.push_back(notAQuotation(std::nullopt, std::nullopt));
    if (!reading.reason.empty()) outcome.rows.back().reason = reading.reason;
    return outcome;
  }
  try {
    const std::string started = nowUtc();
    int runs = 0;
    onConnection([&](Connection& connection) {
      ++runs;
      check(connection, centralBranch, *reading.quotation, flag, bytes, outcome);
    });
    // Run again after a lost connection, the import finds its own commit as the same text,
    // stored since the call began: that is this call's import, not an earlier one.
    if (runs > 1 && outcome.stored == ImportOutcome::Stored::Unchanged && outcome.importedAt >= started)
      outcome.stored = ImportOutcome::Stored::New;
    return outcome;
  } catch (const Abandoned&) {
    throw ServiceError(usertexts::text("servicoImportacao.clienteDesistiu"),
                       "the client closed its connection before the commit: nothing was stored");
  }
}

void ImportService::onConnection(const std::function<void(db::Connection&)>& work) {
  try {
    db::runReconnecting(pool_, db::retryBudget(pool_), work);
  } catch (const db::Error& error) {
    // CommitUnknown: the connection went during the commit and the database did not answer
    // again in time, so the quotation may be stored. Sent again, a stored text is found by its
    // hash and kept once.
    const char* key = error.kind() == db::Error::Kind::CommitUnknown    ? "servicoImportacao.gravacaoIncerta"
                      : error.kind() == db::Error::Kind::ConnectionLost ? "servicoImportacao.bancoForaDoAr"
                                                                        : "servicoImportacao.bancoInacessivel";
    throw ServiceError(usertexts::text(key), error.what());
  }
}

void ImportService::check(Connection& connection, const std::string& centralBranch, const Quotation& quotation,
                          const std::string& flag, const std::string& bytes, ImportOutcome& outcome) const {
  Checker checker(connection, centralBranch, quotation);
  outcome.rows = checker.rows();
  outcome.problem = checker.problem();
  if (!outcome.rows.empty()) return;

  const std::string hash = sha256Hex(bytes);
  for (int attempt = 1;; ++attempt) {
    try {
      Store store(connection, centralBranch, checker.supplierCode(), quotation, flag, hash, stillWanted_);
      outcome.stored = store.run();
      outcome.number = store.number();
      outcome.importedAt = store.importedAt();
      outcome.version = store.version();
      return;
    } catch (const db::Error& error) {
      // Two imports of one quotation at once: the one that lost starts over and then
      // finds the other's rows. A busy SQLite has made the writer wait its whole busy
      // timeout already: once is the wait that the setting promises.
      const bool conflict = error.kind() == db::Error::Kind::Conflict && connection.dialect() == db::Dialect::Postgres;
      const bool again = error.kind() == db::Error::Kind::UniqueViolation || conflict;
      if (!again || attempt == kAttempts) throw;
    }
  }
}

}  // namespace appserver
