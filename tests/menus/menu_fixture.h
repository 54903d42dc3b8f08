// Menus on the headless display: each case runs in its own process (ctest
// starts one per case) with a private desktop. A menu resource is built in
// the binary template form and registered as resource 102; a recording
// window gets the bar. While a menu is open the layer runs its own loop, so
// the cases drive it with a script: a thread timer runs one step per tick
// (deliver an event, check the state), also from inside the menu loop.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "kernel/resources.h"
#include "private_desktop.h"
#include "test_input.h"
#include "user/menu_internal.h"
#include "user/window.h"

namespace menu_test {

constexpr int kMenuId = 102;
enum : UINT {
  kResetLock = 40001,
  kSetZero = 40002,
  kSetOne = 40003,
  kAbout = 40005,
  kExit = 40006,
};

struct TemplateItem {
  uint16_t flags = 0;
  uint16_t id = 0;
  std::string text;
  std::vector<TemplateItem> children;
};

inline void appendWord(std::vector<unsigned char>& out, uint16_t word) {
  out.push_back(static_cast<unsigned char>(word & 0xFF));
  out.push_back(static_cast<unsigned char>(word >> 8));
}

inline void appendItems(std::vector<unsigned char>& out, const std::vector<TemplateItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const TemplateItem& item = items[i];
    appendWord(out, static_cast<uint16_t>(item.flags | (i + 1 == items.size() ? MF_END : 0)));
    if (!(item.flags & MF_POPUP)) appendWord(out, item.id);
    for (char c : item.text) appendWord(out, static_cast<unsigned char>(c));
    appendWord(out, 0);
    if (item.flags & MF_POPUP) appendItems(out, item.children);
  }
}

// The viewer's menu shape: "Things" on the left, "About" (MF_HELP) at the
// right end, with a separator and mnemonics to exercise.
inline const std::vector<TemplateItem>& viewerMenu() {
  static const std::vector<TemplateItem> items = {
      {MF_POPUP,
       0,
       "&Things",
       {{0, kResetLock, "&ResetLock", {}}, {0, 0, "", {}}, {0, kSetZero, "Set&Zero", {}}, {0, kSetOne, "Set&One", {}}}},
      {MF_POPUP | MF_HELP, 0, "&About", {{0, kAbout, "&About", {}}, {0, kExit, "E&xit", {}}}},
  };
  return items;
}

inline void registerMenuResource() {
  static std::vector<unsigned char> data;
  static layer::ResourceEntry entry{};
  if (!data.empty()) return;
  appendWord(data, 0);  // MENUITEMTEMPLATEHEADER: version, offset
  appendWord(data, 0);
  appendItems(data, viewerMenu());
  entry = layer::ResourceEntry{layer::kResourceTypeMenu,          kMenuId, nullptr, 0, data.data(),
                               static_cast<uint32_t>(data.size())};
  layer::registerResources(&entry, 1);
}

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Seen>& seen() {
  static std::vector<Seen> all;
  return all;
}

inline bool isRecorded(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_MENUSELECT:
    case WM_LBUTTONDOWN:
    case WM_SIZE: return true;
    default: return false;
  }
}

inline LRESULT CALLBACK ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (isRecorded(message)) seen().push_back({message, wParam, lParam});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline std::vector<UINT> menuMessages() {
  std::vector<UINT> out;
  for (const Seen& s : seen()) {
    if (s.message != WM_SIZE && s.message != WM_LBUTTONDOWN && s.message != WM_MENUSELECT) out.push_back(s.message);
  }
  return out;
}

inline std::vector<WPARAM> commands() {
  std::vector<WPARAM> out;
  for (const Seen& s : seen()) {
    if (s.message == WM_COMMAND) {
      EXPECT_EQ(s.lParam, 0);
      out.push_back(s.wParam);
    }
  }
  return out;
}

inline std::vector<std::pair<WPARAM, LPARAM>> selections() {
  std::vector<std::pair<WPARAM, LPARAM>> out;
  for (const Seen& s : seen()) {
    if (s.message == WM_MENUSELECT) out.emplace_back(s.wParam, s.lParam);
  }
  return out;
}

