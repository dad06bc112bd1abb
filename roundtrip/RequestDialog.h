#pragma once
// The host's dialog for a request for quotations: the buyer picks a region, any of the
// suppliers that serve it, a buyer, the validity asked and a reply deadline, the lines (what
// the chosen suppliers are qualified for, with a quantity and unit each) and the folder the
// workbooks go to. "Gerar" stores the request on the application server and writes each
// supplier's workbook, and e-mails each its own when "Enviar por e-mail" is checked. The
// current supplier's contact e-mail can be set in the register from here.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <functional>

#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/RequestRecord.h"

namespace roundtrip {

class RequestDialog : public QDialog {
  Q_OBJECT
 public:
  /// The columns of the lines' table.
  enum LineColumn { kLineProduct, kLineBrand, kLineQuantity, kLineUnit, kLineColumns };

  /// Fills the lists from the catalogue; throws sup::EDatabaseError when it cannot.
  RequestDialog(RequestCatalogue catalogue, QWidget* parent = nullptr);

  QComboBox* regionBox() const { return region_; }
  /// The suppliers serving the region, each checkable; the code is the item's Qt::UserRole.
  QListWidget* supplierList() const { return suppliers_; }
  QComboBox* buyerBox() const { return buyer_; }
  QDateEdit* validFromEdit() const { return validFrom_; }
  QDateEdit* validToEdit() const { return validTo_; }
  QDateEdit* deadlineEdit() const { return deadline_; }
  /// A row per product and brand the checked suppliers are qualified for; a row is asked
  /// when its product cell is checked.
  QTableWidget* lineTable() const { return lines_; }
  QLineEdit* folderEdit() const { return folder_; }
  /// The contact e-mail of the supplier current in the list.
  QLineEdit* supplierEmailEdit() const { return email_; }
  QCheckBox* sendBox() const { return send_; }

  /// Writes the address of supplierEmailEdit() for the current supplier into the register
  /// (through the application server); says why when it cannot.
  bool saveSupplierEmail();

  /// Checks the supplier of this code; false when it is not listed.
  bool checkSupplier(const QString& code, bool checked = true);

  /// Stores the request the dialog describes and writes the workbooks (the "Gerar" button).
  /// On success tells the buyer the request's number and where the workbooks went and closes
  /// the dialog; otherwise shows why and stays open. A press after a failure sends the same
  /// request key again, so that a request the server stored before its answer was lost is
  /// not stored twice.
  bool generate();
  /// The request stored by the last generate() that succeeded.
  const RequestRecord& stored() const { return stored_; }

  /// The folder the "..." opens at: the one the workbooks would be written into now, or the
  /// nearest folder above it that exists when it does not (yet).
  QString browseStart() const;
  /// The "..." button: asks for a folder starting at startFolder; empty when the buyer cancels.
  /// A folder dialog by default.
  std::function<QString(const QString& startFolder)> AskFolder;
  /// Presses "...": the folder chosen becomes the folder of the workbooks.
  void browse();

 private:
  void fillSuppliers();
  void fillLines();
  QStringList checkedSuppliers() const;
  RequestRecord describedRequest() const;

  RequestCatalogue catalogue_;
  QComboBox* region_;
  QListWidget* suppliers_;
  QComboBox* buyer_;
  QDateEdit* validFrom_;
  QDateEdit* validTo_;
  QDateEdit* deadline_;
  QTableWidget* lines_;
  QLineEdit* folder_;
  QLineEdit* email_;
  QCheckBox* send_;
  QString key_;
  QByteArray keyDocument_;  // the request key_ was made for
  RequestRecord stored_;
};

}  // namespace roundtrip
