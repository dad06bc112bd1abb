#pragma once
// The compound-file container of a .xls workbook, read through libgsf. Before libgsf sees a
// file, its directory is checked here: libgsf follows the directory tree recursively and a
// long chain of entries would exhaust the stack.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace workbook::xls {

class CompoundFile;

/// One stream of the container. Each ContainerStream reads on its own; several may be open
/// at once. It keeps its container alive.
class ContainerStream {
 public:
  ContainerStream(std::shared_ptr<const CompoundFile> owner, void* input);
  ~ContainerStream();
  ContainerStream(const ContainerStream&) = delete;
  ContainerStream& operator=(const ContainerStream&) = delete;

  std::uint64_t size() const { return size_; }
  std::uint64_t position() const { return position_; }
  /// Moves to offset (at most size()).
  void seek(std::uint64_t offset);
  /// Reads min(n, size() - position()) bytes into dst and returns that count. Throws Error
  /// when the container cannot deliver them (a broken sector chain).
  std::size_t read(std::uint8_t* dst, std::size_t n);

 private:
  std::shared_ptr<const CompoundFile> owner_;
  void* input_;  // GsfInput*
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

class CompoundFile : public std::enable_shared_from_this<CompoundFile> {
 public:
  /// Opens a container held in memory; throws Error when it is not one or is damaged.
  static std::shared_ptr<CompoundFile> openMemory(std::string bytes);
  /// Opens a container from a file; the file is read as needed, never loaded whole.
  static std::shared_ptr<CompoundFile> openFile(const std::string& path);

  ~CompoundFile();
  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

  /// True when the workbook stream is named "Workbook" (Excel 97 and later), false for
  /// "Book" (Excel 5.0 and 95).
  bool workbookStreamIsWorkbook() const { return workbookIsWorkbook_; }
  /// A fresh reader of the workbook stream, at its start.
  std::unique_ptr<ContainerStream> openWorkbookStream() const;

 private:
  CompoundFile() = default;
  void open();

  std::string bytes_;       // the file, when opened from memory
  void* source_ = nullptr;  // GsfInput* of the whole file
  void* root_ = nullptr;    // GsfInfile* of the container
  int workbookIndex_ = -1;
  bool workbookIsWorkbook_ = false;
};

}  // namespace workbook::xls
