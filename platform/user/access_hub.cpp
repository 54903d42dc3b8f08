// The hub between the window manager and the accessibility module. Until the
// module is loaded every report is one test of a null pointer, so a program
// that nobody listens to pays nothing. The module is opened with dlopen from
// beside the program's own file; it reads the window tree back through the
// table of the layer's calls built here, and its actions come back through
// `later`, to run from the message loop rather than inside its callbacks.
#include "user/access_hub.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/event_loop.h"
#include "base/program_name.h"
#include "user/menu_internal.h"
#include "user/window_manager.h"

namespace layer {
namespace {

const access::Module* loadedModule = nullptr;
bool windowShown = false;
bool decided = false;
std::vector<std::pair<void (*)(void*), void*>> pendingWork;
TooltipTextSource tooltipSource = nullptr;

int listWindows(HWND* out, int capacity) {
  int count = 0;
  for (Window* window : topLevelWindows()) {
    if (window->destroying || !(window->style & WS_VISIBLE)) continue;
    const WindowRole role = roleOf(*window);
    if (role == WindowRole::Menu || role == WindowRole::Tooltip) continue;
    if (count < capacity) out[count] = window->handle;
    ++count;
  }
  return count;
}

UINT menuItemFlags(HMENU handle, int position) {
  Menu* menu = findMenu(handle);
  if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) return 0;
  return menu->items[static_cast<size_t>(position)].flags;
}

// The item the open menus highlight in this menu: the bar's selected item,
// or the open popup's highlighted one.
int highlightedItem(HMENU handle) {
  if (!isMenuOpen()) return -1;
  const MenuTracking& state = tracking();
  if (handle == state.bar) return state.barIndex;
  if (!state.popupOpen || state.popup == nullptr) return -1;
  HMENU shown = GetSubMenu(state.bar, state.barIndex);
  return shown == handle ? popupHighlight(state.popup) : -1;
}

int tooltipTextOf(HWND tool, char* out, int capacity) {
  if (capacity > 0) out[0] = '\0';
  return tooltipSource != nullptr ? tooltipSource(tool, out, capacity) : 0;
}

void later(void (*work)(void*), void* data) { pendingWork.emplace_back(work, data); }

const access::Host& host() {
  static const access::Host table{
      access::kInterfaceVersion,
      GetWindow,
      GetParent,
      IsWindow,
      GetWindowTextA,
      GetClassNameA,
      GetWindowLongA,
      GetWindowRect,
      IsWindowVisible,
      IsWindowEnabled,
      GetFocus,
      SetFocus,
      GetActiveWindow,
      GetDlgCtrlID,
      SendMessageA,
      PostMessageA,
      GetMenu,
      GetSubMenu,
      GetMenuItemCount,
      GetMenuItemID,
      GetMenuStringA,
      GetModuleFileNameA,
      GetSystemMetrics,
      GetMenuItemRect,
      listWindows,
      isMessageBoxWindow,
      buttonCaptionFits,
      menuItemFlags,
      highlightedItem,
      tooltipTextOf,
      later,
  };
  return table;
}

// Where the module lies: beside the program's own file (through the link
// an install puts in bin/), as the build and the install lay it out.
std::string modulePath() {
  char exe[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return {};
  std::string path(exe, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return path.substr(0, slash + 1) + access::kModuleFile;
}

PollHooks moduleHooks{};

}  // namespace

void reportAccess(access::Change change, HWND window, LPARAM detail) {
  if (loadedModule != nullptr) loadedModule->report(change, window, detail);
}

bool offerKeyToAccess(const KeyEvent& key) {
  if (loadedModule == nullptr) return false;
  access::KeyReport report{key.virtualKey,
                           key.down,
                           (GetKeyState(VK_SHIFT) & kKeyDownBit) != 0,
                           (GetKeyState(VK_CONTROL) & kKeyDownBit) != 0,
                           key.alt,
                           key.text.c_str(),
                           key.time,
                           key.hardwareCode,
                           key.symbol};
  return loadedModule->offerKey(report);
}

void noteWindowShownForAccess() { windowShown = true; }

bool runAccessWhenIdle() {
  if (windowShown && !decided) {
    decided = true;
    switch (decideAccess()) {
      case AccessDecision::Load: loadAccessModule(); break;
      case AccessDecision::NotNow: watchForAccessLater(); break;
      case AccessDecision::Never: break;
    }
  }
  // Work may ask for more work (or open a message box that idles here):
  // take the list as it stands.
  bool ran = false;
  while (!pendingWork.empty()) {
    std::vector<std::pair<void (*)(void*), void*>> work;
    work.swap(pendingWork);
    for (auto& [run, data] : work) run(data);
    ran = true;
  }
  return ran;
}

bool accessModuleLoaded() { return loadedModule != nullptr; }

bool loadAccessModule() {
  if (loadedModule != nullptr) return true;
  const std::string path = modulePath();
  // A system may leave the module out (it comes in a package of its own):
  // say so in those words, and give the loader's own reason otherwise, such
  // as a library the module needs that is missing.
  if (::access(path.c_str(), F_OK) != 0) {
    printNotice("accessibility: the module is not installed (no %s)", path.c_str());
    return false;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    printNotice("accessibility: cannot load the module (%s)", dlerror());
    return false;
  }
  auto start = reinterpret_cast<access::StartFunction>(dlsym(handle, access::kEntryName));
  const access::Module* module = start ? start(&host()) : nullptr;
  if (module == nullptr) {
    // The bridge may have mapped libraries that cannot go again; keep the
    // module open but never call it.
    printNotice("accessibility: no accessibility bus to speak to");
    return false;
  }
  loadedModule = module;
  moduleHooks = PollHooks{module->preparePoll, module->dispatchPoll};
  setPollHooks(&moduleHooks);
  return true;
}

void setTooltipTextSource(TooltipTextSource source) { tooltipSource = source; }

}  // namespace layer
