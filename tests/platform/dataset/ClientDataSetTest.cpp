// The client dataset: loading a packet into declared fields, moving through the rows, locating.

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"

using namespace sup;

namespace {

using Cells = std::vector<DataPacket::Cell>;

// Builds a packet whose fields are strings of size 20. The cells of a row follow the order of the
// names; a row may have fewer cells than names, which one test uses, and std::nullopt stands for a
// null value.
DataPacket packet(const QStringList& names, const std::vector<Cells>& rows) {
  DataPacket p;
  for (const QString& name : names) p.fields.push_back({name, QStringLiteral("string"), 20});
  p.rows = rows;
  return p;
}

// Takes the dataset by non-const reference because it moves the cursor. It ends with Eof() true
// and the cursor on the last row, so tests call First() before they read a particular row.
QStringList column(TClientDataSet& cds, const QString& field) {
  QStringList values;
  for (cds.First(); !cds.Eof(); cds.Next()) values << cds.FieldByName(field).AsString();
  return values;
}

// The two declared fields set the dataset's own order, CDARVPROD before DSERRO, against which the
// packets are matched. The object name matters too, since the error for a missing field quotes it.
class DeclaredDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    cds.setObjectName(QStringLiteral("cdsErro"));
    cds.AddStringField(QStringLiteral("CDARVPROD"), 20);
    cds.AddStringField(QStringLiteral("DSERRO"), 20);
  }
  TClientDataSet cds;
};

}  // namespace

TEST_F(DeclaredDataSet, LoadsDeclaredFieldsByNameInRowOrderAndIgnoresOthers) {
  // The packet has the fields in another order, in other letter case, and one more.
  cds.setData(
      packet({"dserro", "EXTRA", "CdArvProd"}, {{QStringLiteral("X1000"), QStringLiteral("a"), QStringLiteral("3")},
                                                {std::nullopt, QStringLiteral("b"), QStringLiteral("1")},
                                                {QStringLiteral("E"), std::nullopt, std::nullopt}}));
  EXPECT_TRUE(cds.Active());
  EXPECT_FALSE(cds.IsEmpty());
  EXPECT_EQ(cds.RecordCount(), 3);
  EXPECT_EQ(cds.Fields().size(), 2u);
  EXPECT_EQ(cds.FindField(QStringLiteral("EXTRA")), nullptr);
  // The third row has a null CDARVPROD, which reads as empty text in the list. The check with
  // IsNull() below is what tells it from a real empty text.
  EXPECT_EQ(column(cds, QStringLiteral("CDARVPROD")), (QStringList{"3", "1", ""}));
  EXPECT_EQ(column(cds, QStringLiteral("DSERRO")), (QStringList{"X1000", "", "E"}));

  cds.First();
  cds.Next();
  EXPECT_TRUE(cds.FieldByName(QStringLiteral("dserro")).IsNull());
  EXPECT_EQ(cds.FieldByName(QStringLiteral("dserro")).AsString(), QString());
  EXPECT_EQ(cds.FieldByName(QStringLiteral("DSERRO")).Size(), 20);
}

TEST_F(DeclaredDataSet, APacketHandedOverLoadsAsACopiedOneDoes) {
  // In the dataset's order (its rows are taken as they are), in another order, and with a
  // row short of a cell: kept or handed over, the same rows.
  const struct {
    const char* name;
    DataPacket packet;
  } cases[] = {
      {"in order", packet({"CDARVPROD", "DSERRO"},
                          {{QStringLiteral("1"), QStringLiteral("X1")}, {QStringLiteral("2"), std::nullopt}})},
      {"in another order", packet({"DSERRO", "CDARVPROD"},
                                  {{QStringLiteral("X1"), QStringLiteral("1")}, {std::nullopt, QStringLiteral("2")}})},
      {"a row short of a cell",
       packet({"CDARVPROD", "DSERRO"}, {{QStringLiteral("1"), QStringLiteral("X1")}, {QStringLiteral("2")}})},
  };
  for (const auto& c : cases) {
    // The packet is const here, so the dataset cannot take its rows and has to copy them. The
    // second load gets an rvalue and may take them over, which must not change what is read.
    cds.setData(c.packet);
    const QStringList kept = column(cds, QStringLiteral("CDARVPROD")) + column(cds, QStringLiteral("DSERRO"));
    DataPacket handedOver = c.packet;
    cds.setData(std::move(handedOver));
    EXPECT_EQ(column(cds, QStringLiteral("CDARVPROD")) + column(cds, QStringLiteral("DSERRO")), kept) << c.name;
    EXPECT_EQ(kept, (QStringList{"1", "2", "X1", ""})) << c.name;
    cds.First();
    cds.Next();
    // Row 2 has a null DSERRO in two cases and no cell at all in the third; both must read as
    // null.
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("DSERRO")).IsNull()) << c.name;
  }
}

