// The automation client on Windows: the same class as dlgclient.cpp, written
// on the system's own calls, so dlgctl and the scripts that drive it work on
// both systems.
//
// Windows are found with EnumWindows and their captions, controls with
// GetDlgItem; texts cross as WM_GETTEXT and WM_SETTEXT, check states as
// BM_GETCHECK and BM_SETCHECK, all sent with a time limit so a hung program
// cannot hang the client. Texts are sent in their UTF-16 form and turned into
// UTF-8 here, so the client does not depend on its own code page; the system
// converts them for the programs, which speak their ANSI code page.
//
// A click, a command or WM_CLOSE is sent with SendMessageCallbackW, which
// returns at once: the call waits until the system reports the message
// handled, until the program opens a new dialog box while handling it (a
// message box's or a dialog's own modal loop), or until the window or the
// program is gone. It sleeps in MsgWaitForMultipleObjectsEx on the
// program's process and on its own queue, where the report arrives and
// where an out-of-context event hook says that a window of the program was
// made, shown or destroyed: it wakes for each of these and never on a clock.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "client_rules.h"
#include "dlgclient.h"
#include "png_writer.h"

namespace dlgclient {
namespace {

// How often the windows are looked at while waiting.
constexpr DWORD kPollIntervalMs = 10;
// The longest text read back from a control, in UTF-16 units.
constexpr int kTextBufferSize = 64 * 1024 + 1;
constexpr int kClassNameSize = 256;

std::string utf8Of(const wchar_t* text, int length) {
  if (length <= 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring wideOf(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
  return out;
}

// The caption of a window of any process: GetWindowTextW reads a foreign
// window's caption without sending it anything, so a busy program cannot
// stall the search.
std::wstring wideCaptionOf(HWND hwnd) {
  std::vector<wchar_t> buffer(kTextBufferSize, L'\0');
  const int length = GetWindowTextW(hwnd, buffer.data(), kTextBufferSize);
  return std::wstring(buffer.data(), static_cast<size_t>(std::max(length, 0)));
}

std::string captionOf(HWND hwnd) {
  const std::wstring caption = wideCaptionOf(hwnd);
  return utf8Of(caption.data(), static_cast<int>(caption.size()));
}

// Captions compare as the system compares window names: whole, and without
// regard to case.
bool hasCaption(HWND hwnd, const std::wstring& wanted) {
  const std::wstring caption = wideCaptionOf(hwnd);
  return CompareStringOrdinal(caption.data(), static_cast<int>(caption.size()), wanted.data(),
                              static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

std::string classOf(HWND hwnd) {
  wchar_t buffer[kClassNameSize] = {};
  const int length = GetClassNameW(hwnd, buffer, kClassNameSize);
  return utf8Of(buffer, length);
}

BOOL CALLBACK collectHandle(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

// The top-level windows, highest in the z order first.
std::vector<HWND> topLevelWindows() {
  std::vector<HWND> list;
  EnumWindows(collectHandle, reinterpret_cast<LPARAM>(&list));
  return list;
}

// The first visible top-level window that `matches` accepts: with several,
// the one highest in the z order, which is the one the user last brought up.
template <typename Match>
HWND firstVisible(Match matches) {
  for (HWND hwnd : topLevelWindows()) {
    if (IsWindowVisible(hwnd) && matches(hwnd)) return hwnd;
  }
  return nullptr;
}

bool isDialogBox(HWND hwnd) { return isClassName(classOf(hwnd), "#32770"); }

// The dialog boxes of one thread, shown or not yet, to tell a box that
// handling a message brought up from those that were there before.
std::vector<HWND> dialogsOf(DWORD thread) {
  std::vector<HWND> list;
  for (HWND hwnd : topLevelWindows()) {
    if (GetWindowThreadProcessId(hwnd, nullptr) == thread && isDialogBox(hwnd)) list.push_back(hwnd);
  }
  return list;
}

// The serial numbers of the sent messages whose handling the system has
// reported. A report may come after its call has given up waiting (the call
// returned when a dialog box came up), so it is kept here and never in the
// waiting call's own frame.
std::set<ULONG_PTR>& handledSends() {
  static std::set<ULONG_PTR> handled;
  return handled;
}

void CALLBACK onSendHandled(HWND, UINT, ULONG_PTR serial, LRESULT) { handledSends().insert(serial); }

// Wakes the waiting call: a window of the program was created, shown or
// destroyed. The call looks at the windows again itself.
void CALLBACK onProgramWindowEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {}

// Delivers the reports of handled sends, which arrive as this thread looks
// at its own queue.
void pumpOwnQueue() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

bool retryUntil(int timeoutMs, const std::function<bool()>& attempt) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    if (attempt()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(kPollIntervalMs);
  }
}

void Client::setTimeout(int timeoutMs) { timeoutMs_ = timeoutMs; }

// The desktop is the system's own, always there, and a process that calls
// on windows takes no place in it.
bool Client::joinDesktop(Presence) { return true; }

// A send with the time limit, so a program that hangs cannot hang the client.
bool Client::sendTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, static_cast<UINT>(timeoutMs_), &answer) == 0) {
    return failNoAnswer();
  }
  result = static_cast<LRESULT>(answer);
  return true;
}

bool Client::readText(HWND hwnd, std::string& text) {
  std::vector<wchar_t> buffer(kTextBufferSize, L'\0');
  LRESULT length = 0;
  if (!sendTo(hwnd, WM_GETTEXT, kTextBufferSize, reinterpret_cast<LPARAM>(buffer.data()), length)) return false;
  const int copied = std::clamp(static_cast<int>(length), 0, kTextBufferSize - 1);
  text = utf8Of(buffer.data(), copied);
  return true;
}

std::vector<WindowInfo> Client::windows() {
  std::vector<WindowInfo> list;
  for (HWND hwnd : topLevelWindows()) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    list.push_back(WindowInfo{hwnd, static_cast<pid_t>(pid), classOf(hwnd), captionOf(hwnd),
                              IsWindowVisible(hwnd) != FALSE, GetWindow(hwnd, GW_OWNER)});
  }
  return list;
}

// Nothing to join on Windows: the same list.
bool Client::listWindows(std::vector<WindowInfo>& list) {
  list = windows();
  return true;
}

bool Client::findWindow(const std::string& caption, HWND& hwnd) {
  const std::wstring wanted = wideOf(caption);
  hwnd = firstVisible([&](HWND candidate) { return hasCaption(candidate, wanted); });
  if (hwnd == nullptr) return fail("no window with the caption " + quoted(caption));
  return true;
}

bool Client::findControl(const std::string& caption, int id, HWND& control) {
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  control = GetDlgItem(window, id);
  if (control == nullptr) return fail(noControlMessage(caption, id));
  return true;
}

bool Client::controls(const std::string& caption, std::vector<ControlInfo>& list) {
  list.clear();
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  std::vector<HWND> children;
  EnumChildWindows(window, collectHandle, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    const int id = GetDlgCtrlID(child) & 0xFFFF;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    ControlInfo control{child, id, classOf(child), style, {}, {}};
    if (!readText(child, control.text)) return false;
    if (hasCheckState(control.className, style)) {
      LRESULT state = 0;
      if (!sendTo(child, BM_GETCHECK, 0, 0, state)) return false;
      control.check = static_cast<int>(state);
    }
    list.push_back(std::move(control));
  }
  return true;
}

bool Client::getText(const std::string& caption, int id, std::string& text) {
  HWND control = nullptr;
  if (!findControl(caption, id, control)) return false;
  return readText(control, text);
}

bool Client::setText(const std::string& caption, int id, const std::string& text) {
  HWND control = nullptr;
  if (!findControl(caption, id, control)) return false;
  const std::wstring converted = wideOf(text);
  LRESULT ignored = 0;
  return sendTo(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(converted.c_str()), ignored);
}

bool Client::getCheck(const std::string& caption, int id, int& state) {
  HWND control = nullptr;
  if (!findControl(caption, id, control)) return false;
  LRESULT result = 0;
  if (!sendTo(control, BM_GETCHECK, 0, 0, result)) return false;
  state = static_cast<int>(result);
  return true;
}

bool Client::setCheck(const std::string& caption, int id, int state) {
  HWND control = nullptr;
  if (!findControl(caption, id, control)) return false;
  LRESULT ignored = 0;
  return sendTo(control, BM_SETCHECK, static_cast<WPARAM>(state), 0, ignored);
}

// Sends one message without blocking on it, then waits for whichever comes
// first: the report that it was handled, a dialog box of the program that
// was not up before, the end of the window or of its program. GetDlgItem
// costs nothing here, so no control is kept for later and none goes stale.
bool Client::postAndWait(HWND target, UINT msg, WPARAM wParam, const std::string& what, bool*) {
  static ULONG_PTR nextSerial = 0;
  DWORD pid = 0;
  const DWORD thread = GetWindowThreadProcessId(target, &pid);
  if (thread == 0) return fail("could not post " + what + ": the window is gone");
  const std::vector<HWND> dialogsBefore = dialogsOf(thread);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  // Set before the send, so that no window the handling makes is missed;
  // the events come through this thread's queue and so wake the wait below.
  // A box counts from the moment it is made: its modal loop shows it next,
  // and not every system reports the showing (Wine reports only the making).
  HWINEVENTHOOK windowEvents = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, onProgramWindowEvent,
                                               pid, 0, WINEVENT_OUTOFCONTEXT);
  auto release = [&] {
    if (windowEvents != nullptr) UnhookWinEvent(windowEvents);
    if (process != nullptr) CloseHandle(process);
  };
  const ULONG_PTR serial = ++nextSerial;
  if (!SendMessageCallbackW(target, msg, wParam, 0, onSendHandled, serial)) {
    release();
    return fail("could not post " + what + ": the window is gone");
  }
  auto newDialogOpened = [&] {
    for (HWND hwnd : dialogsOf(thread)) {
      if (std::find(dialogsBefore.begin(), dialogsBefore.end(), hwnd) == dialogsBefore.end()) return true;
    }
    return false;
  };
  auto settledNow = [&] {
    pumpOwnQueue();
    if (handledSends().erase(serial) != 0) return true;
    if (!IsWindow(target) || newDialogOpened()) return true;
    return process != nullptr && WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  };
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs_);
  bool settled = settledNow();
  while (!settled) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    const DWORD left = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
    // MWMO_INPUTAVAILABLE: what came before the wait began wakes it too.
    MsgWaitForMultipleObjectsEx(process != nullptr ? 1 : 0, &process, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    settled = settledNow();
  }
  release();
  if (settled) return true;
  return fail("timed out after " + secondsOf(timeoutMs_) + " waiting for " + what + " to be handled");
}

