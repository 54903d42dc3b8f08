// Runs a program to its end as a script would, and keeps what it said: its
// standard output, its standard error and its exit status. The tests of the
// command lines (the programs' own and dlgctl's) and the fault cases all
// run their programs this way, so that none can hang its test: a run that
// outlives its watchdog is killed and marked hung.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// Whether the program sees this process's environment under `env`, or `env` alone.
enum class Environment { Inherited, Bare };

// What a run gets besides its arguments.
struct ChildInput {
  std::string stdinText;         // all of standard input (then end of file)
  std::vector<std::string> env;  // "NAME=value", each replacing the inherited one of that name
  Environment environment = Environment::Inherited;
  std::string directory;  // where it runs; empty: where the test runs
  int watchdogMs = 30000;
};

// What one run gave.
struct ChildRun {
  int status = -1;  // the exit status; -1 when it did not exit by itself, or never started
  bool hung = false;
  int elapsedMs = 0;
  std::string out;
  std::string err;
};

// Runs `path` with `args`. A program that ends without reading all of its
// input is no failure; one that cannot be started exits with 127, or 126
// when its directory cannot be entered.
ChildRun runChild(const std::string& path, const std::vector<std::string>& args, const ChildInput& input = {});

}  // namespace test_support
