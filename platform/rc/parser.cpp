/*
 * Turns a token list into compiled resources by recursive descent, looking one token ahead through
 * a shared cursor. A loop takes statements until the tokens run out; apart from LANGUAGE, a
 * statement is a name followed by a type keyword, which picks the routine for the body. Those
 * routines read their pieces with small helpers that consume tokens, check ranges and report a
 * position, then hand the result to addResource, which refuses duplicates and keeps script order.
 * The code counts on failAt not returning, so the lines after a check may assume that it held.
 */
#include "parser.h"

#include "image_files.h"
#include "kernel/resources.h"
#include "symbols.h"

namespace rc {
namespace {

// Scripts without a LANGUAGE statement get US English, as the Windows
// resource compiler assumes by default.
constexpr uint16_t kDefaultLanguage = 0x0409;
// A language id keeps the primary language in its low 10 bits and the sublanguage in the 6 bits
// above, hence these two limits and the shift.
constexpr int64_t kMaxPrimaryLanguage = 0x3FF;
constexpr int64_t kMaxSubLanguage = 0x3F;
constexpr int kSubLanguageShift = 10;
constexpr int64_t kMaxUnsigned16 = 0xFFFF;
constexpr int64_t kMinSigned16 = -0x8000;
constexpr int64_t kMaxSigned16 = 0x7FFF;
// The 32-bit limits reach from the signed minimum to the unsigned maximum, so a script may write
// the same bits either way.
constexpr int64_t kMaxUnsigned32 = 0xFFFFFFFF;
constexpr int64_t kMinSigned32 = -0x80000000LL;

// Memory options of 16-bit Windows, still accepted after a resource type.
constexpr const char* kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                          "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
// Checked both as the first word of a statement and as the type after a name, so these words get a
// message of their own instead of a general syntax error.
constexpr const char* kUnsupportedTypes[] = {"DIALOGEX", "MENUEX",      "STRINGTABLE", "ACCELERATORS",
                                             "RCDATA",   "CURSOR",      "VERSIONINFO", "MESSAGETABLE",
                                             "HTML",     "TEXTINCLUDE", "TOOLBAR",     "DLGINIT"};

std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::End: return "end of file";
    case TokenKind::String: return "string \"" + token.text + "\"";
    default: return "'" + token.text + "'";
  }
}

// One ICON statement yields image resources and a group. The group takes the plain label, since it
// carries the name written in the script.
std::string typeLabel(uint16_t typeId) {
  switch (typeId) {
    case layer::kResourceTypeDialog: return "DIALOG";
    case layer::kResourceTypeMenu: return "MENU";
    case layer::kResourceTypeBitmap: return "BITMAP";
    case layer::kResourceTypeIcon: return "ICON image";
    default: return "ICON";
  }
}

std::string nameLabel(const NameOrId& name) { return name.isId ? std::to_string(name.id) : name.name; }

}  // namespace

// Changes ASCII letters only; other bytes pass through as they are, so the result does not depend
// on the locale.
std::string upperCaseName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

Parser::Parser(const std::vector<Token>& tokens, std::vector<std::string> includeDirs, InputFiles& files)
    : cursor_(tokens), includeDirs_(std::move(includeDirs)), files_(files), language_(kDefaultLanguage) {
  // With no tokens there is no last position to take, so the cursor keeps its initial one.
  if (!tokens.empty()) cursor_.setEndPos(tokens.back().pos);
  // An unknown name stays unresolved here, whereas the preprocessor's conditions turn it into 0.
  resolve_ = [](const Token& token) { return lookupBuiltinSymbol(token.text); };
}

// Moves the collected resources out, so a parser serves for one call. The loop ends because a
// statement either consumes tokens or fails.
std::vector<CompiledResource> Parser::parse() {
  while (!cursor_.atEnd()) parseStatement();
  return std::move(resources_);
}

void Parser::parseStatement() {
  const Token& first = cursor_.peek();
  if (isKeyword(first, "LANGUAGE")) {
    cursor_.next();
    // Holds for the resources that follow, until the next LANGUAGE statement.
    language_ = parseLanguage();
    return;
  }
  // Must come before the name is read: BEGIN and END are identifiers and would otherwise pass as
  // resource names.
  if (isKeyword(first, "BEGIN") || isKeyword(first, "END") || first.isPunct("{") || first.isPunct("}")) {
    failAt(first.pos, "unexpected " + describe(first) + " outside a resource");
  }
  for (const char* type : kUnsupportedTypes) {
    if (isKeyword(first, type)) failAt(first.pos, std::string(type) + " statements are not supported");
  }
  // Copied before the cursor moves, so later complaints about the resource point at the start of
  // its statement.
  SourcePos pos = first.pos;
  NameOrId name = parseResourceName();
  const Token& type = cursor_.next();
  if (isKeyword(type, "DIALOG")) return parseDialog(name, pos);
  if (isKeyword(type, "MENU")) return parseMenu(name, pos);
  if (isKeyword(type, "BITMAP")) return parseBitmap(name, pos);
  if (isKeyword(type, "ICON")) return parseIcon(name, pos);
  for (const char* unsupported : kUnsupportedTypes) {
    if (isKeyword(type, unsupported)) failAt(type.pos, std::string(unsupported) + " resources are not supported");
  }
  if (type.kind == TokenKind::End)
    failAt(cursor_.lastPos(), "expected a resource type after the name " + nameLabel(name));
  failAt(type.pos, "unknown statement or resource type " + describe(type));
}

