// The spreadsheet conversion: a supplier's workbook checked against the purchasing
// database and written as a quotation file beside it.
//
// Choices where the workbook or the database leave room:
// - An empty cell reads as the empty text wherever text is taken, and so does a null
//   column of a look-up; only PRODUTO and OBS_FORNECEDOR are tested for emptiness.
// - An empty price cell is a missing price: it is reported as Erro_VR, never written as 0.
// - A failed conversion closes the spreadsheet query at once, so that the workbook's file
//   is not held until the next conversion; the connection text stays.
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <optional>

#include "conversion/spreadsheet/ConversionLookUps.h"
#include "conversion/spreadsheet/SpreadsheetConnection.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "conversion/writer/QuotationWriter.h"
#include "platform/core/Exceptions.h"
#include "platform/files/FileTexts.h"
#include "platform/files/NativeNames.h"
#include "platform/files/SafeFiles.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/RegionalSettings.h"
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

namespace {

// The code that follows a cell's first character ("J12345678000199", "X1001234"), at most
// width characters, blanks around the cell and around the code left out.
QString codeAfterPrefix(const QString& cell, qsizetype width) { return cell.trimmed().mid(1, width).trimmed(); }

/// One conversion: its steps on the parts it was given.
class Conversion {
 public:
  explicit Conversion(const ConversionParts& parts)
      : messages_(parts.catalogue),
        sheet_(parts.sheet),
        lookUps_(parts.lookUps),
        regional_(parts.regional),
        generated_(parts.generatedFiles) {}

  /// The full path of the quotation file; raises whatever ends the conversion.
  QString run(const QString& workbookPath);

  /// After a failure: the quotation file of this conversion removed, the workbook released.
  void undo();

 private:
  /// A check failed: raises its catalogue message, to be shown to the user.
  [[noreturn]] void fail(const char* key, const QString& argument = QString());
  sup::TWorkbookField cell(const char* column) const { return sheet_.FieldByName(QLatin1String(column)); }
  QString text(const char* column) const { return cell(column).AsString(); }
  std::optional<QDate> validityDate(const char* column) const;
  std::optional<double> unitPrice() const;

  void openWorkbook(const QString& workbookPath);
  void clearTheOutputName();
  void headerLines();
  void paymentForms();
  void supplierTerms();
  void items();
  void notes();

