/*
 * Builds the quotation map screen: a filter bar, a working bar, the grid with its detail pane, a
 * request panel below them and a footer. The constructor only lays out the controls, wires their
 * signals and writes the SQL text; FormCreate then fills the lists, restores the buyer's last
 * choices, opens the server connection and asks for the map. The order there matters, because the
 * dates depend on the region and the kept choices can only be found in lists already filled. On
 * closing, keepState stores the choices for restoreState to read the next time. openMapScreen is
 * the entry point that creates the form or brings the open one forward.
 */
#include "map/screen/MapScreen.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>
#include <set>

#include "map/model/MapDetails.h"
#include "map/model/MapTexts.h"
#include "map/screen/FrozenColumns.h"
#include "map/screen/MapSettings.h"
#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"

// Stays outside any namespace because Q_INIT_RESOURCE declares a global function; used inside a
// namespace, it would refer to a symbol that does not exist.
static void initMapCatalogueResource() { Q_INIT_RESOURCE(catalogue); }

namespace {

using namespace quotationmap;

// Gives the message catalogue as its non-empty lines, read as UTF-8. The resource is registered
// first, since otherwise the ":/" path might not resolve; if the file can't be opened, the list is
// empty.
QStringList mapCatalogue() {
  initMapCatalogueResource();
  QFile file(QStringLiteral(":/sup03310/msgPadrao.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The screen's glyph: a small grid with its best cell in green; drawn at twice its size as
// well, for a screen at scale 2.
QPixmap drawMapGlyph(int scale) {
  // The painter is scaled as well as the pixmap, so the coordinates below stay on a 24 by 24 grid:
  // at scale 2 the pixmap is 48 by 48 and each unit covers two pixels.
  QPixmap pixmap(24 * scale, 24 * scale);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.scale(scale, scale);
  p.setPen(QColor(0x1F, 0x3A, 0x5F));
  p.setBrush(QColor(0xFF, 0xFF, 0xFF));
  // With the pen, this outline runs from 2 to 21 across and from 3 to 20 down, which is why the
  // lines below end at 21 and 20. The header band fills rows 4 to 7, so the column lines start at
  // 8.
  p.drawRect(2, 3, 19, 17);
  p.fillRect(3, 4, 18, 4, QColor(0x1F, 0x3A, 0x5F));
  p.fillRect(14, 13, 6, 3, QColor(0x3C, 0xA5, 0x5C));
  for (int x : {8, 14}) p.drawLine(x, 8, x, 20);
  for (int y : {12, 16}) p.drawLine(2, y, 21, y);
  return pixmap;
}

QIcon mapGlyph() {
  QIcon icon;
  for (int scale : {1, 2}) icon.addPixmap(drawMapGlyph(scale));
  return icon;
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// The copy key on the grid: the view's own copy takes the current cell alone, the grid copies
// its whole selection as a table.
class CopyKey : public QObject {
 public:
  // The filter belongs to the parent passed in and is deleted with it.
  CopyKey(QObject* parent, std::function<void()> copy) : QObject(parent), copy_(std::move(copy)) {}

 protected:
  // Returning true ends the key press here, so the view's own copy doesn't run afterwards and
  // overwrite the clipboard with one cell. Other events go on to the view unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
      copy_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> copy_;
};

// The request box: its list is read from the application server when it opens, so that the
// screen asks nothing of the request service until the buyer looks for a request.
class RequestBox : public QComboBox {
 public:
  RequestBox(QWidget* parent, std::function<void()> beforePopup)
      : QComboBox(parent), beforePopup_(std::move(beforePopup)) {
    setObjectName(QStringLiteral("cbxPedido"));
    // A bounded width in the bar; the list opens as wide as its entries.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(26);
  }
  // The callback runs at each opening and before the width is measured, because it may replace the
  // entries; measuring first would size the popup for the old list.
  void showPopup() override {
    beforePopup_();
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 24);
    QComboBox::showPopup();
  }

 private:
  std::function<void()> beforePopup_;
};

constexpr int kClientWidth = 1215;
constexpr int kClientHeight = 600;
constexpr int kMinimumClientWidth = 720;
constexpr int kMinimumClientHeight = 400;
// Used both for the first layout and for reopening a pane that was dragged shut. It stays above
// the pane's minimum width of 250 set in buildControls.
constexpr int kDetailWidth = 265;

}  // namespace

TfrmMapaCotacao::TfrmMapaCotacao(QWidget* parent) : sup::TfrmRotiGeral(parent) {
  setObjectName(QStringLiteral("frmMapaCotacao"));
  // Held in a member so that the way of asking for a path can be replaced. Qt takes the suggested
  // path before the filter, so the last two arguments change places here.
  AskSavePath = [this](const QString& title, const QString& filter, const QString& suggested) {
    return QFileDialog::getSaveFileName(this, title, suggested, filter);
  };
  buildControls();
  createQueries();
}

// Creates the controls and connects them, without reading any data. The catalogue has to be loaded
// first, since the captions are looked up in it as the controls are made.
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
  // A typed date stays in the edit line and isn't added to the list, so chosenDate works from the
  // text and not from the current index.
  cbxData->setInsertPolicy(QComboBox::NoInsert);
  cbxData->setMinimumWidth(130);
  spnTaxa = new RateBox(grbDadosRel);
  spnTaxa->setObjectName(QStringLiteral("spnTaxa"));
  spnTaxa->setMinimumWidth(95);
  // The export and award buttons are created here but placed in the row of actions further down;
  // Qt's default tab order follows creation, not position.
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
  sbtAdjudica = new QPushButton(msgPadrao->Msg(QStringLiteral("Adjudicar")), grbDadosRel);
  sbtAdjudica->setObjectName(QStringLiteral("sbtAdjudica"));
  body->addLayout(filters);

  // The working bar: which rows, which order of quotations.
  auto* work = new QHBoxLayout();
  work->setSpacing(6);
  edtFiltro = new QLineEdit(grbDadosRel);
  edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
  edtFiltro->setClearButtonEnabled(true);
  edtFiltro->setPlaceholderText(msgPadrao->Msg(QStringLiteral("FiltroDica")));
  edtFiltro->setMinimumWidth(220);
  cbxOrdem = new QComboBox(grbDadosRel);
  cbxOrdem->setObjectName(QStringLiteral("cbxOrdem"));
  // Each entry carries its order as a number, which keepState saves and restoreState casts back.
  // Renumbering SupplierOrder would change the meaning of choices already kept.
  cbxOrdem->addItem(msgPadrao->Msg(QStringLiteral("OrdemNome")), static_cast<int>(SupplierOrder::ByName));
  cbxOrdem->addItem(msgPadrao->Msg(QStringLiteral("OrdemMelhores")), static_cast<int>(SupplierOrder::ByBestPrices));
  cbxOrdem->addItem(msgPadrao->Msg(QStringLiteral("OrdemTotal")), static_cast<int>(SupplierOrder::ByTotal));
  work->addWidget(caption(msgPadrao->Msg(QStringLiteral("Filtro")), grbDadosRel));
  work->addWidget(edtFiltro);
  work->addSpacing(4);
  work->addWidget(caption(msgPadrao->Msg(QStringLiteral("Ordem")), grbDadosRel));
  work->addWidget(cbxOrdem);
  work->addSpacing(4);
  work->addWidget(caption(msgPadrao->Msg(QStringLiteral("Pedido")), grbDadosRel));
  // The popup callback doesn't pass through connectGuarded, so it is wrapped in sup::guarded by
  // hand, as are the copy key and the import notice below.
  work->addWidget(cbxPedido = new RequestBox(grbDadosRel, [this] { sup::guarded([this] { fillRequests(); }); }));
  work->addStretch(1);
  body->addLayout(work);

  // The buttons on a row of their own, so that the map fits a narrow desk.
  auto* actions = new QHBoxLayout();
  actions->setSpacing(6);
  sbtDetalhe = new QPushButton(msgPadrao->Msg(QStringLiteral("DetalheOcultar")), grbDadosRel);
  sbtDetalhe->setObjectName(QStringLiteral("sbtDetalhe"));
  actions->addStretch(1);
  actions->addWidget(sbtDetalhe);
  actions->addSpacing(8);
  actions->addWidget(sbtExportaXlsx);
  actions->addWidget(sbtExportaCsv);
  actions->addWidget(sbtAdjudica);
  body->addLayout(actions);

  // The map and the detail pane.
  auto* split = new QSplitter(Qt::Horizontal, grbDadosRel);
  split->setObjectName(QStringLiteral("splMapa"));
  // The product and its description stay in place while the quotations scroll sideways.
  auto* grid = new FrozenColumnsView(indexOf(MapColumn::Description) + 1, split);
  grdMapa = grid;
  grdMapa->setObjectName(QStringLiteral("grdMapa"));
  // The grid shows the filter model, which is built on the table model. Indexes taken from the
  // grid or its selection therefore belong to mapView, not to mapModel.
  mapModel = new MapTableModel(grdMapa);
  mapView = new MapFilterModel(mapModel, grdMapa);
  grdMapa->setHorizontalHeader(new MapHeaderView(grdMapa));
  // The standing columns are a table view of their own, and a header view serves one table, so
  // they need a second header and their own grid style and row height.
  grid->setStandingHeader(new MapHeaderView(grid->standingView()));
  grdMapa->setModel(mapView);
  grid->standingView()->setGridStyle(Qt::DotLine);
  // Has to equal the section size set on the main grid below; with different heights the standing
  // columns would no longer line up with the rows beside them.
  grid->standingView()->verticalHeader()->setDefaultSectionSize(22);
  // No order of its own until the buyer clicks a heading: the map's rows as built.
  grdMapa->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Qt sorts as soon as sorting is enabled, by whatever section the indicator names, so the
  // indicator has to be cleared before this call.
  grdMapa->setSortingEnabled(true);
  grdMapa->setSelectionMode(QAbstractItemView::ExtendedSelection);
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
  // Keeps the browser from trying to load a clicked link as a document; the click still arrives
  // through anchorClicked, where restore links are handled.
  txtDetalhe->setOpenLinks(false);
  txtDetalhe->setMinimumWidth(250);
  txtDetalhe->setStyleSheet(QStringLiteral("QTextBrowser { background: #fbfcfe; border: 1px solid #c8d3e1; }"));
  // The order of these two calls makes the map index 0 and the detail pane index 1; the collapse,
  // stretch and size settings here rely on it, and so do showDetail and detailShown.
  split->addWidget(grdMapa);
  split->addWidget(txtDetalhe);
  // The detail pane gives its room to the map: dragged shut, or by its button.
  split->setCollapsible(0, false);
  split->setCollapsible(1, true);
  split->setStretchFactor(0, 1);
  split->setSizes({900, kDetailWidth});
  // Dragged shut or open, the button says what it would do next.
  sup::connectGuarded(split, &QSplitter::splitterMoved, this, [this](int, int) { showDetailCaption(); });
  // The map takes what the filter bar and the footer leave, however long the detail is.
  split->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  // The request the map is opened on, under the map.
  auto* onRequest = new QSplitter(Qt::Vertical, grbDadosRel);
  onRequest->setObjectName(QStringLiteral("splPedido"));
  onRequest->addWidget(split);
  onRequest->addWidget(buildRequestPanel(onRequest));
  onRequest->setStretchFactor(0, 1);
  onRequest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  body->addWidget(onRequest, 1);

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

  // The map shrinks with the host down to its bars; a smaller desk scrolls the host's area.
  setResizable(QSize(kMinimumClientWidth, kMinimumClientHeight));

  netMapaCotacao = new sup::TNetConnection(this);
  netMapaCotacao->setObjectName(QStringLiteral("netMapaCotacao"));
  netMapaCotacao->SetServerName(QStringLiteral("Sup03310.rdmMapaCotacao"));
  // A connection that fails is then reported through Connected() and LastError(), which FormCreate
  // checks, and not by an exception.
  netMapaCotacao->SetThrowException(false);
  // Host and port are filled in at the moment of connecting, so nothing has to be known about the
  // server while the controls are built.
  netMapaCotacao->BeforeConnect = [this](QObject* sender) { netMapaCotacaoBeforeConnect(sender); };

  sup::connectGuarded(sbtExportaXlsx, &QPushButton::clicked, this,
                      [this](bool) { sbtExportaXlsxClick(sbtExportaXlsx); });
  sup::connectGuarded(sbtExportaCsv, &QPushButton::clicked, this, [this](bool) { sbtExportaCsvClick(sbtExportaCsv); });
  sup::connectGuarded(sbtAdjudica, &QPushButton::clicked, this, [this](bool) { sbtAdjudicaClick(sbtAdjudica); });
  sup::connectGuarded(sbtDetalhe, &QPushButton::clicked, this, [this](bool) { showDetail(!detailShown()); });
  // The activated signal comes only from a choice made by the user. Code that calls
  // setCurrentIndex doesn't trigger these handlers and has to do the follow-up work itself, as
  // selectRegion and restoreState do.
  sup::connectGuarded(cbxRegiao, &QComboBox::activated, this, [this](int) { cbxRegiaoChange(cbxRegiao); });
  sup::connectGuarded(cbxComprador, &QComboBox::activated, this, [this](int) { cbxCompradorChange(cbxComprador); });
  sup::connectGuarded(cbxData, &QComboBox::activated, this, [this](int) { cbxDataChange(cbxData); });
  // A typed date that isn't in the list causes no activated signal, so the end of editing is
  // watched too. It also fires when the field merely loses focus, so cbxDataChange can run with
  // the date unchanged.
  sup::connectGuarded(cbxData->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbxDataChange(cbxData); });
  sup::connectGuarded(cbxOrdem, &QComboBox::activated, this, [this](int) { cbxOrdemChange(cbxOrdem); });
  sup::connectGuarded(cbxPedido, &QComboBox::activated, this, [this](int) { cbxPedidoChange(cbxPedido); });
  sup::connectGuarded(edtFiltro, &QLineEdit::textChanged, this, [this](const QString&) { edtFiltroChange(edtFiltro); });
  // Connected after setHorizontalHeader, because the connection belongs to the header object in
  // place at this moment.
  sup::connectGuarded(grdMapa->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                      [this](int, Qt::SortOrder) { sortChanged(); });
  grdMapa->installEventFilter(new CopyKey(grdMapa, [this] { sup::guarded([this] { copySelection(); }); }));
  sup::connectGuarded(spnTaxa, &RateBox::refused, this, [this](const QString& typed) { rateRefused(typed); });
  if (sup::TApplication* application = sup::Application()) {
    // Queued: the map asks again once the import's run has ended.
    connect(
        application, &sup::TApplication::quotationsStored, this,
        [this] { sup::guarded([this] { refreshAfterImport(); }); }, Qt::QueuedConnection);
  }
  // Unlike activated, valueChanged also fires when code sets the value, which is why FormCreate
  // and restoreState block the box's signals around setValue.
  sup::connectGuarded(spnTaxa, &QDoubleSpinBox::valueChanged, this, [this](double) { spnTaxaChange(spnTaxa); });
  // Has to come after setModel, which gives the view a new selection model; a connection made
  // earlier would hang on the old one.
  sup::connectGuarded(grdMapa->selectionModel(), &QItemSelectionModel::currentChanged, this,
                      [this](const QModelIndex&, const QModelIndex&) { grdMapaSelect(grdMapa); });
  sup::connectGuarded(this, &sup::TfrmRotiGeral::activated, this, [this] { FormActivate(this); });
  sup::connectGuarded(txtDetalhe, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    qint64 number = 0, version = 0;
    // Links that readRestoreLink doesn't recognise are ignored.
    if (readRestoreLink(link.toString(), number, version)) restoreReplaced(number, version);
  });
}

