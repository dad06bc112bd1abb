#pragma once
// Helpers of the .xlsx reader's tests: zip packages built in the test with libzip, a
// temporary folder, and a text form of a sheet's rows that a table can state.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/xlsx/Limits.h"

namespace xlsxtest {

/// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(std::string_view name) const { return path_ / std::string(name); }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

struct Part {
  Part(std::string partName, std::string partData, bool deflated = true)
      : name(std::move(partName)), data(std::move(partData)), deflate(deflated) {}
  std::string name;
  std::string data;
  bool deflate = true;
  int method = -1;       // a ZIP_CM_ method instead of deflate or store
  std::string password;  // encrypts the entry (AES-256) when not empty
};

/// A zip archive of the parts, in order, made by libzip.
std::string zipBytes(const std::vector<Part>& parts);
/// The parts of a zip archive (names and inflated data), read by libzip.
std::vector<Part> unzip(const std::string& bytes);
/// A copy of the archive with one part's data replaced (or added).
std::string replacePart(const std::string& bytes, std::string_view name, std::string data);

/// The parts of a workbook with one sheet "Sheet1" holding `sheetData` (the inside of
/// <sheetData>), and shared strings / styles when not empty.
struct Package {
  Package(std::string data, std::string strings = {}, std::string styleSheet = {}, bool system1904 = false,
          bool deflated = true, std::string before = {})
      : sheetData(std::move(data)),
        sharedStrings(std::move(strings)),
        styles(std::move(styleSheet)),
        date1904(system1904),
        deflate(deflated),
        beforeSheetData(std::move(before)) {}
  std::string sheetData;
  std::string sharedStrings;  // the inside of <sst>
  std::string styles;         // the inside of <styleSheet>
  bool date1904 = false;
  bool deflate = true;
  std::string beforeSheetData;  // elements of the worksheet before <sheetData>
};
std::vector<Part> packageParts(const Package& package);
std::string packageBytes(const Package& package);

/// A cell as a short text: "" for Empty, "N 1.5", "D 44197" (a number in a date format),
/// "T text", "B 1", "E #N/A".
std::string show(const workbook::Cell& cell);
/// Every row of a sheet: "<row index>: cell | cell | ...".
std::vector<std::string> dump(workbook::SheetReader& sheet);
std::vector<std::string> dump(workbook::Workbook& book, std::string_view sheet = "Sheet1");

/// The what() of the workbook::Error that reading everything of the workbook raises,
/// or "" when it reads without one.
std::string errorOf(const std::string& bytes);
/// The same with the reader's limits set by the test.
std::string errorOf(const std::string& bytes, const workbook::xlsx::Limits& limits);

}  // namespace xlsxtest
