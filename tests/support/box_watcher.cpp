#include "box_watcher.h"

#include <gtest/gtest.h>

std::vector<SeenBox> seenBoxes;
std::vector<BoxOrigin> seenOrigins;

void PrintTo(const SeenBox& box, std::ostream* out) { *out << "{\"" << box.caption << "\", \"" << box.text << "\"}"; }

namespace {

constexpr UINT kWatchIntervalMs = 5;
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kTextBufferSize = 1024;
constexpr int kClassNameSize = 64;
constexpr char kDialogClass[] = "#32770";

HWND watchedOwner = kAnyOwner;
UINT_PTR watchTimer = 0;

struct BoxSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK matchBox(HWND window, LPARAM lParam) {
  BoxSearch& search = *reinterpret_cast<BoxSearch*>(lParam);
  char className[kClassNameSize] = {};
  GetClassNameA(window, className, sizeof className);
  // A message box has its text under 0xFFFF and an OK button; a program's
  // own dialog may have labels under 0xFFFF too, but no button 1.
  if (lstrcmpiA(className, kDialogClass) == 0 && IsWindowVisible(window) &&
      (search.owner == kAnyOwner || GetWindow(window, GW_OWNER) == search.owner) &&
      GetDlgItem(window, kMessageBoxTextId) && GetDlgItem(window, IDOK)) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// Timers are dispatched inside the box's own modal loop, so this runs while
// the program's handler waits in MessageBoxA, and the handler goes on after
// the click.
void CALLBACK watchBoxes(HWND, UINT, UINT_PTR, DWORD) {
  BoxSearch search{watchedOwner, nullptr};
  EnumWindows(matchBox, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return;
  char caption[kTextBufferSize] = {};
  char text[kTextBufferSize] = {};
  GetWindowTextA(search.found, caption, kTextBufferSize);
  GetDlgItemTextA(search.found, kMessageBoxTextId, text, kTextBufferSize);
  HWND owner = GetWindow(search.found, GW_OWNER);
  seenBoxes.push_back({caption, text});
  seenOrigins.push_back({owner, owner != nullptr && IsWindowVisible(owner) != FALSE});
  SendDlgItemMessageA(search.found, IDOK, BM_CLICK, 0, 0);
}

}  // namespace

void startBoxWatcher(HWND owner) {
  watchedOwner = owner;
  seenBoxes.clear();
  seenOrigins.clear();
  watchTimer = SetTimer(nullptr, 0, kWatchIntervalMs, watchBoxes);
  ASSERT_NE(watchTimer, 0u);
}

void stopBoxWatcher() {
  if (watchTimer) KillTimer(nullptr, watchTimer);
  watchTimer = 0;
  watchedOwner = kAnyOwner;
}

std::vector<SeenBox> takeSeenBoxes() {
  std::vector<SeenBox> boxes;
  boxes.swap(seenBoxes);
  seenOrigins.clear();
  return boxes;
}
