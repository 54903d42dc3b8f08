// Input on the Wayland display beyond plain typing: dead keys compose as
// the compose table says (and as the X input method does on X11), the
// pointer's cursor is the theme's at its size times the output's scale, and
// every key carries its XKB keycode and keysym for a screen reader's key
// listeners, as X11's keys carry the X keycode and keysym.
#include <linux/input-event-codes.h>

#include <fstream>
#include <vector>

#include "base/event_loop.h"
#include "display/display.h"
#include "wayland_fixture.h"

namespace layer {
// The display's loader (display/wayland_loader.cpp).
Display* openWaylandDisplay(std::string& problem);
}  // namespace layer

namespace wltest {
namespace {

constexpr int kEax = kEaxField;
constexpr int kEaxX = 60, kEaxY = 55;  // the Eax field's middle, logical pixels
constexpr int kOrX = 270, kOrY = 102;  // the Or button, which with nothing ticked answers with a box
constexpr const char* kBoxCaption = "Error 3";

std::string at(const TreeWindow& window, int x, int y) {
  return std::to_string(window.x + x) + " " + std::to_string(window.y + y);
}

bool hasWindow(Session& session, const std::string& name, bool focused = false) {
  for (const TreeWindow& window : session.windows()) {
    if (window.name == name && (!focused || window.focused)) return true;
  }
  return false;
}

// With a keymap that has dead keys (US international) the calculator
// composes as the compose table says, which the test makes its own through
// XCOMPOSEFILE so that the machine's tables do not matter: dead acute then e
// types "\xE9". As on X11, a dead key followed by a key that composes nothing
// with it types nothing, and Escape after a dead key ends the sequence and
// does nothing else (the box it would close stays).
TEST_F(WaylandTest, DeadKeysComposeAsTheComposeTableSays) {
  const std::string table = session.desktopPath() + "/Compose";
  // Compose files are UTF-8: these are e and a with acute and grave.
  std::ofstream(table) << "<dead_acute> <e> : \"\xC3\xA9\" eacute\n"
                       << "<dead_grave> <a> : \"\xC3\xA0\" agrave\n";
  TreeWindow window = startCalculator({{"XCOMPOSEFILE", table}, {"LC_ALL", "C.UTF-8"}});
  startInput("us", "intl");
  ASSERT_TRUE(session.input("click " + at(window, kEaxX, kEaxY)));
  settle();
  // dlgctl shows the field's Windows-1252 text as UTF-8.
  ASSERT_TRUE(session.input("key dead_acute e"));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax, "\xC3\xA9"), "\xC3\xA9");
  ASSERT_TRUE(session.input("key dead_grave a"));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax, "\xC3\xA9\xC3\xA0"), "\xC3\xA9\xC3\xA0");
  // q composes nothing with the acute: neither types, and what follows is plain again.
  ASSERT_TRUE(session.input("key dead_acute q"));
  ASSERT_TRUE(session.input("type 1"));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax,
                     "\xC3\xA9\xC3\xA0"
                     "1"),
            "\xC3\xA9\xC3\xA0"
            "1");

  ASSERT_TRUE(session.input("click " + at(window, kOrX, kOrY)));
  ASSERT_TRUE(eventually([&] { return hasWindow(session, kBoxCaption, true); })) << "no box with the keyboard";
  ASSERT_TRUE(session.input("key dead_acute Escape"));
  settle();
  EXPECT_TRUE(hasWindow(session, kBoxCaption)) << "the Escape that ended the dead key closed the box";
  ASSERT_TRUE(session.input("key Escape"));
  EXPECT_TRUE(eventually([&] { return !hasWindow(session, kBoxCaption); })) << "a plain Escape did not close the box";
}

// Without a table of its own the calculator composes from the locale's
// (the system's compose tables, which come with libX11's data): in C.UTF-8,
// dead acute then e is "\xE9" there too.
TEST_F(WaylandTest, DeadKeysComposeFromTheLocalesTable) {
  // No ~/.XCompose and no XCOMPOSEFILE of the person running the tests.
  TreeWindow window = startCalculator(
      {{"XCOMPOSEFILE", session.desktopPath() + "/none"}, {"HOME", session.desktopPath()}, {"LC_ALL", "C.UTF-8"}});
  startInput("us", "intl");
  ASSERT_TRUE(session.input("click " + at(window, kEaxX, kEaxY)));
  settle();
  ASSERT_TRUE(session.input("key dead_acute e"));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax, "\xC3\xA9"), "\xC3\xA9");
  // Held after a dead key, e types "\xE9" once and then repeats as itself.
  ASSERT_TRUE(session.input("key dead_acute"));
  ASSERT_TRUE(session.input("down e"));
  std::string text;
  EXPECT_TRUE(eventually([&] {
    ToolResult got = session.dlgctl({"get", kCalculatorCaption, std::to_string(kEax)});
    text = got.output.substr(0, got.output.find('\n'));
    return text.size() >= 6;
  })) << text;
  ASSERT_TRUE(session.input("up e"));
  EXPECT_EQ(text.substr(0, 6),
            "\xC3\xA9\xC3\xA9"
            "ee")
      << text;
}

