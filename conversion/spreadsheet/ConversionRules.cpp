// The conversion's rules over the held rows. Choices where the workbook or the database
// leave room:
// - An empty cell reads as the empty text wherever text is taken, and so does a null
//   column of a look-up; only PRODUTO and OBS_FORNECEDOR are tested for emptiness.
// - An empty price cell is a missing price: it is reported as Erro_VR, never written as 0.
// - The quotation's region, buyer and supplier are the first data row's; the cells of
//   later rows are not read.
// - A sheet with the column COTADO (a request's workbook) lets the supplier decline a product
//   row with "N" there (blanks around it and letter case aside): the row gives no item line
//   and no problem, whatever its other cells hold. Without that column nothing changes.
// - A sheet with the column PEDIDO names the request it answers: the first data row's number
//   there becomes the quotation's first note, "PEDIDO DE COTACAO <number>", so that the
//   import service links the answer to its request while the file keeps its layout.
// - FRETE and CONDICAO_PGTO, when the sheet has them and the first data row fills them, are
//   the supplier's own freight and payment condition: they take the place of the register's
//   in the terms block (the payment form stays the register's). A value that is no freight or
//   no condition is a problem of the quotation's own values. Empty or absent, the register's
//   terms are written as before. When either is filled, the note "TERMOS: FRETE DA RESPOSTA,
//   CONDICAO DO CADASTRO" (each DA RESPOSTA or DO CADASTRO as it was) follows the request's,
//   so that the map can say where the terms came from.
#include "conversion/spreadsheet/ConversionRules.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "conversion/spreadsheet/ConversionLookUps.h"
#include "conversion/spreadsheet/OfferedTerms.h"
#include "conversion/spreadsheet/QuotationSheet.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "conversion/writer/QuotationWriter.h"
#include "platform/core/TermsSourceNote.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Messages.h"
#include "platform/workbook/WorkbookQuery.h"

namespace sup03300 {

void StopAtFirstProblem::report(const ConversionProblem& problem, bool catalogueCheck) {
  throw ConversionFailure(problem.message, catalogueCheck);
}

void CollectProblems::report(const ConversionProblem& problem, bool) { problems.push_back(problem); }

QString codeAfterPrefix(const QString& cell, qsizetype width) {
  qsizetype end = cell.size();
  while (end > 0 && cell.at(end - 1).isSpace()) --end;
  qsizetype lead = 0;
  while (lead < end && cell.at(lead).isSpace()) ++lead;
  // A blank right before the digits stands where the prefix letter would.
  const qsizetype prefix = lead > 0 && lead < end && cell.at(lead).isDigit() ? 0 : lead;
  const qsizetype start = prefix + 1;
  if (start >= end) return QString();
  return cell.mid(start, std::min(width, end - start)).trimmed();
}

namespace {

/// The rules end here: a problem after which nothing can be read was reported.
struct RulesEnded {};

class Rules {
 public:
  Rules(const QuotationSheet& sheet, ConversionLookUps& lookUps, const sup::TMessages& catalogue,
        sup::QuotationWriter& writer, ProblemReporter& reporter)
      : sheet_(sheet), lookUps_(lookUps), messages_(catalogue), writer_(writer), reporter_(reporter) {}

  RulesOutcome run() {
    try {
      if (reporter_.collectsAll()) requireColumns();
      header();
      if (headerGood_) {
        paymentForms();
        supplierTerms();
      }
      items();
      notes();
      if (headerGood_) {
        writer_.trailer();
        outcome_.quotationWritten = true;
      }
    } catch (const RulesEnded&) {
      outcome_.quotationWritten = false;
    }
    return std::move(outcome_);
  }

 private:
  QString msg(const char* key, const QString& argument = QString()) const {
    return sup::FormatMsg(messages_.Msg(QLatin1String(key)), {argument});
  }
  /// A check of the catalogue failed at a row's cell.
  void failed(int row, Column c, const char* key, const QString& argument = QString()) {
    reporter_.report({row, QLatin1String(columnInfo(c).name), msg(key, argument)}, true);
  }
  /// Nothing more can be read: the reader's own text, for the whole workbook.
  [[noreturn]] void ended(const QString& message) {
    reporter_.report({0, QString(), message}, false);
    throw RulesEnded();
  }

