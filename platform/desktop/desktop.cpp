// Where to start reading the desktop: this file joins the pieces. A process
// joins the desktop on its first window: it checks the directory
// (desktop_dir), claims a process slot (process_slots), listens at its
// endpoint (endpoint, frames in frame.h) and from then on publishes its
// top-level windows (window_directory). remote_calls.cpp sends to other
// processes; local_service.cpp answers them.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "desktop/atom_table.h"
#include "desktop/desktop.h"
#include "desktop/desktop_dir.h"
#include "desktop/desktop_state.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"

namespace layer::desktop {
namespace {

constexpr uint32_t kWindowNumberBits = 20;
constexpr uint32_t kLastWindowNumber = (1u << kWindowNumberBits) - 1;
constexpr const char* kDialogClass = "#32770";

uint64_t nowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// At exit the process leaves for good: nothing may join again afterwards.
void disconnectAtExit() {
  disconnect();
  desktopState().attempted = true;
}

bool joinDesktop(DesktopState& state, std::string& error) {
  if (!state.directory.open(resolveDesktopPath(), error)) return false;
  state.slot = claimSlot(state.directory, error);
  if (state.slot == 0 || !state.endpoint.listen(endpointPath(state.directory, state.slot), localService(), error)) {
    if (state.slot != 0) releaseSlot(state.directory, state.slot);
    state.slot = 0;
    state.directory.close();
    return false;
  }
  return true;
}

}  // namespace

DesktopState& desktopState() {
  static DesktopState state;
  return state;
}

void ensureConnected() {
  DesktopState& state = desktopState();
  if (state.attempted) return;
  state.attempted = true;
  std::string error;
  state.connected = joinDesktop(state, error);
  if (!state.connected) {
    logDesktop("running without a desktop: " + error + " (windows of other processes stay out of reach)");
    return;
  }
  static bool exitHandlerSet = false;
  if (!exitHandlerSet) std::atexit(disconnectAtExit);
  exitHandlerSet = true;
}

// Leaves the desktop. The next call that needs it joins again, reading
// DLG_DESKTOP anew: a test process that drives programs uses one private
// desktop per test case.
void disconnect() {
  DesktopState& state = desktopState();
  state.attempted = false;
  if (!state.connected) return;
  state.connected = false;
  for (auto& [hwnd, stored] : state.published) removeWindowEntry(state.directory, hwnd);
  releasePendingMarkers(kReplyNotDelivered);
  state.endpoint.shutDown();
  releaseSlot(state.directory, state.slot);
  state.directory.close();
}

bool isConnected() {
  ensureConnected();
  return desktopState().connected;
}

std::string desktopDirectory() { return desktopState().directory.path(); }

void setWaitLimit(int timeoutMs) { desktopState().waitLimitMs = timeoutMs; }

HWND allocateHandle() {
  ensureConnected();
  DesktopState& state = desktopState();
  if (state.nextWindowNumber > kLastWindowNumber) {
    logDesktop("this process has used up its window handles");
    return nullptr;
  }
  uintptr_t value = (static_cast<uintptr_t>(state.slot) << kWindowNumberBits) | state.nextWindowNumber++;
  return reinterpret_cast<HWND>(value);
}

bool isLocalHandle(HWND hwnd) {
  ensureConnected();
  const uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
  if (value == 0 || value > 0xFFFFFFFFu || (value & kLastWindowNumber) == 0) return false;
  return static_cast<int>(value >> kWindowNumberBits) == desktopState().slot;
}

void publishTopLevel(const TopLevelEntry& entry) {
  ensureConnected();
  DesktopState& state = desktopState();
  auto [it, added] = state.published.try_emplace(entry.handle);
  StoredEntry& stored = it->second;
  const bool wasVisible = !added && stored.entry.visible;
  if (added) stored.created = nowNanoseconds();
  stored.entry = entry;
  stored.entry.pid = getpid();
  if (state.connected) writeWindowEntry(state.directory, stored);
  // A dialog box that shows while the automation client waits for a command
  // to be handled means the command is now waiting for a person: the client
  // must get control back to answer the box.
  if (entry.visible && !wasVisible && equalsIgnoringCase(entry.className, kDialogClass)) {
    releasePendingMarkers(kReplyModalShown);
  }
}

void withdrawTopLevel(HWND hwnd) {
  DesktopState& state = desktopState();
  if (state.published.erase(hwnd) == 0) return;
  if (state.connected) removeWindowEntry(state.directory, hwnd);
}

std::vector<TopLevelEntry> listTopLevel() {
  ensureConnected();
  DesktopState& state = desktopState();
  std::vector<StoredEntry> stored;
  if (state.connected) {
    stored = listWindowEntries(state.directory);
  } else {
    for (auto& [hwnd, one] : state.published) stored.push_back(one);
    std::sort(stored.begin(), stored.end(),
              [](const StoredEntry& a, const StoredEntry& b) { return a.created < b.created; });
  }
  std::vector<TopLevelEntry> entries;
  for (auto& one : stored) entries.push_back(std::move(one.entry));
  return entries;
}

bool lookUpTopLevel(HWND hwnd, TopLevelEntry& entry) {
  ensureConnected();
  DesktopState& state = desktopState();
  auto local = state.published.find(hwnd);
  if (local != state.published.end()) {
    entry = local->second.entry;
    return true;
  }
  StoredEntry stored;
  if (!state.connected || isLocalHandle(hwnd) || !readWindowEntry(state.directory, hwnd, stored)) return false;
  entry = stored.entry;
  return true;
}

pid_t ownerProcess(HWND hwnd) {
  if (isLocalHandle(hwnd)) return getpid();
  DesktopState& state = desktopState();
  ProcessIdentity holder;
  const int slot = slotOfHandle(reinterpret_cast<uintptr_t>(hwnd));
  if (!state.connected || (reinterpret_cast<uintptr_t>(hwnd) & kLastWindowNumber) == 0 ||
      !readLiveSlot(state.directory, slot, holder)) {
    return 0;
  }
  return holder.pid;
}

UINT registerMessageName(const char* name) {
  ensureConnected();
  DesktopState& state = desktopState();
  if (!state.connected) return registerAtomInMemory(name);
  return registerAtomInFile(state.directory.atomTableFd(), name);
}

}  // namespace layer::desktop
