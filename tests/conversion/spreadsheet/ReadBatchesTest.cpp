// The conversion's look-ups run in short read transactions on SQLite: the application
// server, which writes to the same file, must find it free whenever a message box waits
// for the user, and once the conversion has ended.
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "ConversionHarness.h"

namespace conversion_test {
namespace {

/// A writer on a connection of its own that does not wait for a lock.
bool writerGetsIn(const QString& databasePath) {
  const QString name = QStringLiteral("sup.test.writer.") + QUuid::createUuid().toString(QUuid::Id128);
  bool written = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(databasePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (db.open()) {
      QSqlQuery query(db);
      written =
          query.exec(QStringLiteral("UPDATE FORNECEDOR SET NMRAZSOCFORN = NMRAZSOCFORN WHERE CDFORNECED = '000123'"));
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return written;
}

/// Records each message and whether a writer got in while it was shown.
class WriterProbeSink final : public sup::MessageSink {
 public:
  explicit WriterProbeSink(QString path) : path_(std::move(path)) {}
  sup::TMsgDlgBtn show(sup::TMsgDlgType type, const QString& text, sup::TMsgDlgButtons) override {
    writerGotIn.push_back(writerGetsIn(path_));
    record(type, text);
    return sup::mbOK;
  }
  std::vector<bool> writerGotIn;

 private:
  QString path_;
};

TEST_F(ConversionTest, WritersAreNeverKeptOutByTheLookUps) {
  auto probe = std::make_unique<WriterProbeSink>(db.settings().path);
  WriterProbeSink& sink = *probe;
  sup::setMessageSink(std::move(probe));

  // Enough product rows for several read transactions, and a failure at the last one.
  struct Case {
    const char* what;
    const char* lastProduct;
    bool converts;
  } cases[] = {
      {"a product not registered on the last row", "X9999999", false},
      {"every product registered", "X1001234", true},
  };
  for (const Case& c : cases) {
    std::vector<Values> rows = workedExample();
    for (int i = 0; i < 3 * sup::ReadBatches::kLookUpsPerBatch; ++i) rows.push_back(rows[1]);
    rows.back()["PRODUTO"] = c.lastProduct;
    const QString book = workbook(QStringLiteral("cot01.xlsx"), rows);
    sink.writerGotIn.clear();
    const QString result = convert(book);
    EXPECT_EQ(result == path(QStringLiteral("cot01.Cot")), c.converts) << c.what << ": " << result.toStdString();
    EXPECT_EQ(sink.writerGotIn, c.converts ? std::vector<bool>() : std::vector<bool>{true})
        << c.what << ": the message box is shown with no read transaction open";
    EXPECT_TRUE(writerGetsIn(db.settings().path)) << c.what << ": the conversion leaves the database free";
    QFile::remove(path(QStringLiteral("cot01.Cot")));
  }
  sup::setMessageSink(std::make_unique<sup::HeadlessMessageSink>(false));
}

}  // namespace
}  // namespace conversion_test
