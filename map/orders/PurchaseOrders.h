#pragma once
// The purchase orders as the client sees them, and the calls of the server object
// "Sup03310.rdmPedidoCompra" (docs/protocol.md) that make, list, cancel and mark them sent.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "map/model/Award.h"

namespace sup {
class TNetConnection;
struct DataPacket;
}  // namespace sup

namespace purchaseorders {

inline constexpr const char* kServerObject = "Sup03310.rdmPedidoCompra";

struct OrderLine {
  int item = 0;
  qint64 quotation = 0;
  int quotationItem = 0;
  QString product, productName, brand, brandName;
  QString quantity, price, total, equivalent;  // decimal texts with a point, as stored
  QString reason;
};

struct OrderTerm {
  int days = 0;
  QString percentage;
};

struct PurchaseOrder {
  qint64 number = 0, quotation = 0;
  QString supplier, tradeName, companyName, registration;
  QString email;  // the supplier's address for orders and requests, as the register has it
  QString branch, region, buyer;
  QDate date;
  QString freight;  // "C" paid by the supplier, "F" paid by the buyer
  QString paymentForm, paymentFormName, paymentKind, dayIndicator;
  std::optional<int> fixedDay, instalments;
  int itemCount = 0;
  QString total;  // decimal text with 2 decimals
  QString state;  // "A" open, "E" sent, "C" cancelled
  QString createdAt, sentAt, cancelledAt, cancelReason;
  std::vector<OrderLine> lines;  // read by OrderClient::readLines
  std::vector<OrderTerm> terms;

  QString displayName() const;
};

/// The orders of a packet of "GerarPedidos" or "Pedidos"; raises sup::EDatabaseError when it
/// lacks a field.
std::vector<PurchaseOrder> ordersOf(const sup::DataPacket& packet);

/// The awarded lines of `award` as "GerarPedidos" takes them (a JSON array as text).
QString approvalLines(const quotationmap::QuotationMap& map, const quotationmap::Award& award);

/// A decimal text of the service ("350.18") in cents.
long long centsOf(const QString& decimal);

/// A new key for one approval: the same key is sent again with a retry of that approval.
QString newApprovalKey();

/// Opens `connection` on the orders' server object of the application server the settings
/// name (WebURL, WebPort); raises sup::ESocketConnectionError when it cannot.
void openOrdersConnection(sup::TNetConnection& connection);

/// The calls, on a connection of the caller's that reaches the application server.
class OrderClient {
 public:
  explicit OrderClient(sup::TNetConnection& connection) : connection_(connection) {}

  /// Makes the orders of the award, dated on its order date; `buyer` empty gives each order its
  /// quotation's buyer. Raises sup::EServerError with the service's reason.
  std::vector<PurchaseOrder> approve(const QString& key, const QString& branch, const QString& buyer,
                                     const quotationmap::QuotationMap& map, const quotationmap::Award& award);
  std::vector<PurchaseOrder> orders(const QString& supplier = {}, const QString& state = {});
  /// Fills the order's lines and terms.
  void readLines(PurchaseOrder& order);
  void cancel(qint64 order, const QString& reason);
  void markSent(qint64 order);

 private:
  sup::TNetConnection& connection_;
};

}  // namespace purchaseorders
