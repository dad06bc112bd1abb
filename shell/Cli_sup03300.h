#pragma once
// The import screen "Importar Pedido de Coleta" (SUP03300): the module's state and entry,
// the screen with its controls and lifecycle. Its handlers keep the names of the legacy
// design and hand over to the libraries: the import run (sbtConfirmaClick, EnviaArq_Cot) to
// import/, the spreadsheet conversion (GeraArq_Cot) to conversion/spreadsheet.
//
// A program that loads the module (the host, the headless front end, the tests) reaches the
// screen through frmImpPedCol alone: the controls and components are public members, and the
// handlers are virtual so that they are called through the screen's own table, as the module
// exports no other symbol.

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "import/result/RunResult.h"
#include "platform/helpers/StringList.h"
#include "platform/net/NetConnection.h"
#include "platform/ui/DirectoryListBox.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/FilterComboBox.h"
#include "platform/ui/RotiGeral.h"
#include "rules/GeneratedFiles.h"
#include "shell/ModuleExport.h"

class TfrmImpPedCol;

namespace sup03300 {
class ResultWindow;
class RunRecorder;
}  // namespace sup03300

namespace sup {
class TADOIBQuery;
class TClientDataSet;
class TWorkbookQuery;
}  // namespace sup

extern "C" {
/// Opens the screen, or brings the open one back to the front.
SUP03300_EXPORT void IniProc();
/// Creates the screen when there is none, then restores and shows it.
SUP03300_EXPORT void CriaImpPedCol();

/// The screen; refers to a live screen only while boStCriado is true.
extern SUP03300_EXPORT TfrmImpPedCol* frmImpPedCol;
/// True from the screen's creation until it is closed.
extern SUP03300_EXPORT bool boStCriado;
/// The lines of the quotation file being submitted; lives from the screen's creation to its close.
extern SUP03300_EXPORT sup::TStringList* stlColeta;
}

class TfrmImpPedCol : public sup::TfrmRotiGeral {
  Q_OBJECT
 public:
  explicit TfrmImpPedCol(QWidget* parent = nullptr);

  // Controls, as the form definition lays them out.
  QFrame* Panel1;
  QGroupBox* grbDiretorio;
  sup::TDirectoryListBox* drlDiretorio;
  QLineEdit* edtDiretorio;
  QGroupBox* grbArquivo;
  sup::TFileListBox* flbArquivo;
  sup::TFilterComboBox* fcbTipo;
  QFrame* panPedido;
  QLabel* lblImp;
  QLabel* lblArquivo;
  QProgressBar* prgStatus;
  /// On the progress panel, right of the file's caption: ends the run after the file under
  /// way (Esc does the same).
  QPushButton* sbtCancela;
  QFrame* panErro;
  QLabel* Label1;
  QListWidget* lstErro;
  /// Under the Import button: opens the result window on the last run's result.
  sup::TButtonFlat* sbtResultado = nullptr;
  /// Under the result button: checks the selected files without importing them.
  sup::TButtonFlat* sbtVerificar = nullptr;

  // Components.
  sup::TNetConnection* netImportPedCol;
  // The import run's (import/).
  sup::TADOIBQuery* qryCentralCmp = nullptr;
  sup::TClientDataSet* cdsErro = nullptr;
  // The spreadsheet conversion's (conversion/): the sheet of a workbook and the look-ups.
  sup::TWorkbookQuery* adqImportPlan = nullptr;
  sup::TADOIBQuery* qryRegiao = nullptr;
  sup::TADOIBQuery* qryOperador = nullptr;
  sup::TADOIBQuery* qryFornecedor = nullptr;
  sup::TADOIBQuery* qryFormPgto = nullptr;
  sup::TADOIBQuery* qryTipoForn = nullptr;
  sup::TADOIBQuery* qryPrazoForn = nullptr;
  sup::TADOIBQuery* qryProduto = nullptr;
  sup::TADOIBQuery* qryMarca = nullptr;
  // The quotation files the conversion generated during the current run: the run deletes
  // them, and nothing else.
  sup03300::GeneratedFiles generatedFiles;

  /// Submits one quotation file to the import service and reports its outcome (import/).
  virtual void EnviaArq_Cot(const QString& path, const QString& workbookPath, QString& spreadsheetFlag);
  /// Converts a workbook into a quotation file next to it; gives the file's path or an
  /// error text that begins with the workbook's path (sup03300::isErrorText tells which).
  /// Raises nothing (conversion/spreadsheet).
  Q_INVOKABLE virtual QString GeraArq_Cot(const QString& workbookPath);

  /// The run under way, file by file (null between runs); the import run sets it.
  sup03300::RunRecorder* runUnderWay = nullptr;
  /// The last run's result: one outcome per selected file (empty before the first run).
  const sup03300::RunResult& runResult() const { return runResult_; }
  /// Keeps a run's result, appends it to the journal and, when the buyer should look at it
  /// (and show is true), opens the result window.
  void keepRunResult(const sup03300::RunResult& result, bool show = true);
  /// Shows a result without keeping it in the journal (a check without importing).
  void showRunResult(const sup03300::RunResult& result);
  /// The last run's result as the headless front end reports it (a JSON document).
  Q_INVOKABLE QString runReportJson() const;
  /// Whether the buyer cancelled the run under way ("Cancelar", Esc).
  bool CancelRequested() const { return cancelRequested_; }
  /// The result window, once it was opened.
  sup03300::ResultWindow* resultWindow() const { return resultWindow_; }

 public slots:
  /// The Import button: imports every selected file (import/).
  virtual void sbtConfirmaClick(QObject* sender = nullptr);
  /// "Cancelar" (and Esc) during a run: the file under way is finished, the rest are left.
  virtual void sbtCancelaClick(QObject* sender = nullptr);
  virtual void drlDiretorioChange(QObject* sender = nullptr);
  virtual void edtDiretorioExit(QObject* sender = nullptr);
  virtual void FormActivate(QObject* sender = nullptr);
  virtual void netImportPedColBeforeConnect(QObject* sender = nullptr);
  /// The result button: shows the last run's result.
  virtual void sbtResultadoClick(QObject* sender = nullptr);
  /// "Verificar sem importar": every selected file checked, nothing imported (roundtrip/).
  virtual void sbtVerificarClick(QObject* sender = nullptr);

 protected:
  void FormCreate(QObject* sender) override;
  void FormClose(QObject* sender, sup::TCloseAction& action) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// A close during a run: "Cancelar" says the screen closes after the file under way.
  void closeDeferred() override;

 private:
  void buildControls();
  void createImportComponents();      // import/ImportComponents.h
  void createConversionComponents();  // conversion/spreadsheet/ConversionComponents.h
  void createResultControls();
  void createCheckControls();
  /// While the service works: whether an input reaches its target (the cancel button, the
  /// close button of the window's title bar); Esc in the screen's window cancels.
  bool cancelInput(QObject* target, QEvent* event);
  /// Whether an input to the window's own frame (its title bar, not a control inside) is the
  /// pointer moving or a click of the title bar's close button.
  bool isTitleBarClose(QEvent* event) const;

  sup03300::RunResult runResult_;
  sup03300::ResultWindow* resultWindow_ = nullptr;

  bool firstActivation_ = false;
  bool cancelRequested_ = false;
};
