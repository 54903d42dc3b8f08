// What crosses processes: the desktop that all windows of one user (and one X
// display) live on. One endpoint (a Unix socket) per process in the desktop
// directory, the window directory that FindWindowA reads, the shared atom
// table of RegisterWindowMessageA, and sending and posting to windows of
// other processes. The window manager calls these; nothing else does.
//
// DLG_DESKTOP names the directory; by default a per-user directory under
// XDG_RUNTIME_DIR (or the temporary directory), one per X display.
#pragma once

#include <windows.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace layer::desktop {

// A new window handle, unique across the desktop, non-zero, below 2^32.
HWND allocateHandle();

// True when the handle belongs to a window of this process (it may be dead).
bool isLocalHandle(HWND hwnd);

// The window directory: what FindWindowA, EnumWindows and dlgctl see.
//
// Every top-level window of the desktop has a place in one stacking order,
// as on Win32: a window goes on top when it is made, shown or activated, or
// raised by the desktop's window manager, and windows that stay on top
// (WS_EX_TOPMOST) are above all others. Lookups and listings follow it,
// top-most first.
struct TopLevelEntry {
  HWND handle = nullptr;
  pid_t pid = 0;
  std::string className;  // Windows-1252
  std::string caption;    // Windows-1252
  bool visible = false;
  bool topmost = false;  // WS_EX_TOPMOST
  HWND owner = nullptr;
};
// A window as a lookup compares it, before anything is copied: the texts
// stay valid only during the call that hands it over.
struct TopLevelView {
  HWND handle = nullptr;
  pid_t pid = 0;
  std::string_view className;
  std::string_view caption;
  bool visible = false;
  HWND owner = nullptr;
};
// Adds or updates; a new window goes on top, and so does one being shown.
void publishTopLevel(const TopLevelEntry& entry);
void withdrawTopLevel(HWND hwnd);
// Puts a window of this process on top of the stacking order.
void raiseTopLevel(HWND hwnd);
std::vector<TopLevelEntry> listTopLevel();  // live processes only, top-most first
std::vector<HWND> listTopLevelHandles();    // the same, handles only (EnumWindows)
// The first entry of listTopLevel() that `matches` accepts: the windows
// are compared where they are kept, and only the processes of those that
// match are asked whether they live.
bool findTopMostTopLevel(const std::function<bool(const TopLevelView&)>& matches, TopLevelEntry& found);
bool lookUpTopLevel(HWND hwnd, TopLevelEntry& entry);

// The process id owning a handle, or 0 when no live process owns it.
pid_t ownerProcess(HWND hwnd);

// The shared atom table: same name (ignoring case), same number, 0xC000 to
// 0xFFFF, in every process of the desktop; 0 on failure.
UINT registerMessageName(const char* name);

// What became of a message to a window of another process.
enum class RemoteOutcome {
  Delivered,  // sent: the receiver's result came back; posted: it is in the receiver's queue
  NoWindow,   // unknown or dead window, process gone, or the peer died while we waited
  Refused,    // it carries a pointer or a handle that only its own process could read
  QueueFull,  // posted: the receiver's queue holds as many messages as it may
  NoAnswer,   // the receiver did not answer within the wait limit
};

// A message to a window of another process. SendMessage blocks until the
// other side's window procedure returned, serving what others send to this
// process meanwhile; the result is 0 unless the outcome is Delivered. It
// gives up (NoAnswer) after the wait limit (setWaitLimit, else the layer's
// send limit of 5 s or DLG_SEND_TIMEOUT_MS), where Win32 waits for ever: a
// program must go on when its partner is stopped or stops taking messages.
// WM_SETTEXT, EM_REPLACESEL and WM_GETTEXT are marshalled; messages that
// carry pointers are refused, by this side for the system's messages and by
// the receiver for the private messages of its built-in control classes.
LRESULT sendRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RemoteOutcome& outcome);
// The same with a time limit of its own (SendMessageTimeoutA). GiveUpAtOnce:
// a peer that still owes the answer to an earlier request that timed out is
// not waited for at all (SMTO_ABORTIFHUNG).
enum class NotAnswering { Wait, GiveUpAtOnce };
LRESULT sendRemoteWithin(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs, NotAnswering ifNotAnswering,
                         RemoteOutcome& outcome);
// The same, when all that matters is whether it was delivered.
LRESULT sendRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& delivered);
// A post goes on credit while the receiver has room set aside for this
// process, and then returns at once; without credit it is answered as soon
// as the receiver has queued it (or could not), so that a full queue fails
// the post here, as it does in the receiver. Messages from WM_USER to
// WM_APP always wait for the answer: only the receiver knows whether its
// window's class lets them through.
bool postRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RemoteOutcome& outcome);
bool postRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The places of this process's queue set aside for what other processes
// may post on credit (see Endpoint::postOnCredit); PostMessageA counts them
// as taken.
size_t roomGivenToPeers();

