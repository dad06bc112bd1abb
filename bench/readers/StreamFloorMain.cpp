// bench_stream_floor FILE: the least the .xls reader must do, as a program of its own that
// links only libgsf: the workbook stream of the compound file read through libgsf in 64 KiB
// pieces, as the reader reads it. Prints the seconds of the work itself (after the program has
// started) and the bytes read.

#include <gsf/gsf.h>

#include <chrono>
#include <cstdio>

namespace {

long long readWorkbookStream(const char* path) {
  gsf_init();
  GError* error = nullptr;
  GsfInput* source = gsf_input_stdio_new(path, &error);
  if (!source) return -1;
  GsfInfile* root = gsf_infile_msole_new(source, &error);
  long long total = -1;
  if (root) {
    GsfInput* stream = gsf_infile_child_by_name(root, "Workbook");
    if (!stream) stream = gsf_infile_child_by_name(root, "Book");
    if (stream) {
      constexpr gsf_off_t kPiece = 64 * 1024;
      static guint8 out[kPiece];
      total = 0;
      for (gsf_off_t left = gsf_input_remaining(stream); left > 0; left = gsf_input_remaining(stream)) {
        const gsf_off_t n = left < kPiece ? left : kPiece;
        if (!gsf_input_read(stream, static_cast<std::size_t>(n), out)) {
          total = -1;
          break;
        }
        total += n;
      }
      g_object_unref(stream);
    }
    g_object_unref(root);
  }
  g_clear_error(&error);
  g_object_unref(source);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  const auto start = std::chrono::steady_clock::now();
  const long long bytes = readWorkbookStream(argv[1]);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bytes < 0) return 1;
  std::printf("%.6f %lld\n", seconds, bytes);
  return 0;
}
