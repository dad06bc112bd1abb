#pragma once
// Checks of the compound file's own structure, made before the container library reads it.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace workbook::xls {

/// Reads n bytes at offset into dst; false when the file holds fewer.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t n, std::uint8_t* dst)>;

/// Deepest nesting of directory entries accepted (left, right and child links alike).
/// Well-formed files keep their directory a balanced tree, a few levels deep.
inline constexpr int kMaxDirectoryDepth = 1024;

/// Throws Error when the file does not start like a compound file, when the sector chain of
/// the directory loops or leaves the file, when the directory is no tree (an entry reached
/// twice, a root with siblings) or is nested deeper than kMaxDirectoryDepth, or when a stream
/// is longer than the file.
void checkCompoundFileDirectory(const ReadAt& readAt, std::uint64_t fileSize);

}  // namespace workbook::xls
