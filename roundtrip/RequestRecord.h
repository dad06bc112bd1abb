#pragma once
// A request for quotations as the application server keeps it: the branch and buyer asking,
// the region, the validity asked, the reply deadline, its lines and the suppliers asked; and
// the client of the server object that stores and reads requests ("Sup03320.rdmPedidoCotacao",
// docs/protocol.md).

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace sup {
class TNetConnection;
}

namespace roundtrip {

struct RecordLine {
  QString product, brand;
  QString quantity;                ///< exact decimal with a point ("150", "2.5")
  QString unit;                    ///< UN, CX, KG, ...
  QString productName, brandName;  ///< as read back from the register; not sent
};

struct RequestRecord {
  long number = 0;  ///< 0 until stored
  QString branch, buyer, buyerName, region, regionName;
  QDate validFrom, validTo, deadline;
  std::vector<RecordLine> lines;
  QStringList suppliers;
};

/// A supplier asked, as the stored request names it.
struct AskedSupplier {
  QString code, companyName, tradeName, registration, email;
};

/// One e-mail of the request to a supplier, as recorded.
struct RecordedSend {
  QString supplier;
  int number = 0;
  QString when;  ///< UTC, yyyy-mm-ddThh:mm:ssZ
  QString address;
  bool sent = false;
  QString answer;
};

/// An imported quotation that answers the request.
struct ReceivedAnswer {
  QString supplier;
  long quotation = 0;
  QString importedAt;  ///< UTC
};

/// A product and brand of an answer, with its price (decimal text with a point).
struct AnsweredItem {
  QString supplier;
  long quotation = 0;
  QString product, brand, price;
};

/// A stored request read back whole.
struct StoredRequest {
  RequestRecord record;
  QString createdAt;  ///< UTC
  std::vector<AskedSupplier> suppliers;
  std::vector<RecordedSend> sends;
  std::vector<ReceivedAnswer> answers;
  std::vector<AnsweredItem> answeredItems;
  /// Whether a send of the request reached `supplier` (the mail server took it).
  bool sentTo(const QString& supplier) const;
};

/// A line of the list of requests.
struct RequestSummary {
  long number = 0;
  QString branch, buyer, region, validFrom, validTo, deadline, createdAt;
  int lines = 0, suppliers = 0, sentTo = 0;
};

/// The request as the document "GravarPedidoCotacao" takes.
QByteArray requestDocument(const RequestRecord& record);

/// A key for a new request or send: a random UUID without braces.
QString newRequestKey();

/// The request service of the workstation's application server, on a connection of its own.
/// Every call raises what the client library raises (sup::EServerError with the service's
/// Portuguese text, sup::ESocketConnectionError).
class RemoteRequests {
 public:
  /// host and port empty / 0: the workstation's (WebURL, WebPort).
  explicit RemoteRequests(QString host = QString(), int port = 0);
  ~RemoteRequests();

  /// Stores the request under `key` and gives its number. A call whose answer was lost is
  /// sent once more with the same key, which stores the request once.
  long store(const QString& key, const RequestRecord& record);
  /// Records a send of request `number` to `supplier` under `key`; gives the send's number.
  int recordSend(const QString& key, long number, const QString& supplier, const QString& address, bool sent,
                 const QString& answer);
  StoredRequest read(long number);
  /// Sets the address a supplier's requests are e-mailed to (empty: none) in the register.
  void setSupplierEmail(const QString& supplier, const QString& address);
  /// The requests of `branch` (every branch when empty), by number.
  std::vector<RequestSummary> list(const QString& branch);

 private:
  sup::TNetConnection& connection();

  QString host_;
  int port_;
  std::unique_ptr<sup::TNetConnection> net_;
};

}  // namespace roundtrip
