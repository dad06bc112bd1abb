// The spreadsheet conversion: a supplier's workbook checked against the purchasing
// database and written as a quotation file beside it.
//
// Choices where the workbook or the database leave room:
// - An empty cell reads as the empty text wherever text is taken, and so does a null
//   column of a look-up; only PRODUTO and OBS_FORNECEDOR are tested for emptiness.
// - An empty price cell is a missing price: it is reported as Erro_VR, never written as 0.
// - A failed conversion closes the spreadsheet query at once, so that the workbook's file
//   is not held until the next conversion; the connection text stays.
#include "conversion/layout/QuotationLayout.h"
#include "conversion/spreadsheet/SpreadsheetConnection.h"
#include "conversion/writer/QuotationWriter.h"
#include "import/QuotationNames.h"
#include "platform/core/Exceptions.h"
#include "platform/data/ReadBatches.h"
#include "platform/data/TADOIBQuery.h"
#include "platform/files/FileTexts.h"
#include "platform/files/SafeFiles.h"
#include "platform/text/FileErrorText.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/ui/Messages.h"
#include "platform/workbook/WorkbookQuery.h"
#include "shell/Cli_sup03300.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace {

QString patternText(std::string_view pattern) {
  return QString::fromLatin1(pattern.data(), static_cast<qsizetype>(pattern.size()));
}

// The code that follows a cell's first character ("J12345678000199", "X1001234"), at most
// width characters, blanks around the cell and around the code left out.
QString codeAfterPrefix(const QString& cell, qsizetype width) { return cell.trimmed().mid(1, width).trimmed(); }

/// One conversion: the steps of GeraArq_Cot on the screen's components.
class Conversion {
 public:
  Conversion(const sup::TMessages& messages, sup::TWorkbookQuery& sheet, TfrmImpPedCol& screen)
      : messages_(messages), sheet_(sheet), screen_(screen), batches_(screen.qryProduto->dataModule()) {}

  /// The full path of the quotation file; raises whatever ends the conversion.
  QString run(const QString& workbookPath);

  /// After a failure: the quotation file of this conversion removed, the workbook released.
  void undo();

 private:
  [[noreturn]] void report(const char* key, const QString& argument = QString());
  sup::TWorkbookField cell(const char* column) const { return sheet_.FieldByName(QLatin1String(column)); }
  QString text(const char* column) const { return cell(column).AsString(); }
  static void lookUp(sup::TADOIBQuery& query, const char* parameter, const QString& value);
  static QString column(const sup::TADOIBQuery& query, const char* name) {
    return query.FieldByName(QLatin1String(name)).AsString();
  }

  void openWorkbook(const QString& workbookPath);
  void clearTheOutputName();
  void headerLines();
  void paymentForms();
  void supplierTerms();
  void items();
  void notes();

  const sup::TMessages& messages_;
  sup::TWorkbookQuery& sheet_;
  TfrmImpPedCol& screen_;
  QString outputName_;
  std::unique_ptr<sup::QuotationWriter> writer_;
  bool written_ = false;
  QString supplierCode_;
  // The two look-ups of every product row run in short read transactions; none is open
  // while a message box is shown.
  sup::ReadBatches batches_;
  QStringList notes_;  // the non-empty note cells, in row order
};

void Conversion::report(const char* key, const QString& argument) {
  batches_.end();
  const QString text = sup::FormatMsg(messages_.Msg(QLatin1String(key)), {argument});
  sup::MensErro(text, true);
  throw sup::EAbort(text);  // MensErro with true does not return
}

void Conversion::lookUp(sup::TADOIBQuery& query, const char* parameter, const QString& value) {
  query.Close();
  query.ParamByName(QLatin1String(parameter)).setAsString(value);
  query.Open();
}

QString Conversion::run(const QString& workbookPath) {
  openWorkbook(workbookPath);

  clearTheOutputName();
  writer_ = std::make_unique<sup::QuotationWriter>(outputName_);

  headerLines();
  paymentForms();
  supplierTerms();
  items();
  notes();

  writer_->trailer();
  writer_->finish();
  screen_.generatedFiles.add(outputName_, writer_->identity());
  written_ = true;

  sheet_.Close();
  sheet_.ConnectionString.clear();
  sheet_.FileName.clear();
  return outputName_;
}

