// The menus themselves: objects behind HMENU handles, built from RT_MENU
// templates, and the calls that read and change their items. A menu lives
// until DestroyMenu (which takes its popups with it) or the end of the
// process; handles of destroyed menus are never handed out again.
#include <cstring>
#include <map>
#include <memory>

#include "gdi/font.h"
#include "kernel/resources.h"
#include "user/menu_internal.h"
#include "user/window.h"

namespace layer {
namespace {

// Menu handles are small tagged numbers, apart from window handles' range so
// a mixed-up handle is refused rather than misread.
constexpr uintptr_t kFirstMenuHandle = 0x4D000010;
constexpr uintptr_t kMenuHandleStep = 4;
constexpr UINT kStateMask = MF_GRAYED | MF_DISABLED;
constexpr UINT kNoSuchItem = 0xFFFFFFFF;

std::map<uintptr_t, std::unique_ptr<Menu>>& menus() {
  static auto* all = new std::map<uintptr_t, std::unique_ptr<Menu>>;
  return *all;
}

Menu& createMenuObject() {
  static uintptr_t next = kFirstMenuHandle;
  auto menu = std::make_unique<Menu>();
  menu->handle = reinterpret_cast<HMENU>(next);
  Menu& result = *menu;
  menus()[next] = std::move(menu);
  next += kMenuHandleStep;
  return result;
}

HMENU buildMenu(const std::vector<MenuTemplateItem>& items) {
  Menu& menu = createMenuObject();
  HMENU handle = menu.handle;
  for (const MenuTemplateItem& source : items) {
    MenuItem item;
    item.flags = source.flags;
    item.id = source.id;
    item.text = source.text;
    if (source.flags & kMenuPopup) item.subMenu = buildMenu(source.children);
    // Building a popup adds to the map; look the menu up again.
    findMenu(handle)->items.push_back(std::move(item));
  }
  return handle;
}

// The item a by-command or by-position request names, searching popups
// for commands as the original does.
MenuItem* findItem(Menu& menu, UINT which, UINT flags) {
  if (flags & MF_BYPOSITION) {
    return which < menu.items.size() ? &menu.items[which] : nullptr;
  }
  for (MenuItem& item : menu.items) {
    if (item.subMenu == nullptr && !isSeparator(item) && item.id == which) return &item;
  }
  for (MenuItem& item : menu.items) {
    if (Menu* sub = findMenu(item.subMenu)) {
      if (MenuItem* found = findItem(*sub, which, flags)) return found;
    }
  }
  return nullptr;
}

unsigned char upperCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

Menu* findMenu(HMENU handle) {
  auto it = menus().find(reinterpret_cast<uintptr_t>(handle));
  return it == menus().end() ? nullptr : it->second.get();
}

bool isSeparator(const MenuItem& item) { return (item.flags & MF_SEPARATOR) != 0; }

bool isItemEnabled(const MenuItem& item) { return (item.flags & kStateMask) == 0 && !isSeparator(item); }

unsigned char mnemonicOf(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;  // "&&" is a literal ampersand
      continue;
    }
    return upperCase(static_cast<unsigned char>(text[i + 1]));
  }
  return 0;
}

unsigned char keyOfItem(const MenuItem& item) {
  const unsigned char mnemonic = mnemonicOf(item.text);
  if (mnemonic != 0 || item.text.empty() || item.text.find('&') != std::string::npos) return mnemonic;
  // A text without a marked letter answers to its first letter.
  return upperCase(static_cast<unsigned char>(item.text[0]));
}

int findMnemonic(const Menu& menu, unsigned char key, int after) {
  const int count = static_cast<int>(menu.items.size());
  key = upperCase(key);
  for (int step = 1; step <= count; ++step) {
    const int index = ((after < 0 ? -1 : after) + step) % count;
    if (!isSeparator(menu.items[index]) && keyOfItem(menu.items[index]) == key) return index;
  }
  return -1;
}

const Font& menuFont() { return Font::defaultGui(currentDpi()); }

HMENU createEmptyMenu() { return createMenuObject().handle; }

}  // namespace layer

using namespace layer;

HMENU WINAPI LoadMenuA(HINSTANCE, LPCSTR name) {
  const ResourceEntry* entry = findResource(name, RT_MENU);
  std::vector<MenuTemplateItem> items;
  if (entry == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (!parseMenuTemplate(entry->data, entry->size, items)) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  return buildMenu(items);
}

BOOL WINAPI DestroyMenu(HMENU handle) {
  Menu* menu = findMenu(handle);
  if (menu == nullptr) return FALSE;
  std::vector<HMENU> popups;
  for (const MenuItem& item : menu->items) {
    if (item.subMenu) popups.push_back(item.subMenu);
  }
  menus().erase(reinterpret_cast<uintptr_t>(handle));
  for (HMENU popup : popups) DestroyMenu(popup);
  return TRUE;
}

HMENU WINAPI GetSubMenu(HMENU handle, int position) {
  Menu* menu = findMenu(handle);
  if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
  return menu->items[position].subMenu;
}

int WINAPI GetMenuItemCount(HMENU handle) {
  Menu* menu = findMenu(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU handle, int position) {
  Menu* menu = findMenu(handle);
  if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) return kNoSuchItem;
  const MenuItem& item = menu->items[position];
  return item.subMenu ? kNoSuchItem : item.id;
}

int WINAPI GetMenuStringA(HMENU handle, UINT which, LPSTR buffer, int size, UINT flags) {
  Menu* menu = findMenu(handle);
  MenuItem* item = menu ? findItem(*menu, which, flags) : nullptr;
  if (item == nullptr) return 0;
  const int length = static_cast<int>(item->text.size());
  // Without a buffer the answer is the length the text needs.
  if (buffer == nullptr || size <= 0) return length;
  const int count = std::min(length, size - 1);
  std::memcpy(buffer, item->text.data(), count);
  buffer[count] = '\0';
  return count;
}

BOOL WINAPI EnableMenuItem(HMENU handle, UINT which, UINT enable) {
  Menu* menu = findMenu(handle);
  MenuItem* item = menu ? findItem(*menu, which, enable) : nullptr;
  // The documented failure answer is -1, returned through the BOOL.
  if (item == nullptr) return -1;
  const UINT previous = item->flags & kStateMask;
  item->flags = (item->flags & ~kStateMask) | (enable & kStateMask);
  return static_cast<BOOL>(previous);
}
