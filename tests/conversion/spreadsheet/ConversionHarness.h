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
#include "tests/conversion/spreadsheet/SupplierSheet.h"
#include "tests/shell/ScreenHarness.h"
#include "tests/support/ClientContextGuard.h"
#include "tests/support/data/TestDatabase.h"
#include "tests/support/rpcserver/RpcServer.h"
#include "tests/support/workbook/XlsxFixture.h"

namespace conversion_test {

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
