/*
 * Flattens a script and the files it includes into one token list, with conditionals decided and
 * macros replaced. Each file is lexed token by token: directives change the state, other tokens go
 * through macro expansion into the shared output. An include reads the other file on the spot, so
 * its tokens land where the directive stands and its macros stay in force afterwards. Macros,
 * output and counters are shared by the whole run, while open conditionals and the directory for
 * relative includes belong to a single file. Limits on nesting, tokens and expansions turn runaway
 * input into an error.
 */
#include "preprocessor.h"

#include <array>
#include <cctype>

#include "compile_limits.h"
#include "expression.h"
#include "symbols.h"

namespace rc {
namespace {

// Platform headers whose constants the compiler knows already.
constexpr std::array<const char*, 6> kBuiltinHeaders = {"windows.h", "winuser.h",  "winres.h",
                                                        "afxres.h",  "commctrl.h", "winresrc.h"};

// Also strips carriage returns, so lines ending in CR LF leave nothing behind. Blank text gives an
// empty string.
std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

bool isBuiltinHeader(const std::string& name) {
  std::string lower;
  // The cast matters: tolower is undefined for negative values, which a plain char may hold.
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* header : kBuiltinHeaders) {
    if (lower == header) return true;
  }
  return false;
}

// Keeps the trailing slash so a file name can be appended directly; a path without a slash gives
// an empty string.
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// C headers hold code the script compiler must not read as resources.
LexMode modeForInclude(const std::string& path) {
  static const std::array<const char*, 6> kHeaderSuffixes = {".h", ".hh", ".hpp", ".hxx", ".c", ".cpp"};
  for (const char* suffix : kHeaderSuffixes) {
    std::string s = suffix;
    // The size test keeps the subtraction from wrapping on short paths. Case counts, so a file
    // ending in ".H" is read in full.
    if (path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0) {
      return LexMode::DirectivesOnly;
    }
  }
  return LexMode::AllTokens;
}

// Starts the lexer at the directive's own file and line, so the tokens of macro bodies and
// conditions report that place.
std::vector<Token> tokenizeLine(const std::string& text, const SourcePos& pos) {
  Lexer lexer(text, pos.file, pos.line);
  std::vector<Token> tokens;
  for (Token token = lexer.next(LexMode::AllTokens); token.kind != TokenKind::End;
       token = lexer.next(LexMode::AllTokens)) {
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Moves pos past the name and gives an empty string if none stands there. A leading digit is
// accepted, so callers that need a real identifier must check for it.
std::string readIdentifierAt(const std::string& text, size_t& pos) {
  std::string name;
  while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_')) {
    name += text[pos++];
  }
  return name;
}

}  // namespace

// The name ends at the first character that cannot belong to an identifier, so no blank is needed:
// "if(X)" splits into "if" and "(X)".
void splitDirective(const std::string& text, std::string& name, std::string& rest) {
  std::string line = trim(text);
  size_t pos = 0;
  name = readIdentifierAt(line, pos);
  rest = trim(line.substr(pos));
}

// The built-in constants stand for the platform header's macros, so a header
// that guards its own fallback (#ifndef IDC_STATIC) sees them as defined.
bool Preprocessor::isDefined(const std::string& name) const {
  // Because of the second test, #undef cannot make a built-in constant undefined.
  return macros_.count(name) != 0 || lookupBuiltinSymbol(name).has_value();
}

Preprocessor::Preprocessor(std::vector<std::string> includeDirs, InputFiles& files)
    : includeDirs_(std::move(includeDirs)), files_(files) {}

// Moves the tokens out but leaves macros and counters as they are, so an object is meant for one
// run.
std::vector<Token> Preprocessor::run(const std::string& path) {
  readFile(path, LexMode::AllTokens, nullptr);
  return std::move(tokens_);
}

// A null includedFrom marks the top-level script. The conditional state is local, so an #if has to
// be closed in the file that opened it.
void Preprocessor::readFile(const std::string& path, LexMode mode, const SourcePos* includedFrom) {
  // Line 0: a script that cannot be read is a problem of the file as a whole.
  std::string content =
      includedFrom ? files_.read(path, *includedFrom, "include file") : files_.read(path, {path, 0}, "script");
  filesRead_.push_back(path);
  Lexer lexer(std::move(content), path);
  FileState state;
  state.dir = directoryOf(path);
  for (;;) {
    // Chosen anew for each token, since the previous directive may have switched a section on or
    // off. Skipped sections still deliver directives, or their #endif would be missed.
    LexMode now = state.active() ? mode : LexMode::DirectivesOnly;
    Token token = lexer.next(now);
    if (token.kind == TokenKind::End) break;
    if (token.kind == TokenKind::Directive) {
      handleDirective(token, state);
    } else {
      expandInto(token, token.pos, tokens_);
    }
  }
  if (!state.conditionals.empty()) failAt(state.conditionals.back().pos, "#if without #endif");
}

void Preprocessor::handleDirective(const Token& directive, FileState& state) {
  std::string name, rest;
  splitDirective(directive.text, name, rest);
  const SourcePos& pos = directive.pos;
  // Handled before the test for skipped text, because nesting has to be tracked there too.
  if (name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" || name == "else" || name == "endif") {
    handleConditional(name, rest, pos, state);
    return;
  }
  // In skipped text #error and unknown directives have no effect. A lone # is ignored everywhere.
  if (!state.active() || name.empty()) return;
  if (name == "include") {
    handleInclude(rest, pos, state);
  } else if (name == "define") {
    handleDefine(rest, pos);
  } else if (name == "undef") {
    macros_.erase(rest);
  } else if (name == "error") {
    failAt(pos, "#error " + rest);
  } else if (name != "pragma") {
    failAt(pos, "unknown preprocessor directive '#" + name + "'");
  }
}

void Preprocessor::handleConditional(const std::string& name, const std::string& rest, const SourcePos& pos,
                                     FileState& state) {
  auto& stack = state.conditionals;
  if (name == "if" || name == "ifdef" || name == "ifndef") {
    Conditional cond;
    cond.pos = pos;
    cond.parentActive = state.active();
    bool value = false;
    // A condition inside a skipped section is not evaluated, so a malformed one there does no
    // harm.
    if (cond.parentActive) {
      if (name == "if")
        value = evaluateCondition(rest, pos);
      else
        value = isDefined(rest) == (name == "ifdef");
    }
    cond.active = cond.parentActive && value;
    // taken records that some branch of this chain has been chosen, which blocks the later ones.
    cond.taken = cond.active;
    if (stack.size() >= static_cast<size_t>(kMaxConditionalNesting)) {
      failAt(pos, "#" + name + " nested too deeply (more than " + std::to_string(kMaxConditionalNesting) + " levels)");
    }
    stack.push_back(cond);
    return;
  }
  if (stack.empty()) failAt(pos, "#" + name + " without #if");
  Conditional& cond = stack.back();
  if (name == "endif") {
    // This ends the life of the entry cond refers to, so nothing below may use it on this path.
    stack.pop_back();
  } else if (cond.seenElse) {
    failAt(pos, "#" + name + " after #else");
  } else if (name == "else") {
    cond.seenElse = true;
    // With #if 0, #elif 1, #else, the #elif sets taken, so the #else stays inactive.
    cond.active = cond.parentActive && !cond.taken;
    cond.taken = true;
  } else {  // elif
    // The order of the tests matters: once a branch is taken, later #elif conditions are not
    // evaluated and cannot fail.
    bool value = cond.parentActive && !cond.taken && evaluateCondition(rest, pos);
    cond.active = value;
    cond.taken = cond.taken || value;
  }
}

bool Preprocessor::evaluateCondition(const std::string& text, const SourcePos& pos) {
  std::vector<Token> raw = tokenizeLine(text, pos);
  std::vector<Token> expanded;
  for (size_t i = 0; i < raw.size(); ++i) {
    // Handled before macro expansion, which would replace the name being asked about by its body.
    if (raw[i].kind == TokenKind::Identifier && raw[i].text == "defined") {
      bool parens = i + 1 < raw.size() && raw[i + 1].isPunct("(");
      size_t nameIndex = i + (parens ? 2 : 1);
      if (nameIndex >= raw.size() || raw[nameIndex].kind != TokenKind::Identifier) {
        failAt(pos, "'defined' needs a macro name");
      }
      Token result = raw[i];
      result.kind = TokenKind::Number;
      result.number = isDefined(raw[nameIndex].text) ? 1 : 0;
      expanded.push_back(result);
      // Leaves i on the last token used. For defined(X) at index 0 the name is at 2 and i becomes
      // 3, the closing parenthesis, which the loop then steps over.
      i = nameIndex + (parens ? 1 : 0);
      if (parens && (i >= raw.size() || !raw[i].isPunct(")"))) failAt(pos, "missing ')' after 'defined'");
      continue;
    }
    expandInto(raw[i], pos, expanded);
  }
  // Also reached when the condition consists of macros with empty bodies.
  if (expanded.empty()) failAt(pos, "#if without a condition");
  TokenCursor cursor(expanded);
  // As in C, a name that is not a macro counts as 0 in a condition.
  int64_t value = evaluateExpression(cursor, [](const Token& token) -> std::optional<int64_t> {
    std::optional<int64_t> builtin = lookupBuiltinSymbol(token.text);
    return builtin ? *builtin : 0;
  });
  // Tokens left over after a complete expression, as in "1 2", are an error.
  if (!cursor.atEnd()) failAt(pos, "unexpected '" + cursor.peek().text + "' in #if condition");
  return value != 0;
}

// A quoted name is tried beside the including file first, an angled one in the include directories
// alone. An empty result means not found; an absolute path is returned untested.
std::string Preprocessor::resolveInclude(const std::string& name, bool angled, const FileState& state) const {
  if (!name.empty() && name[0] == '/') return name;
  if (!angled && files_.exists(state.dir + name)) return state.dir + name;
  for (const std::string& dir : includeDirs_) {
    std::string candidate = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
    if (files_.exists(candidate)) return candidate;
  }
  return "";
}

void Preprocessor::handleInclude(const std::string& rest, const SourcePos& pos, const FileState& state) {
  char open = rest.empty() ? '\0' : rest[0];
  char close = open == '<' ? '>' : '"';
  // For an empty rest the search starts past the end and yields npos, so the check below covers
  // that case.
  size_t end = rest.find(close, 1);
  if ((open != '"' && open != '<') || end == std::string::npos) {
    failAt(pos, "#include expects \"file\" or <file>");
  }
  std::string name = rest.substr(1, end - 1);
  // Applies to the angled form only; a quoted "windows.h" is searched for like any other file.
  if (open == '<' && isBuiltinHeader(name)) return;
  std::string path = resolveInclude(name, open == '<', state);
  if (path.empty()) failAt(pos, "cannot open include file '" + name + "'");
  if (++includeDepth_ > kMaxIncludeNesting) {
    failAt(pos, "#include nested too deeply (more than " + std::to_string(kMaxIncludeNesting) + " levels)");
  }
  // The mode comes from the included file's own suffix and is not inherited from the file that
  // includes it.
  readFile(path, modeForInclude(path), &pos);
  --includeDepth_;
}

void Preprocessor::handleDefine(const std::string& rest, const SourcePos& pos) {
  size_t cursor = 0;
  std::string name = readIdentifierAt(rest, cursor);
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
    failAt(pos, "#define needs a macro name");
  }
  // Only a parenthesis directly after the name means parameters; with a blank between, as in
  // "#define A (1)", it belongs to the body.
  if (cursor < rest.size() && rest[cursor] == '(') {
    failAt(pos, "macros with parameters are not supported ('" + name + "')");
  }
  std::vector<Token> body = tokenizeLine(rest.substr(cursor), pos);
  countTokens(body.size(), pos);
  // Replaces an earlier definition without complaint. The body is stored unexpanded, so macros in
  // it take the meaning they have at the point of use.
  macros_[name] = std::move(body);
}

