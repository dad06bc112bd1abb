#pragma once
// The import run of the Import button, on a narrow view of the screen: the file list, the
// progress labels and bar, the error list, the message catalogue and the screen's size. The
// screen (shell/) hands these in; the run knows nothing else of it.

#include <QString>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;

namespace sup {
class TADOIBQuery;
class TClientDataSet;
class TFileListBox;
class TMessages;
class TNetConnection;
class TStringList;
}  // namespace sup

namespace sup03300 {

class GeneratedFiles;
class RunRecorder;
struct RunResult;

/// What the run and each submission see of the screen.
struct ImportScreenView {
  sup::TFileListBox& fileList;  // the files to import, with their selection
  QLabel& importingCaption;     // "Importando o Arquivo:"
  QLabel& fileName;             // the entry being imported
  QProgressBar& progress;
  QListWidget& errorList;  // the lines of the files that failed
  const sup::TMessages& catalogue;
  /// The quotation files the run's conversions generated: the run deletes them, and nothing else.
  GeneratedFiles& generatedFiles;
  /// Gives the screen and its data group box their heights.
  std::function<void(int screenHeight, int groupHeight)> resize;
  /// Paints the screen at once, so that the labels show while the service works.
  std::function<void()> repaint;
  /// Whether the screen was asked to close during the run: the run then breaks off before its
  /// next file (and before its closing message).
  std::function<bool()> closeRequested;
  /// Whether the buyer cancelled the run: it ends after the file under way, whose outcome is
  /// kept; the files after it are not processed, and the result window says so.
  std::function<bool()> cancelRequested;
  /// The screen's slot for the run under way: runImport points it at the run's recorder for
  /// the length of the run, and each submission settles its file's outcome in it.
  RunRecorder*& recorder;
  /// Keeps a finished run's result (the result window, the journal); show false when the
  /// screen is closing and no window should open.
  std::function<void(const RunResult& result, bool show)> keepResult;
};

/// What a submission needs of the import service and of the components it works with.
struct ImportService {
  sup::TADOIBQuery& centralBranch;  // the branch's central purchasing branch
  sup::TNetConnection& connection;  // the application server
  sup::TClientDataSet& errorRows;   // the error rows of the latest reply
  sup::TStringList& fileLines;      // the lines of the file being submitted
};

/// The two steps of a run that the screen provides, under its own names: the conversion of a
/// workbook (a generated file's path or an error text) and the submission of a quotation file.
struct ImportSteps {
  std::function<QString(const QString& workbookPath)> convert;
  std::function<void(const QString& path, const QString& workbookPath, QString& spreadsheetFlag)> submit;
};

/// One run over the selected entries of the file list, in list order: each workbook converted,
/// each quotation file (and each converted workbook) submitted, the error text of a failed
/// conversion or an entry of neither kind put into the error list; the success message when
/// the error list stays empty. Raises the abort of the message shown when nothing is selected.
/// However the run ends, the generated files it did not submit are deleted, the file list reads
/// its folder again, and the labels and the size go back to idle. After each file the bar shows
/// the files done over the files selected and the file's caption "k de N: name" (the host's
/// status bar the same); the run's result, one outcome per file, goes to keepResult, also when
/// an error breaks the run off.
void runImport(ImportScreenView& view, const ImportSteps& steps);

/// Submits the quotation file at path (generated from the workbook at workbookPath when that
/// is not empty) to the import service and puts what its answer says into the view: error
/// lines, or the file's (or workbook's) new name. spreadsheetFlag is passed on by reference.
void submitQuotationFile(ImportScreenView& view, ImportService& service, const QString& path,
                         const QString& workbookPath, QString& spreadsheetFlag);

}  // namespace sup03300
