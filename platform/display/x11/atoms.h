// The atoms the X11 display speaks: window-manager protocols, the EWMH
// window properties and the clipboard's selection targets. All of them are
// interned in one round trip when the connection opens.
#pragma once

#include "display/x11/xlib.h"

namespace layer::x11 {

// The formats of property data: bytes, or values in a long each.
inline constexpr int kFormat8 = 8;
inline constexpr int kFormat32 = 32;

// X(member, "ATOM_NAME") for every atom below, in one list so the struct and
// the names to intern cannot drift apart.
#define DLG_X11_ATOMS(X)                                      \
  X(wmProtocols, "WM_PROTOCOLS")                              \
  X(wmDeleteWindow, "WM_DELETE_WINDOW")                       \
  X(netWmPing, "_NET_WM_PING")                                \
  X(netWmName, "_NET_WM_NAME")                                \
  X(netWmPid, "_NET_WM_PID")                                  \
  X(netWmIcon, "_NET_WM_ICON")                                \
  X(netWmWindowType, "_NET_WM_WINDOW_TYPE")                   \
  X(netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL")      \
  X(netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG")      \
  X(netWmWindowTypeMenu, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU") \
  X(netWmWindowTypeTooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP")    \
  X(netWmState, "_NET_WM_STATE")                              \
  X(netWmStateModal, "_NET_WM_STATE_MODAL")                   \
  X(netActiveWindow, "_NET_ACTIVE_WINDOW")                    \
  X(netClientListStacking, "_NET_CLIENT_LIST_STACKING")       \
  X(netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK")         \
  X(motifWmHints, "_MOTIF_WM_HINTS")                          \
  X(utf8String, "UTF8_STRING")                                \
  X(clipboard, "CLIPBOARD")                                   \
  X(targets, "TARGETS")                                       \
  X(incr, "INCR")                                             \
  X(pasteProperty, "DLG_PASTE")

struct Atoms {
#define DLG_X11_ATOM_MEMBER(member, name) ::Atom member = kNone;
  DLG_X11_ATOMS(DLG_X11_ATOM_MEMBER)
#undef DLG_X11_ATOM_MEMBER
};

// Interns every atom of the list; false when the server refused.
bool internAtoms(::Display* connection, Atoms& atoms);

}  // namespace layer::x11
