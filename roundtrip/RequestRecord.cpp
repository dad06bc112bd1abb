/*
 * Carries requests for quotations to and from the application server. A request goes out as
 * compact JSON, and packets come back whose rows are read by field name. Storing a request and
 * recording a send carry a key and are tried a second time after a connection error; the other
 * calls are tried once. Errors that remain reach the caller as exceptions.
 */
#include "roundtrip/RequestRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "platform/core/Exceptions.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"

namespace roundtrip {
namespace {

const QString kObject = QStringLiteral("Sup03320.rdmPedidoCotacao");
const QString kIsoDate = QStringLiteral("yyyy-MM-dd");

// The cells of a packet's row by field name.
class PacketRow {
 public:
  // Keeps references only, so it must not outlive the packet; the loops below make one per row.
  PacketRow(const sup::DataPacket& packet, const sup::DataPacket::Row& row) : packet_(packet), row_(row) {}
  // An unknown field, a row too short and a null cell all read as an empty string. Numbers
  // converted from it become 0 and dates become invalid, with no exception.
  QString operator[](const char* name) const {
    const int at = packet_.fieldIndex(QLatin1String(name));
    return at < 0 || static_cast<size_t>(at) >= row_.size() ? QString()
                                                            : row_[static_cast<size_t>(at)].value_or(QString());
  }