  // Every column whose absence ends the conversion somewhere, all named at once.
  void requireColumns() {
    bool missing = false;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      if (kColumns[c].readOnlyOnAFailure || sheet_.has(static_cast<Column>(c))) continue;
      reporter_.report({0, QString(), sup::workbookcell::missingColumnText(QLatin1String(kColumns[c].name))}, false);
      missing = true;
    }
    if (missing) throw RulesEnded();
  }

  const HeldRow& firstRow(Column c) {
    if (!sheet_.has(c)) ended(sup::workbookcell::missingColumnText(QLatin1String(columnInfo(c).name)));
    if (sheet_.rows().empty()) ended(sup::workbookcell::noDataRowText(sheet_.fieldName(c)));
    return sheet_.rows().front();
  }
  QString text(const HeldRow& row, Column c) {
    if (!sheet_.has(c)) ended(sup::workbookcell::missingColumnText(QLatin1String(columnInfo(c).name)));
    return sheet_.text(row, c);
  }

  // A validity date: the column is there, its cell reads as a date, and the date is one the
  // file's date fields can hold (years 1 to 9999).
  std::optional<QDate> validityDate(const HeldRow& row, Column c) const {
    if (!sheet_.has(c)) return std::nullopt;
    const std::optional<QDateTime> value = sheet_.dateTime(row, c);
    if (!value) return std::nullopt;
    const QDate date = value->date();
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) return std::nullopt;
    return date;
  }

  // The unit price: the column is there and its cell reads as a finite number.
  std::optional<double> unitPrice(const HeldRow& row) const {
    if (!sheet_.has(Column::Vrun)) return std::nullopt;
    const std::optional<double> value = sheet_.number(row, Column::Vrun);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
  }

  // A product row's own date: the reader's text when it does not read.
  std::optional<QDate> itemDate(const HeldRow& row, Column c) {
    if (!sheet_.has(c)) ended(sup::workbookcell::missingColumnText(QLatin1String(columnInfo(c).name)));
    if (const std::optional<QDateTime> value = sheet_.dateTime(row, c)) return value->date();
    reporter_.report({row.sheetRow, QLatin1String(columnInfo(c).name),
                      sheet_.notConverted(row, c, sup::workbookcell::Expected::Date)},
                     false);
    return std::nullopt;
  }

  void header() {
    const HeldRow& first = firstRow(Column::Regiao);
    const int r = first.sheetRow;
    bool good = true;

    const QString regionCode = sup::Ajusta(text(first, Column::Regiao), 3);
    if (!lookUps_.regionExists(regionCode)) {
      good = false;
      failed(r, Column::Regiao, "Erro_Regiao", regionCode + u' ' + text(first, Column::NomeRegiao));
    }
    const QString regionName = text(first, Column::NomeRegiao);
    if (good) writer_.region(regionCode, regionName);

    // Validity: each date checked before it is written, or its own message.
    const std::optional<QDate> start = validityDate(first, Column::ValidadeIni);
    if (!start) {
      good = false;
      startFailed_ = true;
      failed(r, Column::ValidadeIni, "Erro_DtIni");
    }
    const std::optional<QDate> end = validityDate(first, Column::ValidadeFin);
    if (!end) {
      good = false;
      endFailed_ = true;
      failed(r, Column::ValidadeFin, "Erro_DtFin");
    }
    if (good) writer_.validity(*start, *end);

    // Buyer: the message names the cell as the supplier typed it, not the fitted code.
    const QString buyerCell = text(first, Column::Comprador);
    const QString buyerCode = sup::Ajusta(buyerCell, 12);
    if (!lookUps_.buyerExists(buyerCode)) {
      good = false;
      failed(r, Column::Comprador, "Erro_Comp", buyerCell + u' ' + text(first, Column::NomeComprador));
    }
    const QString buyerName = text(first, Column::NomeComprador);
    if (good) writer_.buyer(buyerCode, buyerName);

    // Supplier: the registration number follows the cell's first character.
    const QString registration = codeAfterPrefix(text(first, Column::Fornecedor), 21);
    const std::optional<SupplierRow> supplier = lookUps_.supplier(registration);
    if (!supplier) {
      good = false;
      failed(r, Column::Fornecedor, "Erro_Forn", registration);
    }
    if (good) {
      supplierCode_ = supplier->code;
      writer_.supplier(supplierCode_, supplier->companyName);
      writer_.separator();
    }
    offeredTerms(first, good);
    headerGood_ = good;
  }

