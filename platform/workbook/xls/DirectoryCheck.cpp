/*
 * Checks the directory of a compound file with its own small parser, before a library walks it.
 * Container reads the header and the list of FAT sectors, then follows the FAT to find the sectors
 * that hold the directory. checkCompoundFileDirectory maps entry ids onto those sectors and walks
 * the tree with an explicit stack, reading one entry at a time. Sector ids are compared with the
 * sector count before they are used, and loops are cut off by counting or marking.
 */
#include "platform/workbook/xls/DirectoryCheck.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Larger ids are markers rather than sectors, and the chain loops stop at them.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kEntrySize = 128;

std::uint32_t u32At(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

class Container {
 public:
  Container(const ReadAt& readAt, std::uint64_t fileSize) : readAt_(readAt) {
    std::array<std::uint8_t, 512> header{};
    if (fileSize < header.size() || !readAt_(0, header.size(), header.data()) ||
        std::memcmp(header.data(), kSignature.data(), kSignature.size()) != 0) {
      throwNotXls();
    }
    const unsigned shift = unsigned(header[0x1E]) | unsigned(header[0x1F]) << 8;
    if (shift != 9 && shift != 12) throwDamaged(Damage::Directory);
    sectorSize_ = std::uint64_t(1) << shift;
    // Sector s lies at (s + 1) * sectorSize; a last sector cut short still counts.
    sectors_ = fileSize <= sectorSize_ ? 0 : (fileSize - sectorSize_ + sectorSize_ - 1) / sectorSize_;
    entriesPerSector_ = sectorSize_ / 4;
    directoryStart_ = u32At(&header[0x30]);
    // Comes last because it relies on sectorSize_, sectors_ and entriesPerSector_.
    readFatSectorList(header);
  }

  /// The sectors of the directory, in chain order.
  std::vector<std::uint32_t> directoryChain() const {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t s = directoryStart_; s <= kLastRegularSector; s = fatEntry(s)) {
      // A chain without repeats cannot have more links than the file has sectors, so reaching that
      // count with a further link to follow means a loop.
      if (s >= sectors_ || chain.size() >= sectors_) throwDamaged(Damage::SectorChain);
      chain.push_back(s);
    }
    return chain;
  }

  std::uint64_t sectorSize() const { return sectorSize_; }
  std::uint64_t sectorOffset(std::uint32_t s) const { return (std::uint64_t(s) + 1) * sectorSize_; }

  bool read(std::uint64_t offset, std::size_t n, std::uint8_t* dst) const { return readAt_(offset, n, dst); }

 private:
  // Collects the ids of the FAT sectors: the first 109 from the header, the rest from a chain of
  // sectors whose last four bytes name the next one. A 512-byte sector thus gives 127 ids and a
  // link. If the chain ends early the list stays shorter than declared, and fatEntry refuses an
  // index beyond it.
  void readFatSectorList(const std::array<std::uint8_t, 512>& header) {
    const std::uint64_t declared = u32At(&header[0x2C]);
    if (declared > sectors_) throwDamaged(Damage::SectorChain);
    for (std::size_t i = 0; i < kHeaderFatEntries && fatSectors_.size() < declared; ++i) {
      fatSectors_.push_back(u32At(&header[0x4C + 4 * i]));
    }
    std::vector<std::uint8_t> sector(sectorSize_);
    std::uint32_t next = u32At(&header[0x44]);
    std::uint64_t hops = 0;
    while (fatSectors_.size() < declared && next <= kLastRegularSector) {
      if (next >= sectors_ || ++hops > sectors_) throwDamaged(Damage::SectorChain);
      if (!readAt_(sectorOffset(next), sector.size(), sector.data())) throwDamaged(Damage::Truncated);
      for (std::uint64_t i = 0; i + 1 < entriesPerSector_ && fatSectors_.size() < declared; ++i) {
        fatSectors_.push_back(u32At(&sector[4 * i]));
      }
      next = u32At(&sector[sector.size() - 4]);
    }
  }

  // Returns the sector that follows s in its chain. With 512-byte sectors, s = 300 is entry 44 of
  // the FAT sector at index 2, at byte 176.
  std::uint32_t fatEntry(std::uint32_t s) const {
    const std::uint64_t index = s / entriesPerSector_;
    if (index >= fatSectors_.size()) throwDamaged(Damage::SectorChain);
    const std::uint32_t fatSector = fatSectors_[index];
    if (fatSector >= sectors_) throwDamaged(Damage::SectorChain);
    std::array<std::uint8_t, 4> entry{};
    if (!readAt_(sectorOffset(fatSector) + 4 * (s % entriesPerSector_), entry.size(), entry.data())) {
      throwDamaged(Damage::Truncated);
    }
    return u32At(entry.data());
  }

  // Only a reference: the caller's function must outlive this object.
  const ReadAt& readAt_;
  std::uint64_t sectorSize_ = 512;
  // Sectors after the header, rounded up: 1300 bytes with 512-byte sectors leave 788, which count
  // as 2.
  std::uint64_t sectors_ = 0;
  std::uint64_t entriesPerSector_ = 128;
  std::uint32_t directoryStart_ = 0;
  std::vector<std::uint32_t> fatSectors_;
};

}  // namespace

void checkCompoundFileDirectory(const ReadAt& readAt, std::uint64_t fileSize) {
  const Container file(readAt, fileSize);
  const std::vector<std::uint32_t> chain = file.directoryChain();
  const std::uint64_t perSector = file.sectorSize() / kEntrySize;
  const std::uint64_t entries = chain.size() * perSector;

  // Walk the tree without recursion; each entry may be reached once only.
  std::vector<bool> seen(entries, false);
  // Entry ids with their depth, starting at the root, entry 0. An entry adds its links only on its
  // first visit, so the stack stays bounded by the number of entries.
  std::vector<std::pair<std::uint32_t, int>> pending{{0u, 0}};
  std::array<std::uint8_t, kEntrySize> entry{};
  while (!pending.empty()) {
    const auto [id, depth] = pending.back();
    pending.pop_back();
    if (id == kNoEntry || id >= entries) continue;  // the container library judges these
    if (seen[id] || depth > kMaxDirectoryDepth) throwDamaged(Damage::Directory);
    // Marked before the type is looked at, so a second link to an entry of another type is refused
    // too.
    seen[id] = true;
    // With four entries per sector, id 6 lies in the second sector of the chain, at byte 256.
    const std::uint64_t offset = file.sectorOffset(chain[id / perSector]) + (id % perSector) * kEntrySize;
    if (!file.read(offset, entry.size(), entry.data())) throwDamaged(Damage::Truncated);
    // The container library follows the links of storages, streams and the root only.
    const std::uint8_t type = entry[66];
    if (type != 1 && type != 2 && type != 5) continue;
    // A stream longer than the file: the file was cut short.
    if (type == 2 && u32At(&entry[120]) > fileSize) throwDamaged(Damage::Truncated);
    if (id == 0) {
      // The root has no siblings; the container library would build entries for them that
      // belong to no storage, and never free them.
      if (u32At(&entry[68]) < entries || u32At(&entry[72]) < entries) throwDamaged(Damage::Directory);
      pending.emplace_back(u32At(&entry[76]), depth + 1);
      continue;
    }
    // Siblings cost a level just as children do, so a long sibling chain also runs into
    // kMaxDirectoryDepth.
    for (const std::size_t link : {68u, 72u, 76u}) pending.emplace_back(u32At(&entry[link]), depth + 1);
  }
}

}  // namespace workbook::xls