 private:
  const sup::DataPacket& packet_;
  const sup::DataPacket::Row& row_;
};

}  // namespace

// One successful send is enough: a failed attempt followed by a delivered one gives true, in
// either order.
bool StoredRequest::sentTo(const QString& supplier) const {
  return std::any_of(sends.begin(), sends.end(),
                     [&supplier](const RecordedSend& s) { return s.supplier == supplier && s.sent; });
}

// The number and the names are left out, so the bytes depend only on what the buyer asked. The
// dialog compares them to decide whether its key still fits. Object keys have a fixed order in Qt,
// but arrays keep theirs, so the same lines or suppliers in another order make a different
// document. Quantities stay strings and suffer no rounding.
QByteArray requestDocument(const RequestRecord& r) {
  QJsonArray lines;
  for (const RecordLine& l : r.lines) {
    lines.append(QJsonObject{{QStringLiteral("CDARVPROD"), l.product},
                             {QStringLiteral("CDMARCA"), l.brand},
                             {QStringLiteral("QTITEM"), l.quantity},
                             {QStringLiteral("DSUNIDADE"), l.unit}});
  }
  const QJsonObject document{{QStringLiteral("CDFILIAL"), r.branch},
                             {QStringLiteral("CDOPERADOR"), r.buyer},
                             {QStringLiteral("CDREGIAO"), r.region},
                             {QStringLiteral("DTINIVALCOT"), r.validFrom.toString(kIsoDate)},
                             {QStringLiteral("DTFINVALCOT"), r.validTo.toString(kIsoDate)},
                             {QStringLiteral("DTLIMRESP"), r.deadline.toString(kIsoDate)},
                             {QStringLiteral("ITENS"), lines},
                             {QStringLiteral("FORNECEDORES"), QJsonArray::fromStringList(r.suppliers)}};
  return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// A random UUID of 36 characters. The caller must keep it to repeat a call; asking again gives a
// different key.
QString newRequestKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Nothing is connected yet. An empty host and a zero port each fall back on their own to the
// workstation's settings, read when the connection is about to open. The callback holds this, so
// the object has to stay at its address while the connection can use it.
RemoteRequests::RemoteRequests(QString host, int port)
    : host_(std::move(host)), port_(port), net_(std::make_unique<sup::TNetConnection>()) {
  net_->setObjectName(QStringLiteral("netPedidoCotacao"));
  net_->SetServerName(kObject);
  // Failures to connect are turned into exceptions by connection(), with the type that the retries
  // catch.
  net_->SetThrowException(false);
  sup::TNetConnection* raw = net_.get();
  net_->BeforeConnect = [raw, this](QObject*) {
    raw->SetHost(host_.isEmpty() ? sup::WebURL() : host_);
    raw->SetPort(port_ ? port_ : sup::WebPort());
  };
}

// Defined where TNetConnection is a complete type, which the unique_ptr needs in order to delete
// it.
RemoteRequests::~RemoteRequests() = default;

// Each call goes through here, so after SetConnected(false) the next one opens the connection
// again.
sup::TNetConnection& RemoteRequests::connection() {
  net_->SetConnected(true);
  if (!net_->Connected()) throw sup::ESocketConnectionError(net_->LastError());
  return *net_;
}

long RemoteRequests::store(const QString& key, const RequestRecord& record) {
  // Built once outside the lambda, so both attempts send the same key and the same document.
  const QString document = QString::fromUtf8(requestDocument(record));
  auto call = [&] {
    const sup::TRemoteValue reply =
        connection().AppServer().Call(QStringLiteral("GravarPedidoCotacao"), {sup::ByVal(key), sup::ByVal(document)});
    // An answer that is not a number raises an error at once; only a connection error leads to the
    // second attempt.
    if (reply.kind() != sup::TRemoteValue::Kind::Number)
      throw sup::EServerError(sup::userText("pedido.servidorNaoRespondeuNumero"));
    return static_cast<long>(reply.number());
  };
  try {
    return call();
  } catch (const sup::ESocketConnectionError&) {
    // The answer may have been lost after the server stored the request: the same key again
    // stores it once and answers its number.
    net_->SetConnected(false);
    // A second connection error is not caught and reaches the caller.
    return call();
  }
}

int RemoteRequests::recordSend(const QString& key, long number, const QString& supplier, const QString& address,
                               bool sent, const QString& answer) {
  // The key is fixed before the first attempt, so a repeat names the same send and not a new one.
  const std::vector<sup::TRemoteArg> arguments{sup::ByVal(key),
                                               sup::ByVal(QString::number(number)),
                                               sup::ByVal(supplier),
                                               sup::ByVal(address),
                                               sup::ByVal(sent ? QStringLiteral("S") : QStringLiteral("N")),
                                               sup::ByVal(answer)};
  auto call = [&] {
    const sup::TRemoteValue reply = connection().AppServer().Call(QStringLiteral("RegistrarEnvio"), arguments);
    // Unlike in store(), an answer that is not a number gives 0 instead of an exception.
    return reply.kind() == sup::TRemoteValue::Kind::Number ? static_cast<int>(reply.number()) : 0;
  };
  try {
    return call();
  } catch (const sup::ESocketConnectionError&) {
    net_->SetConnected(false);
    return call();
  }
}

// Tried once, without a key. The address is trimmed here too, and an empty one is sent as it is.
void RemoteRequests::setSupplierEmail(const QString& supplier, const QString& address) {
  connection().AppServer().Call(QStringLiteral("GravarEmailFornecedor"),
                                {sup::ByVal(supplier), sup::ByVal(address.trimmed())});
}

// One packet mixes several kinds of row, and IDLINHA tells which structure each feeds. Rows of
// other kinds are passed over. The number is the one asked for, not one from the packet; without a
// P row the header fields keep their defaults.
StoredRequest RemoteRequests::read(long number) {
  const sup::DataPacket packet = sup::CheckResultServ(
      connection().AppServer().Call(QStringLiteral("PedidoCotacao"), {sup::ByVal(QString::number(number))}), true, 4);
  StoredRequest stored;
  RequestRecord& r = stored.record;
  r.number = number;
  for (const sup::DataPacket::Row& cells : packet.rows) {
    const PacketRow row(packet, cells);
    const QString kind = row["IDLINHA"];
    if (kind == u"P") {
      r.branch = row["CDFILIAL"];
      r.buyer = row["CDOPERADOR"];
      r.buyerName = row["NMOPERADOR"];
      r.region = row["CDREGIAO"];
      r.regionName = row["NMREGIAO"];
      r.validFrom = QDate::fromString(row["DTINIVALCOT"], kIsoDate);
      r.validTo = QDate::fromString(row["DTFINVALCOT"], kIsoDate);
      r.deadline = QDate::fromString(row["DTLIMRESP"], kIsoDate);
      stored.createdAt = row["DTCRIACAO"];
    } else if (kind == u"I") {
      // The values are matched by position, so their order must follow the fields of the
      // structure; the same holds for the other braces here.
      r.lines.push_back(
          {row["CDARVPROD"], row["CDMARCA"], row["QTITEM"], row["DSUNIDADE"], row["NMPRODUTO"], row["NMMARCA"]});
    } else if (kind == u"F") {
      // Each supplier goes into two lists in the same order: the bare code into the record, the
      // details beside it.
      r.suppliers << row["CDFORNECED"];
      stored.suppliers.push_back(
          {row["CDFORNECED"], row["NMRAZSOCFORN"], row["NMFANTFORN"], row["NRINSJURFORN"], row["DSEMAILFORN"]});
    } else if (kind == u"R") {
      stored.answers.push_back({row["CDFORNECED"], row["NRCOTACAO"].toLong(), row["DTIMPORTACAO"]});
    } else if (kind == u"Q") {
      stored.answeredItems.push_back(
          {row["CDFORNECED"], row["NRCOTACAO"].toLong(), row["CDARVPROD"], row["CDMARCA"], row["VRUNITARIO"]});
    } else if (kind == u"E") {
      // Reads back the S or N that recordSend() writes; a value other than S counts as not sent.
      stored.sends.push_back({row["CDFORNECED"], row["NRSEQ"].toInt(), row["DTENVIO"], row["DSDESTINO"],
                              row["IDENVIADO"] == u"S", row["DSRESPOSTA"]});
    }
  }
  return stored;
}

// Gives one summary per row in the packet's order. Dates are passed on as the server's text, not
// parsed as in read(), and an empty count becomes 0.
std::vector<RequestSummary> RemoteRequests::list(const QString& branch) {
  const sup::DataPacket packet = sup::CheckResultServ(
      connection().AppServer().Call(QStringLiteral("PedidosCotacao"), {sup::ByVal(branch)}), true, 4);
  std::vector<RequestSummary> list;
  for (const sup::DataPacket::Row& cells : packet.rows) {
    const PacketRow row(packet, cells);
    list.push_back({row["NRPEDIDO"].toLong(), row["CDFILIAL"], row["CDOPERADOR"], row["CDREGIAO"], row["DTINIVALCOT"],
                    row["DTFINVALCOT"], row["DTLIMRESP"], row["DTCRIACAO"], row["NRITENS"].toInt(),
                    row["NRFORNECEDORES"].toInt(), row["NRENVIADOS"].toInt()});
  }
  return list;
}

}  // namespace roundtrip
