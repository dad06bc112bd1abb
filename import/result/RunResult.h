#pragma once
// What one import run made of each selected file: exactly one outcome per file, kept by the
// screen after the run, shown in the result window, written to the journal and to the
// headless front end's report.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace sup03300 {

/// What a file is by its name.
enum class FileKind { Quotation, Workbook, Other };

/// How a file left the run.
enum class FileOutcome {
  Imported,            ///< the service took it without error rows; the file has its new name
  ImportedNotRenamed,  ///< the service took it, yet the file could not be given its new name
  ConversionRefused,   ///< not sent: the workbook did not convert, the file is of no known kind
                       ///< or could not be read
  ServiceRefused,      ///< the service answered with error rows; the file keeps its name
  NotProcessed,        ///< the run broke off before (or while) the file was processed
  // Outcomes of a check without importing ("Verificar sem importar"): nothing was sent to be
  // stored, nothing renamed.
  Checked,              ///< checked: the import would take it as it stands
  CheckedWithProblems,  ///< checked: its problems are its lines
};

/// What the service says it stored for an imported file; a server that says nothing leaves it
/// Unknown.
struct StoredQuotation {
  enum class Kind {
    Unknown,
    New,            ///< a quotation new to the database
    Replaced,       ///< took the place of the quotation's earlier text, which is kept
    AlreadyStored,  ///< the very same text was stored already: nothing changed
  };
  Kind kind = Kind::Unknown;
  QString number;           ///< the quotation's number (NRCOTACAO), which a replacement keeps
  QString version;          ///< Replaced: the number the text replaced is kept under (NRSUBST)
  QDateTime earlierImport;  ///< Replaced: when the text replaced was imported; AlreadyStored: when
                            ///< the same text was
};

struct FileResult {
  QString name;  ///< the entry of the file list, without its folder
  FileKind kind = FileKind::Other;
  FileOutcome outcome = FileOutcome::NotProcessed;
  QString newName;          ///< Imported: the name the file has now
  QString reason;           ///< ImportedNotRenamed: why; NotProcessed: what broke the run off
  QStringList lines;        ///< the error lines listed for the file, each whole (not split)
  int serviceRows = 0;      ///< ServiceRefused: how many error rows the service answered
  QString quotationSha256;  ///< hex digest of the quotation text sent; empty when none was read
  StoredQuotation stored;   ///< Imported, ImportedNotRenamed: what the service stored
  QDateTime time;           ///< when the file's outcome was settled
};

/// How many files ended in each group of outcomes.
struct RunCounts {
  int files = 0;
  int imported = 0;    ///< imported, renamed or not
  int notRenamed = 0;  ///< of the imported, those that kept their name
  int withErrors = 0;  ///< refused by the conversion or by the service
  int notProcessed = 0;
  int checked = 0;       ///< checked without a problem
  int withProblems = 0;  ///< checked, with problems
};

struct RunResult {
  QDateTime started;
  QDateTime finished;
  QString branch;                 ///< the branch the user works in
  QString folder;                 ///< the folder of the file list
  std::vector<FileResult> files;  ///< in list order, one for each selected entry
  bool brokenOff = false;         ///< an error ended the run before its last file
  QString breakMessage;           ///< that error's message
  bool checkOnly = false;         ///< a check without importing, not an import

  bool empty() const { return files.empty(); }
  RunCounts counts() const;
  /// Whether the buyer should see the result without asking: a line was listed for a file,
  /// an import replaced a quotation or found its text stored already, or the run broke off.
  bool needsAttention() const;
};

/// The kind of a file by its name, by the same tests as the run.
FileKind fileKindOfName(const QString& name);

}  // namespace sup03300
