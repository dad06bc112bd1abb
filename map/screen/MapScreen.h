#pragma once
// The screen "Mapa de Cotação" (SUP03310): picks a region, a buyer and a date from the
// database, asks the map service for the quotations valid on that date and shows products
// as rows and quotations as columns (price, equivalent cash price, marks), a detail pane for
// the selected cell, and exports the map as .xlsx and CSV. The module (Pkg_sup03310) holds
// the module state and opens this screen.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTime>
#include <functional>
#include <optional>

#include "map/screen/AwardWindow.h"
#include "map/screen/MapFilterModel.h"
#include "map/screen/MapState.h"
#include "map/screen/MapTableModel.h"
#include "map/screen/RateBox.h"
#include "platform/net/NetConnection.h"
#include "platform/ui/RotiGeral.h"
#include "roundtrip/RequestAnswers.h"

namespace sup {
class TADOIBQuery;
}

class TfrmMapaCotacao : public sup::TfrmRotiGeral {
  Q_OBJECT
 public:
  explicit TfrmMapaCotacao(QWidget* parent = nullptr);

  // Controls.
  QComboBox* cbxRegiao;
  QComboBox* cbxComprador;
  QComboBox* cbxData;  // editable: a date of the list or any date typed in
  quotationmap::RateBox* spnTaxa;
  QPushButton* sbtExportaXlsx;
  QPushButton* sbtExportaCsv;
  QLineEdit* edtFiltro;  // the product's text the grid shows the rows of
  QComboBox* cbxOrdem;   // the order of the quotations side by side
  QComboBox* cbxPedido;  // the request for quotations the map is opened on; the first entry is none
  QPushButton* sbtAdjudica;
  QPushButton* sbtDetalhe;  // shows or hides the detail pane
  QTableView* grdMapa;
  QTextBrowser* txtDetalhe;
  QLabel* lblResumo;
  QLabel* lblLegenda;
  QLabel* lblConsulta;  // when the map shown was asked for, and whether a later query failed
  // The request the map is opened on, under the map: who was asked and who answered, its
  // lines by supplier, the count of answers against the minimum. Hidden without a request.
  QWidget* panPedido;
  QLabel* lblPedido;
  QListWidget* lstPedido;
  QTableWidget* grdPedido;
  QLabel* lblPedidoResumo;

  // Components.
  sup::TNetConnection* netMapaCotacao;
  sup::TADOIBQuery* qryRegiao;
  sup::TADOIBQuery* qryComprador;
  sup::TADOIBQuery* qryDatas;
  sup::TADOIBQuery* qryUltimaRegiao;
  quotationmap::MapTableModel* mapModel;
  quotationmap::MapFilterModel* mapView;  // what the grid shows: mapModel filtered and sorted

  /// Runs when the screen closes (the module clears its state).
  std::function<void()> Closed;
  /// Asks where to save an export; empty when the buyer cancels. A file dialog by default,
  /// which asks before a file of the chosen name is replaced: a path given here may be.
  std::function<QString(const QString& caption, const QString& filter, const QString& suggestedName)> AskSavePath;

  // Virtual, like the handlers, so that a program that loads the module (the headless front
  // end) calls them through the screen pointer alone: the module exports no other symbol.
  /// Exports the map shown; an empty text when written, else the reason (nothing is shown).
  /// A file of the name is kept (the export refused) unless replace says it may go.
  Q_INVOKABLE virtual QString exportXlsx(const QString& path, bool replace = false);
  Q_INVOKABLE virtual QString exportCsv(const QString& path, bool replace = false);
  /// Selects the entry of a pick list by its code (region or buyer; "" is every buyer);
  /// false when the list has no such entry.
  Q_INVOKABLE virtual bool selectRegion(const QString& code);
  Q_INVOKABLE virtual bool selectBuyer(const QString& code);
  /// Takes the monthly rate as the buyer types it in "Taxa mensal"; an empty text when taken,
  /// else why it was refused (the last good rate stays).
  Q_INVOKABLE virtual QString typeRate(const QString& text);
  /// The cells selected in the grid as a table (tab between cells, a line per row): what
  /// Ctrl+C copies.
  Q_INVOKABLE virtual QString selectionAsTable() const;
  /// "Adjudicar...": opens the award of the map shown in a window of its own (the one open
  /// already, when it was made on the same map); raises when no map is shown.
  virtual quotationmap::AwardWindow* openAward();
  /// Opens the map on request `number` (MapOnRequest.cpp): the request's region, buyer and
  /// first day of validity are picked and asked for, the map keeps the quotations that answer
  /// the request and the request's lines. An empty text when shown, else why not (the map
  /// shown stays).
  Q_INVOKABLE virtual QString openRequest(long number);
  /// "Restaurar" in the detail pane: puts the kept text `version` of quotation `number` back in
  /// force once the buyer says so, and asks for the map again. Raises the server's refusal.
  Q_INVOKABLE virtual void restoreReplaced(qint64 number, qint64 version);
  /// The map of the picks again, without a request.
  Q_INVOKABLE virtual void closeRequest();
  /// The request the map is opened on; 0 for none.
  long requestShown() const { return requestNumber_; }
  const roundtrip::RequestAnswers& requestAnswers() const { return requestAnswers_; }
  /// The date of the date box, or an invalid date when its text is not a date.
  QDate chosenDate() const;

