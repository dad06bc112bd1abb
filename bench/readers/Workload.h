#pragma once
// The workbooks and the database the benchmark measures with: workbooks of 13 columns like
// a supplier's (every row with its header values, two dates, a product with an accented
// name, a brand and a price; a note every 50th row), and a demo database that knows every
// product of the largest workbook.

#include <string>

namespace bench {

/// Product i of a workbook: the cell "X" + its code, and its code in the database.
std::string productCode(std::size_t i);

/// Writes a supplier workbook of rows data rows (.xlsx, shared strings as Excel writes them).
void writeSupplierXlsx(const std::string& path, std::size_t rows);

/// Saves an .xlsx as .xls (Excel 97-2003) with gnumeric's ssconvert or LibreOffice;
/// false when neither is installed or the conversion failed.
bool convertToXls(const std::string& xlsx, const std::string& xls, const std::string& workDir);

/// Saves an .xlsx as .ods (OpenDocument) with LibreOffice or gnumeric's ssconvert, as a
/// supplier's free office suite saves it; false when neither is installed or it failed.
bool convertToOds(const std::string& xlsx, const std::string& ods, const std::string& workDir);

/// Creates the SQLite database with the demo data and products 0 .. products-1.
void createDatabase(const std::string& path, std::size_t products);

/// A settings file for the headless front end on that database (no application server,
/// Brazilian Portuguese formats).
void writeSettings(const std::string& iniPath, const std::string& databasePath);

}  // namespace bench
