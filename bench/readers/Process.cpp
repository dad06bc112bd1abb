/*
 * Runs a command through the bench_measure helper and turns the one line it writes into a
 * Measured. run() hands the helper temporary files by name, waits for it to exit, then reads them
 * back through the descriptors it kept open and unlinks them. The remaining functions stand alone:
 * a search along PATH, a median and the load averages.
 */
#include "bench/readers/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace bench {
namespace {

// readlink adds no terminator, so its count gives the length. If it fails, rfind's npos + 1 wraps
// to 0 and the bare name is returned.
std::string measureProgram() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return path.substr(0, path.rfind('/') + 1) + "bench_measure";
}

}  // namespace

// When the helper cannot start, or its line lacks one of the three figures, ok stays false and
// exitStatus stays -1.
Measured run(const std::vector<std::string>& argv, bool keepOutput) {
  Measured m;
  char resultName[] = "/tmp/bench-readers-result-XXXXXX";
  char outName[] = "/tmp/bench-readers-out-XXXXXX";
  const int resultFd = mkstemp(resultName);
  const int outFd = keepOutput ? mkstemp(outName) : -1;
  if (resultFd < 0) return m;

  // Through bench_measure (beside this program), so that the peak memory is the program's own.
  std::vector<std::string> full{measureProgram(), resultName, keepOutput ? outName : "-"};
  full.insert(full.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  // These pointers lead into the strings of full, which must stay unchanged until the spawn.
  for (const std::string& a : full) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // The helper opened the file by name with an offset of its own, so this descriptor still
    // stands at the start. Closing the stream closes resultFd too.
    FILE* result = fdopen(resultFd, "r");
    long kib = 0;
    int exitStatus = -1;
    if (result != nullptr && std::fscanf(result, "%lf %ld %d", &m.seconds, &kib, &exitStatus) == 3) {
      // Linux gives ru_maxrss in KiB: 2048 becomes 2.0 MiB.
      m.peakMiB = static_cast<double>(kib) / 1024.0;
      m.ok = exitStatus == 0;
      m.exitStatus = exitStatus;
    }
    if (result != nullptr) std::fclose(result);
  } else {
    close(resultFd);
  }
  posix_spawn_file_actions_destroy(&actions);
  unlink(resultName);
  if (outFd >= 0) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(outFd, buffer, sizeof buffer)) > 0) m.output.append(buffer, static_cast<std::size_t>(n));
    close(outFd);
    unlink(outName);
  }
  return m;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string all = path;
  std::size_t start = 0;
  while (start <= all.size()) {
    // The last entry has no colon, so npos is cut to the size. "/bin:/usr/bin" (13 characters)
    // gives 0 to 4, then 5 to 13; start becomes 14 and the loop ends.
    const std::size_t end = std::min(all.find(':', start), all.size());
    const std::string candidate = all.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // For an even count the two middle values are averaged: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench

namespace bench {

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one.empty() ? std::string("unknown") : one + " " + five + " " + fifteen;
}

}  // namespace bench