void Conversion::openWorkbook(const QString& workbookPath) {
  outputName_ = sup03300::withWorkbookExtension(workbookPath, QStringLiteral("Cot"));
  if (outputName_ == workbookPath) {
    // Only a workbook whose own name ends in "Cot" can meet this; its file must not be
    // deleted and written over.
    throw sup::EInOutError(
        QStringLiteral("O arquivo de cotação %1 seria a própria pasta de trabalho.").arg(outputName_));
  }
  // A workbook that does not open ends the conversion with the reader's own message
  // (damaged, encrypted, no sheet "Sheet1" and which sheets there are), for both kinds:
  // no provider is installed here, so the catalogue's advice to install one would mislead.
  sheet_.Close();
  const auto connectionText =
      sup03300::isXlsxPath(workbookPath) ? sup03300::kAceConnectionText : sup03300::kJetConnectionText;
  sheet_.ConnectionString = sup::FormatMsg(connectionText, {workbookPath});
  // The file opened is the one selected: its path is never read back out of the text.
  sheet_.FileName = workbookPath;
  sheet_.Open();
}

// An earlier output of this run is deleted. Any other file of the output name, or of a name
// that differs from it only in letter case (which the buyer takes for the same quotation
// file), may be a supplier's own quotation file: it is kept, and nothing is written.
void Conversion::clearTheOutputName() {
  screen_.generatedFiles.remove(outputName_);
  const QFileInfo output(outputName_);
  const QStringList taken = sup::files::namesEqualIgnoringCase(output.path(), output.fileName());
  if (!taken.isEmpty()) {
    const QString existing = QDir(output.path()).filePath(taken.first());
    throw sup::EInOutError(
        sup::fileFailureText(sup::FileAction::Create, outputName_, sup::filetexts::quotationFileInTheWay(existing)));
  }
}

void Conversion::headerLines() {
  // Region.
  const QString regionCode = sup::Ajusta(text("REGIAO"), 3);
  lookUp(*screen_.qryRegiao, "CDREGIAO", regionCode);
  if (screen_.qryRegiao->IsEmpty()) report("Erro_Regiao", regionCode + u' ' + text("NOME_REGIAO"));
  writer_->region(regionCode, text("NOME_REGIAO"));

  // Validity: each date read and written by its pattern, or its own message.
  auto readDate = [this](const char* column) {
    const QDate date = cell(column).AsDateTime().date();
    sup::FormatDate(patternText(quotation::kValidityDatePattern), date);
    return date;
  };
  QDate start, end;
  try {
    start = readDate("VALIDADE_INI");
  } catch (...) {
    report("Erro_DtIni");
  }
  try {
    end = readDate("VALIDADE_FIN");
  } catch (...) {
    report("Erro_DtFin");
  }
  writer_->validity(start, end);

  // Buyer: the message names the cell as the supplier typed it, not the fitted code.
  const QString buyerCell = text("COMPRADOR");
  const QString buyerCode = sup::Ajusta(buyerCell, 12);
  lookUp(*screen_.qryOperador, "CDOPERADOR", buyerCode);
  if (screen_.qryOperador->IsEmpty()) report("Erro_Comp", buyerCell + u' ' + text("NOME_COMPRADOR"));
  writer_->buyer(buyerCode, text("NOME_COMPRADOR"));

  // Supplier: the registration number follows the cell's first character. Blanks around
  // a code (the no-break space of a copied web page included) are no part of it, as
  // Ajusta has it for the region, buyer and brand.
  const QString registration = codeAfterPrefix(text("FORNECEDOR"), 21);
  sup::TADOIBQuery& supplier = *screen_.qryFornecedor;
  lookUp(supplier, "FORNECEDOR", registration);
  if (supplier.IsEmpty()) report("Erro_Forn", registration);
  supplierCode_ = column(supplier, "CDFORNECED");
  writer_->supplier(supplierCode_, column(supplier, "NMRAZSOCFORN"));

  writer_->separator();
}

