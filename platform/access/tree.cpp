// Windows as a screen reader sees them: which kind of object each window
// is, what it is called, its states, its children and its relations. All of
// it is read back from the window manager through the host's calls, each
// time it is asked, so nothing here can go stale; only the node objects are
// kept, one per window the bridge has seen, until the window goes.
#include <algorithm>
#include <map>
#include <utility>

#include "access/module_state.h"
#include "access/naming.h"
#include "kernel/codepage.h"

namespace layer::access {
namespace {

constexpr int kTextRoom = 1024;
constexpr int kMaxWindows = 64;

std::map<HWND, AtkObject*>& windowNodes() {
  static auto* nodes = new std::map<HWND, AtkObject*>;
  return *nodes;
}

std::map<std::pair<HMENU, int>, AtkObject*>& menuNodes() {
  static auto* nodes = new std::map<std::pair<HMENU, int>, AtkObject*>;
  return *nodes;
}

bool isChild(HWND window) { return (styleOf(window) & WS_CHILD) != 0; }

Kind kindOfButton(LONG style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return (style & BS_PUSHLIKE) ? Kind::ToggleButton : Kind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return (style & BS_PUSHLIKE) ? Kind::ToggleButton : Kind::RadioButton;
    case BS_GROUPBOX: return Kind::GroupBox;
    default: return Kind::PushButton;
  }
}

Kind kindOfStatic(HWND window, LONG style) {
  const LONG type = style & SS_TYPEMASK;
  if (type == SS_ICON || type == 0x0E /* SS_BITMAP */) return Kind::Picture;
  // A bordered static shows a value (a flag, a number) named by its label;
  // in a dialog its border is the sunken client edge.
  const LONG exStyle = host().getWindowLongA(window, GWL_EXSTYLE);
  if ((style & (WS_BORDER | SS_SUNKEN)) || (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) {
    return Kind::ValueStatic;
  }
  return Kind::Label;
}

std::vector<HWND> childWindows(HWND parent) {
  std::vector<HWND> out;
  for (HWND child = host().getWindow(parent, GW_CHILD); child; child = host().getWindow(child, GW_HWNDNEXT)) {
    out.push_back(child);
  }
  return out;
}

Box boxOf(HWND window) {
  RECT r{};
  host().getWindowRect(window, &r);
  return Box{r.left, r.top, r.right, r.bottom};
}

bool showsOwnText(HWND window, Kind kind) {
  switch (kind) {
    case Kind::Entry:
    case Kind::ReadOnlyEntry:
    case Kind::ValueStatic:
    case Kind::Picture: return false;
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::ToggleButton: return host().captionFits(window);
    default: return true;
  }
}

// The siblings of a control as the naming rule sees them.
std::vector<Sibling> siblingsOf(const std::vector<HWND>& windows) {
  std::vector<Sibling> out;
  for (HWND window : windows) {
    const Kind kind = kindOfWindow(window);
    Sibling sibling;
    sibling.box = boxOf(window);
    sibling.label = kind == Kind::Label && (styleOf(window) & WS_VISIBLE);
    sibling.text = windowText(window);
    sibling.ownTextShown = showsOwnText(window, kind);
    out.push_back(std::move(sibling));
  }
  return out;
}

// The window whose text names `window` (itself, a label, or null).
HWND nameSourceWindow(HWND window) {
  HWND parent = host().getParent(window);
  if (parent == nullptr || !isChild(window)) return window;
  const std::vector<HWND> siblings = childWindows(parent);
  auto at = std::find(siblings.begin(), siblings.end(), window);
  if (at == siblings.end()) return window;
  const size_t source = access::nameSourceOf(siblingsOf(siblings), static_cast<size_t>(at - siblings.begin()));
  return source == std::string::npos ? nullptr : siblings[source];
}

bool enabledChain(HWND window) {
  for (HWND w = window; w != nullptr; w = isChild(w) ? host().getParent(w) : nullptr) {
    if (!host().isWindowEnabled(w)) return false;
  }
  return true;
}

AtkObject* keep(std::map<HWND, AtkObject*>& nodes, HWND window, Kind kind) {
  auto* data = new NodeData;
  data->kind = kind;
  data->window = window;
  // What the text-changed events start from.
  if (kind == Kind::Entry || kind == Kind::ReadOnlyEntry || kind == Kind::Label || kind == Kind::ValueStatic) {
    data->shownText = windowText(window);
  }
  if (kind == Kind::Entry || kind == Kind::ReadOnlyEntry) {
    data->caret = HIWORD(host().sendMessageA(window, EM_GETSEL, 0, 0));
  }
  AtkObject* node = makeNode(data);
  nodes[window] = node;
  return node;
}

void addState(AtkStateSet* set, AtkStateType state, bool on) {
  if (on) atk_state_set_add_state(set, state);
}

void addWindowStates(NodeData& node, AtkStateSet* set) {
  HWND window = node.window;
  const LONG style = styleOf(window);
  const bool enabled = enabledChain(window);
  addState(set, ATK_STATE_ENABLED, enabled);
  addState(set, ATK_STATE_SENSITIVE, enabled);
  addState(set, ATK_STATE_VISIBLE, (style & WS_VISIBLE) != 0);
  addState(set, ATK_STATE_SHOWING, host().isWindowVisible(window) != FALSE);
  const bool focusable = (style & WS_TABSTOP) || node.kind == Kind::Entry || node.kind == Kind::ReadOnlyEntry ||
                         node.kind == Kind::PushButton || node.kind == Kind::CheckBox ||
                         node.kind == Kind::RadioButton || node.kind == Kind::ToggleButton;
  addState(set, ATK_STATE_FOCUSABLE, focusable && isChild(window));
  addState(set, ATK_STATE_FOCUSED, host().getFocus() == window);
  switch (node.kind) {
    case Kind::Frame:
    case Kind::Dialog:
    case Kind::Alert: {
      addState(set, ATK_STATE_ACTIVE, host().getActiveWindow() == window);
      HWND owner = host().getWindow(window, GW_OWNER);
      addState(set, ATK_STATE_MODAL, node.kind != Kind::Frame && owner != nullptr && !host().isWindowEnabled(owner));
      addState(set, ATK_STATE_RESIZABLE, (style & WS_THICKFRAME) != 0);
      break;
    }
    case Kind::PushButton: {
      addState(set, ATK_STATE_DEFAULT, (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      addState(set, ATK_STATE_PRESSED, (host().sendMessageA(window, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0);
      break;
    }
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::ToggleButton: {
      const LRESULT check = host().sendMessageA(window, BM_GETCHECK, 0, 0);
      addState(set, ATK_STATE_CHECKABLE, true);
      addState(set, ATK_STATE_CHECKED, check == BST_CHECKED);
      addState(set, ATK_STATE_INDETERMINATE, check == BST_INDETERMINATE);
      addState(set, ATK_STATE_PRESSED, node.kind == Kind::ToggleButton && check == BST_CHECKED);
      break;
    }
    case Kind::Entry:
    case Kind::ReadOnlyEntry:
      addState(set, ATK_STATE_EDITABLE, node.kind == Kind::Entry);
      addState(set, ATK_STATE_SINGLE_LINE, true);
      addState(set, ATK_STATE_SELECTABLE_TEXT, true);
      break;
    default: break;
  }
}

void addMenuStates(NodeData& node, AtkStateSet* set) {
  const bool bar = node.kind == Kind::MenuBar;
  const UINT flags = bar ? 0 : host().menuItemFlags(node.menu, node.index);
  const bool enabled = !(flags & (MF_GRAYED | MF_DISABLED)) && enabledChain(node.window);
  addState(set, ATK_STATE_ENABLED, enabled);
  addState(set, ATK_STATE_SENSITIVE, enabled);
  addState(set, ATK_STATE_VISIBLE, true);
  const bool highlighted = !bar && host().highlightedItem(node.menu) == node.index;
  // Only the bar and its titles are on the screen while no menu is open.
  const bool onBar = bar || host().getMenu(node.window) == node.menu;
  addState(set, ATK_STATE_SHOWING, host().isWindowVisible(node.window) && (onBar || highlighted));
  addState(set, ATK_STATE_SELECTABLE, !bar);
  addState(set, ATK_STATE_SELECTED, highlighted);
  addState(set, ATK_STATE_FOCUSED, highlighted && node.kind == Kind::MenuItem);
  addState(set, ATK_STATE_CHECKED, (flags & MF_CHECKED) != 0);
}

}  // namespace

std::string windowText(HWND window) {
  char text[kTextRoom];
  int length = host().getWindowTextA(window, text, sizeof text);
  return std::string(text, static_cast<size_t>(std::max(0, length)));
}

std::string toUtf8(std::string_view windows1252) { return utf8FromCp1252(windows1252); }
std::string fromUtf8(std::string_view utf8) { return cp1252FromUtf8(utf8); }

std::string className(HWND window) {
  char name[64];
  int length = host().getClassNameA(window, name, sizeof name);
  return std::string(name, static_cast<size_t>(std::max(0, length)));
}

LONG styleOf(HWND window) { return host().getWindowLongA(window, GWL_STYLE); }

Kind kindOfWindow(HWND window) {
  const LONG style = styleOf(window);
  if (!(style & WS_CHILD)) {
    if (host().isMessageBox(window)) return Kind::Alert;
    return host().getWindow(window, GW_OWNER) != nullptr ? Kind::Dialog : Kind::Frame;
  }
  // Class names compare without regard to case, as the window manager's do.
  const std::string name = className(window);
  auto is = [&](const char* wanted) { return g_ascii_strcasecmp(name.c_str(), wanted) == 0; };
  if (is("Button")) return kindOfButton(style);
  if (is("Edit")) return (style & ES_READONLY) ? Kind::ReadOnlyEntry : Kind::Entry;
  if (is("Static")) return kindOfStatic(window, style);
  return Kind::Other;
}

AtkRole roleOf(Kind kind) {
  switch (kind) {
    case Kind::Application: return ATK_ROLE_APPLICATION;
    case Kind::Frame: return ATK_ROLE_FRAME;
    case Kind::Dialog: return ATK_ROLE_DIALOG;
    case Kind::Alert: return ATK_ROLE_ALERT;
    case Kind::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case Kind::CheckBox: return ATK_ROLE_CHECK_BOX;
    case Kind::ToggleButton: return ATK_ROLE_TOGGLE_BUTTON;
    case Kind::RadioButton: return ATK_ROLE_RADIO_BUTTON;
    case Kind::GroupBox: return ATK_ROLE_PANEL;
    case Kind::Entry:
    case Kind::ReadOnlyEntry: return ATK_ROLE_ENTRY;
    case Kind::Label: return ATK_ROLE_LABEL;
    case Kind::ValueStatic: return ATK_ROLE_STATIC;
    case Kind::Picture: return ATK_ROLE_IMAGE;
    case Kind::MenuBar: return ATK_ROLE_MENU_BAR;
    case Kind::Menu: return ATK_ROLE_MENU;
    case Kind::MenuItem: return ATK_ROLE_MENU_ITEM;
    case Kind::Other: return ATK_ROLE_UNKNOWN;
  }
  return ATK_ROLE_UNKNOWN;
}

AtkObject* applicationNode() {
  static AtkObject* root = [] {
    auto* data = new NodeData;
    data->kind = Kind::Application;
    return makeNode(data);
  }();
  return root;
}

AtkObject* nodeOf(HWND window) {
  if (window == nullptr || !host().isWindow(window)) return nullptr;
  auto& nodes = windowNodes();
  auto found = nodes.find(window);
  if (found != nodes.end()) return found->second;
  return keep(nodes, window, kindOfWindow(window));
}

AtkObject* existingNodeOf(HWND window) {
  auto& nodes = windowNodes();
  auto found = nodes.find(window);
  return found == nodes.end() ? nullptr : found->second;
}

AtkObject* menuNodeOf(HWND owner, HMENU menu, int index, AtkObject* parent) {
  auto& nodes = menuNodes();
  auto found = nodes.find({menu, index});
  if (found != nodes.end()) return found->second;
  auto* data = new NodeData;
  data->window = owner;
  data->menu = menu;
  data->index = index;
  data->parent = parent;
  if (index < 0) {
    data->kind = Kind::MenuBar;
  } else {
    data->kind = (host().menuItemFlags(menu, index) & MF_POPUP) ? Kind::Menu : Kind::MenuItem;
  }
  AtkObject* node = makeNode(data);
  nodes[{menu, index}] = node;
  return node;
}

AtkObject* existingMenuNodeOf(HMENU menu, int index) {
  auto& nodes = menuNodes();
  auto found = nodes.find({menu, index});
  return found == nodes.end() ? nullptr : found->second;
}

void forgetNode(HWND window) {
  auto& nodes = windowNodes();
  auto found = nodes.find(window);
  if (found != nodes.end()) {
    AtkObject* node = found->second;
    nodes.erase(found);
    if (NodeData* data = dataOf(node)) data->defunct = true;
    atk_object_notify_state_change(node, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(node);
  }
  auto& menus = menuNodes();
  for (auto it = menus.begin(); it != menus.end();) {
    NodeData* data = dataOf(it->second);
    if (data != nullptr && data->window == window) {
      data->defunct = true;
      g_object_unref(it->second);
      it = menus.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<AtkObject*> childrenOf(NodeData& node) {
  std::vector<AtkObject*> out;
  if (node.defunct) return out;
  switch (node.kind) {
    case Kind::Application: {
      HWND windows[kMaxWindows];
      const int count = std::min(host().listWindows(windows, kMaxWindows), kMaxWindows);
      for (int i = 0; i < count; ++i) {
        if (AtkObject* child = nodeOf(windows[i])) out.push_back(child);
      }
      return out;
    }
    case Kind::MenuBar:
    case Kind::Menu: {
      HMENU menu = node.kind == Kind::MenuBar ? node.menu : host().getSubMenu(node.menu, node.index);
      AtkObject* self =
          node.kind == Kind::MenuBar ? existingMenuNodeOf(node.menu, -1) : existingMenuNodeOf(node.menu, node.index);
      const int count = menu ? host().getMenuItemCount(menu) : 0;
      for (int i = 0; i < count; ++i) {
        if (host().menuItemFlags(menu, i) & MF_SEPARATOR) continue;
        out.push_back(menuNodeOf(node.window, menu, i, self));
      }
      return out;
    }
    case Kind::MenuItem: return out;
    default: break;
  }
  if (!isChild(node.window)) {
    if (HMENU bar = host().getMenu(node.window)) out.push_back(menuNodeOf(node.window, bar, -1, nodeOf(node.window)));
  }
  for (HWND child : childWindows(node.window)) {
    if (AtkObject* object = nodeOf(child)) out.push_back(object);
  }
  return out;
}

AtkObject* parentOf(NodeData& node) {
  switch (node.kind) {
    case Kind::Application: return nullptr;
    case Kind::MenuBar:
    case Kind::Menu:
    case Kind::MenuItem: return node.parent;
    default: break;
  }
  if (!isChild(node.window)) return applicationNode();
  return nodeOf(host().getParent(node.window));
}

int indexInParent(AtkObject* object) {
  NodeData* data = dataOf(object);
  if (data == nullptr) return -1;
  AtkObject* parent = parentOf(*data);
  NodeData* parentData = parent ? dataOf(parent) : nullptr;
  if (parentData == nullptr) return -1;
  const std::vector<AtkObject*> siblings = childrenOf(*parentData);
  auto at = std::find(siblings.begin(), siblings.end(), object);
  return at == siblings.end() ? -1 : static_cast<int>(at - siblings.begin());
}

const char* nameOf(NodeData& node) {
  std::string name;
  switch (node.kind) {
    case Kind::Application: {
      char path[kTextRoom];
      DWORD length = host().getModuleFileNameA(nullptr, path, sizeof path);
      std::string file(path, length);
      file = file.substr(file.find_last_of("/\\") + 1);
      name = file.substr(0, file.rfind(".exe") == std::string::npos ? file.size() : file.rfind(".exe"));
      break;
    }
    case Kind::MenuBar: break;
    case Kind::Menu:
    case Kind::MenuItem: {
      char text[kTextRoom];
      int length = host().getMenuStringA(node.menu, static_cast<UINT>(node.index), text, sizeof text, MF_BYPOSITION);
      std::string item(text, static_cast<size_t>(std::max(0, length)));
      // What follows a tab is the accelerator's text, not the name.
      name = withoutMnemonic(item.substr(0, item.find('\t')));
      break;
    }
    default: {
      HWND source = isChild(node.window) ? nameSourceWindow(node.window) : node.window;
      name = source ? withoutMnemonic(windowText(source)) : std::string();
      break;
    }
  }
  node.name = toUtf8(name);
  return node.name.c_str();
}

const char* descriptionOf(NodeData& node) {
  node.description.clear();
  if (node.window != nullptr && node.kind != Kind::MenuBar && node.kind != Kind::Menu && node.kind != Kind::MenuItem) {
    char tip[kTextRoom];
    int length = host().tooltipTextOf(node.window, tip, sizeof tip);
    node.description = toUtf8(std::string(tip, static_cast<size_t>(std::max(0, length))));
  }
  return node.description.c_str();
}

AtkStateSet* statesOf(NodeData& node) {
  AtkStateSet* set = atk_state_set_new();
  if (node.defunct) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  switch (node.kind) {
    case Kind::Application: break;
    case Kind::MenuBar:
    case Kind::Menu:
    case Kind::MenuItem: addMenuStates(node, set); break;
    default: addWindowStates(node, set); break;
  }
  return set;
}

namespace {

void addRelation(AtkRelationSet* set, AtkRelationType type, const std::vector<AtkObject*>& targets) {
  if (targets.empty()) return;
  std::vector<AtkObject*> list = targets;
  AtkRelation* relation = atk_relation_new(list.data(), static_cast<gint>(list.size()), type);
  atk_relation_set_add(set, relation);
  g_object_unref(relation);
}

// A radio button's group: from the nearest WS_GROUP sibling at or before it
// up to the next one, the radio buttons in it.
std::vector<AtkObject*> radioGroupOf(HWND window) {
  const std::vector<HWND> siblings = childWindows(host().getParent(window));
  auto at = std::find(siblings.begin(), siblings.end(), window);
  if (at == siblings.end()) return {};
  auto first = at;
  while (first != siblings.begin() && !(styleOf(*first) & WS_GROUP)) --first;
  std::vector<AtkObject*> group;
  for (auto it = first; it != siblings.end(); ++it) {
    if (it != first && (styleOf(*it) & WS_GROUP)) break;
    if (kindOfWindow(*it) == Kind::RadioButton) group.push_back(nodeOf(*it));
  }
  return group;
}

}  // namespace

AtkRelationSet* relationsOf(NodeData& node) {
  AtkRelationSet* set = atk_relation_set_new();
  if (node.defunct || node.window == nullptr || !isChild(node.window) || node.kind == Kind::MenuBar ||
      node.kind == Kind::Menu || node.kind == Kind::MenuItem) {
    return set;
  }
  if (node.kind == Kind::Label) {
    std::vector<AtkObject*> named;
    for (HWND sibling : childWindows(host().getParent(node.window))) {
      if (sibling != node.window && nameSourceWindow(sibling) == node.window) named.push_back(nodeOf(sibling));
    }
    addRelation(set, ATK_RELATION_LABEL_FOR, named);
  } else {
    HWND source = nameSourceWindow(node.window);
    if (source != nullptr && source != node.window) addRelation(set, ATK_RELATION_LABELLED_BY, {nodeOf(source)});
  }
  if (node.kind == Kind::RadioButton) addRelation(set, ATK_RELATION_MEMBER_OF, radioGroupOf(node.window));
  return set;
}

bool extentsOf(NodeData& node, RECT& screen) {
  if (node.defunct || node.window == nullptr) return false;
  // A menu title or item: its own place, in the bar or in the open popup.
  // An item of a closed menu is drawn nowhere, and says so.
  if (node.kind == Kind::Menu || node.kind == Kind::MenuItem) {
    return host().getMenuItemRect(node.window, node.menu, static_cast<UINT>(node.index), &screen) != FALSE;
  }
  if (!host().getWindowRect(node.window, &screen)) return false;
  // The bar: its row across the top of the window.
  if (node.kind == Kind::MenuBar) screen.bottom = screen.top + host().getSystemMetrics(SM_CYMENU);
  return true;
}

}  // namespace layer::access
