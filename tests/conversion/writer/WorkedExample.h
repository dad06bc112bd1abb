/*
 * Supplies both sides of the golden comparison: the calls that produce the example document and
 * the bytes they should give. The calls run in the order of the document's lines and stop short of
 * finish(), so a test can inspect the buffer or the folder first and must finish a file itself.
 */
#pragma once
// The worked example of the format document (docs/quotation-format.md), written through
// the writer: a supplier with three payment forms in the catalogue, two products and one
// note. Its kind "V" output is golden/worked-example.cot.

#include <QFile>
#include <QString>
#include <string>

#include "conversion/writer/QuotationWriter.h"

namespace example {

// A kind other than "V" or "F" writes nothing between the kind line and the items.
inline void write(sup::QuotationWriter& w, const QString& kind = QStringLiteral("V")) {
  w.region(QStringLiteral("012"), QStringLiteral("GRANDE SAO PAULO"));
  w.validity(QDate(2024, 3, 1), QDate(2024, 3, 31));
  w.buyer(QStringLiteral("COMPRAS01"), QStringLiteral("MARIA SOUZA"));
  w.supplier(QStringLiteral("000123"), QStringLiteral("FORNECEDORA EXEMPLO LTDA"));
  w.separator();
  w.paymentForm(QStringLiteral("01"), QStringLiteral("BOLETO"));
  w.paymentForm(QStringLiteral("02"), QStringLiteral("DEPOSITO BANCARIO"));
  w.paymentForm(QStringLiteral("3"), QStringLiteral("CARTEIRA"));
  w.dpe();
  w.freight(QStringLiteral("C"));
  w.supplierPaymentForm(QStringLiteral("01"), QStringLiteral("BOLETO"));
  w.paymentKind(kind);
  if (kind == u"V") {
    w.bareFixedDay();
    w.term(QStringLiteral("30"), 50);
    w.term(QStringLiteral("60"), 50);
  } else if (kind == u"F") {
    // The empty indicator comes out as I, and the blank term line is part of this call.
    w.fixedDay(QStringLiteral("5"), QStringLiteral("2"), QString());
  }
  w.item({QStringLiteral("1001234"), QStringLiteral("PARAFUSO SEXTAVADO 1/4"), QStringLiteral("00012"),
          QStringLiteral("FIXAFORTE"), 1, QDate(2024, 3, 1), QDate(2024, 3, 31), 12.5});
  w.item({QStringLiteral("1001250"), QStringLiteral("ARRUELA LISA 1/4"), QStringLiteral("00012"),
          QStringLiteral("FIXAFORTE"), 1, QDate(2024, 3, 1), QDate(2024, 3, 31), 0.35});
  w.note(QStringLiteral("PRAZO DE ENTREGA 10 DIAS"));
  w.trailer();
}

// Read without text translation to keep CR LF. Returns an empty array if the file cannot be
// opened, so check for that before comparing.
inline QByteArray golden() {
  QFile file(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/writer/golden/worked-example.cot"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace example
