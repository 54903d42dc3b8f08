// A watcher for message boxes: a thread timer that every modal loop
// dispatches, so it runs while the program under test waits in MessageBoxA.
// Each tick it looks for a visible box, records its caption and text and
// where it came from, and presses OK, so the program's handler goes on.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

struct SeenBox {
  std::string caption;
  std::string text;
  bool operator==(const SeenBox&) const = default;
};
void PrintTo(const SeenBox& box, std::ostream* out);

// Where each seen box came from.
struct BoxOrigin {
  HWND owner;
  bool ownerVisible;
};

// For startBoxWatcher: confirm the boxes of every owner in the process.
constexpr HWND kAnyOwner = nullptr;

// Starts the watcher afresh, with nothing seen yet; it confirms only boxes
// owned by `owner`, unless that is kAnyOwner.
void startBoxWatcher(HWND owner);
void stopBoxWatcher();

// What the watcher saw, in order, one origin for each box.
extern std::vector<SeenBox> seenBoxes;
extern std::vector<BoxOrigin> seenOrigins;

// Hands over the boxes seen so far and forgets them and their origins.
std::vector<SeenBox> takeSeenBoxes();
