#include "map/screen/MapScreen.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "map/model/MapExport.h"
#include "map/model/MapTexts.h"
#include "map/model/RateInput.h"
#include "map/screen/MapSettings.h"
#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/net/CheckResultServ.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"

static void initMapCatalogueResource() { Q_INIT_RESOURCE(catalogue); }

namespace {

using namespace quotationmap;

QStringList mapCatalogue() {
  initMapCatalogueResource();
  QFile file(QStringLiteral(":/sup03310/msgPadrao.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The screen's glyph: a small grid with its best cell in green.
QIcon mapGlyph() {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0x1F, 0x3A, 0x5F));
  p.setBrush(QColor(0xFF, 0xFF, 0xFF));
  p.drawRect(2, 3, 19, 17);
  p.fillRect(3, 4, 18, 4, QColor(0x1F, 0x3A, 0x5F));
  p.fillRect(14, 13, 6, 3, QColor(0x3C, 0xA5, 0x5C));
  for (int x : {8, 14}) p.drawLine(x, 8, x, 20);
  for (int y : {12, 16}) p.drawLine(2, y, 21, y);
  return QIcon(pixmap);
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

constexpr int kClientWidth = 1215;
constexpr int kClientHeight = 600;

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString line(const QString& name, const QString& value) {
  return QStringLiteral("<tr><td style='color:#5b6b7f;padding-right:8px'>%1</td><td>%2</td></tr>")
      .arg(escaped(name), value);
}

}  // namespace

TfrmMapaCotacao::TfrmMapaCotacao(QWidget* parent) : sup::TfrmRotiGeral(parent) {
  setObjectName(QStringLiteral("frmMapaCotacao"));
  AskSavePath = [this](const QString& title, const QString& filter, const QString& suggested) {
    return QFileDialog::getSaveFileName(this, title, suggested, filter);
  };
  buildControls();
  createQueries();
}

void TfrmMapaCotacao::buildControls() {
  msgPadrao->setMessages(mapCatalogue());
  setWindowTitle(msgPadrao->Msg(QStringLiteral("Titulo")));
  setWindowIcon(mapGlyph());
  setClientSize(kClientWidth, kClientHeight);
  move(8, 8);
  lblCodTela->setText(QStringLiteral("SUP03310"));
  QFont menuFont = panMenu->font();
  menuFont.setPixelSize(10);
  panMenu->setFont(menuFont);
  QFont buttonFont = menuFont;
  buttonFont.setPixelSize(9);
  sbtConfirma->setFont(buttonFont);
  sbtConfirma->setText(msgPadrao->Msg(QStringLiteral("Consultar")));
  sbtConfirma->setToolTip(msgPadrao->Msg(QStringLiteral("Consultar")));
  sbtConfirma->setIcon(mapGlyph());
  sbtConfirma->setIconSize(QSize(24, 24));
  sup::connectGuarded(sbtConfirma, &QToolButton::clicked, this, [this](bool) { sbtConfirmaClick(sbtConfirma); });

  auto* body = new QVBoxLayout(grbDadosRel);
  body->setContentsMargins(8, 8, 8, 6);
  body->setSpacing(6);

  // The filter bar.
  auto* filters = new QHBoxLayout();
  filters->setSpacing(6);
  cbxRegiao = new QComboBox(grbDadosRel);
  cbxRegiao->setObjectName(QStringLiteral("cbxRegiao"));
  cbxRegiao->setMinimumWidth(200);
  cbxComprador = new QComboBox(grbDadosRel);
  cbxComprador->setObjectName(QStringLiteral("cbxComprador"));
  cbxComprador->setMinimumWidth(170);
  cbxData = new QComboBox(grbDadosRel);
  cbxData->setObjectName(QStringLiteral("cbxData"));
  cbxData->setEditable(true);
  cbxData->setInsertPolicy(QComboBox::NoInsert);
  cbxData->setMinimumWidth(130);
  spnTaxa = new RateBox(grbDadosRel);
  spnTaxa->setObjectName(QStringLiteral("spnTaxa"));
  spnTaxa->setMinimumWidth(95);
  sbtExportaXlsx = new QPushButton(msgPadrao->Msg(QStringLiteral("ExpXlsx")), grbDadosRel);
  sbtExportaXlsx->setObjectName(QStringLiteral("sbtExportaXlsx"));
  sbtExportaCsv = new QPushButton(msgPadrao->Msg(QStringLiteral("ExpCsv")), grbDadosRel);
  sbtExportaCsv->setObjectName(QStringLiteral("sbtExportaCsv"));
  filters->addWidget(caption(msgPadrao->Msg(QStringLiteral("Regiao")), grbDadosRel));
  filters->addWidget(cbxRegiao);
  filters->addSpacing(4);
  filters->addWidget(caption(msgPadrao->Msg(QStringLiteral("Comprador")), grbDadosRel));
  filters->addWidget(cbxComprador);
  filters->addSpacing(4);
  filters->addWidget(caption(msgPadrao->Msg(QStringLiteral("Data")), grbDadosRel));
  filters->addWidget(cbxData);
  filters->addSpacing(4);
  filters->addWidget(caption(msgPadrao->Msg(QStringLiteral("Taxa")), grbDadosRel));
  filters->addWidget(spnTaxa);
  filters->addStretch(1);
  filters->addWidget(sbtExportaXlsx);
  filters->addWidget(sbtExportaCsv);
  body->addLayout(filters);

  // The map and the detail pane.
  auto* split = new QSplitter(Qt::Horizontal, grbDadosRel);
  split->setObjectName(QStringLiteral("splMapa"));
  grdMapa = new QTableView(split);
  grdMapa->setObjectName(QStringLiteral("grdMapa"));
  mapModel = new MapTableModel(grdMapa);
  grdMapa->setHorizontalHeader(new MapHeaderView(grdMapa));
  grdMapa->setModel(mapModel);
  grdMapa->setSelectionMode(QAbstractItemView::SingleSelection);
  grdMapa->setSelectionBehavior(QAbstractItemView::SelectItems);
  grdMapa->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdMapa->setWordWrap(false);
  grdMapa->verticalHeader()->setVisible(false);
  grdMapa->verticalHeader()->setDefaultSectionSize(22);
  grdMapa->setShowGrid(true);
  grdMapa->setGridStyle(Qt::DotLine);
  grdMapa->setStyleSheet(QStringLiteral(
      "QTableView { gridline-color: #d5dde8; selection-background-color: #2f6db5; selection-color: white; }"
      "QHeaderView::section { background: #e8eef6; color: #1f3a5f; border: 0px; border-right: 1px solid #c8d3e1;"
      " border-bottom: 1px solid #c8d3e1; padding: 2px; font-weight: bold; }"));
  txtDetalhe = new QTextBrowser(split);
  txtDetalhe->setObjectName(QStringLiteral("txtDetalhe"));
  txtDetalhe->setOpenLinks(false);
  txtDetalhe->setMinimumWidth(250);
  txtDetalhe->setStyleSheet(QStringLiteral("QTextBrowser { background: #fbfcfe; border: 1px solid #c8d3e1; }"));
  split->addWidget(grdMapa);
  split->addWidget(txtDetalhe);
  split->setStretchFactor(0, 1);
  split->setSizes({900, 265});
  // The map takes what the filter bar and the footer leave, however long the detail is.
  split->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  body->addWidget(split, 1);

  lblResumo = new QLabel(grbDadosRel);
  lblResumo->setObjectName(QStringLiteral("lblResumo"));
  lblResumo->setTextFormat(Qt::PlainText);
  QFont summaryFont = lblResumo->font();
  summaryFont.setBold(true);
  lblResumo->setFont(summaryFont);
  lblLegenda = new QLabel(msgPadrao->Msg(QStringLiteral("Legenda")), grbDadosRel);
  lblLegenda->setObjectName(QStringLiteral("lblLegenda"));
  lblLegenda->setTextFormat(Qt::PlainText);
  lblLegenda->setStyleSheet(QStringLiteral("color: #5b6b7f;"));
  lblConsulta = new QLabel(grbDadosRel);
  lblConsulta->setObjectName(QStringLiteral("lblConsulta"));
  lblConsulta->setTextFormat(Qt::PlainText);
  lblConsulta->setStyleSheet(QStringLiteral("color: #5b6b7f;"));
  auto* footer = new QHBoxLayout();
  footer->addWidget(lblResumo, 1);
  footer->addWidget(lblConsulta);
  body->addLayout(footer);
  body->addWidget(lblLegenda);

  netMapaCotacao = new sup::TNetConnection(this);
  netMapaCotacao->setObjectName(QStringLiteral("netMapaCotacao"));
  netMapaCotacao->SetServerName(QStringLiteral("Sup03310.rdmMapaCotacao"));
  netMapaCotacao->SetThrowException(false);
  netMapaCotacao->BeforeConnect = [this](QObject* sender) { netMapaCotacaoBeforeConnect(sender); };

  sup::connectGuarded(sbtExportaXlsx, &QPushButton::clicked, this,
                      [this](bool) { sbtExportaXlsxClick(sbtExportaXlsx); });
  sup::connectGuarded(sbtExportaCsv, &QPushButton::clicked, this, [this](bool) { sbtExportaCsvClick(sbtExportaCsv); });
  sup::connectGuarded(cbxRegiao, &QComboBox::activated, this, [this](int) { cbxRegiaoChange(cbxRegiao); });
  sup::connectGuarded(cbxComprador, &QComboBox::activated, this, [this](int) { cbxCompradorChange(cbxComprador); });
  sup::connectGuarded(cbxData, &QComboBox::activated, this, [this](int) { cbxDataChange(cbxData); });
  sup::connectGuarded(cbxData->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbxDataChange(cbxData); });
  sup::connectGuarded(spnTaxa, &RateBox::refused, this, [this](const QString& typed) { rateRefused(typed); });
  if (sup::TApplication* application = sup::Application()) {
    // Queued: the map asks again once the import's run has ended.
    connect(
        application, &sup::TApplication::quotationsStored, this,
        [this] { sup::guarded([this] { refreshAfterImport(); }); }, Qt::QueuedConnection);
  }
  sup::connectGuarded(spnTaxa, &QDoubleSpinBox::valueChanged, this, [this](double) { spnTaxaChange(spnTaxa); });
  sup::connectGuarded(grdMapa->selectionModel(), &QItemSelectionModel::currentChanged, this,
                      [this](const QModelIndex&, const QModelIndex&) { grdMapaSelect(grdMapa); });
  sup::connectGuarded(this, &sup::TfrmRotiGeral::activated, this, [this] { FormActivate(this); });
}

void TfrmMapaCotacao::createQueries() {
  qryRegiao = new sup::TADOIBQuery(this, QStringLiteral("qryRegiao"));
  qryRegiao->SQL << QStringLiteral("SELECT CDREGIAO, NMREGIAO FROM REGIAO ORDER BY CDREGIAO");
  qryComprador = new sup::TADOIBQuery(this, QStringLiteral("qryComprador"));
  qryComprador->SQL << QStringLiteral("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR ORDER BY NMOPERADOR");
  qryDatas = new sup::TADOIBQuery(this, QStringLiteral("qryDatas"));
  qryDatas->SQL << QStringLiteral("SELECT DTINIVALCOT, DTFINVALCOT FROM COTACAOFORN WHERE CDREGIAO = :P_CDREGIAO");
  qryUltimaRegiao = new sup::TADOIBQuery(this, QStringLiteral("qryUltimaRegiao"));
  qryUltimaRegiao->SQL << QStringLiteral("SELECT CDREGIAO FROM COTACAOFORN ORDER BY DTIMPORTACAO DESC, NRCOTACAO DESC");
}

void TfrmMapaCotacao::FormCreate(QObject* sender) {
  sup::TfrmRotiGeral::FormCreate(sender);
  // Inside the multi-document area the frame has its real size now: the client keeps all of it.
  setClientSize(kClientWidth, kClientHeight);
  const RateSetting rate = configuredMonthlyRate();
  {
    const QSignalBlocker quiet(spnTaxa);
    spnTaxa->setValue(rate.percent);
  }
  fillRegions();
  fillBuyers();
  fillDates();
  txtDetalhe->setPlainText(msgPadrao->Msg(QStringLiteral("DetalheVazio")));
  sup::ActiveShowAvi(sup::Application()->MainForm(), sup::saConnecting);
  netMapaCotacao->SetConnected(true);
  sup::DeactiveShowAvi();
  if (!rate.problem.isEmpty()) {
    sup::MensErro(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("TaxaInv")),
                                 {rate.problem, texts::rate(rate.percent, sup::formatSettings())}),
                  false);
  }
  if (!netMapaCotacao->Connected()) {
    lblResumo->setText(netMapaCotacao->LastError());
    return;
  }
  // A front end that drives the screen picks and asks itself.
  if (cbxRegiao->currentIndex() >= 0 && !sup::Application()->Scripted()) sbtConfirmaClick(this);
}

