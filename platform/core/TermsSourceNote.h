#pragma once
// The note a quotation converted from a request's workbook carries about its terms: whether
// its freight and its payment condition are the ones the supplier wrote in the workbook
// (FRETE, CONDICAO_PGTO) or the supplier's register's. The conversion writes it, the map reads
// it back to say where each quotation's terms came from; the file keeps its layout (one note
// line more).

#include <QRegularExpression>
#include <QString>
#include <optional>

namespace sup {

struct TermsSource {
  bool freightOffered = false;    ///< the freight is the answer's, not the register's
  bool conditionOffered = false;  ///< the payment condition is the answer's
};

/// "TERMOS: FRETE DA RESPOSTA, CONDICAO DO CADASTRO" and the like.
inline QString termsSourceNote(TermsSource source) {
  auto from = [](bool offered) { return offered ? QStringLiteral("DA RESPOSTA") : QStringLiteral("DO CADASTRO"); };
  return QStringLiteral("TERMOS: FRETE %1, CONDICAO %2")
      .arg(from(source.freightOffered), from(source.conditionOffered));
}

/// The source a note names, when it is such a note (blanks around it aside).
inline std::optional<TermsSource> readTermsSourceNote(const QString& note) {
  static const QRegularExpression pattern(
      QStringLiteral("^TERMOS: FRETE (DA RESPOSTA|DO CADASTRO), CONDICAO (DA RESPOSTA|DO CADASTRO)$"));
  const QRegularExpressionMatch match = pattern.match(note.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  return TermsSource{match.captured(1) == u"DA RESPOSTA", match.captured(2) == u"DA RESPOSTA"};
}

}  // namespace sup
