// Opening the Wayland display. It is a module of its own (wayland/), opened
// here with dlopen only when the display chosen is Wayland, so a program
// that runs on X11 or headless never loads libwayland or xkbcommon. The
// module is looked for beside the program's own file, where the build and
// the install both put it, and nowhere else: a path from the environment
// would let anyone who can set it run code in the program.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "base/event_loop.h"
#include "base/program_name.h"
#include "base/settings.h"
#include "display/keysyms.h"
#include "display/wayland/host.h"
#include "gdi/canvas.h"
#include "gdi/font.h"
#include "gdi/style.h"
#include "kernel/codepage.h"

namespace layer {
namespace {

constexpr const char* kCaptionFace = "Tahoma";
constexpr int kCaptionPointSize = 8;
constexpr int kCaptionHeight = 18;  // at 96 DPI, as the classic caption
constexpr int kCloseBoxInset = 2;
constexpr int kCloseBoxWidth = 16;

int scaled(int size, int dpi) { return (size * dpi + kReferenceDpi / 2) / kReferenceDpi; }

void frameMetrics(int dpi, int& border, int& caption) {
  border = scaled(style::windowFrameWidth, dpi);
  caption = scaled(kCaptionHeight, dpi);
}

// The frame is drawn into a surface of the layer's own and copied out, so
// the module needs nothing of the renderer but this call.
void paintFrame(wayland::FramePicture& picture, std::string_view title, bool active, bool closePressed, int dpi) {
  Surface surface(picture.width, picture.height, colors::buttonFace);
  Canvas canvas(surface);
  int border = 0, captionHeight = 0;
  frameMetrics(dpi, border, captionHeight);
  const Rect inside = drawWindowFrame(canvas, surface.bounds());
  const Rect caption{inside.left, inside.top, inside.right, inside.top + captionHeight};
  const Font& font = Font::get(kCaptionFace, kCaptionPointSize, dpi, FontWeight::Bold);
  drawCaption(canvas, caption, title, font, active ? CaptionLook::Active : CaptionLook::Inactive);
  const int inset = scaled(kCloseBoxInset, dpi);
  const Rect close{caption.right - inset - scaled(kCloseBoxWidth, dpi), caption.top + inset, caption.right - inset,
                   caption.bottom - inset};
  drawCloseButton(canvas, close, closePressed ? ButtonLook::Pressed : ButtonLook::Normal);
  picture.caption = caption;
  picture.closeBox = close;
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* row = surface.row(y);
    std::copy(row, row + picture.width, picture.pixels + static_cast<size_t>(y) * picture.width);
  }
}

void notice(const char* text) { printNotice("%s", text); }
UINT virtualKey(uint32_t produced, uint32_t unshifted) { return virtualKeyFor(produced, unshifted); }
std::string fromUtf8(std::string_view text) { return cp1252FromUtf8(text); }
std::string toUtf8(std::string_view text) { return utf8FromCp1252(text); }

const wayland::Host& host() {
  static const wayland::Host table{
      .watchFd = watchFd,
      .unwatchFd = unwatchFd,
      .setWatchEvents = setWatchEvents,
      .tickCount = GetTickCount,
      .notice = notice,
      .dpiSetting = dpiSetting,
      .cp1252FromUtf8 = fromUtf8,
      .utf8FromCp1252 = toUtf8,
      .virtualKeyFor = virtualKey,
      .frameMetrics = frameMetrics,
      .paintFrame = paintFrame,
  };
  return table;
}

std::string programDirectory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string whole(path, static_cast<size_t>(length));
  const size_t slash = whole.rfind('/');
  return slash == std::string::npos ? "" : whole.substr(0, slash);
}

}  // namespace

// Null with `problem` empty when no compositor answers, or saying why the
// module could not be loaded or the compositor ended the connection.
Display* openWaylandDisplay(std::string& problem) {
  const std::string path = programDirectory() + "/" + wayland::kModuleFileName;
  // The module may be left out of an install (it comes in a package of its
  // own, so that X11 users need no Wayland library): say that plainly.
  if (::access(path.c_str(), F_OK) != 0) {
    problem = "the Wayland display is not installed (no " + path + ")";
    return nullptr;
  }
  // RTLD_LOCAL: the module's libraries stay its own and name nothing of the program.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    problem = "cannot load the Wayland display: " + std::string(why ? why : path);
    return nullptr;
  }
  auto create = reinterpret_cast<wayland::CreateDisplay>(dlsym(module, wayland::kCreateDisplaySymbol));
  if (create == nullptr) {
    problem = "cannot load the Wayland display: " + path + " is not it";
    dlclose(module);
    return nullptr;
  }
  // The module stays loaded to the end, as the display does.
  Display* display = create(host(), problem);
  if (display == nullptr) dlclose(module);
  return display;
}

}  // namespace layer