// Steps run one per timer tick until none is left; a menu left open past
// the time limit is closed so a failing case ends instead of hanging.
class Script {
 public:
  using Step = std::function<void()>;
  Script& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  void run(std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    current_ = this;
    deadline_ = std::chrono::steady_clock::now() + limit;
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, tick);
    MSG msg;
    while (!finished_) {
      if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
        quitCode_ = static_cast<int>(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    KillTimer(nullptr, timer);
    // Whatever the last step left in the queue (a posted WM_COMMAND).
    test_input::pump();
    current_ = nullptr;
  }
  // The code of a WM_QUIT that ended the run, or -1.
  int quitCode() const { return quitCode_; }

 private:
  static constexpr UINT kTickMs = 10;
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    Script& script = *current_;
    if (std::chrono::steady_clock::now() > script.deadline_) {
      ADD_FAILURE() << "the script ran out of time";
      layer::tracking().done = true;
      script.finished_ = true;
      return;
    }
    if (script.steps_.empty()) {
      // Done once the menu has closed and its loop returned.
      if (!layer::tracking().active) script.finished_ = true;
      return;
    }
    Step step = std::move(script.steps_.front());
    script.steps_.pop_front();
    step();
  }
  static inline Script* current_ = nullptr;
  std::deque<Step> steps_;
  std::chrono::steady_clock::time_point deadline_;
  bool finished_ = false;
  int quitCode_ = -1;
};

constexpr const char* kOwnerClass = "MenuTestOwner";
constexpr int kOwnerX = 100, kOwnerY = 100, kOwnerWidth = 320, kOwnerHeight = 200;

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makePrivateDesktop("menus-desktop", desktopDir_);
    seen().clear();
    registerMenuResource();
    WNDCLASSA wc{};
    wc.lpfnWndProc = ownerProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kOwnerClass;
    RegisterClassA(&wc);
    owner_ = makeOwner();
    ASSERT_NE(owner_, nullptr);
  }

  static HWND makeOwner() {
    return CreateWindowExA(0, kOwnerClass, "Owner", WS_POPUP | WS_VISIBLE, kOwnerX, kOwnerY, kOwnerWidth, kOwnerHeight,
                           nullptr, nullptr, nullptr, nullptr);
  }

  void TearDown() override {
    if (IsWindow(owner_)) DestroyWindow(owner_);
    removePrivateDesktop(desktopDir_);
  }

  HMENU attachMenu() {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kMenuId));
    EXPECT_NE(menu, nullptr);
    EXPECT_TRUE(SetMenu(owner_, menu));
    seen().clear();
    return menu;
  }

  layer::Window& ownerWindow() { return *layer::findLocalWindow(owner_); }
  HWND popup() { return layer::popupWindowFor(owner_); }

  // The centre of bar item `index`, in the owner's surface coordinates.
  layer::Point barItemCentre(int index) {
    const std::vector<layer::Rect> boxes = layer::layoutMenuBar(ownerWindow());
    const layer::Rect& r = boxes.at(index);
    return layer::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // The centre of popup item `index`, in the popup's own coordinates,
  // found by asking the popup what lies under each row.
  layer::Point popupItemCentre(int index) {
    RECT rect{};
    GetWindowRect(popup(), &rect);
    int first = -1, last = -1;
    for (int y = 0; y < rect.bottom - rect.top; ++y) {
      if (layer::popupItemAt(popup(), layer::Point{rect.left + 10, rect.top + y}) == index) {
        if (first < 0) first = y;
        last = y;
      }
    }
    EXPECT_GE(first, 0) << "popup item " << index << " not found";
    return layer::Point{(rect.right - rect.left) / 2, (first + last) / 2};
  }

  // Input as a display delivers it (test_input.h), taken by the menu's loop
  // or the script's: pointer events to `target` at a point of its surface,
  // keys to the owner.
  static void pointer(HWND target, layer::PointerAction action, layer::Point at) {
    test_input::pointer(target, action, at);
  }
  static void click(HWND target, layer::Point at) { test_input::click(target, at); }
  void key(UINT vk, bool down = true) { test_input::key(owner_, vk, down); }
  void press(UINT vk) { test_input::tap(owner_, vk); }
  void altChord(UINT letter, const std::string& text) { test_input::altTap(owner_, letter, text); }

  std::string desktopDir_;
  HWND owner_ = nullptr;
};

}  // namespace menu_test
