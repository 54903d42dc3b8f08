// What /proc says about a process that a benchmark or a measuring tool
// started: its memory figures and the CPU it has used. Header only, so that
// the measuring tools among the tests use it without the benchmarks built.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A line "Field: value kB" of /proc/PID/status ("VmRSS", "VmHWM"), in kB,
// or -1 when the process or the field is not there.
inline long statusKb(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string wanted = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(wanted, 0) == 0) return std::strtol(line.c_str() + wanted.size(), nullptr, 10);
  }
  return -1;
}

// The number after `key` ("Pss:") in a /proc file of such lines, or 0.
inline long procValue(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string word;
  while (in >> word) {
    if (word == key) {
      long value = 0;
      in >> value;
      return value;
    }
    in.ignore(1 << 16, '\n');
  }
  return 0;
}

// Nanoseconds the process has run on a CPU.
inline long long cpuNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

}  // namespace bench
