#pragma once
// The spreadsheet conversion: a supplier's workbook checked against the purchasing database
// and written as a quotation file beside it. It receives everything it uses: the spreadsheet
// query to read the workbook with, its look-ups, the message catalogue, the reporter that
// shows a failed check to the user, the regional settings that the file is written with, and
// the list of the files the current run generated.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "conversion/spreadsheet/ConversionRules.h"
#include "platform/core/Exceptions.h"

namespace sup {
class TMessages;
class TWorkbookQuery;
struct FormatSettings;
}  // namespace sup

namespace sup03300 {

class ConversionLookUps;
class GeneratedFiles;
class QuotationSheet;

/// Shows the user the message of a check that failed.
class ConversionReporter {
 public:
  virtual ~ConversionReporter() = default;
  virtual void showFailure(const QString& message) = 0;
};

/// The reporter of the screen: an error message box (MensErro) that names the workbook, so
/// that the buyer knows which of the selected workbooks it is about.
class MessageBoxReporter final : public ConversionReporter {
 public:
  explicit MessageBoxReporter(QString workbookPath = QString()) : workbookPath_(std::move(workbookPath)) {}
  void showFailure(const QString& message) override;

 private:
  QString workbookPath_;
};

/// The one failure the conversion raises itself: where a check fails, with the message that
/// the error text quotes; shown to the user first when it is a check of the catalogue.
class ConversionFailure : public sup::Exception {
 public:
  ConversionFailure(QString message, bool shownToUser) : Exception(std::move(message)), shown_(shownToUser) {}
  ~ConversionFailure() override;
  bool shownToUser() const { return shown_; }

 private:
  bool shown_;
};

/// What one conversion works with.
struct ConversionParts {
  sup::TWorkbookQuery& sheet;  // left closed and without connection text after a success
  ConversionLookUps& lookUps;
  const sup::TMessages& catalogue;
  ConversionReporter& reporter;
  const sup::FormatSettings& regional;
  GeneratedFiles& generatedFiles;  // the quotation files of the current run: one is added on success
};

/// What a conversion gave.
struct ConversionResult {
  enum class Outcome {
    Converted,     ///< the quotation file is at path
    Refused,       ///< the workbook itself failed: its content, a rule, a reader's verdict
    NotConverted,  ///< the conversion could not run: no such regular file, the database, the disk, memory
  };
  Outcome outcome = Outcome::NotConverted;
  QString path;     ///< the quotation file's full path (Converted)
  QString failure;  ///< the message of what ended the conversion (otherwise)
  bool converted() const { return outcome == Outcome::Converted; }
};

/// Converts the workbook at workbookPath into a quotation file next to it, stopping at the
/// first problem. Raises nothing: a failed check of the catalogue is shown through the
/// reporter, whatever ended the conversion is the result's failure, and a file of this
/// conversion is removed.
ConversionResult convertWorkbookFile(const ConversionParts& parts, const QString& workbookPath);

/// The same as the text its callers take: the file's full path, or the error text (errorLine
/// of the workbook's path and the failure's message, rules/ErrorText.h).
QString convertWorkbook(const ConversionParts& parts, const QString& workbookPath);

/// What a check works with: the conversion's look-ups, catalogue and regional settings.
struct CheckParts {
  ConversionLookUps& lookUps;
  const sup::TMessages& catalogue;
  const sup::FormatSettings& regional;
};

/// A workbook checked by the conversion's rules without stopping at the first problem.
struct WorkbookCheck {
  /// Every problem with its sheet row and column; a workbook that does not open is one
  /// problem of the whole workbook.
  std::vector<ConversionProblem> problems;
  /// The quotation of the rows without a problem of their own, as the import would send it;
  /// empty when the quotation's own values have a problem or the rows could not all be read.
  QByteArray quotationText;
  RulesOutcome rules;
  /// The rows as read (the conversion's columns only); null when the workbook did not open.
  std::shared_ptr<const QuotationSheet> sheet;
};

/// Checks the workbook at workbookPath, reading it once. Raises EInOutError when it cannot
/// be checked at all (no such regular file, out of memory) and what the look-ups raise.
WorkbookCheck checkWorkbookRules(const CheckParts& parts, const QString& workbookPath);

/// The failure of a conversion or a check that ran out of memory.
QString outOfMemoryText();

}  // namespace sup03300
