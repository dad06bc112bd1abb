// Calls on the server object: arguments, return values, failures, the time allowed, and the
// quotation text's characters.

#include <gtest/gtest.h>

#include <chrono>

#include "NetTestSupport.h"

using namespace sup;
using namespace sup::nettest;
using nlohmann::json;
using sup::test::Reply;
using sup::test::RpcServer;

namespace {

// Each test gets a new fixture, so it has its own scripted server and an open connection, and no
// scripted reply or recorded request carries over from another test. A test queues a reply with
// answerNext, makes a call through importar or AppServer().Call, then checks the returned value,
// the by-reference arguments and what server.requests(kImport) recorded.
class Call : public ::testing::Test {
 protected:
  // The port is known only from the running server, so it goes into the target before the
  // connection is made. A failed ASSERT here makes GoogleTest skip the test body, so no test calls
  // on a connection that did not open.
  void SetUp() override {
    target.port = server.port();
    net = makeConnection(target);
    net->SetConnected(true);
    ASSERT_TRUE(net->Connected()) << net->LastError().toStdString();
  }

  // The flag is the only argument passed by reference. It is the third one, which is why the
  // replies set its final value with param(2, ...), counting from zero.
  TRemoteValue importar(const QString& branch, const QString& text, QString& flag) {
    return net->AppServer().Call("ImportarPedCol", {ByVal(branch), ByVal(text), ByRef(flag)});
  }

