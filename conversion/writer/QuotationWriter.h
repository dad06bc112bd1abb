#pragma once
// Writes a quotation file line by line, in file order, from the program's text (UTF-8 in
// memory). The layout is conversion/layout's; this class turns values into the file's
// single-byte text (Windows-1252, '?' for a character it cannot hold), writes numbers and
// dates through the regional settings and ends every line with CR LF.
//
// It writes into a byte buffer, or into a file that appears whole or not at all: the file
// is written beside its final name and put in place by finish(), never over a file of that
// name and never through a symbolic link; every write and the size that reaches the disk are
// checked (a full disk is a failure, never a short file). A failure, or destruction without
// finish(), leaves nothing behind.
//
// Two things no value can do: break its line (a line break or a TAB inside a value is written
// as one blank) and hide a note line (a note with line breaks gives one note line per line of
// its text, empty lines left out).

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/NewFile.h"
#include "platform/text/RegionalSettings.h"

namespace sup {

class QuotationWriter {
 public:
  struct Item {
    QString productCode, productName, brandCode, brandName;
    double quantity = 1;
    QDate validityStart, validityEnd;
    double unitPrice = 0;
  };

  /// Appends the file's bytes to buffer, which must outlive the writer.
  explicit QuotationWriter(QByteArray& buffer, FormatSettings settings = formatSettings());
  /// Starts the file at path. Throws EInOutError when it cannot be created there.
  explicit QuotationWriter(const QString& path, FormatSettings settings = formatSettings());
  ~QuotationWriter();
  QuotationWriter(const QuotationWriter&) = delete;
  QuotationWriter& operator=(const QuotationWriter&) = delete;

  // Header.
  void region(const QString& code, const QString& name);
  /// Throws EConvertError for an invalid date (nothing of the line is written then).
  void validity(QDate start, QDate end);
  void buyer(const QString& code, const QString& name);
  void supplier(const QString& code, const QString& name);
  void separator();

  // Payment forms and the supplier's terms.
  void paymentForm(const QString& code, const QString& name);
  void dpe();
  void freight(const QString& freightType);
  void supplierPaymentForm(const QString& code, const QString& name);
  void paymentKind(const QString& kind);
  /// Kind "F": the fixed-day line, then the blank term line that always follows it.
  void fixedDay(const QString& day, const QString& instalments, const QString& dayIndicator);
  /// Kind "V": the line "DFF" alone, then term() per term row or blankTerm() once.
  void bareFixedDay();
  void term(const QString& days, double percentage);
  void blankTerm();

  // Items, notes, trailer.
  /// Throws EConvertError for an invalid date or a price that is not a finite number
  /// (nothing of the line is written then).
  void item(const Item& item);
  void note(const QString& text);
  /// "CNF1" and "DSE".
  void trailer();

  /// Puts the file in place (a buffer needs nothing). Throws EInOutError when the file
  /// cannot be written whole, or when anything has its name already; nothing is left behind
  /// then. No line may be written afterwards.
  void finish();

  /// The file that finish() put in place (files only).
  const files::FileIdentity& identity() const { return identity_; }

 private:
  void writeLine(const std::string& line);
  std::string bytes(const QString& text) const;
  std::string number(std::string_view pattern, double value) const;
  std::string date(std::string_view pattern, QDate value) const;

  // The last texts of dates and numbers, by pattern: item lines repeat their validity
  // dates and quantity on every line. The settings are fixed for the writer's life, so a
  // text depends on the pattern and the value alone.
  struct CachedText {
    const char* pattern = nullptr;
    std::size_t patternSize = 0;
    std::uint64_t value = 0;
    std::string text;
    std::uint64_t lastUse = 0;
  };
  static constexpr std::size_t kCachedTexts = 4;
  mutable std::array<CachedText, kCachedTexts> cache_;
  mutable std::uint64_t useCount_ = 0;
  template <typename Format>
  const std::string& cached(std::string_view pattern, std::uint64_t value, Format format) const;

  FormatSettings settings_;
  QByteArray* buffer_ = nullptr;
  std::unique_ptr<files::NewFile> file_;
  files::FileIdentity identity_;
  bool finished_ = false;
};

}  // namespace sup