void TfrmMapaCotacao::FormActivate(QObject*) {
  // A map that found nothing is asked again when the buyer comes back to it (after an
  // import in the other screen, say).
  if (queriedEmpty_ && netMapaCotacao->Connected()) sbtConfirmaClick(this);
}

void TfrmMapaCotacao::FormClose(QObject* sender, sup::TCloseAction& action) {
  if (Closed) Closed();
  netMapaCotacao->SetConnected(false);
  sup::TfrmRotiGeral::FormClose(sender, action);
}

void TfrmMapaCotacao::netMapaCotacaoBeforeConnect(QObject*) {
  netMapaCotacao->SetHost(sup::WebURL());
  netMapaCotacao->SetPort(sup::WebPort());
}

void TfrmMapaCotacao::fillRegions() {
  cbxRegiao->clear();
  qryRegiao->Close();
  qryRegiao->Open();
  for (qryRegiao->First(); !qryRegiao->Eof(); qryRegiao->Next()) {
    const QString code = qryRegiao->FieldByName(QStringLiteral("CDREGIAO")).AsString();
    cbxRegiao->addItem(code + QStringLiteral(" - ") + qryRegiao->FieldByName(QStringLiteral("NMREGIAO")).AsString(),
                       code);
  }
  // The region of the latest import comes first to hand.
  qryUltimaRegiao->Close();
  qryUltimaRegiao->Open();
  const QString latest = qryUltimaRegiao->FieldByName(QStringLiteral("CDREGIAO")).AsString();
  const int index = cbxRegiao->findData(latest);
  cbxRegiao->setCurrentIndex(index >= 0 ? index : (cbxRegiao->count() ? 0 : -1));
}

