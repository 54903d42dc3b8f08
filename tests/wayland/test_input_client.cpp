// A small Wayland client that moves and clicks a virtual pointer and types
// on a virtual keyboard, for the Wayland display's tests. It keeps one
// pointer and one keyboard for its whole life, since each device coming
// and going changes the seat's capabilities. Commands come on standard
// input, one a line; each is answered "ok" (or "error ...") once the
// compositor has seen it:
//   move X Y          the pointer to X, Y of the output (logical pixels)
//   press [right]     a button down; release [right] lets it go
//   click X Y [right] move, press and release
//   key NAME ...      each key by its keysym name, e.g. Return, alt+t, ctrl+c
//   type TEXT         the characters of TEXT
//   down NAME         a key held down, by its keysym name; up NAME lets it go
// Its keyboard has the US layout, or the layout and variant its arguments
// name (wayland_test_input us intl: one with dead keys).
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "test-input-protocols.h"

namespace {

constexpr uint32_t kEvdevOffset = 8;
constexpr uint32_t kKeymapFormatXkb = 1;
constexpr uint32_t kPressed = 1;
constexpr uint32_t kReleased = 0;

struct Client {
  wl_display* display = nullptr;
  wl_seat* seat = nullptr;
  wl_output* output = nullptr;
  zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  int width = 0, height = 0;
  uint32_t capabilities = 0;
  xkb_keymap* keymap = nullptr;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  uint32_t now() const {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  }
};

void onMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  auto* c = static_cast<Client*>(data);
  if (flags & WL_OUTPUT_MODE_CURRENT) {
    c->width = width;
    c->height = height;
  }
}
void onGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void onDone(void*, wl_output*) {}
void onScale(void*, wl_output*, int32_t) {}
const wl_output_listener kOutputListener{onGeometry, onMode, onDone, onScale, nullptr, nullptr};

