#pragma once
// The conversion as the import run calls it: the screen module loaded the way the host
// loads it, opened through IniProc, the screen's GeraArq_Cot called on a workbook in a
// temporary folder, on a database of its own that holds the demo data (the supplier,
// payment forms, terms, products and brands of the worked example).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "platform/data/DBGeral.h"
#include "platform/data/ReadBatches.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/Messages.h"
#include "platform/workbook/WorkbookQuery.h"
#include "tests/shell/ScreenHarness.h"
#include "tests/support/ClientContextGuard.h"
#include "tests/support/data/TestDatabase.h"
#include "tests/support/rpcserver/RpcServer.h"
#include "tests/support/workbook/XlsxFixture.h"

namespace conversion_test {

using sup::test::xlsx::Cell;
using sup::test::xlsx::Date;

/// The columns of a supplier's workbook, in the order of the request for quotations.
inline const std::vector<std::string> kColumns = {
    "REGIAO",  "NOME_REGIAO", "VALIDADE_INI", "VALIDADE_FIN", "COMPRADOR", "NOME_COMPRADOR", "FORNECEDOR",
    "PRODUTO", "NOME_PROD",   "MARCA",        "NOME_MARCA",   "VRUN",      "OBS_FORNECEDOR"};

/// One data row by column name; a column it does not name is an empty cell.
using Values = std::map<std::string, Cell>;

/// The worked example: the header values on the first data row, two products, one note.
inline std::vector<Values> workedExample() {
  return {
      {{"REGIAO", "012"},
       {"NOME_REGIAO", "GRANDE SAO PAULO"},
       {"VALIDADE_INI", Date{2024, 3, 1}},
       {"VALIDADE_FIN", Date{2024, 3, 31}},
       {"COMPRADOR", "COMPRAS01"},
       {"NOME_COMPRADOR", "MARIA SOUZA"},
       {"FORNECEDOR", "J12345678000199"},
       {"PRODUTO", "X1001234"},
       {"NOME_PROD", "PARAFUSO SEXTAVADO 1/4"},
       {"MARCA", "12"},
       {"NOME_MARCA", "FIXAFORTE"},
       {"VRUN", 12.5},
       {"OBS_FORNECEDOR", "PRAZO DE ENTREGA 10 DIAS"}},
      {{"VALIDADE_INI", Date{2024, 3, 1}},
       {"VALIDADE_FIN", Date{2024, 3, 31}},
       {"PRODUTO", "X1001250"},
       {"NOME_PROD", "ARRUELA LISA 1/4"},
       {"MARCA", "12"},
       {"NOME_MARCA", "FIXAFORTE"},
       {"VRUN", 0.35}},
  };
}

/// A sheet of those columns (in that order) and rows; a row with no value is left empty.
inline sup::test::xlsx::Sheet supplierSheet(const std::vector<Values>& rows,
                                            const std::vector<std::string>& columns = kColumns,
                                            const std::string& name = "Sheet1") {
  sup::test::xlsx::Sheet sheet{name, {}};
  sup::test::xlsx::Row names;
  for (const std::string& c : columns) names.emplace_back(c);
  sheet.rows.push_back(names);
  for (const Values& values : rows) {
    sup::test::xlsx::Row row;
    for (const std::string& c : columns) {
      const auto found = values.find(c);
      row.push_back(found == values.end() ? Cell() : found->second);
    }
    sheet.rows.push_back(row);
  }
  return sheet;
}

/// The worked example's quotation file.
inline QByteArray golden() {
  QFile file(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/writer/golden/worked-example.cot"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString fixture(const char* name) {
  return QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/spreadsheet/data/") + QLatin1String(name);
}

class ConversionTest : public ::testing::Test {
 protected:
  explicit ConversionTest(sup::test::Engine engine = sup::test::Engine::SQLite) : db(engine) {}

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    context.useFormats(sup::FormatSettings::ptBR());
    // No application server: creating the screen finds none and goes on.
    context.useServer(sup::clientSettings().serverHost, sup::test::unusedPort());
    context.useDatabase(&db.module());
    module.IniProc();
    ASSERT_TRUE(module.boStCriado());
    sup::messageSink().clearShown();
  }

  void TearDown() override { module.closeScreen(); }

  QString path(const QString& name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

  /// Writes a supplier workbook (.xlsx container whatever the name) into the folder.
  QString workbook(const QString& name, const std::vector<Values>& rows,
                   const std::vector<std::string>& columns = kColumns, const std::string& sheet = "Sheet1") {
    const QString file = path(name);
    sup::test::xlsx::writeXlsx(file.toStdString(), {supplierSheet(rows, columns, sheet)});
    return file;
  }

  /// Copies a committed fixture into the folder under a name.
  QString copied(const char* fixtureName, const QString& name) {
    const QString file = path(name);
    EXPECT_TRUE(QFile::copy(fixture(fixtureName), file)) << fixtureName;
    return file;
  }

  /// GeraArq_Cot of the screen, as the import run and the headless front end call it.
  QString convert(const QString& workbookPath) { return module.screen()->GeraArq_Cot(workbookPath); }

  /// The texts of the message boxes shown since the test began (or last asked).
  QStringList shown() {
    QStringList texts;
    for (const sup::ShownMessage& m : sup::messageSink().shown()) texts.append(m.text);
    sup::messageSink().clearShown();
    return texts;
  }

  static QByteArray bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  /// The lines of a quotation file, without their CR LF.
  static QStringList lines(const QString& file) {
    QString text = sup::fromCp1252(bytes(file));
    if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
    return text.split(QStringLiteral("\r\n"));
  }

  /// The file names in the folder, in name order.
  QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

  sup::TWorkbookQuery* sheetQuery() const { return module.screen()->adqImportPlan; }
  QString msg(const char* key) const { return module.screen()->msgPadrao->Msg(QLatin1String(key)); }

  /// The error text of a workbook whose conversion failed with message.
  static QString errorText(const QString& workbookPath, const QString& message) {
    return workbookPath + QStringLiteral(", com erro: \"") + message + QStringLiteral("\".");
  }

  sup::test::TestDatabase db;
  QTemporaryDir dir;
  ScreenModule module;
  sup::test::ClientContextGuard context;
};

}  // namespace conversion_test
