/*
 * Carries an award to the server as purchase orders and turns the answers back into records.
 * Requests take their values as text, the award's lines packed into one JSON array, and answers
 * come as packets read field by field. Orders that come back from making or listing hold only
 * their heads; a further call for an order fetches its lines and payment terms. The connection
 * belongs to the caller, who opens it before a client's calls use it.
 */
#include "map/orders/PurchaseOrders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "platform/dataset/ClientDataSet.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"

namespace purchaseorders {
namespace {

// Empty or unreadable text gives no value while "0" gives 0, so a caller can tell a missing number
// from a zero unless it adds value_or(0).
std::optional<int> optionalInt(const sup::TClientDataSet& rows, const char* field) {
  bool ok = false;
  const int value = rows.FieldByName(QLatin1String(field)).AsString().toInt(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

QString textOf(const sup::TClientDataSet& rows, const char* field) {
  return rows.FieldByName(QLatin1String(field)).AsString();
}

// A decimal of the map (a double) as the text the service reads: a point and `decimals` places.
QString decimalText(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The server object is named again before each call, because the connection is the caller's and
// may have been pointed at another. The kind is 4 where the answer is read as rows and 3 where it
// is dropped.
sup::DataPacket call(sup::TNetConnection& connection, const QString& method, const std::vector<sup::TRemoteArg>& args,
                     int expectedKind) {
  connection.SetServerName(QLatin1String(kServerObject));
  return sup::CheckResultServ(connection.AppServer().Call(method, args), true, expectedKind);
}

}  // namespace

// A name made of blanks counts as missing, so the choice falls through to the supplier's code.
QString PurchaseOrder::displayName() const {
  if (!tradeName.trimmed().isEmpty()) return tradeName.trimmed();
  if (!companyName.trimmed().isEmpty()) return companyName.trimmed();
  return supplier;
}

// Unreadable order numbers become 0 and a date that is not in ISO form becomes an invalid QDate,
// without an error here. `lines` and `terms` stay empty until readLines.
std::vector<PurchaseOrder> ordersOf(const sup::DataPacket& packet) {
  sup::TClientDataSet rows;
  rows.setData(packet);
  std::vector<PurchaseOrder> orders;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    PurchaseOrder o;
    o.number = textOf(rows, "NRPEDIDO").toLongLong();
    o.quotation = textOf(rows, "NRCOTACAO").toLongLong();
    o.supplier = textOf(rows, "CDFORNECED");
    o.tradeName = textOf(rows, "NMFANTFORN");
    o.companyName = textOf(rows, "NMRAZSOCFORN");
    o.registration = textOf(rows, "NRINSJURFORN");
    o.email = textOf(rows, "DSEMAILFORN");
    o.branch = textOf(rows, "CDFILIAL");
    o.region = textOf(rows, "CDREGIAO");
    o.buyer = textOf(rows, "CDOPERADOR");
    o.date = QDate::fromString(textOf(rows, "DTPEDIDO"), Qt::ISODate);
    o.freight = textOf(rows, "IDTPFRETCOT");
    o.paymentForm = textOf(rows, "CDFORMPGTO");
    o.paymentFormName = textOf(rows, "NMFORMPGTO");
    o.paymentKind = textOf(rows, "IDTPFORPGTCOT");
    o.fixedDay = optionalInt(rows, "NRDIAPGFIXCOT");
    o.instalments = optionalInt(rows, "NRPARCPGTOCOT");
    o.dayIndicator = textOf(rows, "IDUTDIAPGTCOT");
    o.itemCount = optionalInt(rows, "NRITENS").value_or(0);
    o.total = textOf(rows, "VRTOTAL");
    o.state = textOf(rows, "IDSITUACAO");
    o.createdAt = textOf(rows, "DTCRIACAO");
    o.sentAt = textOf(rows, "DTENVIO");
    o.cancelledAt = textOf(rows, "DTCANCELAMENTO");
    o.cancelReason = textOf(rows, "DSMOTIVOCANC");
    orders.push_back(std::move(o));
  }
  return orders;
}

// An offer is named by its quotation's number and its item there, not by its place in the map.
// Decimals go as texts of fixed length: a quantity of 12.5 is sent as "12.500", an equivalent of
// 3.2 as "3.2000". Open lines are left out, so an award with nothing chosen gives "[]".
QString approvalLines(const quotationmap::QuotationMap& map, const quotationmap::Award& award) {
  QJsonArray lines;
  for (const quotationmap::AwardLine& line : award.lines) {
    if (!line.chosen) continue;
    const auto& offer = map.rows[line.chosen->row].offers[line.chosen->column];
    // A cell of the map may hold no offer; the fields below are read through it, so such a line
    // has to be skipped first.
    if (!offer) continue;
    lines.append(QJsonObject{{QStringLiteral("cotacao"), map.columns[line.chosen->column].number},
                             {QStringLiteral("item"), offer->item},
                             {QStringLiteral("quantidade"), decimalText(line.quantity, 3)},
                             {QStringLiteral("equivalente"), decimalText(offer->equivalent, 4)},
                             {QStringLiteral("motivo"), line.reason}});
  }
  return QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact));
}

// Works on the digits, so no binary rounding enters: "350.18" gives 350 * 100 + 18 = 35018. The
// sign is taken off first because "-0" reads as plain 0, and "-0.05" would otherwise lose its
// minus. Empty text gives 0.
long long centsOf(const QString& decimal) {
  const bool negative = decimal.startsWith(u'-');
  const QString digits = negative ? decimal.mid(1) : decimal;
  const qsizetype point = digits.indexOf(u'.');
  const QString whole = point < 0 ? digits : digits.left(point);
  // Padding makes "7.5" count as 50 cents, not 5. Decimals past the second are cut, not rounded:
  // "1.999" gives 199.
  const QString fraction = point < 0 ? QString() : (digits.mid(point + 1) + QStringLiteral("00")).left(2);
  const long long magnitude = whole.toLongLong() * 100 + fraction.toLongLong();
  return negative ? -magnitude : magnitude;
}

QString newApprovalKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void openOrdersConnection(sup::TNetConnection& connection) {
  connection.SetServerName(QLatin1String(kServerObject));
  connection.SetThrowException(true);
  // The host and port are read from the settings when the handler runs, so it must be in place
  // before SetConnected(true) below.
  connection.BeforeConnect = [&connection](QObject*) {
    connection.SetHost(sup::WebURL());
    connection.SetPort(sup::WebPort());
  };
  connection.SetConnected(true);
}

std::vector<PurchaseOrder> OrderClient::approve(const QString& key, const QString& branch, const QString& buyer,
                                                const quotationmap::QuotationMap& map,
                                                const quotationmap::Award& award) {
  return ordersOf(call(connection_, QStringLiteral("GerarPedidos"),
                       {sup::ByVal(key), sup::ByVal(branch), sup::ByVal(buyer),
                        sup::ByVal(award.orderDate.toString(Qt::ISODate)), sup::ByVal(approvalLines(map, award))},
                       4));
}

std::vector<PurchaseOrder> OrderClient::orders(const QString& supplier, const QString& state) {
  return ordersOf(call(connection_, QStringLiteral("Pedidos"), {sup::ByVal(supplier), sup::ByVal(state)}, 4));
}

// One answer carries both kinds of row: "P" in IDLINHA marks a payment term, and the rest are
// order lines.
void OrderClient::readLines(PurchaseOrder& order) {
  sup::TClientDataSet rows;
  // The call comes before the clearing, so an order keeps its earlier lines and terms if the call
  // raises. Clearing then lets the same order be read twice without doubling them.
  rows.setData(call(connection_, QStringLiteral("ItensPedido"), {sup::ByVal(QString::number(order.number))}, 4));
  order.lines.clear();
  order.terms.clear();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (textOf(rows, "IDLINHA") == QLatin1String("P")) {
      order.terms.push_back({optionalInt(rows, "NRDIASPGTO").value_or(0), textOf(rows, "VRPERCPGTO")});
      continue;
    }
    OrderLine l;
    l.item = optionalInt(rows, "NRITEM").value_or(0);
    l.quotation = textOf(rows, "NRCOTACAO").toLongLong();
    l.quotationItem = optionalInt(rows, "NRITEMCOT").value_or(0);
    l.product = textOf(rows, "CDARVPROD");
    l.productName = textOf(rows, "NMPRODUTO");
    l.brand = textOf(rows, "CDMARCA");
    l.brandName = textOf(rows, "NMMARCA");
    l.quantity = textOf(rows, "QTITEM");
    l.price = textOf(rows, "VRUNITARIO");
    l.total = textOf(rows, "VRTOTAL");
    l.equivalent = textOf(rows, "VREQUIVALENTE");
    l.reason = textOf(rows, "DSMOTIVO");
    order.lines.push_back(std::move(l));
  }
}

void OrderClient::cancel(qint64 order, const QString& reason) {
  call(connection_, QStringLiteral("CancelarPedido"), {sup::ByVal(QString::number(order)), sup::ByVal(reason)}, 3);
}

void OrderClient::markSent(qint64 order) {
  call(connection_, QStringLiteral("PedidoEnviado"), {sup::ByVal(QString::number(order))}, 3);
}

}  // namespace purchaseorders
