#pragma once
// The records of a workbook stream, read in chunks: memory stays the same whatever the
// stream's length.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/workbook/xls/CompoundFile.h"

namespace workbook::xls {

struct Record {
  std::uint16_t type = 0;
  /// The record's body; valid until the next call of RecordStream::next or seek.
  std::span<const std::uint8_t> data;
  /// Offset of the record's header in the stream.
  std::uint64_t offset = 0;
};

class RecordStream {
 public:
  explicit RecordStream(std::unique_ptr<ContainerStream> stream);

  std::uint64_t size() const { return stream_->size(); }
  /// Goes to the record whose header starts at offset; throws Error past the end.
  void seek(std::uint64_t offset);
  /// The next record; false at the end of the stream. Throws Error when a header or a body
  /// is cut short by the end of the stream.
  bool next(Record& record) {
    // A record whose header and body are buffered, as nearly all are, without a call.
    if (end_ - begin_ >= kHeaderSize) {
      const std::uint8_t* h = buffer_.data() + begin_;
      const std::size_t length = std::size_t(h[2]) | std::size_t(h[3]) << 8;
      if (end_ - begin_ >= kHeaderSize + length) {
        record.type = std::uint16_t(h[0] | h[1] << 8);
        record.offset = bufferOffset_ + begin_;
        record.data = std::span<const std::uint8_t>(h + kHeaderSize, length);
        begin_ += kHeaderSize + length;
        return true;
      }
    }
    return nextRefilled(record);
  }
  /// The type of the record that next would give, without reading it. Peeking may refill
  /// the buffer and so ends the validity of the last record's body.
  std::optional<std::uint16_t> peekType();

 private:
  static constexpr std::size_t kHeaderSize = 4;
  /// next, when the record is not all buffered.
  bool nextRefilled(Record& record);
  /// Makes at least n bytes available from begin_; false when the stream holds fewer.
  bool fill(std::size_t n);

  std::unique_ptr<ContainerStream> stream_;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;           // first unread byte in buffer_
  std::size_t end_ = 0;             // one past the last valid byte in buffer_
  std::uint64_t bufferOffset_ = 0;  // stream offset of buffer_[0]
};

}  // namespace workbook::xls