uint16_t Parser::parseLanguage() {
  SourcePos pos = cursor_.peek().pos;
  int64_t primary = parseExpression();
  expectComma("the primary language");
  int64_t sub = parseExpression();
  // Both parts are checked before packing; a primary value of 0x400 would otherwise spill into the
  // sublanguage bits.
  if (primary < 0 || primary > kMaxPrimaryLanguage || sub < 0 || sub > kMaxSubLanguage) {
    failAt(pos, "language id out of range");
  }
  // Primary 9 with sublanguage 1 gives (1 << 10) | 9 = 0x409, the default language.
  return static_cast<uint16_t>((sub << kSubLanguageShift) | primary);
}

// An identifier that is no known constant names the resource by string;
// anything else is an integer id.
NameOrId Parser::parseResourceName() {
  const Token& token = cursor_.peek();
  NameOrId name;
  if (token.kind == TokenKind::Identifier && !lookupBuiltinSymbol(token.text)) {
    cursor_.next();
    name.isId = false;
    name.name = upperCaseName(token.text);
    return name;
  }
  if (token.kind == TokenKind::String) failAt(token.pos, "resource names must be identifiers or numbers");
  SourcePos pos = token.pos;
  int64_t value = parseExpression();
  if (value < 1 || value > kMaxUnsigned16) {
    failAt(pos, "resource id " + std::to_string(value) + " out of 16-bit range (1 to 65535)");
  }
  // isId keeps its initial value here and for icon images, so NameOrId must start out as an id.
  name.id = static_cast<uint16_t>(value);
  return name;
}

// Accepts the options in any order and number and drops them. For PURE PRELOAD, the first pass
// takes PURE, the second takes PRELOAD, and the third finds nothing and ends the loop.
void Parser::skipMemoryOptions() {
  for (bool found = true; found;) {
    found = false;
    for (const char* option : kMemoryOptions) {
      if (isKeyword(cursor_.peek(), option)) {
        cursor_.next();
        found = true;
      }
    }
  }
}

void Parser::parseBitmap(const NameOrId& name, const SourcePos& pos) {
  skipMemoryOptions();
  std::string file = parseString("the bitmap file name");
  std::string path = findPictureFile(file, pos);
  filesRead_.push_back(path);
  std::string bytes = files_.read(path, pos, "bitmap file");
  addResource({layer::kResourceTypeBitmap, name, language_, packedDibFromBmpFile(bytes, path, pos), pos});
}

// Splits one icon file into a resource per image, numbered by a counter that runs through the
// whole script, and a group under the script's name that refers to them. If the first icon has 3
// images, they get ids 1 to 3, and the next icon starts at 4.
void Parser::parseIcon(const NameOrId& name, const SourcePos& pos) {
  skipMemoryOptions();
  std::string file = parseString("the icon file name");
  std::string path = findPictureFile(file, pos);
  filesRead_.push_back(path);
  IconFile icon = iconFromIcoFile(files_.read(path, pos, "icon file"), path, pos);
  // Tested before any id is given out. The counter can reach 65535 but not pass it, so the highest
  // id used is 65534 and the 16-bit counter cannot wrap.
  if (nextIconImageId_ + icon.images.size() > kMaxUnsigned16) failAt(pos, "too many icon images");
  auto firstId = nextIconImageId_;
  for (std::vector<unsigned char>& image : icon.images) {
    NameOrId imageName;
    imageName.id = nextIconImageId_++;
    addResource({layer::kResourceTypeIcon, imageName, language_, std::move(image), pos});
  }
  // The loop has moved the image bytes out of icon by now, so the group must be built without
  // them; the number of images is unchanged.
  addResource({layer::kResourceTypeGroupIcon, name, language_, encodeIconGroup(icon, firstId), pos});
}

// Picture files are looked up beside the script that names them, then in
// the include directories.
std::string Parser::findPictureFile(const std::string& name, const SourcePos& pos) const {
  // An absolute path skips the search and the existence test, so a missing file shows up when it
  // is read.
  if (!name.empty() && name[0] == '/') return name;
  std::vector<std::string> dirs;
  size_t slash = pos.file.find_last_of('/');
  // Keeps the slash: "res/app.rc" gives "res/", and a bare file name gives an empty prefix.
  dirs.push_back(slash == std::string::npos ? "" : pos.file.substr(0, slash + 1));
  // An empty directory stays empty, because adding a slash would turn the name into an absolute
  // path.
  for (const std::string& dir : includeDirs_) dirs.push_back(dir.empty() || dir.back() == '/' ? dir : dir + "/");
  for (const std::string& dir : dirs) {
    if (files_.exists(dir + name)) return dir + name;
  }
  failAt(pos, "cannot find file '" + name + "'");
}