  // Members are destroyed in reverse order, so the connection goes first, while the server it
  // talks to still exists.
  RpcServer server;
  Target target;
  std::unique_ptr<TNetConnection> net;
};

QString utf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TEST_F(Call, ImportarPedColSendsItsArgumentsAndGetsTheRowsAndTheFlag) {
  // Each row names only some of the fields. Those left out must arrive as nulls, which the check
  // on the last cell of the first row relies on.
  server.answerNext(kImport,
                    Reply::errorRows({{{"CDARVPROD", "1001234"}, {"DSERRO", "X1000"}},
                                      {{"NRINSJURFORN", "12345678000190"}, {"DSERRO", "X0100"}, {"CDREGIAO", "001"}}})
                        .param(2, "N"));
  QString flag = QStringLiteral("S");
  const QString text = QStringLiteral("001SÃO PAULO\r\nCNF1\r\nDSE\r\n");
  const TRemoteValue reply = importar(QStringLiteral("0001"), text, flag);

  const auto calls = server.requests(kImport);
  ASSERT_EQ(calls.size(), 1u);
  // The flag travels with the value it had before the call, "S", although the reply changes it to
  // "N". The accented text is compared as UTF-8, so a wrong encoding on the way would show here.
  EXPECT_EQ(calls[0].params, json::array({"0001", text.toStdString(), "S"}));
  EXPECT_EQ(json::parse(calls[0].body).at("jsonrpc"), "2.0");
  EXPECT_EQ(flag, QStringLiteral("N"));

  ASSERT_EQ(reply.kind(), TRemoteValue::Kind::DataPacket);
  const DataPacket& packet = reply.dataPacket();
  // ASSERT and not EXPECT: the lines below index into the fields, and a shorter list would be read
  // past its end.
  ASSERT_EQ(packet.fields.size(), 8u);
  EXPECT_EQ(packet.fields[6].name, QStringLiteral("DSERRO"));
  EXPECT_EQ(packet.fields[6].size, 20);
  EXPECT_EQ(packet.fields[6].type, QStringLiteral("string"));
  ASSERT_EQ(packet.rows.size(), 2u);
  EXPECT_EQ(packet.rows[0][0], QStringLiteral("1001234"));
  // The first row gave no CDREGIAO. A missing cell reads as nullopt, which is not the same as an
  // empty text.
  EXPECT_EQ(packet.rows[0][7], std::nullopt);
  EXPECT_EQ(packet.rows[1][6], QStringLiteral("X0100"));
  EXPECT_EQ(packet.rows[1][7], QStringLiteral("001"));
}

// Separates three things a reply can do to a by-reference argument: write a new text, write an
// empty text, or send null and leave it as it was.
TEST_F(Call, ByReferenceArgumentsTakeWhatTheServerSendsBackAndNullLeavesThemAlone) {
  struct Case {
    const char* name;
    json sentBack;
    const char* flagAfter;
  };
  // "same" and "left alone" both end with "S", the first because the server sent "S" and the
  // second because it sent null. "emptied" shows that an empty text is a value to write and is not
  // treated as null.
  const Case cases[] = {
      {"changed", "N", "N"},
      {"same", "S", "S"},
      {"emptied", "", ""},
      {"left alone", nullptr, "S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server also sends values for the by-value arguments: the caller's texts stay.
    server.answerNext(kImport, Reply::errorRows({}).params(json::array({"9999", "changed text", c.sentBack})));
    // The variables are set again in each pass. Otherwise the "" of the third case would still be
    // in the flag when the null case expects "S".
    QString branch = QStringLiteral("0001");
    QString text = QStringLiteral("linha\r\n");
    QString flag = QStringLiteral("S");
    importar(branch, text, flag);
    EXPECT_EQ(flag, QString::fromUtf8(c.flagAfter));
    EXPECT_EQ(branch, QStringLiteral("0001"));
    EXPECT_EQ(text, QStringLiteral("linha\r\n"));
  }
}

TEST_F(Call, ReturnValuesOfEveryKind) {
  struct Case {
    const char* name;
    json value;
    TRemoteValue::Kind kind;
  };
  // An integer and a fraction give the same kind, since the value has one number type. An object
  // holding a dataset becomes a data packet.
  const Case cases[] = {
      {"null", nullptr, TRemoteValue::Kind::Null},
      {"text", "Arquivo inválido.", TRemoteValue::Kind::Text},
      {"integer", 42, TRemoteValue::Kind::Number},
      {"fraction", 1.5, TRemoteValue::Kind::Number},
      {"boolean", true, TRemoteValue::Kind::Boolean},
      {"dataset",
       sup::test::datasetValue({{"N", 0, "integer"}, {"B", 0, "boolean"}, {"T", 5}},
                               {json::array({12, false, "abc"}), json::array({1.25, nullptr, nullptr})}),
       TRemoteValue::Kind::DataPacket},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.answerNext(kImport, Reply::value(c.value));
    const TRemoteValue v = net->AppServer().Call("ImportarPedCol", {});
    // The switch below goes by the expected kind, so this must stop the test when the actual kind
    // differs, before an accessor for the wrong kind is used.
    ASSERT_EQ(v.kind(), c.kind);
    switch (c.kind) {
      case TRemoteValue::Kind::Text:
        EXPECT_EQ(v.text(), utf8(c.value.get<std::string>()));
        break;
      case TRemoteValue::Kind::Number:
        // Exact comparison of doubles works here because both 42 and 1.5 have exact binary forms.
        EXPECT_EQ(v.number(), c.value.get<double>());
        break;
      case TRemoteValue::Kind::Boolean:
        EXPECT_TRUE(v.boolean());
        break;
      case TRemoteValue::Kind::DataPacket: {
        // Cells of other types read as their written form.
        const auto& rows = v.dataPacket().rows;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (DataPacket::Row{QStringLiteral("12"), QStringLiteral("false"), QStringLiteral("abc")}));
        // The 1.25 sits in a column declared as integer and still reads as "1.25": the text
        // follows the cell's own value, not the declared type. Nulls stay null in the boolean and
        // text columns too.
        EXPECT_EQ(rows[1], (DataPacket::Row{QStringLiteral("1.25"), std::nullopt, std::nullopt}));
        break;
      }
      case TRemoteValue::Kind::Null:
        break;
    }
  }
}

// A packet's properties: texts by name (a number as its written form, another kind left out);
// a packet without them has none; properties that are no object are not the protocol.
TEST_F(Call, APacketsPropertiesAreReadBesideItsRows) {
  // The same packet serves the first and last parts of the test, and only its properties are
  // replaced in between. It has a field but no rows, so properties must be read even when there is
  // nothing else to read.
  json packet = sup::test::datasetValue({{"DSERRO", 20}}, {});
  packet["dataset"]["properties"] = {{"IDIMPORTACAO", "S"}, {"NRCOTACAO", 12}, {"OUTRA", json::array()}};
  server.answerNext(kImport, Reply::value(packet));
  const TRemoteValue read = net->AppServer().Call("ImportarPedCol", {});
  EXPECT_TRUE(read.dataPacket().rows.empty());
  // Comparing the whole map also proves that OUTRA, whose value is an array, was dropped without
  // failing the call.
  EXPECT_EQ(read.dataPacket().properties,
            (std::map<QString, QString>{{QStringLiteral("IDIMPORTACAO"), QStringLiteral("S")},
                                        {QStringLiteral("NRCOTACAO"), QStringLiteral("12")}}));

  server.answerNext(kImport, Reply::value(sup::test::datasetValue({{"DSERRO", 20}}, {})));
  EXPECT_TRUE(net->AppServer().Call("ImportarPedCol", {}).dataPacket().properties.empty());

  packet["dataset"]["properties"] = "S";
  server.answerNext(kImport, Reply::value(packet));
  // Only the base exception is asked for, so this fixes that the answer is refused but not with
  // which message.
  EXPECT_THROW(net->AppServer().Call("ImportarPedCol", {}), sup::Exception);
}

// A packet of many rows, as the quotation map's: columns that repeat a few texts (read once and
// shared), one whose texts hardly repeat (read each), numbers in their written form, nulls
// anywhere; every cell reads back as sent.
TEST_F(Call, ALargePacketReadsBackCellForCell) {
  // The quotation marks need escaping in JSON and the accented letters take more than one byte, so
  // a shared text must come out of decoding as correct as one read cell by cell.
  const char* const names[] = {"PARAFUSO", "PORCA \"M6\"", "ARRUELA ÇÃO"};
  const std::vector<sup::test::Field> fields{
      {"NOME", 40}, {"PRECO", 20}, {"NRCOTACAO", 0, "integer"}, {"NRITEM", 0, "integer"}, {"VALOR", 0, "number"}};
  std::vector<json> rows;
  // The expected cells are built beside the JSON rows, so both sides of the comparison come from
  // the same r.
  std::vector<DataPacket::Row> expected;
  const int count = 10'000;  // past the rows after which a column that hardly repeats stops sharing
  for (int r = 0; r < count; ++r) {
    const std::string price = std::to_string(r) + ".5";
    // The columns differ in how often they repeat: 3 names, a new price in every row, 20 quotation
    // numbers, a new item number in every row, and two values that alternate. The value 1e20 is
    // there because its written form uses an exponent, "1e+20".
    json row = json::array({names[r % 3], price, 1000 + r % 20, r, r % 2 ? json(0.1) : json(1e20)});
    DataPacket::Row cells{utf8(names[r % 3]), utf8(price), QString::number(1000 + r % 20), QString::number(r),
                          r % 2 ? QStringLiteral("0.1") : QStringLiteral("1e+20")};
    // Puts a null in every 97th row, in a column that moves on each time: rows 0, 97, 194, 291 and
    // 388 take columns 0, 2, 4, 1 and 3, and then the cycle repeats. Nulls therefore reach both
    // the shared columns and those read cell by cell.
    if (r % 97 == 0) {
      row[r % 5] = nullptr;
      cells[static_cast<std::size_t>(r % 5)] = std::nullopt;
    }
    rows.push_back(std::move(row));
    expected.push_back(std::move(cells));
  }
  server.answerNext(kImport, Reply::value(sup::test::datasetValue(fields, rows)));
  const TRemoteValue v = net->AppServer().Call("ImportarPedCol", {});
  ASSERT_EQ(v.kind(), TRemoteValue::Kind::DataPacket);
  const DataPacket& packet = v.dataPacket();
  ASSERT_EQ(packet.rows.size(), expected.size());
  // ASSERT ends the test at the first row that differs. EXPECT could print thousands of failures
  // for a single shifted cell.
  for (std::size_t r = 0; r < expected.size(); ++r) ASSERT_EQ(packet.rows[r], expected[r]) << "row " << r;
}

// Every way a call can fail: the exception, its message, and a by-reference argument that stays.
TEST_F(Call, FailuresRaiseWithAClearMessageAndLeaveTheArgumentsAlone) {
  // Two prefixes for two kinds of message: this one says that the exchange itself went wrong, the
  // next one that the server answered and turned the call down.
  const QString callPrefix =
      QStringLiteral("Falha na comunicação com o servidor de aplicação %1: ").arg(endpoint(target.port));
  const QString serverPrefix = QStringLiteral("O servidor de aplicação %1 ").arg(endpoint(target.port));
  struct Case {
    const char* name;
    Reply reply;
    // Set for each case because the wording does not decide the type: the 413 case raises
    // EServerError but its message begins with callPrefix.
    bool serverError;  // EServerError; else ESocketConnectionError
    QString message;
  };
  // Two declared fields, so that the row ["x"] in the table is one cell short.
  const json fieldsOfTwo =
      json::array({json{{"name", "A"}, {"type", "string"}}, json{{"name", "B"}, {"type", "string"}}});
  // A -32000 error is the service's own failure, and its text is shown unchanged unless it is
  // empty. The other error codes are put into a sentence that keeps the code and the server's
  // words. HTTP failures, broken bodies and a dropped connection follow. Each message is compared
  // in full, so a change of wording in the client must be made here too.
  const Case cases[] = {
      {"service failure", Reply::error(-32000, "Filial central 0001 não cadastrada."), true,
       QStringLiteral("Filial central 0001 não cadastrada.")},
      {"service failure without words", Reply::error(-32000, ""), true,
       QStringLiteral("O serviço ImportarPedCol falhou sem informar o motivo.")},
      {"unknown method", Reply::error(-32601, "Unknown method: ImportarPedCol"), true,
       serverPrefix + QStringLiteral("não oferece o método ImportarPedCol do objeto Sup03300.rdmImportPedCol "
                                     "(erro -32601: Unknown method: ImportarPedCol).")},
      {"wrong arguments", Reply::error(-32602, "ImportarPedCol takes 3 arguments, got 2"), true,
       serverPrefix +
           QStringLiteral(
               "recusou a chamada de ImportarPedCol (erro -32602: ImportarPedCol takes 3 arguments, got 2).")},
      {"invalid request", Reply::error(-32600, "Invalid Request"), true,
       serverPrefix + QStringLiteral("recusou a chamada de ImportarPedCol (erro -32600: Invalid Request).")},
      {"parse error with id null", Reply::error(-32700, "Parse error").id(nullptr), true,
       serverPrefix + QStringLiteral("recusou a chamada de ImportarPedCol (erro -32700: Parse error).")},
      {"body past the server's limit",
       Reply::http(413, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"too large"}})"), true,
       callPrefix + QStringLiteral("a requisição passa do tamanho que o servidor aceita.")},
      {"token refused",
       Reply::http(401, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32001,"message":"Unauthorized"}})"), false,
       callPrefix + QStringLiteral("o servidor recusou o acesso (token ausente ou inválido).")},
      {"proxy error", Reply::http(502, "Bad Gateway", "text/plain"), false,
       callPrefix + QStringLiteral("a resposta está fora do protocolo (HTTP 502).")},
      {"not JSON", Reply::http(200, "{\"jsonrpc\":\"2.0\",", "application/json"), false,
       callPrefix + QStringLiteral("a resposta está fora do protocolo: a resposta não é JSON.")},
      {"a number that no 64-bit integer holds",
       Reply::http(200, R"({"jsonrpc":"2.0","id":1,"result":{"value":123456789012345678901234,"params":[]}})"), false,
       callPrefix +
           QStringLiteral(
               "a resposta está fora do protocolo: a resposta traz um número que não pode ser lido exatamente.")},
      {"another call's id", Reply::errorRows({}).param(2, "N").id(12345), false,
       callPrefix + QStringLiteral("a resposta está fora do protocolo: a resposta é de outra chamada.")},
      {"params of another length", Reply::errorRows({}).params(json::array({nullptr, "N"})), false,
       callPrefix + QStringLiteral(
                        "a resposta está fora do protocolo: o resultado não traz um valor final para cada argumento.")},
      {"a final value that is not a text", Reply::errorRows({}).params(json::array({nullptr, nullptr, 1})), false,
       callPrefix + QStringLiteral("a resposta está fora do protocolo: o valor final de um argumento não é um texto.")},
      {"an array value", Reply::value(json::array({"a"})).param(2, "N"), false,
       callPrefix +
           QStringLiteral("a resposta está fora do protocolo: o valor devolvido não é um valor do protocolo.")},
      {"a row short of a cell",
       Reply::value(json{{"dataset", {{"fields", fieldsOfTwo}, {"rows", json::array({json::array({"x"})})}}}})
           .param(2, "N"),
       false,
       callPrefix +
           QStringLiteral(
               "a resposta está fora do protocolo: uma linha da tabela de dados não tem uma célula por campo.")},
      {"a field twice",
       Reply::value(
           json{{"dataset",
                 {{"fields", json::array({json{{"name", "A"}}, json{{"name", "a"}}})}, {"rows", json::array()}}}}),
       false,
       callPrefix +
           QStringLiteral("a resposta está fora do protocolo: o campo a aparece duas vezes na tabela de dados.")},
      {"dropped connection", Reply::drop(), false,
       callPrefix + QStringLiteral("a conexão foi interrompida antes da resposta; verifique se o servidor de aplicação "
                                   "está no ar e tente de novo.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.answerNext(kImport, c.reply);
    // The server keeps requests across the cases, and each pass sends two, one that fails and one
    // that succeeds. The count before the call is therefore 0 in the first pass and 2 in the
    // second, and only the difference is meaningful.
    const std::size_t sentBefore = server.requests(kImport).size();
    QString flag = QStringLiteral("S");
    QString raised;
    // The exception type is a template argument of messageOf, so it cannot be picked from the case
    // at run time and each type needs its own call.
    if (c.serverError) {
      raised = messageOf<EServerError>([&] { importar("0001", "x", flag); });
    } else {
      raised = messageOf<ESocketConnectionError>([&] { importar("0001", "x", flag); });
    }
    EXPECT_EQ(raised, c.message);
    // Several of the broken replies carry a valid "N" for this argument. The flag still being "S"
    // proves that final values are written only once the whole reply has been accepted.
    EXPECT_EQ(flag, QStringLiteral("S"));
    // After a dropped connection the client cannot know whether the service already did the work,
    // and sending the call again could run the import twice.
    EXPECT_EQ(server.requests(kImport).size(), sentBefore + 1) << "a failed call is sent once, never again";

    // The connection is still good for the next call.
    server.answerNext(kImport, Reply::errorRows({}).param(2, "N"));
    // The good reply changes the flag to "N", so the check below cannot pass on a call that did
    // nothing.
    EXPECT_NO_THROW(importar("0001", "x", flag));
    EXPECT_EQ(flag, QStringLiteral("N"));
  }
}

