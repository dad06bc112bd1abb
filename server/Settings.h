#pragma once
// The application server's settings. Each one can be given in the settings file (INI),
// on the command line or in the environment; the command line wins over the
// environment, which wins over the file, which wins over the default. Secrets (the
// service token, the database password) come only from the environment or from a file
// of their own, never from the command line, and are never written anywhere.

#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/RequestLimit.h"
#include "server/Database.h"

namespace appserver {

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Settings {
  std::string listen = "127.0.0.1";
  uint16_t port = 8211;
  unsigned workers = 0;  // 0 until loaded: the number of processors, at least 2
  size_t maxRequestBytes = sup::kDefaultMaxRequestBytes;
  unsigned backlog = 128;
  unsigned maxConnections = 256;
  unsigned idleTimeoutSeconds = 30;
  unsigned headerTimeoutSeconds = 10;
  unsigned requestTimeoutSeconds = 300;
  unsigned maxConnectionsPerAddress = 64;
  unsigned minTransferRate = 1024;  // bytes a second a request must keep arriving at; 0: none
  size_t bodyBudgetBytes = 64u << 20;
  size_t answerBudgetBytes = 256u << 20;  // bytes of large answers (the map's) held at once
  unsigned shutdownGraceSeconds = 30;
  unsigned databaseTimeoutSeconds = 30;  // a request's hold of a database connection at most; 0: none
  db::Target database;
  std::optional<std::string> token;
  std::string tlsCertificatePem;
  std::string tlsKeyPem;
  std::string logFile;                      // empty: standard error
  std::vector<std::string> trustedProxies;  // addresses or networks of balancers in front
  bool metricsWithoutToken = false;         // GET /metrics answers without the token
  std::string portFile;                     // written with the bound port once the server listens
  std::vector<std::string> warnings;        // for the log at start: settings that work but are unsafe
  std::vector<std::string> unknownKeys;     // group/key of the settings file that no setting reads
};

using Environment = std::map<std::string, std::string>;

/// The process environment as a map (only the SUP_ variables are kept).
Environment processEnvironment();

/// Reads the settings from the arguments (without the program name), the environment
/// and the settings file that `--settings` or SUP_APPSERVER_SETTINGS names. Throws
/// SettingsError with a message for the operator on anything it cannot use.
Settings loadSettings(const QStringList& arguments, const Environment& environment);

/// The text printed by --help.
std::string settingsHelp();

/// The settings in force as --check-config prints them, one "name = value" a line; secrets
/// only as "set" or "none".
std::string describeSettings(const Settings& settings);

}  // namespace appserver
