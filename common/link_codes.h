// What the calculator and the viewer agree on to link at run time: the two
// registered messages, the codes of the control message, the two link states
// and the caption by which the calculator finds the viewer.
//
// Every link message is sent, never posted, from one dialog window to the
// other, with the sender's own dialog handle as WPARAM. The control message
// carries a LinkCode as LPARAM, the value message the 32-bit value.
#pragma once

#include <windows.h>

constexpr char kRequestMessageName[] = "wm_request";    // control message
constexpr char kOperatorMessageName[] = "wm_operator";  // value message

// The viewer's dialog has the standard dialog class and exactly this caption.
constexpr char kViewerWindowClass[] = "#32770";
constexpr char kViewerWindowCaption[] = "Pellix by Kestrum";

// The LPARAM of "wm_request"; each number is the character code of a sign.
enum LinkCode : LPARAM {
  LinkRequest = 33,  // '!': the sender asks for a session
  LinkClose = 34,    // '"': the sender ends the session
  LinkAccept = 35,   // '#': the sender accepted a LinkRequest
  LinkRefuse = 36,   // '$': the sender rejects the message it just received
};

// Both programs start Unlinked; no other value ever occurs.
enum LinkState : LONG {
  Linked = 40,    // '('
  Unlinked = 41,  // ')'
};
