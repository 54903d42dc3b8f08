// MENU statements: POPUP and MENUITEM between BEGIN and END, nested.
#include <array>

#include "compile_limits.h"
#include "kernel/resources.h"
#include "parser.h"
#include "template_writer.h"

namespace rc {
namespace {

struct MenuOption {
  const char* keyword;
  uint16_t flag;
};
constexpr std::array<MenuOption, 6> kMenuOptions = {{
    {"CHECKED", layer::kMenuChecked},
    {"GRAYED", layer::kMenuGrayed},
    {"HELP", layer::kMenuHelp},
    {"INACTIVE", layer::kMenuInactive},
    {"MENUBARBREAK", layer::kMenuBarBreak},
    {"MENUBREAK", layer::kMenuBreak},
}};

const MenuOption* findMenuOption(const Token& token) { return findKeyword(kMenuOptions, token); }

}  // namespace

void Parser::parseMenu(const NameOrId& name, const SourcePos& pos) {
  skipMemoryOptions();
  uint16_t language = language_;
  while (isKeyword(cursor_.peek(), "LANGUAGE") || isKeyword(cursor_.peek(), "CHARACTERISTICS") ||
         isKeyword(cursor_.peek(), "VERSION")) {
    const Token& keyword = cursor_.next();
    if (isKeyword(keyword, "LANGUAGE"))
      language = parseLanguage();
    else
      parseDword(keyword.text.c_str());
  }
  std::vector<MenuItemDef> items = parseMenuBlock("MENU");
  addResource({layer::kResourceTypeMenu, name, language, encodeMenu(items), pos});
}

// BEGIN items END; a level with no items cannot be written, since its last
// item carries the end mark.
std::vector<MenuItemDef> Parser::parseMenuBlock(const char* owner) {
  SourcePos beginPos = cursor_.peek().pos;
  expectBegin(owner);
  std::vector<MenuItemDef> items;
  for (;;) {
    if (acceptEnd()) break;
    const Token& keyword = cursor_.next();
    if (keyword.kind == TokenKind::End) failAt(beginPos, "BEGIN without matching END");
    if (!isKeyword(keyword, "POPUP") && !isKeyword(keyword, "MENUITEM")) {
      failAt(keyword.pos, "unknown menu statement " + keyword.text);
    }
    items.push_back(parseMenuItem(keyword));
  }
  if (items.empty()) failAt(beginPos, std::string(owner) + " has no items");
  return items;
}

MenuItemDef Parser::parseMenuItem(const Token& keyword) {
  MenuItemDef item;
  if (isKeyword(keyword, "MENUITEM") && isKeyword(cursor_.peek(), "SEPARATOR")) {
    cursor_.next();
    return item;  // no flags, id 0 and no text: the template's separator
  }
  if (isKeyword(keyword, "POPUP")) {
    // Each level recurses here, and again when the menu is written.
    if (menuDepth_ >= kMaxMenuNesting) {
      failAt(keyword.pos, "POPUP nested too deeply (more than " + std::to_string(kMaxMenuNesting) + " levels)");
    }
    item.isPopup = true;
    item.text = parseString("the POPUP text");
    item.flags = parseMenuOptions();
    ++menuDepth_;
    item.children = parseMenuBlock(("POPUP \"" + item.text + "\"").c_str());
    --menuDepth_;
    return item;
  }
  item.text = parseString("the MENUITEM text");
  expectComma("the MENUITEM text");
  item.id = parseId("menu item id");
  item.flags = parseMenuOptions();
  return item;
}

// Options follow after commas or blanks: CHECKED, GRAYED, HELP, INACTIVE,
// MENUBARBREAK, MENUBREAK.
uint16_t Parser::parseMenuOptions() {
  uint16_t flags = 0;
  for (;;) {
    bool comma = acceptComma();
    const Token& token = cursor_.peek();
    const MenuOption* option = findMenuOption(token);
    if (option == nullptr) {
      if (comma) failAt(token.pos, "unknown menu option " + token.text);
      return flags;
    }
    cursor_.next();
    flags |= option->flag;
  }
}

}  // namespace rc
