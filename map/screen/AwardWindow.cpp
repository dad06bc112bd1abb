/*
 * Shows a quotation map's award as an editable table and turns it into printed approvals, purchase
 * orders and their PDFs. The award is proposed from the map and an order date; picking an offer or
 * typing a quantity changes it, after which the line and the totals are drawn again. A change to
 * the award also drops the approval key, so a key stands for one unchanged award and a retry can
 * send it again. The orders of the last successful approval are kept, and only those can be saved
 * as PDFs. A flag tells the window's own writing into the table from the user's edits.
 */
#include "map/screen/AwardWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "map/model/AwardReport.h"
#include "map/model/MapTexts.h"
#include "map/orders/OrderDocuments.h"
#include "platform/core/Exceptions.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"

namespace quotationmap {
namespace {

constexpr int kOfferRole = Qt::UserRole + 1;

// The cell must hold an offer, since it is dereferenced without a test; fillTable checks that
// before calling. The brand's name is added only when there is one and it differs from the brand's
// code.
QString offerCaption(const QuotationMap& map, OfferRef ref, const sup::FormatSettings& s) {
  const QuotationColumn& column = map.columns[ref.column];
  const Offer& offer = *map.rows[ref.row].offers[ref.column];
  QString caption =
      sup::userText("adjudicacao.ofertaEscolhida")
          .arg(column.displayName(), texts::price(offer.price, s), texts::equivalent(offer.equivalent, s));
  if (map.rows[ref.row].brandName != map.rows[ref.row].brand && !map.rows[ref.row].brandName.isEmpty())
    caption += QStringLiteral(" · ") + map.rows[ref.row].brandName;
  if (column.freightPaidByBuyer()) caption += QStringLiteral(" · ") + sup::userText("adjudicacao.freteFCurto");
  return caption;
}

}  // namespace

AwardWindow::AwardWindow(const QuotationMap& map, QWidget* parent) : QWidget(parent, Qt::Window), map_(map) {
  setObjectName(QStringLiteral("frmAdjudicacao"));
  setWindowTitle(sup::userText("adjudicacao.adjudicacaoMapaCotacao"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  auto* caption = new QLabel(sup::userText("adjudicacao.regiaoMapaTaxaData")
                                 .arg(map_.region, map_.regionName, texts::date(map_.date, sup::formatSettings()),
                                      texts::rate(map_.monthlyRatePercent, sup::formatSettings())),
                             this);
  top->addWidget(caption);
  edtDataPedido = new QDateEdit(map_.date, this);
  edtDataPedido->setObjectName(QStringLiteral("edtDataPedido"));
  edtDataPedido->setCalendarPopup(true);
  edtDataPedido->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  top->addWidget(edtDataPedido);
  top->addStretch(1);
  layout->addLayout(top);

  grdAdjudicacao = new QTableWidget(0, kColumns, this);
  grdAdjudicacao->setObjectName(QStringLiteral("grdAdjudicacao"));
  grdAdjudicacao->setHorizontalHeaderLabels(
      {sup::userText("adjudicacao.produto"), sup::userText("adjudicacao.descricao"),
       sup::userText("adjudicacao.ofertaAdjudicada"), sup::userText("adjudicacao.quantidade"),
       sup::userText("adjudicacao.valor"), sup::userText("adjudicacao.observacao")});
  grdAdjudicacao->verticalHeader()->setVisible(false);
  grdAdjudicacao->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grdAdjudicacao, 1);

  lblTotais = new QLabel(this);
  lblTotais->setObjectName(QStringLiteral("lblTotais"));
  lblTotais->setTextFormat(Qt::PlainText);
  lblTotais->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(lblTotais);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  sbtImprime = new QPushButton(sup::userText("adjudicacao.imprimirAprovacao"), this);
  sbtImprime->setObjectName(QStringLiteral("sbtImprime"));
  sbtGeraPedidos = new QPushButton(sup::userText("adjudicacao.gerarPedidos"), this);
  sbtGeraPedidos->setObjectName(QStringLiteral("sbtGeraPedidos"));
  sbtSalvaPedidos = new QPushButton(sup::userText("adjudicacao.salvarPedidosPdf"), this);
  sbtSalvaPedidos->setObjectName(QStringLiteral("sbtSalvaPedidos"));
  // Stays off until approve has received at least one order, as there is nothing to save before
  // that.
  sbtSalvaPedidos->setEnabled(false);
  buttons->addWidget(sbtImprime);
  buttons->addWidget(sbtGeraPedidos);
  buttons->addWidget(sbtSalvaPedidos);
  layout->addLayout(buttons);

  // The proposal uses the same date that the date field starts with, so the field and the award
  // agree from the beginning.
  award_ = proposeAward(map_, map_.date);
  fillTable();
  showTotals();
  resize(1000, 560);

  sup::connectGuarded(sbtImprime, &QPushButton::clicked, this, [this](bool) { sbtImprimeClick(); });
  sup::connectGuarded(sbtGeraPedidos, &QPushButton::clicked, this, [this](bool) { sbtGeraPedidosClick(); });
  sup::connectGuarded(sbtSalvaPedidos, &QPushButton::clicked, this, [this](bool) { sbtSalvaPedidosClick(); });
  sup::connectGuarded(edtDataPedido, &QDateEdit::dateChanged, this, [this](QDate) { orderDateChanged(); });
  // itemChanged is also emitted when the code itself sets a cell; filling_ keeps those writes from
  // being taken for typed quantities.
  sup::connectGuarded(grdAdjudicacao, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || item->column() != QuantityColumn) return;
    bool ok = false;
    // Thousand separators must go before the decimal separator becomes a point. With "." and ","
    // as separators, "1.234,5" becomes "1234,5" and then "1234.5"; the other way round the new
    // point would be removed too and give 12345.
    const double quantity = QString(item->text())
                                .remove(sup::formatSettings().thousandSeparator)
                                .replace(sup::formatSettings().decimalSeparator, u'.')
                                .toDouble(&ok);
    // Text that is no number, or is zero or negative, leaves the award alone; fillLine puts the
    // stored quantity back in the cell.
    if (ok && quantity > 0)
      setQuantity(item->row(), quantity);
    else
      fillLine(item->row());
  });
}

