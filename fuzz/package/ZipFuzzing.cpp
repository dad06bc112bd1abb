/*
 * Mutates one part of an archive by its content instead of its compressed bytes. The input is
 * unpacked into name and content pairs, one content goes through libFuzzer's mutator, and the
 * pairs are written to a new archive in memory that replaces the input. Wherever that path gives
 * nothing usable, the raw input is mutated instead.
 */
#include "fuzz/package/ZipFuzzing.h"

#include <zip.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzzing {
namespace {

// Reads every byte of every text, so that a view into freed memory is reported.
std::size_t touch(const workbook::Row& row) {
  std::size_t sum = row.index;
  for (const auto& cell : row.cells) {
    sum += static_cast<std::size_t>(cell.kind);
    for (char c : cell.text) sum += static_cast<unsigned char>(c);
  }
  return sum;
}

struct Entry {
  std::string name;
  std::string data;
};

// Parts past these bounds (1 << 20 is 1048576 bytes) are also missing from the repacked archive.
constexpr std::size_t kMaxEntries = 64;
constexpr std::size_t kMaxEntrySize = 1 << 20;

std::vector<Entry> unpack(const std::uint8_t* data, std::size_t size) {
  std::vector<Entry> entries;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    // An archive that opened owns the source; only after a failed open is it still this function's
    // to free.
    if (source) zip_source_free(source);
    return entries;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count && entries.size() < kMaxEntries; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_NAME) || st.size > kMaxEntrySize)
      continue;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file) continue;
    Entry entry{st.name, std::string(st.size, '\0')};
    const zip_int64_t n = st.size ? zip_fread(file, entry.data.data(), st.size) : 0;
    zip_fclose(file);
    if (n == static_cast<zip_int64_t>(st.size)) entries.push_back(std::move(entry));
  }
  zip_discard(archive);
  return entries;
}

std::string pack(const std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (buffer) zip_source_free(buffer);
    return {};
  }
  // zip_close gives up the archive's reference to the buffer; this extra one keeps the written
  // bytes readable afterwards, until the last zip_source_free.
  zip_source_keep(buffer);
  for (const Entry& entry : entries) {
    // With 0 as the last argument libzip neither copies nor frees the content and reads it in
    // zip_close, so entries must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    const zip_int64_t index = data ? zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_RAW) : -1;
    // A failed add, as for a name already in the archive, leaves the source with the caller; that
    // part is dropped.
    if (index < 0) {
      if (data) zip_source_free(data);
      continue;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  std::string bytes;
  if (zip_close(archive) == 0) {
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
      bytes.resize(st.size);
      if (zip_source_read(buffer, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) bytes.clear();
      zip_source_close(buffer);
    }
  } else {
    zip_discard(archive);
  }
  zip_source_free(buffer);
  return bytes;
}

}  // namespace

std::size_t mutateZip(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed) {
  std::minstd_rand random(seed);
  if (random() % 4 != 0) {
    std::vector<Entry> entries = unpack(data, size);
    if (!entries.empty()) {
      Entry& entry = entries[random() % entries.size()];
      const std::size_t before = entry.data.size();
      // Room to grow: a part of 100 bytes gets a buffer of 456, an empty one 256. The outer resize
      // then cuts it to the length the mutator returns.
      entry.data.resize(before * 2 + 256);
      entry.data.resize(
          LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(entry.data.data()), before, entry.data.size()));
      const std::string packed = pack(entries);
      // data is still untouched here, so a result longer than maxSize falls through to the raw
      // mutation of the original input.
      if (!packed.empty() && packed.size() <= maxSize) {
        std::memcpy(data, packed.data(), packed.size());
        return packed.size();
      }
    }
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}

void readEverything(workbook::Workbook& book) {
  // Volatile, so that the compiler cannot drop the reads whose sums end up here.
  volatile std::size_t sink = 0;
  sink = sink + static_cast<std::size_t>(book.date1904());
  for (const auto& name : book.sheetNames()) {
    auto sheet = book.openSheet(name);
    workbook::Row row;
    while (sheet->next(row)) sink = sink + touch(row);
    sheet->rewind();
    if (sheet->next(row)) sink = sink + touch(row);
  }
}

}  // namespace fuzzing