// Shows or hides the detail pane and, when it comes back with no width, gives it room again. With
// a splitter 1000 wide, the map gets 735 and the pane 265; the map's share is kept from going
// below zero on a very narrow splitter.
void TfrmMapaCotacao::showDetail(bool shown) {
  txtDetalhe->setVisible(shown);
  auto* split = findChild<QSplitter*>(QStringLiteral("splMapa"));
  if (shown && split && split->sizes().value(1) == 0) {
    // Dragged shut before: it comes back at its usual width.
    const int total = split->width();
    split->setSizes({std::max(0, total - kDetailWidth), kDetailWidth});
  }
  // Needed here because splitterMoved is emitted when the handle is dragged, not when setSizes or
  // setVisible changes the layout.
  showDetailCaption();
}

// The pane can be out of sight in two ways: hidden by the button, or dragged to zero width while
// still counted as not hidden, so both are tested. isHidden looks at the pane's own state, so a
// form that is itself not visible doesn't alter the answer.
bool TfrmMapaCotacao::detailShown() const {
  const auto* split = findChild<QSplitter*>(QStringLiteral("splMapa"));
  return !txtDetalhe->isHidden() && (!split || split->sizes().value(1) > 0);
}

void TfrmMapaCotacao::showDetailCaption() {
  sbtDetalhe->setText(
      msgPadrao->Msg(detailShown() ? QStringLiteral("DetalheOcultar") : QStringLiteral("DetalheMostrar")));
}

