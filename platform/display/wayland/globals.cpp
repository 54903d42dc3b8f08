// The registry's globals: which are bound, at which version, and what the
// outputs and the seat say about themselves. The DPI is chosen once, when
// the connection opens, before any window exists (scale.h says from what):
// an output at scale 2 gets crisp pixels at 192 DPI, one at 1.5 at 144.
//
// A compositor that offers wp_fractional_scale_v1 tells a surface its
// preferred scale, but only once the surface exists, and most only once it
// is on an output. So a probe surface, never shown, asks in the same round
// trip that brings the outputs' sizes; if its answer is in by then, it is
// used, else the outputs' logical sizes from xdg-output tell the same
// fractional scale. When the scale changes later (the window moves to
// another output, the user rescales it), the layer keeps its DPI: the
// window keeps its logical size, and the compositor scales its pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/wayland/context.h"

namespace layer::wayland {
namespace {

// The newest versions the display speaks.
constexpr uint32_t kCompositorVersion = 4;
constexpr uint32_t kWmBaseVersion = 2;
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kOutputVersion = 2;
constexpr uint32_t kDataDeviceManagerVersion = 3;
constexpr uint32_t kXdgOutputManagerVersion = 1;  // logical_size is all it is asked for

template <class T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void onPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener{onPing};

void onOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                      int32_t) {}
void onOutputMode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
  auto& context = *static_cast<Context*>(data);
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  for (Output& o : context.outputs) {
    if (o.output == output) o.mode = Size{width, height};
  }
}
void onOutputDone(void*, wl_output*) {}
void onOutputScale(void* data, wl_output* output, int32_t scale) {
  auto& context = *static_cast<Context*>(data);
  for (Output& o : context.outputs) {
    if (o.output == output) o.scale = std::max(1, scale);
  }
}
// Name and description come with version 4, which is not bound.
const wl_output_listener kOutputListener{onOutputGeometry, onOutputMode, onOutputDone, onOutputScale, nullptr, nullptr};

void onXdgOutputPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
void onXdgOutputSize(void* data, zxdg_output_v1* xdgOutput, int32_t width, int32_t height) {
  auto& context = *static_cast<Context*>(data);
  for (Output& o : context.outputs) {
    if (o.xdgOutput == xdgOutput) o.logical = Size{width, height};
  }
}
void onXdgOutputDone(void*, zxdg_output_v1*) {}
// Name and description come with version 2, which is not bound.
const zxdg_output_v1_listener kXdgOutputListener{onXdgOutputPosition, onXdgOutputSize, onXdgOutputDone, nullptr,
                                                 nullptr};

void watchXdgOutput(Context& c, Output& output) {
  if (c.xdgOutputManager == nullptr || output.xdgOutput != nullptr) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(c.xdgOutputManager, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &c);
}

void onPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) { *static_cast<uint32_t*>(data) = scale; }
const wp_fractional_scale_v1_listener kProbeListener{onPreferredScale};

// Test devices come and go, so the seat's devices are taken and released
// whenever its capabilities change.
void onSeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
  auto& context = *static_cast<Context*>(data);
  if (capabilities & WL_SEAT_CAPABILITY_POINTER) {
    takePointer(context);
  } else {
    releasePointer(context);
  }
  if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) {
    takeKeyboard(context);
  } else {
    releaseKeyboard(context);
  }
}
void onSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{onSeatCapabilities, onSeatName};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto& c = *static_cast<Context*>(data);
  auto is = [&](const wl_interface& wanted) { return std::strcmp(interface, wanted.name) == 0; };
  if (is(wl_compositor_interface)) {
    c.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (is(wl_subcompositor_interface)) {
    c.subcompositor = bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
  } else if (is(wl_shm_interface)) {
    c.shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (is(xdg_wm_base_interface)) {
    c.wmBase = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, kWmBaseVersion);
    xdg_wm_base_add_listener(c.wmBase, &kWmBaseListener, &c);
  } else if (is(wl_seat_interface) && c.seat == nullptr) {
    c.seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion);
    wl_seat_add_listener(c.seat, &kSeatListener, &c);
  } else if (is(wl_output_interface)) {
    Output output;
    output.name = name;
    output.output = bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion);
    wl_output_add_listener(output.output, &kOutputListener, &c);
    c.outputs.push_back(output);
    watchXdgOutput(c, c.outputs.back());
  } else if (is(wl_data_device_manager_interface)) {
    c.dataDeviceManager = bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, version,
                                                       kDataDeviceManagerVersion);
  } else if (is(zxdg_decoration_manager_v1_interface)) {
    c.decorationManager =
        bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (is(xdg_activation_v1_interface)) {
    c.activation = bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
  } else if (is(wp_viewporter_interface)) {
    c.viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (is(zxdg_output_manager_v1_interface)) {
    c.xdgOutputManager = bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version,
                                                      kXdgOutputManagerVersion);
    // Outputs listed before the manager.
    for (Output& o : c.outputs) watchXdgOutput(c, o);
  } else if (is(wp_fractional_scale_manager_v1_interface)) {
    c.fractionalManager =
        bind<wp_fractional_scale_manager_v1>(registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  }
}

void onGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto& c = *static_cast<Context*>(data);
  std::erase_if(c.outputs, [&](const Output& o) {
    if (o.name != name) return false;
    if (o.xdgOutput) zxdg_output_v1_destroy(o.xdgOutput);
    wl_output_destroy(o.output);
    return true;
  });
}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

}  // namespace

bool bindGlobals(Context& c) {
  // Read once: a window keeps the frame it started with.
  const char* frame = std::getenv("DLG_WAYLAND_FRAME");
  c.ownFrameWanted = frame != nullptr && std::strcmp(frame, "own") == 0;
  c.registry = wl_display_get_registry(c.connection);
  wl_registry_add_listener(c.registry, &kRegistryListener, &c);
  // The first round trip lists the globals, the second brings what the bound
  // ones say of themselves (output scales, modes and logical sizes, seat
  // capabilities) and the probe's preferred scale, if it comes at once.
  if (!roundtripInTime(c)) return false;
  if (c.compositor == nullptr || c.shm == nullptr || c.wmBase == nullptr) return false;
  wl_surface* probe = nullptr;
  wp_fractional_scale_v1* probeScale = nullptr;
  uint32_t preferred120 = 0;
  if (c.fractionalManager != nullptr && c.viewporter != nullptr) {
    probe = wl_compositor_create_surface(c.compositor);
    probeScale = wp_fractional_scale_manager_v1_get_fractional_scale(c.fractionalManager, probe);
    wp_fractional_scale_v1_add_listener(probeScale, &kProbeListener, &preferred120);
  }
  const bool answered = roundtripInTime(c);
  if (probeScale) wp_fractional_scale_v1_destroy(probeScale);
  if (probe) wl_surface_destroy(probe);
  if (!answered) return false;
  chooseScale(c, preferred120);
  return true;
}

void chooseScale(Context& c, uint32_t preferred120) {
  ScaleHints hints;
  hints.setting = c.host->dpiSetting();
  hints.preferred120 = preferred120;
  hints.viewporter = c.viewporter != nullptr;
  for (const Output& o : c.outputs) {
    hints.integerScale = std::max(hints.integerScale, o.scale);
    hints.outputRatio = std::max(hints.outputRatio, outputRatio(o.mode.cx, o.mode.cy, o.logical.cx, o.logical.cy));
  }
  c.scaling = scalingFor(chooseDpi(hints), hints.viewporter);
  c.dpi = c.scaling.dpi;
  c.scale = c.scaling.bufferScale;
}

}  // namespace layer::wayland
