// What every part of the Wayland display shares: the connection and the
// globals bound from its registry, the seat's devices, and one entry per
// surface of the seam, found by its id. The parts are small: globals.cpp
// binds the registry, windows.cpp gives surfaces their roles (toplevel,
// popup) and answers configure, buffers.cpp puts pixels on them, frame.cpp
// draws the title bar where the compositor draws none, pointer.cpp,
// keyboard.cpp and clipboard.cpp do one job each.
//
// Places: Wayland has no global coordinates, so the layer's own screen is
// kept. A toplevel stays where the layer thinks it is; a popup is placed
// relative to its parent from the two screen rectangles, and its real place
// from the compositor is reported back. The layer's pixels are the buffer's
// pixels: at an output scale s the layer renders at 96 x s DPI and the
// surface's logical size is its pixel size / s (scale.h says how).
#pragma once

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "display/display.h"
#include "display/wayland/host.h"
#include "display/wayland/scale.h"
#include "fractional-scale.h"
#include "viewporter.h"
#include "xdg-activation.h"
#include "xdg-decoration.h"
#include "xdg-output.h"
#include "xdg-shell.h"

namespace layer::wayland {

struct Context;

inline Point offsetBy(Point p, Point d) { return Point{p.x + d.x, p.y + d.y}; }
inline Point offsetBack(Point p, Point d) { return Point{p.x - d.x, p.y - d.y}; }

// One wl_shm buffer in its own memfd mapping.
struct Buffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  size_t bytes = 0;
  int width = 0;
  int height = 0;
  bool busy = false;        // the compositor holds it until release
  std::vector<Rect> stale;  // what changed in the window since this buffer last had it
  Context* context = nullptr;
  SurfaceId owner = 0;  // whose pixels wait for it, 0 for a frame's
};

// Two buffers, the one the compositor released reused.
struct BufferPair {
  Buffer buffers[2];
  // A buffer of this size that the compositor does not hold, or null.
  Buffer* free(Context& context, SurfaceId owner, int width, int height);
  void addDamage(const std::vector<Rect>& areas);
};

// Adds rectangles to a damage list; a long list becomes its bounding box,
// which costs less to copy and to tell than many small pieces.
void addToDamage(std::vector<Rect>& list, Rect area);

// The frame we draw ourselves where the compositor draws none: a
// subsurface below the window's own, the frame and caption around it.
struct OwnFrame {
  wl_surface* surface = nullptr;
  wl_subsurface* subsurface = nullptr;
  wp_viewport* viewport = nullptr;  // at a DPI no multiple of 96, as the window's own
  BufferPair buffers;
  FramePicture picture;  // the last painted layout (closeBox, caption), in layer pixels
  int border = 0;
  int caption = 0;
  bool active = false;
  bool closePressed = false;
  bool pressInClose = false;
  std::string paintedTitle;  // what the last painting showed, to paint only on a change
  bool paintedActive = false;
  bool paintedPressed = false;
  Size paintedSize{0, 0};
};

struct Entry {
  SurfaceId id = 0;
  WindowRole role = WindowRole::Normal;
  Rect rect;          // in the layer's screen, layer pixels
  std::string title;  // Windows-1252
  SurfaceId belongsTo = 0;
  FrameControls frame;
  bool visible = false;

  // Made when the surface is shown, destroyed when it is hidden.
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  xdg_popup* popup = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  SurfaceId parent = 0;  // a popup's parent
  bool grabbed = false;  // a popup that holds the seat's input
  bool configured = false;
  bool activated = false;
  bool focusWanted = false;
  uint64_t shownOrder = 0;  // when it was last shown, to find the topmost popup
  Point popupOffset{0, 0};  // a popup's place from its configure, logical, in the parent's geometry
  std::unique_ptr<OwnFrame> ownFrame;

  // Pixels: the layer's surface, read when a buffer is filled.
  const Surface* source = nullptr;
  std::vector<Rect> pendingDamage;  // not yet committed
  wl_callback* frameCallback = nullptr;
  BufferPair buffers;

  bool isPopup() const { return role == WindowRole::Menu || role == WindowRole::Tooltip; }
};

struct Output {
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  uint32_t name = 0;
  int scale = 1;
  Size mode{0, 0};
  Size logical{0, 0};  // from xdg-output: the mode's size over the output's real, perhaps fractional, scale
};

struct Keyboard {
  wl_keyboard* keyboard = nullptr;
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  xkb_compose_table* composeTable = nullptr;
  xkb_compose_state* compose = nullptr;
  bool composeTried = false;
  SurfaceId focus = 0;
  int repeatRate = 25;    // per second; 0 is no repeat
  int repeatDelay = 600;  // ms
  int repeatTimer = -1;   // timerfd
  int repeatWatch = -1;
  uint32_t repeatKey = 0;  // the evdev code repeating, 0 for none
  KeyEvent repeatEvent;    // what the repeating key reports again
  bool shift = false;      // for the pointer's MK_SHIFT and MK_CONTROL
  bool control = false;
  SurfaceId leftFrom = 0;  // left, and not yet known whether for another window of ours
};

