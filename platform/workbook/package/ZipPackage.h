#pragma once
// The zip container of a workbook (.xlsx, .ods): its parts found by name, ignoring letter
// case, and each part read as a stream of inflated bytes within the limits of
// PackageLimits.h. Its messages name the kind of workbook it was opened as.

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/workbook/package/PackageLimits.h"

struct zip;
struct zip_file;

namespace workbook::package {

/// Where a stream of bytes comes from; read returns 0 at its end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(char* out, std::size_t capacity) = 0;
};

class ZipPackage {
 public:
  /// Opens the container; throws Error for what is not a readable zip container (not a zip,
  /// a password-protected compound file, truncated, too many entries). kind: the workbook's
  /// kind as its messages name it (".xlsx").
  static std::shared_ptr<ZipPackage> openFile(const std::string& path, const PackageLimits& limits,
                                              std::string_view kind);
  static std::shared_ptr<ZipPackage> openMemory(std::string bytes, const PackageLimits& limits, std::string_view kind);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  /// The entry of a part name ("xl/workbook.xml", a leading "/" allowed), compared
  /// ignoring ASCII letter case as Excel does.
  std::optional<std::uint64_t> find(std::string_view partName) const;
  const std::string& name(std::uint64_t entry) const { return names_[entry]; }
  const PackageLimits& limits() const { return limits_; }
  const std::string& kind() const { return kind_; }

 private:
  friend class PartStream;
  ZipPackage(const PackageLimits& limits, std::string_view kind) : limits_(limits), kind_(kind) {}
  void open(zip* archive);

  PackageLimits limits_;
  std::string kind_;
  zip* archive_ = nullptr;
  std::string bytes_;  // the workbook itself when opened from memory
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::uint64_t> byLowerName_;
};

/// How a part is read, which decides how a zip bomb is told from it (PackageLimits.h).
enum class PartUse {
  Held,      // read whole into memory: the inflate ratio counts
  Streamed,  // read piece by piece: the bytes inflated without data count
};

/// The inflated bytes of one part, in chunks. Throws Error on damaged data, on a part
/// past maxBytes, on an inflate ratio that only a zip bomb has (a held part) and on
/// inflated bytes that give no data (a streamed part, whose reader calls gaveData()).
class PartStream final : public ByteSource {
 public:
  PartStream(std::shared_ptr<ZipPackage> package, std::uint64_t entry, std::uint64_t maxBytes,
             PartUse use = PartUse::Held);
  ~PartStream() override;
  PartStream(const PartStream&) = delete;
  PartStream& operator=(const PartStream&) = delete;

  std::size_t read(char* out, std::size_t capacity) override;
  /// Starts again from the part's first byte.
  void restart();
  /// The reader of a streamed part has taken a cell, a row or a string out of what was
  /// inflated so far.
  void gaveData() { producedAtData_ = produced_; }
  const std::string& partName() const { return package_->name(entry_); }
  const std::string& kind() const { return package_->kind(); }
  /// What the zip directory says the part inflates to: a hint for buffer sizes, no more.
  std::uint64_t sizeHint() const { return sizeKnown_ ? declaredSize_ : 0; }

 private:
  void openEntry();
  void closeEntry();
  std::size_t readRaw(char* out, std::size_t capacity);
  void account(std::size_t produced);
  void finish();

  std::shared_ptr<ZipPackage> package_;
  std::uint64_t entry_;
  std::uint64_t maxBytes_;
  zip_file* file_ = nullptr;
  bool deflated_ = false;
  bool inflating_ = false;  // inflateInit2 done
  bool ended_ = false;
  std::uint64_t declaredSize_ = 0;
  bool sizeKnown_ = false;
  std::uint32_t declaredCrc_ = 0;
  bool crcKnown_ = false;
  std::uint64_t rawRemaining_ = 0;
  std::uint64_t rawRead_ = 0;
  std::uint64_t produced_ = 0;
  PartUse use_;
  std::uint64_t producedAtData_ = 0;
  std::uint32_t crc_ = 0;  // of the bytes inflated so far (libdeflate's, the faster)
  z_stream z_{};
  std::unique_ptr<char[]> raw_;
  std::size_t rawCapacity_ = 0;
};

}  // namespace workbook::package