 public slots:
  /// "Consultar": asks the service for the map of the chosen region, buyer and date.
  virtual void sbtConfirmaClick(QObject* sender = nullptr);
  void sbtExportaXlsxClick(QObject* sender = nullptr);
  void sbtExportaCsvClick(QObject* sender = nullptr);
  void sbtAdjudicaClick(QObject* sender = nullptr);
  void cbxRegiaoChange(QObject* sender = nullptr);
  void cbxCompradorChange(QObject* sender = nullptr);
  void cbxDataChange(QObject* sender = nullptr);
  void cbxOrdemChange(QObject* sender = nullptr);
  void cbxPedidoChange(QObject* sender = nullptr);
  void edtFiltroChange(QObject* sender = nullptr);
  void spnTaxaChange(QObject* sender = nullptr);
  void grdMapaSelect(QObject* sender = nullptr);
  void FormActivate(QObject* sender = nullptr);
  void netMapaCotacaoBeforeConnect(QObject* sender = nullptr);

 protected:
  void FormCreate(QObject* sender) override;
  void FormClose(QObject* sender, sup::TCloseAction& action) override;

 private:
  void buildControls();
  QWidget* buildRequestPanel(QWidget* parent);
  void fillRequests();
  void readRequest();
  quotationmap::QuotationMap onRequest(quotationmap::QuotationMap map) const;
  void showRequestPanel();
  void createQueries();
  void fillRegions();
  void fillBuyers();
  void fillDates();
  void showSummary();
  void queryMap();
  void fitColumns();
  void showDetail(bool shown);
  bool detailShown() const;
  void showDetailCaption();
  void sortChanged();
  void copySelection();
  void askIfPicksChanged();
  void refreshAfterImport();
  void rateRefused(const QString& typed);
  QString rateRefusal(const QString& typed) const;
  void selectFirstBest();
  void restoreState();
  void keepState();
  QString exportTo(const QString& path, bool xlsx, bool replace);
  void exportByDialog(bool xlsx);
  QString suggestedName(const char* extension) const;

  // The region, buyer and date text of the last query asked for, and when the map shown was
  // answered: a pick that changes them asks again.
  struct Picks {
    QString region, buyer, date;
    bool operator==(const Picks&) const = default;
  };
  Picks currentPicks() const;
  std::optional<Picks> askedPicks_;
  // The buyer's picks and rate as kept for the next session (map/screen/MapState.h); no file
  // when the screen is driven by a front end or its settings come from no file.
  QString statePath_;
  quotationmap::MapState keptState_;
  QTime answeredAt_;
  bool queriedEmpty_ = false;
  // The request the map is opened on, as last read, and the picks it made.
  long requestNumber_ = 0;
  roundtrip::StoredRequest request_;
  roundtrip::RequestAnswers requestAnswers_;
  std::optional<Picks> requestPicks_;
};

namespace quotationmap {
/// Opens the screen, or brings the open one back when `open` is not null: the module's
/// IniProc. Returns the screen. A new screen runs whenClosed when it is closed for good (it is
/// freed right after), so that its opener forgets it; the screen keeps no other reference to
/// its opener's state.
TfrmMapaCotacao* openMapScreen(TfrmMapaCotacao* open, std::function<void()> whenClosed);
}  // namespace quotationmap
