#pragma once
// The workstation's settings, shared by the desktop host and the headless front end:
// one INI file in the user's configuration folder (or the file given on the command line).
//
//   [database]  driver=sqlite|postgres, path=<SQLite file>, host=, port=, name=, user=
//               (the password comes from the environment variable SUP_DB_PASSWORD only)
//   [server]    host=127.0.0.1, port=8211, timeout=<seconds>, tokenFile=<file>,
//               tls=false|true, caFile=<PEM file of the authorities; empty: the system's>,
//               max_request_bytes=<largest quotation file sent, the server's request limit>
//               (or the token in the environment variable SUP_APPSERVER_TOKEN)
//   [session]   branch=<code of the branch the user works for>
//   [regional]  decimal=, thousands=, dateSeparator=, dateOrder=DMY|MDY|YMD, shortDateFormat=
//               (overrides of the system locale; see FormatSettings::overridden)
//   [messages]  xlsxDownloadUrl=<address of the spreadsheet driver's download page>
//   [host]      modules=<folder the host loads screen modules from>
//   [check]     corrections=<sub-folder for the annotated copies of checked workbooks>
//   [mail]      server=, port=587, security=starttls|tls, user=, from=, fromName=, caFile=,
//               timeout=<seconds> (the password comes from SUP_MAIL_PASSWORD only)
//   [requests]  minimumQuotations=3 (the quotations a line of a request needs)

#include <QMap>
#include <QString>
#include <cstdint>

#include "platform/core/RequestLimit.h"

namespace sup {

struct DatabaseSettings {
  QString driver = QStringLiteral("sqlite");  ///< "sqlite" or "postgres"
  QString path;                               ///< SQLite file; empty: the user's demo database
  QString host = QStringLiteral("127.0.0.1");
  int port = 5432;
  QString name = QStringLiteral("compras");
  QString user = QStringLiteral("compras");
};

/// The SMTP server the requests for quotations are e-mailed through.
struct MailSettings {
  QString server;  ///< empty: no e-mail
  int port = 587;
  QString security = QStringLiteral("starttls");  ///< "starttls" or "tls"; never in the clear
  QString user;                                   ///< the login; the password is SUP_MAIL_PASSWORD
  QString fromAddress;                            ///< the buyer's address: sender and contact
  QString fromName;
  QString caFile;  ///< the authorities of the server's certificate; empty: the system's
  int timeoutSeconds = 60;
};

struct ClientSettings {
  DatabaseSettings database;
  QString serverHost = QStringLiteral("127.0.0.1");
  int serverPort = 8211;
  int serverTimeoutSeconds = 120;
  bool serverTls = false;  ///< HTTPS; the certificate and the host name are always verified
  QString serverCaFile;    ///< the authorities for HTTPS; empty: the system's
  QString serverToken;     ///< never logged or shown
  /// Why the token file named by [server] tokenFile gave no token (missing, unreadable), as a
  /// clause naming its path; empty when it was read or none is named.
  QString serverTokenProblem;
  /// The application server's request limit: a quotation file longer than this is not sent.
  std::uint64_t maxRequestBytes = kDefaultMaxRequestBytes;
  QString branch = QStringLiteral("0002");
  QMap<QString, QString> regional;  ///< overrides of the system locale's formats
  QString xlsxDownloadUrl = QStringLiteral("https://www.microsoft.com/download/details.aspx?id=13255");
  QString modulesFolder;  ///< empty: the modules folder next to the program
  /// Sub-folder of a checked folder that takes the annotated copies of workbooks with problems.
  QString correctionsFolder = QStringLiteral("correcoes");
  QString journalPath;  ///< the journal of imports; empty: importacoes.jsonl in the data folder
  QString sourceFile;   ///< the INI file these settings came from, if any
  MailSettings mail;
  /// [requests] minimumQuotations: the quotations a line of a request needs.
  int minimumQuotations = 3;
};

/// The INI file of the user's configuration folder.
QString defaultSettingsPath();

/// Reads settings from an INI file; a missing file gives the defaults. The token is taken
/// from SUP_APPSERVER_TOKEN, else from the file named by [server] tokenFile (a file that
/// cannot be read leaves the token empty and says why in serverTokenProblem).
ClientSettings loadClientSettings(const QString& iniPath);

/// The settings in force for this process, kept by the client context (the host sets them
/// at start).
const ClientSettings& clientSettings();
void setClientSettings(ClientSettings settings);

/// Makes settings the ones in force, with the regional formats of the system locale and the
/// settings' overrides. Throws EConvertError for a bad regional override (the settings are
/// then in force with the locale's formats).
void applyClientSettings(ClientSettings settings);

/// What applyClientSettings hands the settings of the application server to (its token, TLS
/// and time allowed): the connection to the server, in the part of the shared client library
/// that holds it, sets this when it loads. A process without that part has no server to call.
using ServerSettingsApplier = void (*)(const ClientSettings& settings);
void setServerSettingsApplier(ServerSettingsApplier applier);

/// Host name of the application server.
QString WebURL();
/// Port of the application server.
int WebPort();
/// Code of the branch the user works for.
QString FiliProc();

}  // namespace sup