// Only the SQL text is set here; the fill methods open the queries.
void TfrmMapaCotacao::createQueries() {
  qryRegiao = new sup::TADOIBQuery(this, QStringLiteral("qryRegiao"));
  qryRegiao->SQL << QStringLiteral("SELECT CDREGIAO, NMREGIAO FROM REGIAO ORDER BY CDREGIAO");
  qryComprador = new sup::TADOIBQuery(this, QStringLiteral("qryComprador"));
  qryComprador->SQL << QStringLiteral("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR ORDER BY NMOPERADOR");
  qryDatas = new sup::TADOIBQuery(this, QStringLiteral("qryDatas"));
  // Brings every validity of the region, without a date condition, since fillDates needs the past
  // starts as well as the ones that hold today.
  qryDatas->SQL << QStringLiteral("SELECT DTINIVALCOT, DTFINVALCOT FROM COTACAOFORN WHERE CDREGIAO = :P_CDREGIAO");
  qryUltimaRegiao = new sup::TADOIBQuery(this, QStringLiteral("qryUltimaRegiao"));
  // The latest import comes first, with the quotation number deciding between equal import dates;
  // fillRegions reads just the first row.
  qryUltimaRegiao->SQL << QStringLiteral("SELECT CDREGIAO FROM COTACAOFORN ORDER BY DTIMPORTACAO DESC, NRCOTACAO DESC");
}