// The fields have to be checked before the old rows are given up: after the exception the dataset
// still shows the earlier packet, so a failed load does not leave it half filled.
TEST_F(DeclaredDataSet, APacketWithoutADeclaredFieldFailsAndKeepsThePreviousRows) {
  cds.setData(packet({"CDARVPROD", "DSERRO"}, {{QStringLiteral("1"), QStringLiteral("X1")}}));
  for (const char* missing : {"DSERRO", "CDARVPROD"}) {
    SCOPED_TRACE(missing);
    const QString present =
        QString::fromUtf8(missing) == QStringLiteral("DSERRO") ? QStringLiteral("CDARVPROD") : QStringLiteral("DSERRO");
    try {
      cds.setData(packet({present, "OTHER"}, {{QStringLiteral("2"), QStringLiteral("3")}}));
      ADD_FAILURE() << "loaded a packet without " << missing;
    } catch (const EServerError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Os dados recebidos para cdsErro não trazem o campo %1.").arg(missing));
    }
    EXPECT_EQ(cds.RecordCount(), 1);
    // Both packets have one row, so the count alone proves little. Reading "X1" is what shows that
    // the row is still the old one.
    EXPECT_EQ(cds.FieldByName(QStringLiteral("DSERRO")).AsString(), QStringLiteral("X1"));
  }
}

