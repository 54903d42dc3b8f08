// The interfaces of the nodes: Component (where a window is), Action (a
// button's or a menu item's click), Text (what a label, a value display or
// an edit shows) and EditableText (changing an edit). Everything that would
// run program code is handed to the host's `later`, so it runs from the
// message loop after the bridge's callback has returned: a click that opens
// a message box must not run the box's loop inside the bridge.
//
// Offsets count characters; the programs' text is Windows-1252, one byte a
// character, so an offset into the window's text is also a character offset
// into the UTF-8 that goes out.
#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "access/module_state.h"

namespace layer::access {
namespace {

NodeData* nodeData(gpointer object) { return dataOf(ATK_OBJECT(object)); }

// ---- Component

void getExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  RECT box{};
  NodeData* node = nodeData(component);
  if (node == nullptr || !extentsOf(*node, box)) {
    // Nowhere on the screen (an item of a closed menu, a window gone): all
    // four are -1, as ATK has it for extents that cannot be had.
    for (gint* part : {x, y, width, height}) {
      if (part) *part = -1;
    }
    return;
  }
  int originX = 0, originY = 0;
  if (coords != ATK_XY_SCREEN && node->window != nullptr) {
    // Relative to the top-level window (ATK_XY_WINDOW) or to the parent.
    HWND relative = node->window;
    if (coords == ATK_XY_PARENT) {
      relative = host().getParent(node->window);
    } else {
      while (styleOf(relative) & WS_CHILD) relative = host().getParent(relative);
    }
    RECT origin{};
    if (relative != nullptr && relative != node->window && host().getWindowRect(relative, &origin)) {
      originX = origin.left;
      originY = origin.top;
    }
  }
  if (x) *x = box.left - originX;
  if (y) *y = box.top - originY;
  if (width) *width = box.right - box.left;
  if (height) *height = box.bottom - box.top;
}

struct FocusWork {
  HWND window;
};

void runFocus(void* data) {
  auto* work = static_cast<FocusWork*>(data);
  if (host().isWindow(work->window)) host().setFocus(work->window);
  delete work;
}

gboolean grabFocus(AtkComponent* component) {
  NodeData* node = nodeData(component);
  if (node == nullptr || node->window == nullptr || node->kind == Kind::MenuItem) return FALSE;
  host().later(runFocus, new FocusWork{node->window});
  return TRUE;
}

AtkLayer getLayer(AtkComponent* component) {
  NodeData* node = nodeData(component);
  bool window = node && (node->kind == Kind::Frame || node->kind == Kind::Dialog || node->kind == Kind::Alert);
  return window ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

// ---- Action

struct MessageWork {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool post;
};

void runMessage(void* data) {
  auto* work = static_cast<MessageWork*>(data);
  if (host().isWindow(work->window)) {
    if (work->post) {
      host().postMessageA(work->window, work->message, work->wParam, work->lParam);
    } else {
      host().sendMessageA(work->window, work->message, work->wParam, work->lParam);
    }
  }
  delete work;
}

void sendLater(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  host().later(runMessage, new MessageWork{window, message, wParam, lParam, false});
}

gboolean doAction(AtkAction* action, gint index) {
  NodeData* node = nodeData(action);
  if (node == nullptr || node->defunct || index != 0) return FALSE;
  if (node->kind == Kind::MenuItem) {
    const UINT flags = host().menuItemFlags(node->menu, node->index);
    if (flags & (MF_GRAYED | MF_DISABLED)) return FALSE;
    const UINT id = host().getMenuItemID(node->menu, node->index);
    // A menu's command arrives posted, as when it is chosen with the mouse.
    host().later(runMessage, new MessageWork{node->window, WM_COMMAND, MAKEWPARAM(id, 0), 0, true});
    return TRUE;
  }
  if (!host().isWindowEnabled(node->window)) return FALSE;
  sendLater(node->window, BM_CLICK, 0, 0);
  return TRUE;
}

gint actionCount(AtkAction* action) {
  NodeData* node = nodeData(action);
  return node != nullptr && !node->defunct ? 1 : 0;
}

const gchar* actionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

// ---- Text

std::string textOf(NodeData& node) { return node.window ? windowText(node.window) : std::string(); }

gchar* copyOut(const std::string& windows1252) { return g_strdup(toUtf8(windows1252).c_str()); }

// The part [start, end) of the text, end -1 meaning to its end.
std::string slice(const std::string& text, gint start, gint end) {
  const gint size = static_cast<gint>(text.size());
  if (end < 0 || end > size) end = size;
  start = std::clamp<gint>(start, 0, size);
  return start < end ? text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)) : std::string();
}

