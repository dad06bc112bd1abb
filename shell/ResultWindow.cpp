/*
 * Builds a dialog once and refills it for each run result handed to setResult, which keeps its own
 * copy, works out the corrections folder and rebuilds the labels, the rows and the button states
 * from it. Copying and saving read that kept copy and not the rows, so what is shortened on screen
 * is still exported from the full data. The name column has its own delegate and width rule, both
 * fed from the names of the result shown. Failures to save or to open a folder go to the message
 * sink.
 */
#include "shell/ResultWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "import/result/ResultExport.h"
#include "import/result/ResultTexts.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/ShownText.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/NameElide.h"
#include "platform/ui/ShownTextDelegate.h"
#include "roundtrip/FileCheck.h"
#include "roundtrip/RoundTripTexts.h"

namespace sup03300 {
namespace {

// The switch has no default, so a compiler that checks enum switches can point out an outcome
// added later; until it gets a case, it falls through to the question icon together with
// NotProcessed.
QIcon outcomeIcon(const QStyle* style, FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Imported:
    case FileOutcome::Checked:
      return style->standardIcon(QStyle::SP_DialogApplyButton);
    case FileOutcome::ImportedNotRenamed:
      return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case FileOutcome::ConversionRefused:
    case FileOutcome::ServiceRefused:
    case FileOutcome::CheckedWithProblems:
      return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case FileOutcome::NotProcessed:
      break;
  }
  return style->standardIcon(QStyle::SP_MessageBoxQuestion);
}

/// What the window shows of an error line under its file's row: the message alone, without
/// the file's path that the row names already. A line of another form is shown whole.
QString lineMessage(const QString& line, const QString& path) {
  for (const QString& name : {path + QStringLiteral(" (convertido)"), path}) {
    // With path a.xlsx the prefix has 19 characters; the line a.xlsx, com erro: "Falha". has 26,
    // so mid(19, 26 - 19 - 2) leaves the five of Falha, and the 2 drops the closing quote and full
    // stop.
    const QString prefix = name + QStringLiteral(", com erro: \"");
    if (line.startsWith(prefix) && line.endsWith(QStringLiteral("\"."))) {
      return line.mid(prefix.size(), line.size() - prefix.size() - 2);
    }
  }
  return line;
}

}  // namespace

bool saveOrTell(const QString& path, const QByteArray& bytes) {
  QString error;
  // The text that saveWhole leaves in error is the whole message shown, so callers need not report
  // a failure again.
  if (saveWhole(path, bytes, &error)) return true;
  sup::messageSink().show(sup::TMsgDlgType::mtError, error, sup::mbOK);
  return false;
}

