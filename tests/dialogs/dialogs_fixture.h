// What the dialog tests share: a private desktop on the headless display per
// case, keys delivered the way a display delivers them, and a scripted
// dialog procedure. A modal loop only returns when the dialog ends, so the
// test acts from inside it: each step of a script runs once the loop has
// handled everything the step before it queued.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture_ids.h"
#include "private_desktop.h"
#include "test_input.h"
#include "user/window.h"

namespace layer::testing {

struct Command {
  WORD id;
  WORD code;
  HWND control;
};

// The result a script's dialog ends with when its steps ran out without
// ending it, so a faulty test fails instead of waiting for ever.
constexpr INT_PTR kScriptRanOut = -77;

struct DialogScript {
  std::vector<std::function<void(HWND)>> steps;
  bool endOnCommand = false;  // any WM_COMMAND ends the dialog with its id, as an About box does
  bool stopped = false;       // a step asked for no further steps
  size_t next = 0;
  HWND dialog = nullptr;
  HWND initFocus = nullptr;  // WM_INITDIALOG's wParam
  LPARAM initParam = 0;
  std::vector<Command> commands;

  // Clicks only: notifications of edits (focus, change) are left out.
  std::vector<WORD> clickedIds() const {
    std::vector<WORD> ids;
    for (const Command& c : commands)
      if (c.code == BN_CLICKED) ids.push_back(c.id);
    return ids;
  }
};

constexpr UINT kRunNextStep = WM_APP + 7;

inline void postNextStep(HWND dialog) { PostMessageA(dialog, kRunNextStep, 0, 0); }

inline INT_PTR CALLBACK scriptedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* script = reinterpret_cast<DialogScript*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG:
      script = reinterpret_cast<DialogScript*>(lParam);
      SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
      script->dialog = dialog;
      script->initFocus = reinterpret_cast<HWND>(wParam);
      script->initParam = lParam;
      postNextStep(dialog);
      return TRUE;
    case kRunNextStep:
      if (script->next >= script->steps.size()) {
        EndDialog(dialog, kScriptRanOut);
        return TRUE;
      }
      script->steps[script->next++](dialog);
      if (IsWindow(dialog) && !script->stopped) postNextStep(dialog);
      return TRUE;
    case WM_COMMAND:
      if (script == nullptr) return FALSE;
      script->commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      if (script->endOnCommand) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

inline HINSTANCE instance() { return GetModuleHandleA(nullptr); }

inline INT_PTR runDialog(int templateId, HWND owner, DialogScript& script) {
  return DialogBoxParamA(instance(), MAKEINTRESOURCEA(templateId), owner, scriptedDialogProc,
                         reinterpret_cast<LPARAM>(&script));
}

// Keys as a display delivers them to a top-level window, to its focus; the
// modal loop the script runs in takes them.
using test_input::altTap;
using test_input::key;
using test_input::tap;

inline int focusedId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

inline std::string windowText(HWND hwnd) {
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

inline std::string classOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// A window's rectangle in its parent's client coordinates.
inline RECT rectInParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One directory for the process: ctest runs every case in a process of
    // its own, so cases never see each other's windows, and a run of the
    // whole binary at once still finds its windows in one place.
    ASSERT_FALSE(processDesktop("dialogs-desktop").empty());
  }
};

}  // namespace layer::testing
