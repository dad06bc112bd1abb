// What a run tells the buyer about every file: the progress after each file, "k de N: name"
// on the screen and in the host's status bar, one outcome per file with the counts on top, the
// result window, the saved table (a golden file) and the journal.
#include <QCryptographicHash>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>

#include "ImportScreen.h"
#include "platform/text/RegionalSettings.h"
#include "shell/ResultWindow.h"
#include "tests/conversion/spreadsheet/ConversionHarness.h"

namespace importtest {
namespace {

// Reads the result of one run from several places that must agree: the screen's report, the result
// window, the saved table and the journal on disk. The fixture adds Brazilian formats around the
// screen's whole life and helpers that read the window and the journal.
class RunOutcome : public ImportScreen {
 protected:
  // The formats are set before the base class creates the screen, and TearDown goes the other way
  // round: the screen is closed first, then the former formats return.
  void SetUp() override {
    savedFormats_ = sup::formatSettings();
    sup::setFormatSettings(sup::FormatSettings::ptBR());
    ImportScreen::SetUp();
  }
  void TearDown() override {
    ImportScreen::TearDown();
    sup::setFormatSettings(savedFormats_);
  }

  // QFile::copy does not overwrite, so the name must still be free in the folder.
  QString workedExample(const QString& name) {
    EXPECT_TRUE(QFile::copy(conversion_test::fixture("worked-example.xls"), pathOf(name)));
    return pathOf(name);
  }

  sup03300::ResultWindow* resultWindow() const { return module.screen()->resultWindow(); }
  // Gives a null string while there is no window, so a comparison fails instead of crashing.
  QString resultCounts() const {
    sup03300::ResultWindow* window = resultWindow();
    return window ? window->countsLabel()->text() : QString();
  }

  // One JSON object per line. The piece after the last line feed is empty and skipped, and a
  // journal that cannot be opened counts as having no records.
  QList<QJsonObject> journal() const {
    QFile file(journalPath());
    QList<QJsonObject> records;
    if (!file.open(QIODevice::ReadOnly)) return records;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) records << QJsonDocument::fromJson(line).object();
    }
    return records;
  }

  static QMainWindow* host() { return sup::Application()->MainForm(); }

 private:
  sup::FormatSettings savedFormats_;
};

