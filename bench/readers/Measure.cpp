// bench_measure RESULT OUTPUT PROGRAM [ARG...]
//
// Runs a program and writes "<wall seconds> <peak resident KiB> <exit status>" to RESULT.
// Its standard output goes to OUTPUT ("-" discards it), its standard error is discarded.
// This small program stands between the benchmark and what it measures: Linux counts the
// memory of the process that starts a program into the program's peak (ru_maxrss keeps
// the starter's peak across exec), so the starter must be small.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 4) return 64;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const bool discard = argv[2][0] == '-' && argv[2][1] == '\0';
  posix_spawn_file_actions_addopen(&actions, 1, discard ? "/dev/null" : argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  rusage usage{};
  if (posix_spawnp(&pid, argv[3], &actions, nullptr, argv + 3, environ) == 0) wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FILE* result = std::fopen(argv[1], "w");
  if (result == nullptr) return 1;
  std::fprintf(result, "%.6f %ld %d\n", seconds, usage.ru_maxrss,
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
  std::fclose(result);
  return 0;
}
