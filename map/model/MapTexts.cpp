/*
 * Turns the map's codes, numbers and dates into the wording shown on screen and in exported files.
 * Fixed phrases come from sup::userText, while separators and the date format come from the
 * settings passed in. The functions keep no state and return plain text, so a caller that builds
 * HTML must escape it.
 */
#include "map/model/MapTexts.h"

#include <QDateTime>

#include "platform/text/UserTexts.h"

namespace quotationmap::texts {

QString missingField() { return sup::userText("mapa.respostaMapaCotacaoNao"); }
QString best() { return sup::userText("mapa.melhor"); }
QString tie() { return sup::userText("mapa.empate"); }
QString freightByBuyer() { return sup::userText("mapa.freteF"); }
QString everyBuyer() { return sup::userText("mapa.todosCompradores"); }

// An unknown code is shown as it came rather than hidden; only an empty one reads as not informed.
QString freightName(const QString& freight) {
  if (freight == QLatin1String("C")) return sup::userText("mapa.cContaFornecedor");
  if (freight == QLatin1String("F")) return sup::userText("mapa.fContaComprador");
  return freight.isEmpty() ? sup::userText("mapa.naoInformado") : freight;
}

QString conditionSource(const QuotationColumn& column) {
  return column.conditionFromAnswer ? sup::userText("mapa.condicaoResposta") : sup::userText("mapa.condicaoCadastro");
}

QString freightSource(const QuotationColumn& column) {
  return column.freightFromAnswer ? sup::userText("mapa.freteResposta") : sup::userText("mapa.freteCadastro");
}

QString clockTime(QTime value) { return value.toString(QStringLiteral("HH:mm")); }

QString rate(double monthlyRatePercent, const sup::FormatSettings& settings) {
  return sup::FormatFloat(u"0.00", monthlyRatePercent, settings) + sup::userText("mapa.aoMes");
}

namespace {

// Drops the decimals of a whole percentage: with a decimal comma, "50,00" becomes "50%", while
// "33,33" and "12,50" keep both digits. The three characters chopped are the separator and two
// zeros.
QString percent(double value, const sup::FormatSettings& settings) {
  QString text = sup::FormatFloat(u"0.00", value, settings);
  const QString zeros = QString(settings.decimalSeparator) + QStringLiteral("00");
  if (text.endsWith(zeros)) text.chop(3);
  return text + u'%';
}

}  // namespace

// The kind decides which fields are read: "V" uses the terms, "F" the fixed day and instalments,
// "A" neither. Two "V" terms of 30 and 60 days at half each give "30/60" and "50% + 50%".
QString conditions(const QuotationColumn& column, const sup::FormatSettings& settings) {
  const PaymentConditions& c = column.conditions;
  if (c.kind == QLatin1String("A")) return sup::userText("mapa.vista");
  if (c.kind == QLatin1String("V")) {
    if (c.terms.empty()) return sup::userText("mapa.prazoSemPrazosInformados");
    QStringList days, shares;
    for (const PaymentTerm& term : c.terms) {
      days << QString::number(term.days);
      shares << percent(term.percentage, settings);
    }
    return sup::userText("mapa.dias").arg(days.join(u'/'), shares.join(QStringLiteral(" + ")));
  }
  if (c.kind == QLatin1String("F")) {
    // A missing, zero or negative number of instalments counts as one, which also selects the
    // singular word below.
    const int count = std::max(1, c.instalments.value_or(1));
    return sup::userText("mapa.diaFixo")
        .arg(c.fixedDay ? QString::number(*c.fixedDay) : QStringLiteral("?"))
        .arg(count)
        .arg(count == 1 ? sup::userText("mapa.parcela") : sup::userText("mapa.parcelas"),
             c.dayIndicator == QLatin1String("U") ? sup::userText("mapa.diaUtil") : QString());
  }
  return sup::userText("mapa.condicaoNaoInformada");
}

// An empty result means there is nothing to remark, and offerDetail then adds no extra line.
QString scheduleRemark(const QuotationColumn& column, const sup::FormatSettings& settings) {
  switch (column.schedule.basis) {
    case ScheduleBasis::NotGiven:
      return sup::userText("mapa.condicaoPagamentoNaoInformada");
    case ScheduleBasis::Rescaled:
      return sup::userText("mapa.percentuaisPrazosSomamTomados").arg(percent(column.schedule.percentageSum, settings));
    case ScheduleBasis::FixedDay: {
      QStringList days;
      for (const Payment& p : column.schedule.payments) days << QString::number(p.days);
      return sup::userText("mapa.parcelasDiasDataMapa").arg(days.join(u'/'));
    }
    default:
      return QString();
  }
}

// The name alone serves while the supplier has one column. The count includes the column itself,
// so from two upwards the buyer and the start of validity are added to tell them apart.
QString columnCaption(const QuotationMap& map, size_t column, const sup::FormatSettings& settings) {
  const QuotationColumn& c = map.columns[column];
  int sameSupplier = 0;
  for (const QuotationColumn& other : map.columns) sameSupplier += other.supplier == c.supplier;
  if (sameSupplier <= 1) return c.displayName();
  return QStringLiteral("%1 (%2, %3)").arg(c.displayName(), c.buyer, date(c.validFrom, settings));
}

namespace {

// Takes the settings by value, so clearing the separator does not reach the caller's copy.
sup::FormatSettings ungrouped(sup::FormatSettings settings) {
  settings.thousandSeparator = QChar();
  return settings;
}

}  // namespace

// Formats five decimals, then drops up to three trailing zeros so that at least two decimals
// remain: 12.5 gives "12,50" and 3.1234 gives "3,1234" with a decimal comma.
QString price(double value, const sup::FormatSettings& settings, bool grouped) {
  QString text =
      sup::FormatFloat(grouped ? u"#,##0.00000" : u"0.00000", value, grouped ? settings : ungrouped(settings));
  for (int i = 0; i < 3 && text.endsWith(u'0'); ++i) text.chop(1);
  return text;
}

// Keeps all four decimals, unlike price, so equivalent prices line up when compared.
QString equivalent(double value, const sup::FormatSettings& settings, bool grouped) {
  return sup::FormatFloat(grouped ? u"#,##0.0000" : u"0.0000", value, grouped ? settings : ungrouped(settings));
}

QString quantity(double value, const sup::FormatSettings& settings) {
  return sup::FormatFloat(u"#,##0.000", value, settings);
}

// An invalid date gives an empty text.
QString date(QDate value, const sup::FormatSettings& settings) {
  return value.isValid() ? sup::FormatDate(settings.shortDateFormat, value, settings) : QString();
}

// A text that does not parse is returned unchanged, so the stored value still shows. A trailing
// "Z" is read as UTC and converted to the workstation's zone.
QString importTime(const QString& utc, const sup::FormatSettings& settings) {
  const QDateTime when = QDateTime::fromString(utc, Qt::ISODate);
  if (!when.isValid()) return utc;
  const QDateTime local = when.toLocalTime();
  return date(local.date(), settings) + u' ' + local.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace quotationmap::texts

namespace quotationmap::texts {

QString money(long long cents, const sup::FormatSettings& settings) {
  // Whole reais and cents apart: a double would round large amounts.
  const bool negative = cents < 0;
  // The sign is taken off first, because / and % on a negative amount would both give negative
  // parts.
  const long long magnitude = negative ? -cents : cents;
  QString whole = sup::FormatFloat(u"#,##0", static_cast<double>(magnitude / 100), settings);
  // Padded to two digits, so 5 cents read "05": -123405 splits into 1234 and "05" and shows as
  // "-R$ 1.234,05" with Brazilian separators.
  const QString fraction = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
  return (negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + whole + settings.decimalSeparator + fraction;
}

}  // namespace quotationmap::texts
