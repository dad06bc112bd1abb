/*
 * Turns the command line, the environment and an optional INI file into one checked Settings
 * value, or throws SettingsError with a message meant for the person who starts the server. A
 * single table of keys drives the option parser, the help text, the lookup and the search for
 * mistyped file keys. A value is looked up on the command line first, then in the environment,
 * then in the file; a value that none of them gives falls back to a default. The environment comes
 * in as a map, so loading depends on the map passed to it and not on the process's own variables.
 * Findings that need not stop the start are collected as warnings in the result.
 */
#include "server/Settings.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>
#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/HttpServer.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace appserver {
namespace {

// One setting and its names in the three sources. The name is written with underscores, and the
// spellings for the command line and the environment are derived from it, while the INI key is
// given in full because it may differ: database_timeout is timeout in the group [database].
struct Key {
  const char* name;  // command line: --name with "-" for "_"; environment: SUP_APPSERVER_NAME
  // Empty for a setting that may come from the command line alone; the lookup then skips both the
  // environment and the file.
  const char* ini;   // group/key in the settings file
  const char* help;
};

// A new setting needs a row here and a lookup in loadSettings by the same name; a lookup without
// its row throws std::logic_error. The defaults and meanings in the help texts are plain words
// that no code reads, so a changed default has to be changed here as well.
const Key kKeys[] = {
    {"listen", "server/listen", "address to listen on (default 127.0.0.1)"},
    {"port", "server/port", "TCP port (default 8211; 0 takes any free port)"},
    {"workers", "server/workers", "worker threads and database connections (default: processors, at least 2)"},
    {"max_request_bytes", "server/max_request_bytes", "largest request body in bytes (default 16777216)"},
    {"backlog", "server/backlog", "listen backlog (default 128)"},
    {"max_connections", "server/max_connections", "open connections at most (default 256)"},
    {"idle_timeout", "server/idle_timeout", "seconds an idle connection is kept (default 30)"},
    {"header_timeout", "server/header_timeout", "seconds a request's headers may take to arrive (default 10)"},
    {"request_timeout", "server/request_timeout", "seconds a whole request may take to arrive (default 300)"},
    {"max_connections_per_address", "server/max_connections_per_address",
     "open connections of one client address at most (default 64)"},
    {"min_transfer_rate", "server/min_transfer_rate",
     "bytes a second a request must keep arriving at after its first 5 seconds, 0 for none (default 1024)"},
    {"body_budget_bytes", "server/body_budget_bytes",
     "request body bytes held at once; past it a request waits (default 67108864)"},
    {"answer_budget_bytes", "server/answer_budget_bytes",
     "bytes of the quotation map's answers held at once; past it an answer waits, and one larger "
     "than it is refused (default 268435456)"},
    {"shutdown_grace", "server/shutdown_grace", "seconds requests under way get to finish on stop (default 30)"},
    {"token_file", "server/token_file", "file holding the bearer token (or SUP_APPSERVER_TOKEN)"},
    {"tls_certificate", "server/tls_certificate", "PEM certificate file; with tls_key the server speaks HTTPS"},
    {"tls_key", "server/tls_key", "PEM private key file"},
    {"database", "database/location", "sqlite:FILE, FILE, postgresql://... or pg:CONNINFO (required)"},
    {"database_timeout", "database/timeout",
     "seconds a request may hold a database connection before it is cut, 0 for no limit (default 30)"},
    {"busy_timeout_ms", "database/busy_timeout_ms", "SQLite: milliseconds a writer waits for the lock (default 10000)"},
    {"trusted_proxies", "server/trusted_proxies",
     "balancers in front, addresses or networks (10.0.0.0/8) between commas: not limited as one client, "
     "their X-Forwarded-For logged"},
    {"metrics_without_token", "server/metrics_without_token",
     "yes: GET /metrics answers without the token (default no: with a token set, the scraper sends it)"},
    {"log_file", "server/log_file", "append the log to this file, reopened on SIGHUP (default: standard error)"},
    {"port_file", "", "write the bound port to this file once listening (command line only)"},
};

// Gives the command line spelling: max_request_bytes becomes max-request-bytes, without the
// leading dashes.
std::string optionName(const char* name) {
  std::string option(name);
  for (char& c : option)
    if (c == '_') c = '-';
  return option;
}

// Gives the variable's full name: tls_key becomes SUP_APPSERVER_TLS_KEY. The cast to unsigned char
// is needed because toupper is undefined for negative values.
std::string environmentName(const char* name) {
  std::string variable = "SUP_APPSERVER_";
  for (const char* c = name; *c; ++c) variable += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return variable;
}

// Reads in binary mode, so line ends arrive as they are in the file; the token reader strips a
// carriage return itself for that reason. An empty file gives an empty string and no error. The
// argument `what` only names the file's role in the message.
std::string readWholeFile(const std::string& path, const char* what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SettingsError(std::string("cannot read the ") + what + " file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Accepts decimal digits and nothing else, with both bounds included. from_chars skips no blanks
// and takes no plus sign, and for an unsigned type no minus sign either, so " 5", "+5" and "-1"
// are refused. "8k" stops before the end and is refused too, as are an empty text and a number too
// large for the type.
unsigned long long number(const std::string& key, const std::string& text, unsigned long long low,
                          unsigned long long high) {
  unsigned long long value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < low || value > high)
    throw SettingsError(key + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                        ", not \"" + text + "\"");
  return value;
}

// Upper and lower case are the same here, so "Yes" and "ON" both count as yes. Any other text, an
// empty one included, is an error and not a silent no.
bool yesOrNo(const std::string& key, const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "yes" || lower == "true" || lower == "on" || lower == "1") return true;
  if (lower == "no" || lower == "false" || lower == "off" || lower == "0") return false;
  throw SettingsError(key + " must be yes or no, not \"" + text + "\"");
}

// Whether a PostgreSQL location carries a password of its own (user:password@ or password=).
bool holdsPassword(const db::Target& target) {
  // An SQLite location has no password to look for, and its file name must not reach the
  // PostgreSQL parser.
  if (target.dialect != db::Dialect::Postgres) return false;
  char* error = nullptr;
  // Lets libpq take the location apart, so that the URL form and the keyword form are both
  // understood. The parser fills in no defaults, so a password from PGPASSWORD or a password file
  // does not count as part of the location. A location it cannot parse gives null and is reported
  // here as holding none.
  PQconninfoOption* options = PQconninfoParse(target.location.c_str(), &error);
  PQfreemem(error);
  if (!options) return false;
  bool found = false;
  // The array ends with an entry whose keyword is null. An option that was not given has a null
  // value, and an empty password counts as none.
  for (const PQconninfoOption* option = options; option->keyword; ++option)
    if (std::string_view(option->keyword) == "password" && option->val && *option->val) found = true;
  PQconninfoFree(options);
  return found;
}

// True when group or others have any permission bit at all, not just the read bit: mode 0640 gives
// true, 0600 gives false. A file that cannot be examined gives false, so no warning follows from
// it.
bool othersMayRead(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO));
}

}  // namespace