void TfrmMapaCotacao::fillBuyers() {
  cbxComprador->clear();
  cbxComprador->addItem(msgPadrao->Msg(QStringLiteral("TodosComp")), QString());
  qryComprador->Close();
  qryComprador->Open();
  for (qryComprador->First(); !qryComprador->Eof(); qryComprador->Next()) {
    const QString code = qryComprador->FieldByName(QStringLiteral("CDOPERADOR")).AsString();
    cbxComprador->addItem(
        qryComprador->FieldByName(QStringLiteral("NMOPERADOR")).AsString() + QStringLiteral(" (") + code + u')', code);
  }
  cbxComprador->setCurrentIndex(0);
}

void TfrmMapaCotacao::fillDates() {
  const sup::FormatSettings settings = sup::formatSettings();
  const QDate today = QDate::currentDate();
  std::set<QDate, std::greater<>> starts;
  bool validToday = false;
  if (cbxRegiao->currentIndex() >= 0) {
    qryDatas->Close();
    qryDatas->ParamByName(QStringLiteral("P_CDREGIAO")).setAsString(cbxRegiao->currentData().toString());
    qryDatas->Open();
    for (qryDatas->First(); !qryDatas->Eof(); qryDatas->Next()) {
      const QDate from =
          QDate::fromString(qryDatas->FieldByName(QStringLiteral("DTINIVALCOT")).AsString(), Qt::ISODate);
      const QDate to = QDate::fromString(qryDatas->FieldByName(QStringLiteral("DTFINVALCOT")).AsString(), Qt::ISODate);
      if (from.isValid()) starts.insert(from);
      validToday = validToday || (from <= today && today <= to);
    }
  }
  cbxData->clear();
  cbxData->addItem(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Hoje")), {texts::date(today, settings)}),
                   today.toString(Qt::ISODate));
  for (const QDate& start : starts) {
    if (start != today) cbxData->addItem(texts::date(start, settings), start.toString(Qt::ISODate));
  }
  // Today when a quotation holds today, else the latest start of a validity.
  cbxData->setCurrentIndex(validToday || starts.empty() ? 0 : 1);
}

