// The screen "Mapa de Cotação" opened on a request for quotations: the request's picks asked
// for, the quotations that answer it and its lines as the map, and under the map the request's
// own view of who answered (roundtrip/RequestAnswers.h, the rule the answers window and
// `sup-headless compare --request` follow too).
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

#include "map/model/MapRequest.h"
#include "map/model/MapTexts.h"
#include "map/screen/MapScreen.h"
#include "platform/core/Exceptions.h"
#include "platform/data/DBGeral.h"
#include "platform/settings/ClientSettings.h"
#include "roundtrip/RequestAnswersDialog.h"
#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/RoundTripTexts.h"

using namespace quotationmap;

namespace {

// A request in the box "Pedido", as the answers window lists it.
QString requestEntry(long number, const QString& region, const QString& buyer, QDate deadline) {
  // Region, buyer and date go in with a single arg call, so a percent sign and digit inside one of
  // them is not taken for the place of the next.
  return roundtrip::texts::kAnswersEntry().arg(number).arg(region, buyer,
                                                           deadline.toString(QStringLiteral("dd/MM/yyyy")));
}

// The height the request's view takes under the map when it opens.
constexpr int kRequestPanelHeight = 190;

}  // namespace

// The panel is built hidden and empty; showRequestPanel fills it and shows it. The labels take
// plain text, so characters of a request's texts are not read as markup.
QWidget* TfrmMapaCotacao::buildRequestPanel(QWidget* parent) {
  panPedido = new QWidget(parent);
  panPedido->setObjectName(QStringLiteral("panPedido"));
  lblPedido = new QLabel(panPedido);
  lblPedido->setObjectName(QStringLiteral("lblPedido"));
  lblPedido->setTextFormat(Qt::PlainText);
  lblPedido->setWordWrap(true);
  QFont bold = lblPedido->font();
  bold.setBold(true);
  lblPedido->setFont(bold);
  lstPedido = new QListWidget(panPedido);
  lstPedido->setObjectName(QStringLiteral("lstPedido"));
  // Each supplier's state read whole, on two lines when it must.
  lstPedido->setWordWrap(true);
  lstPedido->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lstPedido->setResizeMode(QListView::Adjust);
  grdPedido = new QTableWidget(panPedido);
  grdPedido->setObjectName(QStringLiteral("grdPedido"));
  grdPedido->verticalHeader()->hide();
  grdPedido->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdPedido->setToolTip(msgPadrao->Msg(QStringLiteral("PedidoLinhas")));
  lblPedidoResumo = new QLabel(panPedido);
  lblPedidoResumo->setObjectName(QStringLiteral("lblPedidoResumo"));
  lblPedidoResumo->setTextFormat(Qt::PlainText);
  lblPedidoResumo->setWordWrap(true);
  auto* who = new QVBoxLayout();
  who->addWidget(lblPedido);
  who->addWidget(lstPedido, 1);
  who->addWidget(lblPedidoResumo);
  auto* layout = new QHBoxLayout(panPedido);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->addLayout(who, 2);
  layout->addWidget(grdPedido, 3);
  panPedido->hide();
  return panPedido;
}

void TfrmMapaCotacao::fillRequests() {
  // Clearing the box loses its current entry, so the request shown is looked up again by number
  // once the list is refilled.
  const long shown = requestNumber_;
  std::vector<roundtrip::RequestSummary> listed;
  try {
    listed = roundtrip::RemoteRequests().list(sup::FiliProc());
  } catch (const std::exception&) {
    // Without the request service the box keeps what it holds: the map works without it.
    if (cbxPedido->count() == 0) cbxPedido->addItem(msgPadrao->Msg(QStringLiteral("PedidoNenhum")), qlonglong{0});
    return;
  }
  // Clearing and refilling change the current entry, which must not pass for a pick by the buyer.
  // The list was fetched before this point, so a failed fetch leaves the entries alone.
  const QSignalBlocker quiet(cbxPedido);
  cbxPedido->clear();
  cbxPedido->addItem(msgPadrao->Msg(QStringLiteral("PedidoNenhum")), qlonglong{0});
  for (const roundtrip::RequestSummary& r : listed)
    cbxPedido->addItem(requestEntry(r.number, r.region, r.buyer, QDate::fromString(r.deadline, Qt::ISODate)),
                       static_cast<qlonglong>(r.number));
  const int index = cbxPedido->findData(static_cast<qlonglong>(shown));
  // findData gives -1 for a number not listed, which becomes 0, the entry for no request.
  cbxPedido->setCurrentIndex(std::max(index, 0));
}

void TfrmMapaCotacao::cbxPedidoChange(QObject*) {
  const long number = cbxPedido->currentData().toLongLong();
  if (number == requestNumber_) return;
  if (number == 0) {
    closeRequest();
    return;
  }
  const QString failure = openRequest(number);
  if (failure.isEmpty()) return;
  showRequestPanel();  // the box back on the request shown, if any
  sup::MensErro(failure, true);
}

// Reads by requestNumber_, so the number has to be set first. Errors go to the caller, possibly
// with request_ already replaced and the answers not, which is why openRequest keeps copies of
// both. queryMap calls this again before each query made on a request.
void TfrmMapaCotacao::readRequest() {
  request_ = roundtrip::RemoteRequests().read(requestNumber_);
  requestAnswers_ = roundtrip::answersToday(request_, roundtrip::RequestCatalogue(sup::dtmDBGeral->adcGeral()));
}