ResultWindow::ResultWindow(QWidget* parent)
    : QDialog(parent),
      counts_(new QLabel(this)),
      break_(new QLabel(this)),
      files_(new QTreeWidget(this)),
      copy_(new QPushButton(texts::copyAllCaption(), this)),
      csv_(new QPushButton(texts::saveCsvCaption(), this)),
      text_(new QPushButton(texts::saveTextCaption(), this)),
      corrections_(new QPushButton(texts::openCorrectionsCaption(), this)),
      names_(new sup::OwnPartDelegate(this)) {
  setObjectName(QStringLiteral("frmResultado"));
  setWindowTitle(texts::resultWindowTitle());
  setModal(false);
  // Held in a replaceable member, so a caller can put its own opener in place. fromLocalFile keeps
  // characters such as # in a folder's name from being read as parts of a URL.
  OpenFolder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };

  QFont countsFont = counts_->font();
  countsFont.setBold(true);
  // pixelSize() is -1 for a font set in points, hence the fixed 14; a 12 pixel font becomes 14.
  countsFont.setPixelSize(countsFont.pixelSize() > 0 ? countsFont.pixelSize() + 2 : 14);
  counts_->setFont(countsFont);
  counts_->setObjectName(QStringLiteral("lblContagem"));
  counts_->setTextFormat(Qt::PlainText);
  break_->setObjectName(QStringLiteral("lblInterrompida"));
  // Plain text keeps QLabel from guessing at markup when the break message contains something like
  // a tag.
  break_->setTextFormat(Qt::PlainText);
  break_->setWordWrap(true);
  break_->setStyleSheet(QStringLiteral("color: #a00000;"));

  files_->setObjectName(QStringLiteral("trvArquivos"));
  // Its rows carry names and the service's messages as they came.
  files_->setItemDelegate(new sup::ShownTextDelegate(files_));
  // Many names alike ("resposta-fornecedor-07-janeiro.xlsx") show the part that differs.
  files_->setItemDelegateForColumn(0, names_);
  files_->setColumnCount(4);
  files_->setHeaderLabels({texts::fileColumn(), texts::kindColumn(), texts::outcomeColumn(), texts::detailColumn()});
  files_->setRootIsDecorated(true);
  // Lets the view take one row's height for all of them, so a row must not become taller than the
  // others, for instance by wrapping its text.
  files_->setUniformRowHeights(true);
  files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  files_->setTextElideMode(Qt::ElideMiddle);
  files_->header()->setStretchLastSection(true);
  // The buyer widens a column by its edge; a double click there fits it to its texts.
  files_->header()->setSectionResizeMode(QHeaderView::Interactive);

  auto* closeButton = new QPushButton(texts::closeCaption(), this);
  copy_->setObjectName(QStringLiteral("btnCopiar"));
  csv_->setObjectName(QStringLiteral("btnSalvarCsv"));
  text_->setObjectName(QStringLiteral("btnSalvarTexto"));
  corrections_->setObjectName(QStringLiteral("btnAbrirCorrecoes"));
  // There is no folder to open until setResult has worked one out and found it on disk.
  corrections_->setEnabled(false);
  closeButton->setObjectName(QStringLiteral("btnFechar"));
  connect(copy_, &QPushButton::clicked, this, [this] { copyAll(); });
  connect(csv_, &QPushButton::clicked, this, [this] { askAndSave(true); });
  connect(text_, &QPushButton::clicked, this, [this] { askAndSave(false); });
  connect(corrections_, &QPushButton::clicked, this, [this] { openCorrections(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copy_);
  buttons->addWidget(csv_);
  buttons->addWidget(text_);
  buttons->addWidget(corrections_);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(counts_);
  layout->addWidget(break_);
  layout->addWidget(files_, 1);
  layout->addLayout(buttons);
  resize(860, 420);
}

void ResultWindow::setResult(const RunResult& result) {
  result_ = result;
  setWindowTitle(result.checkOnly ? texts::checkWindowTitle() : texts::resultWindowTitle());
  const QString counts = texts::countsText(result.counts());
  correctionsFolder_ =
      QDir(result.folder).filePath(roundtrip::correctionsFolderOf(sup::clientSettings().correctionsFolder));
  // A check that found problems counts here only if its file also carries a new name; without one
  // such file, the text about the copies is left out.
  const bool copies = std::any_of(result.files.begin(), result.files.end(), [](const FileResult& file) {
    return file.outcome == FileOutcome::CheckedWithProblems && !file.newName.isEmpty();
  });
  QString told = result.checkOnly ? roundtrip::texts::kCheckDone().arg(counts) : counts;
  if (result.checkOnly && copies) {
    told += u'\n' + roundtrip::texts::kCheckCopies().arg(QDir::toNativeSeparators(correctionsFolder_));
  }
  counts_->setText(told);
  // An empty run folder would make QDir resolve against the current directory, so it is ruled out
  // before the disk is asked.
  corrections_->setEnabled(!result.folder.isEmpty() && QFileInfo(correctionsFolder_).isDir());
  corrections_->setToolTip(QDir::toNativeSeparators(correctionsFolder_));
  break_->setText(result.brokenOff ? texts::brokenOffText(result.breakMessage) : QString());
  break_->setVisible(result.brokenOff);

  files_->clear();
  QStringList names;
  for (const FileResult& file : result.files) names << file.name;
  // The delegate gets the full set of names before the rows exist, as it needs them all to tell
  // which part differs.
  names_->setNames(names);
  for (const FileResult& file : result.files) {
    auto* item = new QTreeWidgetItem(files_, {file.name, texts::kindText(file.kind),
                                              texts::outcomeText(file.outcome, file.kind), texts::outcomeDetail(file)});
    item->setIcon(0, outcomeIcon(style(), file.outcome));
    item->setToolTip(0, QDir(result.folder).filePath(file.name));
    item->setToolTip(2, texts::outcomeText(file.outcome, file.kind));
    item->setToolTip(3, texts::outcomeDetail(file));
    for (const QString& line : file.lines) {
      auto* child = new QTreeWidgetItem(item);
      // The path is put together as for the row's tooltip; a line that spells it differently keeps
      // its full text.
      child->setText(0, lineMessage(line, QDir(result.folder).filePath(file.name)));
      child->setToolTip(0, line);
      // Takes effect only for an item already in a tree, which holds here because its parent was
      // created in files_.
      child->setFirstColumnSpanned(true);
    }
    item->setExpanded(true);
  }
  // Measured after the rows are in, since the widths come from their contents; the last column
  // stretches over what is left.
  files_->resizeColumnToContents(1);
  files_->resizeColumnToContents(2);
  fitNameColumn();
  const bool any = !result.files.empty();
  copy_->setEnabled(any);
  csv_->setEnabled(any);
  text_->setEnabled(any);
}

// Measures the top rows only, as the error lines span all columns. With a room of 60 in a window
// 860 wide, a name of 300 gives 360, one of 100 is raised to 240 and one of 500 is held at 430.
void ResultWindow::fitNameColumn() {
  // Wide enough for the longest name, up to half the window: the outcome and its detail stay
  // in sight, and the names cut keep their own part.
  const QFontMetrics metrics(files_->font());
  int widest = 0;
  for (int i = 0; i < files_->topLevelItemCount(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(sup::shownText(files_->topLevelItem(i)->text(0))));
  }
  const int room = files_->indentation() + files_->iconSize().width() + 24;
  constexpr int kNarrowest = 240;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow: at a width of 400, half is 200 and the bound becomes 240.
  files_->setColumnWidth(0, std::clamp(widest + room, kNarrowest, std::max(kNarrowest, width() / 2)));
}

void ResultWindow::openCorrections() {
  // The folder is looked up again because it may have gone since setResult enabled the button; an
  // empty OpenFolder is caught before the call, which would throw.
  if (!QFileInfo(correctionsFolder_).isDir() || !OpenFolder || !OpenFolder(correctionsFolder_)) {
    sup::messageSink().show(sup::TMsgDlgType::mtWarning,
                            texts::folderNotOpenedText(QDir::toNativeSeparators(correctionsFolder_)), sup::mbOK);
  }
}

void ResultWindow::copyAll() const { QApplication::clipboard()->setText(resultText(result_)); }

bool ResultWindow::saveCsv(const QString& path) const { return saveOrTell(path, resultCsv(result_)); }

bool ResultWindow::saveText(const QString& path) const { return saveOrTell(path, resultText(result_).toUtf8()); }

QString ResultWindow::suggestedPath(const QString& extension) const {
  // The run's finishing time keeps the name the same however late the result is saved; the current
  // time stands in when none was recorded. A run finished at 14:05 gives a CSV name ending in
  // -1405.csv.
  const QDateTime when = result_.finished.isValid() ? result_.finished : QDateTime::currentDateTime();
  return QDir(result_.folder)
      .filePath(
          QStringLiteral("resultado-importacao-%1.%2").arg(when.toString(QStringLiteral("yyyyMMdd-HHmm")), extension));
}

void ResultWindow::askAndSave(bool csv) {
  const QString path = QFileDialog::getSaveFileName(this, csv ? texts::saveCsvCaption() : texts::saveTextCaption(),
                                                    suggestedPath(csv ? QStringLiteral("csv") : QStringLiteral("txt")),
                                                    csv ? texts::csvFilter() : texts::textFilter());
  // An empty path means the dialog was cancelled, so nothing is written or reported.
  if (path.isEmpty()) return;
  if (csv) {
    // The returned bool can be dropped, as a failed save has already shown its message.
    saveCsv(path);
  } else {
    saveText(path);
  }
}

}  // namespace sup03300