gchar* getText(AtkText* text, gint start, gint end) {
  NodeData* node = nodeData(text);
  return copyOut(node ? slice(textOf(*node), start, end) : std::string());
}

gint characterCount(AtkText* text) {
  NodeData* node = nodeData(text);
  return node ? static_cast<gint>(textOf(*node).size()) : 0;
}

gunichar characterAt(AtkText* text, gint offset) {
  NodeData* node = nodeData(text);
  const std::string value = node ? textOf(*node) : std::string();
  if (offset < 0 || offset >= static_cast<gint>(value.size())) return 0;
  const std::string one = toUtf8(value.substr(static_cast<size_t>(offset), 1));
  return g_utf8_get_char(one.c_str());
}

bool isEdit(const NodeData& node) { return node.kind == Kind::Entry || node.kind == Kind::ReadOnlyEntry; }

// EM_GETSEL: the selection's start in the low word, its end in the high one.
void selectionOf(NodeData& node, gint& start, gint& end) {
  start = end = 0;
  if (!isEdit(node)) return;
  const LRESULT both = host().sendMessageA(node.window, EM_GETSEL, 0, 0);
  start = LOWORD(both);
  end = HIWORD(both);
}

gint caretOffset(AtkText* text) {
  NodeData* node = nodeData(text);
  if (node == nullptr || !isEdit(*node)) return 0;
  gint start = 0, end = 0;
  selectionOf(*node, start, end);
  // The caret is at one end of the selection: the one it was last seen at.
  return node->caret == start ? start : end;
}

gboolean setCaretOffset(AtkText* text, gint offset) {
  NodeData* node = nodeData(text);
  if (node == nullptr || !isEdit(*node)) return FALSE;
  sendLater(node->window, EM_SETSEL, static_cast<WPARAM>(offset), offset);
  return TRUE;
}

gint selectionCount(AtkText* text) {
  NodeData* node = nodeData(text);
  if (node == nullptr) return 0;
  gint start = 0, end = 0;
  selectionOf(*node, start, end);
  return start != end ? 1 : 0;
}

gchar* getSelection(AtkText* text, gint index, gint* start, gint* end) {
  NodeData* node = nodeData(text);
  gint from = 0, to = 0;
  if (node != nullptr && index == 0) selectionOf(*node, from, to);
  *start = from;
  *end = to;
  return from != to && node ? copyOut(slice(textOf(*node), from, to)) : nullptr;
}

gboolean setSelection(AtkText* text, gint index, gint start, gint end) {
  NodeData* node = nodeData(text);
  if (node == nullptr || !isEdit(*node) || index != 0) return FALSE;
  sendLater(node->window, EM_SETSEL, static_cast<WPARAM>(start), end);
  return TRUE;
}

gboolean addSelection(AtkText* text, gint start, gint end) { return setSelection(text, 0, start, end); }

gboolean removeSelection(AtkText* text, gint index) {
  NodeData* node = nodeData(text);
  if (node == nullptr || !isEdit(*node) || index != 0) return FALSE;
  const gint caret = caretOffset(text);
  sendLater(node->window, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  return TRUE;
}

// A word: a run of characters that are not spaces.
void wordAround(const std::string& text, gint offset, gint& start, gint& end) {
  const gint size = static_cast<gint>(text.size());
  offset = std::clamp<gint>(offset, 0, size);
  auto space = [&](gint i) { return std::isspace(static_cast<unsigned char>(text[static_cast<size_t>(i)])) != 0; };
  start = offset;
  while (start > 0 && !space(start - 1)) --start;
  end = offset;
  while (end < size && !space(end)) ++end;
  // Trailing spaces belong to the word before them.
  while (end < size && space(end)) ++end;
}

gchar* stringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  NodeData* node = nodeData(text);
  const std::string value = node ? textOf(*node) : std::string();
  const gint size = static_cast<gint>(value.size());
  gint from = 0, to = size;
  switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
      from = std::clamp<gint>(offset, 0, size);
      to = std::min(from + 1, size);
      break;
    case ATK_TEXT_GRANULARITY_WORD: wordAround(value, offset, from, to); break;
    default: break;  // one line, one sentence, one paragraph: all of it
  }
  *start = from;
  *end = to;
  return copyOut(slice(value, from, to));
}

gchar* textAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  AtkTextGranularity granularity = ATK_TEXT_GRANULARITY_LINE;
  if (boundary == ATK_TEXT_BOUNDARY_CHAR) granularity = ATK_TEXT_GRANULARITY_CHAR;
  if (boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END) {
    granularity = ATK_TEXT_GRANULARITY_WORD;
  }
  return stringAtOffset(text, offset, granularity, start, end);
}

