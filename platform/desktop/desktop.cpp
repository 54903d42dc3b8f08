// Where to start reading the desktop: this file joins the pieces. A process
// joins the desktop on its first window: it opens and checks the directory
// (desktop_dir), maps the desktop's shared table (desktop_table), claims a
// process slot in it (process_slots), listens at its endpoint (endpoint,
// frames in frame.h) and from then on publishes its top-level windows in
// the table (window_directory). remote_calls.cpp sends to other processes;
// local_service.cpp answers them.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "base/case_fold.h"
#include "base/class_names.h"
#include "desktop/atom_table.h"
#include "desktop/desktop.h"
#include "desktop/desktop_dir.h"
#include "desktop/desktop_state.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"
#include "desktop/table_upkeep.h"

namespace layer::desktop {
namespace {

constexpr uint32_t kWindowNumberBits = 20;
constexpr uint32_t kLastWindowNumber = (1u << kWindowNumberBits) - 1;

// At exit the process leaves for good: nothing may join again afterwards.
// A caller has nothing on the desktop that others see (no slot, no
// endpoint, no windows, no marker it answers): what it holds are its own
// descriptors and its view of the table, which the system closes and
// unmaps as the process ends, so it leaves without undoing them one by one.
void disconnectAtExit() {
  DesktopState& state = desktopState();
  if (!state.callerOnly || state.slot != 0) disconnect();
  state.attempted = true;
}

bool joinDesktop(DesktopState& state, std::string& error) {
  DesktopDirectory& directory = state.directory;
  if (!directory.open(resolveDesktopPath(), error)) return false;
  if (state.table.map(directory.desktopTableFd(), TableAccess::ReadWrite, directory.shownPath(kDesktopTableName),
                      error)) {
    // Nobody calls on a caller: it needs neither a slot nor an endpoint.
    if (state.callerOnly) return true;
    state.slot = claimSlot(state.table, directory, error);
  }
  if (state.slot != 0 && state.endpoint.listen(endpointPath(directory, state.slot), localService(), error)) {
    startTableUpkeep();
    return true;
  }
  if (state.slot != 0) releaseSlot(state.table, directory, state.slot);
  state.slot = 0;
  state.table.unmap();
  directory.close();
  return false;
}

// The stacking order of windows for a process without a desktop.
uint64_t nextLocalRaise() {
  static uint64_t next = 1;
  return next++;
}

// Without a slot (no desktop, or a caller only) the windows stay local.
bool isSharing(const DesktopState& state) { return state.connected && state.slot != 0; }

// This process's windows when they are not on a desktop, top-most first.
std::vector<StoredEntry> localEntries(const DesktopState& state) {
  std::vector<StoredEntry> stored;
  for (auto& [hwnd, one] : state.published) stored.push_back(one);
  std::sort(stored.begin(), stored.end(), isAbove);
  return stored;
}

}  // namespace

DesktopState& desktopState() {
  // Never destroyed: leaving is disconnectAtExit's work, done before the
  // static objects go, and tearing the rest down again at exit would only
  // repeat what the system does when the process ends.
  static DesktopState& state = *new DesktopState;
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
  releasePendingMarkers(MarkerRelease::Leaving);
  state.endpoint.shutDown();
  stopTableUpkeep();
  // Releasing the slot frees every record of this process's windows.
  if (state.slot != 0) releaseSlot(state.table, state.directory, state.slot);
  for (auto& [hwnd, stored] : state.published) stored.record = kNoRecord;
  state.table.unmap();
  state.directory.close();
}

void joinAsCallerOnly() { desktopState().callerOnly = true; }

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
  // A window goes on top when it is made and when it is shown.
  const Stacking stacking = added || (entry.visible && !wasVisible) ? Stacking::Raise : Stacking::Keep;
  stored.entry = entry;
  stored.entry.pid = getpid();
  if (isSharing(state)) {
    // A window the table could not take now (full, locked, cut) is put in
    // as soon as it can be.
    if (!writeWindowEntry(state.table, stored, stacking)) retryPublishingLater();
  } else if (stacking == Stacking::Raise) {
    stored.raised = nextLocalRaise();
  }
  // A dialog box that shows while the automation client waits for a command
  // to be handled means the command is now waiting for a person: the client
  // must get control back to answer the box.
  if (entry.visible && !wasVisible && equalsIgnoringCase(entry.className, kDialogClassName)) {
    releasePendingMarkers(MarkerRelease::DialogShown);
  }
}

