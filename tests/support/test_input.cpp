#include "test_input.h"

namespace test_input {
namespace {

// While pumpUntil waits, a timer this often makes sure it looks at `done`
// even when nothing else arrives.
constexpr UINT kPumpTickMs = 5;

Pacing currentPacing = Pacing::AsItComes;

void paced() {
  if (currentPacing == Pacing::OneByOne) pump();
}

}  // namespace

void setPacing(Pacing pacing) { currentPacing = pacing; }

void key(HWND topLevel, UINT virtualKey, bool down, const std::string& text, bool alt) {
  layer::KeyEvent event;
  event.virtualKey = virtualKey;
  event.down = down;
  event.text = text;
  event.alt = alt;
  event.time = GetTickCount();
  layer::deliverKeyEvent(topLevel, event);
  paced();
}

void tap(HWND topLevel, UINT virtualKey, const std::string& text) {
  key(topLevel, virtualKey, true, text);
  key(topLevel, virtualKey, false);
}

void chord(HWND topLevel, UINT modifier, UINT virtualKey) {
  key(topLevel, modifier, true);
  tap(topLevel, virtualKey);
  key(topLevel, modifier, false);
}

void altTap(HWND topLevel, UINT virtualKey, const std::string& text) {
  key(topLevel, VK_MENU, true);
  key(topLevel, virtualKey, true, text, true);
  key(topLevel, virtualKey, false, {}, true);
  key(topLevel, VK_MENU, false, {}, true);
}

void type(HWND topLevel, const std::string& text) {
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const UINT virtualKey = (byte >= 'a' && byte <= 'z') ? byte - 'a' + 'A' : byte;
    tap(topLevel, virtualKey, std::string(1, c));
  }
}

void pointer(HWND topLevel, layer::PointerAction action, layer::Point onSurface, UINT keys, DWORD time,
             layer::PointerButton button) {
  layer::PointerEvent event;
  event.action = action;
  event.button = action == layer::PointerAction::Move ? layer::PointerButton::None : button;
  event.position = onSurface;
  event.keyState = keys;
  event.time = time;
  layer::deliverPointerEvent(topLevel, event);
  paced();
}

void click(HWND topLevel, layer::Point onSurface, UINT keys, DWORD time) {
  pointer(topLevel, layer::PointerAction::Press, onSurface, keys, time);
  pointer(topLevel, layer::PointerAction::Release, onSurface, keys, time);
}

layer::Point onSurface(HWND window, layer::Point client) {
  const layer::Window* found = layer::findLocalWindow(window);
  if (found == nullptr) return client;
  const layer::Point origin = layer::clientOriginOnSurface(*found);
  return layer::Point{origin.x + client.x, origin.y + client.y};
}

void pump(HWND dialog) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    if (dialog && IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const UINT_PTR ticker = SetTimer(nullptr, 0, kPumpTickMs, nullptr);
  MSG message;
  bool reached = done();
  while (!reached && std::chrono::steady_clock::now() < deadline && GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
    reached = done();
  }
  KillTimer(nullptr, ticker);
  return reached;
}

void pumpFor(std::chrono::milliseconds span) {
  pumpUntil([] { return false; }, span);
}

}  // namespace test_input
