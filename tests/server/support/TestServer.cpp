/*
 * Gives the server's tests a real database, a running server and clients to talk to it. A
 * TestDatabase makes its own SQLite file or PostgreSQL database, and its location reaches the
 * server through testSettings() or a command line. The server is asked for port 0, so the port in
 * use has to be read back before a client can connect. RpcClient then sends JSON-RPC over libcurl,
 * while rawExchange() writes bytes to a plain socket. Servers stop and folders vanish in
 * destructors, so a database object has to outlive the server using it.
 */
#include "tests/server/support/TestServer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <simdjson.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QUuid>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "server/PacketWriter.h"
#include "server/Schema.h"
#include "tests/support/postgres/PgTestServer.h"

// POSIX leaves the declaration of this variable to the program; ServerProcess copies it for its
// child.
extern char** environ;

namespace appserver::test {

const char* engineName(Engine engine) { return engine == Engine::Sqlite ? "SQLite" : "PostgreSQL"; }

TempFolder::TempFolder() {
  std::random_device random;
  // The process id keeps test processes running at once apart, the random number several folders
  // of one process.
  path_ = std::filesystem::temp_directory_path() /
          ("sup-appserver-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error_code a failed removal is passed over instead of throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

std::string postgresConnection(const std::string& database) {
  return sup::test::PgTestServer::connectionString(QString::fromStdString(database)).toStdString();
}

std::string newPostgresDatabase() {
  // Id128 writes the UUID as bare hex digits, so the name is srv_ and 16 of them and needs no
  // quoting in SQL.
  const std::string name = "srv_" + QUuid::createUuid().toString(QUuid::Id128).left(16).toStdString();
  // A new database is created from a connection to one that exists already, here postgres.
  auto admin = db::connectPostgres(postgresConnection("postgres"), std::nullopt);
  admin->script("CREATE DATABASE " + name);
  return name;
}

// Inserts by position, with one placeholder for each cell: three cells give "?, ?, ?". No columns
// are named, so the cells must follow the table's column order. The text <null> stands for a NULL.
void insertRows(db::Connection& c, const std::string& table, const std::vector<std::vector<std::string>>& rows) {
  for (const auto& row : rows) {
    std::string marks;
    std::vector<db::Value> params;
    for (const std::string& value : row) {
      marks += marks.empty() ? "?" : ", ?";
      params.emplace_back(value == "<null>" ? db::Value() : db::Value(value));
    }
    c.query("INSERT INTO " + table + " VALUES (" + marks + ")", params);
  }
}

}  // namespace

TestDatabase::TestDatabase(Engine engine, int generatedProducts, bool withSchema) : engine_(engine) {
  if (engine == Engine::Sqlite) {
    const std::string file = (folder_.path() / "compras.db").string();
    sqlite3Create(file);
    location_ = "sqlite:" + file;
  } else {
    location_ = "pg:" + postgresConnection(newPostgresDatabase());
  }
  // Without the schema the register is left out too, since its tables don't exist.
  if (!withSchema) return;
  auto c = connect();
  schema::create(*c);
  loadRegister(generatedProducts);
}

void TestDatabase::sqlite3Create(const std::string& file) {
  // Opening read-write needs the file: create it empty.
  std::ofstream(file, std::ios::binary);
}

void TestDatabase::loadRegister(int generatedProducts) const {
  auto c = connect();
  db::Transaction transaction(*c);
  insertRows(*c, "FILIAL", {{"0001", "CENTRAL DE COMPRAS", "<null>"}, {"0002", "LOJA CENTRO", "0001"}});
  insertRows(*c, "REGIAO", {{"012", "GRANDE SAO PAULO"}, {"013", "CAMPINAS"}, {"014", "SANTOS"}});
  insertRows(*c, "OPERADOR", {{"COMPRAS01", "MARIA SOUZA"}});
  insertRows(*c, "FORMPGTO", {{"01", "BOLETO"}, {"02", "DEPOSITO BANCARIO"}});
  c->query(
      "INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NMFANTFORN, NRINSJURFORN, IDTPFRETFORN, "
      "IDTPFORPGTFO, CDFORMPGTO) VALUES (?, ?, ?, ?, 'C', 'V', '01')",
      {"000123", "FORNECEDORA EXEMPLO LTDA", "EXEMPLO", "12345678000199"});
  c->query(
      "INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NMFANTFORN, NRINSJURFORN, IDTPFRETFORN, "
      "IDTPFORPGTFO, CDFORMPGTO) VALUES (?, ?, ?, ?, 'F', 'A', '02')",
      {"000124", "OUTRA FORNECEDORA SA", "OUTRA", "98765432000110"});
  // Suppliers, regions and products come before the rows that pair them, so that a paired row
  // finds both its sides.
  insertRows(*c, "REGIAOFORN", {{"000123", "012"}, {"000123", "013"}, {"000124", "012"}});
  insertRows(*c, "PRODUTO",
             {{"1001234", "PARAFUSO SEXTAVADO 1/4"}, {"1001250", "ARRUELA LISA 1/4"}, {"1001300", "PORCA 1/4"}});
  insertRows(*c, "MARCA", {{"00012", "FIXAFORTE"}, {"00013", "OUTRA MARCA"}});
  insertRows(*c, "PRODFORN", {{"000123", "1001234"}, {"000123", "1001250"}});
  insertRows(*c, "PRODMARCA", {{"1001234", "00012"}, {"1001250", "00012"}, {"1001300", "00012"}});
  // The recursion's first row exists whatever the limit, so without this test a count of 0 would
  // still add P0000001.
  if (generatedProducts > 0) {
    // One statement per table whatever the count; the same SQL on both engines.
    const std::string numbers = "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
                                std::to_string(generatedProducts) + ") ";
    // Adding 10000000 pads with zeros: for I = 42 the text 10000042, read from its second
    // character, gives P0000042. Codes stay distinct up to I = 9999999; 10000001 would give
    // P0000001 again.
    const std::string code = "'P' || substr(CAST(10000000 + I AS VARCHAR(9)), 2)";
    c->query(numbers + "INSERT INTO PRODUTO SELECT " + code + ", 'PRODUTO GERADO' FROM N");
    c->query(numbers + "INSERT INTO PRODFORN SELECT '000123', " + code + " FROM N");
    c->query(numbers + "INSERT INTO PRODMARCA SELECT " + code + ", '00012' FROM N");
  }
  transaction.commit();
  // Statistics for the planner, as a database in use has them.
  c->script("ANALYZE");
}

std::unique_ptr<db::Connection> TestDatabase::connect() const { return db::connect(db::parseTarget(location_)); }

// Uses a connection of its own, so it sees committed data. No row or a NULL cell gives 0, which a
// caller can't tell from a stored 0; text that doesn't begin with a number makes std::stol throw.
long TestDatabase::number(const std::string& sql, const std::vector<db::Value>& params) const {
  auto c = connect();
  db::Rows rows = c->query(sql, params);
  if (rows.empty() || rows[0].empty() || !rows[0][0]) return 0;
  return std::stol(*rows[0][0]);
}

// Adds up orphaned rows and wrong item counts, so 0 means that all is consistent. A COTACAOFORN
// row deleted while two items and a note stay gives 3. A row with NRITENS 5 and four items adds 1,
// however far off the count is.
long TestDatabase::strayRows() const {
  long stray = 0;
  for (const char* table : {"ITCOTACAOFORN", "PRAZOCOTACAO", "OBSCOTACAO"})
    stray += number(std::string("SELECT COUNT(*) FROM ") + table +
                    " r WHERE NOT EXISTS (SELECT 1 FROM COTACAOFORN q WHERE q.NRCOTACAO = r.NRCOTACAO)");
  for (const char* table : {"ITCOTACAOSUBST", "PRAZOCOTACAOSUBST", "OBSCOTACAOSUBST"})
    stray += number(std::string("SELECT COUNT(*) FROM ") + table +
                    " r WHERE NOT EXISTS (SELECT 1 FROM COTACAOSUBST v WHERE v.NRSUBST = r.NRSUBST)");
  // The OR counts a COTACAOSUBST row once even when its item count is wrong and its quotation is
  // gone.
  stray += number(
      "SELECT COUNT(*) FROM COTACAOSUBST v WHERE NRITENS <> (SELECT COUNT(*) FROM ITCOTACAOSUBST i "
      "WHERE i.NRSUBST = v.NRSUBST) OR NOT EXISTS (SELECT 1 FROM COTACAOFORN q WHERE q.NRCOTACAO = v.NRCOTACAO)");
  return stray + number(
                     "SELECT COUNT(*) FROM COTACAOFORN q WHERE NRITENS <> (SELECT COUNT(*) FROM ITCOTACAOFORN i "
                     "WHERE i.NRCOTACAO = q.NRCOTACAO)");
}

Settings testSettings(const std::string& database, unsigned workers) {
  Settings settings;
  // Port 0 lets the system pick a free port, so that servers can run side by side.
  settings.port = 0;
  settings.workers = workers;
  settings.database = db::parseTarget(database);
  settings.shutdownGraceSeconds = 10;
  return settings;
}

// When start() throws, the destructor doesn't run: the unique_ptr still destroys the AppServer,
// but stop() isn't called.
InProcessServer::InProcessServer(const Settings& settings) : server_(std::make_unique<AppServer>(settings)) {
  server_->start();
}

InProcessServer::~InProcessServer() { server_->stop(); }

std::string InProcessServer::url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/rpc"; }

// Starts the child and returns without waiting for it to listen; port() does that. A program that
// can't be executed therefore shows up later, as exit status 127 from port() or wait().
ServerProcess::ServerProcess(const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment,
                             const std::vector<std::string>& launcher, const std::string& program) {
  const std::string server = program.empty() ? std::string(SUP_BINARY_DIR) + "/bin/sup-appserver" : program;
  std::vector<std::string> argv = launcher;
  argv.insert(argv.end(), {server, "--port", "0", "--port-file", (folder_.path() / "port").string()});
  // The first word is what execve runs: the launcher's if there is one, otherwise the server.
  // execve searches no PATH, so a bare command name won't be found there.
  const std::string executable = argv.front();
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::string errors = (folder_.path() / "stderr").string();
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    // Leaves out inherited variables that the caller sets, because a name listed twice makes it
    // unclear which value the child reads. The name ends at the first =, so a value may contain
    // more of them.
    if (!environment.count(text.substr(0, text.find('=')))) env.push_back(text);
  }
  for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
  std::vector<char*> rawArgs, rawEnv;
  // These pointers lead into the strings of argv and env, so neither vector may change from here
  // on. execve finds the end of each list by its null pointer.
  for (const std::string& a : argv) rawArgs.push_back(const_cast<char*>(a.c_str()));
  rawArgs.push_back(nullptr);
  for (const std::string& e : env) rawEnv.push_back(const_cast<char*>(e.c_str()));
  rawEnv.push_back(nullptr);
  // O_CLOEXEC closes this descriptor in the new program. The copy that dup2 makes as descriptor 2
  // doesn't inherit the flag and stays open for the server's error output.
  const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errorFile < 0) throw std::runtime_error("cannot create " + errors);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(errorFile, 2);
    execve(executable.c_str(), rawArgs.data(), rawEnv.data());
    // Reached when execve fails. _exit skips the exit handlers and stream buffers copied from the
    // parent, which would otherwise take effect twice.
    _exit(127);
  }
  close(errorFile);
}

