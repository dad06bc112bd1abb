/*
 * Splits the workbook stream into records, each a 4-byte header with type and length followed by
 * its body. Bytes are read in chunks into one buffer, and a record's data points into it. A later
 * call that refills the buffer may move those bytes, so a body must be used or copied before then.
 */
#include "platform/workbook/xls/RecordStream.h"

#include <cstring>

#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

namespace {
constexpr std::size_t kMaxRecord = 4 + 0xFFFF;  // a header and the longest body
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

RecordStream::RecordStream(std::unique_ptr<ContainerStream> stream)
    : stream_(std::move(stream)), buffer_(kChunk + kMaxRecord) {}

void RecordStream::seek(std::uint64_t offset) {
  stream_->seek(offset);
  begin_ = end_ = 0;
  bufferOffset_ = offset;
}

// Makes n unread bytes available at begin_, or returns false at the stream's end. n must not
// exceed kMaxRecord, for which the buffer has room once the rest is moved to the front.
bool RecordStream::fill(std::size_t n) {
  if (end_ - begin_ >= n) return true;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    bufferOffset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  while (end_ < n) {
    const std::size_t got = stream_->read(buffer_.data() + end_, std::min(kChunk, buffer_.size() - end_));
    if (got == 0) return false;
    end_ += got;
  }
  return true;
}

bool RecordStream::nextRefilled(Record& record) {
  if (!fill(kHeaderSize)) {
    if (end_ == begin_) return false;
    throwDamaged(Damage::Truncated);
  }
  const std::uint8_t* h = buffer_.data() + begin_;
  const std::size_t length = std::size_t(h[2]) | std::size_t(h[3]) << 8;
  // Type and length are taken out before the next fill(), which may move the header h points to.
  record.type = std::uint16_t(h[0] | h[1] << 8);
  if (!fill(kHeaderSize + length)) throwDamaged(Damage::RecordPastEnd);
  record.offset = bufferOffset_ + begin_;
  record.data = std::span<const std::uint8_t>(buffer_.data() + begin_ + kHeaderSize, length);
  begin_ += kHeaderSize + length;
  return true;
}

std::optional<std::uint16_t> RecordStream::peekType() {
  if (!fill(2)) return std::nullopt;
  const std::uint8_t* h = buffer_.data() + begin_;
  return std::uint16_t(h[0] | h[1] << 8);
}

}  // namespace workbook::xls