  const sup::TMessages& messages_;
  sup::TWorkbookQuery& sheet_;
  ConversionLookUps& lookUps_;
  const sup::FormatSettings& regional_;
  GeneratedFiles& generated_;
  QString outputName_;
  std::unique_ptr<sup::QuotationWriter> writer_;
  bool written_ = false;
  QString supplierCode_;
  QStringList notes_;  // the non-empty note cells, in row order
};

void Conversion::fail(const char* key, const QString& argument) {
  throw ConversionFailure(sup::FormatMsg(messages_.Msg(QLatin1String(key)), {argument}), true);
}

QString Conversion::run(const QString& workbookPath) {
  openWorkbook(workbookPath);

  clearTheOutputName();
  writer_ = std::make_unique<sup::QuotationWriter>(outputName_, regional_);

  headerLines();
  paymentForms();
  supplierTerms();
  items();
  notes();

  writer_->trailer();
  writer_->finish();
  generated_.add(outputName_, writer_->identity());
  written_ = true;

  sheet_.Close();
  sheet_.ConnectionString.clear();
  sheet_.FileName.clear();
  return outputName_;
}

void Conversion::openWorkbook(const QString& workbookPath) {
  outputName_ = withWorkbookExtension(workbookPath, QStringLiteral("Cot"));
  if (outputName_ == workbookPath) {
    // Only a workbook whose own name ends in "Cot" can meet this; its file must not be
    // deleted and written over.
    throw ConversionFailure(
        QStringLiteral("O arquivo de cotação %1 seria a própria pasta de trabalho.").arg(outputName_), false);
  }
  // A workbook that does not open ends the conversion with the reader's own message
  // (damaged, encrypted, no sheet "Sheet1" and which sheets there are), for both kinds:
  // no provider is installed here, so the catalogue's advice to install one would mislead.
  sheet_.Close();
  const auto connectionText = isXlsxPath(workbookPath) ? kAceConnectionText : kJetConnectionText;
  sheet_.ConnectionString = sup::FormatMsg(connectionText, {workbookPath});
  // The file opened is the one selected: its path is never read back out of the text.
  sheet_.FileName = workbookPath;
  sheet_.Open();
}

// An earlier output of this run is deleted. Any other file of the output name, or of a name
// that differs from it only in letter case (which the buyer takes for the same quotation
// file), may be a supplier's own quotation file: it is kept, and nothing is written.
void Conversion::clearTheOutputName() {
  generated_.remove(outputName_);
  const QFileInfo output(outputName_);
  const QStringList taken = sup::files::namesEqualIgnoringCase(output.path(), output.fileName());
  if (!taken.isEmpty()) {
    const QString existing = QDir(output.path()).filePath(taken.first());
    throw ConversionFailure(
        sup::fileFailureText(sup::FileAction::Create, outputName_, sup::filetexts::quotationFileInTheWay(existing)),
        false);
  }
}

// A validity date: the column is there, its cell reads as a date, and the date is one the
// file's date fields can hold (years 1 to 9999).
std::optional<QDate> Conversion::validityDate(const char* column) const {
  const std::optional<sup::TWorkbookField> field = sheet_.FindField(QLatin1String(column));
  const std::optional<QDateTime> value = field ? field->ToDateTime() : std::nullopt;
  if (!value) return std::nullopt;
  const QDate date = value->date();
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return std::nullopt;
  return date;
}

// The unit price: the column is there and its cell reads as a finite number.
std::optional<double> Conversion::unitPrice() const {
  const std::optional<sup::TWorkbookField> field = sheet_.FindField(QStringLiteral("VRUN"));
  const std::optional<double> value = field ? field->ToFloat() : std::nullopt;
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

void Conversion::headerLines() {
  // Region.
  const QString regionCode = sup::Ajusta(text("REGIAO"), 3);
  if (!lookUps_.regionExists(regionCode)) fail("Erro_Regiao", regionCode + u' ' + text("NOME_REGIAO"));
  writer_->region(regionCode, text("NOME_REGIAO"));

  // Validity: each date checked before it is written, or its own message.
  const std::optional<QDate> start = validityDate("VALIDADE_INI");
  if (!start) fail("Erro_DtIni");
  const std::optional<QDate> end = validityDate("VALIDADE_FIN");
  if (!end) fail("Erro_DtFin");
  writer_->validity(*start, *end);

  // Buyer: the message names the cell as the supplier typed it, not the fitted code.
  const QString buyerCell = text("COMPRADOR");
  const QString buyerCode = sup::Ajusta(buyerCell, 12);
  if (!lookUps_.buyerExists(buyerCode)) fail("Erro_Comp", buyerCell + u' ' + text("NOME_COMPRADOR"));
  writer_->buyer(buyerCode, text("NOME_COMPRADOR"));

  // Supplier: the registration number follows the cell's first character. Blanks around
  // a code (the no-break space of a copied web page included) are no part of it, as
  // Ajusta has it for the region, buyer and brand.
  const QString registration = codeAfterPrefix(text("FORNECEDOR"), 21);
  const std::optional<SupplierRow> supplier = lookUps_.supplier(registration);
  if (!supplier) fail("Erro_Forn", registration);
  supplierCode_ = supplier->code;
  writer_->supplier(supplierCode_, supplier->companyName);

  writer_->separator();
}

void Conversion::paymentForms() {
  for (const PaymentFormRow& form : lookUps_.paymentForms()) writer_->paymentForm(form.code, form.name);
}

void Conversion::supplierTerms() {
  const SupplierTermsRow terms = lookUps_.supplierTerms(supplierCode_);
  writer_->dpe();
  writer_->freight(terms.freight);
  writer_->supplierPaymentForm(terms.paymentFormCode, terms.paymentFormName);
  const QString& kind = terms.paymentKind;
  writer_->paymentKind(kind);

  if (kind == u"F") {
    QString dayIndicator = terms.dayIndicator;
    if (sup::EmptyString(dayIndicator)) dayIndicator = QStringLiteral("I");
    writer_->fixedDay(terms.fixedDay, terms.instalments, dayIndicator);
  } else if (kind == u"V") {
    writer_->bareFixedDay();
    const std::vector<TermDayRow> days = lookUps_.termDays(supplierCode_);
    if (days.empty()) {
      writer_->blankTerm();
    } else {
      for (const TermDayRow& day : days) writer_->term(day.days, day.percentage);
    }
  }
}

void Conversion::items() {
  // The notes are taken on the same pass over the rows and written after the last item
  // line, as a second pass would give them (reading a cell's text cannot fail). A sheet
  // without the notes column fails in notes(), once the item lines are written.
  std::optional<sup::TWorkbookField> noteColumn;
  try {
    noteColumn = cell("OBS_FORNECEDOR");
  } catch (const sup::EDatabaseError&) {
  }
  for (sheet_.First(); !sheet_.Eof(); sheet_.Next()) {
    if (noteColumn) {
      QString note = noteColumn->AsString();
      if (!sup::EmptyString(note)) notes_.append(std::move(note));
    }
    const QString productCell = text("PRODUTO");
    if (sup::EmptyString(productCell)) continue;

    const QString productKey = codeAfterPrefix(productCell, 20);
    const std::optional<QString> productCode = lookUps_.product(productKey);
    if (!productCode) fail("Erro_Prod", productKey);

    sup::QuotationWriter::Item item;
    item.productCode = *productCode;
    item.productName = text("NOME_PROD");

    item.brandCode = sup::Ajusta(text("MARCA"), 5);
    const std::optional<QString> brandName = lookUps_.brandName(item.brandCode);
    if (!brandName) fail("Erro_Marca", item.brandCode + u' ' + text("NOME_MARCA"));
    item.brandName = *brandName;

    item.quantity = 1;
    // Each product row carries its own dates; a row whose dates do not read ends the
    // conversion with the reader's message.
    item.validityStart = cell("VALIDADE_INI").AsDateTime().date();
    item.validityEnd = cell("VALIDADE_FIN").AsDateTime().date();

    const std::optional<double> price = unitPrice();
    if (!price) fail("Erro_VR", item.productCode);
    item.unitPrice = *price;
    writer_->item(item);
  }
  lookUps_.endProductLookUps();
}

void Conversion::notes() {
  cell("OBS_FORNECEDOR");  // the column's absence ends the conversion here
  for (const QString& note : notes_) writer_->note(note);
}

void Conversion::undo() {
  lookUps_.endProductLookUps();
  // An unfinished writer leaves nothing behind; a finished file of this conversion goes.
  writer_.reset();
  if (written_) generated_.remove(outputName_);
  sheet_.Close();
}

}  // namespace

QString convertWorkbook(const ConversionParts& parts, const QString& workbookPath) {
  QString message;
  try {
    Conversion conversion(parts);
    try {
      return conversion.run(workbookPath);
    } catch (const ConversionFailure& failure) {
      message = failure.message();
      if (failure.shownToUser()) {
        // No read transaction stays open while the message box is up.
        try {
          parts.lookUps.endProductLookUps();
          parts.reporter.showFailure(message);
        } catch (...) {
        }
      }
    } catch (const std::exception& e) {
      message = sup::exceptionMessage(e);
    } catch (...) {
      message = QStringLiteral("Erro inesperado na conversão da planilha.");
    }
    conversion.undo();
  } catch (...) {
    // Nothing may leave the conversion; what failed is already in message.
  }
  return errorLine(parts.catalogue, workbookPath, message);
}

}  // namespace sup03300
