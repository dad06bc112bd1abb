/*
 * Opens a zip container from a path or from memory and hands out its entries as checked streams of
 * inflated bytes. Both ways in look at the first bytes, refuse compound files and anything not
 * starting with "PK", then let libzip open the archive and index its names. A PartStream takes an
 * entry number from that index, pulls the compressed bytes through libzip and inflates them itself
 * with zlib, so it can count input against output. Its shared pointer to the package keeps the
 * archive open for as long as a stream uses it.
 */
#include "platform/workbook/package/ZipPackage.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/workbook/package/PackageErrors.h"

namespace workbook::package {
namespace {

constexpr std::size_t kRawChunk = 256 * 1024;

const unsigned char kCompoundFileMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool isCompoundFile(std::string_view head) {
  return head.size() >= 8 && std::memcmp(head.data(), kCompoundFileMagic, 8) == 0;
}

// An encrypted workbook is a compound file holding a stream named "EncryptedPackage";
// its name sits, in UTF-16LE, in the file's directory.
const std::string& encryptedPackageName() {
  // Built once: 16 characters, each followed by a zero byte, make 32 bytes.
  static const std::string name = [] {
    std::string utf16;
    for (char c : std::string_view("EncryptedPackage")) {
      utf16 += c;
      utf16 += '\0';
    }
    return utf16;
  }();
  return name;
}

[[noreturn]] void refuseCompoundFile(bool encrypted, std::string_view kind) {
  if (encrypted) throw errors::passwordProtected();
  throw errors::oldBinaryFormat(kind);
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  // Only A to Z change, whatever the locale, so the bytes of a UTF-8 name outside ASCII stay as
  // they are.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The file was opened and its first bytes read just before: whatever the zip library says,
// it is there, so a "no such file" from it is a damaged container (a directory that claims
// more than the file holds), never a missing file.
[[noreturn]] void throwOpenError(int zipError, std::string_view head, std::string_view kind) {
  switch (zipError) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      throw errors::fileNotReadable();
    case ZIP_ER_NOENT:
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
      if (head.substr(0, 2) == "PK") throw errors::truncated(kind);
      throw errors::notZip(kind);
    default:
      throw errors::damaged(kind);
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::shared_ptr<ZipPackage> ZipPackage::openFile(const std::string& path, const PackageLimits& limits,
                                                 std::string_view kind) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (errno == ENOENT || errno == ENOTDIR) throw errors::fileNotFound();
    throw errors::fileNotReadable();
  }
  char headBytes[8];
  // A file shorter than 8 bytes is no error here: it gives a shorter head, and an empty one is
  // refused below as not a zip.
  const std::size_t headSize = std::fread(headBytes, 1, sizeof headBytes, file.get());
  if (std::ferror(file.get())) throw errors::fileNotReadable();
  const std::string_view head(headBytes, headSize);
  if (isCompoundFile(head)) {
    // Search the whole file in chunks that overlap by the length of the name.
    const std::string& needle = encryptedPackageName();
    std::string window(head);
    std::vector<char> chunk(1 << 20);
    bool encrypted = false;
    while (!encrypted) {
      encrypted = window.find(needle) != std::string::npos;
      const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file.get());
      if (n == 0) break;
      // Keeps the last 32 bytes, so a name split between two chunks is still found. The first pass
      // holds only the 8 head bytes and drops nothing. Each window is searched before the next
      // read, so the last one has been searched when the read gives 0.
      window.erase(0, window.size() > needle.size() ? window.size() - needle.size() : 0);
      window.append(chunk.data(), n);
    }
    refuseCompoundFile(encrypted, kind);
  }
  if (head.substr(0, 2) != "PK") throw errors::notZip(kind);
  file.reset();

  int error = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) throwOpenError(error, head, kind);
  std::shared_ptr<ZipPackage> package(new ZipPackage(limits, kind));
  package->open(archive);
  return package;
}

