#pragma once
// Runs a program as a child process and measures it as a whole: wall time from start to
// exit, and its peak resident memory (getrusage ru_maxrss through wait4).

#include <string>
#include <vector>

namespace bench {

struct Measured {
  bool ok = false;  // started and exited with status 0
  int exitStatus = -1;
  double seconds = 0;  // wall time
  double peakMiB = 0;  // ru_maxrss of the child
  std::string output;  // standard output, when asked for
};

/// Runs argv[0] (looked up on PATH) with the arguments. Standard error is discarded;
/// standard output is kept when keepOutput, else discarded.
Measured run(const std::vector<std::string>& argv, bool keepOutput = false);

/// True when a program of that name is on PATH.
bool onPath(const std::string& program);

double median(std::vector<double> values);

/// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string loadAverage();

}  // namespace bench
