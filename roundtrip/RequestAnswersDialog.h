#pragma once
// The host's window on the answers to a request for quotations: the requests of the user's
// branch to pick from; for the one picked, each supplier asked as answered (when, which
// quotation), late or not answered, and a table of its lines (quantity and unit) by supplier,
// with the prices, "não cotado" and "sem resposta", and the lines and request below the
// minimum of quotations marked. "Lembrar" e-mails the request again to the suppliers that have
// not answered.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "roundtrip/RequestAnswers.h"
#include "roundtrip/RequestCatalogue.h"

namespace roundtrip {

/// Fills the views of a request's answers, as this window and the map opened on a request show
/// them: each supplier asked with its state, the lines (quantity and unit) by supplier with the
/// lines below the minimum marked, and the count of answers against the minimum.
void showAnswers(const RequestAnswers& answers, QListWidget& suppliers, QTableWidget& lines, QLabel& summary);

class RequestAnswersDialog : public QDialog {
  Q_OBJECT
 public:
  /// Lists the branch's requests (through the application server) and shows the latest;
  /// raises what the client library raises when the list cannot be read.
  explicit RequestAnswersDialog(RequestCatalogue catalogue, QWidget* parent = nullptr);

  QComboBox* requestBox() const { return requests_; }
  QListWidget* supplierList() const { return suppliers_; }
  QTableWidget* lineTable() const { return lines_; }
  QLabel* summaryLabel() const { return summary_; }
  QPushButton* remindButton() const { return remind_; }

  /// Shows request `number`; false (and says why) when it cannot be read.
  bool showRequest(long number);
  /// "Lembrar": sends the reminders, says what became of each and shows the request anew.
  bool remind();
  const RequestAnswers& answers() const { return answers_; }

 private:
  RequestCatalogue catalogue_;
  QComboBox* requests_;
  QListWidget* suppliers_;
  QTableWidget* lines_;
  QLabel* summary_;
  QPushButton* remind_;
  StoredRequest stored_;
  RequestAnswers answers_;
};

}  // namespace roundtrip
