// The window manager's reports turned into the signals the bridge passes on
// as AT-SPI events. Windows whose node no client has asked for yet need no
// event, with two exceptions: a top-level window that appears, and the
// control that takes the focus, which a screen reader must hear about even
// when it has not looked at them before.
#include <algorithm>

#include "access/module_state.h"

namespace layer::access {
namespace {

HWND lastFocus = nullptr;
AtkObject* lastHighlight = nullptr;  // a menu node, held by the tree

bool isListedWindow(HWND window) {
  HWND windows[64];
  const int count = std::min(host().listWindows(windows, 64), 64);
  return std::find(windows, windows + count, window) != windows + count;
}

bool isTopLevel(HWND window) { return !(styleOf(window) & WS_CHILD); }

void emitChildrenChanged(AtkObject* parent, const char* what, int index, AtkObject* child) {
  g_signal_emit_by_name(parent, what, index, child);
}

void topLevelShown(HWND window) {
  if (!isListedWindow(window)) return;
  AtkObject* node = nodeOf(window);
  if (node == nullptr) return;
  emitChildrenChanged(applicationNode(), "children-changed::add", indexInParent(node), node);
  g_signal_emit_by_name(node, "create");
  atk_object_notify_state_change(node, ATK_STATE_VISIBLE, TRUE);
  atk_object_notify_state_change(node, ATK_STATE_SHOWING, TRUE);
}

void topLevelHidden(HWND window) {
  AtkObject* node = existingNodeOf(window);
  if (node == nullptr) return;
  atk_object_notify_state_change(node, ATK_STATE_SHOWING, FALSE);
  atk_object_notify_state_change(node, ATK_STATE_VISIBLE, FALSE);
  emitChildrenChanged(applicationNode(), "children-changed::remove", -1, node);
}

void childShownOrHidden(HWND window, bool shown) {
  AtkObject* node = existingNodeOf(window);
  if (node == nullptr) return;
  atk_object_notify_state_change(node, ATK_STATE_VISIBLE, shown);
  atk_object_notify_state_change(node, ATK_STATE_SHOWING, shown && host().isWindowVisible(window));
}

void destroyed(HWND window) {
  if (window == lastFocus) lastFocus = nullptr;
  if (lastHighlight != nullptr && dataOf(lastHighlight) && dataOf(lastHighlight)->window == window) {
    lastHighlight = nullptr;
  }
  AtkObject* node = existingNodeOf(window);
  if (node == nullptr) return;
  if (isTopLevel(window)) {
    g_signal_emit_by_name(node, "destroy");
    emitChildrenChanged(applicationNode(), "children-changed::remove", -1, node);
  } else if (AtkObject* parent = existingNodeOf(host().getParent(window))) {
    emitChildrenChanged(parent, "children-changed::remove", indexInParent(node), node);
  }
  forgetNode(window);
}

void focusMoved(HWND window) {
  if (AtkObject* old = existingNodeOf(lastFocus)) atk_object_notify_state_change(old, ATK_STATE_FOCUSED, FALSE);
  lastFocus = window;
  AtkObject* node = window ? nodeOf(window) : nullptr;
  if (node == nullptr) return;
  atk_object_notify_state_change(node, ATK_STATE_FOCUSED, TRUE);
}

void activated(HWND window, bool active) {
  AtkObject* node = active && isListedWindow(window) ? nodeOf(window) : existingNodeOf(window);
  if (node == nullptr) return;
  g_signal_emit_by_name(node, active ? "activate" : "deactivate");
  atk_object_notify_state_change(node, ATK_STATE_ACTIVE, active);
}

bool carriesText(Kind kind) {
  return kind == Kind::Entry || kind == Kind::ReadOnlyEntry || kind == Kind::Label || kind == Kind::ValueStatic;
}

void textChanged(HWND window) {
  AtkObject* node = existingNodeOf(window);
  NodeData* data = node ? dataOf(node) : nullptr;
  if (data == nullptr) return;
  if (carriesText(data->kind)) {
    const std::string now = windowText(window);
    if (now == data->shownText) return;
    // The whole old text goes and the new one comes, as a reader expects
    // for a value that was replaced.
    const std::string before = toUtf8(data->shownText);
    const std::string after = toUtf8(now);
    if (!data->shownText.empty()) {
      g_signal_emit_by_name(node, "text-remove::system", 0, static_cast<gint>(data->shownText.size()), before.c_str());
    }
    data->shownText = now;
    if (!now.empty()) {
      g_signal_emit_by_name(node, "text-insert::system", 0, static_cast<gint>(now.size()), after.c_str());
    }
    if (data->kind != Kind::Label) return;
  }
  g_object_notify(G_OBJECT(node), "accessible-name");
}

void caretMoved(HWND window, LPARAM offset) {
  AtkObject* node = existingNodeOf(window);
  NodeData* data = node ? dataOf(node) : nullptr;
  if (data == nullptr || data->caret == static_cast<int>(offset)) return;
  data->caret = static_cast<int>(offset);
  g_signal_emit_by_name(node, "text-caret-moved", static_cast<gint>(offset));
}

void checkChanged(HWND window, LPARAM state) {
  AtkObject* node = existingNodeOf(window);
  NodeData* data = node ? dataOf(node) : nullptr;
  if (data == nullptr) return;
  atk_object_notify_state_change(node, ATK_STATE_CHECKED, state == BST_CHECKED);
  atk_object_notify_state_change(node, ATK_STATE_INDETERMINATE, state == BST_INDETERMINATE);
  if (data->kind == Kind::ToggleButton) atk_object_notify_state_change(node, ATK_STATE_PRESSED, state == BST_CHECKED);
}

void stateChanged(HWND window, AtkStateType state, bool on) {
  if (AtkObject* node = existingNodeOf(window)) atk_object_notify_state_change(node, state, on);
}

void enabledChanged(HWND window) {
  AtkObject* node = existingNodeOf(window);
  if (node == nullptr) return;
  const bool enabled = host().isWindowEnabled(window) != FALSE;
  atk_object_notify_state_change(node, ATK_STATE_ENABLED, enabled);
  atk_object_notify_state_change(node, ATK_STATE_SENSITIVE, enabled);
}

// The node of the item the menus highlight in `menu` now, made through the
// bar so that each node knows its parent.
AtkObject* highlightedNode(HWND owner, HMENU menu) {
  HMENU bar = host().getMenu(owner);
  const int index = host().highlightedItem(menu);
  if (bar == nullptr || index < 0) return nullptr;
  AtkObject* barNode = menuNodeOf(owner, bar, -1, nodeOf(owner));
  if (menu == bar) return menuNodeOf(owner, bar, index, barNode);
  const int titles = host().getMenuItemCount(bar);
  for (int title = 0; title < titles; ++title) {
    if (host().getSubMenu(bar, title) != menu) continue;
    AtkObject* menuNode = menuNodeOf(owner, bar, title, barNode);
    return menuNodeOf(owner, menu, index, menuNode);
  }
  return nullptr;
}

void menuHighlight(HWND owner, LPARAM menu) {
  if (lastHighlight != nullptr) {
    atk_object_notify_state_change(lastHighlight, ATK_STATE_SELECTED, FALSE);
    atk_object_notify_state_change(lastHighlight, ATK_STATE_FOCUSED, FALSE);
    lastHighlight = nullptr;
  }
  if (menu == 0) {
    // The menus closed: the control that kept the focus has it again.
    if (AtkObject* focus = existingNodeOf(host().getFocus())) {
      atk_object_notify_state_change(focus, ATK_STATE_FOCUSED, TRUE);
    }
    return;
  }
  AtkObject* node = highlightedNode(owner, reinterpret_cast<HMENU>(menu));
  if (node == nullptr) return;
  lastHighlight = node;
  atk_object_notify_state_change(node, ATK_STATE_SELECTED, TRUE);
  atk_object_notify_state_change(node, ATK_STATE_FOCUSED, TRUE);
}

}  // namespace

void reportChange(Change change, HWND window, LPARAM detail) {
  switch (change) {
    case Change::Created: {
      AtkObject* parent = existingNodeOf(host().getParent(window));
      AtkObject* node = parent ? nodeOf(window) : nullptr;
      if (node != nullptr) emitChildrenChanged(parent, "children-changed::add", indexInParent(node), node);
      break;
    }
    case Change::Destroyed: destroyed(window); break;
    case Change::Shown:
      if (isTopLevel(window)) {
        topLevelShown(window);
      } else {
        childShownOrHidden(window, true);
      }
      break;
    case Change::Hidden:
      if (isTopLevel(window)) {
        topLevelHidden(window);
      } else {
        childShownOrHidden(window, false);
      }
      break;
    case Change::FocusMoved: focusMoved(window); break;
    case Change::Activated: activated(window, true); break;
    case Change::Deactivated: activated(window, false); break;
    case Change::TextChanged: textChanged(window); break;
    case Change::CaretMoved: caretMoved(window, detail); break;
    case Change::CheckChanged: checkChanged(window, detail); break;
    case Change::PressedChanged: stateChanged(window, ATK_STATE_PRESSED, detail != 0); break;
    case Change::EnabledChanged: enabledChanged(window); break;
    case Change::MenuHighlight: menuHighlight(window, detail); break;
    case Change::TooltipShown:
      if (AtkObject* node = existingNodeOf(window)) g_object_notify(G_OBJECT(node), "accessible-description");
      break;
  }
}

}  // namespace layer::access