// The configured rate is set before restoreState so that a rate kept from the last session
// replaces it.
void TfrmMapaCotacao::FormCreate(QObject* sender) {
  sup::TfrmRotiGeral::FormCreate(sender);
  const RateSetting rate = configuredMonthlyRate();
  {
    const QSignalBlocker quiet(spnTaxa);
    spnTaxa->setValue(rate.percent);
  }
  fillRegions();
  fillBuyers();
  fillDates();
  restoreState();
  txtDetalhe->setPlainText(msgPadrao->Msg(QStringLiteral("DetalheVazio")));
  sup::ActiveShowAvi(sup::Application()->MainForm(), sup::saConnecting);
  // A failed connection returns here without throwing, so the busy indicator is taken down in that
  // case too.
  netMapaCotacao->SetConnected(true);
  sup::DeactiveShowAvi();
  if (!rate.problem.isEmpty()) {
    sup::MensErro(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("TaxaInv")),
                                 {rate.problem, texts::rate(rate.percent, sup::formatSettings())}),
                  false);
  }
  // Without a connection the reason stands in the summary label and no map is asked for; the lists
  // are already filled and remain usable.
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

// Puts back the choices of the last session over the defaults set by the fill methods. A scripted
// run leaves before statePath_ is set, which also turns keepState off, so it neither reads nor
// changes the buyer's choices.
void TfrmMapaCotacao::restoreState() {
  if (sup::Application()->Scripted()) return;
  statePath_ = mapStatePath();
  if (statePath_.isEmpty()) return;
  const MapState state = readMapState(statePath_);
  // Remembered so that keepState can skip writing when nothing has changed.
  keptState_ = state;
  // What the lists no longer hold (a region or buyer removed since) leaves the screen's choice.
  if (const int region = cbxRegiao->findData(state.region); !state.region.isEmpty() && region >= 0) {
    cbxRegiao->setCurrentIndex(region);
    fillDates();
  }
  if (const int buyer = cbxComprador->findData(state.buyer); buyer >= 0) cbxComprador->setCurrentIndex(buyer);
  if (state.date.isValid()) {
    const int listed = cbxData->findData(state.date.toString(Qt::ISODate));
    if (listed >= 0) {
      cbxData->setCurrentIndex(listed);
    } else {
      // A kept date that no longer starts a validity goes in as typed text, in the user's format,
      // for chosenDate to parse.
      cbxData->setEditText(texts::date(state.date, sup::formatSettings()));
    }
  }
  if (state.supplierOrder) {
    if (const int order = cbxOrdem->findData(*state.supplierOrder); order >= 0) {
      cbxOrdem->setCurrentIndex(order);
      // Setting the index doesn't run the order box's handler, so the model has to be told
      // directly; otherwise the box and the columns would disagree.
      mapModel->setSupplierOrder(static_cast<SupplierOrder>(*state.supplierOrder));
    }
  }
  if (state.monthlyRatePercent) {
    const QSignalBlocker quiet(spnTaxa);
    spnTaxa->setValue(*state.monthlyRatePercent);
  }
}

