/*
 * Reads the workstation's INI file into a ClientSettings and puts such a set in force for the
 * process. Loading starts from the struct's defaults and replaces them with the keys found,
 * without touching the settings in force. Applying hands the set to the registered applier, stores
 * it in the client context and then renews the regional formats. The accessors at the end read
 * that same context, so they follow each change at once.
 */
#include "platform/settings/ClientSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/settings/ClientContext.h"
#include "platform/settings/IniSnapshot.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/UserTexts.h"

namespace sup {
namespace {

ClientSettings& current() { return clientContext().settings; }

// The pointer lives in a function so that it is initialised on first use, which lets another part
// register its applier while the program is still loading. Null means that none is registered.
ServerSettingsApplier& serverSettingsApplier() {
  static ServerSettingsApplier applier = nullptr;
  return applier;
}

// The token, or why its file gave none.
void readToken(const QString& tokenFile, ClientSettings& s) {
  // A non-empty environment variable wins: the token file is then not looked at and cannot report
  // a problem.
  const QByteArray fromEnv = qgetenv("SUP_APPSERVER_TOKEN");
  if (!fromEnv.isEmpty()) {
    s.serverToken = QString::fromUtf8(fromEnv).trimmed();
    return;
  }
  if (tokenFile.isEmpty()) return;
  const QFileInfo info(tokenFile);
  if (!info.exists()) {
    s.serverTokenProblem = userText("servidor.tokenNaoExiste", {tokenFile});
    return;
  }
  QFile file(tokenFile);
  if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
    s.serverTokenProblem = userText("servidor.tokenNaoLido", {tokenFile});
    return;
  }
  // Trimmed because a text file often ends in a line break, which is no part of the token.
  s.serverToken = QString::fromUtf8(file.readAll()).trimmed();
}

}  // namespace

QString defaultSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/client.ini");
}

ClientSettings loadClientSettings(const QString& iniPath) {
  ClientSettings s;
  s.sourceFile = iniPath;
  // Must live as long as ini, which refers to the QSettings inside it.
  IniSnapshot snapshot(iniPath);
  QSettings& ini = snapshot.settings();

  ini.beginGroup(QStringLiteral("database"));
  // Passing the current field as the fallback keeps the struct's default for a missing key.
  // Trimming and lower-casing make " Postgres " read as "postgres".
  s.database.driver = ini.value(QStringLiteral("driver"), s.database.driver).toString().trimmed().toLower();
  s.database.path = ini.value(QStringLiteral("path"), s.database.path).toString();
  s.database.host = ini.value(QStringLiteral("host"), s.database.host).toString();
  s.database.port = ini.value(QStringLiteral("port"), s.database.port).toInt();
  s.database.name = ini.value(QStringLiteral("name"), s.database.name).toString();
  s.database.user = ini.value(QStringLiteral("user"), s.database.user).toString();
  ini.endGroup();

  ini.beginGroup(QStringLiteral("server"));
  s.serverHost = ini.value(QStringLiteral("host"), s.serverHost).toString();
  s.serverPort = ini.value(QStringLiteral("port"), s.serverPort).toInt();
  s.serverTimeoutSeconds = ini.value(QStringLiteral("timeout"), s.serverTimeoutSeconds).toInt();
  s.serverTls = ini.value(QStringLiteral("tls"), s.serverTls).toBool();
  s.serverCaFile = ini.value(QStringLiteral("caFile"), s.serverCaFile).toString();
  readToken(ini.value(QStringLiteral("tokenFile")).toString(), s);
  bool limitRead = false;
  // Zero, a negative number or a text that is no number leaves the default limit in place.
  const qulonglong limit = ini.value(QStringLiteral("max_request_bytes")).toULongLong(&limitRead);
  if (limitRead && limit > 0) s.maxRequestBytes = limit;
  ini.endGroup();

  // The full "session/branch" key works only outside a group; an open group would be put in front
  // of it.
  s.branch = ini.value(QStringLiteral("session/branch"), s.branch).toString();

  ini.beginGroup(QStringLiteral("regional"));
  // Only the keys present are collected, and they are not checked here: a bad one shows up in
  // applyClientSettings.
  for (const QString& key : ini.childKeys()) {
    // An unquoted comma makes QSettings read a list: "decimal=," is the list of two empty
    // texts, which is the comma the user wrote.
    const QVariant value = ini.value(key);
    s.regional.insert(key,
                      value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString());
  }
  ini.endGroup();

  s.xlsxDownloadUrl = ini.value(QStringLiteral("messages/xlsxDownloadUrl"), s.xlsxDownloadUrl).toString();
  s.modulesFolder = ini.value(QStringLiteral("host/modules"), s.modulesFolder).toString();
  s.correctionsFolder = ini.value(QStringLiteral("check/corrections"), s.correctionsFolder).toString();
  s.journalPath = ini.value(QStringLiteral("journal/path"), s.journalPath).toString();
  {
    bool read = false;
    const int minimum = ini.value(QStringLiteral("requests/minimumQuotations")).toInt(&read);
    // Accepts 1 to 99: "5" is taken, while "0", "100" or "abc" keeps the default of 3.
    if (read && minimum >= 1 && minimum <= 99) s.minimumQuotations = minimum;
  }
  ini.beginGroup(QStringLiteral("mail"));
  s.mail.server = ini.value(QStringLiteral("server"), s.mail.server).toString().trimmed();
  s.mail.port = ini.value(QStringLiteral("port"), s.mail.port).toInt();
  s.mail.security = ini.value(QStringLiteral("security"), s.mail.security).toString().trimmed().toLower();
  s.mail.user = ini.value(QStringLiteral("user"), s.mail.user).toString().trimmed();
  s.mail.fromAddress = ini.value(QStringLiteral("from"), s.mail.fromAddress).toString().trimmed();
  s.mail.fromName = ini.value(QStringLiteral("fromName"), s.mail.fromName).toString().trimmed();
  s.mail.caFile = ini.value(QStringLiteral("caFile"), s.mail.caFile).toString();
  s.mail.timeoutSeconds = ini.value(QStringLiteral("timeout"), s.mail.timeoutSeconds).toInt();
  ini.endGroup();
  return s;
}

// Refers to the live settings, so a reference held across setClientSettings shows the new values;
// copy it to keep the old ones.
const ClientSettings& clientSettings() { return current(); }

void setClientSettings(ClientSettings settings) { current() = std::move(settings); }

void applyClientSettings(ClientSettings settings) {
  // Copied first, since the settings are moved away before the overrides are used.
  const QMap<QString, QString> overrides = settings.regional;
  // Runs before the move, while the settings are still whole; if it throws, the earlier settings
  // stay in force.
  if (const ServerSettingsApplier applier = serverSettingsApplier()) applier(settings);
  setClientSettings(std::move(settings));
  const FormatSettings workstation = FormatSettings::workstation();
  // Set before the overrides are tried: if overridden() throws on a bad one, the system locale's
  // formats are in force rather than those of the earlier settings.
  setFormatSettings(workstation);
  setFormatSettings(workstation.overridden(overrides));
}

void setServerSettingsApplier(ServerSettingsApplier applier) { serverSettingsApplier() = applier; }

QString WebURL() { return current().serverHost; }

int WebPort() { return current().serverPort; }

QString FiliProc() { return current().branch; }

}  // namespace sup