// The total runs over all files and covers stored macro bodies as well as emitted tokens.
void Preprocessor::countTokens(size_t count, const SourcePos& pos) {
  tokenCount_ += count;
  if (tokenCount_ > kMaxTokens) {
    failAt(pos, "the script and its macros hold too many tokens (more than " + std::to_string(kMaxTokens) + ")");
  }
}

// Emits a token, replacing macro names by their bodies (recursively, but a
// macro is never expanded inside itself). Expanded tokens report the place
// of use, which is where a mistake shows.
void Preprocessor::expandInto(const Token& token, const SourcePos& usePos, std::vector<Token>& out) {
  auto macro = token.kind == TokenKind::Identifier ? macros_.find(token.text) : macros_.end();
  // With A defined as B and B as A, expanding A reaches B and then A again, which is emitted as a
  // plain identifier.
  if (macro == macros_.end() || expanding_.count(token.text) != 0) {
    countTokens(1, usePos);
    Token copy = token;
    copy.pos = usePos;
    out.push_back(std::move(copy));
    return;
  }
  // The set holds the macros being expanded, so its size is the nesting.
  if (expanding_.size() >= static_cast<size_t>(kMaxMacroNesting)) {
    failAt(usePos, "macro '" + token.text + "' nested too deeply (more than " + std::to_string(kMaxMacroNesting) +
                       " levels of macros within macros)");
  }
  // The token limit alone would not stop macros that multiply but end in empty bodies, since those
  // emit nothing.
  if (++expansions_ > kMaxMacroExpansions) {
    failAt(usePos, "too many macro expansions (more than " + std::to_string(kMaxMacroExpansions) + ")");
  }
  expanding_.insert(token.text);
  std::vector<Token> body = macro->second;
  for (const Token& part : body) expandInto(part, usePos, out);
  // Removed once the body is done, so a later use of the same macro expands again.
  expanding_.erase(token.text);
}

}  // namespace rc