std::shared_ptr<ZipPackage> ZipPackage::openMemory(std::string bytes, const PackageLimits& limits,
                                                   std::string_view kind) {
  const std::string_view head = std::string_view(bytes).substr(0, 8);
  if (isCompoundFile(head)) refuseCompoundFile(bytes.find(encryptedPackageName()) != std::string::npos, kind);
  if (head.substr(0, 2) != "PK") throw errors::notZip(kind);

  // The bytes move into the package before libzip sees them, because the source made below points
  // into bytes_ without copying. bytes_ must therefore stay unchanged while the archive is open.
  // The move also ends the use of head, which viewed the old string.
  std::shared_ptr<ZipPackage> package(new ZipPackage(limits, kind));
  package->bytes_ = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(package->bytes_.data(), package->bytes_.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw errors::damaged(kind);
  }
  zip* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  // The code is taken out before the error object is released, as throwOpenError needs it
  // afterwards.
  const int code = zip_error_code_zip(&error);
  zip_error_fini(&error);
  if (!archive) {
    // libzip takes over the source only when the open succeeds; after a failure it is still ours
    // to free.
    zip_source_free(source);
    throwOpenError(code, package->bytes_.substr(0, 8), kind);
  }
  package->open(archive);
  return package;
}

// Takes ownership of the archive first, so that when a check below throws, the package's
// destructor discards it.
void ZipPackage::open(zip* archive) {
  archive_ = archive;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) throw errors::damaged(kind_);
  if (static_cast<std::uint64_t>(count) > limits_.maxEntries) throw errors::tooManyParts(kind_, limits_.maxEntries);
  names_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    // An entry without a name still gets a slot, which keeps names_[i] the name of entry i.
    std::string name = raw ? raw : "";
    std::replace(name.begin(), name.end(), '\\', '/');
    // Of names that differ only in case or slash direction, the first entry wins, since emplace
    // leaves an existing key alone: after "xl/a.xml", a later "XL\A.xml" is not found by name.
    byLowerName_.emplace(lowerAscii(name), static_cast<std::uint64_t>(i));
    names_.push_back(std::move(name));
  }
}

ZipPackage::~ZipPackage() {
  // Runs before the members are destroyed, so bytes_ still exists while libzip lets go of it.
  if (archive_) zip_discard(archive_);
}

std::optional<std::uint64_t> ZipPackage::find(std::string_view partName) const {
  if (!partName.empty() && partName.front() == '/') partName.remove_prefix(1);
  const auto it = byLowerName_.find(lowerAscii(partName));
  if (it == byLowerName_.end()) return std::nullopt;
  return it->second;
}

PartStream::PartStream(std::shared_ptr<ZipPackage> package, std::uint64_t entry, std::uint64_t maxBytes, PartUse use)
    : package_(std::move(package)), entry_(entry), maxBytes_(maxBytes), use_(use) {
  openEntry();
}

PartStream::~PartStream() { closeEntry(); }

// Sets up the entry for reading from its first byte, for the constructor and for restart() alike,
// so every counter and the checksum must be reset here.
void PartStream::openEntry() {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(package_->archive_, entry_, 0, &st) != 0) throw errors::partDamaged(kind(), partName());
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) throw errors::passwordProtected();
  if (!(st.valid & ZIP_STAT_COMP_METHOD) || !(st.valid & ZIP_STAT_COMP_SIZE))
    throw errors::partDamaged(kind(), partName());
  if (st.comp_method == ZIP_CM_DEFLATE)
    deflated_ = true;
  else if (st.comp_method == ZIP_CM_STORE)
    deflated_ = false;
  else
    throw errors::unsupportedCompression(kind(), partName());
  sizeKnown_ = (st.valid & ZIP_STAT_SIZE) != 0;
  declaredSize_ = st.size;
  // A declared size is not trusted for anything but an early no.
  if (sizeKnown_ && declaredSize_ > maxBytes_) throw errors::partTooLarge(kind(), partName());
  crcKnown_ = (st.valid & ZIP_STAT_CRC) != 0;
  declaredCrc_ = st.crc;
  rawRemaining_ = st.comp_size;
  rawRead_ = 0;
  produced_ = 0;
  producedAtData_ = 0;
  ended_ = false;
  crc_ = 0;

  // Asks for the bytes as stored in the zip; inflating them and checking size and CRC is then left
  // to this class.
  file_ = zip_fopen_index(package_->archive_, entry_, ZIP_FL_COMPRESSED);
  if (!file_) throw errors::partDamaged(kind(), partName());
  if (deflated_) {
    if (!raw_) {
      // At most 256 KiB, less for a small part: 4,000 compressed bytes get a 4,000-byte buffer,
      // and an empty entry gets 1 byte. A restart keeps the buffer.
      rawCapacity_ = static_cast<std::size_t>(std::clamp<std::uint64_t>(rawRemaining_, 1, kRawChunk));
      raw_ = std::make_unique_for_overwrite<char[]>(rawCapacity_);
    }
    z_ = z_stream{};
    // Negative window bits mean raw deflate, without the zlib header and trailer, which is how zip
    // stores it.
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw errors::damaged(kind());
    inflating_ = true;
  }
}

