/*
 * Puts a context menu with three actions on a list widget: one copies the rows to the clipboard,
 * the others ask for a path and write the rows as CSV or plain text. Each action reads the list
 * when it is triggered, so it takes the rows present then. Both save actions share one lambda,
 * which ends in saveOrTell, so a failed write is reported there.
 */
#include "shell/ErrorListActions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>

#include "import/result/ResultExport.h"
#include "import/result/ResultTexts.h"
#include "shell/ResultWindow.h"

namespace sup03300 {

QStringList listLines(const QListWidget& list) {
  QStringList lines;
  for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
  return lines;
}

void installErrorListActions(QListWidget* list, std::function<QString()> folder) {
  auto* copy = new QAction(texts::copyAllCaption(), list);
  copy->setObjectName(QStringLiteral("actCopiarErros"));
  // The list is the context object of each connection, so the connections end with it and the
  // captured pointer is not used afterwards.
  QObject::connect(copy, &QAction::triggered, list,
                   [list] { QApplication::clipboard()->setText(linesText(listLines(*list))); });

  // The copy of folder held here outlives this function. It is called at each save, so the
  // suggested path follows a folder changed since the menu was installed.
  const auto save = [list, folder](bool csv) {
    const QString suggested = QDir(folder()).filePath(
        QStringLiteral("erros-importacao-%1.%2")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")), csv ? "csv" : "txt"));
    const QString path = QFileDialog::getSaveFileName(list, csv ? texts::saveCsvCaption() : texts::saveTextCaption(),
                                                      suggested, csv ? texts::csvFilter() : texts::textFilter());
    if (path.isEmpty()) return;
    const QStringList lines = listLines(*list);
    saveOrTell(path, csv ? linesCsv(lines) : linesText(lines).toUtf8());
  };
  auto* csv = new QAction(texts::saveCsvCaption(), list);
  csv->setObjectName(QStringLiteral("actSalvarErrosCsv"));
  QObject::connect(csv, &QAction::triggered, list, [save] { save(true); });
  auto* text = new QAction(texts::saveTextCaption(), list);
  text->setObjectName(QStringLiteral("actSalvarErrosTexto"));
  QObject::connect(text, &QAction::triggered, list, [save] { save(false); });

  list->addActions({copy, csv, text});
  // With this policy Qt builds the menu from the widget's own actions; under the default policy
  // the added actions would open no menu.
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace sup03300
