// The end-to-end harness: each test case gets a private desktop directory,
// starts the real binaries headless in it, drives them with the automation
// client (the same code dlgctl runs), and ends them whatever happens: every
// program runs in its own process group, which TearDown kills and reaps, so
// a failing test leaves no process behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "dlgclient.h"

namespace harness {

// The directory holding the programs and the test helpers (bin/ of the
// build, beside the running test).
std::string binaryDirectory();
bool binaryExists(const std::string& name);

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts bin/<name> with `args` and the extra environment `env`
  // ("NAME=value"), headless, on this case's desktop.
  pid_t start(const std::string& name, const std::vector<std::string>& args = {},
              const std::vector<std::string>& env = {});

  // Waits up to `timeoutMs` for a started program to end; `status` as waitpid gives it.
  bool waitForExit(pid_t pid, int timeoutMs, int& status);

  const std::string& desktopPath() const { return desktop_; }

  dlgclient::Client client;

 private:
  void endAll();

  std::string desktop_;
  std::vector<pid_t> running_;
};

}  // namespace harness
