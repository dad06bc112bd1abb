#pragma once
// What the import service takes from a quotation text, read through the project's one
// quotation layout (conversion/layout). Values are UTF-8, without their fill blanks, except
// the notes: those are millions of lines in a large text, and stay views into it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appserver {

struct QuotationItem {
  std::string product;  // CDARVPROD as the line gives it
  std::string productName;
  std::string brand;  // CDMARCA
  std::string brandName;
  std::string quantity;   // decimal text with a point, e.g. "1.000"
  std::string validFrom;  // yyyy-mm-dd
  std::string validTo;
  std::string price;  // decimal text with a point, e.g. "12.50000"
  bool priceAboveZero = false;
  bool fits = true;           // price and quantity fit their columns (see kPriceIntegerDigits)
  size_t priceDigits = 0;     // significant digits of the price, from its first to its last nonzero digit
  size_t quantityDigits = 0;  // the same of the quantity
};

// The integer digits the database's columns hold: VRUNITARIO NUMERIC(17,5), QTITEM
// NUMERIC(15,3), VRPERCPGTO NUMERIC(7,2).
constexpr size_t kPriceIntegerDigits = 12;
constexpr size_t kQuantityIntegerDigits = 12;
constexpr size_t kPercentageIntegerDigits = 5;
// The significant digits a REAL of SQLite keeps exactly, whatever the number: a price or a
// quantity of more would be stored altered there, and is refused instead.
constexpr size_t kSqliteExactDigits = 15;

// What one quotation may hold, far above what suppliers' answers hold (a request's products,
// one note or none per product, a payment condition of a few instalments): past any of them
// the text is refused before it costs the database anything. A request of 16 MB, the
// server's default limit, holds some 105,000 item lines.
constexpr size_t kMaxItems = 200000;
constexpr size_t kMaxTermLines = 1000;
constexpr size_t kMaxNoteLines = 100000;

struct QuotationTerm {
  std::string days;
  std::string percentage;  // decimal text with a point
};

struct Quotation {
  std::string region, regionName;
  std::string validFrom, validTo;  // yyyy-mm-dd
  std::string buyer, buyerName;
  std::string supplier, supplierName;
  std::string freightType;                          // DFR
  std::string paymentForm;                          // DFP code
  std::string paymentKind;                          // DFX
  std::string fixedDay, instalments, dayIndicator;  // DFF of kind F
  std::vector<QuotationTerm> terms;                 // DFV lines that carry days
  std::vector<QuotationItem> items;
  std::vector<std::string_view> notes;  // Windows-1252 as the text holds them (cp1252::appendDecoded)
};

/// The quotation in the bytes of a quotation file, or the reason it is not one (for the
/// log: the reason never quotes the text).
struct QuotationReading {
  std::optional<Quotation> quotation;
  std::string problem;
  std::string refusal;  // set when the text is refused for what it holds, in the server's words
  std::string reason;   // the same for the buyer, in Portuguese (the reply's DSMOTIVO)
};

/// The quotation's notes are views into `bytes`, which must outlive it.
QuotationReading readQuotation(std::string_view bytes);

}  // namespace appserver