void onCapabilities(void* data, wl_seat*, uint32_t capabilities) {
  static_cast<Client*>(data)->capabilities = capabilities;
}
void onSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{onCapabilities, onSeatName};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* c = static_cast<Client*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c->seat) {
    c->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    wl_seat_add_listener(c->seat, &kSeatListener, c);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !c->output) {
    c->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    wl_output_add_listener(c->output, &kOutputListener, c);
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    c->pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    c->keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

bool sendKeymap(Client& c, const char* layout, const char* variant) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_rule_names names{"evdev", "pc105", layout, variant, ""};
  c.keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!c.keymap) return false;
  char* text = xkb_keymap_get_as_string(c.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const size_t size = std::strlen(text) + 1;
  const int fd = memfd_create("test-keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) return false;
  zwp_virtual_keyboard_v1_keymap(c.keyboard, kKeymapFormatXkb, fd, static_cast<uint32_t>(size));
  close(fd);
  free(text);
  return true;
}

// The key and the shift level that type a keysym on the keymap.
bool findKey(const Client& c, xkb_keysym_t wanted, uint32_t& key, bool& shifted) {
  for (xkb_keycode_t code = xkb_keymap_min_keycode(c.keymap); code <= xkb_keymap_max_keycode(c.keymap); ++code) {
    for (xkb_level_index_t level = 0; level < 2; ++level) {
      const xkb_keysym_t* syms = nullptr;
      const int count = xkb_keymap_key_get_syms_by_level(c.keymap, code, 0, level, &syms);
      if (count > 0 && syms[0] == wanted) {
        key = code - kEvdevOffset;
        shifted = level == 1;
        return true;
      }
    }
  }
  return false;
}

// The modifier masks of the keymap sent, by their names.
uint32_t maskOf(const Client& c, const char* name) {
  const xkb_mod_index_t index = xkb_keymap_mod_get_index(c.keymap, name);
  return index == XKB_MOD_INVALID ? 0 : 1u << index;
}

uint32_t modifierOf(const Client& c, uint32_t key) {
  if (key == KEY_LEFTSHIFT) return maskOf(c, XKB_MOD_NAME_SHIFT);
  if (key == KEY_LEFTCTRL) return maskOf(c, XKB_MOD_NAME_CTRL);
  if (key == KEY_LEFTALT) return maskOf(c, XKB_MOD_NAME_ALT);
  return 0;
}

// A virtual keyboard says its modifiers itself, as a keyboard's driver
// would; the compositor passes them on.
void sendKey(Client& c, uint32_t key, uint32_t state) {
  static uint32_t held = 0;
  zwp_virtual_keyboard_v1_key(c.keyboard, c.now(), key, state);
  if (const uint32_t mask = modifierOf(c, key)) {
    held = state == kPressed ? held | mask : held & ~mask;
    zwp_virtual_keyboard_v1_modifiers(c.keyboard, held, 0, 0, 0);
  }
}

// "alt+t": modifiers held around the last key.
bool pressChord(Client& c, const std::string& chord) {
  std::vector<uint32_t> held;
  std::string rest = chord;
  for (;;) {
    const size_t plus = rest.find('+');
    if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
    const std::string modifier = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (modifier == "alt")
      held.push_back(KEY_LEFTALT);
    else if (modifier == "ctrl")
      held.push_back(KEY_LEFTCTRL);
    else if (modifier == "shift")
      held.push_back(KEY_LEFTSHIFT);
    else
      return false;
  }
  const xkb_keysym_t sym = xkb_keysym_from_name(rest.c_str(), XKB_KEYSYM_NO_FLAGS);
  uint32_t key = 0;
  bool shifted = false;
  if (sym == XKB_KEY_NoSymbol || !findKey(c, sym, key, shifted)) return false;
  if (shifted) held.push_back(KEY_LEFTSHIFT);
  for (uint32_t modifier : held) sendKey(c, modifier, kPressed);
  sendKey(c, key, kPressed);
  sendKey(c, key, kReleased);
  for (auto it = held.rbegin(); it != held.rend(); ++it) sendKey(c, *it, kReleased);
  return true;
}

void moveTo(Client& c, uint32_t x, uint32_t y) {
  zwlr_virtual_pointer_v1_motion_absolute(c.pointer, c.now(), x, y, static_cast<uint32_t>(c.width),
                                          static_cast<uint32_t>(c.height));
  zwlr_virtual_pointer_v1_frame(c.pointer);
}

void button(Client& c, uint32_t code, uint32_t state) {
  zwlr_virtual_pointer_v1_button(c.pointer, c.now(), code, state);
  zwlr_virtual_pointer_v1_frame(c.pointer);
}

bool run(Client& c, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "move" || command == "click") {
    uint32_t x = 0, y = 0;
    if (!(words >> x >> y)) return false;
    moveTo(c, x, y);
    if (command == "move") return true;
    std::string which;
    words >> which;
    const uint32_t code = which == "right" ? BTN_RIGHT : BTN_LEFT;
    button(c, code, kPressed);
    button(c, code, kReleased);
    return true;
  }
  if (command == "press" || command == "release") {
    std::string which;
    words >> which;
    button(c, which == "right" ? BTN_RIGHT : BTN_LEFT, command == "press" ? kPressed : kReleased);
    return true;
  }
  if (command == "key") {
    std::string chord;
    bool any = false;
    while (words >> chord) {
      if (!pressChord(c, chord)) return false;
      any = true;
    }
    return any;
  }
  if (command == "down" || command == "up") {
    std::string name;
    words >> name;
    const xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    uint32_t key = 0;
    bool shifted = false;
    if (sym == XKB_KEY_NoSymbol || !findKey(c, sym, key, shifted) || shifted) return false;
    sendKey(c, key, command == "down" ? kPressed : kReleased);
    return true;
  }
  if (command == "type") {
    std::string text;
    std::getline(words, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    for (unsigned char ch : text) {
      uint32_t key = 0;
      bool shifted = false;
      if (!findKey(c, xkb_utf32_to_keysym(ch), key, shifted)) return false;
      if (shifted) sendKey(c, KEY_LEFTSHIFT, kPressed);
      sendKey(c, key, kPressed);
      sendKey(c, key, kReleased);
      if (shifted) sendKey(c, KEY_LEFTSHIFT, kReleased);
    }
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const char* layout = argc > 1 ? argv[1] : "us";
  const char* variant = argc > 2 ? argv[2] : "";
  Client c;
  c.display = wl_display_connect(nullptr);
  if (!c.display) {
    std::cout << "error no compositor" << std::endl;
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(c.display);
  wl_registry_add_listener(registry, &kRegistryListener, &c);
  wl_display_roundtrip(c.display);
  wl_display_roundtrip(c.display);
  if (!c.seat || !c.pointerManager || !c.keyboardManager || c.width <= 0) {
    std::cout << "error the compositor offers no virtual input" << std::endl;
    return 1;
  }
  c.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c.pointerManager, c.seat);
  c.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c.keyboardManager, c.seat);
  if (!sendKeymap(c, layout, variant) || wl_display_roundtrip(c.display) < 0) {
    std::cout << "error no keymap" << std::endl;
    return 1;
  }
  // Ready once the seat has both devices: every client has been told so
  // by then, and takes its own pointer and keyboard from that news.
  const uint32_t both = WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD;
  while ((c.capabilities & both) != both) {
    if (wl_display_dispatch(c.display) < 0) return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    const bool done = run(c, line);
    if (wl_display_roundtrip(c.display) < 0) return 1;
    std::cout << (done ? "ok" : "error " + line) << std::endl;
  }
  return 0;
}