// The buffer the program's protocol log shows on the pointer's cursor
// surface, once the pointer has entered: its width and height, and the
// buffer scale of that surface.
struct CursorBuffer {
  int width = 0, height = 0, scale = 1;
};

// The first whole number in `text` from `from` on, and where it ends.
int numberAt(const std::string& text, size_t& from) {
  from = text.find_first_of("0123456789", from);
  if (from == std::string::npos) return -1;
  const size_t end = text.find_first_not_of("0123456789", from);
  const int value = std::atoi(text.substr(from, end - from).c_str());
  from = end;
  return value;
}

bool cursorBufferIn(const std::string& log, CursorBuffer& found) {
  // -> wl_pointer@P.set_cursor(serial, wl_surface@S, x, y)
  const size_t setAt = log.find(".set_cursor(");
  if (setAt == std::string::npos) return false;
  const size_t surfaceAt = log.find("wl_surface@", setAt);
  if (surfaceAt == std::string::npos) return false;
  size_t end = surfaceAt;
  const std::string surface = "wl_surface@" + std::to_string(numberAt(log, end));
  // -> wl_surface@S.attach(wl_buffer@B, 0, 0), before it
  const std::string attach = surface + ".attach(wl_buffer@";
  const size_t attachAt = log.rfind(attach, setAt);
  if (attachAt == std::string::npos) return false;
  end = attachAt + attach.size();
  const std::string buffer = "wl_buffer@" + std::to_string(numberAt(log, end));
  // -> wl_shm_pool@N.create_buffer(new id wl_buffer@B, offset, width, height, stride, format)
  const std::string made = "create_buffer(new id " + buffer + ", ";
  const size_t madeAt = log.rfind(made, attachAt);
  if (madeAt == std::string::npos) return false;
  end = madeAt + made.size();
  numberAt(log, end);  // the offset
  found.width = numberAt(log, end);
  found.height = numberAt(log, end);
  const std::string scaled = surface + ".set_buffer_scale(";
  const size_t scaleAt = log.rfind(scaled, setAt);
  found.scale = scaleAt == std::string::npos ? 1 : std::atoi(log.c_str() + scaleAt + scaled.size());
  return true;
}

// Cursors of the theme every test machine has (scripts/deps.sh installs it),
// at a size it has pictures for at scale 1 and 2.
constexpr const char* kCursorTheme = "Adwaita";
constexpr int kCursorSize = 24;

void expectTheThemesCursor(Session& session, int scale) {
  if (access((std::string("/usr/share/icons/") + kCursorTheme + "/cursors/left_ptr").c_str(), R_OK) != 0) {
    GTEST_SKIP() << "the " << kCursorTheme << " cursor theme is not installed (scripts/deps.sh installs it)";
  }
  Process& program = session.startProgram(
      "tarvok", {},
      {{"WAYLAND_DEBUG", "1"}, {"XCURSOR_THEME", kCursorTheme}, {"XCURSOR_SIZE", std::to_string(kCursorSize)}});
  TreeWindow window;
  ASSERT_TRUE(session.waitForWindow(kCalculatorCaption, window)) << program.errors();
  std::string problem;
  ASSERT_TRUE(session.startInput(problem)) << problem;
  // The input client moves in the output mode's pixels, `scale` times as
  // many as logical ones.
  ASSERT_TRUE(session.input("move " + std::to_string((window.x + kEaxX) * scale) + " " +
                            std::to_string((window.y + kEaxY) * scale)));
  CursorBuffer cursor;
  bool set = false;
  for (int attempt = 0; attempt < kAttempts && !set; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    set = cursorBufferIn(program.errors(), cursor);
  }
  ASSERT_TRUE(set) << "no cursor was set when the pointer entered";
  EXPECT_EQ(cursor.width, kCursorSize * scale);
  EXPECT_EQ(cursor.height, kCursorSize * scale);
  EXPECT_EQ(cursor.scale, scale);
}