TEST_F(RunOutcome, EveryOutcomeInOneRunBrokenOffByTheService) {
  write("a.cot");  // imported
  write("b.cot");  // imported, its new name taken
  write("b.cok", "JA IMPORTADO\r\n");
  write("c.xls", "nao e uma planilha");  // refused by the conversion
  workedExample("d.xls");                // refused by the service
  write("e.cot");                        // the service fails: the run breaks off
  write("f.cot");                        // never reached
  // Four replies serve six files: c.xls stops at its conversion and sends nothing, and f.cot is
  // not reached, so the replies go to a.cot, b.cot, d.xls and e.cot in that order.
  server.answerNext(kImportar, Reply::errorRows({}));
  server.answerNext(kImportar, Reply::errorRows({}));
  server.answerNext(kImportar, Reply::errorRows({{{"CDARVPROD", "1001234"}, {"DSERRO", "X1"}},
                                                 {{"CDARVPROD", "1001235"}, {"DSERRO", "X0000"}}}));
  server.answerNext(kImportar, Reply::error(-32000, "Serviço de importação indisponível."));

  // The bar and the caption each time the bar moves, and every text of the host's status bar.
  QStringList progress;
  // valueChanged fires when the value differs from the one before, so each entry pairs a step of
  // the bar with the caption at that moment.
  QObject::connect(prgStatus, &QProgressBar::valueChanged, screen,
                   [&](int value) { progress << QString::number(value) + " " + lblArquivo->text(); });
  QStringList status;
  QObject::connect(host()->statusBar(), &QStatusBar::messageChanged, screen,
                   [&](const QString& text) { status << text; });

  select({"a.cot", "b.cot", "c.xls", "d.xls", "e.cot", "f.cot"});
  press();

  // The bar shows finished files out of six, rounded down: 100 * 1 / 6 gives 16 and 100 * 4 / 6
  // gives 66. e.cot breaks the run off and adds no step.
  EXPECT_EQ(progress, (QStringList{"16 1 de 6: a.cot", "33 2 de 6: b.cot", "50 3 de 6: c.xls", "66 4 de 6: d.xls"}));
  // The number is that of the file in hand, the percentage that of the files already done: during
  // the fourth, 3 of 6 is 50%.
  EXPECT_TRUE(status.contains("Importando o Arquivo: 4 de 6: d.xls (50%)")) << str(status.join('\n'));
  EXPECT_TRUE(status.contains("Importando o Arquivo: 5 de 6: e.cot (66%)")) << str(status.join('\n'));
  ASSERT_FALSE(status.isEmpty());
  EXPECT_EQ(status.last(), "") << "the status bar is cleared when the run ends";

  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].message, "Serviço de importação indisponível.");
  const QJsonObject r = report();
  // e.cot was sent and f.cot was not, yet both are not-processed: a call that failed says nothing
  // about whether the file was taken.
  EXPECT_EQ(outcomes(r), (QStringList{"a.cot=imported", "b.cot=imported-not-renamed", "c.xls=conversion-refused",
                                      "d.xls=service-refused", "e.cot=not-processed", "f.cot=not-processed"}));
  // b.cot is counted among the two imported, with the missing rename in brackets, so the three
  // groups add up to 6.
  const QString counts = "6 arquivos: 2 importados (1 sem o novo nome), 2 com erro, 2 não processados";
  EXPECT_EQ(r["countsText"].toString(), counts);
  EXPECT_TRUE(r["brokenOff"].toBool());
  EXPECT_EQ(r["breakMessage"].toString(), "Serviço de importação indisponível.");

  // The result window opens by itself after a run that broke off, the counts on top.
  ASSERT_NE(resultWindow(), nullptr);
  EXPECT_TRUE(resultWindow()->isVisible());
  EXPECT_EQ(resultCounts(), counts);
  QTreeWidget* tree = resultWindow()->filesView();
  ASSERT_EQ(tree->topLevelItemCount(), 6);
  EXPECT_EQ(tree->topLevelItem(0)->text(2), "importado");
  EXPECT_EQ(tree->topLevelItem(4)->text(2), "não processado");
  ASSERT_EQ(tree->topLevelItem(3)->childCount(), 2);
  EXPECT_EQ(tree->topLevelItem(3)->child(0)->text(0), "Produto 1001234 com preço unitário zerado.")
      << "under its file, a line shows its message";
  EXPECT_EQ(tree->topLevelItem(3)->child(1)->text(0), "o serviço respondeu sem dizer o problema")
      << "the row without a mark the client reads";

  // The table as a spreadsheet opens it.
  const QString saved = pathOf("resultado.csv");
  bool ok = false;
  // The return value of invokeMethod says that saveCsv was found and called; ok says whether it
  // saved the table.
  ASSERT_TRUE(QMetaObject::invokeMethod(resultWindow(), "saveCsv", Qt::DirectConnection, Q_RETURN_ARG(bool, ok),
                                        Q_ARG(QString, saved)));
  ASSERT_TRUE(ok);
  QFile golden(QStringLiteral(SUP_SOURCE_DIR "/tests/import/golden/every-outcome-run.csv"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  // The temporary folder has another path in each run, so the golden file holds a placeholder for
  // it.
  const QByteArray expected = golden.readAll().replace("{pasta}", folder.path().toUtf8());
  EXPECT_EQ(contents(saved).toStdString(), expected.toStdString());

  // The journal: one line per file, with the quotation text's digest where one was sent.
  const QList<QJsonObject> records = journal();
  ASSERT_EQ(records.size(), 6);
  // The default content of write(). It already ends in CR LF, so the text sent equals the bytes on
  // disk.
  const QByteArray sentText = "LINHA\r\n";
  const QString digest = QCryptographicHash::hash(sentText, QCryptographicHash::Sha256).toHex();
  // For a workbook the digest is of the quotation text made by the conversion, not of the .xls
  // file.
  const QString workbookDigest =
      QCryptographicHash::hash(conversion_test::golden(), QCryptographicHash::Sha256).toHex();
  const struct {
    const char* file;
    const char* kind;
    const char* outcome;
    QJsonValue newName;
    // Null where no quotation text was sent: c.xls failed before that and f.cot had no turn. e.cot
    // has a digest although its call failed.
    QJsonValue sha;
    int lines;
  } expectedRecords[] = {
      {"a.cot", "quotation", "imported", "a.cok", digest, 0},
      {"b.cot", "quotation", "imported-not-renamed", QJsonValue(), digest, 1},
      {"c.xls", "workbook", "conversion-refused", QJsonValue(), QJsonValue(), 1},
      {"d.xls", "workbook", "service-refused", QJsonValue(), workbookDigest, 2},
      {"e.cot", "quotation", "not-processed", QJsonValue(), digest, 0},
      {"f.cot", "quotation", "not-processed", QJsonValue(), QJsonValue(), 0},
  };
  for (int i = 0; i < 6; ++i) {
    const auto& e = expectedRecords[i];
    const QJsonObject& got = records[i];
    EXPECT_EQ(got["file"].toString(), e.file);
    EXPECT_EQ(got["kind"].toString(), e.kind) << e.file;
    EXPECT_EQ(got["outcome"].toString(), e.outcome) << e.file;
    // A key that is absent reads as undefined, which does not equal null, so the record must carry
    // newName even when there is none. The same holds for the digest below.
    EXPECT_EQ(got["newName"], e.newName) << e.file;
    EXPECT_EQ(got["quotationSha256"], e.sha) << e.file;
    EXPECT_EQ(got["lines"].toArray().size(), e.lines) << e.file;
    // The branch chosen in SetUp, not the 0001 that goes to the service.
    EXPECT_EQ(got["branch"].toString(), "0002") << e.file;
    EXPECT_EQ(got["folder"].toString(), folder.path()) << e.file;
    EXPECT_FALSE(got["time"].toString().isEmpty()) << e.file;
  }
  // Two rows came back for d.xls: X1 gave the price line and X0000 the line for an untold problem,
  // which makes its two lines.
  EXPECT_EQ(records[3]["serviceRows"].toInt(), 2);
  // Lines about a converted workbook carry "(convertido)" after the path.
  EXPECT_EQ(records[3]["lines"].toArray().first().toString(),
            line(pathOf("d.xls") + " (convertido)", "Produto 1001234 com preço unitário zerado."));
  EXPECT_EQ(records[4]["reason"].toString(), "Serviço de importação indisponível.");
  expectIdle("after the broken-off run");
}

TEST_F(RunOutcome, ACleanRunOpensNoWindowAndTheButtonShowsItsResult) {
  write("a.cot");
  write("b.cot");
  QToolButton* button = module.screen()->sbtResultado;
  EXPECT_FALSE(button->isEnabled()) << "nothing to show before the first run";
  select();
  press();
  EXPECT_EQ(shownTexts(), QStringList{kSuccess}) << "the success message stays";
  // Either is right: the window may not have been created yet, or it exists and is hidden.
  EXPECT_TRUE(resultWindow() == nullptr || !resultWindow()->isVisible());
  EXPECT_TRUE(button->isEnabled());
  button->click();
  module.settle();
  ASSERT_NE(resultWindow(), nullptr);
  EXPECT_TRUE(resultWindow()->isVisible());
  EXPECT_EQ(resultCounts(), "2 arquivos: 2 importados");
  EXPECT_EQ(journal().size(), 2);

  // A second run adds to the journal and replaces the window's result.
  write("c.cot");
  // The mark refuses c.cot, so the new counts differ from those of the first run.
  server.answerNext(kImportar, Reply::errorRows({{{"CDARVPROD", "9"}, {"DSERRO", "X1"}}}));
  select({"c.cot"});
  press();
  EXPECT_EQ(resultCounts(), "1 arquivo: 1 com erro");
  // Two records from the first run and one from this.
  EXPECT_EQ(journal().size(), 3);
}

TEST_F(RunOutcome, EachConversionMessageBoxNamesItsWorkbook) {
  for (const char* name : {"a.xlsx", "b.xlsx"}) {
    auto rows = conversion_test::workedExample();
    // A region that makes the conversion fail. Both workbooks hold the same rows, so the two
    // messages can be told apart by the file name alone.
    rows[0]["REGIAO"] = "099";
    sup::test::xlsx::writeXlsx(pathOf(QString::fromLatin1(name)).toStdString(), {conversion_test::supplierSheet(rows)});
  }
  select();
  press();
  const QStringList texts = shownTexts();
  ASSERT_EQ(texts.size(), 2) << str(texts.join('\n'));
  EXPECT_TRUE(texts[0].startsWith("a.xlsx: Região 099")) << str(texts[0]);
  EXPECT_TRUE(texts[1].startsWith("b.xlsx: Região 099")) << str(texts[1]);
  EXPECT_EQ(resultCounts(), "2 arquivos: 2 com erro");
}

TEST_F(RunOutcome, TheRunningScreenIsPaintedDownToItsLastPixel) {
  write("a.cot");
  QImage shot;
  // The probe runs inside press(), while the call is pending; shot is filled by the time press()
  // returns and stays null if the probe did not run.
  whileTheServiceWorks(Reply::errorRows({}), [&] {
    // What the window system shows, not a fresh rendering of the widgets.
    shot = QGuiApplication::primaryScreen()->grabWindow(host()->winId()).toImage();
  });
  select();
  press();
  ASSERT_FALSE(shot.isNull());
  // The column of buttons: one colour from below its last button down to its bottom edge.
  QWidget* column = module.screen()->panMenu;
  int belowButtons = 0;
  // Direct children only, because geometry() is relative to the parent and deeper widgets would be
  // measured from another origin. The 4 pixels keep the sample clear of the last button's edge.
  for (const QWidget* child : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    belowButtons = std::max(belowButtons, child->geometry().bottom() + 4);
  }
  // Both points lie on the centre line of the column and are mapped to the host window, since the
  // picture is of that window.
  const QPoint top = column->mapTo(host(), QPoint(column->width() / 2, belowButtons));
  const QPoint bottom = column->mapTo(host(), QPoint(column->width() / 2, screen->widget()->height() - 3));
  // A point outside the picture has no valid pixel to compare.
  ASSERT_TRUE(shot.rect().contains(bottom));
  // name() gives the colour as #rrggbb. An area at the bottom left unpainted after the screen grew
  // would show another colour there.
  EXPECT_EQ(QColor(shot.pixel(bottom)).name().toStdString(), QColor(shot.pixel(top)).name().toStdString())
      << "at " << bottom.x() << "," << bottom.y();
}

}  // namespace
}  // namespace importtest