struct Pointer {
  wl_pointer* pointer = nullptr;
  SurfaceId focus = 0;
  bool onFrame = false;  // over our own frame rather than the window
  Point position{0, 0};  // layer pixels in the focused surface (or its frame)
  UINT buttons = 0;      // MK_*
  uint32_t enterSerial = 0;
  wl_cursor_theme* theme = nullptr;
  wl_surface* cursorSurface = nullptr;
  bool themeTried = false;
};

struct Clipboard {
  wl_data_device* device = nullptr;
  wl_data_source* source = nullptr;    // ours, while we hold the selection
  std::string text;                    // Windows-1252, what we offer
  wl_data_offer* selection = nullptr;  // the other program's, with its types
  std::map<wl_data_offer*, std::vector<std::string>> offerTypes;
};

struct Context {
  const Host* host = nullptr;
  const layer::Display* display = nullptr;  // whose sink hears what happens
  wl_display* connection = nullptr;
  std::chrono::steady_clock::time_point answerBy;  // the start's round trips give up then
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_seat* seat = nullptr;
  wl_data_device_manager* dataDeviceManager = nullptr;
  zxdg_decoration_manager_v1* decorationManager = nullptr;
  bool ownFrameWanted = false;  // DLG_WAYLAND_FRAME=own: our frame even where the compositor offers one
  xdg_activation_v1* activation = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager = nullptr;
  zxdg_output_manager_v1* xdgOutputManager = nullptr;
  std::vector<Output> outputs;

  Keyboard keyboard;
  Pointer pointer;
  Clipboard clipboard;
  uint32_t lastSerial = 0;  // of the last press or key, for grabs, moves and the clipboard
  SurfaceId lastInputSurface = 0;

  // Chosen once as the connection opens (globals.cpp); dpi and scale repeat
  // scaling's dpi and bufferScale for the parts that need no more.
  Scaling scaling;
  int dpi = 96;
  int scale = 1;  // the buffer scale: dpi / 96 when whole
  std::map<SurfaceId, Entry> entries;
  SurfaceId nextId = 1;
  uint64_t nextStack = 1;

  Entry* find(SurfaceId id);
  Entry* entryOf(wl_surface* surface);  // also for a frame's surface
  DisplaySink* sink() const { return display ? display->sink() : nullptr; }
  // Layer pixels from logical ones, and back.
  int toLayer(double logical) const;
  int toLogical(int layerPixels) const;
};

// globals.cpp: binds the registry's globals, waits until they are known,
// and chooses the DPI.
bool bindGlobals(Context& context);
// The DPI from what the outputs said and the preferred fractional scale in
// 120ths (0 when none came), once, as the connection opens.
void chooseScale(Context& context, uint32_t preferred120);

// windows.cpp
void showEntry(Context& context, Entry& entry);
void hideEntry(Context& context, Entry& entry);
void retitleEntry(Context& context, Entry& entry);
void focusEntry(Context& context, Entry& entry);
// The toplevel a surface (a popup, perhaps of a popup) belongs to.
Entry* rootOf(Context& context, Entry& entry);

// buffers.cpp
void presentEntry(Context& context, Entry& entry);  // commits pending damage when it may
void dropBuffers(BufferPair& pair);

// frame.cpp
void makeOwnFrame(Context& context, Entry& entry);
void dropOwnFrame(Entry& entry);
void paintOwnFrame(Context& context, Entry& entry);
// Pointer on the frame's surface, in layer pixels of the frame; true when used.
void framePointer(Context& context, Entry& entry, PointerAction action, PointerButton button, Point at,
                  uint32_t serial);
// Where the window's own surface lies in the frame, in layer pixels.
Point frameClientOrigin(const Entry& entry);

// pointer.cpp, keyboard.cpp, clipboard.cpp: taken and released with the seat's capabilities.
void takePointer(Context& context);
void releasePointer(Context& context);
void takeKeyboard(Context& context);
void releaseKeyboard(Context& context);
// After a batch of events: a keyboard that left and came to no window of ours went to another program.
void settleKeyboardFocus(Context& context);
void forgetSurfaceInput(Context& context, SurfaceId id);
void takeDataDevice(Context& context);
void ownClipboard(Context& context, const std::string& text);
bool readClipboard(Context& context, std::string& text);

// wayland_display.cpp: ends the program when the connection is gone.
[[noreturn]] void connectionLost(Context& context);
// The line that says how the connection ended.
std::string lossOf(Context& context);
// A round trip that gives up at `answerBy`, so that a compositor that never
// answers cannot hold the start up; false when it did not come back.
bool roundtripInTime(Context& context);
void flushConnection(Context& context);

}  // namespace layer::wayland
