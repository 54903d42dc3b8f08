// The accessibility module's insides, shared by its files.
//
// Where to start reading: bridge.cpp is the entry point (it brings the
// AT-SPI bridge up and drives GLib from the layer's loop); tree.cpp turns
// windows into nodes and answers what each one is (role, name, states,
// children); object_types.cpp holds the GObject types the bridge sees;
// interfaces.cpp their Component, Action, Text and EditableText; events.cpp
// turns the window manager's reports into ATK signals.
#pragma once

// The layer's <windows.h> first: GLib defines TRUE and FALSE only where
// nothing did before.
#include "access/access_api.h"

#include <atk/atk.h>

#include <string>
#include <string_view>
#include <vector>

namespace layer::access {

const Host& host();

enum class Kind {
  Application,
  Frame,
  Dialog,
  Alert,
  PushButton,
  CheckBox,
  ToggleButton,
  RadioButton,
  GroupBox,
  Entry,
  ReadOnlyEntry,
  Label,
  ValueStatic,
  Picture,
  MenuBar,
  Menu,
  MenuItem,
  Other,
};

// What a node stands for. Window nodes have `window`; menu nodes have the
// window that owns the bar in `window`, the menu holding the item in `menu`
// and its position in `index` (the bar itself: menu = the bar, index -1).
struct NodeData {
  Kind kind = Kind::Other;
  HWND window = nullptr;
  HMENU menu = nullptr;
  int index = -1;
  AtkObject* parent = nullptr;  // menu nodes only; windows find theirs
  // Returned strings live here until the next call asks again.
  std::string name, description, text;
  std::string shownText;  // an edit's text as last reported, for text-changed
  int caret = 0;
  bool defunct = false;
};

// ---- object_types.cpp
// A new node object of the type that carries the interfaces of `kind`.
AtkObject* makeNode(NodeData* data);
NodeData* dataOf(AtkObject* object);  // null for objects not ours

// ---- tree.cpp
AtkObject* applicationNode();
// The node of a window, made on first use (null for a dead window); the
// tree keeps the reference.
AtkObject* nodeOf(HWND window);
// The node if it was made already; events for windows that no client has
// seen yet need none.
AtkObject* existingNodeOf(HWND window);
AtkObject* menuNodeOf(HWND owner, HMENU menu, int index, AtkObject* parent);
AtkObject* existingMenuNodeOf(HMENU menu, int index);
// Drops a window's node (and the menu nodes of a top-level window).
void forgetNode(HWND window);

Kind kindOfWindow(HWND window);
AtkRole roleOf(Kind kind);
std::vector<AtkObject*> childrenOf(NodeData& node);  // borrowed
AtkObject* parentOf(NodeData& node);                 // borrowed
int indexInParent(AtkObject* object);
const char* nameOf(NodeData& node);
const char* descriptionOf(NodeData& node);
AtkStateSet* statesOf(NodeData& node);
AtkRelationSet* relationsOf(NodeData& node);
bool extentsOf(NodeData& node, RECT& screen);

// Text of a window in Windows-1252, and in UTF-8 for the bridge.
std::string windowText(HWND window);
std::string toUtf8(std::string_view windows1252);
std::string fromUtf8(std::string_view utf8);
std::string className(HWND window);
LONG styleOf(HWND window);

// ---- interfaces.cpp
void initComponent(gpointer iface, gpointer data);
void initAction(gpointer iface, gpointer data);
void initText(gpointer iface, gpointer data);
void initEditableText(gpointer iface, gpointer data);
void initWindowInterface(gpointer iface, gpointer data);

// ---- events.cpp
void reportChange(Change change, HWND window, LPARAM detail);

}  // namespace layer::access
