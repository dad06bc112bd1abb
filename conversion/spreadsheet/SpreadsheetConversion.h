#pragma once
// The spreadsheet conversion: a supplier's workbook checked against the purchasing database
// and written as a quotation file beside it. It receives everything it uses: the spreadsheet
// query to read the workbook with, its look-ups, the message catalogue, the reporter that
// shows a failed check to the user, the regional settings that the file is written with, and
// the list of the files the current run generated.

#include <QString>

#include "platform/core/Exceptions.h"

namespace sup {
class TMessages;
class TWorkbookQuery;
struct FormatSettings;
}  // namespace sup

namespace sup03300 {

class ConversionLookUps;
class GeneratedFiles;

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

/// Converts the workbook at workbookPath into a quotation file next to it. Gives the file's
/// full path, or the error text (errorLine of the workbook's path and the failure's message,
/// rules/ErrorText.h; isErrorText tells it apart). Raises nothing: a failed check is shown
/// through the reporter, then whatever ended the conversion becomes the error text, and a
/// file of this conversion is removed.
QString convertWorkbook(const ConversionParts& parts, const QString& workbookPath);

}  // namespace sup03300
