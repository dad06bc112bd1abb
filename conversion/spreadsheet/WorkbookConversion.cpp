// The spreadsheet conversion at its boundary: the workbook opened and its rows held once,
// the rules run over them (ConversionRules.h), and what they give made the quotation file
// beside the workbook (the import) or the quotation text in memory with every problem (the
// check).
//
// A failed conversion closes the spreadsheet query at once, so that the workbook's file is
// not held until the next conversion; the connection text stays.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <memory>
#include <new>

#include "conversion/spreadsheet/ConversionLookUps.h"
#include "conversion/spreadsheet/ConversionRules.h"
#include "conversion/spreadsheet/QuotationSheet.h"
#include "conversion/spreadsheet/SpreadsheetConnection.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "conversion/writer/QuotationWriter.h"
#include "platform/core/Exceptions.h"
#include "platform/files/FileTexts.h"
#include "platform/files/NativeNames.h"
#include "platform/files/SafeFiles.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Messages.h"
#include "platform/workbook/WorkbookQuery.h"
#include "rules/ErrorText.h"
#include "rules/GeneratedFiles.h"
#include "rules/QuotationNames.h"

namespace sup03300 {

ConversionFailure::~ConversionFailure() = default;

void MessageBoxReporter::showFailure(const QString& message) {
  const QString name = sup::files::readableName(QFileInfo(workbookPath_).fileName());
  sup::MensErro(name.isEmpty() ? message : QStringLiteral("%1: %2").arg(name, message), false);
}

QString outOfMemoryText() { return sup::userText("planilha.semMemoriaParaLer"); }

namespace {

// A regular file (through links) is a workbook to judge; a missing file, a folder, a pipe
// or a device is a file that could not be read at all: why, or empty for a regular file.
QString unreadableReason(const QString& path) {
  struct stat st {};
  if (::stat(sup::files::nativeName(path).constData(), &st) != 0) {
    return sup::systemErrorReason(sup::FileAction::Read, path, errno);
  }
  return S_ISREG(st.st_mode) ? QString() : sup::filetexts::notARegularFile(st.st_mode);
}

// Opens the workbook with the connection text its name calls for. A workbook that does not
// open ends the conversion with the reader's own message (damaged, encrypted, no sheet
// "Sheet1" and which sheets there are), for both kinds: no provider is installed here, so
// the catalogue's advice to install one would mislead.
void openWorkbook(sup::TWorkbookQuery& sheet, const QString& workbookPath) {
  sheet.Close();
  const auto connectionText = isXlsxPath(workbookPath) ? kAceConnectionText : kJetConnectionText;
  sheet.ConnectionString = sup::FormatMsg(connectionText, {workbookPath});
  // The file opened is the one selected: its path is never read back out of the text.
  sheet.FileName = workbookPath;
  sheet.Open();
}

/// One conversion into a quotation file.
class Conversion {
 public:
  explicit Conversion(const ConversionParts& parts) : parts_(parts) {}

  /// The full path of the quotation file; raises whatever ends the conversion.
  QString run(const QString& workbookPath);

  /// After a failure: the quotation file of this conversion removed, the workbook released.
  void undo();

  /// The failure came from the workbook itself (its content, or a rule), not from a file
  /// that could not be read, the database or the disk.
  bool workbookRefused() const { return opening_ && readable_; }

 private:
  void clearTheOutputName();

