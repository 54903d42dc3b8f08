// The fixture of the X11 tests: a private session per case (see
// x11_session.h), the probe program started on it, and small readers of
// what xprop says about a window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "x11_session.h"

namespace x11test {

inline constexpr int kLineTimeoutMs = 5000;
inline constexpr const char* kProbeName = "X11 Probe \xC3\xA8";  // the caption, as UTF-8
inline constexpr const char* kProbeWindowPattern = "X11 Probe .*";

class X11Test : public ::testing::Test {
 protected:
  virtual WindowManager manager() const { return WindowManager::None; }
  virtual std::vector<std::string> serverArguments() const { return {}; }

  void SetUp() override {
    if (!haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    std::string problem;
    ASSERT_TRUE(session.start(manager(), problem, serverArguments())) << problem;
  }

  // Starts the probe and waits until its window is on the screen; returns
  // the window's X id ("" on failure).
  std::string startProbe(const std::vector<std::string>& args = {}) {
    probe = &session.startProgram("x11_probe", args);
    std::string line;
    while (probe->readLine(line, kLineTimeoutMs) && line != "ready") {
      if (line.rfind("metrics ", 0) == 0) metrics = line;
    }
    if (line != "ready") return "";
    std::string window = session.waitForWindow(kProbeWindowPattern);
    if (window.empty())
      ADD_FAILURE() << "the probe's window is not on the screen:\n"
                    << session.run({"xwininfo", "-root", "-tree"}).output;
    return window;
  }

  // The value part of one property as xprop prints it ("" when unset).
  std::string property(const std::string& window, const std::string& name, const std::string& format = "") {
    std::vector<std::string> argv{"xprop", "-id", window};
    if (!format.empty()) argv.insert(argv.end(), {"-f", name, format});
    argv.push_back(name);
    std::string out = session.run(argv).output;
    if (out.find("not found") != std::string::npos || out.find("no such atom") != std::string::npos) return "";
    return out;
  }

  Session session;
  Process* probe = nullptr;
  std::string metrics;
};

class X11WindowManagerTest : public X11Test {
 protected:
  WindowManager manager() const override { return WindowManager::Openbox; }
};

}  // namespace x11test