bool Client::click(const std::string& caption, int id) {
  HWND control = nullptr;
  if (!findControl(caption, id, control)) return false;
  return postAndWait(control, BM_CLICK, 0, "the click on " + std::to_string(id));
}

bool Client::waitForMessageBox(const std::optional<std::string>& ownerCaption, MessageBoxInfo& box) {
  HWND owner = nullptr;
  if (ownerCaption && !findWindow(*ownerCaption, owner)) return false;
  // A box belongs to the caption when its owner window carries it; a box may
  // share its owner's caption, so the owner is told by its own.
  const std::wstring wantedOwner = ownerCaption ? wideOf(*ownerCaption) : std::wstring();
  HWND found = nullptr;
  const bool shown = retryUntil(timeoutMs_, [&] {
    found = firstVisible([&](HWND hwnd) {
      HWND boxOwner = GetWindow(hwnd, GW_OWNER);
      if (boxOwner == nullptr || !isDialogBox(hwnd)) return false;
      return !ownerCaption || hasCaption(boxOwner, wantedOwner);
    });
    return found != nullptr;
  });
  if (!shown) {
    return fail("timed out after " + secondsOf(timeoutMs_) + " waiting for a message box" +
                (ownerCaption ? " of " + quoted(*ownerCaption) : std::string()));
  }
  box.handle = found;
  box.caption = captionOf(found);
  box.text.clear();
  HWND text = GetDlgItem(found, kMessageBoxTextId);
  return text == nullptr || readText(text, box.text);
}