bool TfrmMapaCotacao::selectRegion(const QString& code) {
  const int index = cbxRegiao->findData(code);
  if (index < 0) return false;
  cbxRegiao->setCurrentIndex(index);
  fillDates();
  return true;
}

bool TfrmMapaCotacao::selectBuyer(const QString& code) {
  const int index = cbxComprador->findData(code);
  if (index < 0) return false;
  cbxComprador->setCurrentIndex(index);
  return true;
}

QDate TfrmMapaCotacao::chosenDate() const {
  const QString text = cbxData->currentText().trimmed();
  const int listed = cbxData->findText(text);
  if (listed >= 0) return QDate::fromString(cbxData->itemData(listed).toString(), Qt::ISODate);
  const QDate iso = QDate::fromString(text, Qt::ISODate);
  if (iso.isValid()) return iso;
  try {
    return sup::StrToDate(text);
  } catch (const std::exception&) {
    return {};
  }
}

void TfrmMapaCotacao::cbxRegiaoChange(QObject*) {
  fillDates();
  askIfPicksChanged();
}

void TfrmMapaCotacao::cbxCompradorChange(QObject*) { askIfPicksChanged(); }

void TfrmMapaCotacao::cbxDataChange(QObject*) { askIfPicksChanged(); }

TfrmMapaCotacao::Picks TfrmMapaCotacao::currentPicks() const {
  return {cbxRegiao->currentData().toString(), cbxComprador->currentData().toString(), cbxData->currentText()};
}

