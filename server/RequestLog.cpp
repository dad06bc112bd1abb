#include "server/RequestLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace appserver {
namespace {

std::string timestamp(std::chrono::system_clock::time_point when) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  // Whole seconds go to gmtime_r and the remainder becomes the fraction: 1500 ms after the epoch
  // gives 1970-01-01T00:00:01.500Z.
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis % 1000));
  return text;
}

}  // namespace

std::string formatRequestLine(std::chrono::system_clock::time_point when, const RequestSummary& summary,
                              std::chrono::steady_clock::duration took) {
  char millis[32];
  std::snprintf(millis, sizeof millis, "%.1f", std::chrono::duration<double, std::milli>(took).count());
  return timestamp(when) + " id=" + summary.id + " method=" + summary.method +
         " outcome=" + (summary.outcome.empty() ? std::string("-") : summary.outcome) +
         " rows=" + (summary.rows < 0 ? std::string("-") : std::to_string(summary.rows)) + " ms=" + millis +
         " client=" + summary.client + " rid=" + summary.requestId + " in=" + std::to_string(summary.bytesIn) +
         " out=" + std::to_string(summary.bytesOut) + "\n";
}

RequestLog::~RequestLog() {
  if (ownFile_) std::fclose(out_);
}

void RequestLog::open(const std::string& path) {
  std::FILE* file = stderr;
  if (!path.empty()) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0 || !(file = fdopen(descriptor, "a"))) {
      const std::string reason = std::strerror(errno);
      if (descriptor >= 0) ::close(descriptor);
      throw std::runtime_error("cannot open the log file " + path + ": " + reason);
    }
  }
  std::lock_guard lock(mutex_);
  if (ownFile_) std::fclose(out_);
  out_ = file;
  ownFile_ = file != stderr;
}

void RequestLog::write(const RequestSummary& summary, std::chrono::steady_clock::duration took) {
  const std::string line = formatRequestLine(std::chrono::system_clock::now(), summary, took);
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void RequestLog::note(const std::string& text) {
  // One line an entry, whatever the text holds (a database's message may have several).
  std::string flat = text;
  for (char& c : flat)
    if (c == '\n' || c == '\r') c = ' ';
  const std::string line = timestamp(std::chrono::system_clock::now()) + " " + flat + "\n";
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

}  // namespace appserver
