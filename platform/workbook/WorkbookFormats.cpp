#include "platform/workbook/WorkbookFormats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/text/UserTextTable.h"

namespace workbook {
namespace {

constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kCompoundFileSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

// An OpenDocument package begins with its "mimetype" entry, stored, so that its type stands
// at a fixed place: the entry's name at byte 30, its content right after.
bool isOpenDocumentSpreadsheet(std::string_view head) {
  return head.starts_with(kZipSignature) && head.size() >= 38 && head.substr(30, 8) == "mimetype" &&
         head.substr(38).starts_with("application/vnd.oasis.opendocument.spreadsheet");
}

bool isOtherZip(std::string_view head) { return head.starts_with(kZipSignature) && !isOpenDocumentSpreadsheet(head); }

bool isCompoundFile(std::string_view head) { return head.starts_with(kCompoundFileSignature); }

// The last n characters of a UTF-8 text, its ASCII letters upper-cased.
std::string lastCharactersUpper(std::string_view text, int n) {
  std::size_t start = text.size();
  for (int counted = 0; start > 0 && counted < n;) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++counted;  // not a continuation byte
  }
  std::string out(text.substr(start));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// In the order the content tests are tried: the .ods test before the one that takes any zip.
const ContainerReader kReaders[] = {
    {ReaderKind::Ods, isOpenDocumentSpreadsheet, openOdsFile, openOdsMemory},
    {ReaderKind::Xlsx, isOtherZip, openXlsxFile, openXlsxMemory},
    {ReaderKind::Xls, isCompoundFile, openXlsFile, openXlsMemory},
};

// Excel's names end in ".xls" or ".xls" and one more character (.xlsx, .xlsm, .xlsb); its
// content decides between its two readers.
constexpr WorkbookFormat kWorkbookFormats[] = {
    {"Excel", "*.xls*", 5, ".XLS", ".XLSX", std::nullopt},
    {"OpenDocument", "*.ods", 4, ".ODS", "", ReaderKind::Ods},
};

}  // namespace

std::span<const WorkbookFormat> workbookFormats() { return kWorkbookFormats; }

const WorkbookFormat* formatOfName(std::string_view name) {
  for (const WorkbookFormat& format : workbookFormats())
    if (lastCharactersUpper(name, format.nameWindow).find(format.nameMark) != std::string::npos) return &format;
  return nullptr;
}

std::size_t renamedCharacters(std::string_view name) {
  const WorkbookFormat* format = formatOfName(name);
  if (format && !format->longExtension.empty() &&
      lastCharactersUpper(name, static_cast<int>(format->longExtension.size())) == format->longExtension)
    return format->longExtension.size() - 1;
  return 3;
}

const ContainerReader& readerOf(ReaderKind kind) {
  for (const ContainerReader& reader : kReaders)
    if (reader.kind == kind) return reader;
  return kReaders[0];
}

std::optional<ReaderKind> readerOfContent(std::string_view head) {
  for (const ContainerReader& reader : kReaders)
    if (reader.holds(head)) return reader.kind;
  return std::nullopt;
}

std::string headOfFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  char bytes[kHeadBytes];
  std::size_t size = 0;
  while (size < sizeof bytes) {
    const ssize_t n = ::read(fd, bytes + size, sizeof bytes - size);
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return std::string(bytes, size);
}

std::unique_ptr<Workbook> openWorkbookFile(const std::string& path, ReaderKind otherwise) {
  // A pipe or a device would be read without end, or wait for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw Error(usertexts::text("pastaTrabalho.naoArquivoComum"));
  return readerOf(readerOfContent(headOfFile(path)).value_or(otherwise)).openFile(path);
}

std::unique_ptr<Workbook> openWorkbookMemory(std::string bytes, ReaderKind otherwise) {
  const ReaderKind kind = readerOfContent(std::string_view(bytes).substr(0, kHeadBytes)).value_or(otherwise);
  return readerOf(kind).openMemory(std::move(bytes));
}

}  // namespace workbook
