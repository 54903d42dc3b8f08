// DIALOG statements: the position and size, the optional statements (STYLE,
// EXSTYLE, CAPTION, FONT, CLASS, MENU, LANGUAGE) and the control statements
// between BEGIN and END.
#include <array>

#include "compile_limits.h"
#include "kernel/resources.h"
#include "parser.h"
#include "template_writer.h"

namespace rc {
namespace {

constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2;
constexpr uint32_t ES_LEFT = 0x0;
constexpr uint32_t BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                   BS_RADIOBUTTON = 0x4, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9;

// A dialog without STYLE gets the documented default.
constexpr uint32_t kDefaultDialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
// Every control is a visible child unless its style says NOT.
constexpr uint32_t kControlBaseStyle = WS_CHILD | WS_VISIBLE;
// A template counts its controls in 16 bits. No control statement is shorter
// than ten tokens, so the token limit keeps every dialog below that count.
constexpr size_t kShortestControlTokens = 10;
static_assert(kMaxTokens / kShortestControlTokens < 0xFFFF);

enum class TextField { Present, Absent };

// The short control statements with the default styles of Microsoft's RC
// documentation; a style in the statement is added to these.
struct ControlForm {
  const char* keyword;
  uint16_t classAtom;
  uint32_t defaultStyle;
  TextField text;
};
constexpr std::array<ControlForm, 11> kControlForms = {{
    {"LTEXT", layer::kClassAtomStatic, SS_LEFT | WS_GROUP, TextField::Present},
    {"CTEXT", layer::kClassAtomStatic, SS_CENTER | WS_GROUP, TextField::Present},
    {"RTEXT", layer::kClassAtomStatic, SS_RIGHT | WS_GROUP, TextField::Present},
    {"EDITTEXT", layer::kClassAtomEdit, ES_LEFT | WS_BORDER | WS_TABSTOP, TextField::Absent},
    {"PUSHBUTTON", layer::kClassAtomButton, BS_PUSHBUTTON | WS_TABSTOP, TextField::Present},
    {"DEFPUSHBUTTON", layer::kClassAtomButton, BS_DEFPUSHBUTTON | WS_TABSTOP, TextField::Present},
    {"CHECKBOX", layer::kClassAtomButton, BS_CHECKBOX | WS_TABSTOP, TextField::Present},
    {"AUTOCHECKBOX", layer::kClassAtomButton, BS_AUTOCHECKBOX | WS_TABSTOP, TextField::Present},
    {"RADIOBUTTON", layer::kClassAtomButton, BS_RADIOBUTTON | WS_TABSTOP, TextField::Present},
    {"AUTORADIOBUTTON", layer::kClassAtomButton, BS_AUTORADIOBUTTON | WS_TABSTOP, TextField::Present},
    {"GROUPBOX", layer::kClassAtomButton, BS_GROUPBOX, TextField::Present},
}};

struct ClassName {
  const char* name;
  uint16_t atom;
};
constexpr std::array<ClassName, 6> kPredefinedClasses = {{
    {"BUTTON", layer::kClassAtomButton},
    {"EDIT", layer::kClassAtomEdit},
    {"STATIC", layer::kClassAtomStatic},
    {"LISTBOX", layer::kClassAtomListBox},
    {"SCROLLBAR", layer::kClassAtomScrollBar},
    {"COMBOBOX", layer::kClassAtomComboBox},
}};

const ControlForm* findControlForm(const Token& token) { return findKeyword(kControlForms, token); }

bool isControlKeyword(const Token& token) { return findControlForm(token) != nullptr || isKeyword(token, "CONTROL"); }

// The predefined classes are stored as atoms, whatever case the script used.
NameOrId classFromName(const std::string& name) {
  NameOrId result;
  std::string upper = upperCaseName(name);
  for (const ClassName& known : kPredefinedClasses) {
    if (upper == known.name) {
      result.id = known.atom;
      return result;
    }
  }
  result.isId = false;
  result.name = name;
  return result;
}

}  // namespace

void Parser::parseDialog(const NameOrId& name, const SourcePos& pos) {
  skipMemoryOptions();
  DialogDef dialog;
  dialog.style = kDefaultDialogStyle;
  parsePlacement(dialog.x, dialog.y, dialog.cx, dialog.cy);
  uint16_t language = language_;
  parseDialogOptions(dialog, language);
  SourcePos beginPos = cursor_.peek().pos;
  expectBegin("the DIALOG's controls");
  parseControls(dialog, beginPos);
  addResource({layer::kResourceTypeDialog, name, language, encodeDialog(dialog), pos});
}

void Parser::parseDialogOptions(DialogDef& dialog, uint16_t& language) {
  for (;;) {
    const Token& token = cursor_.peek();
    if (isKeyword(token, "BEGIN") || token.isPunct("{")) return;
    if (token.kind == TokenKind::End) return;  // expectBegin reports it
    if (isControlKeyword(token)) failAt(token.pos, "missing BEGIN before " + token.text);
    cursor_.next();
    if (isKeyword(token, "STYLE")) {
      dialog.style = parseStyleValue().applyTo(0);
    } else if (isKeyword(token, "EXSTYLE")) {
      dialog.exStyle = parseStyleValue().applyTo(0);
    } else if (isKeyword(token, "CAPTION")) {
      dialog.caption = parseString("the CAPTION");
    } else if (isKeyword(token, "FONT")) {
      dialog.hasFont = true;
      dialog.pointSize = parseId("font size");
      expectComma("the font size");
      dialog.faceName = parseString("the font face");
    } else if (isKeyword(token, "CLASS")) {
      dialog.className = parseNameOrOrdinal("class ordinal");
    } else if (isKeyword(token, "MENU")) {
      dialog.menu = parseNameOrOrdinal("menu id");
    } else if (isKeyword(token, "LANGUAGE")) {
      language = parseLanguage();
    } else if (isKeyword(token, "CHARACTERISTICS") || isKeyword(token, "VERSION")) {
      parseDword(token.text.c_str());
    } else {
      failAt(token.pos, "unknown DIALOG statement '" + token.text + "'");
    }
  }
}

void Parser::parseControls(DialogDef& dialog, const SourcePos& beginPos) {
  for (;;) {
    if (acceptEnd()) return;
    const Token& keyword = cursor_.next();
    if (keyword.kind == TokenKind::End) failAt(beginPos, "BEGIN without matching END");
    if (!isControlKeyword(keyword)) failAt(keyword.pos, "unknown control statement " + keyword.text);
    dialog.controls.push_back(parseControl(keyword));
  }
}

// CONTROL text, id, class, style, x, y, cx, cy [, exstyle]
// LTEXT and the other short forms: [text,] id, x, y, cx, cy [, style [, exstyle]]
ControlDef Parser::parseControl(const Token& keyword) {
  const ControlForm* form = findControlForm(keyword);
  ControlDef control;
  std::string statement = upperCaseName(keyword.text);
  if (form == nullptr || form->text == TextField::Present) {
    if (form == nullptr && cursor_.peek().kind != TokenKind::String) {
      control.text.id = parseId("text ordinal");
    } else {
      control.text.isId = false;
      control.text.name = parseString(("the text of " + statement).c_str());
    }
    expectComma("the text");
  } else {
    control.text.isId = false;
  }
  control.id = parseId("control id");
  expectComma("the control id");
  uint32_t baseStyle = kControlBaseStyle;
  if (form == nullptr) {
    const Token& classToken = cursor_.next();
    if (classToken.kind != TokenKind::String && classToken.kind != TokenKind::Identifier) {
      failAt(classToken.pos, "expected a class name, found '" + classToken.text + "'");
    }
    // An empty name is no class at all: the dialog could never create the control.
    if (classToken.text.empty()) failAt(classToken.pos, "empty class name in CONTROL");
    control.className = classFromName(classToken.text);
    expectComma("the class name");
    control.style = parseStyleValue().applyTo(baseStyle);
    expectComma("the style");
  } else {
    control.className.id = form->classAtom;
    baseStyle |= form->defaultStyle;
    control.style = baseStyle;
  }
  parsePlacement(control.x, control.y, control.cx, control.cy);
  if (form != nullptr && acceptComma()) {
    control.style = parseStyleValue().applyTo(baseStyle);
  }
  if (acceptComma()) control.exStyle = parseStyleValue().applyTo(0);
  return control;
}

}  // namespace rc
