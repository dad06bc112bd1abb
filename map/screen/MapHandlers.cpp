// The handlers of the screen "Mapa de Cotação": the picks that ask again, the query and the
// table it fills, the rate, the detail of the selected cell and the exports. The controls,
// the lifecycle and the pick lists are in MapScreen.cpp.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <algorithm>
#include <set>

#include "map/model/MapColumns.h"
#include "map/model/MapDetails.h"
#include "map/model/MapExport.h"
#include "map/model/MapFetch.h"
#include "map/model/MapTexts.h"
#include "map/model/RateInput.h"
#include "map/screen/MapScreen.h"
#include "platform/core/Exceptions.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/MessageSink.h"

namespace {

using namespace quotationmap;

// Qt measures a column's width on this many rows around the top (and the headings), never on
// every cell of a large map.
constexpr int kRowsMeasuredForWidths = 200;

}  // namespace

void TfrmMapaCotacao::cbxRegiaoChange(QObject*) {
  fillDates();
  keepState();
  askIfPicksChanged();
}

void TfrmMapaCotacao::cbxCompradorChange(QObject*) {
  keepState();
  askIfPicksChanged();
}

void TfrmMapaCotacao::cbxDataChange(QObject*) {
  keepState();
  askIfPicksChanged();
}

TfrmMapaCotacao::Picks TfrmMapaCotacao::currentPicks() const {
  return {cbxRegiao->currentData().toString(), cbxComprador->currentData().toString(), cbxData->currentText()};
}

void TfrmMapaCotacao::askIfPicksChanged() {
  // A pick of another region, buyer or date leaves the request the map was opened on.
  if (requestNumber_ && requestPicks_ != currentPicks()) {
    requestNumber_ = 0;
    requestPicks_.reset();
    showRequestPanel();
  }
  // The grid always shows the picks in the boxes: a pick that changes them asks again.
  if (netMapaCotacao->Connected() && askedPicks_ != currentPicks()) sbtConfirmaClick(this);
}

void TfrmMapaCotacao::refreshAfterImport() {
  if (netMapaCotacao->Connected() && askedPicks_) sbtConfirmaClick(this);
}

void TfrmMapaCotacao::sbtConfirmaClick(QObject*) {
  const QTime askedAt = QTime::currentTime();
  askedPicks_ = currentPicks();
  try {
    queryMap();
  } catch (...) {
    // The map shown, if any, stays; the status line says it is older than the query asked for.
    lblConsulta->setText(answeredAt_.isValid()
                             ? sup::FormatMsg(msgPadrao->Msg(QStringLiteral("ConsultaAntiga")),
                                              {texts::clockTime(answeredAt_), texts::clockTime(askedAt)})
                             : QString());
    throw;
  }
  answeredAt_ = askedAt;
  lblConsulta->setText(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Consultado")), {texts::clockTime(answeredAt_)}));
}

void TfrmMapaCotacao::queryMap() {
  // A query that fails is not asked again on the next activation.
  queriedEmpty_ = false;
  if (cbxRegiao->currentIndex() < 0) sup::MensErro(msgPadrao->Msg(QStringLiteral("SemRegiao")), true);
  MapChoice choice;
  choice.date = chosenDate();
  if (!choice.date.isValid())
    sup::MensErro(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("DataInv")), {cbxData->currentText()}), true);
  choice.region = cbxRegiao->currentData().toString();
  choice.regionName = cbxRegiao->currentText().section(QStringLiteral(" - "), 1);
  choice.buyer = cbxComprador->currentData().toString();
  choice.buyerName = choice.buyer.isEmpty() ? QString() : cbxComprador->currentText();

  sup::ActiveShowAvi(sup::Application()->MainForm(), sup::saConnecting);
  QuotationMap map;
  try {
    // The request's answers as they stand now (an import since may have answered it).
    if (requestNumber_) readRequest();
    map = fetchMap(*netMapaCotacao, choice, spnTaxa->value());
    if (requestNumber_) map = onRequest(std::move(map));
  } catch (...) {
    sup::DeactiveShowAvi();
    throw;
  }
  sup::DeactiveShowAvi();
  queriedEmpty_ = map.empty();
  // The map shown before goes first: the two are never held at once.
  mapModel->setMap(QuotationMap{}, sup::formatSettings());
  mapModel->setMap(std::move(map), sup::formatSettings());
  fitColumns();
  txtDetalhe->setPlainText(msgPadrao->Msg(QStringLiteral("DetalheVazio")));
  selectFirstBest();
  showSummary();
  showRequestPanel();
}