// The table of hostile answers: nesting, arrays and texts far past anything the protocol sends.
// Each one is refused or read within bounds; none brings the client down.
TEST_F(Call, HostileAnswersAreRefusedOrReadWithinBounds) {
  const QString callPrefix =
      QStringLiteral("Falha na comunicação com o servidor de aplicação %1: ").arg(endpoint(target.port));
  struct Case {
    const char* name;
    Reply reply;
    bool serverError;  // EServerError; else ESocketConnectionError
    QString message;
  };
  const json fieldsOfTwo =
      json::array({json{{"name", "A"}, {"type", "string"}}, json{{"name", "B"}, {"type", "string"}}});
  // The bound is 32 levels. The helper's 31 levels are refused and its 30 are read, so the answer
  // around them accounts for the other two. The case that is read fails later, on its id, which
  // shows that parsing finished. Messages from the service are cut to 3999 characters plus an
  // ellipsis, 4000 in all.
  const Case cases[] = {
      {"nested 100,000 levels (a 200 KB body)", Reply::http(200, deeplyNestedAnswer(100'000)), false,
       callPrefix + QStringLiteral("a resposta está fora do protocolo: a resposta passa de 32 níveis de aninhamento.")},
      {"nested one level past the bound", Reply::http(200, deeplyNestedAnswer(31)), false,
       callPrefix + QStringLiteral("a resposta está fora do protocolo: a resposta passa de 32 níveis de aninhamento.")},
      {"nested up to the bound: read, and refused for what it is", Reply::http(200, deeplyNestedAnswer(30)), false,
       callPrefix + QStringLiteral("a resposta está fora do protocolo: a resposta é de outra chamada.")},
      {"nested 200,000 levels in an error's data",
       Reply::http(200, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"x","data":)" +
                            std::string(200'000, '[') + std::string(200'000, ']') + "}}"),
       false,
       callPrefix + QStringLiteral("a resposta está fora do protocolo: a resposta passa de 32 níveis de aninhamento.")},
      {"a value of 100,000 numbers", Reply::value(json(std::vector<int>(100'000, 0))).param(2, "N"), false,
       callPrefix +
           QStringLiteral("a resposta está fora do protocolo: o valor devolvido não é um valor do protocolo.")},
      {"200,000 final values", Reply::errorRows({}).params(json(std::vector<std::nullptr_t>(200'000, nullptr))), false,
       callPrefix + QStringLiteral(
                        "a resposta está fora do protocolo: o resultado não traz um valor final para cada argumento.")},
      {"200,000 rows of the wrong width",
       Reply::value(
           json{{"dataset", {{"fields", fieldsOfTwo}, {"rows", json(std::vector<json>(200'000, json::array()))}}}})
           .param(2, "N"),
       false,
       callPrefix +
           QStringLiteral(
               "a resposta está fora do protocolo: uma linha da tabela de dados não tem uma célula por campo.")},
      {"a service failure of 1 MB of text: its beginning", Reply::error(-32000, std::string(1u << 20, 'x')), true,
       QString(3999, QLatin1Char('x')) + QStringLiteral("…")},
      {"a service failure of 1 MB of two-byte letters: whole letters",
       Reply::error(-32000,
                    [] {
                      std::string text;
                      // The letter takes two bytes in UTF-8, so 524,288 of them make 1,048,576
                      // bytes. The expected text still has 3999 letters, which shows that the cut
                      // counts characters and not bytes, and never splits a letter.
                      for (int i = 0; i < (1 << 19); ++i) text += "ç";
                      return text;
                    }()),
       true, QString(3999, QChar(0xE7)) + QStringLiteral("…")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.answerNext(kImport, c.reply);
    QString flag = QStringLiteral("S");
    const QString raised = c.serverError ? messageOf<EServerError>([&] { importar("0001", "x", flag); })
                                         : messageOf<ESocketConnectionError>([&] { importar("0001", "x", flag); });
    // Size first, then equality inside EXPECT_TRUE: EXPECT_EQ would print both texts in full, and
    // a message that was not cut would put a megabyte into the log. On failure only the first 300
    // characters are shown.
    EXPECT_EQ(raised.size(), c.message.size());
    EXPECT_TRUE(raised == c.message) << raised.left(300).toStdString();
    EXPECT_EQ(flag, QStringLiteral("S"));
    // The connection is still good for the next call.
    server.answerNext(kImport, Reply::errorRows({}).param(2, "N"));
    EXPECT_NO_THROW(importar("0001", "x", flag));
    EXPECT_EQ(flag, QStringLiteral("N"));
  }
}

TEST_F(Call, AServiceThatDoesNotAnswerInTimeEndsTheCall) {
  // Set after the connection is open, so the new limit has to apply to calls made on an existing
  // connection.
  net->SetTimeout(std::chrono::milliseconds(300));
  server.answerNext(kImport, Reply::errorRows({}).param(2, "N").after(std::chrono::seconds(20)));
  QString flag = QStringLiteral("S");
  // A steady clock, since an adjustment of the system time during the wait would spoil the
  // measurement.
  const auto started = std::chrono::steady_clock::now();
  const QString message = messageOf<ESocketConnectionError>([&] { importar("0001", "x", flag); });
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(message, QStringLiteral("Falha na comunicação com o servidor de aplicação %1: "
                                    "o servidor não respondeu em 300 ms.")
                         .arg(endpoint(target.port)));
  // The limit is 300 ms and the answer comes after 20 s. Ten seconds lies far from both, so a slow
  // machine still passes while a client that waits for the answer fails.
  EXPECT_LT(waited, std::chrono::seconds(10)) << "the call waited for the service instead of giving up";
  EXPECT_EQ(flag, QStringLiteral("S"));
  EXPECT_EQ(server.requests(kImport).size(), 1u) << "a call given up is not sent again";

  // The 300 ms limit is still in force, so this answer must arrive at once. It must also be taken
  // as the answer to this call, although the earlier one was left without its own.
  server.answerNext(kImport, Reply::errorRows({}).param(2, "N"));
  importar("0001", "x", flag);
  EXPECT_EQ(flag, QStringLiteral("N"));
  EXPECT_EQ(server.requests(kImport).size(), 2u);
}

// Each check builds a new TNetConnection, because what is tested is the time a connection starts
// with. The process setting and the environment variable are shared by the whole process, so the
// order of the steps matters.
TEST(TimeoutSetting, ComesFromTheProcessSettingsOrTheEnvironment) {
  // The variable may already be set where the tests run, which would make the first check fail.
  qunsetenv("SUP_SERVER_TIMEOUT");
  EXPECT_EQ(TNetConnection().Timeout(), TNetConnection::kDefaultTimeout);
  qputenv("SUP_SERVER_TIMEOUT", "7");
  EXPECT_EQ(TNetConnection().Timeout(), std::chrono::seconds(7));
  // A value that is not a number is ignored and the built-in default applies.
  qputenv("SUP_SERVER_TIMEOUT", "none");
  EXPECT_EQ(TNetConnection().Timeout(), TNetConnection::kDefaultTimeout);
  TNetConnection::SetDefaultTimeout(std::chrono::seconds(45));
  EXPECT_EQ(TNetConnection().Timeout(), std::chrono::seconds(45));
  // Zero withdraws the process setting and is not used as a limit of no time. The variable still
  // says "none", so the result is the built-in default. This also keeps the 45 seconds from
  // reaching later tests.
  TNetConnection::SetDefaultTimeout(std::chrono::seconds(0));
  EXPECT_EQ(TNetConnection().Timeout(), TNetConnection::kDefaultTimeout);
  qunsetenv("SUP_SERVER_TIMEOUT");
}

// Every byte of a Windows-1252 file, decoded to the character that keeps it, arrives at the
// server as that character and comes back unchanged.
TEST_F(Call, AllTwoHundredFiftySixByteValuesOfAQuotationTravelIntact) {
  // Characters for the bytes 0x80 to 0x9F, indexed by the byte minus 0x80: 0x80 gives entry 0, the
  // euro sign. Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined, and each of these
  // maps to the control character of the same number so that no byte is lost.
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString text;
  for (int byte = 0; byte < 256; ++byte) {
    // Outside that range Windows-1252 agrees with the first 256 Unicode characters, so the byte is
    // the character code: 0xE7 becomes "ç".
    text += (byte >= 0x80 && byte <= 0x9F) ? QChar(high[byte - 0x80]) : QChar(static_cast<char16_t>(byte));
  }
  text += QStringLiteral("\r\n");
  // One character for each of the 256 bytes plus the line end. Fewer would mean that a byte was
  // dropped while the text was built.
  ASSERT_EQ(text.size(), 258);

  QString flag = QStringLiteral("S");
  server.answerNext(kImport, Reply::errorRows({}));
  importar("0001", text, flag);
  const auto calls = server.requests(kImport);
  ASSERT_EQ(calls.size(), 1u);
  const std::string received = calls[0].params.at(1).get<std::string>();
  EXPECT_EQ(QString::fromStdString(received), text);
  // The 258 characters take 403 bytes in UTF-8. Comparing sizes as well guards against a text that
  // was cut short.
  EXPECT_EQ(received.size(), static_cast<std::size_t>(text.toUtf8().size()));
  // The text begins with a zero character, so any step that handled it as a C string would have
  // delivered an empty text.
  EXPECT_EQ(received[0], '\0');

  // And back: as the return value and as a by-reference argument.
  server.answerNext(kImport, Reply::value(received).param(1, received));
  // Starts with a text that the server does not send, so an argument left untouched cannot pass
  // for one that came back.
  QString sentBack = QStringLiteral("-");
  // Here the second argument is by reference, unlike in importar, to match the final value that
  // the reply sets at index 1.
  const TRemoteValue value = net->AppServer().Call("ImportarPedCol", {ByVal("0001"), ByRef(sentBack), ByRef(flag)});
  ASSERT_EQ(value.kind(), TRemoteValue::Kind::Text);
  EXPECT_EQ(value.text(), text);
  EXPECT_EQ(sentBack, text);
}
