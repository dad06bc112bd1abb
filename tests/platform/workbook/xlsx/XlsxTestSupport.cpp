/*
 * Builds .xlsx archives in memory for the reader's tests and turns what the reader returns into
 * strings a test can compare. A Package becomes a list of Part entries, which zipBytes packs
 * through libzip into one std::string; unzip goes the other way, and replacePart chains the two to
 * swap one entry. On the reading side, dump pulls rows from a sheet until none are left and
 * formats the cells with show, while errorOf walks each sheet the same way and keeps only the
 * error text.
 */
#include "tests/platform/workbook/xlsx/XlsxTestSupport.h"

#include <zip.h>

#include <charconv>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/workbook/xlsx/XlsxWorkbook.h"

namespace xlsxtest {

TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("xlsx-test-" + std::to_string(random()));
    // create_directory returns false when the folder already exists, so a name clash costs one
    // attempt, and the object does not adopt a folder it did not make, which its destructor would
    // wipe.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports a failure without throwing; an exception leaving a destructor
  // would end the test program.
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  // For an empty file this insertion sets failbit on out, yet str() still returns an empty string,
  // so empty input needs no case of its own.
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string zipBytes(const std::vector<Part>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) throw std::runtime_error("zip_source_buffer_create");
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open_from_source");
  // zip_close drops the archive's reference to its source. This extra reference keeps the buffer
  // alive so that the finished bytes can be read from it below, and zip_source_free gives it back.
  zip_source_keep(buffer);
  for (const Part& part : parts) {
    // The last argument, 0, leaves the bytes owned by the caller. libzip reads them in zip_close,
    // so parts must stay alive and unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, part.data.data(), part.data.size(), 0);
    // Without ZIP_FL_OVERWRITE a name already in the archive makes this call fail, so the names in
    // parts must be unique.
    const zip_int64_t index = zip_file_add(archive, part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add " + part.name + ": " + zip_strerror(archive));
    // An explicit method wins over the deflate flag; a negative one, the default of Part, leaves
    // the choice to the flag.
    const zip_int32_t method = part.method >= 0 ? part.method : (part.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE);
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) != 0)
      throw std::runtime_error("zip_set_file_compression");
    if (!part.password.empty() &&
        zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, part.password.c_str()) != 0)
      throw std::runtime_error("zip_file_set_encryption");
  }
  // The entries are compressed, encrypted and written into buffer here, so its size is asked for
  // only afterwards.
  if (zip_close(archive) != 0) throw std::runtime_error(std::string("zip_close: ") + zip_strerror(archive));
  zip_stat_t st;
  zip_source_stat(buffer, &st);
  std::string bytes(st.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

std::vector<Part> unzip(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("not a zip");
  std::vector<Part> parts;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    Part part(st.name, std::string(st.size, '\0'));
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (st.size > 0) zip_fread(file, part.data.data(), st.size);
    zip_fclose(file);
    // Any method but store comes back as deflate, and method stays -1, so packing the parts again
    // can change how an entry is compressed.
    part.deflate = st.comp_method != ZIP_CM_STORE;
    parts.push_back(std::move(part));
  }
  // Closes the archive without writing and releases the source with it; bytes belongs to the
  // caller and is left alone.
  zip_discard(archive);
  zip_error_fini(&error);
  return parts;
}

std::string replacePart(const std::string& bytes, std::string_view name, std::string data) {
  std::vector<Part> parts = unzip(bytes);
  bool found = false;
  for (Part& part : parts)
    if (part.name == name) {
      // Copied rather than moved, because the loop runs on and would give a second match an
      // emptied string.
      part.data = data;
      found = true;
    }
  if (!found) parts.push_back({std::string(name), std::move(data)});
  return zipBytes(parts);
}

std::vector<Part> packageParts(const Package& p) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string workbookRels = declaration +
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"" +
                             rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  // Each id is fixed to its part, so a package with styles but no shared strings has rId1 and
  // rId3. The gap does no harm, since ids only have to be unique.
  if (!p.sharedStrings.empty())
    workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  if (!p.styles.empty())
    workbookRels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
  workbookRels += "</Relationships>";

  std::vector<Part> parts = {
      {"[Content_Types].xml",
       declaration + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>",
       p.deflate},
      {"_rels/.rels",
       declaration +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           rel +
           "/officeDocument\" Target=\"xl/workbook.xml\"/>"
           "</Relationships>",
       p.deflate},
      {"xl/workbook.xml",
       declaration + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\">" +
           (p.date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") +
           "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
       p.deflate},
      {"xl/_rels/workbook.xml.rels", workbookRels, p.deflate},
      {"xl/worksheets/sheet1.xml",
       declaration + "<worksheet xmlns=\"" + main + "\">" + p.beforeSheetData + "<sheetData>" + p.sheetData +
           "</sheetData></worksheet>",
       p.deflate},
  };
  if (!p.sharedStrings.empty())
    parts.push_back(
        {"xl/sharedStrings.xml", declaration + "<sst xmlns=\"" + main + "\">" + p.sharedStrings + "</sst>", p.deflate});
  if (!p.styles.empty())
    parts.push_back(
        {"xl/styles.xml", declaration + "<styleSheet xmlns=\"" + main + "\">" + p.styles + "</styleSheet>", p.deflate});
  return parts;
}

std::string packageBytes(const Package& package) { return zipBytes(packageParts(package)); }

std::string show(const workbook::Cell& cell) {
  auto number = [](double value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double:
    // 12.5 gives "12.5" and 25.0 gives "25". Two numbers with equal text are therefore equal, not
    // merely close.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
  };
  switch (cell.kind) {
    case workbook::Cell::Kind::Empty:
      return "";
    case workbook::Cell::Kind::Number:
      return (cell.dateFormat ? "D " : "N ") + number(cell.number);
    case workbook::Cell::Kind::Text:
      return "T " + std::string(cell.text);
    case workbook::Cell::Kind::Boolean:
      return "B " + number(cell.number);
    case workbook::Cell::Kind::Error:
      return "E " + std::string(cell.text);
  }
  return "?";
}

std::vector<std::string> dump(workbook::SheetReader& sheet) {
  std::vector<std::string> rows;
  workbook::Row row;
  while (sheet.next(row)) {
    std::string line = std::to_string(row.index) + ":";
    // An Empty cell adds nothing between its separators, so row 2 with two empty cells before a 7
    // reads "2:  |  | N 7". A row without cells is just "2:".
    for (std::size_t i = 0; i < row.cells.size(); ++i) line += (i ? " | " : " ") + show(row.cells[i]);
    rows.push_back(line);
  }
  return rows;
}

std::vector<std::string> dump(workbook::Workbook& book, std::string_view sheet) { return dump(*book.openSheet(sheet)); }

std::string errorOf(const std::string& bytes) { return errorOf(bytes, workbook::xlsx::Limits{}); }

std::string errorOf(const std::string& bytes, const workbook::xlsx::Limits& limits) {
  try {
    auto book = workbook::xlsx::openMemory(bytes, limits);
    // The dumped rows are thrown away; the walk lets errors raised only while rows are read reach
    // the catch too. Exceptions of other types pass through and fail the calling test.
    for (const auto& name : book->sheetNames()) dump(*book, name);
  } catch (const workbook::Error& e) {
    return e.what();
  }
  return "";
}

}  // namespace xlsxtest