// Characters are placed evenly across the control: the layer does not say
// where each glyph is drawn, and a reader only needs the rough place.
void characterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  getExtents(ATK_COMPONENT(text), x, y, width, height, coords);
  const gint count = std::max(1, characterCount(text));
  const gint each = *width / count;
  *x += each * std::clamp<gint>(offset, 0, count - 1);
  *width = each;
}

// ---- EditableText

struct TextWork {
  HWND window;
  std::string text;  // Windows-1252
  gint start, end;   // the range replaced; -1: the whole text
};

void runReplace(void* data) {
  auto* work = static_cast<TextWork*>(data);
  if (host().isWindow(work->window)) {
    if (work->start < 0) {
      host().sendMessageA(work->window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(work->text.c_str()));
    } else {
      host().sendMessageA(work->window, EM_SETSEL, static_cast<WPARAM>(work->start), work->end);
      host().sendMessageA(work->window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(work->text.c_str()));
    }
  }
  delete work;
}

bool editable(NodeData* node) { return node != nullptr && !node->defunct && node->kind == Kind::Entry; }

void setTextContents(AtkEditableText* text, const gchar* contents) {
  NodeData* node = nodeData(text);
  if (!editable(node)) return;
  host().later(runReplace, new TextWork{node->window, fromUtf8(contents ? contents : ""), -1, -1});
}

void insertText(AtkEditableText* text, const gchar* string, gint length, gint* position) {
  NodeData* node = nodeData(text);
  if (!editable(node) || string == nullptr || position == nullptr) return;
  const std::string utf8 = length < 0 ? std::string(string) : std::string(string, static_cast<size_t>(length));
  const std::string inserted = fromUtf8(utf8);
  const gint at = std::clamp<gint>(*position, 0, characterCount(ATK_TEXT(text)));
  host().later(runReplace, new TextWork{node->window, inserted, at, at});
  *position = at + static_cast<gint>(inserted.size());
}

void deleteText(AtkEditableText* text, gint start, gint end) {
  NodeData* node = nodeData(text);
  if (!editable(node)) return;
  if (end < 0) end = characterCount(ATK_TEXT(text));
  host().later(runReplace, new TextWork{node->window, std::string(), start, end});
}

void clipboardLater(AtkEditableText* text, gint start, gint end, UINT message, bool needsEditable) {
  NodeData* node = nodeData(text);
  if (node == nullptr || !isEdit(*node) || (needsEditable && !editable(node))) return;
  sendLater(node->window, EM_SETSEL, static_cast<WPARAM>(start), end);
  sendLater(node->window, message, 0, 0);
}

void copyText(AtkEditableText* text, gint start, gint end) { clipboardLater(text, start, end, WM_COPY, false); }
void cutText(AtkEditableText* text, gint start, gint end) { clipboardLater(text, start, end, WM_CUT, true); }
void pasteText(AtkEditableText* text, gint position) { clipboardLater(text, position, position, WM_PASTE, true); }

}  // namespace

void initComponent(gpointer iface, gpointer) {
  auto* component = static_cast<AtkComponentIface*>(iface);
  component->get_extents = getExtents;
  component->grab_focus = grabFocus;
  component->get_layer = getLayer;
}

void initAction(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = doAction;
  action->get_n_actions = actionCount;
  action->get_name = actionName;
}

void initText(gpointer iface, gpointer) {
  auto* text = static_cast<AtkTextIface*>(iface);
  text->get_text = getText;
  text->get_character_count = characterCount;
  text->get_character_at_offset = characterAt;
  text->get_caret_offset = caretOffset;
  text->set_caret_offset = setCaretOffset;
  text->get_n_selections = selectionCount;
  text->get_selection = getSelection;
  text->set_selection = setSelection;
  text->add_selection = addSelection;
  text->remove_selection = removeSelection;
  text->get_text_at_offset = textAtOffset;
  text->get_string_at_offset = stringAtOffset;
  text->get_character_extents = characterExtents;
}

void initEditableText(gpointer iface, gpointer) {
  auto* editable = static_cast<AtkEditableTextIface*>(iface);
  editable->set_text_contents = setTextContents;
  editable->insert_text = insertText;
  editable->delete_text = deleteText;
  editable->copy_text = copyText;
  editable->cut_text = cutText;
  editable->paste_text = pasteText;
}

// Windows only emit the interface's signals (activate, create, destroy);
// there is nothing to answer.
void initWindowInterface(gpointer, gpointer) {}

}  // namespace layer::access
