// The parser: reads the preprocessed token list of a script and produces the
// compiled resources. Statements: LANGUAGE, and `name TYPE ...` for DIALOG,
// MENU, BITMAP and ICON. The dialog and menu bodies live in
// dialog_parser.cpp and menu_parser.cpp.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "expression.h"
#include "input_files.h"
#include "script.h"
#include "token.h"

namespace rc {

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, std::vector<std::string> includeDirs, InputFiles& files);

  std::vector<CompiledResource> parse();
  // The picture files the script named, for the dependency file.
  const std::vector<std::string>& filesRead() const { return filesRead_; }

 private:
  // Statements.
  void parseStatement();
  uint16_t parseLanguage();
  NameOrId parseResourceName();
  void skipMemoryOptions();
  void parseDialog(const NameOrId& name, const SourcePos& pos);
  void parseDialogOptions(DialogDef& dialog, uint16_t& language);
  void parseControls(DialogDef& dialog, const SourcePos& beginPos);
  ControlDef parseControl(const Token& keyword);
  void parseMenu(const NameOrId& name, const SourcePos& pos);
  std::vector<MenuItemDef> parseMenuBlock(const char* owner);
  MenuItemDef parseMenuItem(const Token& keyword);
  uint16_t parseMenuOptions();
  void parseBitmap(const NameOrId& name, const SourcePos& pos);
  void parseIcon(const NameOrId& name, const SourcePos& pos);

  // Pieces shared by the statements.
  int64_t parseExpression();
  StyleValue parseStyleValue();
  uint16_t parseId(const char* what);
  int16_t parseCoordinate(const char* what);
  // The x, y, width and height of a dialog or a control, with the commas between.
  void parsePlacement(int16_t& x, int16_t& y, int16_t& cx, int16_t& cy);
  uint32_t parseDword(const char* what);
  std::string parseString(const char* what);
  NameOrId parseNameOrOrdinal(const char* what);
  void expectComma(const char* after);
  bool acceptComma();
  bool acceptBegin();
  bool acceptEnd();
  void expectBegin(const char* owner);
  // Where the next token stands, or where the script ended: what a
  // complaint about a missing piece points at.
  SourcePos nextPos() const;
  std::string findPictureFile(const std::string& name, const SourcePos& pos) const;
  void addResource(CompiledResource resource);

  TokenCursor cursor_;
  std::vector<std::string> includeDirs_;
  InputFiles& files_;
  SymbolResolver resolve_;
  uint16_t language_;
  uint16_t nextIconImageId_ = 1;
  int menuDepth_ = 0;  // POPUP levels open while a menu is parsed
  std::vector<CompiledResource> resources_;
  std::map<std::tuple<uint16_t, bool, uint16_t, std::string, uint16_t>, int> seen_;
  std::vector<std::string> filesRead_;
};

// Resource names are stored upper-case, as Windows compares them.
std::string upperCaseName(const std::string& name);

}  // namespace rc
