// Names alike cut so that the part that tells them apart shows, and lines that do not fit with
// the whole of their text as a tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>

#include "platform/ui/NameElide.h"
#include "platform/ui/ShownTextDelegate.h"

namespace {

// Twenty-five names that differ in two digits only: 20 characters of shared start, the digits,
// then 13 of shared end. Running to 25 makes the tens digit vary; with 01 to 09 alone the 0 would
// be shared too and the start would be 21.
QStringList batchNames() {
  QStringList names;
  for (int i = 1; i <= 25; ++i)
    names << QStringLiteral("resposta-fornecedor-%1-janeiro.xlsx").arg(i, 2, 10, QLatin1Char('0'));
  return names;
}

TEST(NameElide, SharedEndsOfAListOfNames) {
  struct Case {
    QStringList names;
    int start, end;
  };
  // A single name and an empty list both give 0 and 0. For abc.cot and abd.cot, ab gives 2 and
  // .cot gives 4.
  const Case cases[] = {
      {batchNames(), 20, 13},
      {{"a.cot"}, 0, 0},
      {{"abc.cot", "abd.cot"}, 2, 4},
      {{"ab", "abab"}, 2, 0},  // the shorter name is all shared start: its ends do not overlap
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    const sup::SharedEnds shared = sup::sharedEnds(c.names);
    EXPECT_EQ(shared.start, c.start) << c.names.join(',').toStdString();
    EXPECT_EQ(shared.end, c.end) << c.names.join(',').toStdString();
  }
}

TEST(NameElide, TheOwnPartStaysInSight) {
  const QStringList names = batchNames();
  const sup::SharedEnds shared = sup::sharedEnds(names);
  const QFontMetrics metrics(QApplication::font());
  const QString ellipsis(QChar(0x2026));
  for (const QString& name : names) {
    const QString own = name.mid(20, 2);
    EXPECT_EQ(sup::elideToOwnPart(name, shared, metrics, metrics.horizontalAdvance(name)), name) << "fits whole";
    // Room for the ellipsis, two characters of the shared start (r-), the digits and the whole
    // end, so the cut has to fall in the shared start.
    const int narrow = metrics.horizontalAdvance(ellipsis + name.mid(18));
    const QString cut = sup::elideToOwnPart(name, shared, metrics, narrow);
    EXPECT_TRUE(cut.startsWith(ellipsis)) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(own + QStringLiteral("-janeiro.xlsx"))) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), narrow);
    // Narrower than the own part and its end: the own part still leads.
    const int tiny = metrics.horizontalAdvance(ellipsis + own + QStringLiteral("-jan"));
    // Now the shared end does not fit either: it gives way, and the digits stay.
    const QString tight = sup::elideToOwnPart(name, shared, metrics, tiny);
    EXPECT_TRUE(tight.startsWith(ellipsis + own)) << tight.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(tight), tiny);
  }
}

TEST(ShownTextDelegate, ALineCutOrOutOfSightHasItsWholeTextAsTooltip) {
  QListWidget list;
  // The list does not take ownership of a delegate, so the parent given here is what deletes it.
  list.setItemDelegate(new sup::ShownTextDelegate(&list));
  list.setTextElideMode(Qt::ElideRight);
  list.resize(200, 120);
  const QString longLine = QStringLiteral(
      "/pasta/de/respostas/resposta-fornecedor-07-janeiro.xlsx, com erro: "
      "\"Produto 1001234 com preço unitário zerado.\".");
  list.addItems({QStringLiteral("curta"), longLine});
  list.show();
  QApplication::processEvents();

  // Sends the viewport the event a resting mouse would cause and reads back the application-wide
  // tooltip. Row 0 is asked first, since a tooltip still showing from row 1 would be read as its
  // own.
  const auto tipAt = [&](int row) {
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(0), QString()) << "a line that fits has none";
  EXPECT_EQ(tipAt(1), longLine);
  QToolTip::hideText();
}

}  // namespace
