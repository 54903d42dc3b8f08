// The fixture of the Wayland display's tests: a private compositor per case
// (see wayland_session.h), skipped cleanly when the compositor is not
// installed, and the calculator started on it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "wayland_session.h"

namespace wltest {

inline constexpr const char* kCalculatorCaption = "Tarvok 2.1";
inline constexpr const char* kViewerCaption = "Pellix";
inline constexpr int kExitTimeoutMs = 10000;
inline constexpr int kAttempts = 100;
inline constexpr auto kPause = std::chrono::milliseconds(50);

class WaylandTest : public ::testing::Test {
 protected:
  virtual Compositor compositor() const { return Compositor::Sway; }
  virtual int scale() const { return 1; }

  void SetUp() override {
    if (access((binDirectory() + "/dlg-wayland.so").c_str(), R_OK) != 0) GTEST_SKIP() << "no Wayland display built";
    if (access((binDirectory() + "/tarvok").c_str(), X_OK) != 0) GTEST_SKIP() << "the calculator is not built";
    const char* tool = compositor() == Compositor::Sway ? "sway" : "weston";
    if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    std::string problem;
    ASSERT_TRUE(session.start(compositor(), problem, scale())) << problem;
  }

  // Starts the calculator and waits for its window on the compositor.
  TreeWindow startCalculator() {
    calculator = &session.startProgram("tarvok");
    TreeWindow window;
    EXPECT_TRUE(session.waitForWindow(kCalculatorCaption, window)) << calculator->errors();
    EXPECT_EQ(session.dlgctl({"wait", kCalculatorCaption}).status, 0) << calculator->errors();
    return window;
  }

  void startInput() {
    std::string problem;
    ASSERT_TRUE(session.startInput(problem)) << problem;
  }

  // A control's text once it equals `wanted`, or its last text after the wait.
  std::string textWhen(const std::string& caption, int id, const std::string& wanted) {
    std::string text;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      ToolResult got = session.dlgctl({"get", caption, std::to_string(id)});
      text = got.output.substr(0, got.output.find('\n'));
      if (text == wanted) break;
      std::this_thread::sleep_for(kPause);
    }
    return text;
  }

  // Polls until `condition` holds.
  template <class Condition>
  bool eventually(Condition condition) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      if (condition()) return true;
      std::this_thread::sleep_for(kPause);
    }
    return false;
  }

  int windowsOf(const std::string& appId) {
    int count = 0;
    for (const TreeWindow& window : session.windows()) count += window.appId == appId ? 1 : 0;
    return count;
  }

  Session session;
  Process* calculator = nullptr;
};

}  // namespace wltest