TEST_F(DeclaredDataSet, ALoadReplacesTheRowsAndAnEmptyPacketLeavesNoRow) {
  cds.setData(packet({"CDARVPROD", "DSERRO"},
                     {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2"), QStringLiteral("b")}}));
  // Moves to row 2 first, because the new packet has just one row: a cursor kept from before would
  // point past its end.
  cds.Next();
  cds.setData(packet({"CDARVPROD", "DSERRO"}, {{QStringLiteral("9"), QStringLiteral("z")}}));
  EXPECT_EQ(cds.RecNo(), 1) << "a load moves to the first row";
  EXPECT_EQ(column(cds, QStringLiteral("CDARVPROD")), (QStringList{"9"}));

  // A packet without rows still opens the dataset. Eof() is true even after First(), a field reads
  // as empty text, and Locate() returns false instead of raising an error.
  cds.setData(packet({"CDARVPROD", "DSERRO"}, {}));
  EXPECT_TRUE(cds.Active());
  EXPECT_TRUE(cds.IsEmpty());
  EXPECT_EQ(cds.RecordCount(), 0);
  cds.First();
  EXPECT_TRUE(cds.Eof());
  EXPECT_EQ(cds.FieldByName(QStringLiteral("DSERRO")).AsString(), QString());
  EXPECT_FALSE(cds.Locate(QStringLiteral("DSERRO"), QStringLiteral("E"), {loCaseInsensitive}));
}

TEST_F(DeclaredDataSet, NextStopsAtTheLastRow) {
  cds.setData(packet({"CDARVPROD", "DSERRO"}, {{QStringLiteral("1"), {}}, {QStringLiteral("2"), {}}}));
  EXPECT_FALSE(cds.Eof());
  cds.Next();
  EXPECT_FALSE(cds.Eof());
  EXPECT_EQ(cds.RecNo(), 2);
  // Eof() turns true when Next() is called on the last row, not on reaching it. The cursor stays
  // on row 2, so its values can still be read, and further calls change nothing.
  cds.Next();
  EXPECT_TRUE(cds.Eof());
  EXPECT_EQ(cds.FieldByName(QStringLiteral("CDARVPROD")).AsString(), QStringLiteral("2"));
  cds.Next();
  EXPECT_TRUE(cds.Eof());
  cds.First();
  EXPECT_FALSE(cds.Eof());
  EXPECT_EQ(cds.RecNo(), 1);
}

// Locate gives the first match from the top of the rows, not from the cursor. From row 3, "x0010"
// without regard to case still finds row 1, and "E" as a partial key finds row 2 because "E1"
// begins with it.
TEST_F(DeclaredDataSet, LocateComparesTheWholeValue) {
  const std::vector<Cells> rows = {
      {QStringLiteral("1"), QStringLiteral("X0010")}, {QStringLiteral("2"), QStringLiteral("E1")},
      {QStringLiteral("3"), QStringLiteral(" E")},    {QStringLiteral("4"), QStringLiteral("e")},
      {QStringLiteral("5"), QStringLiteral("E")},     {QStringLiteral("6"), std::nullopt}};
  struct Case {
    const char* value;
    TLocateOptions options;
    int row;  // 0: not found
  };
  const Case cases[] = {
      {"E", {loCaseInsensitive}, 4},  // "E1", " E" do not match; "e" comes before "E"
      {"E", {}, 5},
      {"e", {}, 4},
      {"x0010", {loCaseInsensitive}, 1},
      {"x0010", {}, 0},
      {"X001", {loCaseInsensitive}, 0},
      {"X001", {loCaseInsensitive, loPartialKey}, 1},
      {"E", {loPartialKey}, 2},
      {"", {}, 6},  // a null value compares as an empty text
      {"Q", {loCaseInsensitive}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.value + "' options " + std::to_string(c.options.toInt()));
    // Loading again puts the cursor on row 1, so two steps bring it to row 3 whatever the previous
    // case found. That known start is what the check for a failed locate relies on.
    cds.setData(packet({"CDARVPROD", "DSERRO"}, rows));
    cds.Next();
    cds.Next();  // on row 3
    EXPECT_EQ(cds.Locate(QStringLiteral("DSERRO"), QString::fromUtf8(c.value), c.options), c.row != 0);
    EXPECT_EQ(cds.RecNo(), c.row != 0 ? c.row : 3) << "a failed locate leaves the cursor";
    // Also holds when the match is row 6, the last one: landing on the last row is not the same as
    // moving past it.
    EXPECT_FALSE(cds.Eof());
    if (c.row != 0) {
      EXPECT_EQ(cds.FieldByName(QStringLiteral("CDARVPROD")).AsString(), QString::number(c.row));
    }
  }
}

TEST_F(DeclaredDataSet, UnknownFieldNamesAreADataSetError) {
  cds.setData(packet({"CDARVPROD", "DSERRO"}, {}));
  EXPECT_THROW(cds.FieldByName(QStringLiteral("NMPRODUTO")), EDatabaseError);
  // The dataset has no rows here, so the field's name is checked even when there is nothing to
  // search.
  EXPECT_THROW(cds.Locate(QStringLiteral("NMPRODUTO"), QStringLiteral("x")), EDatabaseError);
  // Declared names are unique without regard to case, so "dserro" clashes with DSERRO. This is
  // reported as std::invalid_argument, not as the database error of the two calls above.
  EXPECT_THROW(cds.AddStringField(QStringLiteral("dserro"), 5), std::invalid_argument);
}

TEST(ClientDataSet, WithoutDeclaredFieldsTakesThePacketsFields) {
  TClientDataSet cds;
  EXPECT_FALSE(cds.Active());
  EXPECT_TRUE(cds.Eof());
  cds.setData(packet({"A", "B"}, {{QStringLiteral("1"), QStringLiteral("2")}}));
  ASSERT_EQ(cds.Fields().size(), 2u);
  EXPECT_EQ(cds.FieldByName(QStringLiteral("b")).AsString(), QStringLiteral("2"));
  // Fields taken from a packet last until the next load: the second packet replaces A and B with
  // C. With declared fields the same packet would fail for lack of them.
  cds.setData(packet({"C"}, {{QStringLiteral("3")}}));
  EXPECT_EQ(cds.Fields().size(), 1u);
  EXPECT_EQ(cds.FieldByName(QStringLiteral("C")).AsString(), QStringLiteral("3"));
  EXPECT_EQ(cds.FindField(QStringLiteral("A")), nullptr);
}