// A child of a window of another process, by control id (GetDlgItem on a
// foreign dialog, as the automation client needs it); null when none.
HWND findRemoteChild(HWND parent, int id);

// The automation client's "handled" marker: posted behind a command, it
// travels through the receiver's queue in order; the window manager's
// DispatchMessageA hands it here instead of to a window procedure, and this
// acknowledges it to the client that posted it.
constexpr UINT kMarkerMessage = 0x03FE;
void acknowledgeMarker(const MSG& msg);

// Called by the window manager when the process starts and ends its life on
// the desktop (the first window, and exit). After disconnect, the next call
// that needs the desktop joins again, reading DLG_DESKTOP anew (a test
// process uses one desktop per test case); after exit it never does.
void ensureConnected();
void disconnect();

// ---- For the automation client (tools/dlgclient), beside the calls above.

// For a process that only calls on the windows of others and has none on
// the desktop (the automation client): others never call on it, so it
// claims no process slot and listens at no endpoint, which makes its start
// and its exit cheaper. It reaches peers through connections of its own, as
// every process does. Said before the process first needs the desktop; a
// window it makes anyway stays its own, unpublished.
void joinAsCallerOnly();

// True when this process is on a desktop (its directory was accepted).
bool isConnected();
// The desktop directory in use (empty before ensureConnected).
std::string desktopDirectory();

// The top-level windows of the desktop (DLG_DESKTOP or the default one),
// top-most first, for a process that only looks: read from the desktop's
// table without joining it. Nothing is claimed and nothing is written: no
// process slot, no endpoint, no lock taken for writing, no file or directory
// created; the directory is checked as a joining process checks it. A
// process that is on the desktop already gets listTopLevel(). False, with
// `error` saying why in one line, when there is no desktop at that path or
// it is refused; a desktop without windows gives true and an empty list.
bool listTopLevelWithoutJoining(std::vector<TopLevelEntry>& entries, std::string& error);

// Bounds every wait of this process for another (sends included): the
// client must never hang on a program that stopped answering. -1, the
// default, is the layer's send limit (5 s, or DLG_SEND_TIMEOUT_MS).
void setWaitLimit(int timeoutMs);

// Posts a marker behind what this process posted to `target`'s process and
// waits until that process dispatched it, or showed a dialog box (a message
// box, or another modal loop) before it got there. QueueFull: the marker
// itself found no room in that process's queue, so nothing tells when what
// went before it is handled.
enum class MarkerOutcome { Handled, ModalShown, ProcessEnded, TimedOut, NoWindow, QueueFull };
MarkerOutcome waitUntilHandled(HWND target, int timeoutMs);

// postRemote and waitUntilHandled in one request, and so in one round trip:
// the message goes into the queue of `target`'s process as a post does, and
// the answer comes once that process dispatched it, or showed a dialog box
// first, or ended. A process that ends before it answers counts as ended:
// its window was there when the request went out. A program that answers
// nothing within `timeoutMs` has not handled the message in time, whether
// or not it took it in.
enum class PostAndWaitOutcome {
  Handled,
  ModalShown,
  ProcessEnded,
  NoWindow,     // not posted: no such window, or its process is gone
  Refused,      // not posted: it carries a pointer
  QueueFull,    // not posted: the receiver's queue is full
  Unconfirmed,  // posted, but the marker behind it found no room in the queue
  TimedOut,
};
PostAndWaitOutcome postRemoteAndWait(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs);

// findRemoteChild that tells "no such control" (true, child null) from a
// process that did not answer within the wait limit, or is gone (false).
bool lookUpRemoteChild(HWND parent, int id, HWND& child);

// lookUpRemoteChild and a WM_GETTEXT to the child in one request: the
// control's text (Windows-1252, as long as a frame holds at most) when
// `child` comes back non-null. A script's reading of one field costs one
// round trip instead of two.
bool readRemoteItemText(HWND parent, int id, HWND& child, std::string& text);

// The controls of a window of another process: every descendant, in the
// order EnumChildWindows walks them (each child, then its own children,
// before its next sibling), with what GetDlgCtrlID, GetWindowLongA(GWL_STYLE)
// and GetClassNameA say of it. False when the process did not answer within
// the wait limit, is gone, or gave an answer that cannot be read.
struct ChildEntry {
  HWND handle = nullptr;
  int id = 0;
  DWORD style = 0;
  std::string className;  // Windows-1252
};
bool listRemoteChildren(HWND parent, std::vector<ChildEntry>& children);

// Moves the pointer of `control`'s process onto the control's centre, as
// real pointer motion through that process's queue.
bool movePointerOnto(HWND control);

// Saves a top-level window of another process as PNG at `path` (absolute).
// The picture goes only to a regular file (see shot_file.h); a FIFO, a
// device or a directory at `path` is refused at once, and `problem` (when
// given) then says why.
bool saveRemoteWindowPng(HWND topLevel, const std::string& path, std::string* problem = nullptr);

}  // namespace layer::desktop