// Builds a table row for each award line, in the award's order, so that a table row number is also
// an index into award_.lines. The parts that do not change with a choice are set here, and the
// rest is left to fillLine.
void AwardWindow::fillTable() {
  filling_ = true;
  grdAdjudicacao->setRowCount(static_cast<int>(award_.lines.size()));
  for (int line = 0; line < grdAdjudicacao->rowCount(); ++line) {
    const AwardLine& l = award_.lines[line];
    auto* product = new QTableWidgetItem(l.product);
    product->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grdAdjudicacao->setItem(line, ProductColumn, product);
    auto* description = new QTableWidgetItem(map_.rows[l.firstRow].productName);
    description->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grdAdjudicacao->setItem(line, DescriptionColumn, description);
    auto* offers = new QComboBox(grdAdjudicacao);
    // The first entry means an open line and carries no data; the others carry their place in the
    // map as a QPoint, x for the column and y for the row.
    offers->addItem(sup::userText("adjudicacao.abertoEntreParenteses"));
    // A product may take several rows of the map, from firstRow up to but not including endRow: 4
    // and 6 stand for rows 4 and 5.
    for (size_t r = l.firstRow; r < l.endRow; ++r)
      for (size_t c = 0; c < map_.columns.size(); ++c)
        if (map_.rows[r].offers[c])
          offers->addItem(offerCaption(map_, {r, c}, sup::formatSettings()),
                          QVariant::fromValue(QPoint(static_cast<int>(c), static_cast<int>(r))));
    grdAdjudicacao->setCellWidget(line, OfferColumn, offers);
    // `activated` comes only from the user's own pick, so the setCurrentIndex in fillLine does not
    // lead back here. The line number is captured by value and relies on the rows keeping the
    // award's order.
    connect(offers, &QComboBox::activated, this,
            [this, line](int index) { sup::guarded([&] { offerPicked(line, index); }); });
    fillLine(line);
  }
  grdAdjudicacao->resizeColumnsToContents();
  filling_ = false;
}

// Draws again what depends on the choice and the quantity, after an accepted change or to undo a
// refused entry. The flag is restored, not cleared, because fillTable calls this in its loop and
// must stay in the filling state until its end.
void AwardWindow::fillLine(int line) {
  const bool wasFilling = filling_;
  filling_ = true;
  const AwardLine& l = award_.lines[line];
  const sup::FormatSettings& s = sup::formatSettings();
  if (auto* offers = qobject_cast<QComboBox*>(grdAdjudicacao->cellWidget(line, OfferColumn))) {
    int index = 0;
    if (l.chosen)
      index = offers->findData(
          QVariant::fromValue(QPoint(static_cast<int>(l.chosen->column), static_cast<int>(l.chosen->row))));
    // findData gives -1 when no entry matches, and that falls back to entry 0, the open line.
    offers->setCurrentIndex(std::max(index, 0));
  }
  auto* quantity = new QTableWidgetItem(texts::quantity(l.quantity, s));
  quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grdAdjudicacao->setItem(line, QuantityColumn, quantity);
  QString value;
  if (l.chosen)
    value = texts::money(lineValue(l.quantity, map_.rows[l.chosen->row].offers[l.chosen->column]->price), s);
  auto* valueItem = new QTableWidgetItem(value);
  valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  valueItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grdAdjudicacao->setItem(line, ValueColumn, valueItem);
  auto* remark = new QTableWidgetItem(awardLineRemark(map_, l));
  remark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  remark->setToolTip(remark->text());
  if (!l.chosen) remark->setForeground(QColor(0xa0, 0x5a, 0x00));
  grdAdjudicacao->setItem(line, RemarkColumn, remark);
  filling_ = wasFilling;
}

