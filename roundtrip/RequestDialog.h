#pragma once
// The host's dialog for a request workbook: the buyer picks a supplier, one of the regions
// it serves, a buyer and the validity, and where the workbook goes.

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>

#include "roundtrip/RequestCatalogue.h"

namespace roundtrip {

class RequestDialog : public QDialog {
  Q_OBJECT
 public:
  /// Fills the lists from the catalogue; throws sup::EDatabaseError when it cannot.
  RequestDialog(RequestCatalogue catalogue, QWidget* parent = nullptr);

  QComboBox* supplierBox() const { return supplier_; }
  QComboBox* regionBox() const { return region_; }
  QComboBox* buyerBox() const { return buyer_; }
  QDateEdit* validFromEdit() const { return validFrom_; }
  QDateEdit* validToEdit() const { return validTo_; }
  QLineEdit* pathEdit() const { return path_; }

  /// Writes the workbook the dialog describes (the "Gerar" button). On success tells the
  /// buyer where it went and closes the dialog; otherwise shows why and stays open. A file
  /// of the name is replaced only when the buyer said so: in the file dialog, or asked here
  /// for a path typed in.
  bool generate();

 private:
  void fillRegions();
  void proposePath();
  void browse();
  bool mayReplace(const QString& path);

  RequestCatalogue catalogue_;
  QComboBox* supplier_;
  QComboBox* region_;
  QComboBox* buyer_;
  QDateEdit* validFrom_;
  QDateEdit* validTo_;
  QLineEdit* path_;
  bool pathTyped_ = false;
  QString replaceAllowed_;  ///< the path whose file the file dialog's question let go
};

}  // namespace roundtrip