// The box's own loop ends after the click has been handled; OK returns once
// the box is down, so the next command never meets it again.
bool Client::pressOk(const std::optional<std::string>& ownerCaption) {
  MessageBoxInfo box;
  if (!waitForMessageBox(ownerCaption, box)) return false;
  HWND ok = GetDlgItem(box.handle, IDOK);
  if (ok == nullptr) return fail("the message box " + quoted(box.caption) + " has no OK button");
  const std::string what = "OK on " + quoted(box.caption);
  if (!postAndWait(ok, BM_CLICK, 0, what)) return false;
  if (retryUntil(timeoutMs_, [&] { return !IsWindow(box.handle) || !IsWindowVisible(box.handle); })) return true;
  return fail("timed out after " + secondsOf(timeoutMs_) + " waiting for the message box " + quoted(box.caption) +
              " to close");
}

// The window's pixels as the screen shows them: its whole rectangle, frame
// and caption included, read back from the screen.
bool Client::saveShot(const std::string& caption, const std::string& pngPath) {
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  RECT area = {};
  if (!GetWindowRect(window, &area)) return fail("could not read the position of " + quoted(caption));
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return fail("the window " + quoted(caption) + " has no area");

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows from the top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY) != FALSE;
    GdiFlush();
    SelectObject(memory, previous);
  }
  bool written = false;
  if (copied) {
    // The section's pixels are blue, green, red and an unused byte.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    const auto* source = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
      rgb[i * 3 + 0] = source[i * 4 + 2];
      rgb[i * 3 + 1] = source[i * 4 + 1];
      rgb[i * 3 + 2] = source[i * 4 + 0];
    }
    written = writeRgbPng(pngPath, width, height, rgb);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!copied) return fail("could not read the pixels of " + quoted(caption));
  if (!written) return fail("could not save " + quoted(caption) + " to " + pngPath);
  return true;
}