ServerProcess::~ServerProcess() {
  // status_ is negative until the child has been reaped. After that the system may give its pid to
  // another process, so it must not be signalled. The wait after SIGKILL keeps a zombie from
  // staying behind.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    wait();
  }
}

// Looks for the port file every 20 ms for up to 60 s and remembers the port, so later calls return
// at once.
uint16_t ServerProcess::port() {
  if (port_) return port_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto file = folder_.path() / "port";
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(file)) {
      std::ifstream in(file);
      int value = 0;
      // A file that exists but holds no number yet fails here and is read again in the next round.
      if (in >> value && value > 0) return port_ = static_cast<uint16_t>(value);
    }
    int status = 0;
    // With WNOHANG the result is 0 while the child runs. Once it is the pid, the child has been
    // reaped and can't be waited for again, so status_ must be set here for wait() and the
    // destructor.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      throw std::runtime_error("sup-appserver ended with status " + std::to_string(status_) + ": " + errorOutput());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("sup-appserver did not start listening: " + errorOutput());
}

std::string ServerProcess::url() { return "http://127.0.0.1:" + std::to_string(port()) + "/rpc"; }

void ServerProcess::signal(int number) { kill(pid_, number); }

// Blocks without a time limit. Later calls give the stored status: an exit with 3 gives 3, an end
// by SIGKILL, signal 9, gives 137.
int ServerProcess::wait() {
  if (status_ >= 0) return status_;
  int status = 0;
  waitpid(pid_, &status, 0);
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

// Reads the file afresh, so for a running server it gives what has been written so far.
std::string ServerProcess::errorOutput() const {
  std::ifstream in(folder_.path() / "stderr");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

nlohmann::json HttpAnswer::json() const { return nlohmann::json::parse(body); }

NotifySocket::NotifySocket(const std::filesystem::path& path) : path_(path.string()) {
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying one byte less than the field holds keeps the final zero from address{}. On Linux the
  // path must therefore fit in 107 characters.
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot bind the notify socket " + path_);
}

NotifySocket::~NotifySocket() { ::close(socket_); }

std::string NotifySocket::next() {
  pollfd watched{socket_, POLLIN, 0};
  // A timeout gives 0 and a failure -1; both come back as an empty string.
  if (::poll(&watched, 1, 30000) <= 0) return "";
  char buffer[4096];
  // One recv takes one whole datagram, so notices never run together; bytes beyond the buffer's
  // 4096 would be lost.
  const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

int openSocket(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Gives whatever has arrived when the server closes, the socket fails or time runs out. If the
// server keeps the connection open, the call lasts the full timeoutMs, so a request should ask for
// it to be closed.
RawAnswer rawExchange(uint16_t port, const std::string& bytes, int timeoutMs) {
  RawAnswer answer;
  const int fd = openSocket(port);
  if (fd < 0) return answer;
  // send may take fewer bytes than offered, so the loop goes on from there. MSG_NOSIGNAL makes a
  // closed connection an error result instead of a SIGPIPE, which would end the test process.
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may answer and close before it has read everything
    at += static_cast<size_t>(n);
  }
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[65536];
  for (;;) {
    // The time left is worked out in each round, so an answer that trickles in can't stretch the
    // wait beyond timeoutMs in total.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watched{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  const size_t end = text.find("\r\n\r\n");
  // Without a blank line end is npos: the whole text becomes the head and the body stays empty.
  answer.head = text.substr(0, end);
  if (end != std::string::npos) answer.body = text.substr(end + 4);
  // In "HTTP/1.1 200 OK" the code starts at index 9, and 12 characters are the least that hold all
  // of it.
  if (text.size() >= 12 && text.compare(0, 5, "HTTP/") == 0) answer.status = std::atoi(text.c_str() + 9);
  return answer;
}

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
};

// libcurl may deliver a body in several pieces, hence the append. Returning anything but the size
// of the piece would abort the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Gets one header line for each call. Lines without a colon, such as the closing blank one, are
// passed over. Names are lower-cased because HTTP ignores their case, so tests look up
// "content-type"; a repeated name keeps its last value.
size_t collectHeader(char* data, size_t size, size_t count, void* target) {
  std::string line(data, size * count);
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
  }
  return size * count;
}

// A request whose params are texts, written as the JSON library writes it: the quotation is
// most of an import's request, and the library escapes it a byte at a time (some 3.5 ms of
// an import of 10,000 items). Empty when a param is no text or no UTF-8, which the library
// itself refuses.
std::string requestOfTexts(long id, const std::string& method, const nlohmann::json& params) {
  if (!params.is_array()) return {};
  for (const nlohmann::json& param : params) {
    if (!param.is_string()) return {};
    const std::string& text = param.get_ref<const std::string&>();
    if (!simdjson::validate_utf8(text.data(), text.size())) return {};
  }
  // The keys stand in alphabetical order, as the JSON library sorts them:
  // {"id":1,"jsonrpc":"2.0","method":"m","params":["a","b"]}.
  std::string request = R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","method":)";
  request += nlohmann::json(method).dump();
  request += R"(,"params":[)";
  for (const nlohmann::json& param : params) {
    // The text ends in [ before the first param, so the comma goes in front of each later one.
    if (request.back() != '[') request += ',';
    appendJsonString(request, param.get_ref<const std::string&>());
  }
  request += "]}";
  return request;
}

}  // namespace

RpcClient::RpcClient(std::string url) : url_(std::move(url)) {
  // A local static is built once, by the first client, even when several threads make clients
  // together; its cleanup runs at program exit.
  static CurlGlobal global;
  curl_ = curl_easy_init();
}

RpcClient::~RpcClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

HttpAnswer RpcClient::post(const std::string& body, const std::string& path, const std::string& method) {
  CURL* curl = static_cast<CURL*>(curl_);
  HttpAnswer answer;
  std::string url = url_;
  // Another path takes the place of the last /rpc, so host:port/rpc with /x becomes host:port/x.
  if (path != "/rpc") url = url.substr(0, url.rfind("/rpc")) + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The handle keeps its options between calls, so the null pointer is needed to undo another
  // method set earlier. Such a method changes the request line; the body is sent all the same.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method == "POST" ? nullptr : method.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // libcurl doesn't copy this data, so body must last until the transfer ends. The explicit size
  // lets it contain zero bytes.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collectBody);
  // The targets are locals of this call, so they have to be set again each time.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &collectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_);
  // Keeps libcurl from using signals for timeouts, which would disturb tests that run clients in
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (!caFile_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  // An empty Expect removes the header that libcurl adds to large posts, and with it the wait for
  // a 100 Continue.
  headers = curl_slist_append(headers, "Expect:");
  if (!bearer_.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + bearer_).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const CURLcode result = curl_easy_perform(curl);
  // The list is needed until the transfer ends, and is freed before the check below can throw.
  curl_slist_free_all(headers);
  // Throws when the transfer itself fails. An HTTP error such as 404 comes back in status.
  if (result != CURLE_OK) throw std::runtime_error(std::string("no HTTP answer: ") + curl_easy_strerror(result));
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

// Any HTTP status but 200 throws with the body in its message, while a JSON-RPC error inside a 200
// answer is returned for the caller to examine.
nlohmann::json RpcClient::call(const std::string& method, const nlohmann::json& params) {
  const long id = nextId_++;
  std::string body = requestOfTexts(id, method, params);
  if (body.empty())
    body = nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
  HttpAnswer answer = post(body);
  if (answer.status != 200) throw std::runtime_error("HTTP " + std::to_string(answer.status) + ": " + answer.body);
  return answer.json();
}

nlohmann::json RpcClient::importQuotation(const std::string& branch, const std::string& text, const std::string& flag) {
  nlohmann::json answer = call("Sup03300.rdmImportPedCol.ImportarPedCol", {branch, text, flag});
  return answer.contains("result") ? answer["result"] : answer["error"];
}

std::vector<std::string> marksOf(const nlohmann::json& answer) {
  // Takes what importQuotation() gives: an error object has a code, a result hasn't. Code -32602
  // becomes the single mark "error -32602", and a clean import gives an empty list.
  if (answer.contains("code")) return {"error " + std::to_string(answer["code"].get<int>())};
  std::vector<std::string> marks;
  for (const auto& row : answer["value"]["dataset"]["rows"]) marks.push_back(row[6].get<std::string>());
  return marks;
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
void writeSelfSignedCertificate(const std::string& certificateFile, const std::string& keyFile) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);  // version 3, which carries the address extension
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  // Valid for one hour from now, so it has to be made in the run that uses it.
  X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Subject and issuer are the same and the signature comes from the certificate's own key, so a
  // client must be given this file as its authority.
  X509_set_issuer_name(certificate, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  // Clients check an IP address against this extension. X509_add_ext stores a copy, so the
  // original is freed here.
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
  X509_add_ext(certificate, san, -1);
  X509_EXTENSION_free(san);
  // The signature covers the fields and the extension, so it has to come after the last of them.
  X509_sign(certificate, key, EVP_sha256());
  std::FILE* out = std::fopen(certificateFile.c_str(), "w");
  PEM_write_X509(out, certificate);
  std::fclose(out);
  out = std::fopen(keyFile.c_str(), "w");
  // With no cipher and no password the key is written unencrypted, so it can be loaded without a
  // prompt.
  PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
  X509_free(certificate);
  EVP_PKEY_free(key);
}

// Reads the whole file every 20 ms. A file that doesn't exist yet reads as empty, so the wait may
// begin before it is created.
bool fileComesToHold(const std::filesystem::path& file, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(file);
    std::ostringstream held;
    held << in.rdbuf();
    if (held.str().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::vector<std::map<std::string, nlohmann::json>> packetRows(const nlohmann::json& answer) {
  // Takes the whole answer of call(), unlike marksOf(). at() throws when a level is missing, so an
  // error answer stops here.
  const nlohmann::json& dataset = answer.at("result").at("value").at("dataset");
  std::vector<std::map<std::string, nlohmann::json>> rows;
  for (const nlohmann::json& row : dataset["rows"]) {
    std::map<std::string, nlohmann::json> named;
    // Names come from the field at the same index: fields A and B with the row [1, 2] give A = 1
    // and B = 2. A row must not have more cells than there are fields.
    for (size_t i = 0; i < row.size(); ++i) named[dataset["fields"][i]["name"].get<std::string>()] = row[i];
    rows.push_back(std::move(named));
  }
  return rows;
}

}  // namespace appserver::test