void Conversion::paymentForms() {
  sup::TADOIBQuery& forms = *screen_.qryFormPgto;
  forms.Close();
  forms.Open();
  for (forms.First(); !forms.Eof(); forms.Next()) {
    writer_->paymentForm(column(forms, "CDFORMPGTO"), column(forms, "NMFORMPGTO"));
  }
}

void Conversion::supplierTerms() {
  sup::TADOIBQuery& terms = *screen_.qryTipoForn;
  lookUp(terms, "P_CDFORNECED", supplierCode_);
  writer_->dpe();
  writer_->freight(column(terms, "IDTPFRETFORN"));
  writer_->supplierPaymentForm(column(terms, "CDFORMPGTO"), column(terms, "NMFORMPGTO"));
  const QString kind = column(terms, "IDTPFORPGTFO");
  writer_->paymentKind(kind);

  if (kind == u"F") {
    QString dayIndicator = column(terms, "IDUTDIAPGTFO");
    if (sup::EmptyString(dayIndicator)) dayIndicator = QStringLiteral("I");
    writer_->fixedDay(column(terms, "NRDIAPGFIXFO"), column(terms, "NRPARCPGTOFO"), dayIndicator);
  } else if (kind == u"V") {
    writer_->bareFixedDay();
    sup::TADOIBQuery& days = *screen_.qryPrazoForn;
    lookUp(days, "P_CDFORNECED", supplierCode_);
    if (days.IsEmpty()) {
      writer_->blankTerm();
    } else {
      for (days.First(); !days.Eof(); days.Next()) {
        writer_->term(column(days, "NRDIASPGTOFO"), days.FieldByName(QStringLiteral("VRPERCPGTOFO")).AsFloat());
      }
    }
  }
}

void Conversion::items() {
  sup::TADOIBQuery& product = *screen_.qryProduto;
  sup::TADOIBQuery& brand = *screen_.qryMarca;
  const QString pricePattern = patternText(quotation::kPricePattern);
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
    batches_.beforeLookUp();
    lookUp(product, "CDARVPROD", productKey);
    if (product.IsEmpty()) report("Erro_Prod", productKey);

    sup::QuotationWriter::Item item;
    item.productCode = column(product, "CDARVPROD");
    item.productName = text("NOME_PROD");

    item.brandCode = sup::Ajusta(text("MARCA"), 5);
    batches_.beforeLookUp();
    lookUp(brand, "MARCA", item.brandCode);
    if (brand.IsEmpty()) report("Erro_Marca", item.brandCode + u' ' + text("NOME_MARCA"));
    item.brandName = column(brand, "NMMARCA");

    item.quantity = 1;
    // Each product row carries its own dates; a row whose dates do not read ends the
    // conversion with the reader's message.
    item.validityStart = cell("VALIDADE_INI").AsDateTime().date();
    item.validityEnd = cell("VALIDADE_FIN").AsDateTime().date();

    try {
      item.unitPrice = cell("VRUN").AsFloat();
      sup::FormatFloat(pricePattern, item.unitPrice);
    } catch (...) {
      report("Erro_VR", item.productCode);
    }
    writer_->item(item);
  }
  batches_.end();
}

void Conversion::notes() {
  cell("OBS_FORNECEDOR");  // the column's absence ends the conversion here
  for (const QString& note : notes_) writer_->note(note);
}

void Conversion::undo() {
  batches_.end();
  // An unfinished writer leaves nothing behind; a finished file of this conversion goes.
  writer_.reset();
  if (written_) screen_.generatedFiles.remove(outputName_);
  sheet_.Close();
}

}  // namespace

QString TfrmImpPedCol::GeraArq_Cot(const QString& workbookPath) {
  QString message;
  try {
    Conversion conversion(*msgPadrao, *adqImportPlan, *this);
    try {
      return conversion.run(workbookPath);
    } catch (const std::exception& e) {
      message = sup::exceptionMessage(e);
    } catch (...) {
      message = QStringLiteral("Erro inesperado na conversão da planilha.");
    }
    conversion.undo();
  } catch (...) {
    // Nothing may leave the conversion; what failed is already in message.
  }
  return sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Erro_Arquivo")),
                        {workbookPath, u'"' + message + u'"'});
}
