// Keyboard input from a display: WM_KEYDOWN / WM_KEYUP to the focus window
// (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held, and for F10), the key
// state GetKeyState reads, and TranslateMessage, which turns a key press
// into WM_CHAR (WM_SYSCHAR with Alt) for each byte of text the key produced.
// That text travels from the event to TranslateMessage through a small ring
// of slots whose index rides in the scan-code byte of lParam.
#include <array>
#include <string>

#include "user/window_manager.h"

namespace layer {
namespace {

constexpr int kKeyCount = 256;
constexpr SHORT kKeyDownBit = static_cast<SHORT>(0x8000);
constexpr SHORT kToggledBit = 0x0001;
constexpr int kTextSlots = 256;
constexpr LPARAM kKeyUpBits = static_cast<LPARAM>(0xC0000000u);  // previous state and transition
constexpr int kScanShift = 16;

std::array<bool, kKeyCount> keysDown{};
std::array<bool, kKeyCount> keysToggled{};
std::array<std::string, kTextSlots> keyTexts;
unsigned nextSlot = 1;  // slot 0 is "no text", for messages made by programs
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

}  // namespace

unsigned storeKeyText(std::string_view text) {
  if (text.empty()) return 0;
  unsigned slot = nextSlot;
  nextSlot = nextSlot + 1 < kTextSlots ? nextSlot + 1 : 1;
  keyTexts[slot].assign(text);
  return slot;
}

std::string_view keyTextFor(LPARAM lParam) {
  unsigned slot = static_cast<unsigned>((lParam >> kScanShift) & 0xFF);
  return slot == 0 ? std::string_view{} : std::string_view{keyTexts[slot]};
}

bool altPressedAlone() { return altAlone; }

void noteKeyState(UINT virtualKey, bool down) { setKeyState(virtualKey, down); }

void deliverKeyEvent(HWND topLevel, const KeyEvent& event) {
  Window* top = findLocalWindow(topLevel);
  if (top == nullptr) return;
  setKeyState(event.virtualKey, event.down);
  // Alt pressed and released with no other key between opens the menu bar.
  if (event.virtualKey == VK_MENU) {
    if (event.down) altAlone = true;
  } else if (event.down) {
    altAlone = false;
  }
  if (top->style & WS_DISABLED) return;
  Window* target = keyTarget(*top);
  if (!isEnabledChain(*target)) return;
  bool system = event.alt || event.virtualKey == VK_MENU || event.virtualKey == VK_F10;
  UINT message = event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  unsigned slot = event.down ? storeKeyText(event.text) : 0;
  LPARAM lParam = 1 | static_cast<LPARAM>(slot) << kScanShift;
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
  std::string_view text = keyTextFor(msg->lParam);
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
