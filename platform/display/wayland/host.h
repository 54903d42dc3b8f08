// What the Wayland display, a module of its own, takes from the program that
// opens it. The module is opened at run time only when the display is
// Wayland (display.cpp), so that a program on X11 never loads libwayland or
// xkbcommon. It links nothing of the layer: everything it needs from the
// layer (the one event loop, the code page, the key table, the renderer
// that paints its own title bar) comes through this table, so there is one
// event loop in the process and one of everything else.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "display/display.h"

namespace layer::wayland {

// The title bar the module draws where the compositor draws no frame.
struct FramePicture {
  uint32_t* pixels = nullptr;  // width x height, rows packed, 0x00RRGGBB
  int width = 0;
  int height = 0;
  Rect client;    // where the window's own surface goes inside the frame
  Rect closeBox;  // filled in by the painter
  Rect caption;   // filled in by the painter
};

struct Host {
  int (*watchFd)(int fd, short events, std::function<void(short)> callback);
  void (*unwatchFd)(int id);
  void (*setWatchEvents)(int id, short events);
  DWORD (*tickCount)();
  // One line on standard error, signed with the program's name.
  void (*notice)(const char* text);
  std::optional<int> (*dpiSetting)();
  std::string (*cp1252FromUtf8)(std::string_view text);
  std::string (*utf8FromCp1252)(std::string_view text);
  UINT (*virtualKeyFor)(uint32_t produced, uint32_t unshifted);
  // The classic frame's sizes at this DPI: the border and the caption's height.
  void (*frameMetrics)(int dpi, int& border, int& caption);
  // Paints the frame, caption and close box around `picture.client`.
  void (*paintFrame)(FramePicture& picture, std::string_view title, bool active, bool closePressed, int dpi);
};

// The module's one entry point: the display, or null (with nothing printed)
// when no compositor answers; `problem` then says what went wrong, when the
// compositor answered and ended the connection (a protocol error).
using CreateDisplay = layer::Display* (*)(const Host& host, std::string& problem);
inline constexpr const char* kCreateDisplaySymbol = "dlgCreateWaylandDisplay";
inline constexpr const char* kModuleFileName = "dlg-wayland.so";

}  // namespace layer::wayland
