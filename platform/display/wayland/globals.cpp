// The registry's globals: which are bound, at which version, and what the
// outputs and the seat say about themselves. The DPI is chosen once, when
// the connection opens: DLG_DPI wins, else 96 times the largest output
// scale, so an output at scale 2 gets crisp pixels at 192 DPI.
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
  } else if (is(wp_fractional_scale_manager_v1_interface)) {
    c.fractionalManager =
        bind<wp_fractional_scale_manager_v1>(registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  }
}

void onGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto& c = *static_cast<Context*>(data);
  std::erase_if(c.outputs, [&](const Output& o) {
    if (o.name != name) return false;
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
  // ones say of themselves (output scales and modes, seat capabilities).
  if (wl_display_roundtrip(c.connection) < 0 || wl_display_roundtrip(c.connection) < 0) return false;
  if (c.compositor == nullptr || c.shm == nullptr || c.wmBase == nullptr) return false;
  outputsChanged(c);
  return true;
}

void outputsChanged(Context& c) {
  int largest = 1;
  for (const Output& o : c.outputs) largest = std::max(largest, o.scale);
  c.dpi = c.host->dpiSetting().value_or(kReferenceDpi * largest);
  // A whole multiple of 96 is a buffer scale; any other DPI needs the
  // viewporter to show the buffer at its logical size.
  c.scale = c.dpi % kReferenceDpi == 0 ? c.dpi / kReferenceDpi : 1;
}

}  // namespace layer::wayland