// Keeps the variables that start with SUP_, which covers both the SUP_APPSERVER_ names and
// SUP_DB_PASSWORD. An entry is split at its first equals sign, so a value may hold further ones,
// as a PostgreSQL connection string does.
Environment processEnvironment() {
  Environment environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    if (text.substr(0, 4) != "SUP_") continue;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return environment;
}

std::string settingsHelp() {
  std::string text =
      "sup-appserver: the application server with the quotation import service.\n\n"
      "  --settings FILE   settings file (INI; or SUP_APPSERVER_SETTINGS)\n"
      "  --check-config    read the settings, name what is wrong or unknown, print the values in force, exit\n";
  for (const Key& key : kKeys) {
    std::string option = "  --" + optionName(key.name) + " VALUE";
    // Pads the option to a column of 30 characters, or by one blank if it is longer. "  --port
    // VALUE" has 14 characters and is filled up to 30; the line for max-connections-per-address
    // has 37 and becomes 38, so its help text starts further right but never touches the option.
    option.resize(std::max<size_t>(option.size() + 1, 30), ' ');
    text += option + key.help + "\n";
  }
  text +=
      "\nEach setting can also be given as SUP_APPSERVER_<NAME> in the environment or in the settings\n"
      "file (groups [server] and [database]). Secrets: SUP_APPSERVER_TOKEN (or token_file) and\n"
      "SUP_DB_PASSWORD; they are never taken from the command line.\n";
  return text;
}

