#include "display/headless/headless_display.h"

#include <cstdlib>

#include "user/window.h"

namespace layer {
namespace {

constexpr int kDefaultDpi = 96;
constexpr int kMinimumDpi = 48;
constexpr int kMaximumDpi = 480;
constexpr Size kScreenSize{1280, 1024};

int dpiFromEnvironment() {
  const char* text = std::getenv("DLG_DPI");
  if (text == nullptr || *text == '\0') return kDefaultDpi;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < kMinimumDpi || value > kMaximumDpi) return kDefaultDpi;
  return static_cast<int>(value);
}

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay() : dpi_(dpiFromEnvironment()) {}

  const char* name() const override { return "headless"; }
  int dpi() const override { return dpi_; }
  Size screenSize() const override { return kScreenSize; }

  // Windows keep the place the window manager gave them; nothing to map.
  void createWindow(Window&, WindowRole) override {}
  void destroyWindow(Window&) override {}
  void showWindow(Window& window, bool visible) override {
    if (window.top) window.top->mapped = visible;
  }
  void setTitle(Window&) override {}
  void moveWindow(Window&) override {}
  void setIcon(Window&, const uint32_t*, int, int) override {}
  // The surface already holds the pixels; there is nothing to copy them to.
  void present(Window&) override {}
  void activateWindow(Window&) override {}

  void setClipboardText(const std::string& text) override { clipboard_ = text; }
  bool clipboardText(std::string& text) override {
    text = clipboard_;
    return true;
  }

  Point pointerPosition() const override { return lastPointerPosition(); }

 private:
  int dpi_;
  std::string clipboard_;
};

}  // namespace

Display* createHeadlessDisplay() { return new HeadlessDisplay; }

}  // namespace layer