void TfrmMapaCotacao::askIfPicksChanged() {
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
  const QDate date = chosenDate();
  if (!date.isValid())
    sup::MensErro(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("DataInv")), {cbxData->currentText()}), true);
  const QString region = cbxRegiao->currentData().toString();
  const QString buyer = cbxComprador->currentData().toString();

  sup::ActiveShowAvi(sup::Application()->MainForm(), sup::saConnecting);
  // The quotations first, then their items: an import that lands between the two calls adds
  // items of a quotation the map does not hold, which it leaves out until the next query.
  sup::DataPacket quotations, items;
  try {
    const std::vector<sup::TRemoteArg> args{sup::ByVal(region), sup::ByVal(buyer),
                                            sup::ByVal(date.toString(Qt::ISODate))};
    quotations = sup::CheckResultServ(netMapaCotacao->AppServer().Call(QStringLiteral("MapaCotacao"), args), true, 4);
    if (!quotations.rows.empty())
      items = sup::CheckResultServ(netMapaCotacao->AppServer().Call(QStringLiteral("ItensMapaCotacao"), args), true, 4);
  } catch (...) {
    sup::DeactiveShowAvi();
    throw;
  }
  sup::DeactiveShowAvi();

  QuotationMap map = quotations.rows.empty() ? QuotationMap{} : buildMap(quotations, items, date, spnTaxa->value());
  map.date = date;
  map.monthlyRatePercent = spnTaxa->value();
  map.region = region;
  map.regionName = cbxRegiao->currentText().section(QStringLiteral(" - "), 1);
  map.buyer = buyer;
  map.buyerName = buyer.isEmpty() ? QString() : cbxComprador->currentText();
  queriedEmpty_ = map.empty();
  mapModel->setMap(std::move(map), sup::formatSettings());

  grdMapa->resizeColumnsToContents();
  grdMapa->setColumnWidth(1, std::min(grdMapa->columnWidth(1), 200));
  // Room for the bold of a best price, never less than a header's caption.
  for (int c = MapTableModel::kFixedColumns; c < mapModel->columnCount(); ++c)
    grdMapa->setColumnWidth(c, std::max(grdMapa->columnWidth(c) + 8, 62));
  // Each quotation's name over its columns is read whole: its last column takes what is missing.
  QFont bold = grdMapa->horizontalHeader()->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  for (int c = MapTableModel::kFixedColumns; c + 2 < mapModel->columnCount();
       c += MapTableModel::kColumnsPerQuotation) {
    const int wanted = metrics.horizontalAdvance(mapModel->groupCaption(c)) + 16;
    const int width = grdMapa->columnWidth(c) + grdMapa->columnWidth(c + 1) + grdMapa->columnWidth(c + 2);
    if (width < wanted) grdMapa->setColumnWidth(c + 2, grdMapa->columnWidth(c + 2) + wanted - width);
  }
  txtDetalhe->setPlainText(msgPadrao->Msg(QStringLiteral("DetalheVazio")));
  selectFirstBest();
  showSummary();
}

