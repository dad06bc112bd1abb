// From the service's reply to the error rows: CheckResultServ, then the client dataset.

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/net/CheckResultServ.h"

using namespace sup;
using namespace sup::nettest;
using sup::test::Reply;
using sup::test::RpcServer;

namespace {

// The second row's mark is null, so comparing rows also shows that nulls survive the check. Each
// call builds a new packet, which leaves an intact copy to compare with after another has been
// moved out.
DataPacket twoRows() {
  DataPacket p;
  p.fields = {{QStringLiteral("DSERRO"), QStringLiteral("string"), 20}};
  p.rows = {{QStringLiteral("X1000")}, {std::nullopt}};
  return p;
}

// The error rows' dataset as the import screen declares it.
void declareErrorRows(TClientDataSet& cds) {
  // The name matters: it appears in the message raised when a reply lacks a declared field. Names
  // and sizes come from the same list as the server's replies, so the two sides cannot drift
  // apart.
  cds.setObjectName(QStringLiteral("cdsErro"));
  for (const auto& field : sup::test::errorRowFields()) {
    cds.AddStringField(QString::fromStdString(field.name), field.size);
  }
}

}  // namespace

// In these cases the expected kind 4 asks for a data packet and 1 for a text. A text received
// where a packet was expected is the service's own message and is raised as it stands. Any other
// mismatch, and an empty text, raises a sentence that says what came instead.
TEST(CheckResultServ, GivesBackTheDataPacketOrRaisesTheServiceMessage) {
  struct Case {
    const char* name;
    TRemoteValue reply;
    int expectedKind;
    const char* message;  // nullptr: no exception
  };
  const Case cases[] = {
      {"data packet", TRemoteValue::fromDataPacket(twoRows()), 4, nullptr},
      {"the service's message", TRemoteValue::fromText(QStringLiteral("Arquivo de cotação sem a linha do fornecedor.")),
       4, "Arquivo de cotação sem a linha do fornecedor."},
      {"an empty text", TRemoteValue::fromText(QString()), 4,
       "O serviço respondeu com um texto vazio em vez de uma tabela de dados."},
      {"null", TRemoteValue(), 4, "O serviço respondeu com um valor nulo em vez de uma tabela de dados."},
      {"number", TRemoteValue::fromNumber(0), 4, "O serviço respondeu com um número em vez de uma tabela de dados."},
      {"Boolean", TRemoteValue::fromBoolean(true), 4,
       "O serviço respondeu com um valor lógico em vez de uma tabela de dados."},
      {"text expected", TRemoteValue::fromText(QStringLiteral("ok")), 1, nullptr},
      {"packet where a text was expected", TRemoteValue::fromDataPacket(twoRows()), 1,
       "O serviço respondeu com uma tabela de dados em vez de um texto."},
  };
  // A reply held by the caller, and one handed over (the screens' usual form, whose packet is
  // moved out): the same outcome.
  for (const bool handedOver : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (handedOver ? ", handed over" : ""));
      // Copying the reply into a temporary selects the form that may take the packet out. The
      // case's own reply stays whole, since only the copy is given away.
      auto check = [&] {
        return handedOver ? CheckResultServ(TRemoteValue(c.reply), true, c.expectedKind)
                          : CheckResultServ(c.reply, true, c.expectedKind);
      };
      if (c.message) {
        EXPECT_EQ(messageOf<EServerError>([&] { check(); }), QString::fromUtf8(c.message));
        // A case that must raise returns no packet, so the checks below do not apply to it.
        continue;
      }
      const DataPacket packet = check();
      if (c.expectedKind == 4) {
        EXPECT_EQ(packet.rows, twoRows().rows);
        EXPECT_EQ(packet.fields.size(), 1u);
      } else {
        // When a text was expected and came, the call succeeds but there is no table to give back,
        // so the packet has no fields.
        EXPECT_TRUE(packet.fields.empty());
      }
    }
  }
  // A null reply would raise EServerError for kind 4, as in the table. Here the unknown kind
  // decides and gives invalid_argument: the mistake is the caller's, not the service's.
  EXPECT_THROW(CheckResultServ(TRemoteValue(), true, 5), std::invalid_argument);
}