void Parser::addResource(CompiledResource resource) {
  // The language is part of the key, so the same name may appear once per language. An id and a
  // string name with the same digits also differ, through isId.
  auto key =
      std::make_tuple(resource.typeId, resource.name.isId, resource.name.id, resource.name.name, resource.language);
  // emplace leaves an existing entry alone, so on a duplicate the iterator gives the line of the
  // first definition.
  auto [it, inserted] = seen_.emplace(key, resource.pos.line);
  if (!inserted) {
    failAt(resource.pos, "duplicate " + typeLabel(resource.typeId) + " resource " + nameLabel(resource.name) +
                             " (first defined at line " + std::to_string(it->second) + ")");
  }
  resources_.push_back(std::move(resource));
}

int64_t Parser::parseExpression() { return evaluateExpression(cursor_, resolve_); }

StyleValue Parser::parseStyleValue() { return evaluateStyle(cursor_, resolve_); }

// Control and menu ids are 16 bits; negative values wrap (-1 is 0xFFFF).
uint16_t Parser::parseId(const char* what) {
  SourcePos pos = cursor_.peek().pos;
  int64_t value = parseExpression();
  if (value < kMinSigned16 || value > kMaxUnsigned16) {
    failAt(pos, std::string(what) + " " + std::to_string(value) + " out of 16-bit range");
  }
  return static_cast<uint16_t>(value & kMaxUnsigned16);
}

// Unlike ids, coordinates must fit a signed 16-bit value: 40000 is refused here but accepted by
// parseId.
int16_t Parser::parseCoordinate(const char* what) {
  SourcePos pos = cursor_.peek().pos;
  int64_t value = parseExpression();
  if (value < kMinSigned16 || value > kMaxSigned16) {
    failAt(pos, std::string(what) + " " + std::to_string(value) + " out of range");
  }
  return static_cast<int16_t>(value);
}

// Reads no comma after the height; what may follow is up to the caller.
void Parser::parsePlacement(int16_t& x, int16_t& y, int16_t& cx, int16_t& cy) {
  x = parseCoordinate("x");
  expectComma("x");
  y = parseCoordinate("y");
  expectComma("y");
  cx = parseCoordinate("width");
  expectComma("width");
  cy = parseCoordinate("height");
}

// Accepts signed and unsigned spellings: -1 and 4294967295 both come out as 0xFFFFFFFF.
uint32_t Parser::parseDword(const char* what) {
  SourcePos pos = cursor_.peek().pos;
  int64_t value = parseExpression();
  if (value < kMinSigned32 || value > kMaxUnsigned32) failAt(pos, std::string(what) + " out of 32-bit range");
  return static_cast<uint32_t>(value);
}

std::string Parser::parseString(const char* what) {
  const Token& token = cursor_.peek();
  if (token.kind != TokenKind::String) {
    failAt(nextPos(), std::string("expected a quoted string for ") + what + ", found " + describe(token));
  }
  cursor_.next();
  return token.text;
}

// A menu or class reference: a string or identifier names it, a number is an ordinal.
NameOrId Parser::parseNameOrOrdinal(const char* what) {
  const Token& token = cursor_.peek();
  NameOrId value;
  if (token.kind == TokenKind::String || (token.kind == TokenKind::Identifier && !lookupBuiltinSymbol(token.text))) {
    cursor_.next();
    value.isId = false;
    // Identifiers are upper-cased to match stored resource names, while quoted strings keep their
    // case.
    value.name = token.kind == TokenKind::Identifier ? upperCaseName(token.text) : token.text;
    return value;
  }
  value.id = parseId(what);
  return value;
}

void Parser::expectComma(const char* after) {
  if (acceptComma()) return;
  const Token& token = cursor_.peek();
  failAt(nextPos(), std::string("missing ',' after ") + after + " (found " + describe(token) + ")");
}

bool Parser::acceptComma() {
  if (!cursor_.peek().isPunct(",")) return false;
  cursor_.next();
  return true;
}

bool Parser::acceptBegin() {
  const Token& token = cursor_.peek();
  if (!isKeyword(token, "BEGIN") && !token.isPunct("{")) return false;
  cursor_.next();
  return true;
}

// Returns false at the end of the script too, so a caller looping over a block must test for that
// itself. Words and braces are not paired: a block opened with BEGIN may close with }.
bool Parser::acceptEnd() {
  const Token& token = cursor_.peek();
  if (!isKeyword(token, "END") && !token.isPunct("}")) return false;
  cursor_.next();
  return true;
}

void Parser::expectBegin(const char* owner) {
  if (acceptBegin()) return;
  const Token& token = cursor_.peek();
  failAt(nextPos(), std::string("missing BEGIN of ") + owner + " (found " + describe(token) + ")");
}

SourcePos Parser::nextPos() const {
  const Token& token = cursor_.peek();
  return token.kind == TokenKind::End ? cursor_.lastPos() : token.pos;
}

}  // namespace rc