// Works in a fixed order: parse the arguments, open the settings file, then look up and check the
// values, since the lookup needs both the parser and the file. The first error ends the load with
// an exception, so a caller gets either a complete Settings or none. The options --help and
// --check-config are not registered here, so arguments that still hold them are refused as
// unknown.
Settings loadSettings(const QStringList& arguments, const Environment& environment) {
  QCommandLineParser parser;
  // With this mode a single dash works like two: -port is read as --port and not as a row of
  // one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOption(QCommandLineOption("settings", "settings file", "FILE"));
  for (const Key& key : kKeys)
    parser.addOption(QCommandLineOption(QString::fromStdString(optionName(key.name)), key.help, "VALUE"));
  QStringList withProgram = arguments;
  // The parser takes the first entry for the program's name and skips it; without this the first
  // real argument would be lost.
  withProgram.prepend("sup-appserver");
  // parse() reports a failure to the caller, where process() would print it and end the program.
  if (!parser.parse(withProgram)) throw SettingsError(parser.errorText().toStdString());
  if (!parser.positionalArguments().isEmpty())
    throw SettingsError("unexpected argument: " + parser.positionalArguments().first().toStdString());

  // A variable that is set but empty still counts as given. An empty SUP_APPSERVER_PORT therefore
  // hides the file's port and then fails as a number, and does not fall through to the default.
  auto fromEnvironment = [&](const std::string& variable) -> std::optional<std::string> {
    auto found = environment.find(variable);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };

  std::optional<QSettings> file;
  std::vector<std::string> unknownKeys;
  std::string settingsPath = parser.value("settings").toStdString();
  if (settingsPath.empty()) settingsPath = fromEnvironment("SUP_APPSERVER_SETTINGS").value_or("");
  if (!settingsPath.empty()) {
    // QSettings treats a missing file as an empty one, so without this check a mistyped path would
    // start the server on its defaults.
    if (!QFileInfo(QString::fromStdString(settingsPath)).isReadable())
      throw SettingsError("cannot read the settings file " + settingsPath);
    file.emplace(QString::fromStdString(settingsPath), QSettings::IniFormat);
    if (file->status() != QSettings::NoError) throw SettingsError("the settings file " + settingsPath + " is not INI");
  }

  // A key the file names that no setting reads is a typing error that would go unseen
  // (wokers = 8 would leave the workers at their default).
  if (file) {
    for (const QString& key : file->allKeys()) {
      bool known = false;
      // The test for an empty INI key passes over port_file, so a port_file entry in the settings
      // file is reported as unknown.
      for (const Key& setting : kKeys)
        if (*setting.ini && key == QString::fromLatin1(setting.ini)) known = true;
      if (!known) unknownKeys.push_back(key.toStdString());
    }
  }

  // The value of a key by precedence, or nothing when no source gives it.
  auto value = [&](const Key& key) -> std::optional<std::string> {
    // Asks isSet and not whether the text is empty, so an empty value on the command line still
    // overrides the other sources.
    const QString option = QString::fromStdString(optionName(key.name));
    if (parser.isSet(option)) return parser.value(option).toStdString();
    // Ends the search for port_file, which has no INI key and is taken from the command line
    // alone.
    if (*key.ini == 0) return std::nullopt;
    if (auto fromEnv = fromEnvironment(environmentName(key.name))) return fromEnv;
    if (file && file->contains(key.ini)) {
      // An unquoted value with commas reads as a list; give it back as it was written.
      const QVariant stored = file->value(key.ini);
      if (stored.typeId() == QMetaType::QStringList) return stored.toStringList().join(',').toStdString();
      return stored.toString().toStdString();
    }
    return std::nullopt;
  };
  // Returns a reference into the static table, so it stays valid after the call. Reaching the
  // throw means that a name in this source is misspelt, not that the user gave something wrong,
  // hence logic_error and not SettingsError.
  auto keyNamed = [](std::string_view name) -> const Key& {
    for (const Key& key : kKeys)
      if (name == key.name) return key;
    throw std::logic_error("no such setting");
  };
  auto text = [&](std::string_view name) { return value(keyNamed(name)); };
  // The bounds apply to a value that was given; the fallback is returned as it stands. Because the
  // upper bound is checked first, the narrowing casts at the calls below lose nothing: a port is
  // at most 65535 when it becomes a uint16_t.
  auto whole = [&](std::string_view name, unsigned long long low, unsigned long long high,
                   unsigned long long fallback) {
    auto given = text(name);
    return given ? number(std::string(name), *given, low, high) : fallback;
  };

  Settings settings;
  settings.unknownKeys = unknownKeys;
  for (const std::string& key : unknownKeys)
    settings.warnings.push_back("the settings file " + settingsPath + " names " + key +
                                ", which is no setting: it is ignored (see --help)");
  // The fallback here and in most lookups below is the value the fresh Settings object already
  // holds, so those defaults belong to the type and are not repeated here.
  settings.listen = text("listen").value_or(settings.listen);
  settings.port = static_cast<uint16_t>(whole("port", 0, 65535, settings.port));
  // hardware_concurrency() may return 0 when the number is unknown; the maximum turns that, and a
  // single processor, into 2.
  const unsigned processors = std::max(2u, std::thread::hardware_concurrency());
  settings.workers = static_cast<unsigned>(whole("workers", 1, 256, processors));
  settings.maxRequestBytes = whole("max_request_bytes", 1024, 1ull << 30, settings.maxRequestBytes);
  settings.backlog = static_cast<unsigned>(whole("backlog", 1, 65535, settings.backlog));
  settings.maxConnections = static_cast<unsigned>(whole("max_connections", 1, 65535, settings.maxConnections));
  settings.idleTimeoutSeconds = static_cast<unsigned>(whole("idle_timeout", 1, 86400, settings.idleTimeoutSeconds));
  settings.headerTimeoutSeconds =
      static_cast<unsigned>(whole("header_timeout", 1, 86400, settings.headerTimeoutSeconds));
  settings.requestTimeoutSeconds =
      static_cast<unsigned>(whole("request_timeout", 1, 86400, settings.requestTimeoutSeconds));
  settings.maxConnectionsPerAddress =
      static_cast<unsigned>(whole("max_connections_per_address", 1, 65535, settings.maxConnectionsPerAddress));
  settings.minTransferRate = static_cast<unsigned>(whole("min_transfer_rate", 0, 1u << 30, settings.minTransferRate));
  settings.bodyBudgetBytes = whole("body_budget_bytes", 1024, 1ull << 40, settings.bodyBudgetBytes);
  // The two limits are checked against each other once both are known, so that one body of the
  // largest allowed size fits the budget. With max_request_bytes at 100000000 and
  // body_budget_bytes at 67108864 the start is refused, and both have to be raised together.
  if (settings.bodyBudgetBytes < settings.maxRequestBytes)
    throw SettingsError("body_budget_bytes must be at least max_request_bytes");
  settings.answerBudgetBytes = whole("answer_budget_bytes", 1u << 20, 1ull << 40, settings.answerBudgetBytes);
  settings.shutdownGraceSeconds =
      static_cast<unsigned>(whole("shutdown_grace", 0, 3600, settings.shutdownGraceSeconds));
  if (auto open = text("metrics_without_token")) settings.metricsWithoutToken = yesOrNo("metrics_without_token", *open);
  settings.portFile = text("port_file").value_or("");
  settings.logFile = text("log_file").value_or("");
  if (auto proxies = text("trusted_proxies")) {
    std::string list = *proxies;
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(',', start);
      if (end == std::string::npos) end = list.size();
      std::string entry = list.substr(start, end - start);
      // An entry of nothing but blanks is emptied by this line, since npos erases to the end; the
      // next line then adds 1 to npos, which wraps to 0 and is valid on an empty string.
      entry.erase(0, entry.find_first_not_of(' '));
      entry.erase(entry.find_last_not_of(' ') + 1);
      if (!entry.empty()) {
        // The parsed range is used just as a test; the settings keep the entry's text.
        if (!AddressRange::parse(entry))
          throw SettingsError("trusted_proxies: \"" + entry + "\" is neither an IP address nor a network");
        settings.trustedProxies.push_back(entry);
      }
      start = end + 1;
    }
  }

  const std::string database = text("database").value_or("");
  if (database.empty())
    throw SettingsError("no database: give --database, SUP_APPSERVER_DATABASE or [database] location");
  // Replaces the whole target, so the busy timeout and the password have to be set after this line
  // or they would be lost.
  settings.database = db::parseTarget(database);
  // A password on the command line is there for every user of the machine to read (ps,
  // /proc): refused. In a settings file that others may read: a warning, as for the token.
  if (holdsPassword(settings.database)) {
    if (parser.isSet("database"))
      throw SettingsError(
          "the database location on the command line holds a password, which every user of this machine can "
          "read: give the password in SUP_DB_PASSWORD (or ~/.pgpass) and leave it out of --database");
    // The location is known not to come from the command line at this point; if the environment
    // does not give it either, it came from the settings file, and that file's permissions matter.
    if (!fromEnvironment(environmentName("database")) && othersMayRead(settingsPath))
      settings.warnings.push_back("the settings file " + settingsPath +
                                  " holds the database password and can be read by other users of this machine "
                                  "(chmod 600 it, or give the password in SUP_DB_PASSWORD)");
  }
  settings.database.busyTimeoutMs = static_cast<int>(whole("busy_timeout_ms", 0, 600000, 10000));
  settings.databaseTimeoutSeconds =
      static_cast<unsigned>(whole("database_timeout", 0, 86400, settings.databaseTimeoutSeconds));
  // Stays unset when the variable is missing, which is different from an empty password.
  settings.database.password = fromEnvironment("SUP_DB_PASSWORD");

  // Here the environment goes before the command line, unlike the other settings: with
  // SUP_APPSERVER_TOKEN set, --token-file is neither read nor checked. An empty path in token_file
  // means no token at all.
  if (auto token = fromEnvironment("SUP_APPSERVER_TOKEN")) {
    settings.token = *token;
  } else if (auto tokenFile = text("token_file"); tokenFile && !tokenFile->empty()) {
    // The first line is the token; whatever follows it is no part of it.
    std::string content = readWholeFile(*tokenFile, "token");
    // Without a line end find() gives npos and the whole content is kept. The carriage return of a
    // file with Windows line ends is removed next.
    content = content.substr(0, content.find('\n'));
    if (!content.empty() && content.back() == '\r') content.pop_back();
    settings.token = content;
    struct stat status {};
    if (::stat(tokenFile->c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)))
      settings.warnings.push_back("the token file " + *tokenFile +
                                  " can be read by other users of this machine (chmod 600 it)");
  }
  // A token source that turns out empty stops the start, so a blank token file is not mistaken for
  // running without a token.
  if (settings.token && settings.token->empty()) throw SettingsError("the service token is empty");
  if (settings.token) {
    for (char c : *settings.token)
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
        throw SettingsError("the service token holds a blank or a control character");
  }

  const std::string certificate = text("tls_certificate").value_or("");
  const std::string key = text("tls_key").value_or("");
  // True when exactly one of the two is given; both or neither pass.
  if (certificate.empty() != key.empty()) throw SettingsError("TLS needs both tls_certificate and tls_key");
  if (!certificate.empty()) {
    // The contents are read now, so an unreadable file stops the start; whether they are valid PEM
    // is not checked here.
    settings.tlsCertificatePem = readWholeFile(certificate, "TLS certificate");
    settings.tlsKeyPem = readWholeFile(key, "TLS key");
  }
  return settings;
}

