// The desktop's state in this process, shared by the calls of desktop.h
// (desktop.cpp) and the service that answers peers (local_service.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "desktop/desktop_dir.h"
#include "desktop/desktop_table.h"
#include "desktop/endpoint.h"
#include "desktop/window_directory.h"

namespace layer::desktop {

// A marker in this process's queue, waiting to be dispatched: one a client
// posted on its own (a Marker request), or the one behind the message of a
// PostHandled request. Either is answered when it is dispatched.
struct PendingMarker {
  ReplyTarget replyTo;
  FrameType request = FrameType::Marker;
};

struct DesktopState {
  bool attempted = false;  // ensureConnected ran (it runs once)
  bool connected = false;
  DesktopDirectory directory;  // open while connected
  DesktopTable table;          // mapped while connected
  int slot = 0;                // 0 without a desktop: handles are then only local
  uint32_t nextWindowNumber = 1;
  Endpoint endpoint;
  std::map<HWND, StoredEntry> published;             // this process's top-level windows
  std::map<uint32_t, PendingMarker> pendingMarkers;  // by marker number
  uint32_t nextMarker = 1;
  int waitLimitMs = -1;
  bool callerOnly = false;  // joinAsCallerOnly: no slot, no endpoint, nothing published
};

DesktopState& desktopState();

// Answers what peers ask of this process's windows.
RequestServer& localService();

// The process holding a slot of the desktop, 0 when none does (or no desktop).
pid_t slotHolderOnDesktop(int slot);

// Why the markers still waiting are answered before they were dispatched.
enum class MarkerRelease {
  DialogShown,  // a dialog box came up: what they follow now waits for a person
  Leaving,      // this process leaves the desktop and will dispatch none of them
};
void releasePendingMarkers(MarkerRelease why);

}  // namespace layer::desktop
