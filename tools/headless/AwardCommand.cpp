// sup-headless award [--settings FILE] --region R [--buyer B] [--date D] [--rate TAXA]
//                    (--best | --from FILE) [--order-date D] [--pdf FILE] [--approve [--key K]]
//
// The award of a quotation map without a display: queries the map as `compare` does, awards
// each product to its best equivalent cash price (--best: a tie is left open) or as a file
// says (--from: a line "produto;fornecedor[;quantidade[;motivo]]" per product, the supplier by
// its code; a product the file does not name stays open), and prints a line per product and
// the totals. The order date is the map's date unless --order-date gives one (yyyy-mm-dd).
// --pdf writes the approval's paper; --approve makes the purchase orders and prints their
// numbers (--key sends the key of an earlier approval again: its orders are answered, none
// made anew).
//
// Exit code: 0 when something was awarded (and, with --approve, ordered), 1 when nothing, 2
// when an error broke it off (its message is printed), 64 for wrong arguments.

#include <QFile>
#include <QTextStream>
#include <memory>

#include "map/model/AwardReport.h"
#include "map/model/MapTexts.h"
#include "map/orders/OrderDocuments.h"
#include "map/orders/PurchaseOrders.h"
#include "platform/core/Exceptions.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "tools/headless/MapPicks.h"