  // The supplier's own freight and condition, judged with the quotation's own values.
  void offeredTerms(const HeldRow& first, bool& good) {
    const QString freight = offeredCell(first, Column::Frete);
    if (!freight.isEmpty()) {
      offeredFreight_ = offeredFreight(freight);
      if (!offeredFreight_) {
        good = false;
        offeredProblem(first, Column::Frete, "conversao.freteInvalido", freight);
      }
    }
    const QString payment = offeredCell(first, Column::CondicaoPgto);
    if (!payment.isEmpty()) {
      offeredPayment_ = offeredPayment(payment);
      if (!offeredPayment_) {
        good = false;
        offeredProblem(first, Column::CondicaoPgto, "conversao.condicaoInvalida", payment);
      }
    }
  }
  // A cell of any length is named by its start.
  static QString shortened(const QString& typed) {
    constexpr qsizetype kShown = 40;
    return typed.size() > kShown ? typed.left(kShown) + QChar(0x2026) : typed;
  }
  QString offeredCell(const HeldRow& row, Column c) const {
    return sheet_.has(c) ? sheet_.text(row, c).trimmed() : QString();
  }
  void offeredProblem(const HeldRow& row, Column c, const char* key, const QString& typed) {
    reporter_.report({row.sheetRow, QLatin1String(columnInfo(c).name),
                      sup::userText(key, {shortened(typed), QString::number(row.sheetRow)})},
                     false);
  }

  void paymentForms() {
    for (const PaymentFormRow& form : lookUps_.paymentForms()) writer_.paymentForm(form.code, form.name);
  }

  void supplierTerms() {
    const SupplierTermsRow terms = lookUps_.supplierTerms(supplierCode_);
    writer_.dpe();
    writer_.freight(offeredFreight_.value_or(terms.freight));
    writer_.supplierPaymentForm(terms.paymentFormCode, terms.paymentFormName);
    if (offeredPayment_) {
      offeredCondition(*offeredPayment_);
      return;
    }
    const QString& kind = terms.paymentKind;
    writer_.paymentKind(kind);

    if (kind == u"F") {
      QString dayIndicator = terms.dayIndicator;
      if (sup::EmptyString(dayIndicator)) dayIndicator = QStringLiteral("I");
      writer_.fixedDay(terms.fixedDay, terms.instalments, dayIndicator);
    } else if (kind == u"V") {
      writer_.bareFixedDay();
      const std::vector<TermDayRow> days = lookUps_.termDays(supplierCode_);
      if (days.empty()) {
        writer_.blankTerm();
      } else {
        for (const TermDayRow& day : days) writer_.term(day.days, day.percentage);
      }
    }
  }

  // Cash is kind "A", with no terms block; instalments are kind "V" with one term line each.
  void offeredCondition(const OfferedPayment& payment) {
    if (payment.cash) {
      writer_.paymentKind(QStringLiteral("A"));
      return;
    }
    writer_.paymentKind(QStringLiteral("V"));
    writer_.bareFixedDay();
    for (const OfferedInstalment& instalment : payment.instalments)
      writer_.term(QString::number(instalment.days), instalment.percentage);
  }

  void items() {
    // The notes are taken on the same pass over the rows and written after the last item
    // line. A sheet without the notes column fails in notes(), once the item lines are
    // written.
    const bool noteColumn = sheet_.has(Column::ObsFornecedor);
    for (const HeldRow& row : sheet_.rows()) {
      if (noteColumn) {
        QString note = sheet_.text(row, Column::ObsFornecedor);
        if (!sup::EmptyString(note)) notes_.append(std::move(note));
      }
      const QString productCell = text(row, Column::Produto);
      if (sup::EmptyString(productCell)) continue;
      if (declined(row)) continue;
      item(row, productCell);
    }
    // A sheet that could not be read to its end fails where its rows end.
    if (!sheet_.readFailure().isEmpty()) ended(sheet_.readFailure());
    lookUps_.endProductLookUps();
  }

