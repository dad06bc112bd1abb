// Any bytes: the reader either returns a quotation or throws quotation::Error, and the
// codec gives every byte back.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "conversion/layout/QuotationReader.h"
#include "platform/text/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const quotation::Quotation q = quotation::parse(bytes);
    for (const auto& item : q.items) {
      try {
        quotation::parseNumber(item.unitPrice, 5);
      } catch (const quotation::Error&) {
      }
      try {
        quotation::parseDate(item.validityStart);
      } catch (const quotation::Error&) {
      }
    }
  } catch (const quotation::Error&) {
  }
  if (cp1252::encode(cp1252::decode(bytes)) != bytes) std::abort();
  (void)cp1252::encode(bytes);  // arbitrary bytes as UTF-8
  return 0;
}
