/*
 * Shows the answers to one request in a window and lets the user send reminders. Picking an entry
 * in the box runs showRequest, which reads the request from the service, works out its answers and
 * redraws the views through showAnswers. stored_ and answers_ keep what was read last, and remind
 * works from them, so a request has to be shown before reminders go out.
 */
#include "roundtrip/RequestAnswersDialog.h"

#include <QColor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QVBoxLayout>

#include "platform/settings/ClientSettings.h"
#include "platform/ui/MessageSink.h"
#include "roundtrip/RequestReminder.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {

void showAnswers(const RequestAnswers& answers, QListWidget& suppliers, QTableWidget& lines, QLabel& summary) {
  suppliers.clear();
  for (const SupplierAnswer& a : answers.suppliers)
    suppliers.addItem(QStringLiteral("%1 %2: %3").arg(a.supplier.code, a.supplier.companyName, stateText(a)));

  QStringList headers{texts::kDialogLineProduct(), texts::kDialogLineQuantity()};
  for (const SupplierAnswer& a : answers.suppliers) headers << a.supplier.code;
  // clear() drops the header labels along with the cells, and labels apply only to columns that
  // exist, so the order has to be clear, column count, labels.
  lines.clear();
  lines.setColumnCount(static_cast<int>(headers.size()));
  lines.setHorizontalHeaderLabels(headers);
  lines.setRowCount(static_cast<int>(answers.lines.size()));
  for (int r = 0; r < lines.rowCount(); ++r) {
    const LineAnswers& l = answers.lines[static_cast<size_t>(r)];
    auto* product = new QTableWidgetItem(
        QStringLiteral("%1 %2 / %3 %4").arg(l.line.product, l.line.productName, l.line.brand, l.line.brandName));
    if (l.belowMinimum) {
      product->setToolTip(texts::kLineBelowMinimum()
                              .arg(sup::countText(l.quotations, "contagem.cotacao", "contagem.cotacoes"))
                              .arg(answers.minimum));
      product->setForeground(QColor(0xB0, 0x3A, 0x00));
    }
    lines.setItem(r, 0, product);
    lines.setItem(r, 1, new QTableWidgetItem(requestedText(l.line)));
    for (size_t s = 0; s < answers.suppliers.size(); ++s) {
      // Product and quantity take columns 0 and 1, so supplier s sits in column s + 2, below the
      // header added for it in the same order. The table takes ownership of the item.
      lines.setItem(r, static_cast<int>(s) + 2,
                    new QTableWidgetItem(cellText(answers, l, answers.suppliers[s].supplier.code)));
    }
  }
  lines.resizeColumnsToContents();
  summary.setText((answers.belowMinimum ? texts::kRequestBelowMinimum() : texts::kRequestAnswers())
                      .arg(answers.answered)
                      .arg(answers.suppliers.size())
                      .arg(answers.minimum));
}

RequestAnswersDialog::RequestAnswersDialog(RequestCatalogue catalogue, QWidget* parent)
    : QDialog(parent),
      catalogue_(std::move(catalogue)),
      requests_(new QComboBox(this)),
      suppliers_(new QListWidget(this)),
      lines_(new QTableWidget(this)),
      summary_(new QLabel(this)),
      remind_(new QPushButton(texts::kRemindButton(), this)) {
  setObjectName(QStringLiteral("dlgRespostasPedido"));
  setWindowTitle(texts::kAnswersTitle());
  summary_->setWordWrap(true);
  lines_->verticalHeader()->hide();
  lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(remind_, QDialogButtonBox::ActionRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(requests_);
  layout->addWidget(suppliers_);
  layout->addWidget(lines_, 1);
  layout->addWidget(summary_);
  layout->addWidget(buttons);
  resize(900, 560);

  RemoteRequests service;
  for (const RequestSummary& r : service.list(sup::FiliProc())) {
    requests_->addItem(
        texts::kAnswersEntry().arg(r.number).arg(
            r.region, r.buyer, QDate::fromString(r.deadline, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))),
        static_cast<qlonglong>(r.number));
  }
  // Connected after the box is filled, because the first item added becomes current and would
  // already load a request.
  connect(requests_, &QComboBox::currentIndexChanged, this,
          [this](int index) { showRequest(requests_->itemData(index).toLongLong()); });
  connect(remind_, &QPushButton::clicked, this, [this] { remind(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  if (requests_->count() > 0) {
    // setCurrentIndex signals only when the index changes: with one request it is already 0, with
    // several it would fire. Blocking the signal and calling showRequest directly loads the last
    // entry exactly once in both cases.
    const QSignalBlocker quiet(requests_);
    requests_->setCurrentIndex(requests_->count() - 1);
    showRequest(requests_->currentData().toLongLong());
  }
}

// Also runs from the box's signal, and an exception must not travel through Qt's event handling,
// so a std::exception ends here as a message and a false result.
bool RequestAnswersDialog::showRequest(long number) {
  try {
    RemoteRequests service;
    stored_ = service.read(number);
    answers_ = answersToday(stored_, catalogue_);
  } catch (const std::exception& e) {
    sup::messageSink().show(sup::TMsgDlgType::mtError, sup::exceptionMessage(e), sup::mbOK);
    return false;
  }
  showAnswers(answers_, *suppliers_, *lines_, *summary_);
  remind_->setEnabled(!notAnswered(answers_).isEmpty());
  return true;
}

bool RequestAnswersDialog::remind() {
  try {
    RemoteRequests service;
    const std::vector<SupplierSend> sends =
        remindNotAnswered(service, catalogue_, stored_, answers_, workstationMailServer());
    bool allSent = true;
    // A reminder that was sent but has a recordFailure still turns the message into a warning and
    // the result into false. An empty list of sends counts as success.
    for (const SupplierSend& s : sends) allSent = allSent && s.sent && s.recordFailure.isEmpty();
    sup::messageSink().show(allSent ? sup::TMsgDlgType::mtInformation : sup::TMsgDlgType::mtWarning,
                            sendReport(sends).join(u'\n'), sup::mbOK);
    // Reads the request anew, so that stored_ and the views match the service after the sends. A
    // failure here is reported by showRequest and does not alter the result.
    showRequest(stored_.record.number);
    return allSent;
  } catch (const std::exception& e) {
    sup::messageSink().show(sup::TMsgDlgType::mtError, sup::exceptionMessage(e), sup::mbOK);
    return false;
  }
}

}  // namespace roundtrip