// Besides the text, this decides whether orders can be made. After approve has switched the button
// off, the next change to the award comes through here and switches it on again if a line is
// awarded.
void AwardWindow::showTotals() {
  lblTotais->setText(awardTotalsReport(map_, awardTotals(map_, award_), sup::formatSettings()).join(u'\n'));
  sbtGeraPedidos->setEnabled(award_.awardedCount() > 0);
}

// Handles a pick in a line's combo box. Choosing an offer other than the proposed one needs a
// reason when AskReason is set; returning to the proposal or opening the line does not.
void AwardWindow::offerPicked(int line, int index) {
  if (filling_) return;
  auto* offers = qobject_cast<QComboBox*>(grdAdjudicacao->cellWidget(line, OfferColumn));
  const QPoint cell = offers ? offers->itemData(index).toPoint() : QPoint();
  // The index has to decide this, because the open entry has no data and its point reads as (0,
  // 0), which is also a real cell of the map.
  const int column = index <= 0 ? -1 : cell.x();
  QString reason;
  const AwardLine& l = award_.lines[line];
  if (column >= 0 && l.proposed != OfferRef{static_cast<size_t>(cell.y()), static_cast<size_t>(column)} && AskReason) {
    reason = AskReason(sup::userText("adjudicacao.adjudicarOfertaNaoMelhor").arg(l.product));
    // A blank reason calls the pick off: the combo box goes back to the award's choice, and the
    // award and its key stay as they were.
    if (reason.trimmed().isEmpty()) {
      fillLine(line);
      return;
    }
  }
  std::optional<AwardRefusal> refusal;
  if (column < 0) {
    refusal = choose(award_, map_, line, std::nullopt);
  } else {
    refusal = choose(award_, map_, line, OfferRef{static_cast<size_t>(cell.y()), static_cast<size_t>(column)}, reason);
  }
  // The line is drawn again after a refusal as well, since the combo box already shows the picked
  // entry and must return to what the award holds.
  if (refusal && Tell) Tell(awardRefusalText(*refusal), true);
  key_.clear();
  fillLine(line);
  showTotals();
}

// Makes a choice without asking anything: the caller gives the reason and gets an empty text on
// success, else why not. A negative column opens the line.
QString AwardWindow::chooseOffer(int line, int column, const QString& reason) {
  if (line < 0 || line >= static_cast<int>(award_.lines.size())) return sup::userText("adjudicacao.linhaInexistente");
  std::optional<OfferRef> offer;
  if (column >= 0) {
    // The quotation's offer for the product: its lowest equivalent price among the product's rows.
    const AwardLine& l = award_.lines[line];
    // The column alone does not say which of the product's rows is meant. With equivalents of
    // 10.40 in row 3 and 9.95 in row 4, row 4 is taken; on a tie the earlier row stays, because
    // the comparison is strict.
    for (size_t r = l.firstRow; r < l.endRow; ++r) {
      const auto& cell = map_.rows[r].offers.at(static_cast<size_t>(column));
      if (cell && (!offer || cell->equivalent < map_.rows[offer->row].offers[offer->column]->equivalent))
        offer = OfferRef{r, static_cast<size_t>(column)};
    }
    if (!offer) return awardRefusalText(AwardRefusal::NoOffer);
  }
  if (const auto refusal = choose(award_, map_, line, offer, reason)) return awardRefusalText(*refusal);
  key_.clear();
  fillLine(line);
  showTotals();
  return {};
}

// A line outside the award or a quantity of zero or less is ignored without a message.
void AwardWindow::setQuantity(int line, double quantity) {
  if (line < 0 || line >= static_cast<int>(award_.lines.size()) || quantity <= 0) return;
  award_.lines[line].quantity = quantity;
  key_.clear();
  fillLine(line);
  showTotals();
}

// The whole award is replaced, so choices, reasons and quantities entered by hand go with it, and
// the full table is rebuilt instead of single lines.
void AwardWindow::orderDateChanged() {
  // Offers that end before the new date can no longer be ordered: the award starts again.
  award_ = proposeAward(map_, edtDataPedido->date());
  key_.clear();
  fillTable();
  showTotals();
}

