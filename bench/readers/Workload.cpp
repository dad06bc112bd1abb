/*
 * Makes the benchmark's inputs: an .xlsx written with libxlsxwriter, its .xls and .ods copies
 * saved by other installed programs, an SQLite database and the settings that point to it.
 * Workbook rows and database products are both numbered from 0 through productCode, so a workbook
 * finds all its products when the database was given at least as many. Cell contents depend on the
 * row index alone, so the same row count gives the same cells again.
 */
#include "bench/readers/Workload.h"

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/readers/Process.h"
#include "tools/demo/DemoDatabase.h"

namespace bench {

// Seven digits for i below 8,000,000: product 42 is 2000042 here and X2000042 in the workbook.
std::string productCode(std::size_t i) { return std::to_string(2000000 + i); }

void writeSupplierXlsx(const std::string& path, std::size_t rows) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) throw std::runtime_error("cannot create " + path);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  // Excel keeps a date as a plain number (1 March 2024 is 45352); only the cell's number format
  // marks it as a date.
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd/mm/yyyy");
  const char* names[] = {"REGIAO",         "NOME_REGIAO", "VALIDADE_INI",  "VALIDADE_FIN", "COMPRADOR",
                         "NOME_COMPRADOR", "FORNECEDOR",  "PRODUTO",       "NOME_PROD",    "MARCA",
                         "NOME_MARCA",     "VRUN",        "OBS_FORNECEDOR"};
  // The bound must match the 13 names. Row 0 is the header, so data row i lands on sheet row i +
  // 1.
  for (lxw_col_t c = 0; c < 13; ++c) worksheet_write_string(sheet, 0, c, names[c], nullptr);
  const char* brands[][2] = {{"12", "FIXAFORTE"}, {"15", "METALSUL"}, {"20", "VEDATUDO"}, {"31", "BROCAMAX"}};
  const char* kinds[] = {"PARAFUSO SEXTAVADO AÇO INOX", "ARRUELA LISA GALVANIZADA", "PORCA SEXTAVADA LATÃO",
                         "BROCA AÇO RÁPIDO", "FITA VEDA ROSCA PROFISSIONAL"};
  lxw_datetime start{2024, 3, 1, 0, 0, 0};
  lxw_datetime end{2024, 3, 31, 0, 0, 0};
  for (std::size_t i = 0; i < rows; ++i) {
    const auto r = static_cast<lxw_row_t>(i + 1);
    worksheet_write_string(sheet, r, 0, "012", nullptr);
    worksheet_write_string(sheet, r, 1, "GRANDE SÃO PAULO", nullptr);
    worksheet_write_datetime(sheet, r, 2, &start, date);
    worksheet_write_datetime(sheet, r, 3, &end, date);
    worksheet_write_string(sheet, r, 4, "COMPRAS01", nullptr);
    worksheet_write_string(sheet, r, 5, "MARIA SOUZA", nullptr);
    worksheet_write_string(sheet, r, 6, "J12345678000199", nullptr);
    worksheet_write_string(sheet, r, 7, ("X" + productCode(i)).c_str(), nullptr);
    // Kind and brand together repeat every 20 rows; the row number makes each name different, so
    // the names cannot collapse into a few shared strings.
    const std::string name = std::string(kinds[i % 5]) + " Nº " + std::to_string(i + 1);
    worksheet_write_string(sheet, r, 8, name.c_str(), nullptr);
    worksheet_write_string(sheet, r, 9, brands[i % 4][0], nullptr);
    worksheet_write_string(sheet, r, 10, brands[i % 4][1], nullptr);
    // Prices run from 0.25 to 0.25 + 996 * 1.75 = 1743.25 and then start over. Quarters are exact
    // in binary.
    worksheet_write_number(sheet, r, 11, 0.25 + static_cast<double>(i % 997) * 1.75, nullptr);
    // Row i = 49 gets LOTE 1 and i = 99 gets LOTE 2; the other rows have no cell in this column.
    if (i % 50 == 49) {
      const std::string note = "ENTREGA EM 10 DIAS ÚTEIS APÓS O PEDIDO (LOTE " + std::to_string(i / 50 + 1) + ")";
      worksheet_write_string(sheet, r, 12, note.c_str(), nullptr);
    }
  }
  // libxlsxwriter assembles and writes the file only on closing, so a failure to write shows up
  // here.
  if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path);
}

namespace {

// Saves with ssconvert's exporter or LibreOffice's filter, in the order given.
bool saveAs(const std::string& xlsx, const std::string& target, const std::string& workDir, const char* extension,
            const std::string& gnumericExporter, const std::string& officeFilter, bool officeFirst) {
  // Success is judged by the target's existence, so a file from an earlier run must go first.
  std::filesystem::remove(target);
  auto gnumeric = [&] {
    if (!onPath("ssconvert")) return false;
    run({"ssconvert", "-T", gnumericExporter, xlsx, target});
    return std::filesystem::exists(target);
  };
  auto office = [&] {
    if (!onPath("soffice")) return false;
    // LibreOffice takes a folder and names the result after its input, so supplier.xlsx becomes
    // xls-out/supplier.xls, which is then renamed to the target. The profile under workDir keeps
    // this run apart from the user's own.
    const std::filesystem::path out = std::filesystem::path(workDir) / (std::string(extension) + "-out");
    std::filesystem::create_directories(out);
    run({"soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + workDir + "/lo-profile",
         "--convert-to", officeFilter, "--outdir", out.string(), xlsx});
    const std::filesystem::path made = out / (std::filesystem::path(xlsx).stem().string() + "." + extension);
    if (!std::filesystem::exists(made)) return false;
    std::filesystem::rename(made, target);
    return true;
  };
  // The second converter runs only when the first is not installed or left no file.
  return officeFirst ? office() || gnumeric() : gnumeric() || office();
}

}  // namespace

bool convertToXls(const std::string& xlsx, const std::string& xls, const std::string& workDir) {
  return saveAs(xlsx, xls, workDir, "xls", "Gnumeric_Excel:excel_biff8", "xls:MS Excel 97", false);
}

bool convertToOds(const std::string& xlsx, const std::string& ods, const std::string& workDir) {
  return saveAs(xlsx, ods, workDir, "ods", "Gnumeric_OpenCalc:openoffice", "ods", true);
}

void createDatabase(const std::string& path, std::size_t products) {
  // Starts from an empty path; the demo database must be made before the inserts below, which need
  // its PRODUTO table. With products at 0, only the demo data remains.
  std::filesystem::remove(path);
  demo::createDemoDatabase(QString::fromStdString(path));
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  // One transaction for all rows; otherwise SQLite would commit, and wait for the disk, on each
  // insert.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO PRODUTO (CDARVPROD, NMPRODUTO) VALUES (?, ?)", -1, &insert, nullptr);
  for (std::size_t i = 0; i < products; ++i) {
    const std::string code = productCode(i);
    sqlite3_bind_text(insert, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because this temporary string
    // is gone before the step.
    sqlite3_bind_text(insert, 2, ("PRODUTO " + code).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    // A stepped statement must be reset before it can take new bindings.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void writeSettings(const std::string& iniPath, const std::string& databasePath) {
  // Opening truncates an existing file, so the settings always name the database of the latest
  // call.
  std::ofstream ini(iniPath);
  ini << "[database]\ndriver=sqlite\npath=" << databasePath << "\n"
      << "[server]\nhost=127.0.0.1\nport=1\n"
      << "[regional]\ndecimal=\",\"\nthousands=.\ndateSeparator=/\ndateOrder=DMY\n";
}

}  // namespace bench
