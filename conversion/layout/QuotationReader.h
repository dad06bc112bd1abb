#pragma once
// Reads a quotation file into its fields: what the application server's import service
// works on. Qt-free; texts are Windows-1252 bytes as the file holds them (cp1252::decode
// turns one into UTF-8). The reader checks the order and kinds of the lines, not the
// values: whether a code exists or a price is positive is the service's business.
//
// Columns: a field with a width is read from its columns and its fill blanks are removed,
// so a value's own blanks on its fill side are lost. A field that runs to the end of its
// line is taken as it stands. A value longer than its field pushes the rest of its line to
// the right and cannot be told from the next field where no blank or fixed shape separates
// them; the reader relies on the codes fitting their fields (region 3, buyer 12, supplier
// 21, payment form 2, days 3, product code 20, brand code 5) and on the brand name and the
// quantity fitting theirs, and finds the rest of an item line from its shape (see Item).

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quotation {

/// A quotation file that does not have the layout. what() is a sentence in Portuguese
/// (UTF-8) that names the line and what is wrong with it.
class Error : public std::runtime_error {
 public:
  /// line: counted from 1; 0 when the fault belongs to no line (a text given alone).
  Error(std::size_t line, const std::string& problem);
  std::size_t line() const noexcept { return line_; }

 private:
  std::size_t line_;
};

// Each record comes in two forms: with texts of its own (std::string) and with views into
// the file's bytes (std::string_view), for a reader that must not copy a text of millions of
// lines line by line.

template <typename Text>
struct BasicPaymentForm {
  Text code, name;
};

/// The fixed-day line of payment kind "F".
template <typename Text>
struct BasicFixedDay {
  Text day, instalments, dayIndicator;
};

/// A term line; both texts empty for the blank term line.
template <typename Text>
struct BasicTerm {
  Text days, percentage;
  bool blank() const { return days.empty() && percentage.empty(); }
};

/// An item line. It is read from its shape, not from fixed columns alone, so that an
/// overlong product name still reads: the validity dates are the last place in the line
/// where two dates "dd?mm?yyyy" stand back to back (? one separator, the same in both);
/// the unit price is what follows them; the quantity, brand name and brand code are the
/// 13, 20 and 5 columns before them, preceded by ten blanks; the product code is columns
/// 3-22 and the product name runs from column 23 to those ten blanks.
template <typename Text>
struct BasicItem {
  Text productCode, productName, brandCode, brandName;
  Text quantity;                    // "#,##0.000"
  Text validityStart, validityEnd;  // "dd/mm/yyyy"
  Text unitPrice;                   // "#,##0.00000"
};

template <typename Text>
struct BasicQuotation {
  Text regionCode, regionName;
  Text validityStart, validityEnd;  // "ddmmyyyy"
  Text buyerCode, buyerName;
  Text supplierCode, supplierName;
  std::vector<BasicPaymentForm<Text>> paymentForms;
  Text freightType;                             // DFR
  Text paymentFormCode, paymentFormName;        // DFP
  Text paymentKind;                             // DFX
  std::optional<BasicFixedDay<Text>> fixedDay;  // kind "F" only
  std::vector<BasicTerm<Text>> terms;           // DFV lines, blank ones included
  std::vector<BasicItem<Text>> items;
  std::vector<Text> notes;
  /// The trailer (CNF1, DSE) was read; always so in what parse returns.
  bool trailer = false;
};

using PaymentForm = BasicPaymentForm<std::string>;
using Term = BasicTerm<std::string>;
using Item = BasicItem<std::string>;
using Quotation = BasicQuotation<std::string>;
using QuotationView = BasicQuotation<std::string_view>;

/// Splits the text into lines (CR LF, LF alone and CR alone each end a line) and reads
/// them. Throws Error for: a missing header line or one out of order, a line of unknown
/// tag or out of its place, an empty line, a malformed validity line or item line, a
/// terms block that does not match the payment kind, a missing trailer, and anything
/// after the last line "DSE" other than empty lines.
Quotation parse(std::string_view bytes);
/// The same reading, its texts views into `bytes`, which must outlive what it returns.
QuotationView parseView(std::string_view bytes);

/// The number of a number field ("#,##0.00", "#,##0.000", "#,##0.00000" in the writer's
/// regional settings). The decimal separator is told from the pattern: it is the last
/// character that is not a digit, and exactly 2, 3 or 5 digits follow it (only `decimals`
/// when that is not 0); any other separator groups the integer digits in threes. Blanks
/// around are allowed. Throws Error (line 0) for anything else.
double parseNumber(std::string_view text, int decimals = 0);

struct Date {
  int year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
};

/// A date field: "ddmmyyyy" or "dd?mm?yyyy" (? any one character that is not a digit, the
/// same both times). Throws Error (line 0) when it is neither or not a day of the calendar.
Date parseDate(std::string_view text);

}  // namespace quotation