// The key is made at the first approval and kept until the award changes. If the call fails,
// pressing again sends the same key and the same lines.
QString AwardWindow::approvalKey() {
  if (key_.isEmpty()) key_ = purchaseorders::newApprovalKey();
  return key_;
}

QString AwardWindow::printToPdf(const QString& path) {
  return purchaseorders::writePdf(
      purchaseorders::approvalHtml(map_, award_, awardTotals(map_, award_), sup::formatSettings()), path, true,
      windowTitle());
}

// Prints the award as it stands on screen, whether or not orders have been made from it.
void AwardWindow::sbtImprimeClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(sup::userText("adjudicacao.imprimirAdjudicacao"));
  if (dialog.exec() != QDialog::Accepted) return;
  purchaseorders::printHtml(
      purchaseorders::approvalHtml(map_, award_, awardTotals(map_, award_), sup::formatSettings()), printer, true);
}

// If the call raises, nothing below it runs: the button stays on, the key is kept for the retry,
// and made_ still holds the orders of an earlier approval.
std::vector<purchaseorders::PurchaseOrder> AwardWindow::approve(sup::TNetConnection& connection) {
  purchaseorders::OrderClient client(connection);
  std::vector<purchaseorders::PurchaseOrder> orders =
      client.approve(approvalKey(), sup::FiliProc(), map_.buyer, map_, award_);
  sbtGeraPedidos->setEnabled(false);  // made: a second press would only find the same orders
  made_ = orders;
  sbtSalvaPedidos->setEnabled(!made_.empty());
  return orders;
}

QStringList AwardWindow::saveOrderPdfs(sup::TNetConnection& connection, const QString& folder) {
  purchaseorders::OrderClient client(connection);
  QStringList written;
  // Taken by reference because the orders come from approve without lines; readLines fills them
  // inside made_ before the page is built.
  for (purchaseorders::PurchaseOrder& order : made_) {
    client.readLines(order);
    const QString path = QDir(folder).filePath(QStringLiteral("pedido-%1.pdf").arg(order.number));
    const QString failure =
        purchaseorders::writePdf(purchaseorders::orderHtml(order, QString(), sup::formatSettings()), path, false,
                                 sup::userText("adjudicacao.pedidoCompraN").arg(order.number));
    // The first failure ends the run, and PDFs already written stay in the folder. As writePdf
    // never replaces a file, saving the same orders twice into one folder ends here.
    if (!failure.isEmpty()) throw sup::EInOutError(failure);
    written << QDir::toNativeSeparators(path);
  }
  return written;
}

void AwardWindow::sbtSalvaPedidosClick() {
  const QString folder =
      AskFolder ? AskFolder() : QFileDialog::getExistingDirectory(this, sup::userText("adjudicacao.pastaPedidos"));
  // An empty folder means that the choice was cancelled, so no connection is opened.
  if (folder.isEmpty()) return;
  sup::TNetConnection connection;
  try {
    purchaseorders::openOrdersConnection(connection);
    const QStringList written = saveOrderPdfs(connection, folder);
    if (Tell) Tell(sup::userText("adjudicacao.pedidosGravados") + u'\n' + written.join(u'\n'), false);
  } catch (const sup::Exception& failure) {
    if (Tell) Tell(sup::exceptionMessage(failure), true);
  }
}

// Asks with the number of suppliers, the awarded lines and the quoted total, then makes the orders
// over a connection that lives for this click only. Without a Confirm handler it goes ahead
// unasked.
void AwardWindow::sbtGeraPedidosClick() {
  const AwardTotals totals = awardTotals(map_, award_);
  const QString question = sup::userText("adjudicacao.gerarPedidoSCompra")
                               .arg(totals.suppliers.size())
                               .arg(totals.awardedLines)
                               .arg(texts::money(totals.quoted, sup::formatSettings()));
  if (Confirm && !Confirm(question)) return;
  sup::TNetConnection connection;
  try {
    purchaseorders::openOrdersConnection(connection);
    QStringList made;
    // The service gives each total as decimal text, while texts::money is given cents here, so
    // "1250.40" passes through centsOf as 125040.
    for (const purchaseorders::PurchaseOrder& order : approve(connection))
      made << sup::userText("adjudicacao.pedidoNItemNs")
                  .arg(order.number)
                  .arg(order.displayName())
                  .arg(order.itemCount)
                  .arg(texts::money(purchaseorders::centsOf(order.total), sup::formatSettings()));
    if (Tell) Tell(made.join(u'\n'), false);
  } catch (const sup::Exception& failure) {
    if (Tell) Tell(sup::exceptionMessage(failure), true);
  }
}

}  // namespace quotationmap