namespace headless {
namespace {

using namespace quotationmap;

// The offer of `supplier` for the line's product: its lowest equivalent price among the
// product's rows; an error text when the supplier has no single quotation on the map.
std::optional<OfferRef> offerOf(const QuotationMap& map, const AwardLine& line, const QString& supplier,
                                QString& failure) {
  std::optional<size_t> column;
  for (size_t c = 0; c < map.columns.size(); ++c) {
    if (map.columns[c].supplier != supplier && map.columns[c].registration != supplier) continue;
    if (column) {
      failure = sup::userText("headless.fornecedorMaisDeUmaCotacao", {supplier});
      return std::nullopt;
    }
    column = c;
  }
  if (!column) {
    failure = sup::userText("headless.fornecedorSemCotacao", {supplier});
    return std::nullopt;
  }
  std::optional<OfferRef> best;
  for (size_t r = line.firstRow; r < line.endRow; ++r) {
    const auto& offer = map.rows[r].offers[*column];
    if (offer && (!best || offer->equivalent < map.rows[best->row].offers[*column]->equivalent))
      best = OfferRef{r, *column};
  }
  if (!best) failure = sup::userText("headless.fornecedorNaoCotou", {supplier, line.product});
  return best;
}

// Applies the file's choices to an award left open; an error text when a line does not read.
QString applyChoices(const QString& path, const QuotationMap& map, Award& award) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return sup::userText("arquivo.naoLido", {path, file.errorString()});
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  int number = 0;
  while (!in.atEnd()) {
    const QString text = in.readLine(4096);
    ++number;
    if (text.trimmed().isEmpty() || text.trimmed().startsWith(u'#')) continue;
    const QStringList fields = text.split(u';');
    const QString where = sup::userText("headless.arquivoLinha", {path, QString::number(number)}) + u' ';
    const QString product = fields.value(0).trimmed(), supplier = fields.value(1).trimmed();
    size_t index = 0;
    while (index < award.lines.size() && award.lines[index].product != product) ++index;
    if (index == award.lines.size()) return where + sup::userText("headless.produtoForaDoMapa", {product});
    if (supplier.isEmpty()) continue;  // left open
    QString failure;
    const std::optional<OfferRef> offer = offerOf(map, award.lines[index], supplier, failure);
    if (!offer) return where + failure;
    if (fields.size() > 2 && !fields[2].trimmed().isEmpty()) {
      bool ok = false;
      const double quantity = QString(fields[2]).replace(u',', u'.').trimmed().toDouble(&ok);
      if (!ok || quantity <= 0) return where + sup::userText("headless.quantidadeInvalida", {fields[2].trimmed()});
      award.lines[index].quantity = quantity;
    }
    if (const auto refusal = choose(award, map, index, offer, fields.mid(3).join(u';')))
      return where + awardRefusalText(*refusal);
  }
  return {};
}

int awardCommand(HeadlessSession& session, const QStringList& arguments, const QString&) {
  MapPicks picks;
  QString from, orderDateText, pdf, key;
  bool best = false, approve = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (picks.take(arguments, i)) continue;
    const QString& option = arguments[i];
    if (option == QLatin1String("--best")) {
      best = true;
      continue;
    }
    if (option == QLatin1String("--approve")) {
      approve = true;
      continue;
    }
    QString* target = option == QLatin1String("--from")         ? &from
                      : option == QLatin1String("--order-date") ? &orderDateText
                      : option == QLatin1String("--pdf")        ? &pdf
                      : option == QLatin1String("--key")        ? &key
                                                                : nullptr;
    if (!target) return unknownOption("award", option);
    if (i + 1 >= arguments.size()) return usageError("award", sup::userText("headless.opcaoPedeValor", {option}));
    *target = arguments[++i];
  }
  if (!picks.regionGiven || picks.region.isEmpty() || best == !from.isEmpty() || (!key.isEmpty() && !approve))
    return usageError("award");
  if (const std::optional<int> failed = queryMap(session, picks)) return *failed;
  TfrmMapaCotacao* screen = session.mapScreen();
  const QuotationMap& map = screen->mapModel->map();
  if (map.empty()) {
    printLine(stdout, screen->lblResumo->text());
    return 1;
  }
  const QDate orderDate = orderDateText.isEmpty() ? map.date : QDate::fromString(orderDateText, Qt::ISODate);
  if (!orderDate.isValid()) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.dataDoPedidoInvalida", {orderDateText}));
    return kBrokenOff;
  }
  Award award = proposeAward(map, orderDate);
  if (!from.isEmpty()) {
    for (size_t i = 0; i < award.lines.size(); ++i) choose(award, map, i, std::nullopt);
    if (const QString failure = applyChoices(from, map, award); !failure.isEmpty()) {
      printLine(stderr, QStringLiteral("error: ") + failure);
      return kBrokenOff;
    }
  }
  const AwardTotals totals = awardTotals(map, award);
  for (const QString& line : awardReport(map, award, totals, sup::formatSettings())) printLine(stdout, line);

  if (!pdf.isEmpty()) {
    const QString failure =
        purchaseorders::writePdf(purchaseorders::approvalHtml(map, award, totals, sup::formatSettings()), pdf, true,
                                 sup::userText("adjudicacao.adjudicacaoMapaCotacao"));
    if (!failure.isEmpty()) {
      printLine(stderr, QStringLiteral("error: ") + failure);
      return kBrokenOff;
    }
    printLine(stderr, QStringLiteral("information: ") + sup::userText("headless.adjudicacaoGravadaEm", {pdf}));
  }
  if (totals.awardedLines == 0) return 1;
  if (!approve) return 0;

  sup::TNetConnection connection;
  try {
    purchaseorders::openOrdersConnection(connection);
    purchaseorders::OrderClient client(connection);
    if (key.isEmpty()) key = purchaseorders::newApprovalKey();
    printLine(stderr, QStringLiteral("information: ") + sup::userText("headless.chaveDaAprovacao", {key}));
    for (const purchaseorders::PurchaseOrder& order : client.approve(key, sup::FiliProc(), map.buyer, map, award))
      printLine(stdout,
                sup::userText("adjudicacao.pedidoNItemNs",
                              {QString::number(order.number), order.displayName(), QString::number(order.itemCount),
                               texts::money(purchaseorders::centsOf(order.total), sup::formatSettings())}));
  } catch (const sup::Exception& failure) {
    printLine(stderr, QStringLiteral("error: ") + sup::exceptionMessage(failure));
    return kBrokenOff;
  }
  return 0;
}

const CommandRegistration awardRegistration(
    "award",
    "[--settings FILE] --region R [--buyer B] [--date D] [--rate TAXA] (--best | --from FILE) [--order-date D] "
    "[--pdf FILE] [--approve [--key K]]",
    "headless.ajudaAward", awardCommand, "SUP03310");

}  // namespace
}  // namespace headless
