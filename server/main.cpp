// sup-appserver: runs the application server until SIGTERM or SIGINT, then lets the
// requests under way finish and stops. SIGHUP reads the settings anew and takes the log
// file, the token and the TLS certificate and key from them; SIGUSR1 and SIGUSR2 are
// ignored (with a line in the log), so that a stray one does not end the server.

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "server/AppServer.h"
#include "server/SupervisorNotice.h"

namespace {

// Keeps what a burst of large requests takes from the system bounded by the body budget,
// whatever the number of workers. glibc gives each thread that allocates at once an arena of
// its own (up to eight a processor) and keeps what is freed in it; and after the first large
// block is freed it serves blocks of up to 32 MiB from the arenas too. A request of 16 MB
// frees some 80 MB when it ends, so every worker's arena would keep a request's worth.
// Instead: blocks of 1 MiB and more (bodies, texts, row buffers) come from the system and go
// back to it when freed, and there are as many arenas as requests of the largest size the
// budget lets run at once, which is how many hold their small blocks at the same time.
void boundBurstMemory(const appserver::Settings& settings) {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const size_t largest = std::max<size_t>(settings.maxRequestBytes, 1);
  const size_t processors = std::max(1u, std::thread::hardware_concurrency());
  mallopt(M_ARENA_MAX, static_cast<int>(std::clamp<size_t>(settings.bodyBudgetBytes / largest, 2, 8 * processors)));
}

}  // namespace

int main(int argc, char** argv) {
  // The signals are taken by sigwait below; every thread started later inherits the mask,
  // so none of the workers is interrupted by them.
  sigset_t handled;
  sigemptyset(&handled);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&handled, signal);
  pthread_sigmask(SIG_BLOCK, &handled, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  QStringList arguments;
  bool checkOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(appserver::settingsHelp().c_str(), stdout);
      return 0;
    }
    if (argument == "--check-config") {
      checkOnly = true;
      continue;
    }
    arguments << QString::fromLocal8Bit(argv[i]);
  }

  appserver::Settings settings;
  try {
    settings = appserver::loadSettings(arguments, appserver::processEnvironment());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sup-appserver: %s (see --help)\n", e.what());
    return 2;
  }
  if (checkOnly) {
    for (const std::string& warning : settings.warnings) std::printf("warning: %s\n", warning.c_str());
    std::fputs(appserver::describeSettings(settings).c_str(), stdout);
    return 0;
  }

  boundBurstMemory(settings);
  try {
    appserver::AppServer server(settings);
    server.start();
    if (!settings.portFile.empty()) {
      // Written whole under another name and renamed, so a reader never sees half of it.
      const std::string partial = settings.portFile + ".partial";
      std::ofstream out(partial);
      out << server.port() << "\n";
      out.close();
      if (!out || std::rename(partial.c_str(), settings.portFile.c_str()) != 0) {
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write the port file " + settings.portFile);
      }
    }
    appserver::noticeToSupervisor("READY=1\nSTATUS=listening on port " + std::to_string(server.port()) +
                                  "\nMAINPID=" + std::to_string(::getpid()));
    int received = 0;
    for (;;) {
      sigwait(&handled, &received);
      if (received == SIGTERM || received == SIGINT) break;
      if (received == SIGHUP) {
        server.log().note("SIGHUP: reading the settings anew");
        appserver::noticeToSupervisor("RELOADING=1");
        try {
          server.reload(appserver::loadSettings(arguments, appserver::processEnvironment()));
        } catch (const std::exception& e) {
          server.log().note(std::string("reload failed, nothing changed: ") + e.what());
        }
        appserver::noticeToSupervisor("READY=1");
      } else {
        server.log().note(std::string("ignoring ") + (received == SIGUSR1 ? "SIGUSR1" : "SIGUSR2"));
      }
    }
    server.log().note(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM") +
                      ": finishing the requests under way");
    appserver::noticeToSupervisor("STOPPING=1");
    server.stop();
    server.log().note("stopped");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sup-appserver: %s\n", e.what());
    return 1;
  }
  return 0;
}
