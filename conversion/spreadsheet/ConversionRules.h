#pragma once
// The conversion's rules: a supplier's rows checked against the purchasing database and
// written as a quotation, one rule in one place. They run over the rows held once
// (QuotationSheet) and tell each problem to a reporter, which either ends the conversion at
// the first one (the import) or keeps them all with their sheet row and column and lets the
// rules go on (the check).

#include <QString>
#include <vector>

namespace sup {
class QuotationWriter;
class TMessages;
}  // namespace sup

namespace sup03300 {

class ConversionLookUps;
class QuotationSheet;

/// One problem of a workbook, where it was found.
struct ConversionProblem {
  int sheetRow = 0;  ///< the sheet row number (from 1); 0 for the workbook as a whole
  QString column;    ///< the column's name ("VRUN"); empty for the workbook as a whole
  QString message;   ///< the conversion's own text
  friend bool operator==(const ConversionProblem&, const ConversionProblem&) = default;
};

/// Where the rules tell each problem.
class ProblemReporter {
 public:
  virtual ~ProblemReporter() = default;
  /// A problem. catalogueCheck: one of the checks of the message catalogue (the import shows
  /// those to the buyer). A reporter that returns lets the rules go on past the problem.
  virtual void report(const ConversionProblem& problem, bool catalogueCheck) = 0;
  /// The rules are to find every problem: every column is asked for before the rows are
  /// read, and a column read only for a problem's text is taken as empty when missing.
  virtual bool collectsAll() const = 0;
};

/// The import's reporter: the first problem ends the conversion (ConversionFailure).
class StopAtFirstProblem final : public ProblemReporter {
 public:
  [[noreturn]] void report(const ConversionProblem& problem, bool catalogueCheck) override;
  bool collectsAll() const override { return false; }
};

/// The check's reporter: every problem kept, in the order found.
class CollectProblems final : public ProblemReporter {
 public:
  void report(const ConversionProblem& problem, bool catalogueCheck) override;
  bool collectsAll() const override { return true; }
  std::vector<ConversionProblem> problems;
};

/// A product row written as an item line: where it is and what the service names it by.
struct ItemRow {
  int sheetRow = 0;
  QString productCode;  ///< CDARVPROD as the database gave it
  QString brandCode;
};

struct RulesOutcome {
  /// The whole quotation was written, up to its trailer: the quotation's own values (the
  /// first data row's) hold and every row was read.
  bool quotationWritten = false;
  int productRows = 0;
  std::vector<ItemRow> items;  ///< the rows written as item lines, in sheet order
};

/// Runs the rules over the rows, writing the quotation into writer up to its trailer (the
/// caller finishes it). Where the rules go on past a problem, a row with a problem of its
/// own gives no item line, and a problem of the quotation's own values leaves the quotation
/// unwritten. A problem after which nothing can be read (a missing column, no data row, a
/// sheet that cannot be read to its end) ends the rules with any reporter. Failures of the
/// look-ups and of the writer are raised as they come.
RulesOutcome runConversionRules(const QuotationSheet& sheet, ConversionLookUps& lookUps,
                                const sup::TMessages& catalogue, sup::QuotationWriter& writer,
                                ProblemReporter& reporter);

/// The code that follows a cell's first character, at most width characters: "X1001234"
/// gives "1001234", "J12345678000199" "12345678000199". Blanks after the code are no part
/// of it; blanks before a prefix letter neither (" X1001250"); a blank just before the
/// digits is the prefix itself (" 1001234" gives "1001234").
QString codeAfterPrefix(const QString& cell, qsizetype width);

}  // namespace sup03300