  const ConversionParts& parts_;
  QString outputName_;
  std::unique_ptr<sup::QuotationWriter> writer_;
  bool written_ = false;
  bool opening_ = false;
  bool readable_ = false;
};

QString Conversion::run(const QString& workbookPath) {
  outputName_ = withWorkbookExtension(workbookPath, QStringLiteral("Cot"));
  if (outputName_ == workbookPath) {
    // Only a workbook whose own name ends in "Cot" can meet this; its file must not be
    // deleted and written over.
    throw ConversionFailure(sup::userText("conversao.arquivoCotacaoSeriaPropria").arg(outputName_), false);
  }
  readable_ = unreadableReason(workbookPath).isEmpty();
  opening_ = true;
  openWorkbook(parts_.sheet, workbookPath);
  const QuotationSheet rows = QuotationSheet::read(parts_.sheet);
  opening_ = false;

  clearTheOutputName();
  writer_ = std::make_unique<sup::QuotationWriter>(outputName_, parts_.regional);
  StopAtFirstProblem reporter;
  runConversionRules(rows, parts_.lookUps, parts_.catalogue, *writer_, reporter);
  writer_->finish();
  parts_.generatedFiles.add(outputName_, writer_->identity());
  written_ = true;

  parts_.sheet.Close();
  parts_.sheet.ConnectionString.clear();
  parts_.sheet.FileName.clear();
  return outputName_;
}

// An earlier output of this run is deleted. Any other file of the output name, or of a name
// that differs from it only in letter case (which the buyer takes for the same quotation
// file), may be a supplier's own quotation file: it is kept, and nothing is written.
void Conversion::clearTheOutputName() {
  parts_.generatedFiles.remove(outputName_);
  const QFileInfo output(outputName_);
  const QStringList taken = sup::files::namesEqualIgnoringCase(output.path(), output.fileName());
  if (!taken.isEmpty()) {
    const QString existing = QDir(output.path()).filePath(taken.first());
    throw sup::EInOutError(
        sup::fileFailureText(sup::FileAction::Create, outputName_, sup::filetexts::quotationFileInTheWay(existing)));
  }
}

void Conversion::undo() {
  parts_.lookUps.endProductLookUps();
  // An unfinished writer leaves nothing behind; a finished file of this conversion goes.
  writer_.reset();
  if (written_) parts_.generatedFiles.remove(outputName_);
  parts_.sheet.Close();
}

}  // namespace

ConversionResult convertWorkbookFile(const ConversionParts& parts, const QString& workbookPath) {
  ConversionResult result;
  result.outcome = ConversionResult::Outcome::NotConverted;
  try {
    Conversion conversion(parts);
    try {
      result.path = conversion.run(workbookPath);
      result.outcome = ConversionResult::Outcome::Converted;
      return result;
    } catch (const ConversionFailure& failure) {
      result.failure = failure.message();
      result.outcome = ConversionResult::Outcome::Refused;
      if (failure.shownToUser()) {
        // No read transaction stays open while the message box is up.
        try {
          parts.lookUps.endProductLookUps();
          parts.reporter.showFailure(result.failure);
        } catch (...) {
        }
      }
    } catch (const std::bad_alloc&) {
      result.failure = outOfMemoryText();
    } catch (const std::exception& e) {
      result.failure = sup::exceptionMessage(e);
      if (conversion.workbookRefused()) result.outcome = ConversionResult::Outcome::Refused;
    } catch (...) {
      result.failure = sup::userText("conversao.erroInesperadoConversaoPlanilha");
    }
    conversion.undo();
  } catch (...) {
    // Nothing may leave the conversion; what failed is already in the result.
  }
  return result;
}

QString convertWorkbook(const ConversionParts& parts, const QString& workbookPath) {
  const ConversionResult result = convertWorkbookFile(parts, workbookPath);
  if (result.converted()) return result.path;
  return errorLine(parts.catalogue, workbookPath, result.failure);
}

WorkbookCheck checkWorkbookRules(const CheckParts& parts, const QString& workbookPath) {
  WorkbookCheck check;
  const QString unreadable = unreadableReason(workbookPath);
  if (!unreadable.isEmpty()) {
    throw sup::EInOutError(
        sup::fileFailureText(sup::FileAction::Read, sup::files::readableName(workbookPath), unreadable));
  }
  try {
    sup::TWorkbookQuery query;
    try {
      openWorkbook(query, workbookPath);
      check.sheet = std::make_shared<const QuotationSheet>(QuotationSheet::read(query));
    } catch (const sup::EInOutError& e) {
      // A workbook that does not open, or holds more than its rows may: the workbook's own.
      check.problems.push_back({0, QString(), e.message()});
      return check;
    }
    CollectProblems reporter;
    sup::QuotationWriter writer(check.quotationText, parts.regional);
    try {
      check.rules = runConversionRules(*check.sheet, parts.lookUps, parts.catalogue, writer, reporter);
    } catch (...) {
      parts.lookUps.endProductLookUps();
      throw;
    }
    writer.finish();
    check.problems = std::move(reporter.problems);
    if (!check.rules.quotationWritten) check.quotationText.clear();
  } catch (const std::bad_alloc&) {
    throw sup::EInOutError(outOfMemoryText());
  }
  return check;
}

}  // namespace sup03300
