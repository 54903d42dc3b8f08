// The fixture of the Wayland display's tests: a private compositor per case
// (see wayland_session.h), skipped cleanly when the compositor is not
// installed, and the calculator started on it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "wayland_session.h"

namespace wltest {

inline constexpr const char* kCalculatorCaption = "Tarvok 2.1";
inline constexpr const char* kViewerCaption = "Pellix by Kestrum";
inline constexpr int kExitTimeoutMs = 10000;
// The controls the link uses, by the programs' resource ids.
inline constexpr int kEaxField = 1000, kEaxBox = 1001, kRecivedField = 1016;
inline constexpr int kSendToPellix = 1085, kSendRequest = 1086;
inline constexpr int kArrivedField = 1032, kArrivedRadio = 1043, kViewerSend = 1036;
inline constexpr int kAttempts = 100;
inline constexpr auto kPause = std::chrono::milliseconds(50);

class WaylandTest : public ::testing::Test {
 protected:
  virtual Compositor compositor() const { return Compositor::Sway; }
  virtual double scale() const { return 1; }
  virtual std::vector<std::string> compositorOptions() const { return {}; }

  void SetUp() override {
    if (access((binDirectory() + "/dlg-wayland.so").c_str(), R_OK) != 0) GTEST_SKIP() << "no Wayland display built";
    if (access((binDirectory() + "/tarvok").c_str(), X_OK) != 0) GTEST_SKIP() << "the calculator is not built";
    if (!haveCompositor(compositor())) GTEST_SKIP() << "the compositor is not installed (scripts/deps.sh installs it)";
    std::string problem;
    ASSERT_TRUE(session.start(compositor(), problem, scale(), compositorOptions())) << problem;
  }

  // Starts the calculator and waits for its window on the compositor.
  TreeWindow startCalculator(const std::map<std::string, std::string>& environment = {}) {
    calculator = &session.startProgram("tarvok", {}, environment);
    TreeWindow window;
    EXPECT_TRUE(session.waitForWindow(kCalculatorCaption, window)) << calculator->errors();
    EXPECT_EQ(session.dlgctl({"wait", kCalculatorCaption}).status, 0) << calculator->errors();
    return window;
  }

  void startInput(const std::string& layout = "us", const std::string& variant = "") {
    std::string problem;
    ASSERT_TRUE(session.startInput(problem, layout, variant)) << problem;
  }

  // Two answers from the programs: the input before them has been read and
  // its messages handled.
  void settle() {
    for (int round = 0; round < 2; ++round) session.dlgctl({"windows"});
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

  // The calculator asks the viewer for a session, both confirm, and a value
  // goes each way.
  void linkAndSend() {
    ASSERT_EQ(session.dlgctl({"click", kCalculatorCaption, std::to_string(kSendRequest)}).status, 0);
    for (const char* answer : {"Pellix caricato", "Accepted"}) {
      ToolResult box = session.dlgctl({"box", "--of", kCalculatorCaption});
      EXPECT_NE(box.output.find(answer), std::string::npos) << box.output;
      ASSERT_EQ(session.dlgctl({"ok", "--of", kCalculatorCaption}).status, 0);
    }
    ASSERT_EQ(session.dlgctl({"set", kCalculatorCaption, std::to_string(kEaxField), "1F"}).status, 0);
    ASSERT_EQ(session.dlgctl({"check", kCalculatorCaption, std::to_string(kEaxBox), "1"}).status, 0);
    ASSERT_EQ(session.dlgctl({"click", kCalculatorCaption, std::to_string(kSendToPellix)}).status, 0);
    EXPECT_EQ(textWhen(kViewerCaption, kArrivedField, "1F"), "1F");
    ASSERT_EQ(session.dlgctl({"set", kViewerCaption, std::to_string(kArrivedField), "2A"}).status, 0);
    ASSERT_EQ(session.dlgctl({"check", kViewerCaption, std::to_string(kArrivedRadio), "1"}).status, 0);
    ASSERT_EQ(session.dlgctl({"click", kViewerCaption, std::to_string(kViewerSend)}).status, 0);
    EXPECT_EQ(textWhen(kCalculatorCaption, kRecivedField, "2A"), "2A");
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