void TfrmMapaCotacao::fitColumns() {
  // Widths from the first rows and the headings (Qt's own sample of a column), never from
  // every cell of a large map.
  grdMapa->horizontalHeader()->setResizeContentsPrecision(kRowsMeasuredForWidths);
  grdMapa->resizeColumnsToContents();
  const int description = indexOf(MapColumn::Description);
  grdMapa->setColumnWidth(description, std::min(grdMapa->columnWidth(description), 200));
  // Room for the bold of a best price, never less than a header's caption.
  for (int c = kProductColumnCount; c < mapModel->columnCount(); ++c)
    grdMapa->setColumnWidth(c, std::max(grdMapa->columnWidth(c) + 8, 62));
  // Each quotation's name over its columns is read whole: its last column takes what is missing.
  QFont bold = grdMapa->horizontalHeader()->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  for (int q = 0; q < static_cast<int>(mapModel->map().columns.size()); ++q) {
    const int first = indexOf(kFirstOfferColumn, q), last = first + kOfferColumnCount - 1;
    const int wanted = metrics.horizontalAdvance(mapModel->groupCaption(first)) + 16;
    int width = 0;
    for (int c = first; c <= last; ++c) width += grdMapa->columnWidth(c);
    if (width < wanted) grdMapa->setColumnWidth(last, grdMapa->columnWidth(last) + wanted - width);
  }
}

void TfrmMapaCotacao::selectFirstBest() {
  // The first product's best price is where a buyer looks first: its detail is shown at once.
  const QuotationMap& map = mapModel->map();
  if (mapView->rowCount() == 0) return;
  const int first = mapView->mapToSource(mapView->index(0, 0)).row();
  const MapRow& row = map.rows[static_cast<size_t>(first)];
  for (size_t c = 0; c < row.offers.size(); ++c) {
    if (row.offers[c] && row.offers[c]->best) {
      grdMapa->setCurrentIndex(
          mapView->mapFromSource(mapModel->index(first, indexOf(MapColumn::Equivalent, static_cast<int>(c)))));
      return;
    }
  }
}

void TfrmMapaCotacao::showSummary() {
  const QuotationMap& map = mapModel->map();
  const sup::FormatSettings settings = sup::formatSettings();
  if (map.empty()) {
    lblResumo->setText(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Vazio")),
                                      {cbxRegiao->currentText(), texts::date(map.date, settings)}));
    return;
  }
  std::set<QString> products;
  for (const MapRow& row : map.rows) products.insert(row.product);
  lblResumo->setText(sup::FormatMsg(
      msgPadrao->Msg(QStringLiteral("Resumo")),
      {sup::countText(static_cast<long long>(map.columns.size()), "contagem.cotacao", "contagem.cotacoes"),
       sup::countText(static_cast<long long>(products.size()), "contagem.produto", "contagem.produtos"),
       texts::rate(map.monthlyRatePercent, settings),
       sup::countText(map.tieCount(), "contagem.empate", "contagem.empates")}));
}

void TfrmMapaCotacao::spnTaxaChange(QObject*) {
  keepState();
  if (mapModel->map().empty()) return;
  const QModelIndex current = grdMapa->currentIndex();
  mapModel->setMonthlyRate(spnTaxa->value());
  if (current.isValid()) grdMapa->setCurrentIndex(mapView->index(current.row(), current.column()));
  showSummary();
}

QString TfrmMapaCotacao::rateRefusal(const QString& typed) const {
  const sup::FormatSettings settings = sup::formatSettings();
  return sup::FormatMsg(msgPadrao->Msg(QStringLiteral("TaxaDigitada")),
                        {typed, rateForTyping(1.5, settings), texts::rate(spnTaxa->value(), settings)});
}