void TfrmMapaCotacao::keepState() {
  if (statePath_.isEmpty()) return;
  MapState state;
  state.region = cbxRegiao->currentData().toString();
  state.buyer = cbxComprador->currentData().toString();
  // The first entry is today, whichever day the screen opens on: it is kept as the screen's
  // own choice, not as a date.
  const bool today = cbxData->currentIndex() == 0 && cbxData->currentText() == cbxData->itemText(0);
  // Text that can't be read as a date gives an invalid one, which restoreState passes over.
  if (!today) state.date = chosenDate();
  state.supplierOrder = cbxOrdem->currentData().toInt();
  state.monthlyRatePercent = spnTaxa->value();
  if (state == keptState_) return;
  const QString failure = writeMapState(statePath_, state);
  // Not worth a message box at every pick: the screen works on, the reason logged once.
  if (!failure.isEmpty()) {
    qWarning("%s", qUtf8Printable(failure));
    // An empty path stops later calls at the first line, so a failing write isn't tried again
    // while this form lives.
    statePath_.clear();
    return;
  }
  keptState_ = state;
}

void TfrmMapaCotacao::FormClose(QObject* sender, sup::TCloseAction& action) {
  // The choices are read while the controls are still there, before the owner is told and the
  // connection and the form are closed.
  keepState();
  if (Closed) Closed();
  netMapaCotacao->SetConnected(false);
  sup::TfrmRotiGeral::FormClose(sender, action);
}