// Clears what it releases, so a second call does nothing, as when the destructor follows a restart
// that failed early.
void PartStream::closeEntry() {
  if (inflating_) inflateEnd(&z_);
  inflating_ = false;
  if (file_) zip_fclose(file_);
  file_ = nullptr;
}

void PartStream::restart() {
  closeEntry();
  openEntry();
}

std::size_t PartStream::readRaw(char* out, std::size_t capacity) {
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, rawRemaining_));
  if (want == 0) return 0;
  const zip_int64_t n = zip_fread(file_, out, want);
  // Bytes are still owed at this point, so an early end counts as damage just as a read error
  // does. A return of 0 thus means no capacity or nothing left.
  if (n <= 0) throw errors::partDamaged(kind(), partName());
  rawRemaining_ -= static_cast<std::uint64_t>(n);
  rawRead_ += static_cast<std::uint64_t>(n);
  return static_cast<std::size_t>(n);
}

// Called before a chunk is returned, so a chunk that breaks a limit ends in an exception instead
// of reaching the reader.
void PartStream::account(std::size_t produced) {
  produced_ += produced;
  if (produced_ > maxBytes_) throw errors::partTooLarge(kind(), partName());
  if (sizeKnown_ && produced_ > declaredSize_) throw errors::partDamaged(kind(), partName());
  const PackageLimits& limits = package_->limits();
  if (use_ == PartUse::Streamed) {
    // Counts only what came since the last gaveData(): with 5,000 bytes produced then and 8,000
    // now, 3,000 count.
    if (produced_ - producedAtData_ > limits.maxBytesWithoutData) throw errors::noDataInPart(kind(), partName());
  } else if (deflated_ && produced_ > limits.inflateRatioGrace) {
    // Input read but not yet inflated is left out: 262,144 bytes read with 200,000 still waiting
    // make 62,144 consumed.
    const std::uint64_t consumed = rawRead_ - z_.avail_in;
    if (static_cast<double>(consumed) < static_cast<double>(produced_) * limits.minInflateRatio)
      throw errors::zipBomb(kind(), partName());
  }
}

void PartStream::finish() {
  ended_ = true;
  // account() has already refused a part that grew too long, so this catches one that ended short.
  if (sizeKnown_ && produced_ != declaredSize_) throw errors::partDamaged(kind(), partName());
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Fuzzing builds skip the checksum so that mutated parts reach the parsers.
  if (crcKnown_ && crc_ != declaredCrc_) throw errors::partDamaged(kind(), partName());
#endif
}

std::size_t PartStream::read(char* out, std::size_t capacity) {
  if (ended_ || capacity == 0) return 0;
  if (!deflated_) {
    const std::size_t n = readRaw(out, capacity);
    if (n == 0) {
      // A stored part is checked on the call after its last bytes, so a reader must read until 0
      // to have size and CRC verified.
      finish();
      return 0;
    }
    account(n);
    crc_ = libdeflate_crc32(crc_, out, n);
    return n;
  }
  // zlib counts in uInt; a chunk never needs more than that.
  const auto outCapacity = static_cast<uInt>(std::min<std::size_t>(capacity, 1U << 30));
  for (;;) {
    if (z_.avail_in == 0) {
      const std::size_t n = readRaw(raw_.get(), rawCapacity_);
      if (n == 0) throw errors::partDamaged(kind(), partName());  // the deflate stream stops short
      z_.next_in = reinterpret_cast<Bytef*>(raw_.get());
      z_.avail_in = static_cast<uInt>(n);
    }
    z_.next_out = reinterpret_cast<Bytef*>(out);
    z_.avail_out = outCapacity;
    const int rc = inflate(&z_, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that this call could make no progress, so it is not treated as damage.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw errors::partDamaged(kind(), partName());
    const std::size_t produced = outCapacity - z_.avail_out;
    if (produced > 0) {
      account(produced);
      crc_ = libdeflate_crc32(crc_, out, produced);
    }
    if (rc == Z_STREAM_END) {
      // The checks run before the last inflated bytes are returned, so a mismatch throws in place
      // of them.
      finish();
      return produced;
    }
    // Input may be used up without giving output yet. Returning 0 would tell the reader that the
    // part had ended, so the loop goes on instead.
    if (produced > 0) return produced;
  }
}

}  // namespace workbook::package
