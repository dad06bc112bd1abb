// bench_convert_floor WORKBOOK DB OUT: the conversion's floor, the work it cannot avoid, as a
// program of its own that links only the readers, the quotation layout and SQLite, so that its
// whole-process time is the floor's too: Sheet1 read through the reader alone; the look-ups as
// bare prepared statements in one read transaction (the header's once, the product's for every
// row, the brand's once per brand); the quotation's lines built by the layout and written to OUT
// as the conversion writes its file (a new file beside, flushed to the disk, then named). Prints
// the seconds of that work; exits 1 when a look-up found nothing or the file was not written.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "conversion/layout/QuotationLayout.h"
#include "platform/text/Cp1252.h"
#include "platform/workbook/WorkbookFormats.h"

namespace {

std::unique_ptr<workbook::Workbook> openWorkbook(const char* file) {
  return workbook::openWorkbookFile(file, workbook::ReaderKind::Xlsx);
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One prepared statement of the floor; the text of its first column, or nothing.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// Runs with one text parameter; the rows' column `column` texts.
  std::vector<std::string> run(std::string_view parameter, int column = 0) {
    sqlite3_reset(statement_);
    sqlite3_bind_text(statement_, 1, parameter.data(), static_cast<int>(parameter.size()), SQLITE_STATIC);
    std::vector<std::string> rows;
    while (sqlite3_step(statement_) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      rows.emplace_back(text != nullptr ? text : "");
    }
    return rows;
  }
  /// Runs without parameters; the rows' first two columns.
  std::vector<std::pair<std::string, std::string>> pairs() {
    sqlite3_reset(statement_);
    std::vector<std::pair<std::string, std::string>> rows;
    while (sqlite3_step(statement_) == SQLITE_ROW)
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement_, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(statement_, 1)));
    return rows;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// "1.743,25000": the layout's number patterns with the decimal comma and the dot of thousands.
std::string groupedNumber(double value, int decimals) {
  char plain[64];
  std::snprintf(plain, sizeof plain, "%.*f", decimals, value);
  std::string digits(plain);
  const std::size_t point = digits.find('.');
  std::string integer = digits.substr(0, point), out;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) out += '.';
    out += integer[i];
  }
  if (point != std::string::npos) out += ',' + digits.substr(point + 1);
  return out;
}

// A workbook's day number (days since 30 December 1899) as dd/mm/yyyy.
std::string dayText(double serial) {
  // Days from 1970-01-01, then the civil date (H. Hinnant's algorithm).
  long z = static_cast<long>(serial) - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2);
  char text[80];
  std::snprintf(text, sizeof text, "%02ld/%02ld/%04ld", d, m, y);
  return text;
}

std::string cellText(const workbook::Row& row, std::size_t column) {
  return column < row.cells.size() ? std::string(row.cells[column].text) : std::string();
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 4) return 64;
  const char* file = argv[1];
  const char* database = argv[2];
  const char* output = argv[3];
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);  // one read transaction for every look-up
  std::size_t lookups = 0, found = 0;
  std::string text;
  {
    Statement region(db, "SELECT CDREGIAO FROM REGIAO WHERE CDREGIAO = ?");
    Statement buyer(db, "SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?");
    Statement supplier(db, "SELECT CDFORNECED, NMRAZSOCFORN FROM FORNECEDOR WHERE NRINSJURFORN = ?");
    Statement forms(db, "SELECT CDFORMPGTO, NMFORMPGTO FROM FORMPGTO ORDER BY CDFORMPGTO");
    Statement terms(db,
                    "SELECT FORN.IDTPFRETFORN FROM FORNECEDOR FORN LEFT JOIN FORMPGTO FPG ON "
                    "(FPG.CDFORMPGTO = FORN.CDFORMPGTO) WHERE FORN.CDFORNECED = ?");
    Statement days(db, "SELECT NRDIASPGTOFO FROM PRAZOPGTFORN WHERE CDFORNECED = ? ORDER BY NRDIASPGTOFO");
    Statement product(db, "SELECT CDARVPROD FROM PRODUTO WHERE CDARVPROD = ?");
    Statement brand(db, "SELECT NMMARCA FROM MARCA WHERE CDMARCA = ?");
    std::unordered_map<std::string, std::string> brands;  // one look-up per brand

    auto book = openWorkbook(file);
    auto sheet = book->openSheet("Sheet1");
    workbook::Row row;
    sheet->next(row);  // the names
    bool first = true;
    while (sheet->next(row)) {
      if (row.cells.size() < 12) continue;
      if (first) {
        first = false;
        found += !region.run(cellText(row, 0)).empty();
        found += !buyer.run(cellText(row, 4)).empty();
        const std::vector<std::string> code = supplier.run(cellText(row, 6).substr(1));
        found += !code.empty();
        lookups += 3;
        const std::string supplierCode = code.empty() ? std::string() : code.front();
        text += quotation::regionLine(cellText(row, 0), cp1252::encode(cellText(row, 1))) + "\r\n";
        text += quotation::validityLine(dayText(row.cells[2].number), dayText(row.cells[3].number)) + "\r\n";
        text += quotation::buyerLine(cellText(row, 4), cp1252::encode(cellText(row, 5))) + "\r\n";
        text += quotation::supplierLine(supplierCode, supplierCode) + "\r\n" + quotation::separatorLine() + "\r\n";
        for (const auto& [formCode, formName] : forms.pairs())
          text += quotation::paymentFormLine(formCode, formName) + "\r\n";
        text += quotation::freightLine(terms.run(supplierCode).front()) + "\r\n";
        for (const std::string& day : days.run(supplierCode)) text += quotation::termLine(day, "50,00") + "\r\n";
      }
      const std::string key = cellText(row, 7).substr(1);
      const std::vector<std::string> code = product.run(key);
      found += !code.empty();
      ++lookups;
      const std::string brandCode = "000" + cellText(row, 9);
      auto known = brands.find(brandCode);
      if (known == brands.end()) {
        const std::vector<std::string> name = brand.run(brandCode);
        found += !name.empty();
        ++lookups;
        known = brands.emplace(brandCode, name.empty() ? std::string() : name.front()).first;
      }
      const std::string name = cp1252::encode(cellText(row, 8));
      const std::string from = dayText(row.cells[2].number), to = dayText(row.cells[3].number);
      const std::string price = groupedNumber(row.cells[11].number, 5);
      text += quotation::itemLine(
          {code.empty() ? key : code.front(), name, brandCode, known->second, "1,000", from, to, price});
      text += "\r\n";
      if (row.cells.size() > 12 && !row.cells[12].text.empty())
        text += quotation::noteLine(cp1252::encode(cellText(row, 12))) + "\r\n";
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  // Written as the conversion writes: a new file beside, flushed to the disk, then named.
  const std::string temporary = std::string(output) + ".floor-tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), output) != 0) return 1;
  std::printf("%.6f\n", since(start));
  std::fprintf(stderr, "%zu look-ups, %zu found, %zu bytes\n", lookups, found, text.size());
  return found == lookups ? 0 : 1;
} catch (const std::exception& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return 1;
}
