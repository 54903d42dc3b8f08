// Keyboard input from a display: WM_KEYDOWN / WM_KEYUP to the focus window
// (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held, and for F10), the key
// state GetKeyState reads, and TranslateMessage, which turns a key press
// into WM_CHAR (WM_SYSCHAR with Alt) for each byte of text the key produced.
// That text travels from the event to TranslateMessage through a small ring
// of slots whose index rides in the scan-code byte of lParam. A key message
// a program or the automation client made itself has slot 0; it is
// translated from its virtual key, as the original's keyboard layout would.
//
// GetKeyState answers for the key message being handled, not for the
// keyboard as it is now: a display may deliver Ctrl down, C, C up and Ctrl up
// in one batch before the program reads any of them, and the program must
// still see Ctrl held while it handles the C. So each key event records its
// change in its slot, and the change is applied when the queue hands the
// message out (applyKeyStateOf). A key event that is dropped (its window is
// disabled) changes the state at once, since no message will carry it.
//
// For the same reason a key belongs to the window that has the keyboard when
// the program reads it, not when it arrives, as on Windows, where input
// waits in the queue unassigned until then: keys typed in the same breath as
// a click that moves the keyboard to another control go to that control
// (assignKeyInput, as the queue looks at each message).
#include <array>
#include <string>

#include "user/window_manager.h"
#include "user/access_hub.h"

namespace layer {
namespace {

constexpr int kKeyCount = 256;
constexpr SHORT kToggledBit = 0x0001;
constexpr int kTextSlots = 256;
constexpr LPARAM kKeyUpBits = static_cast<LPARAM>(0xC0000000u);  // previous state and transition
constexpr int kScanShift = 16;
constexpr LPARAM kPreviousStateBit = static_cast<LPARAM>(0x40000000);  // the key was already down

std::array<bool, kKeyCount> keysDown{};        // as GetKeyState answers it
std::array<bool, kKeyCount> physicallyDown{};  // as the display last told it
std::array<bool, kKeyCount> keysToggled{};
std::array<std::string, kTextSlots> keyTexts;
struct PendingKeyChange {
  UINT virtualKey = 0;
  bool down = false;
  bool pending = false;
  HWND topLevel = nullptr;  // the window the display gave the key to
  HWND postedTo = nullptr;  // its focus then, or since (assignKeyInput)
};
std::array<PendingKeyChange, kTextSlots> keyChanges;
unsigned nextSlot = 1;  // slot 0: a message a program made, not a display
bool altAlone = false;

void setKeyState(UINT vk, bool down) {
  if (vk >= kKeyCount) return;
  if (down && !keysDown[vk]) keysToggled[vk] = !keysToggled[vk];
  keysDown[vk] = down;
}

Window* keyTarget(Window& top) {
  Window* focus = focusWindow();
  if (focus && topLevelOf(*focus) == &top) return focus;
  return &top;
}

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

}  // namespace

unsigned storeKeyText(std::string_view text) {
  unsigned slot = nextSlot;
  nextSlot = nextSlot + 1 < kTextSlots ? nextSlot + 1 : 1;
  keyTexts[slot].assign(text);
  return slot;
}

// The character a key stands for without a display's help: letters (lower
// case unless Shift is down), digits and the few control keys.
std::string textOfVirtualKey(WPARAM vk) {
  bool shift = (GetKeyState(VK_SHIFT) & kKeyDownBit) != 0;
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(shift ? vk : vk + ('a' - 'A')));
  if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN ||
      vk == VK_ESCAPE) {
    return std::string(1, static_cast<char>(vk));
  }
  return "";
}

unsigned slotOf(const MSG& msg) { return static_cast<unsigned>((msg.lParam >> kScanShift) & 0xFF); }

std::string keyTextFor(const MSG& msg) {
  unsigned slot = slotOf(msg);
  return slot == 0 ? textOfVirtualKey(msg.wParam) : keyTexts[slot];
}