void TfrmMapaCotacao::rateRefused(const QString& typed) { sup::MensErro(rateRefusal(typed), false); }

QString TfrmMapaCotacao::typeRate(const QString& text) {
  return spnTaxa->takeTyped(text) ? QString() : rateRefusal(text.trimmed());
}

void TfrmMapaCotacao::grdMapaSelect(QObject*) {
  const QModelIndex index = mapView->mapToSource(grdMapa->currentIndex());
  if (!index.isValid()) {
    txtDetalhe->setPlainText(msgPadrao->Msg(QStringLiteral("DetalheVazio")));
    return;
  }
  const int quotation = mapModel->quotationOf(index.column());
  const auto row = static_cast<size_t>(index.row());
  const sup::FormatSettings settings = sup::formatSettings();
  txtDetalhe->setHtml(quotation < 0 ? productDetail(mapModel->map(), row, settings)
                                    : offerDetail(mapModel->map(), row, static_cast<size_t>(quotation), settings));
}

void TfrmMapaCotacao::cbxOrdemChange(QObject*) {
  const QModelIndex current = grdMapa->currentIndex();
  mapModel->setSupplierOrder(static_cast<SupplierOrder>(cbxOrdem->currentData().toInt()));
  keepState();
  fitColumns();
  if (current.isValid()) grdMapa->setCurrentIndex(mapView->index(current.row(), current.column()));
}

void TfrmMapaCotacao::edtFiltroChange(QObject*) {
  mapView->setProductFilter(edtFiltro->text());
  mapModel->setEveryRowNamed(mapView->rearranged());
  showSummary();
}

void TfrmMapaCotacao::sortChanged() { mapModel->setEveryRowNamed(mapView->rearranged()); }

QString TfrmMapaCotacao::selectionAsTable() const {
  const QModelIndexList selected = grdMapa->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return QString();
  int top = selected.first().row(), bottom = top, left = selected.first().column(), right = left;
  for (const QModelIndex& index : selected) {
    top = std::min(top, index.row());
    bottom = std::max(bottom, index.row());
    left = std::min(left, index.column());
    right = std::max(right, index.column());
  }
  // The rectangle the selection spans, a cell outside the selection left blank: a table a
  // spreadsheet takes as it stands.
  std::vector<QStringList> cells(static_cast<size_t>(bottom - top + 1), QStringList(right - left + 1, QString()));
  for (const QModelIndex& index : selected) {
    QString text = index.data().toString();
    text.replace(u'\t', u' ').replace(u'\n', u' ');
    cells[static_cast<size_t>(index.row() - top)][index.column() - left] = text;
  }
  QString table;
  for (const QStringList& line : cells) table += line.join(u'\t') + u'\n';
  return table;
}

void TfrmMapaCotacao::copySelection() {
  const QString table = selectionAsTable();
  if (!table.isEmpty()) QApplication::clipboard()->setText(table);
}

QString TfrmMapaCotacao::suggestedName(const char* extension) const {
  const QuotationMap& map = mapModel->map();
  return QDir::home().filePath(
      QStringLiteral("mapa-cotacao-%1-%2.%3")
          .arg(map.region, map.date.toString(QStringLiteral("yyyyMMdd")), QLatin1String(extension)));
}

