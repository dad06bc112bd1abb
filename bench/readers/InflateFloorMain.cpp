// bench_inflate_floor WHAT FILE: the least a reader of a zip-based workbook (.xlsx, .ods) must
// do, as a program of its own that links only libzip and the inflaters, so that bench_read's
// whole-process time can stand beside it. Prints the seconds of the work itself (after the
// program has started) and the bytes inflated.
//
//   sheet        .xlsx: xl/worksheets/sheet1.xml inflated by zlib in 256 KiB pieces, as a
//                streaming reader inflates it; .ods: content.xml
//   parts        the same, and every other part the reader needs (.xlsx: the relationships,
//                the workbook, the shared strings and the styles; .ods: the mimetype and the
//                manifest)
//   sheet-fast   the sheet inflated by libdeflate in one call into a buffer of its size
//   parts-fast   every part of parts, by libdeflate
//
// The compressed bytes come through libzip, as the readers take them; no checksum is computed
// (the readers check every part's).

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> compressedBytes(zip* archive, const char* name, zip_stat_t& st) {
  zip_stat_init(&st);
  if (zip_stat(archive, name, ZIP_FL_NOCASE, &st) != 0) return {};
  zip_file* file = zip_fopen_index(archive, st.index, ZIP_FL_COMPRESSED);
  if (!file) return {};
  std::vector<unsigned char> raw(st.comp_size);
  std::size_t got = 0;
  while (got < raw.size()) {
    const zip_int64_t n = zip_fread(file, raw.data() + got, raw.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  zip_fclose(file);
  raw.resize(got);
  return raw;
}

// The inflated size of one part, or -1 when it cannot be read.
long long inflateByZlib(zip* archive, const char* name) {
  zip_stat_t st;
  const std::vector<unsigned char> raw = compressedBytes(archive, name, st);
  if (raw.empty()) return -1;
  if (st.comp_method == ZIP_CM_STORE) return static_cast<long long>(raw.size());
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return -1;
  constexpr std::size_t kPiece = 256 * 1024;
  static unsigned char out[kPiece];
  z.next_in = const_cast<unsigned char*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  long long produced = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = out;
    z.avail_out = kPiece;
    rc = inflate(&z, Z_NO_FLUSH);
    produced += static_cast<long long>(kPiece - z.avail_out);
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END ? produced : -1;
}

long long inflateByLibdeflate(zip* archive, const char* name) {
  zip_stat_t st;
  const std::vector<unsigned char> raw = compressedBytes(archive, name, st);
  if (raw.empty()) return -1;
  if (st.comp_method == ZIP_CM_STORE) return static_cast<long long>(raw.size());
  auto out = std::make_unique_for_overwrite<unsigned char[]>(st.size);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::size_t produced = 0;
  const libdeflate_result rc = libdeflate_deflate_decompress(d, raw.data(), raw.size(), out.get(), st.size, &produced);
  libdeflate_free_decompressor(d);
  return rc == LIBDEFLATE_SUCCESS ? static_cast<long long>(produced) : -1;
}

long long inflateParts(const std::string& path, bool allParts, bool fast) {
  int error = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return -1;
  const bool ods = path.ends_with(".ods");
  std::vector<const char*> parts{ods ? "content.xml" : "xl/worksheets/sheet1.xml"};
  if (allParts && ods) parts.insert(parts.end(), {"mimetype", "META-INF/manifest.xml"});
  if (allParts && !ods)
    parts.insert(parts.end(), {"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                               "xl/styles.xml"});
  long long total = 0;
  for (const char* part : parts) {
    const long long n = fast ? inflateByLibdeflate(archive, part) : inflateByZlib(archive, part);
    if (n < 0) {
      total = -1;
      break;
    }
    total += n;
  }
  zip_discard(archive);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::string what = argv[1];
  if (what != "sheet" && what != "parts" && what != "sheet-fast" && what != "parts-fast") return 64;
  const auto start = std::chrono::steady_clock::now();
  const long long bytes = inflateParts(argv[2], what.starts_with("parts"), what.ends_with("-fast"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bytes < 0) return 1;
  std::printf("%.6f %lld\n", seconds, bytes);
  return 0;
}
