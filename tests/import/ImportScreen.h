#pragma once
// The import screen as the host loads it, on a real SQLite database with the demo data and a
// scripted import service on 127.0.0.1, with a folder of real files to import from. Tests
// select entries of the file list and press the Import button, as a buyer does.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/DBGeral.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/DirectoryListBox.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/MessageSink.h"
#include "tests/shell/ScreenHarness.h"
#include "tests/support/ClientContextGuard.h"
#include "tests/support/data/TestDatabase.h"
#include "tests/support/rpcserver/RecordedRequest.h"
#include "tests/support/rpcserver/RpcServer.h"

// QString and QStringList in test messages as their text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace importtest {

using sup::test::Reply;

inline const std::string kImportar = "Sup03300.rdmImportPedCol.ImportarPedCol";

inline std::string str(const QString& s) { return s.toStdString(); }

struct Handled {
  QString message;
  bool silent;
};

/// What the screen showed at one moment.
struct Snapshot {
  int height = 0;
  int groupHeight = 0;
  bool lblImpVisible = false;
  bool lblArquivoVisible = false;
  QString lblArquivo;
  int progress = -1;
  bool busy = false;
};

class ImportScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    context_.useServer(QStringLiteral("127.0.0.1"), server.port());
    context_.useBranch(QStringLiteral("0002"));
    context_.changeSettings([this](sup::ClientSettings& settings) { settings.journalPath = journalPath(); });
    database_ = std::make_unique<sup::test::TestDatabase>(engine());
    context_.useDatabase(&database_->module());
    server.answerAlways(kImportar, Reply::errorRows({}));
    handledConnection_ = QObject::connect(sup::Application(), &sup::TApplication::exceptionHandled,
                                          [this](const QString& message, bool silent) {
                                            handled.push_back({message, silent});
                                          });
    module.IniProc();
    module.settle();
    ASSERT_TRUE(module.boStCriado());
    screen = module.screen();
    folders = module.screen()->drlDiretorio;
    files = module.screen()->flbArquivo;
    lstErro = module.screen()->lstErro;
    lblImp = module.screen()->lblImp;
    lblArquivo = module.screen()->lblArquivo;
    prgStatus = module.screen()->prgStatus;
    grbDadosRel = module.screen()->grbDadosRel;
    sbtConfirma = module.screen()->sbtConfirma;
    showFolder(folder.path());
    sup::messageSink().clearShown();
  }

  void TearDown() override {
    module.closeScreen();
    QObject::disconnect(handledConnection_);
    context_.useDatabase(nullptr);
    database_.reset();
  }

  /// The journal of the test's runs, outside the folder of files.
  QString journalPath() const { return journalFolder_.filePath(QStringLiteral("importacoes.jsonl")); }

  void useBranch(const QString& branch) { context_.useBranch(branch); }

  /// Writes a file into the folder (or a path under it) and gives its full path.
  QString write(const QString& name, const QByteArray& bytes = "LINHA\r\n") {
    const QString path = QDir(folder.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << str(path);
    file.write(bytes);
    return path;
  }
  QString pathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }
  static QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  bool exists(const QString& name) const { return QFile::exists(pathOf(name)); }

  /// Points the folder list (and with it the file list) at a folder and reads it.
  void showFolder(const QString& path) {
    ASSERT_TRUE(folders->setDirectory(path)) << str(path);
    files->Update();
  }

  QStringList entries() const {
    QStringList names;
    for (int i = 0; i < files->Count(); ++i) names << files->Items(i);
    return names;
  }

  /// Reads the folder again and selects the named entries (all of them when none is named).
  void select(const QStringList& names = {}) {
    files->Update();
    for (int i = 0; i < files->Count(); ++i) files->setSelected(i, names.isEmpty() || names.contains(files->Items(i)));
    ASSERT_EQ(files->SelCount(), names.isEmpty() ? files->Count() : names.size()) << str(entries().join(' '));
  }

  /// Presses the Import button, as a click does (through the event guard).
  void press() {
    sbtConfirma->click();
    module.settle();
  }

  QStringList errorLines() const {
    QStringList lines;
    for (int i = 0; i < lstErro->count(); ++i) lines << lstErro->item(i)->text();
    return lines;
  }

  static QStringList shownTexts() {
    QStringList texts;
    for (const sup::ShownMessage& m : sup::messageSink().shown()) texts << m.text;
    return texts;
  }
  static std::vector<sup::TMsgDlgType> shownKinds() {
    std::vector<sup::TMsgDlgType> kinds;
    for (const sup::ShownMessage& m : sup::messageSink().shown()) kinds.push_back(m.type);
    return kinds;
  }

  Snapshot snapshot() const {
    return {screen->height(),
            grbDadosRel->height(),
            lblImp->isVisible(),
            lblArquivo->isVisible(),
            lblArquivo->text(),
            prgStatus->value(),
            sup::activeBusyIndicator() != nullptr};
  }

  /// Runs probe on the screen's thread while the screen waits for the service: the next call
  /// is answered once probe has run (60 s bound a hang). What the screen had posted before
  /// (its layout and repaint) is handled first, so that probe sees the screen as it shows.
  void whileTheServiceWorks(Reply reply, std::function<void()> probe) {
    auto ran = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = ran->get_future().share();
    server.answerNext(kImportar, std::move(reply.whenReceived([probe = std::move(probe), ran, done] {
                        QMetaObject::invokeMethod(
                            QCoreApplication::instance(),
                            [probe, ran] {
                              QCoreApplication::sendPostedEvents();
                              probe();
                              ran->set_value();
                            },
                            Qt::QueuedConnection);
                        done.wait_for(std::chrono::seconds(60));
                      })));
  }

  /// The texts sent for one argument, call by call.
  std::vector<std::string> sent(std::size_t argument) const {
    std::vector<std::string> values;
    for (const auto& request : server.requests(kImportar))
      values.push_back(request.params.at(argument).get<std::string>());
    return values;
  }

  void expectIdle(const std::string& when) const {
    EXPECT_EQ(screen->height(), 310) << when;
    EXPECT_EQ(grbDadosRel->height(), 281) << when;
    EXPECT_FALSE(lblImp->isVisible()) << when;
    EXPECT_FALSE(lblArquivo->isVisible()) << when;
    EXPECT_EQ(sup::activeBusyIndicator(), nullptr) << when;
  }

  /// The screen's report of its last run.
  QJsonObject report() const {
    QString json;
    EXPECT_TRUE(QMetaObject::invokeMethod(screen, "runReportJson", Qt::DirectConnection, Q_RETURN_ARG(QString, json)));
    return QJsonDocument::fromJson(json.toUtf8()).object();
  }
  /// "name=outcome" for every file of a report.
  static QStringList outcomes(const QJsonObject& report) {
    QStringList list;
    for (const QJsonValue& f : report["files"].toArray()) list << f["file"].toString() + "=" + f["outcome"].toString();
    return list;
  }

  /// The error line of a problem of the file at path.
  static QString line(const QString& path, const QString& message) {
    return path + QStringLiteral(", com erro: \"") + message + QStringLiteral("\".");
  }

  static inline const QString kSuccess = QStringLiteral("A importação foi realizada com sucesso.");
  static inline const QString kNothingSelected = QStringLiteral("Não há arquivo de importação informado.");

  /// The database engine of the test; SQLite unless a suite says otherwise.
  virtual sup::test::Engine engine() const { return sup::test::Engine::SQLite; }
  sup::test::TestDatabase& db() const { return *database_; }

  sup::test::RpcServer server;
  QTemporaryDir folder;
  ScreenModule module;
  std::vector<Handled> handled;

  sup::TfrmRotiGeral* screen = nullptr;
  sup::TDirectoryListBox* folders = nullptr;
  sup::TFileListBox* files = nullptr;
  QListWidget* lstErro = nullptr;
  QLabel* lblImp = nullptr;
  QLabel* lblArquivo = nullptr;
  QProgressBar* prgStatus = nullptr;
  QGroupBox* grbDadosRel = nullptr;
  QToolButton* sbtConfirma = nullptr;

 protected:
  /// Put back after the test: settings, formats, data module, recorded messages.
  sup::test::ClientContextGuard context_;

 private:
  QTemporaryDir journalFolder_;
  std::unique_ptr<sup::test::TestDatabase> database_;
  QMetaObject::Connection handledConnection_;
};

}  // namespace importtest