void withdrawTopLevel(HWND hwnd) {
  DesktopState& state = desktopState();
  auto found = state.published.find(hwnd);
  if (found == state.published.end()) return;
  if (isSharing(state) && !removeWindowEntry(state.table, found->second)) retryWithdrawingLater(found->second);
  state.published.erase(found);
}

void raiseTopLevel(HWND hwnd) {
  DesktopState& state = desktopState();
  auto found = state.published.find(hwnd);
  if (found == state.published.end()) return;
  if (isSharing(state)) {
    if (!raiseWindowEntry(state.table, found->second)) retryPublishingLater();
  } else {
    found->second.raised = nextLocalRaise();
  }
}

std::vector<TopLevelEntry> listTopLevel() {
  ensureConnected();
  DesktopState& state = desktopState();
  std::vector<StoredEntry> stored = state.connected ? listWindowEntries(state.table) : localEntries(state);
  std::vector<TopLevelEntry> entries;
  entries.reserve(stored.size());
  for (auto& one : stored) entries.push_back(std::move(one.entry));
  return entries;
}

std::vector<HWND> listTopLevelHandles() {
  ensureConnected();
  DesktopState& state = desktopState();
  if (state.connected) return listWindowHandles(state.table);
  std::vector<HWND> handles;
  for (const StoredEntry& one : localEntries(state)) handles.push_back(one.entry.handle);
  return handles;
}

bool findTopMostTopLevel(const std::function<bool(const TopLevelView&)>& matches, TopLevelEntry& found) {
  ensureConnected();
  DesktopState& state = desktopState();
  if (!state.connected) {
    for (StoredEntry& one : localEntries(state)) {
      const TopLevelEntry& e = one.entry;
      if (!matches(TopLevelView{e.handle, e.pid, e.className, e.caption, e.visible, e.owner})) continue;
      found = std::move(one.entry);
      return true;
    }
    return false;
  }
  StoredEntry stored;
  if (!findTopMostWindowEntry(state.table, matches, stored)) return false;
  found = std::move(stored.entry);
  return true;
}

bool listTopLevelWithoutJoining(std::vector<TopLevelEntry>& entries, std::string& error) {
  entries.clear();
  if (desktopState().connected) {
    entries = listTopLevel();
    return true;
  }
  DesktopDirectory directory;
  DesktopTable table;
  if (!directory.openForLooking(resolveDesktopPath(), error) ||
      !table.map(directory.desktopTableFd(), TableAccess::ReadOnly, directory.shownPath(kDesktopTableName), error)) {
    return false;
  }
  for (auto& stored : listWindowEntries(table)) entries.push_back(std::move(stored.entry));
  return true;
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
  if (!state.connected || isLocalHandle(hwnd) || !readWindowEntry(state.table, hwnd, stored)) return false;
  entry = stored.entry;
  return true;
}

pid_t ownerProcess(HWND hwnd) {
  if (isLocalHandle(hwnd)) return getpid();
  if ((reinterpret_cast<uintptr_t>(hwnd) & kLastWindowNumber) == 0) return 0;
  return slotHolderOnDesktop(slotOfHandle(reinterpret_cast<uintptr_t>(hwnd)));
}

pid_t slotHolderOnDesktop(int slot) {
  DesktopState& state = desktopState();
  return state.connected ? slotHolder(state.table, slot) : 0;
}

UINT registerMessageName(const char* name) {
  ensureConnected();
  DesktopState& state = desktopState();
  if (!state.connected) return registerAtomInMemory(name);
  return registerAtomInFile(state.directory.atomTableFd(), name);
}

}  // namespace layer::desktop
