// The seat's pointer: enter, leave, motion and the three buttons of a
// surface become the sink's pointer events in layer pixels; the ones on our
// own frame go to frame.cpp. The cursor is the theme's arrow (XCURSOR_THEME,
// XCURSOR_SIZE times the scale), set again on every enter, as Wayland wants.
#include <linux/input-event-codes.h>

#include <cstdlib>

#include "display/wayland/context.h"

namespace layer::wayland {
namespace {

constexpr int kDefaultCursorSize = 24;

PointerButton buttonOf(uint32_t button) {
  if (button == BTN_LEFT) return PointerButton::Left;
  if (button == BTN_RIGHT) return PointerButton::Right;
  if (button == BTN_MIDDLE) return PointerButton::Middle;
  return PointerButton::None;
}

UINT buttonFlag(PointerButton button) {
  if (button == PointerButton::Left) return MK_LBUTTON;
  if (button == PointerButton::Right) return MK_RBUTTON;
  if (button == PointerButton::Middle) return MK_MBUTTON;
  return 0;
}

void setCursor(Context& c, uint32_t serial) {
  Pointer& p = c.pointer;
  if (!p.themeTried) {
    p.themeTried = true;
    const char* size = std::getenv("XCURSOR_SIZE");
    const int wanted = size && std::atoi(size) > 0 ? std::atoi(size) : kDefaultCursorSize;
    p.theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), wanted * c.scale, c.shm);
    if (p.theme) p.cursorSurface = wl_compositor_create_surface(c.compositor);
  }
  if (p.theme == nullptr || p.cursorSurface == nullptr) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(p.theme, "left_ptr");
  if (cursor == nullptr) cursor = wl_cursor_theme_get_cursor(p.theme, "default");
  if (cursor == nullptr || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (buffer == nullptr) return;
  wl_surface_set_buffer_scale(p.cursorSurface, c.scale);
  wl_surface_attach(p.cursorSurface, buffer, 0, 0);
  wl_surface_damage(p.cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(p.cursorSurface);
  wl_pointer_set_cursor(p.pointer, serial, p.cursorSurface, static_cast<int32_t>(image->hotspot_x) / c.scale,
                        static_cast<int32_t>(image->hotspot_y) / c.scale);
}

void report(Context& c, PointerAction action, PointerButton button, uint32_t serial) {
  Pointer& p = c.pointer;
  Entry* entry = c.find(p.focus);
  if (entry == nullptr) return;
  if (p.onFrame) {
    framePointer(c, *entry, action, button, p.position, serial);
    return;
  }
  DisplaySink* sink = c.sink();
  if (sink == nullptr) return;
  PointerEvent event;
  event.action = action;
  event.button = button;
  event.position = p.position;
  event.keyState = p.buttons | (c.keyboard.shift ? MK_SHIFT : 0) | (c.keyboard.control ? MK_CONTROL : 0);
  event.time = c.host->tickCount();
  sink->pointer(entry->id, event);
}

Point layerPoint(const Context& c, wl_fixed_t x, wl_fixed_t y) {
  return Point{c.toLayer(wl_fixed_to_double(x)), c.toLayer(wl_fixed_to_double(y))};
}

void onEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  auto& c = *static_cast<Context*>(data);
  Entry* entry = c.entryOf(surface);
  c.pointer.enterSerial = serial;
  setCursor(c, serial);
  if (entry == nullptr) return;
  c.pointer.focus = entry->id;
  c.pointer.onFrame = entry->ownFrame && entry->ownFrame->surface == surface;
  c.pointer.position = layerPoint(c, x, y);
  report(c, PointerAction::Move, PointerButton::None, serial);
}

void onLeave(void* data, wl_pointer*, uint32_t serial, wl_surface*) {
  auto& c = *static_cast<Context*>(data);
  report(c, PointerAction::Leave, PointerButton::None, serial);
  c.pointer.focus = 0;
  c.pointer.onFrame = false;
}

void onMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto& c = *static_cast<Context*>(data);
  c.pointer.position = layerPoint(c, x, y);
  report(c, PointerAction::Move, PointerButton::None, c.lastSerial);
}

void onButton(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t code, uint32_t state) {
  auto& c = *static_cast<Context*>(data);
  const PointerButton button = buttonOf(code);
  if (button == PointerButton::None) return;
  const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
  // Win32 reports the buttons held after the event.
  if (pressed) {
    c.pointer.buttons |= buttonFlag(button);
    c.lastSerial = serial;
    c.lastInputSurface = c.pointer.focus;
  } else {
    c.pointer.buttons &= ~buttonFlag(button);
  }
  report(c, pressed ? PointerAction::Press : PointerAction::Release, button, serial);
}

void onAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void onFrame(void*, wl_pointer*) {}
void onAxisSource(void*, wl_pointer*, uint32_t) {}
void onAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void onAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener{onEnter, onLeave,      onMotion,   onButton,       onAxis,
                                           onFrame, onAxisSource, onAxisStop, onAxisDiscrete, nullptr};

}  // namespace

void takePointer(Context& c) {
  if (c.pointer.pointer != nullptr || c.seat == nullptr) return;
  c.pointer.pointer = wl_seat_get_pointer(c.seat);
  wl_pointer_add_listener(c.pointer.pointer, &kPointerListener, &c);
}

void releasePointer(Context& c) {
  if (c.pointer.pointer == nullptr) return;
  if (wl_pointer_get_version(c.pointer.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(c.pointer.pointer);
  } else {
    wl_pointer_destroy(c.pointer.pointer);
  }
  c.pointer.pointer = nullptr;
  c.pointer.focus = 0;
  c.pointer.buttons = 0;
}

void forgetSurfaceInput(Context& c, SurfaceId id) {
  if (c.pointer.focus == id) c.pointer.focus = 0;
  if (c.keyboard.focus == id) c.keyboard.focus = 0;
  if (c.keyboard.leftFrom == id) c.keyboard.leftFrom = 0;
  if (c.lastInputSurface == id) c.lastInputSurface = 0;
}

}  // namespace layer::wayland