// With raising turned off, a failure comes back as a packet without fields. That differs from a
// reply without rows, which still has its fields, so loading it into a dataset that declares
// DSERRO throws and the failure cannot pass for an import without errors.
TEST(CheckResultServ, WithoutRaisingAFailureStillCannotLoadAsNoRows) {
  const DataPacket packet = CheckResultServ(TRemoteValue::fromText(QStringLiteral("falhou")), false, 4);
  EXPECT_TRUE(packet.fields.empty());
  TClientDataSet cdsErro;
  declareErrorRows(cdsErro);
  EXPECT_THROW(cdsErro.setData(packet), EServerError);
  EXPECT_FALSE(cdsErro.Active());
}

TEST(ErrorRows, TheServiceReplyLoadsIntoTheDeclaredDataSet) {
  RpcServer server;
  Target target;
  target.port = server.port();
  auto net = makeConnection(target);
  net->SetConnected(true);
  TClientDataSet cdsErro;
  declareErrorRows(cdsErro);
  QString flag = QStringLiteral("S");
  // The reply is checked before it is loaded, so when CheckResultServ raises, setData is not
  // reached and the dataset keeps what it had.
  auto importar = [&] {
    const TRemoteValue reply =
        net->AppServer().Call("ImportarPedCol", {ByVal("0001"), ByVal("texto\r\n"), ByRef(flag)});
    cdsErro.setData(CheckResultServ(reply, true, 4));
  };

  // Extra fields of the reply, in any place, are not read; rows keep the reply's order.
  auto fields = sup::test::errorRowFields();
  // The extra field goes in at index 2 and moves DSERRO from 6 to 7. Loading by position would
  // fill the wrong columns, so the fields have to be matched by name.
  fields.insert(fields.begin() + 2, {"DSEXTRA", 10});
  std::vector<nlohmann::json> rows;
  for (const char* mark : {"X0010", "e", "E1"}) {
    nlohmann::json row = nlohmann::json::array();
    // Every other cell holds its field's name and the row's mark, such as "CDARVPROD-e", so a
    // value read from the wrong row or column is easy to recognise.
    for (const auto& f : fields)
      row.push_back(f.name == "DSERRO" ? nlohmann::json(mark) : nlohmann::json(f.name + "-" + mark));
    rows.push_back(row);
  }
  server.answerNext(kImport, Reply::dataset(fields, rows));
  importar();
  ASSERT_EQ(cdsErro.RecordCount(), 3);
  EXPECT_EQ(cdsErro.Fields().size(), 8u);
  EXPECT_EQ(cdsErro.FindField(QStringLiteral("DSEXTRA")), nullptr);
  // Looking for "E" without regard to case must stop at "e", the second row. It must not take
  // "E1", which only begins with it. Locate also moves the cursor, and the two checks below read
  // from the row it found.
  ASSERT_TRUE(cdsErro.Locate(QStringLiteral("DSERRO"), QStringLiteral("E"), {loCaseInsensitive}));
  EXPECT_EQ(cdsErro.RecNo(), 2);
  EXPECT_EQ(cdsErro.FieldByName(QStringLiteral("CDARVPROD")).AsString(), QStringLiteral("CDARVPROD-e"));
  QStringList order;
  for (cdsErro.First(); !cdsErro.Eof(); cdsErro.Next())
    order << cdsErro.FieldByName(QStringLiteral("DSERRO")).AsString();
  EXPECT_EQ(order, (QStringList{"X0010", "e", "E1"}));

  // A reply without DSERRO fails to load and the previous rows stay.
  server.answerNext(kImport, Reply::dataset(sup::test::errorRowFieldsWithout("DSERRO"), {}));
  // This reply is a valid packet, so it passes CheckResultServ and the message comes from setData.
  // The three rows still there show that the fields are checked before the old rows are given up.
  EXPECT_EQ(messageOf<EServerError>(importar),
            QStringLiteral("Os dados recebidos para cdsErro não trazem o campo DSERRO."));
  EXPECT_EQ(cdsErro.RecordCount(), 3);

  // A reply without rows empties the dataset.
  server.answerNext(kImport, Reply::errorRows({}));
  importar();
  EXPECT_TRUE(cdsErro.IsEmpty());
  EXPECT_TRUE(cdsErro.Eof());
  // With no current row, reading a field gives an empty text and does not throw.
  EXPECT_EQ(cdsErro.FieldByName(QStringLiteral("DSERRO")).AsString(), QString());

  // The service's failure text in place of rows.
  server.answerNext(kImport, Reply::value("Quotation rejected."));
  EXPECT_EQ(messageOf<EServerError>(importar), QStringLiteral("Quotation rejected."));
}
