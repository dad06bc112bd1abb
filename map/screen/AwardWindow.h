#pragma once
// The award of the map shown, as a window of the map screen: a row per product with the offer
// it goes to (the best equivalent cash price proposed; a tie left to the buyer; another offer
// asks why), the quantity to order and the line's value; what the award costs against the
// average, the highest offer and a single supplier; the paper for approval, printed or as a
// PDF; and "Gerar pedidos", which makes one purchase order per awarded quotation.

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <functional>

#include "map/model/Award.h"
#include "map/orders/PurchaseOrders.h"

namespace sup {
class TNetConnection;
}

namespace quotationmap {

class AwardWindow : public QWidget {
  Q_OBJECT
 public:
  enum Column { ProductColumn, DescriptionColumn, OfferColumn, QuantityColumn, ValueColumn, RemarkColumn, kColumns };

  /// `map` is copied: the award stays on the map it was made on while the screen queries again.
  AwardWindow(const QuotationMap& map, QWidget* parent = nullptr);

  QDateEdit* edtDataPedido;
  QTableWidget* grdAdjudicacao;
  QLabel* lblTotais;
  QPushButton* sbtImprime;
  QPushButton* sbtGeraPedidos;
  QPushButton* sbtSalvaPedidos;  // the orders made, each as its PDF

  /// Asks the buyer why another offer than the best one; empty when the buyer gives none.
  std::function<QString(const QString& question)> AskReason;
  /// Asks the buyer to confirm the orders about to be made.
  std::function<bool(const QString& question)> Confirm;
  /// Says what happened (the orders made, or why none).
  std::function<void(const QString& text, bool failed)> Tell;
  /// Asks the folder for the orders' PDFs; empty when the buyer cancels.
  std::function<QString()> AskFolder;

  const QuotationMap& map() const { return map_; }
  const Award& award() const { return award_; }

  // Virtual, like the screen's handlers, for a program that loads the module.
  /// Awards line `line` to the offer in quotation `column` (-1: leaves it open), with a reason
  /// when it is not the proposed one; an empty text when taken, else why not.
  Q_INVOKABLE virtual QString chooseOffer(int line, int column, const QString& reason = {});
  Q_INVOKABLE virtual void setQuantity(int line, double quantity);
  /// Writes the paper for approval as a PDF; an empty text when written, else why not.
  Q_INVOKABLE virtual QString printToPdf(const QString& path);
  /// Makes the orders on the connection's server; their numbers, or raises the service's reason.
  virtual std::vector<purchaseorders::PurchaseOrder> approve(sup::TNetConnection& connection);
  /// Writes each order made as pedido-N.pdf in `folder` (never over a file); the files written,
  /// or raises sup::EInOutError with why one could not be.
  virtual QStringList saveOrderPdfs(sup::TNetConnection& connection, const QString& folder);

 public slots:
  void sbtImprimeClick();
  void sbtGeraPedidosClick();
  void sbtSalvaPedidosClick();

 private:
  void fillTable();
  void fillLine(int line);
  void showTotals();
  void offerPicked(int line, int index);
  void orderDateChanged();
  QString approvalKey();

  QuotationMap map_;
  Award award_;
  QString key_;  // the approval's key, kept until the award changes, so that a retry is the same approval
  bool filling_ = false;
  std::vector<purchaseorders::PurchaseOrder> made_;
};

}  // namespace quotationmap
