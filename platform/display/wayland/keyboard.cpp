// The seat's keyboard, through xkbcommon: the keymap comes from the
// compositor, modifiers through xkb_state_update_mask, the keysyms become
// virtual keys through the key table the X11 display uses too, and the text
// is the key's UTF-8 turned into Windows-1252. Dead keys compose from the
// locale's compose table (opened at the first key, as the X11 display opens
// its input method). Key repeat is the client's job on Wayland: a timer at
// the compositor's rate and delay sends the held key's press again.
#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdlib>

#include "display/wayland/context.h"

namespace layer::wayland {
namespace {

constexpr uint32_t kEvdevOffset = 8;  // xkb keycodes are evdev codes plus 8
constexpr char kDeleteCharacter = 0x7F;
constexpr size_t kTextBuffer = 64;
constexpr int kMillisecondsPerSecond = 1000;
constexpr long kNanosecondsPerMillisecond = 1000000;

void dropKeymap(Keyboard& k) {
  if (k.state) xkb_state_unref(k.state);
  if (k.keymap) xkb_keymap_unref(k.keymap);
  k.state = nullptr;
  k.keymap = nullptr;
}

const char* composeLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

void startCompose(Keyboard& k) {
  k.composeTried = true;
  k.composeTable = xkb_compose_table_new_from_locale(k.xkb, composeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (k.composeTable) k.compose = xkb_compose_state_new(k.composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
}

void setTimer(Keyboard& k, int firstMs, int intervalMs) {
  itimerspec spec{};
  spec.it_value.tv_sec = firstMs / kMillisecondsPerSecond;
  spec.it_value.tv_nsec = (firstMs % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
  spec.it_interval.tv_sec = intervalMs / kMillisecondsPerSecond;
  spec.it_interval.tv_nsec = (intervalMs % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
  if (k.repeatTimer >= 0) timerfd_settime(k.repeatTimer, 0, &spec, nullptr);
}

void stopRepeat(Keyboard& k) {
  k.repeatKey = 0;
  setTimer(k, 0, 0);
}

void reportKey(Context& c, const KeyEvent& event) {
  Entry* entry = c.find(c.keyboard.focus);
  DisplaySink* sink = c.sink();
  if (entry == nullptr || sink == nullptr) return;
  // A menu that grabbed the keyboard is the window's: keys go to its window.
  sink->key(rootOf(c, *entry)->id, event);
}

void onRepeat(Context& c) {
  Keyboard& k = c.keyboard;
  uint64_t expirations = 0;
  if (read(k.repeatTimer, &expirations, sizeof expirations) <= 0 || k.repeatKey == 0) return;
  KeyEvent again = k.repeatEvent;
  again.time = c.host->tickCount();
  reportKey(c, again);
}

// The text a pressed key types, with dead keys composed first; false when
// the compose sequence took the key: a dead key that starts or goes on with
// a sequence, or a key that cancels one (one that composes nothing with it,
// Escape), which types nothing and is not passed on, as the X input method
// filters such keys on X11. `sym` becomes the composed character's keysym.
bool textOf(Keyboard& k, xkb_keycode_t code, xkb_keysym_t& sym, std::string& text) {
  char buffer[kTextBuffer] = {};
  if (!k.composeTried) startCompose(k);
  if (k.compose && xkb_compose_state_feed(k.compose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_compose_state_get_status(k.compose)) {
      case XKB_COMPOSE_COMPOSING: return false;
      case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(k.compose); return false;
      case XKB_COMPOSE_COMPOSED:
        xkb_compose_state_get_utf8(k.compose, buffer, sizeof buffer);
        sym = xkb_compose_state_get_one_sym(k.compose);
        xkb_compose_state_reset(k.compose);
        text = buffer;
        return true;
      case XKB_COMPOSE_NOTHING: break;
    }
  }
  xkb_state_key_get_utf8(k.state, code, buffer, sizeof buffer);
  text = buffer;
  return true;
}

void onKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto& c = *static_cast<Context*>(data);
  Keyboard& k = c.keyboard;
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  dropKeymap(k);
  k.keymap = xkb_keymap_new_from_buffer(k.xkb, static_cast<const char*>(text), size - 1, XKB_KEYMAP_FORMAT_TEXT_V1,
                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (k.keymap) k.state = xkb_state_new(k.keymap);
}

void onEnter(void* data, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
  auto& c = *static_cast<Context*>(data);
  Entry* entry = c.entryOf(surface);
  if (entry == nullptr) return;
  c.keyboard.focus = entry->id;
  c.lastSerial = serial;
  Entry* root = rootOf(c, *entry);
  const bool returning = c.keyboard.leftFrom == root->id;
  c.keyboard.leftFrom = 0;
  if (entry->isPopup() || returning) return;
  if (DisplaySink* sink = c.sink()) sink->focusGained(root->id);
}

void onLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
  auto& c = *static_cast<Context*>(data);
  stopRepeat(c.keyboard);
  // A dead key pressed here does not compose with a key typed elsewhere.
  if (c.keyboard.compose) xkb_compose_state_reset(c.keyboard.compose);
  Entry* entry = c.entryOf(surface);
  c.keyboard.focus = 0;
  // Whether the keyboard went to another program is known once the batch
  // of events is done: an enter on another window of ours may follow.
  if (entry != nullptr) c.keyboard.leftFrom = rootOf(c, *entry)->id;
}

void onKey(void* data, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t state) {
  auto& c = *static_cast<Context*>(data);
  Keyboard& k = c.keyboard;
  if (k.state == nullptr) return;
  const xkb_keycode_t code = key + kEvdevOffset;
  const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
  const xkb_keysym_t produced = xkb_state_key_get_one_sym(k.state, code);
  xkb_keysym_t sym = produced;
  const xkb_keysym_t* levels = nullptr;
  const xkb_layout_index_t layout = xkb_state_key_get_layout(k.state, code);
  const int count = xkb_keymap_key_get_syms_by_level(k.keymap, code, layout, 0, &levels);
  const xkb_keysym_t unshifted = count > 0 ? levels[0] : 0;
  KeyEvent event;
  event.down = down;
  event.alt = xkb_state_mod_name_is_active(k.state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
  event.time = c.host->tickCount();
  // What a screen reader's key listeners bind keys by, as on X11: the XKB
  // keycode (the X keycode of the same key) and the key's keysym.
  event.hardwareCode = code;
  event.symbol = produced;
  if (down) {
    c.lastSerial = serial;
    c.lastInputSurface = k.focus;
    std::string typed;
    if (!textOf(k, code, sym, typed)) {
      stopRepeat(k);  // a new press ends the repeat of the key before it
      return;
    }
    std::string text = c.host->cp1252FromUtf8(typed);
    // Delete types DEL in xkb; on Windows it types nothing.
    std::erase(text, kDeleteCharacter);
    event.text = std::move(text);
  }
  event.virtualKey = c.host->virtualKeyFor(sym, unshifted);
  if (down && k.repeatRate > 0 && xkb_keymap_key_repeats(k.keymap, code)) {
    k.repeatKey = key;
    k.repeatEvent = event;
    // The key that ended a dead key's sequence repeats as itself ("\xE9", then
    // e e e), as its repeated presses would type on X11.
    if (sym != produced) {
      char plain[kTextBuffer] = {};
      xkb_state_key_get_utf8(k.state, code, plain, sizeof plain);
      k.repeatEvent.text = c.host->cp1252FromUtf8(plain);
      k.repeatEvent.virtualKey = c.host->virtualKeyFor(produced, unshifted);
    }
    setTimer(k, k.repeatDelay, kMillisecondsPerSecond / k.repeatRate);
  } else if (!down && key == k.repeatKey) {
    stopRepeat(k);
  }
  if (event.virtualKey == 0 && event.text.empty()) return;
  reportKey(c, event);
}

void onModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                 uint32_t group) {
  auto& c = *static_cast<Context*>(data);
  Keyboard& k = c.keyboard;
  if (k.state == nullptr) return;
  xkb_state_update_mask(k.state, depressed, latched, locked, 0, 0, group);
  k.shift = xkb_state_mod_name_is_active(k.state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
  k.control = xkb_state_mod_name_is_active(k.state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
}

void onRepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
  auto& k = static_cast<Context*>(data)->keyboard;
  k.repeatRate = rate > 0 ? std::min(rate, kMillisecondsPerSecond) : 0;
  k.repeatDelay = delay > 0 ? delay : 0;
}

const wl_keyboard_listener kKeyboardListener{onKeymap, onEnter, onLeave, onKey, onModifiers, onRepeatInfo};

}  // namespace

void takeKeyboard(Context& c) {
  Keyboard& k = c.keyboard;
  if (k.keyboard != nullptr || c.seat == nullptr) return;
  if (k.xkb == nullptr) k.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (k.xkb == nullptr) return;
  if (k.repeatTimer < 0) {
    k.repeatTimer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (k.repeatTimer >= 0) k.repeatWatch = c.host->watchFd(k.repeatTimer, POLLIN, [&c](short) { onRepeat(c); });
  }
  k.keyboard = wl_seat_get_keyboard(c.seat);
  wl_keyboard_add_listener(k.keyboard, &kKeyboardListener, &c);
  takeDataDevice(c);
}

void releaseKeyboard(Context& c) {
  Keyboard& k = c.keyboard;
  if (k.keyboard == nullptr) return;
  stopRepeat(k);
  if (wl_keyboard_get_version(k.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(k.keyboard);
  } else {
    wl_keyboard_destroy(k.keyboard);
  }
  k.keyboard = nullptr;
  dropKeymap(k);
  if (k.focus != 0) k.leftFrom = k.focus;
  k.focus = 0;
}

void settleKeyboardFocus(Context& c) {
  const SurfaceId left = c.keyboard.leftFrom;
  if (left == 0 || c.keyboard.focus != 0) return;
  c.keyboard.leftFrom = 0;
  if (c.find(left) != nullptr && c.sink() != nullptr) c.sink()->focusLeftProgram(left);
}

}  // namespace layer::wayland
