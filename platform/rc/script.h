// What the parser makes of a script: dialog and menu definitions on their way
// to the binary writer, and the finished resources with their bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace rc {

// A resource's name, or a template's menu or class: an ordinal or a string.
struct NameOrId {
  bool isId = true;
  uint16_t id = 0;
  std::string name;  // Windows-1252; resource names are upper-cased
};

struct ControlDef {
  uint32_t style = 0, exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  NameOrId className;  // an id here is one of the predefined class atoms
  NameOrId text;       // an id here is an ordinal text (e.g. an icon's id)
};

struct DialogDef {
  uint32_t style = 0, exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::optional<NameOrId> menu;
  std::optional<NameOrId> className;
  std::string caption;
  bool hasFont = false;
  uint16_t pointSize = 0;
  std::string faceName;
  std::vector<ControlDef> controls;
};

struct MenuItemDef {
  uint16_t flags = 0;  // option bits without MF_POPUP and MF_END, which the writer sets
  uint16_t id = 0;
  std::string text;
  bool isPopup = false;
  std::vector<MenuItemDef> children;
};

struct CompiledResource {
  uint16_t typeId = 0;
  NameOrId name;
  uint16_t language = 0;
  std::vector<unsigned char> data;
  SourcePos pos;
};

}  // namespace rc