// Gives an empty text when the request is open, else the reason it is not. The number, the request
// and its answers are replaced before it is known whether the opening succeeds, so each failing
// path calls restore.
QString TfrmMapaCotacao::openRequest(long number) {
  const long before = requestNumber_;
  const roundtrip::StoredRequest previous = request_;
  const roundtrip::RequestAnswers previousAnswers = requestAnswers_;
  auto restore = [&] {
    requestNumber_ = before;
    request_ = previous;
    requestAnswers_ = previousAnswers;
  };
  try {
    requestNumber_ = number;
    readRequest();
  } catch (const std::exception& e) {
    restore();
    return sup::exceptionMessage(e);
  }
  const roundtrip::RequestRecord& record = request_.record;
  const Picks shownPicks = currentPicks();
  if (!selectRegion(record.region)) {
    restore();
    return sup::FormatMsg(msgPadrao->Msg(QStringLiteral("PedidoFora")), {record.region, QString::number(number)});
  }
  // A buyer that cannot be selected does not stop the request from opening: the buyer is left
  // empty. A region that cannot be selected does, as above.
  if (!selectBuyer(record.buyer)) selectBuyer(QString());
  cbxData->setEditText(texts::date(record.validFrom, sup::formatSettings()));
  // Taken from the boxes once all three are set, and before the query. askIfPicksChanged compares
  // these with the boxes and drops the request when they differ, so both sides must come from
  // currentPicks.
  requestPicks_ = currentPicks();
  try {
    // With requestNumber_ set, the query reads the request again, passes the map through onRequest
    // and fills the panel, so nothing is left to show after a success.
    sbtConfirmaClick(this);
  } catch (const std::exception& e) {
    // The boxes go back to the map still shown.
    restore();
    selectRegion(shownPicks.region);
    selectBuyer(shownPicks.buyer);
    cbxData->setEditText(shownPicks.date);
    showRequestPanel();
    return sup::exceptionMessage(e);
  }
  return QString();
}

void TfrmMapaCotacao::closeRequest() {
  if (requestNumber_ == 0) return;
  // The number is cleared before the query below, so queryMap skips readRequest and onRequest and
  // the same picks bring the map without the request's restriction.
  requestNumber_ = 0;
  requestPicks_.reset();
  showRequestPanel();
  if (netMapaCotacao->Connected() && askedPicks_) sbtConfirmaClick(this);
}

// Called by queryMap on the map just fetched, after readRequest has filled requestAnswers_. It
// turns the answers into the quotations and rows that restrictToRequest applies to the map.
QuotationMap TfrmMapaCotacao::onRequest(QuotationMap map) const {
  MapRequest shown;
  shown.number = requestNumber_;
  for (const roundtrip::SupplierAnswer& a : requestAnswers_.suppliers)
    if (a.quotation) shown.quotations.push_back(a.quotation);
  for (const roundtrip::LineAnswers& l : requestAnswers_.lines) {
    RequestedRow row{l.line.product,
                     l.line.brand,
                     l.line.productName,
                     l.line.brandName,
                     roundtrip::requestedText(l.line),
                     QString(),
                     {}};
    // The shortfall text stays empty for a line that reached the minimum.
    if (l.belowMinimum)
      row.shortfall = roundtrip::texts::kLineBelowMinimum()
                          .arg(sup::countText(l.quotations, "contagem.cotacao", "contagem.cotacoes"))
                          .arg(requestAnswers_.minimum);
    // The same test as for the quotations above: with three suppliers of whom two have a
    // quotation, the request gets two quotations and each row two texts, keyed by supplier code.
    for (const roundtrip::SupplierAnswer& a : requestAnswers_.suppliers)
      if (a.quotation) row.absentBySupplier[a.supplier.code] = roundtrip::cellText(requestAnswers_, l, a.supplier.code);
    shown.rows.push_back(std::move(row));
  }
  restrictToRequest(map, shown);
  return map;
}

void TfrmMapaCotacao::showRequestPanel() {
  {
    const QSignalBlocker quiet(cbxPedido);
    // The request shown may not be in the box, as when the list was read before it existed. It is
    // then added from request_, so that the lookup below finds an entry.
    if (cbxPedido->findData(static_cast<qlonglong>(requestNumber_)) < 0) {
      if (cbxPedido->count() == 0) cbxPedido->addItem(msgPadrao->Msg(QStringLiteral("PedidoNenhum")), qlonglong{0});
      if (requestNumber_) {
        const roundtrip::RequestRecord& r = request_.record;
        cbxPedido->addItem(requestEntry(r.number, r.region, r.buyer, r.deadline), static_cast<qlonglong>(r.number));
      }
    }
    cbxPedido->setCurrentIndex(cbxPedido->findData(static_cast<qlonglong>(requestNumber_)));
  }
  if (requestNumber_ == 0) {
    panPedido->hide();
    return;
  }
  lblPedido->setText(roundtrip::requestTitle(request_));
  roundtrip::showAnswers(requestAnswers_, *lstPedido, *grdPedido, *lblPedidoResumo);
  // The empty style clears the warning colour left by a request shown before.
  lblPedidoResumo->setStyleSheet(requestAnswers_.belowMinimum ? QStringLiteral("color: #b03a00; font-weight: bold;")
                                                              : QString());
  // Asked relative to the screen, so a panel already shown counts as visible even while the screen
  // itself is hidden. The height is set only when the panel goes from hidden to shown, and a
  // height the buyer dragged survives later queries.
  if (!panPedido->isVisibleTo(this)) {
    panPedido->show();
    // The view opens at its height under the map, which keeps the rest.
    if (auto* split = qobject_cast<QSplitter*>(panPedido->parentWidget())) {
      // A splitter 600 high gives 410 to the map and 190 to the panel. One not laid out yet, say
      // 100 high, counts as 380, so the map's share is never below the panel's 190.
      const int whole = std::max(split->height(), 2 * kRequestPanelHeight);
      split->setSizes({whole - kRequestPanelHeight, kRequestPanelHeight});
    }
  }
}