QString TfrmMapaCotacao::exportTo(const QString& path, bool xlsx, bool replace) {
  if (mapModel->map().empty()) return msgPadrao->Msg(QStringLiteral("SemMapa"));
  const auto existing = replace ? sup::files::Existing::Replace : sup::files::Existing::Keep;
  try {
    if (xlsx)
      writeMapXlsx(mapModel->map(), path, sup::formatSettings(), existing);
    else
      writeMapCsv(mapModel->map(), path, sup::formatSettings(), existing);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return QString();
}

QString TfrmMapaCotacao::exportXlsx(const QString& path, bool replace) { return exportTo(path, true, replace); }
QString TfrmMapaCotacao::exportCsv(const QString& path, bool replace) { return exportTo(path, false, replace); }

void TfrmMapaCotacao::exportByDialog(bool xlsx) {
  if (mapModel->map().empty()) sup::MensErro(msgPadrao->Msg(QStringLiteral("SemMapa")), true);
  const QString path =
      AskSavePath(msgPadrao->Msg(xlsx ? QStringLiteral("SalvarXlsx") : QStringLiteral("SalvarCsv")),
                  sup::userText(xlsx ? "mapa.filtroXlsx" : "mapa.filtroCsv"), suggestedName(xlsx ? "xlsx" : "csv"));
  if (path.isEmpty()) return;
  // The file dialog asked before a file of the name may go.
  const QString failure = exportTo(path, xlsx, true);
  if (!failure.isEmpty()) sup::MensErro(failure, true);
  sup::messageSink().show(sup::TMsgDlgType::mtInformation,
                          sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Exportado")), {QDir::toNativeSeparators(path)}),
                          sup::mbOK);
}

void TfrmMapaCotacao::restoreReplaced(qint64 number, qint64 version) {
  const sup::FormatSettings settings = sup::formatSettings();
  QString importedAt;
  for (const QuotationColumn& q : mapModel->map().columns)
    if (q.number == number && q.replacedVersion == version)
      importedAt = texts::importTime(q.replacedImportedAt, settings);
  const QString question =
      sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Restaurar")), {QString::number(number), importedAt});
  if (sup::messageSink().show(sup::TMsgDlgType::mtConfirmation, question, sup::mbYes | sup::mbNo) != sup::mbYes) return;
  restoreQuotation(*netMapaCotacao, number, version);
  // The map asks again: it shows what is in force now.
  sbtConfirmaClick(this);
  sup::messageSink().show(
      sup::TMsgDlgType::mtInformation,
      sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Restaurada")), {QString::number(number), importedAt}), sup::mbOK);
}

void TfrmMapaCotacao::sbtExportaXlsxClick(QObject*) { exportByDialog(true); }
void TfrmMapaCotacao::sbtExportaCsvClick(QObject*) { exportByDialog(false); }

namespace {

// Whether two maps are the same answer: the same picks, rate and stored quotations.
bool sameMap(const quotationmap::QuotationMap& a, const quotationmap::QuotationMap& b) {
  if (a.region != b.region || a.buyer != b.buyer || a.date != b.date || a.monthlyRatePercent != b.monthlyRatePercent ||
      a.columns.size() != b.columns.size() || a.rows.size() != b.rows.size())
    return false;
  for (size_t c = 0; c < a.columns.size(); ++c)
    if (a.columns[c].number != b.columns[c].number || a.columns[c].importedAt != b.columns[c].importedAt) return false;
  return true;
}

}  // namespace

quotationmap::AwardWindow* TfrmMapaCotacao::openAward() {
  if (mapModel->map().empty()) sup::MensErro(msgPadrao->Msg(QStringLiteral("SemMapaAdj")), true);
  // One award window, on the map it was made on; a map queried since gets a new one.
  auto* window = findChild<quotationmap::AwardWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (window && !sameMap(window->map(), mapModel->map())) {
    delete window;
    window = nullptr;
  }
  if (!window) {
    window = new quotationmap::AwardWindow(mapModel->map(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QString reasonCaption = msgPadrao->Msg(QStringLiteral("Motivo"));
    window->AskReason = [window, reasonCaption](const QString& question) {
      return QInputDialog::getText(window, reasonCaption, question);
    };
    window->Confirm = [](const QString& question) {
      return sup::messageSink().show(sup::TMsgDlgType::mtConfirmation, question, sup::mbYes | sup::mbNo) == sup::mbYes;
    };
    window->Tell = [](const QString& text, bool failed) {
      sup::messageSink().show(failed ? sup::TMsgDlgType::mtError : sup::TMsgDlgType::mtInformation, text, sup::mbOK);
    };
  }
  window->show();
  window->raise();
  return window;
}

void TfrmMapaCotacao::sbtAdjudicaClick(QObject*) { openAward(); }
