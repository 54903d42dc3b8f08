// The automation client: drives the dialog programs of the desktop from
// another process with the messages a Win32 test tool would use. dlgctl is a
// thin command line over it, and the end-to-end tests use it directly.
//
// Captions, texts and results are UTF-8 here; the programs' side is
// Windows-1252, converted on the way. Windows are found by caption, whole
// and without regard to case, the visible one highest in the desktop's
// stacking order when several match (the one brought up last).
// Every call that fails returns false and leaves one line in lastError().
#pragma once

#include <windows.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dlgclient {

constexpr int kDefaultTimeoutMs = 5000;

struct WindowInfo {
  HWND handle = nullptr;
  pid_t pid = 0;
  std::string className;  // UTF-8
  std::string caption;    // UTF-8
  bool visible = false;
  HWND owner = nullptr;
};

// One control of a window, as `controls` lists it.
struct ControlInfo {
  HWND handle = nullptr;
  int id = 0;             // GetDlgCtrlID & 0xFFFF: IDC_STATIC (-1) shows as 65535
  std::string className;  // GetClassNameA, UTF-8
  DWORD style = 0;        // GetWindowLongA(GWL_STYLE)
  std::string text;       // WM_GETTEXT, UTF-8
  // BM_GETCHECK (BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE) for a
  // "Button" whose type (style & BS_TYPEMASK) is a check box, a three-state
  // box or a radio button; empty for every other control.
  std::optional<int> check;
};

struct MessageBoxInfo {
  HWND handle = nullptr;
  std::string caption;  // UTF-8
  std::string text;     // UTF-8, lines separated by '\n'
};

class Client {
 public:
  // `timeoutMs` bounds every wait of the calls below.
  explicit Client(int timeoutMs = kDefaultTimeoutMs);

  void setTimeout(int timeoutMs);

  // How this process takes part in the desktop. Reachable: as a program
  // does, so that programs can also call on windows of its own (a test that
  // plays a program's partner). CallerOnly: it only calls on the programs'
  // windows and has none of its own, so it claims no place on the desktop
  // that others could call on; its start and exit are cheaper.
  enum class Presence { Reachable, CallerOnly };

  // Joins the desktop (DLG_DESKTOP or the default one) before the first
  // call that needs it; false when its directory was refused, so no program
  // can be reached. The presence counts only on the first join of the
  // process. On Win32 there is nothing to join: true.
  bool joinDesktop(Presence presence = Presence::Reachable);
  const std::string& lastError() const { return error_; }

  // The top-level windows, top-most first (EnumWindows order), as
  // this process sees them once it is on the desktop.
  std::vector<WindowInfo> windows();
  // The same, for a process that only looks: read from the desktop without
  // joining it, claiming and creating nothing (on Win32: EnumWindows).
  // False when there is no desktop there, or it is refused.
  bool listWindows(std::vector<WindowInfo>& list);
  bool waitForWindow(const std::string& caption, HWND* found = nullptr);

  bool getText(const std::string& caption, int id, std::string& text);
  bool setText(const std::string& caption, int id, const std::string& text);
  bool getCheck(const std::string& caption, int id, int& state);
  bool setCheck(const std::string& caption, int id, int state);

  // Every control of the window with `caption`: the window's descendants in
  // the order EnumChildWindows walks them (each child, then its own
  // children, before its next sibling). For each one GetDlgCtrlID,
  // GetClassNameA and GetWindowLongA(GWL_STYLE), then a WM_GETTEXT, and a
  // BM_GETCHECK for check boxes and radio buttons (see ControlInfo). A
  // window without controls gives an empty list and true.
  bool controls(const std::string& caption, std::vector<ControlInfo>& list);

  // Each returns once the program handled what was posted, or showed a
  // dialog box while handling it, or ended.
  bool click(const std::string& caption, int id);
  bool command(const std::string& caption, int id);
  bool close(const std::string& caption);

  // A visible "#32770" owned by the window with `ownerCaption`, or the
  // top-most owned one of the desktop when none is given.
  bool waitForMessageBox(const std::optional<std::string>& ownerCaption, MessageBoxInfo& box);
  bool pressOk(const std::optional<std::string>& ownerCaption);

  // Saves the window's pixels as PNG at `pngPath`, absolute or relative to
  // this process's current directory (not the program's).
  bool saveShot(const std::string& caption, const std::string& pngPath);
  bool hover(const std::string& caption, int id);
  bool waitForTooltip(std::string& text);

 private:
  // A control looked up before, with the top-level window and the process
  // it was found in (dlgclient.cpp says why it may be used again).
  struct KnownControl {
    HWND window = nullptr;
    pid_t pid = 0;
    int id = 0;
    HWND control = nullptr;
  };
  // A call on a control; `windowGone` set when the handle named no window.
  using ControlCall = std::function<bool(HWND control, bool& windowGone)>;

  bool findWindow(const std::string& caption, HWND& hwnd);
  bool findWindowOf(const std::string& caption, HWND& hwnd, pid_t& pid);
  bool findControl(const std::string& caption, int id, HWND& control);
  bool onControl(const std::string& caption, int id, const ControlCall& call);
  // `windowGone`, when given, is set when `target` was not there to take it.
  bool postAndWait(HWND target, UINT msg, WPARAM wParam, const std::string& what, bool* windowGone = nullptr);
  bool sendTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool sendToControl(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, bool& windowGone);
  bool readText(HWND hwnd, std::string& text);
  bool fail(const std::string& message);
  bool failNoAnswer();

  int timeoutMs_;
  std::string error_;
  std::vector<KnownControl> knownControls_;
};

}  // namespace dlgclient