void TfrmMapaCotacao::selectFirstBest() {
  // The first product's best price is where a buyer looks first: its detail is shown at once.
  const QuotationMap& map = mapModel->map();
  if (map.rows.empty()) return;
  for (size_t c = 0; c < map.rows[0].offers.size(); ++c) {
    if (map.rows[0].offers[c] && map.rows[0].offers[c]->best) {
      grdMapa->setCurrentIndex(mapModel->index(0, MapTableModel::kFixedColumns +
                                                      static_cast<int>(c) * MapTableModel::kColumnsPerQuotation +
                                                      MapTableModel::EquivalentPart));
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
  lblResumo->setText(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Resumo")),
                                    {QString::number(map.columns.size()), QString::number(products.size()),
                                     texts::rate(map.monthlyRatePercent, settings), QString::number(map.tieCount())}));
}

void TfrmMapaCotacao::spnTaxaChange(QObject*) {
  if (mapModel->map().empty()) return;
  QuotationMap map = mapModel->map();
  reprice(map, spnTaxa->value());
  const QModelIndex current = grdMapa->currentIndex();
  mapModel->setMap(std::move(map), sup::formatSettings());
  if (current.isValid()) grdMapa->setCurrentIndex(mapModel->index(current.row(), current.column()));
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
  const QModelIndex index = grdMapa->currentIndex();
  if (!index.isValid()) {
    txtDetalhe->setPlainText(msgPadrao->Msg(QStringLiteral("DetalheVazio")));
    return;
  }
  const int quotation = mapModel->quotationOf(index.column());
  txtDetalhe->setHtml(quotation < 0 ? detailOfRow(index.row()) : detailOfOffer(index.row(), quotation));
}

QString TfrmMapaCotacao::detailOfOffer(int rowIndex, int quotation) const {
  const QuotationMap& map = mapModel->map();
  const sup::FormatSettings settings = sup::formatSettings();
  const QuotationColumn& q = map.columns[quotation];
  const MapRow& row = map.rows[rowIndex];
  const auto& offer = row.offers[quotation];
  QString html =
      QStringLiteral("<h3 style='color:#1f3a5f;margin:0'>%1</h3><p style='color:#5b6b7f;margin-top:2px'>%2 · %3</p>")
          .arg(escaped(texts::columnCaption(map, quotation, settings)), escaped(q.companyName),
               escaped(q.registration));
  html += QStringLiteral("<table cellspacing='0' cellpadding='2'>");
  html += line(QStringLiteral("Produto"), escaped(row.product + QStringLiteral(" ") + row.productName));
  html += line(QStringLiteral("Marca"), escaped(row.brand + QStringLiteral(" ") + row.brandName));
  if (offer) {
    QString mark;
    if (offer->tie)
      mark = QStringLiteral(" <b style='color:#7f6000'>empate no melhor preço</b>");
    else if (offer->best)
      mark = QStringLiteral(" <b style='color:#006100'>melhor preço</b>");
    html += line(QStringLiteral("Preço cotado"), escaped(texts::price(offer->price, settings)));
    html += line(QStringLiteral("Preço à vista"),
                 escaped(texts::equivalent(offer->equivalent, settings) + QStringLiteral(" a ") +
                         texts::rate(map.monthlyRatePercent, settings)) +
                     mark);
    html += line(QStringLiteral("Quantidade"), escaped(texts::quantity(offer->quantity, settings)));
    html += line(QStringLiteral("Validade do item"),
                 escaped(texts::date(offer->validFrom, settings) + QStringLiteral(" a ") +
                         texts::date(offer->validTo, settings)));
  } else {
    html += line(QStringLiteral("Preço cotado"), QStringLiteral("não cotado"));
  }
  const QString remark = texts::scheduleRemark(q, settings);
  html +=
      line(QStringLiteral("Condição"),
           escaped(texts::conditions(q, settings)) +
               (remark.isEmpty() ? QString() : QStringLiteral("<br><i>") + escaped(remark) + QStringLiteral("</i>")));
  html += line(QStringLiteral("Forma de pagamento"), escaped(q.paymentForm + QStringLiteral(" ") + q.paymentFormName));
  const QString freight = escaped(texts::freightName(q.freight));
  html += line(QStringLiteral("Frete"), q.freightPaidByBuyer() ? QStringLiteral("<b style='color:#b34a00'>") + freight +
                                                                     QStringLiteral(" — não está no preço</b>")
                                                               : freight);
  html += line(QStringLiteral("Validade da cotação"),
               escaped(texts::date(q.validFrom, settings) + QStringLiteral(" a ") + texts::date(q.validTo, settings)));
  html += line(QStringLiteral("Comprador"), escaped(q.buyer));
  html += line(QStringLiteral("Filial central"), escaped(q.branch));
  QStringList notes;
  for (const QString& note : q.notes) notes << escaped(note);
  html +=
      line(QStringLiteral("Observações"), notes.isEmpty() ? QStringLiteral("—") : notes.join(QStringLiteral("<br>")));
  html += line(QStringLiteral("SHA-256 do arquivo"),
               QStringLiteral("<span style='font-family:monospace;font-size:small'>%1</span>")
                   .arg(escaped(q.sha256.left(16)) + QStringLiteral("<br>") + escaped(q.sha256.mid(16, 16)) +
                        QStringLiteral("<br>") + escaped(q.sha256.mid(32, 16)) + QStringLiteral("<br>") +
                        escaped(q.sha256.mid(48))));
  html += line(QStringLiteral("Importado em"), escaped(texts::importTime(q.importedAt, settings)));
  html += line(QStringLiteral("Cotação nº"), QString::number(q.number));
  html += QStringLiteral("</table>");
  return html;
}

QString TfrmMapaCotacao::detailOfRow(int rowIndex) const {
  const QuotationMap& map = mapModel->map();
  const sup::FormatSettings settings = sup::formatSettings();
  const MapRow& row = map.rows[rowIndex];
  QString html =
      QStringLiteral(
          "<h3 style='color:#1f3a5f;margin:0'>%1 %2</h3><p style='color:#5b6b7f;margin-top:2px'>Marca %3 %4</p>")
          .arg(escaped(row.product), escaped(row.productName), escaped(row.brand), escaped(row.brandName));
  std::vector<std::pair<double, size_t>> ranked;
  for (size_t c = 0; c < row.offers.size(); ++c)
    if (row.offers[c]) ranked.emplace_back(row.offers[c]->equivalent, c);
  std::stable_sort(ranked.begin(), ranked.end());
  html += QStringLiteral("<table cellspacing='0' cellpadding='2'>");
  int place = 1;
  for (const auto& [equivalent, c] : ranked) {
    const Offer& offer = *row.offers[c];
    QString value = escaped(texts::equivalent(equivalent, settings) + QStringLiteral(" à vista (") +
                            texts::price(offer.price, settings) + QStringLiteral(" cotado)"));
    if (map.columns[c].freightPaidByBuyer()) value += QStringLiteral(" <b style='color:#b34a00'>F</b>");
    if (offer.tie)
      value += QStringLiteral(" <b style='color:#7f6000'>empate</b>");
    else if (offer.best)
      value += QStringLiteral(" <b style='color:#006100'>melhor</b>");
    html += line(QStringLiteral("%1º %2").arg(place++).arg(texts::columnCaption(map, c, settings)), value);
  }
  html += QStringLiteral("</table>");
  return html;
}

QString TfrmMapaCotacao::suggestedName(const char* extension) const {
  const QuotationMap& map = mapModel->map();
  return QDir::home().filePath(
      QStringLiteral("mapa-cotacao-%1-%2.%3")
          .arg(map.region, map.date.toString(QStringLiteral("yyyyMMdd")), QLatin1String(extension)));
}

QString TfrmMapaCotacao::exportTo(const QString& path, bool xlsx) {
  if (mapModel->map().empty()) return msgPadrao->Msg(QStringLiteral("SemMapa"));
  try {
    if (xlsx)
      writeMapXlsx(mapModel->map(), path, sup::formatSettings());
    else
      writeMapCsv(mapModel->map(), path, sup::formatSettings());
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return QString();
}

QString TfrmMapaCotacao::exportXlsx(const QString& path) { return exportTo(path, true); }
QString TfrmMapaCotacao::exportCsv(const QString& path) { return exportTo(path, false); }

void TfrmMapaCotacao::exportByDialog(bool xlsx) {
  if (mapModel->map().empty()) sup::MensErro(msgPadrao->Msg(QStringLiteral("SemMapa")), true);
  const QString path = AskSavePath(msgPadrao->Msg(xlsx ? QStringLiteral("SalvarXlsx") : QStringLiteral("SalvarCsv")),
                                   xlsx ? QStringLiteral("Planilha (*.xlsx)") : QStringLiteral("CSV (*.csv)"),
                                   suggestedName(xlsx ? "xlsx" : "csv"));
  if (path.isEmpty()) return;
  const QString failure = exportTo(path, xlsx);
  if (!failure.isEmpty()) sup::MensErro(failure, true);
  sup::messageSink().show(sup::TMsgDlgType::mtInformation,
                          sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Exportado")), {QDir::toNativeSeparators(path)}),
                          sup::mbOK);
}

void TfrmMapaCotacao::sbtExportaXlsxClick(QObject*) { exportByDialog(true); }
void TfrmMapaCotacao::sbtExportaCsvClick(QObject*) { exportByDialog(false); }

namespace quotationmap {

void openMapScreen(TfrmMapaCotacao*& form, bool& created) {
  if (!created) {
    sup::Application()->CreateForm(form);
    created = true;
    bool* flag = &created;
    form->Closed = [flag] { *flag = false; };
  }
  form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  form->showNormal();
  form->raise();
  if (QMdiArea* area = form->mdiArea()) area->setActiveSubWindow(form);
}

}  // namespace quotationmap
