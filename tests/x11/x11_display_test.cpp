// The X11 display under Xvfb without a window manager: real pointer and key
// events from xdotool reach the right controls, the window properties read
// back with xprop, the DPI comes from Xft.dpi, and the clipboard works both
// ways with xclip.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr int kShortWaitMs = 300;
// Another program may need a moment to take or serve the selection.
constexpr int kAttempts = 40;
constexpr const char* kTypingDelayMs = "80";
constexpr auto kAttemptPause = std::chrono::milliseconds(25);

class X11DisplayTest : public X11Test {
 protected:
  // xdotool against the probe's window, with coordinates in the window.
  void clickAt(const std::string& window, int x, int y) {
    ASSERT_EQ(
        session.run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"})
            .status,
        0);
  }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"xdotool", "key", "--clearmodifiers"};
    argv.insert(argv.end(), names.begin(), names.end());
    ASSERT_EQ(session.run(argv).status, 0);
  }
  // xdotool types a character missing from the keymap (the e with a grave accent) by binding it
  // to a spare key code for a moment; a client slowed down (by the sanitizers,
  // a loaded machine) may read the mapping after it was put back. A longer
  // pause between keys keeps each binding in place until it has been read.
  void type(const std::string& utf8) {
    ASSERT_EQ(session.run({"xdotool", "type", "--delay", kTypingDelayMs, utf8}).status, 0);
  }
  // The edit reports its text as hex bytes after every change.
  bool editReaches(const std::string& hex) { return probe->waitForLine("text " + hex, kLineTimeoutMs); }
};

// Where the probe's controls are, in its window.
constexpr int kButtonX = 50, kButtonY = 25;
constexpr int kEditX = 100, kEditY = 72;
constexpr int kBackgroundX = 250, kBackgroundY = 25;

TEST_F(X11DisplayTest, ClickOnPushButtonArrivesAsItsCommand) {
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  clickAt(window, kBackgroundX, kBackgroundY);  // not on the button: no command
  clickAt(window, kButtonX, kButtonY);
  std::string line;
  ASSERT_TRUE(probe->readLine(line, kLineTimeoutMs));
  EXPECT_EQ(line, "command 100");
}

// The pointer is captured while the button is held: releasing it outside the
// window still reaches the button, which then does not click.
TEST_F(X11DisplayTest, ReleaseOutsideAfterPressDoesNotClick) {
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(session
                .run({"xdotool", "mousemove", "--window", window, std::to_string(kButtonX), std::to_string(kButtonY),
                      "mousedown", "1", "mousemove", "600", "600", "mouseup", "1"})
                .status,
            0);
  clickAt(window, kButtonX, kButtonY);
  std::string line;
  ASSERT_TRUE(probe->readLine(line, kLineTimeoutMs));
  EXPECT_EQ(line, "command 100");
  EXPECT_FALSE(probe->readLine(line, kShortWaitMs)) << "a second command: " << line;
}

// Typed text arrives as Windows-1252 bytes, through the input method.
TEST_F(X11DisplayTest, TypingSetsTheEditTextInWindows1252) {
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  clickAt(window, kEditX, kEditY);
  struct Case {
    const char* typed;  // UTF-8
    const char* hex;    // the edit's bytes
  };
  for (Case c : {Case{"ab\xC3\xA8", "6162E8"}, Case{"Z\xC3\x9F\xE2\x82\xAC", "5ADF80"}, Case{"x y", "782079"}}) {
    type(c.typed);
    EXPECT_TRUE(editReaches(c.hex)) << c.typed;
    keys({"ctrl+a", "BackSpace"});
    ASSERT_TRUE(editReaches(""));
  }
}

TEST_F(X11DisplayTest, MainWindowPropertiesReadBack) {
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  EXPECT_NE(property(window, "WM_CLASS").find("\"x11_probe\", \"X11_probe\""), std::string::npos);
  // The caption is Windows-1252 "X11 Probe \xE8": Latin-1 in WM_NAME, UTF-8 in _NET_WM_NAME.
  EXPECT_NE(property(window, "WM_NAME", "8x").find("0x58, 0x31, 0x31, 0x20, 0x50, 0x72, 0x6f, 0x62, 0x65, 0x20, 0xe8"),
            std::string::npos);
  EXPECT_NE(property(window, "_NET_WM_NAME", "8x").find("0x65, 0x20, 0xc3, 0xa8"), std::string::npos);
  EXPECT_NE(property(window, "_NET_WM_PID").find("= " + std::to_string(probe->pid())), std::string::npos);
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_NE(property(window, "WM_CLIENT_MACHINE").find(std::string("\"") + host + "\""), std::string::npos);
  EXPECT_NE(property(window, "WM_PROTOCOLS").find("WM_DELETE_WINDOW"), std::string::npos);
  std::string hints = property(window, "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("minimum size: 320 by 160"), std::string::npos) << hints;
  EXPECT_NE(hints.find("maximum size: 320 by 160"), std::string::npos) << hints;
  EXPECT_NE(property(window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos);
  std::string icon = property(window, "_NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (16 x 16)"), std::string::npos);
  EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos);
}