TEST_F(WaylandTest, ThePointersCursorIsTheThemesAtItsSize) { expectTheThemesCursor(session, 1); }

class ScaledInputTest : public WaylandTest {
 protected:
  double scale() const override { return 2; }
};

TEST_F(ScaledInputTest, AtScaleTwoTheCursorHasTwiceThePixels) { expectTheThemesCursor(session, 2); }

// What the display reports, kept for the test to look at.
class RecordingSink : public layer::DisplaySink {
 public:
  void pointer(layer::SurfaceId, const layer::PointerEvent&) override {}
  void key(layer::SurfaceId, const layer::KeyEvent& event) override { keys.push_back(event); }
  void closeRequested(layer::SurfaceId) override {}
  void moved(layer::SurfaceId, layer::Point) override {}
  void exposed(layer::SurfaceId, layer::Rect) override {}
  void focusGained(layer::SurfaceId) override { focused = true; }
  void focusLeftProgram(layer::SurfaceId) override {}

  std::vector<layer::KeyEvent> keys;
  bool focused = false;
};

constexpr int kPumpMs = 50;
constexpr int kPumpRounds = 200;

// Runs the event loop of this process until `condition` holds.
template <class Condition>
bool pumpUntil(Condition condition) {
  for (int round = 0; round < kPumpRounds && !condition(); ++round) layer::waitForEvents(kPumpMs);
  return condition();
}

// The seam itself, in this process: a surface of the display with the
// keyboard, and the keys typed on it. The X keycode of a key is its evdev
// code plus 8, which is what XKB calls its keycode; the keysym is the one
// the key produces with the modifiers held.
TEST_F(WaylandTest, KeysCarryTheirXkbKeycodeAndKeysym) {
  for (const auto& [name, value] : session.environment()) setenv(name.c_str(), value.c_str(), 1);
  std::string problem;
  layer::Display* display = layer::openWaylandDisplay(problem);
  ASSERT_NE(display, nullptr) << problem;
  RecordingSink sink;
  display->setSink(&sink);
  layer::SurfaceSpec spec;
  spec.rect = layer::Rect{100, 100, 300, 200};
  spec.title = "Keys";
  const layer::SurfaceId surface = display->createSurface(spec);
  layer::Surface pixels(spec.rect.width(), spec.rect.height(), layer::colors::white);
  display->showSurface(surface, true);
  const layer::Rect all = pixels.bounds();
  display->present(surface, pixels, std::span<const layer::Rect>(&all, 1));
  display->focus(surface);
  ASSERT_TRUE(pumpUntil([&] { return hasWindow(session, "Keys"); })) << "the surface never showed";
  startInput();
  ASSERT_TRUE(pumpUntil([&] { return sink.focused; })) << "the surface never got the keyboard";
  ASSERT_TRUE(session.input("key a shift+a Escape"));
  ASSERT_TRUE(pumpUntil([&] { return sink.keys.size() >= 8; })) << sink.keys.size() << " keys came";

  struct Expected {
    UINT virtualKey;
    bool down;
    unsigned code;
    unsigned symbol;
    const char* text;
  };
  constexpr unsigned kX = 8;  // evdev to X keycodes
  const Expected expected[] = {
      {'A', true, KEY_A + kX, 0x61, "a"},
      {'A', false, KEY_A + kX, 0x61, ""},
      {VK_SHIFT, true, KEY_LEFTSHIFT + kX, 0xFFE1, ""},
      {'A', true, KEY_A + kX, 0x41, "A"},
      {'A', false, KEY_A + kX, 0x41, ""},
      {VK_SHIFT, false, KEY_LEFTSHIFT + kX, 0xFFE1, ""},
      {VK_ESCAPE, true, KEY_ESC + kX, 0xFF1B, "\x1B"},
      {VK_ESCAPE, false, KEY_ESC + kX, 0xFF1B, ""},
  };
  ASSERT_EQ(sink.keys.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const layer::KeyEvent& got = sink.keys[i];
    SCOPED_TRACE("key " + std::to_string(i));
    EXPECT_EQ(got.virtualKey, expected[i].virtualKey);
    EXPECT_EQ(got.down, expected[i].down);
    EXPECT_EQ(got.hardwareCode, expected[i].code);
    EXPECT_EQ(got.symbol, expected[i].symbol);
    EXPECT_EQ(got.text, expected[i].text);
  }
}

}  // namespace
}  // namespace wltest