  bool declined(const HeldRow& row) const {
    return sheet_.has(Column::Cotado) &&
           sheet_.text(row, Column::Cotado).trimmed().compare(u"N", Qt::CaseInsensitive) == 0;
  }

  void item(const HeldRow& row, const QString& productCell) {
    const int r = row.sheetRow;
    ++outcome_.productRows;
    bool good = true;

    const QString productKey = codeAfterPrefix(productCell, 20);
    const std::optional<QString> productCode = lookUps_.product(productKey);
    if (!productCode) {
      good = false;
      failed(r, Column::Produto, "Erro_Prod", productKey);
    }

    sup::QuotationWriter::Item item;
    item.productCode = productCode.value_or(productKey);
    item.productName = text(row, Column::NomeProd);

    item.brandCode = sup::Ajusta(text(row, Column::Marca), 5);
    const std::optional<QString> brandName = brandNameOf(item.brandCode);
    if (!brandName) {
      good = false;
      // A sheet without the brand's name column still tells which brand it is.
      const QString name =
          sheet_.has(Column::NomeMarca) || !reporter_.collectsAll() ? text(row, Column::NomeMarca) : QString();
      failed(r, Column::Marca, "Erro_Marca", item.brandCode + u' ' + name);
    }
    item.brandName = brandName.value_or(QString());

    item.quantity = 1;
    // Each product row carries its own dates; the first data row's were judged already.
    const bool first = r == sheet_.rows().front().sheetRow;
    const std::optional<QDate> start = first && startFailed_ ? std::nullopt : itemDate(row, Column::ValidadeIni);
    const std::optional<QDate> end = first && endFailed_ ? std::nullopt : itemDate(row, Column::ValidadeFin);
    good = good && start && end;

    const std::optional<double> price = unitPrice(row);
    if (!price) {
      good = false;
      failed(r, Column::Vrun, "Erro_VR", item.productCode);
    }
    if (!good) return;
    item.validityStart = *start;
    item.validityEnd = *end;
    item.unitPrice = *price;
    if (headerGood_) writer_.item(item);
    outcome_.items.push_back({r, item.productCode, item.brandCode});
  }

  // A workbook names a few brands on many rows: each is looked up once per conversion.
  const std::optional<QString>& brandNameOf(const QString& brandCode) {
    auto known = brandNames_.find(brandCode);
    if (known == brandNames_.end()) known = brandNames_.emplace(brandCode, lookUps_.brandName(brandCode)).first;
    return known->second;
  }

  void notes() {
    if (!sheet_.has(Column::ObsFornecedor)) {
      ended(sup::workbookcell::missingColumnText(QLatin1String(columnInfo(Column::ObsFornecedor).name)));
    }
    if (headerGood_) {
      if (sheet_.has(Column::Pedido) && !sheet_.rows().empty()) {
        const QString number = sheet_.text(sheet_.rows().front(), Column::Pedido).trimmed();
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
        if (digits.match(number).hasMatch()) writer_.note(QStringLiteral("PEDIDO DE COTACAO ") + number);
      }
      // The file says which of its terms are the supplier's own, when any is.
      if (offeredFreight_ || offeredPayment_)
        writer_.note(sup::termsSourceNote({offeredFreight_.has_value(), offeredPayment_.has_value()}));
      for (const QString& note : notes_) writer_.note(note);
    }
  }

  const QuotationSheet& sheet_;
  ConversionLookUps& lookUps_;
  const sup::TMessages& messages_;
  sup::QuotationWriter& writer_;
  ProblemReporter& reporter_;
  bool headerGood_ = false;
  bool startFailed_ = false, endFailed_ = false;
  QString supplierCode_;
  std::optional<QString> offeredFreight_;
  std::optional<OfferedPayment> offeredPayment_;
  QStringList notes_;                                               // the non-empty note cells, in row order
  std::unordered_map<QString, std::optional<QString>> brandNames_;  // by brand code
  RulesOutcome outcome_;
};

}  // namespace

RulesOutcome runConversionRules(const QuotationSheet& sheet, ConversionLookUps& lookUps,
                                const sup::TMessages& catalogue, sup::QuotationWriter& writer,
                                ProblemReporter& reporter) {
  return Rules(sheet, lookUps, catalogue, writer, reporter).run();
}

}  // namespace sup03300
