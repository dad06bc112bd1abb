// The compound-file container: what is not one, what is encrypted, and hostile sector
// chains and directories built from bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/platform/workbook/xls/BiffBuilder.h"
#include "tests/platform/workbook/xls/ReadHelpers.h"

using namespace xlstest;

namespace {

// These constants hold the complete result of a failed read, prefix included, and are compared
// exactly. A change to the wording of an error has to be repeated here.
const std::string kNotXls = "error: Arquivo não é uma pasta de trabalho .xls válida.";
const std::string kPassword = "error: A pasta de trabalho está protegida por senha.";
const std::string kChain = "error: Pasta de trabalho danificada: cadeia de setores em laço ou fora do arquivo.";
const std::string kDirectory = "error: Pasta de trabalho danificada: diretório interno inválido.";
const std::string kTruncated = "error: Pasta de trabalho danificada: arquivo truncado.";

/// A good workbook with a stream of several sectors, changed by damage.
std::string damagedFile(const std::function<void(CompoundLayout&)>& before,
                        const std::function<void(const CompoundLayout&, std::string&)>& after = {}) {
  // The 800 NUMBER records take 18 bytes each, so the stream is 14,466 bytes long and fills 29
  // sectors. With one FAT sector and one directory sector ahead of it, it starts at sector 2,
  // which leaves room for the patches at start + 2, + 3 and + 5.
  std::string cells;
  for (std::uint16_t r = 0; r < 800; ++r) cells += number(r, 0, r);
  CompoundLayout layout;
  layout.streams.push_back({"Workbook", oneSheet(cells)});
  // Damage to the layout goes in before the build, and damage to finished bytes goes in after it.
  // The second step also receives the layout, because build() has by then recorded where the
  // directory landed.
  before(layout);
  std::string bytes = layout.build();
  if (after) after(layout, bytes);
  return bytes;
}

/// A directory whose entries below the root form one chain of right siblings.
std::string deepDirectory(int depth) {
  CompoundLayout layout;
  layout.streams.push_back({"Workbook", oneSheet(number(0, 0, 1))});
  // CompoundLayout links each entry to the next as its right sibling, so the number of streams
  // sets the depth of the chain. The workbook's own entry comes on top of the count given.
  for (int i = 0; i < depth; ++i) layout.streams.push_back({"S" + std::to_string(i), ""});
  return layout.build();
}

}  // namespace

TEST(XlsContainer, RefusesWhatIsNoWorkbook) {
  CompoundLayout other;
  other.streams.push_back({"Outro", "dados"});
  CompoundLayout encrypted;
  // The two stream names are what identifies an encrypted .xlsx; their contents are filler. The
  // expected answer is the password message, not the general refusal.
  encrypted.streams.push_back({"EncryptionInfo", std::string(200, '\x04')});
  encrypted.streams.push_back({"EncryptedPackage", std::string(5000, '\x55')});
  const struct {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"empty", "", kNotXls},
      {"text", "Attachment: this is not a workbook but a short text file of 68 bytes", kNotXls},
      {"zip", std::string("PK\x03\x04", 4) + std::string(600, '\0'), kNotXls},
      {"signature and nothing else", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), kNotXls},
      {"compound file without a workbook stream", other.build(), kNotXls},
      {"encrypted .xlsx", encrypted.build(), kPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readWhole(c.bytes), std::vector<std::string>{c.expected});
  }
}

TEST(XlsContainer, HostileSectorChainsAndDirectories) {
  // Sector chains, the directory tree and missing bytes each have their own message. A link to
  // sector 100000 is a chain error, while a file cut short or a stream size beyond the file counts
  // as truncated. In a directory entry, the left sibling is at byte 68, the right one at 72 and
  // the child at 76, which is where the putU32 cases write.
  const struct {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"stream chain loops back", damagedFile([](CompoundLayout& s) {
         // This first build only fills streamStart, which the patch needs; damagedFile builds
         // again with the patch in place. A patch changes FAT entries but moves no sector, so the
         // numbers stay valid.
         s.build();
         // With the stream at sector 2, sector 7 now leads back to 4, and 4 to 7 repeat without
         // end.
         s.fatPatch[s.streamStart[0] + 5] = s.streamStart[0] + 2;
       }),
       kChain},
      {"stream chain points at itself", damagedFile([](CompoundLayout& s) {
         s.build();
         s.fatPatch[s.streamStart[0]] = s.streamStart[0];
       }),
       kChain},
      {"stream chain leaves the file", damagedFile([](CompoundLayout& s) {
         s.build();
         s.fatPatch[s.streamStart[0] + 3] = 100000;
       }),
       kChain},
      {"stream chain ends before the stream does", damagedFile([](CompoundLayout& s) {
         s.build();
         // The chain stops after four sectors, 2,048 bytes, while the directory still gives the
         // full size.
         s.fatPatch[s.streamStart[0] + 3] = kEndOfChain;
       }),
       kChain},
      {"stream longer than the file", damagedFile([](CompoundLayout& s) { s.firstStreamSize = 0x7FFFFFF0; }),
       kTruncated},
      {"directory chain loops", damagedFile([](CompoundLayout& s) {
         s.build();
         // The directory fits in one sector, so this replaces its end-of-chain mark with a link to
         // itself.
         s.fatPatch[s.directorySector] = s.directorySector;
       }),
       kChain},
      {"directory starts past the file", damagedFile([](CompoundLayout& s) { s.directoryStart = 50000; }), kChain},
      {"more FAT sectors than the file has", damagedFile([](CompoundLayout& s) { s.fatSectorCount = 0x10000000; }),
       kChain},
      {"an entry is its own sibling",
       damagedFile([](CompoundLayout&) {},
                   [](const CompoundLayout& s, std::string& b) { putU32(b, directoryEntryOffset(s, 1) + 72, 1); }),
       kDirectory},
      {"an entry links back to the root",
       damagedFile([](CompoundLayout&) {},
                   [](const CompoundLayout& s, std::string& b) { putU32(b, directoryEntryOffset(s, 1) + 76, 0); }),
       kDirectory},
      {"the root has a sibling",
       damagedFile([](CompoundLayout&) {},
                   [](const CompoundLayout& s, std::string& b) { putU32(b, directoryEntryOffset(s, 0) + 68, 2); }),
       kDirectory},
      {"directory nested deeper than any writer makes it", deepDirectory(1100), kDirectory},
      {"file cut in the middle of the stream",
       damagedFile([](CompoundLayout&) {}, [](const CompoundLayout&, std::string& b) { b.resize(b.size() / 2); }),
       kTruncated},
      {"file cut inside the directory",
       damagedFile([](CompoundLayout&) {}, [](const CompoundLayout&, std::string& b) { b.resize(1100); }), kTruncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readWhole(c.bytes), std::vector<std::string>{c.expected});
  }
}