// The pointer itself moves onto the middle of the control; the program sees
// the move as it would see the user's. On a screen shared by every program
// another window may cover the control there, so its window is brought to
// the top first, as a user would bring it.
bool Client::hover(const std::string& caption, int id) {
  HWND control = nullptr;
  if (!findControl(caption, id, control)) return false;
  RECT area = {};
  if (!GetWindowRect(control, &area)) return fail("could not read the position of control " + std::to_string(id));
  const POINT centre = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  HWND top = GetAncestor(control, GA_ROOT);
  auto uncovered = [&] {
    HWND under = WindowFromPoint(centre);
    return under != nullptr && GetAncestor(under, GA_ROOT) == top;
  };
  if (!uncovered()) {
    SetForegroundWindow(top);
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (!retryUntil(timeoutMs_, uncovered)) {
      return fail("control " + std::to_string(id) + " stays covered by another window");
    }
  }
  if (!SetCursorPos(centre.x, centre.y)) return fail("could not move the pointer onto control " + std::to_string(id));
  return true;
}

bool Client::waitForTooltip(std::string& text) {
  // A tooltip window exists, hidden, from the program's start; only a
  // visible one showing some text is a tip. Its text is read while waiting,
  // so a tip that goes again at once is waited out rather than reported empty.
  std::string raw;
  const bool shown = retryUntil(timeoutMs_, [&] {
    HWND tip = firstVisible([](HWND hwnd) { return isClassName(classOf(hwnd), "tooltips_class32"); });
    return tip != nullptr && readText(tip, raw) && !raw.empty();
  });
  if (!shown) return fail("timed out after " + secondsOf(timeoutMs_) + " waiting for a tooltip");
  text = plainLines(raw);
  return true;
}

}  // namespace dlgclient
