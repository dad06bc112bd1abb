/*
 * Drives a QuotationWriter line by line and compares the bytes it produces with literal
 * expectations or with the worked example's golden file. A writer on a QByteArray shows its output
 * after each call, so most tests read the buffer without calling finish(). A writer on a path puts
 * nothing under that name until finish(), and the last tests check this by looking at the folder
 * itself. The expected lines are spelled out as text plus counted blanks, so a changed column
 * width shows up as a changed count here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "conversion/writer/QuotationWriter.h"
#include "platform/core/Exceptions.h"
#include "tests/conversion/writer/WorkedExample.h"

using sup::FormatSettings;
using sup::QuotationWriter;

namespace {

QByteArray blanks(int n) { return QByteArray(n, ' '); }

// Splitting at LF leaves an empty element after a final CR LF; it is checked and dropped, so empty
// input gives an empty list. The checks are non-fatal: an unterminated last line is reported and
// then lost, and the last character of a line is cut even when it is not CR.
QList<QByteArray> linesOf(const QByteArray& bytes) {
  QList<QByteArray> lines = bytes.split('\n');
  EXPECT_TRUE(lines.last().isEmpty()) << "no CR LF after the last line";
  lines.removeLast();
  for (QByteArray& line : lines) {
    EXPECT_TRUE(line.endsWith('\r')) << "line without CR LF: " << line.toStdString();
    line.chop(1);
  }
  return lines;
}

// A file that cannot be opened reads as empty, so a comparison with this result proves something
// only when the expected content is not empty.
QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

TEST(QuotationWriter, WritesTheWorkedExampleByteForByte) {
  const QByteArray expected = example::golden();
  // Without this, a golden file that could not be read might match a writer that wrote nothing.
  ASSERT_FALSE(expected.isEmpty());
  QByteArray bytes;
  QuotationWriter w(bytes, FormatSettings::ptBR());
  example::write(w);
  w.finish();
  EXPECT_EQ(bytes.toStdString(), expected.toStdString());
}

TEST(QuotationWriter, KindFGivesTheFixedDayLineAndOneBlankTerm) {
  QByteArray expected = example::golden();
  // A term line is DFV, the days in 3 columns and the percentage in 15: "30 " and "50,00" plus 10
  // blanks. A blank term is therefore DFV and 18 blanks.
  const QByteArray vBlock = "DFXV\r\nDFF\r\nDFV30 50,00" + blanks(10) + "\r\nDFV60 50,00" + blanks(10) + "\r\n";
  // QByteArray::replace() does nothing when the block is not found, so its presence is asserted
  // first; otherwise a changed golden file would show up only as a confusing mismatch further
  // down.
  ASSERT_TRUE(expected.contains(vBlock));
  expected.replace(vBlock, "DFXF\r\nDFF  52  I\r\nDFV" + blanks(18) + "\r\n");
  QByteArray bytes;
  QuotationWriter w(bytes, FormatSettings::ptBR());
  example::write(w, QStringLiteral("F"));
  EXPECT_EQ(bytes.toStdString(), expected.toStdString());

  // Any other kind: the item lines follow the DFX line directly.
  QByteArray other;
  QuotationWriter wx(other, FormatSettings::ptBR());
  example::write(wx, QStringLiteral("X"));
  const QList<QByteArray> lines = linesOf(other);
  // Eleven lines come before the DFX line in the worked example, so a line added to or removed
  // from its header moves both indexes.
  EXPECT_EQ(lines[11], "DFXX");
  EXPECT_TRUE(lines[12].startsWith("PR1001234")) << lines[12].toStdString();
}

TEST(QuotationWriter, LinesThroughTheRegionalSettings) {
  FormatSettings dashed = FormatSettings::ptBR();
  dashed.dateSeparator = u'-';
  const FormatSettings ptBR = FormatSettings::ptBR(), enUS = FormatSettings::enUS();
  // The settings pointer refers to one of the local objects above, which must outlive the cases.
  struct Case {
    const char* name;
    const FormatSettings* settings;
    std::function<void(QuotationWriter&)> write;
    QByteArray expected;  // the lines, each followed by CR LF
  };
  const QuotationWriter::Item item{QStringLiteral("1001234"),
                                   QStringLiteral("ARRUELA"),
                                   QStringLiteral("00012"),
                                   QStringLiteral("FIXAFORTE"),
                                   1,
                                   QDate(2024, 3, 1),
                                   QDate(2024, 3, 31),
                                   1234.5};
  // The head takes 107 columns: PR, 20 for the product code, 50 for the name, 10 blanks with the
  // five-character 00012 after them, and 20 for the brand name. Quantity (13), two dates (10 each)
  // and price (16) bring the item line to 156.
  const QByteArray itemHead =
      "PR1001234" + blanks(13) + "ARRUELA" + blanks(43) + blanks(10) + "00012FIXAFORTE" + blanks(11);
  // In the DFF line the day is right-aligned in 3 columns and the instalments left-aligned in 3,
  // so 15 and 2 give " 152  ", and an empty indicator becomes I. An empty code keeps its two
  // columns in an FP line but takes none in a DFP line. The validity line has neither prefix nor
  // separators, whatever the settings.
  const Case cases[] = {
      {"term 7 days 100%", &ptBR, [](QuotationWriter& w) { w.term(QStringLiteral("7"), 100); },
       "DFV7  100,00" + blanks(9)},
      {"term 120 days 33.33%", &ptBR, [](QuotationWriter& w) { w.term(QStringLiteral("120"), 33.33); },
       "DFV12033,33" + blanks(10)},
      {"term, point decimal", &enUS, [](QuotationWriter& w) { w.term(QStringLiteral("30"), 1234.5); },
       "DFV30 1,234.50" + blanks(7)},
      {"blank term", &ptBR, [](QuotationWriter& w) { w.blankTerm(); }, "DFV" + blanks(18)},
      {"fixed day 15, instalments 2, indicator U", &ptBR,
       [](QuotationWriter& w) { w.fixedDay(QStringLiteral("15"), QStringLiteral("2"), QStringLiteral("U")); },
       "DFF 152  U\r\nDFV" + blanks(18)},
      {"fixed day 105, empty indicator", &ptBR,
       [](QuotationWriter& w) { w.fixedDay(QStringLiteral("105"), QStringLiteral("12"), QString()); },
       "DFF10512 I\r\nDFV" + blanks(18)},
      {"payment form, one-character code", &ptBR,
       [](QuotationWriter& w) { w.paymentForm(QStringLiteral("3"), QStringLiteral("CARTEIRA")); }, "FP3 CARTEIRA"},
      {"payment form, empty code", &ptBR,
       [](QuotationWriter& w) { w.paymentForm(QString(), QStringLiteral("CARTEIRA")); }, "FP  CARTEIRA"},
      {"DFP, one-character code", &ptBR,
       [](QuotationWriter& w) { w.supplierPaymentForm(QStringLiteral("3"), QStringLiteral("CARTEIRA")); },
       "DFP3 CARTEIRA"},
      {"DFP, empty code", &ptBR,
       [](QuotationWriter& w) { w.supplierPaymentForm(QString(), QStringLiteral("CARTEIRA")); }, "DFPCARTEIRA"},
      {"validity, any workstation", &enUS,
       [](QuotationWriter& w) { w.validity(QDate(2024, 3, 15), QDate(2024, 12, 1)); }, "1503202401122024"},
      {"item, Brazilian workstation", &ptBR, [&item](QuotationWriter& w) { w.item(item); },
       itemHead + "1,000" + blanks(8) + "01/03/202431/03/2024" + "1.234,50000" + blanks(5)},
      {"item, point-decimal workstation", &enUS, [&item](QuotationWriter& w) { w.item(item); },
       itemHead + "1.000" + blanks(8) + "01/03/202431/03/2024" + "1,234.50000" + blanks(5)},
      {"item, date separator '-'", &dashed, [&item](QuotationWriter& w) { w.item(item); },
       itemHead + "1,000" + blanks(8) + "01-03-202431-03-2024" + "1.234,50000" + blanks(5)},
      {"item, price rounded and grouped", &ptBR,
       [&item](QuotationWriter& w) {
         auto i = item;
         // Rounding to five decimals gives 12.345.678,12346, which is exactly the 16 columns of
         // the price, so no blank follows it.
         i.unitPrice = 12345678.123456;
         w.item(i);
       },
       itemHead + "1,000" + blanks(8) + "01/03/202431/03/2024" + "12.345.678,12346"},
  };
  for (const auto& c : cases) {
    // A fresh buffer and writer for each case keep the output of one from reaching the next.
    QByteArray bytes;
    QuotationWriter w(bytes, *c.settings);
    c.write(w);
    EXPECT_EQ(bytes.toStdString(), (c.expected + "\r\n").toStdString()) << c.name;
  }
}

// A value longer than its column is neither cut nor refused; it pushes the rest of the line to the
// right. The region code has 3 columns and the buyer code 12, so "0123" and the 15 characters of
// "COMPRADOR-CHEFE" run straight into the name after them.
TEST(QuotationWriter, OverflowingValuesAreWrittenWhole) {
  QByteArray bytes;
  QuotationWriter w(bytes, FormatSettings::ptBR());
  const QString name60 = QStringLiteral("PARAFUSO SEXTAVADO ZINCADO 1/4 X 2 POL ROSCA INTEIRA CX 100U");
  ASSERT_EQ(name60.size(), 60);
  w.item({QStringLiteral("1001234"), QStringLiteral("ARRUELA"), QStringLiteral("00012"), QStringLiteral("FIXAFORTE"), 1,
          QDate(2024, 3, 1), QDate(2024, 3, 31), 12.5});
  w.item({QStringLiteral("1001234"), name60, QStringLiteral("00012"), QStringLiteral("FIXAFORTE"), 1, QDate(2024, 3, 1),
          QDate(2024, 3, 31), 12.5});
  w.region(QStringLiteral("0123"), QStringLiteral("X"));
  w.buyer(QStringLiteral("COMPRADOR-CHEFE"), QStringLiteral("ANA"));
  const auto lines = linesOf(bytes);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0].size(), 156);
  EXPECT_EQ(lines[1].size(), 166);
  EXPECT_EQ(lines[1].mid(22, 60), name60.toLatin1());
  // The name starts at column 22, so the next field begins at 72 after a name that fits and at 82
  // after the long one.
  EXPECT_EQ(lines[1].mid(82), lines[0].mid(72));  // every later field ten columns to the right
  EXPECT_EQ(lines[2], "0123X");
  EXPECT_EQ(lines[3], "COMPRADOR-CHEFEANA");
}

TEST(QuotationWriter, EncodesTextAndMendsLineBreaks) {
  QByteArray bytes;
  QuotationWriter w(bytes, FormatSettings::ptBR());
  // The euro sign has a code of its own in Windows-1252, 0x80, while the two Japanese characters
  // have none and become one question mark each.
  w.region(QStringLiteral("01"), QStringLiteral("SÃO JOSÉ € 日本"));
  w.buyer(QStringLiteral("C1"), QStringLiteral("MARIA\r\nSOUZA"));
  w.supplier(QStringLiteral("7"), QStringLiteral("A\nB\rC"));
  w.item({QStringLiteral("1"), QStringLiteral("AÇÚCAR\r\nCRISTAL"), QStringLiteral("1"), QStringLiteral("B"), 1,
          QDate(2024, 3, 1), QDate(2024, 3, 31), 1});
  // A note becomes one OBS line for each non-empty piece between line breaks, whether CR, LF or CR
  // LF. The doubled LF and the closing CR LF add no line, so this call gives four.
  w.note(QStringLiteral("ENTREGA EM 10 DIAS\r\nFRETE CIF\n\nVALIDADE 30 DIAS\rPAGAMENTO À VISTA\r\n"));
  // A note of line breaks alone and a null one write nothing, but a single blank counts as text
  // and gives "OBS ". With four lines before the notes and four from the first note, that makes
  // nine.
  w.note(QStringLiteral("\r\n"));
  w.note(QString());
  w.note(QStringLiteral(" "));
  const auto lines = linesOf(bytes);
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], QByteArray("01 S\xC3O JOS\xC9 \x80 ??"));
  EXPECT_EQ(lines[1], "C1" + blanks(10) + "MARIA SOUZA");
  EXPECT_EQ(lines[2], "7" + blanks(20) + "A B C");
  // Each character is one byte in the file, so accents do not change the width, and the CR LF
  // inside the name counts as a single blank.
  EXPECT_EQ(lines[3].size(), 156);
  // The literal is split because C and A are hexadecimal digits: written together, the escape \xDA
  // would swallow them.
  EXPECT_EQ(lines[3].mid(22, 14), QByteArray("A\xC7\xDA"
                                             "CAR CRISTAL"));
  EXPECT_EQ(lines[4], "OBSENTREGA EM 10 DIAS");
  EXPECT_EQ(lines[5], "OBSFRETE CIF");
  EXPECT_EQ(lines[6], "OBSVALIDADE 30 DIAS");
  EXPECT_EQ(lines[7], QByteArray("OBSPAGAMENTO \xC0 VISTA"));
  EXPECT_EQ(lines[8], "OBS ");
}

// A supplier's system may put TABs in any cell; each is one blank, in every kind of field,
// so that the line keeps its layout and the service takes the file.
TEST(QuotationWriter, TabsBecomeBlanks) {
  QByteArray bytes;
  QuotationWriter w(bytes, FormatSettings::ptBR());
  w.buyer(QStringLiteral("C\t1"), QStringLiteral("MARIA\tSOUZA"));
  // The TAB at the end of the brand name must turn into a blank within its column, so the line
  // still measures 156.
  w.item({QStringLiteral("1"), QStringLiteral("A\tB"), QStringLiteral("1"), QStringLiteral("M\t"), 1, QDate(2024, 3, 1),
          QDate(2024, 3, 31), 1});
  // The TAB after the line break is not trimmed: it stays as the blank between OBS and FRETE.
  w.note(QStringLiteral("ENTREGA\tEM 10 DIAS\r\n\tFRETE CIF"));
  EXPECT_FALSE(bytes.contains('\t'));
  const auto lines = linesOf(bytes);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "C 1" + blanks(9) + "MARIA SOUZA");
  EXPECT_EQ(lines[1].size(), 156);
  EXPECT_EQ(lines[1].mid(22, 3), "A B");
  EXPECT_EQ(lines[2], "OBSENTREGA EM 10 DIAS");
  EXPECT_EQ(lines[3], "OBS FRETE CIF");
}

// The caller alone decides the order of the lines here, and the writer accepts a trailer with no
// item before it. bareFixedDay() writes DFF with nothing after it, as in the worked example's kind
// V.
TEST(QuotationWriter, NoProductRows) {
  QByteArray bytes;
  QuotationWriter w(bytes, FormatSettings::ptBR());
  w.paymentKind(QStringLiteral("V"));
  w.bareFixedDay();
  w.blankTerm();
  w.note(QStringLiteral("SEM ITENS"));
  w.trailer();
  EXPECT_EQ(bytes.toStdString(),
            ("DFXV\r\nDFF\r\nDFV" + blanks(18) + "\r\nOBSSEM ITENS\r\nCNF1\r\nDSE\r\n").toStdString());
}

TEST(QuotationWriter, ABadValueWritesNothingOfItsLine) {
  const QuotationWriter::Item good{QStringLiteral("1"),
                                   QStringLiteral("A"),
                                   QStringLiteral("1"),
                                   QStringLiteral("B"),
                                   1,
                                   QDate(2024, 3, 1),
                                   QDate(2024, 3, 31),
                                   1};
  struct Case {
    const char* name;
    std::function<void(QuotationWriter&)> write;
  };
  // Some cases put the bad value after good ones, such as a valid start with an invalid end, so a
  // writer that sent out fields as it formatted them would leave half a line.
  const Case cases[] = {
      {"invalid validity end", [](QuotationWriter& w) { w.validity(QDate(2024, 3, 1), QDate()); }},
      {"invalid item start",
       [&good](QuotationWriter& w) {
         // The shared item is const and captured by reference, so each case spoils a copy of its
         // own.
         auto i = good;
         i.validityStart = QDate();
         w.item(i);
       }},
      {"invalid item end",
       [&good](QuotationWriter& w) {
         auto i = good;
         i.validityEnd = QDate();
         w.item(i);
       }},
      {"price not a number",
       [&good](QuotationWriter& w) {
         auto i = good;
         i.unitPrice = std::nan("");
         w.item(i);
       }},
      {"infinite percentage", [](QuotationWriter& w) { w.term(QStringLiteral("30"), HUGE_VAL); }},
  };
  for (const auto& c : cases) {
    QByteArray bytes;
    QuotationWriter w(bytes, FormatSettings::ptBR());
    // A good line goes first, so the check after the exception shows both that it survives and
    // that nothing was added to it.
    w.separator();
    EXPECT_THROW(c.write(w), sup::EConvertError) << c.name;
    EXPECT_EQ(bytes, blanks(10) + "\r\n") << c.name;
  }
}

TEST(QuotationWriter, NoLineAfterFinish) {
  QByteArray bytes;
  QuotationWriter w(bytes, FormatSettings::ptBR());
  w.trailer();
  w.finish();
  // A call after finish() is a mistake in the calling code, hence std::logic_error and not the
  // EConvertError that bad data gives.
  EXPECT_THROW(w.separator(), std::logic_error);
  EXPECT_EQ(bytes, "CNF1\r\nDSE\r\n");
}

TEST(QuotationWriter, FileAppearsWholeOnFinish) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("cot01.Cot"));
  {
    QuotationWriter w(path, FormatSettings::ptBR());
    example::write(w);
    EXPECT_FALSE(QFile::exists(path)) << "visible before finish";
    w.finish();
  }
  EXPECT_EQ(readFile(path).toStdString(), example::golden().toStdString());
  // Hidden files are listed too, so a temporary file left beside the result would fail the test.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cot01.Cot")});
}

TEST(QuotationWriter, AbandonedFileLeavesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("cot01.Cot"));
  {
    QuotationWriter w(path, FormatSettings::ptBR());
    w.region(QStringLiteral("012"), QStringLiteral("GRANDE SAO PAULO"));
    // The region line before this has been accepted already, so the writer is abandoned with
    // output pending, not while still empty.
    EXPECT_THROW(w.validity(QDate(), QDate()), sup::EConvertError);
  }  // destroyed without finish, as after a failed conversion
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

  // Nothing that has the name already is ever replaced or written through: a file, a folder,
  // a dangling symbolic link. finish() fails and leaves it as it was, with nothing beside it.
  {
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("EARLIER");
  }
  // This path is never created, which leaves the link dangling; a file appearing here later would
  // mean that the writer had followed the link.
  const QString target = dir.filePath(QStringLiteral("target-of-the-link"));
  const QString linked = dir.filePath(QStringLiteral("linked.Cot"));
  ASSERT_TRUE(QFile::link(target, linked));
  const QString folder = dir.filePath(QStringLiteral("folder.Cot"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.Cot")));
  for (const QString& taken : {path, linked, folder}) {
    // A taken name does not stop the constructor or the lines; the refusal comes from finish(), so
    // a caller must be ready for EInOutError there as well.
    QuotationWriter w(taken, FormatSettings::ptBR());
    w.separator();
    try {
      w.finish();
      // ADD_FAILURE() lets the loop go on to the remaining names, where FAIL() would leave the
      // test.
      ADD_FAILURE() << "replaced " << taken.toStdString();
    } catch (const sup::EInOutError& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("já existe"))) << e.what();
      EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(taken))) << e.what();
    }
  }
  EXPECT_EQ(readFile(path), "EARLIER");
  EXPECT_FALSE(QFile::exists(target)) << "written through the link";
  EXPECT_EQ(QFileInfo(linked).symLinkTarget(), target);
  EXPECT_TRUE(QDir(folder).isEmpty());
  // QDir leaves out links whose target does not exist unless QDir::System is given, so without it
  // linked.Cot would be missing from the list.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("cot01.Cot"), QStringLiteral("folder.Cot"), QStringLiteral("linked.Cot")}));
}

TEST(QuotationWriter, FileThatCannotBeCreated) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("no-such-folder/cot01.Cot"));
  try {
    // With the folder missing, the constructor itself throws, so a conversion learns of an
    // unusable path before it writes a line.
    QuotationWriter w(path, FormatSettings::ptBR());
    FAIL() << "no exception";
  } catch (const sup::EInOutError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível criar o arquivo "))) << e.what();
    EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
  }
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