void TfrmMapaCotacao::netMapaCotacaoBeforeConnect(QObject*) {
  netMapaCotacao->SetHost(sup::WebURL());
  netMapaCotacao->SetPort(sup::WebPort());
}

// Fills the list with "code - name" entries that carry the bare code as data, which the lookups
// and the date query use.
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
  // If the latest import's region isn't in the list, the first region is chosen; with no regions
  // the index is -1, which fillDates and FormCreate check before using it.
  cbxRegiao->setCurrentIndex(index >= 0 ? index : (cbxRegiao->count() ? 0 : -1));
}

void TfrmMapaCotacao::fillBuyers() {
  cbxComprador->clear();
  // The entry for all buyers carries an empty code and has to stay first, as it is the default
  // chosen below.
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

// Rebuilds the dates for the current region and chooses one, replacing any date chosen or typed
// before; restoreState therefore sets the kept date afterwards. Without a region only today is
// offered.
void TfrmMapaCotacao::fillDates() {
  const sup::FormatSettings settings = sup::formatSettings();
  const QDate today = QDate::currentDate();
  // The set removes repeated starts, and std::greater puts the newest first.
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
      // Both ends count: a quotation valid from today or until today holds today.
      validToday = validToday || (from <= today && today <= to);
    }
  }
  cbxData->clear();
  cbxData->addItem(sup::FormatMsg(msgPadrao->Msg(QStringLiteral("Hoje")), {texts::date(today, settings)}),
                   today.toString(Qt::ISODate));
  for (const QDate& start : starts) {
    // Today is already the first entry, so a validity starting today isn't listed twice.
    if (start != today) cbxData->addItem(texts::date(start, settings), start.toString(Qt::ISODate));
  }
  // Today when a quotation holds today, else the latest start of a validity.
  cbxData->setCurrentIndex(validToday || starts.empty() ? 0 : 1);
}

