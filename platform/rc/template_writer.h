// Writes dialogs and menus in the binary template forms that the runtime's
// parsers (and Windows) read: classic DLGTEMPLATE with DWORD-aligned
// DLGITEMTEMPLATEs, and MENUITEMTEMPLATEHEADER with normal menu items.
#pragma once

#include <vector>

#include "script.h"

namespace rc {

std::vector<unsigned char> encodeDialog(const DialogDef& dialog);
std::vector<unsigned char> encodeMenu(const std::vector<MenuItemDef>& items);

}  // namespace rc