TEST_F(X11DisplayTest, OwnedBoxIsAModalTransientAndTheTooltipAPopup) {
  std::string window = startProbe({"--owned"});
  ASSERT_FALSE(window.empty());
  std::string box = session.waitForWindow("Probe Box");
  ASSERT_FALSE(box.empty());
  char ownerHex[32];
  std::snprintf(ownerHex, sizeof ownerHex, "0x%lx", std::stoul(window));
  EXPECT_NE(property(box, "WM_TRANSIENT_FOR").find(ownerHex), std::string::npos);
  EXPECT_NE(property(box, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
  EXPECT_NE(property(box, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);

  std::string tip = session.waitForWindow("Probe Tip");
  ASSERT_FALSE(tip.empty());
  EXPECT_NE(session.run({"xwininfo", "-id", tip}).output.find("Override Redirect State: yes"), std::string::npos);
  EXPECT_NE(property(tip, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_TOOLTIP"), std::string::npos);
}

// The menu height (19 at 96 DPI) and the dialog base unit height (13) scale
// with Xft.dpi.
TEST_F(X11DisplayTest, DpiComesFromXftDpi) {
  struct Case {
    const char* resources;
    const char* metrics;
  };
  for (Case c : {Case{"", "metrics 19 13"}, Case{"Xft.dpi: 192", "metrics 38 26"}}) {
    if (*c.resources) {
      ASSERT_TRUE(session.setResources(c.resources));
    }
    Process& program = session.startProgram("x11_probe");
    std::string line;
    while (program.readLine(line, kLineTimeoutMs) && line.rfind("metrics ", 0) != 0) {}
    EXPECT_EQ(line, c.metrics) << (*c.resources ? c.resources : "no Xft.dpi");
  }
}

TEST_F(X11DisplayTest, CopyFromEditPastesInXclip) {
  if (!haveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  clickAt(window, kEditX, kEditY);
  type("copy \xC3\xA8");
  ASSERT_TRUE(editReaches("636F707920E8"));
  keys({"ctrl+a", "ctrl+c"});
  // The copy happens when the key is handled; xclip then asks us.
  std::string pasted;
  for (int attempt = 0; attempt < kAttempts && pasted.empty(); ++attempt) {
    pasted = session.run({"xclip", "-selection", "clipboard", "-o"}).output;
    if (pasted.empty()) std::this_thread::sleep_for(kAttemptPause);
  }
  EXPECT_EQ(pasted, "copy \xC3\xA8");
  EXPECT_EQ(session.run({"xclip", "-selection", "clipboard", "-o", "-t", "STRING"}).output, "copy \xE8");
  std::string targets = session.run({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"}).output;
  for (const char* target : {"TARGETS", "UTF8_STRING", "STRING"}) {
    EXPECT_NE(targets.find(target), std::string::npos) << target;
  }
}

TEST_F(X11DisplayTest, PasteFromXclipIntoEdit) {
  if (!haveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  clickAt(window, kEditX, kEditY);
  // xclip keeps serving the selection in the foreground until it is ended.
  session.startTool({"sh", "-c", "printf 'w\\303\\266rld' | xclip -selection clipboard -i -quiet"});
  bool served = false;
  for (int attempt = 0; attempt < kAttempts && !served; ++attempt) {
    served = session.run({"xclip", "-selection", "clipboard", "-o"}).output == "w\xC3\xB6rld";
    if (!served) std::this_thread::sleep_for(kAttemptPause);
  }
  ASSERT_TRUE(served);
  keys({"ctrl+v"});
  bool pasted = editReaches("77F6726C64");
  EXPECT_TRUE(pasted);
}

// X text fields offer the selected text as the PRIMARY selection, which
// another program (here xclip) reads without any copy; and a middle click
// pastes whatever PRIMARY holds where it points. Both are asked for with a
// generous deadline, as xclip and the probe answer in their own time.
std::string primaryWithin(Session& session, const std::string& wanted) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    got = session.run({"xclip", "-selection", "primary", "-o"}).output;
    if (got == wanted) break;
    std::this_thread::sleep_for(kAttemptPause);
  }
  return got;
}

TEST_F(X11DisplayTest, SelectedTextBecomesThePrimarySelection) {
  if (!haveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  clickAt(window, kEditX, kEditY);
  type("prim \xC3\xA8");
  ASSERT_TRUE(editReaches("7072696D20E8"));
  keys({"shift+Home"});
  EXPECT_EQ(primaryWithin(session, "prim \xC3\xA8"), "prim \xC3\xA8");
  // Nothing was copied: the clipboard stays as it was.
  EXPECT_EQ(session.run({"xclip", "-selection", "clipboard", "-o"}).output, "");
}

TEST_F(X11DisplayTest, MiddleClickPastesThePrimarySelection) {
  if (!haveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  clickAt(window, kEditX, kEditY);
  type("ab");
  ASSERT_TRUE(editReaches("6162"));
  session.startTool({"sh", "-c", "printf 'X\\303\\266' | xclip -selection primary -i -quiet"});
  ASSERT_EQ(primaryWithin(session, "X\xC3\xB6"), "X\xC3\xB6");
  ASSERT_EQ(session
                .run({"xdotool", "mousemove", "--window", window, std::to_string(kEditX), std::to_string(kEditY),
                      "click", "2"})
                .status,
            0);
  // The click lies past the end of "ab": the text goes in there.
  EXPECT_TRUE(editReaches("616258F6"));
}

}  // namespace
}  // namespace x11test