// Chooses a region by its code and refills the dates, since setting the index runs no handler. An
// unknown code returns false and leaves the choice as it was. The map isn't asked for here; that
// is left to the caller.
bool TfrmMapaCotacao::selectRegion(const QString& code) {
  const int index = cbxRegiao->findData(code);
  if (index < 0) return false;
  cbxRegiao->setCurrentIndex(index);
  fillDates();
  return true;
}

// An unknown code returns false and changes nothing; the dates don't depend on the buyer, so they
// aren't refilled.
bool TfrmMapaCotacao::selectBuyer(const QString& code) {
  const int index = cbxComprador->findData(code);
  if (index < 0) return false;
  cbxComprador->setCurrentIndex(index);
  return true;
}

// Reads the date from the text: first as a list entry, whose data holds the ISO date, since the
// entry for today is a formatted message; then as an ISO date; last in the user's own format. If
// none fits, the date returned is invalid and callers have to check for it.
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

namespace quotationmap {

// Returns the form passed in, or creates one when it is null. whenClosed is stored only for a new
// form; for one already open the earlier callback stays in force. FormClose calls it, which lets
// the caller forget its pointer.
TfrmMapaCotacao* openMapScreen(TfrmMapaCotacao* open, std::function<void()> whenClosed) {
  TfrmMapaCotacao* form = open;
  if (!form) {
    sup::Application()->CreateForm(form);
    form->Closed = std::move(whenClosed);
  }
  // A minimized or maximized form is brought back to normal size first, so that fitIntoArea works
  // on the size it will really have.
  form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  form->showNormal();
  form->fitIntoArea();
  form->raise();
  // The form may stand outside an MDI area, in which case raising it is all that is done.
  if (QMdiArea* area = form->mdiArea()) area->setActiveSubWindow(form);
  return form;
}

}  // namespace quotationmap