// Lists the values in force as "name = value" lines under the names of the table, mostly in the
// form the settings accept. The token and the separate database password appear just as set or
// none, and the certificate and key as a state, so their contents stay out of the text.
std::string describeSettings(const Settings& settings) {
  std::string text;
  const auto line = [&text](const char* name, const std::string& value) {
    text += std::string(name) + " = " + value + "\n";
  };
  line("listen", settings.listen);
  line("port", std::to_string(settings.port));
  line("workers", std::to_string(settings.workers));
  line("max_request_bytes", std::to_string(settings.maxRequestBytes));
  line("backlog", std::to_string(settings.backlog));
  line("max_connections", std::to_string(settings.maxConnections));
  line("idle_timeout", std::to_string(settings.idleTimeoutSeconds));
  line("header_timeout", std::to_string(settings.headerTimeoutSeconds));
  line("request_timeout", std::to_string(settings.requestTimeoutSeconds));
  line("max_connections_per_address", std::to_string(settings.maxConnectionsPerAddress));
  line("min_transfer_rate", std::to_string(settings.minTransferRate));
  line("body_budget_bytes", std::to_string(settings.bodyBudgetBytes));
  line("answer_budget_bytes", std::to_string(settings.answerBudgetBytes));
  line("shutdown_grace", std::to_string(settings.shutdownGraceSeconds));
  std::string proxies;
  for (const std::string& proxy : settings.trustedProxies) proxies += (proxies.empty() ? "" : ",") + proxy;
  line("trusted_proxies", proxies.empty() ? "none" : proxies);
  line("token", settings.token ? "set" : "none");
  line("metrics_without_token", settings.metricsWithoutToken ? "yes" : "no");
  // Looking at the certificate is enough, because loadSettings accepts a certificate and a key
  // only together.
  line("tls", settings.tlsCertificatePem.empty() ? "off" : "on (certificate and key read)");
  line("log_file", settings.logFile.empty() ? "standard error" : settings.logFile);
  line("database", db::describe(settings.database));
  // Covers both places a password can come from here, SUP_DB_PASSWORD and the location itself. One
  // that libpq would find in ~/.pgpass is not seen and shows as none.
  line("database_password", settings.database.password || holdsPassword(settings.database) ? "set" : "none");
  line("database_timeout", std::to_string(settings.databaseTimeoutSeconds));
  line("busy_timeout_ms", std::to_string(settings.database.busyTimeoutMs));
  return text;
}

}  // namespace appserver