TEST(XlsContainer, ReadsADirectoryOfManyEntriesAndTheStreamInChunks) {
  // 300 entries in one chain stay under the depth cap; the stream is far longer than one
  // chunk of the record reader.
  CompoundLayout layout;
  std::string cells;
  // The cells go in column D, leaving A to C empty in each row, and the stream grows to about
  // 360,000 bytes.
  for (std::uint16_t r = 0; r < 20000; ++r) cells += number(r, 3, r);
  layout.streams.push_back({"Workbook", oneSheet(cells)});
  for (int i = 0; i < 300; ++i) layout.streams.push_back({"S" + std::to_string(i), ""});
  auto book = workbook::openXlsMemory(layout.build());
  auto sheet = book->openSheet("Sheet1");
  workbook::Row row;
  std::uint32_t rows = 0;
  while (sheet->next(row)) {
    ASSERT_EQ(row.index, rows);
    // A row's cells are indexed by column from A, so one stored cell in D gives four entries.
    ASSERT_EQ(row.cells.size(), 4u);
    ASSERT_EQ(row.cells[3].number, double(rows));
    ++rows;
  }
  EXPECT_EQ(rows, 20000u);
}

TEST(XlsContainer, ReadsAFileWhoseFatGoesOnInDifatSectors) {
  // About 8 MB: more FAT sectors than the header lists, the rest in a DIFAT sector.
  std::string cells;
  // Each record body is 8,009 bytes, and the whole stream needs 15,651 sectors. That takes 124 FAT
  // sectors: 109 listed in the header and 15 in one DIFAT sector. The letter changes with the row,
  // so a sector read from the wrong place shows up in the text.
  for (std::uint16_t r = 0; r < 1000; ++r) {
    cells += rec(kLabel, cellHead(r, 0, 0) + u16(8000) + u8(0) + std::string(8000, char('a' + r % 26)));
  }
  CompoundLayout layout;
  layout.streams.push_back({"Workbook", oneSheet(cells)});
  const std::string good = layout.build();
  auto book = workbook::openXlsMemory(good);
  auto sheet = book->openSheet("Sheet1");
  workbook::Row row;
  std::uint32_t rows = 0;
  while (sheet->next(row)) {
    ASSERT_EQ(row.cells.at(0).text, std::string(8000, char('a' + rows % 26)));
    ++rows;
  }
  EXPECT_EQ(rows, 1000u);

  // The DIFAT chain points back at itself while the header counts more FAT sectors.
  std::string looping = good;
  const std::uint32_t fatSectors = layout.directorySector - 1;  // one DIFAT sector follows them
  // Offset 0x2C of the header is the FAT sector count. The header and one DIFAT sector can list
  // 109 + 127 = 236 sectors at most, so a count of 424 makes the reader follow the DIFAT chain
  // further.
  putU32(looping, 0x2C, fatSectors + 300);
  // The DIFAT sector comes right after the FAT sectors, so its number equals their count. Its last
  // 4 bytes, at 508, name the next DIFAT sector, which is now itself.
  putU32(looping, 512 + std::size_t(fatSectors) * 512 + 508, fatSectors);
  EXPECT_EQ(readWhole(looping), std::vector<std::string>{kChain});
}

TEST(XlsContainer, OpensFilesFromDisk) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("xls-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "cotação.xls";
  {
    // The inner block closes the stream, so the bytes are on disk before the file is opened for
    // reading.
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = xlsFile(oneSheet(label8(0, 0, u"no disco")));
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  auto book = workbook::openXlsFile(path.string());
  EXPECT_EQ(dumpSheet(*book, "Sheet1"), std::vector<std::string>{"1: A=t:no disco"});
  // A path that does not exist and a path that is a folder must give the same message.
  for (const auto& missing : {folder / "nada.xls", folder}) {
    SCOPED_TRACE(missing.string());
    try {
      workbook::openXlsFile(missing.string());
      // ADD_FAILURE does not return from the test, so the second path is still tried and the
      // folder is still removed.
      ADD_FAILURE() << "opens";
    } catch (const workbook::Error& e) {
      EXPECT_STREQ(e.what(), "Não foi possível abrir o arquivo da pasta de trabalho.");
    }
  }
  std::filesystem::remove_all(folder);
}