void applyKeyStateOf(const MSG& msg) {
  if (!isKeyMessage(msg.message)) return;
  PendingKeyChange& change = keyChanges[slotOf(msg)];
  if (!change.pending) return;
  change.pending = false;
  setKeyState(change.virtualKey, change.down);
}

void assignKeyInput(MSG& msg) {
  if (!isKeyMessage(msg.message)) return;
  PendingKeyChange& change = keyChanges[slotOf(msg)];
  // Only a display's key message still waiting; one a program posted to a
  // window of its choice stays there.
  if (!change.pending || change.postedTo != msg.hwnd || change.virtualKey != msg.wParam) return;
  Window* top = findLocalWindow(change.topLevel);
  Window* focus = focusWindow();
  if (top == nullptr || focus == nullptr || focus->handle == msg.hwnd || topLevelOf(*focus) != top) return;
  if ((top->style & WS_DISABLED) || !isEnabledChain(*focus)) return;
  msg.hwnd = focus->handle;
  change.postedTo = focus->handle;
}

bool altPressedAlone() { return altAlone; }

void noteKeyState(UINT virtualKey, bool down) { setKeyState(virtualKey, down); }

void deliverKeyEvent(HWND topLevel, const KeyEvent& event) {
  Window* top = findLocalWindow(topLevel);
  if (top == nullptr) return;
  // A screen reader's own keys (its modifier with a letter) are its alone.
  if (offerKeyToAccess(event)) return;
  top = findLocalWindow(topLevel);
  if (top == nullptr) return;
  bool keysDownBefore = event.virtualKey < kKeyCount && physicallyDown[event.virtualKey];
  if (event.virtualKey < kKeyCount) physicallyDown[event.virtualKey] = event.down;
  // Alt pressed and released with no other key between opens the menu bar.
  if (event.virtualKey == VK_MENU) {
    if (event.down) altAlone = true;
  } else if (event.down) {
    altAlone = false;
  }
  if (top->style & WS_DISABLED) {
    setKeyState(event.virtualKey, event.down);
    return;
  }
  Window* target = keyTarget(*top);
  if (!isEnabledChain(*target)) {
    setKeyState(event.virtualKey, event.down);
    return;
  }
  bool system = event.alt || event.virtualKey == VK_MENU || event.virtualKey == VK_F10;
  UINT message = event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  bool repeated = event.down && event.virtualKey < kKeyCount && keysDownBefore;
  unsigned slot = storeKeyText(event.down ? event.text : std::string());
  keyChanges[slot] = PendingKeyChange{event.virtualKey, event.down, true, top->handle, target->handle};
  LPARAM lParam = 1 | static_cast<LPARAM>(slot) << kScanShift;
  if (repeated) lParam |= kPreviousStateBit;
  if (event.alt) lParam |= static_cast<LPARAM>(KF_ALTDOWN) << kScanShift;
  if (!event.down) lParam |= kKeyUpBits;
  MSG msg{target->handle, message, event.virtualKey, lParam, event.time, {0, 0}};
  Point p = lastPointerPosition();
  msg.pt = POINT{p.x, p.y};
  postToQueue(msg);
}

}  // namespace layer

using namespace layer;

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  std::string text = keyTextFor(*msg);
  if (text.empty()) return FALSE;
  UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The characters come next, ahead of whatever input is already queued
  // (the key's release, the next key), as the original does.
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    MSG charMsg = *msg;
    charMsg.message = charMessage;
    charMsg.wParam = static_cast<unsigned char>(*it);
    postToQueueFront(charMsg);
  }
  return TRUE;
}

SHORT WINAPI GetKeyState(int vk) {
  if (vk < 0 || vk >= kKeyCount) return 0;
  SHORT state = keysDown[vk] ? kKeyDownBit : 0;
  if (keysToggled[vk]) state |= kToggledBit;
  return state;
}
