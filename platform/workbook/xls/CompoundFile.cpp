/*
 * Opens a compound file through libgsf, from memory or from disk, and hands out readers of its
 * workbook stream. Both factories create the source input and then call open(), which checks the
 * directory, lets libgsf parse the container and picks the stream by name. Each reader holds a
 * shared pointer to the container, so the libgsf objects beneath it outlive it. Failures surface
 * as exceptions, and a half-opened container is released by its destructor.
 */
#include "platform/workbook/xls/CompoundFile.h"

#include <gsf/gsf.h>

#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/workbook/xls/AsciiCase.h"
#include "platform/workbook/xls/DirectoryCheck.h"
#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

namespace {

void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libgsf is set up once per process; its warnings about damaged files are dropped, since
// the reader reports every failure itself.
void initLibgsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // Errors stay with GLib's default handler, since GLib treats that level as fatal.
    const auto levels = GLogLevelFlags(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR);
    g_log_set_handler("libgsf:msole", levels, quiet, nullptr);
    g_log_set_handler("libgsf", levels, quiet, nullptr);
  });
}

GsfInput* asInput(void* p) { return static_cast<GsfInput*>(p); }

bool readAtSource(GsfInput* source, std::uint64_t offset, std::size_t n, std::uint8_t* dst) {
  const auto size = std::uint64_t(gsf_input_size(source));
  // Compares n with what is left rather than adding it to offset, as that sum could wrap around.
  if (offset > size || n > size - offset) return false;
  if (gsf_input_seek(source, gsf_off_t(offset), G_SEEK_SET)) return false;
  return gsf_input_read(source, n, dst) != nullptr;
}

}  // namespace

ContainerStream::ContainerStream(std::shared_ptr<const CompoundFile> owner, void* input)
    : owner_(std::move(owner)), input_(input), size_(std::uint64_t(gsf_input_size(asInput(input)))) {}

// The reader owns one reference to its input, taken over in the constructor. It is dropped here
// before owner_ lets go of the container.
ContainerStream::~ContainerStream() { g_object_unref(asInput(input_)); }

void ContainerStream::seek(std::uint64_t offset) {
  if (offset > size_) throwDamaged(Damage::Truncated);
  if (gsf_input_seek(asInput(input_), gsf_off_t(offset), G_SEEK_SET)) throwDamaged(Damage::SectorChain);
  // Set only after the seek has succeeded, so position_ does not run ahead of the input on a
  // failure.
  position_ = offset;
}

std::size_t ContainerStream::read(std::uint8_t* dst, std::size_t n) {
  const std::uint64_t left = size_ - position_;
  if (n > left) n = std::size_t(left);
  if (n == 0) return 0;
  if (gsf_input_read(asInput(input_), n, dst) == nullptr) throwDamaged(Damage::SectorChain);
  position_ += n;
  return n;
}

std::shared_ptr<CompoundFile> CompoundFile::openMemory(std::string bytes) {
  initLibgsf();
  std::shared_ptr<CompoundFile> file(new CompoundFile);
  file->bytes_ = std::move(bytes);
  // The input points into bytes_ without copying, and FALSE keeps libgsf from freeing it. The
  // string must therefore be in its final place first and stay unchanged while source_ lives.
  file->source_ =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(file->bytes_.data()), gsf_off_t(file->bytes_.size()), FALSE);
  if (file->source_ == nullptr) throwNotXls();
  file->open();
  return file;
}

std::shared_ptr<CompoundFile> CompoundFile::openFile(const std::string& path) {
  initLibgsf();
  std::error_code ignored;
  // With the error code given, a path that cannot be examined yields false instead of throwing, so
  // it is refused like a directory.
  if (!std::filesystem::is_regular_file(path, ignored)) throwCannotOpenFile();
  std::shared_ptr<CompoundFile> file(new CompoundFile);
  GError* error = nullptr;
  file->source_ = gsf_input_stdio_new(path.c_str(), &error);
  if (file->source_ == nullptr) {
    g_clear_error(&error);
    throwCannotOpenFile();
  }
  file->open();
  return file;
}

void CompoundFile::open() {
  GsfInput* source = asInput(source_);
  checkCompoundFileDirectory(
      [source](std::uint64_t offset, std::size_t n, std::uint8_t* dst) { return readAtSource(source, offset, n, dst); },
      std::uint64_t(gsf_input_size(source)));
  // The directory check has moved the read position, so it goes back to the start before libgsf
  // parses the container.
  if (gsf_input_seek(source, 0, G_SEEK_SET)) throwNotXls();

  GError* error = nullptr;
  GsfInfile* root = gsf_infile_msole_new(source, &error);
  g_clear_error(&error);
  if (root == nullptr) throwDamaged(Damage::SectorChain);
  root_ = root;

  int book = -1;
  bool encryptedPackage = false;
  const int children = gsf_infile_num_children(root);
  for (int i = 0; i < children; ++i) {
    const char* name = gsf_infile_name_by_index(root, i);
    if (name == nullptr) continue;
    if (equalsIgnoringAsciiCase(name, "Workbook")) {
      workbookIndex_ = i;
      workbookIsWorkbook_ = true;
    } else if (equalsIgnoringAsciiCase(name, "Book")) {
      book = i;
    } else if (equalsIgnoringAsciiCase(name, "EncryptedPackage")) {
      encryptedPackage = true;
    }
  }
  // "Workbook" wins wherever it stands: with "Book" at index 0 and "Workbook" at 3, index 3 is
  // used. "Book" counts only when the other is absent.
  if (workbookIndex_ < 0) workbookIndex_ = book;
  if (workbookIndex_ < 0) {
    // A password-protected .xlsx is a compound file that holds the encrypted package.
    if (encryptedPackage) throwPasswordProtected();
    throwNotXls();
  }
}

CompoundFile::~CompoundFile() {
  if (root_ != nullptr) g_object_unref(static_cast<GsfInfile*>(root_));
  if (source_ != nullptr) g_object_unref(asInput(source_));
}

std::unique_ptr<ContainerStream> CompoundFile::openWorkbookStream() const {
  GsfInput* child = gsf_infile_child_by_index(static_cast<GsfInfile*>(root_), workbookIndex_);
  if (child == nullptr) throwDamaged(Damage::SectorChain);
  // The new reader takes over the reference to child. shared_from_this() works because the private
  // constructor leaves the two factories as the way to create a container, and both use a
  // shared_ptr.
  return std::make_unique<ContainerStream>(shared_from_this(), child);
}

}  // namespace workbook::xls
