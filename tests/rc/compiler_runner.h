// Runs the compiler as the build does, on a script written into the test's
// scratch directory, and collects its status and what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rctest {

namespace fs = std::filesystem;

// Longer than any run takes; a compiler that blocks (on a FIFO, say) ends
// with the time-out's status instead of hanging the test.
constexpr int kCompilerTimeoutSeconds = 60;
constexpr int kTimedOutStatus = 124;

inline std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

struct RunResult {
  int status;  // the exit status, or -1 when the compiler died of a signal
  std::string errors;
};

// `shellPrefix` runs first in the same shell, to set a limit for example.
inline RunResult runCompiler(const fs::path& script, const fs::path& output, const std::string& shellPrefix = "") {
  fs::path errors = output;
  errors.replace_extension(".err");
  std::string command = shellPrefix + "timeout " + std::to_string(kCompilerTimeoutSeconds) + " '" + DLGRC_PATH +
                        "' -I '" + RC_FIXTURE_DIR + "' -o '" + output.string() + "' '" + script.string() + "' 2> '" +
                        errors.string() + "'";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readText(errors)};
}

// A file in this group's own part of the scratch directory.
inline fs::path scratchFile(const std::string& group, const std::string& name) {
  fs::path dir = fs::path(RC_SCRATCH_DIR) / group;
  fs::create_directories(dir);
  return dir / name;
}

}  // namespace rctest
