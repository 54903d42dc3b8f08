#include "dlgctl_commands.h"

#include "command_words.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace dlgctl {

namespace {

constexpr int kMaxControlId = 0xFFFF;
// IDC_STATIC: the id every unnumbered control of a dialog template carries.
constexpr int kStaticId = -1;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kMaxTimeoutSeconds = INT_MAX / kMillisecondsPerSecond;

enum class Param { Caption, Id, Text, State, File };
// Whether a command takes --of CAPTION (the owner of a message box).
enum class OwnerOption { Refused, Taken };
// Whether a command joins the desktop, or only looks at its window list.
enum class DesktopUse { Joins, LooksOnly };

const char* nameOf(Param param) {
  switch (param) {
    case Param::Caption: return "CAPTION";
    case Param::Id: return "ID";
    case Param::Text: return "TEXT";
    case Param::State: return "0|1";
    case Param::File: return "FILE";
  }
  return "?";
}

}  // namespace

using Runner = bool (*)(dlgclient::Client&, const CommandLine&);

struct CommandEntry {
  const char* name;
  std::vector<Param> params;
  size_t optional;  // how many of the last params may be left out
  OwnerOption owner;
  DesktopUse desktop;
  const char* summary;
  Runner run;
};

namespace {

// The window list and the control list are one line per window or control
// with tab-separated fields; a text that breaks lines (a visible multi-line
// tooltip) is shown with its breaks as "\n", so every entry stays on its
// own line.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n' || c == '\t') {
      out += c == '\n' ? "\\n" : "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

unsigned long handleNumber(HWND hwnd) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)); }

void printLine(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
}

bool runWindows(dlgclient::Client& client, const CommandLine&) {
  std::vector<dlgclient::WindowInfo> windows;
  if (!client.listWindows(windows)) return false;
  for (const auto& window : windows) {
    std::printf("0x%08lx\t%ld\t%s\t%s%s\n", handleNumber(window.handle), static_cast<long>(window.pid),
                window.className.c_str(), oneLine(window.caption).c_str(), window.visible ? "" : "\t(hidden)");
  }
  // An empty list is an answer too, not a failure: a script that waits for
  // a program to end can poll it. A person who typed it sees why it is empty.
  if (windows.empty()) std::fprintf(stderr, "dlgctl: no windows on the desktop\n");
  return true;
}

bool runControls(dlgclient::Client& client, const CommandLine& line) {
  std::vector<dlgclient::ControlInfo> controls;
  if (!client.controls(line.arguments[0], controls)) return false;
  for (const auto& control : controls) {
    const std::string check = control.check ? std::to_string(*control.check) : "-";
    std::printf("%d\t%s\t0x%08lX\t%s\t%s\n", control.id, control.className.c_str(),
                static_cast<unsigned long>(control.style), check.c_str(), oneLine(control.text).c_str());
  }
  return true;
}

bool runWait(dlgclient::Client& client, const CommandLine& line) { return client.waitForWindow(line.arguments[0]); }

bool runGet(dlgclient::Client& client, const CommandLine& line) {
  std::string text;
  if (!client.getText(line.arguments[0], line.id, text)) return false;
  printLine(text);
  return true;
}

bool runSet(dlgclient::Client& client, const CommandLine& line) {
  return client.setText(line.arguments[0], line.id, line.arguments[2]);
}

bool runCheck(dlgclient::Client& client, const CommandLine& line) {
  if (line.state) return client.setCheck(line.arguments[0], line.id, *line.state);
  int state = 0;
  if (!client.getCheck(line.arguments[0], line.id, state)) return false;
  printLine(std::to_string(state));
  return true;
}

bool runClick(dlgclient::Client& client, const CommandLine& line) { return client.click(line.arguments[0], line.id); }

bool runCommandId(dlgclient::Client& client, const CommandLine& line) {
  return client.command(line.arguments[0], line.id);
}

bool runBox(dlgclient::Client& client, const CommandLine& line) {
  dlgclient::MessageBoxInfo box;
  if (!client.waitForMessageBox(line.owner, box)) return false;
  printLine(box.caption);
  printLine(box.text);
  return true;
}

bool runOk(dlgclient::Client& client, const CommandLine& line) { return client.pressOk(line.owner); }

bool runClose(dlgclient::Client& client, const CommandLine& line) { return client.close(line.arguments[0]); }

bool runShot(dlgclient::Client& client, const CommandLine& line) {
  return client.saveShot(line.arguments[0], line.arguments[1]);
}

bool runHover(dlgclient::Client& client, const CommandLine& line) { return client.hover(line.arguments[0], line.id); }

bool runTip(dlgclient::Client& client, const CommandLine&) {
  std::string text;
  if (!client.waitForTooltip(text)) return false;
  printLine(text);
  return true;
}

const std::vector<CommandEntry>& commands() {
  using enum Param;
  using enum OwnerOption;
  using enum DesktopUse;
  static const std::vector<CommandEntry> table = {
      {"windows", {}, 0, Refused, LooksOnly, "list top-level windows: handle, pid, class, caption", runWindows},
      {"controls", {Caption}, 0, Refused, Joins, "list its controls: id, class, style, check, text", runControls},
      {"wait", {Caption}, 0, Refused, Joins, "wait until a window with this caption is shown", runWait},
      {"get", {Caption, Id}, 0, Refused, Joins, "print the text of control ID", runGet},
      {"set", {Caption, Id, Text}, 0, Refused, Joins, "set the text of control ID", runSet},
      {"check", {Caption, Id, State}, 1, Refused, Joins, "print, or set, the check state of a button", runCheck},
      {"click", {Caption, Id}, 0, Refused, Joins, "click a button, wait until the program handled it", runClick},
      {"command", {Caption, Id}, 0, Refused, Joins, "post WM_COMMAND ID (a menu item), wait likewise", runCommandId},
      {"box", {}, 0, Taken, Joins, "wait for a message box, print its caption and text", runBox},
      {"ok", {}, 0, Taken, Joins, "press OK on that message box", runOk},
      {"close", {Caption}, 0, Refused, Joins, "post WM_CLOSE to the window", runClose},
      {"shot", {Caption, File}, 0, Refused, Joins, "save the window's pixels as PNG to FILE", runShot},
      {"hover", {Caption, Id}, 0, Refused, Joins, "move the pointer onto control ID", runHover},
      {"tip", {}, 0, Refused, Joins, "wait for a visible tooltip and print its text", runTip},
  };
  return table;
}

const CommandEntry* findCommand(const std::string& name) {
  for (const auto& entry : commands()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

std::string synopsis(const CommandEntry& entry) {
  std::string text = entry.name;
  if (entry.owner == OwnerOption::Taken) text += " [--of CAPTION]";
  for (size_t i = 0; i < entry.params.size(); ++i) {
    const bool optional = i >= entry.params.size() - entry.optional;
    text += optional ? " [" + std::string(nameOf(entry.params[i])) + "]" : " " + std::string(nameOf(entry.params[i]));
  }
  return text;
}

std::string inQuotes(const std::string& word) { return quotedWord(word); }

// A control id: decimal, or hexadecimal after 0x, from 0 to 65535; -1
// (IDC_STATIC) is the 65535 that such controls carry. Leading zeros are
// decimal, not octal: "01000" is 1000, as a person reading it expects.
bool parseId(const std::string& text, int& id) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (text == std::to_string(kStaticId)) {
    id = kMaxControlId;
    return true;
  }
  const size_t first = hex ? 2 : 0;
  if (text.size() == first || text.size() - first > 8) return false;
  for (size_t i = first; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    const bool hexLetter = (text[i] >= 'a' && text[i] <= 'f') || (text[i] >= 'A' && text[i] <= 'F');
    if (!digit && !(hex && hexLetter)) return false;
  }
  const long value = std::strtol(text.c_str() + first, nullptr, hex ? 16 : 10);
  if (value > kMaxControlId) return false;
  id = static_cast<int>(value);
  return true;
}

// Seconds as digits with an optional fraction ("2", "0.5", ".25"): no sign,
// exponent, "inf" or "nan", which strtod alone would let through. A limit of
// 0 is refused: it would leave no time for any program to answer, so every
// command but a look for a window would fail. What is left of a fraction
// below a millisecond counts as one.
bool parseSeconds(const std::string& text, int& timeoutMs) {
  bool digits = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  const double seconds = std::strtod(text.c_str(), nullptr);
  if (seconds <= 0 || seconds > kMaxTimeoutSeconds) return false;
  timeoutMs = std::max(1, static_cast<int>(seconds * kMillisecondsPerSecond));
  return true;
}

// A word that looks like an option: a dash and a letter, or two dashes and
// more. "-" (the batch), "--", "-1" and "-5A" are not.
bool looksLikeOption(const std::string& word) {
  if (word.size() < 2 || word[0] != '-') return false;
  const char second = word[1];
  return (second == '-' && word.size() > 2) || (second >= 'a' && second <= 'z') || (second >= 'A' && second <= 'Z');
}

std::optional<std::string> checkArguments(CommandLine& line) {
  const CommandEntry& entry = *line.command;
  const auto& args = line.arguments;
  const std::string usage = "; usage: " + synopsis(entry);
  if (args.size() > entry.params.size()) {
    return std::string(entry.name) + ": " + inQuotes(args[entry.params.size()]) + " is one argument too many" + usage;
  }
  const size_t required = entry.params.size() - entry.optional;
  if (args.size() < required)
    return std::string(entry.name) + ": " + nameOf(entry.params[args.size()]) + " is missing" + usage;
  if (line.owner && entry.owner == OwnerOption::Refused)
    return "--of goes only with box and ok, not with " + std::string(entry.name);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string prefix = std::string(entry.name) + ": ";
    switch (entry.params[i]) {
      case Param::Id:
        if (!parseId(args[i], line.id)) {
          return prefix + "ID " + inQuotes(args[i]) + " is not a control id (0 to 65535, decimal or 0x hexadecimal)";
        }
        break;
      case Param::State:
        if (args[i] != "0" && args[i] != "1") return prefix + inQuotes(args[i]) + " is not a check state (0 or 1)";
        line.state = args[i] == "1" ? BST_CHECKED : BST_UNCHECKED;
        break;
      case Param::File:
        if (args[i].empty()) return prefix + "FILE is empty";
        break;
      case Param::Caption:
      case Param::Text: break;
    }
  }
  return std::nullopt;
}

// The options of one command line; the words that are not options go to
// `positional`. Help and version end the reading at once: they are answered
// whatever else the line holds.
std::optional<std::string> readOptions(const std::vector<std::string>& words, WordSource source, CommandLine& line,
                                       std::vector<std::string>& positional) {
  const bool batchLine = source == WordSource::BatchLine;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      positional.insert(positional.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
      break;
    }
    if (!looksLikeOption(word)) {
      positional.push_back(word);
      continue;
    }
    if (word == "--help" || word == "-h" || word == "--version") {
      if (batchLine) return word + " goes on dlgctl's own command line, not on a batch line";
      (word == "--version" ? line.version : line.help) = true;
      return std::nullopt;
    }
    const bool takesValue = word == "-t" || word == "--of";
    if (takesValue && i + 1 >= words.size()) {
      return word == "-t" ? "-t needs a number of seconds" : "--of needs the caption of the box's owner";
    }
    if (word == "-t") {
      int timeoutMs = 0;
      if (!parseSeconds(words[++i], timeoutMs)) {
        return "-t: " + inQuotes(words[i]) + " is not a time limit (seconds above 0, such as 2 or 0.5, at most " +
               std::to_string(kMaxTimeoutSeconds) + ")";
      }
      line.timeoutMs = timeoutMs;
    } else if (word == "--of") {
      line.owner = words[++i];
    } else if (word == "-k") {
      if (batchLine) return "-k goes on dlgctl's own command line, before the -, not on a batch line";
      line.keepGoing = true;
    } else {
      return "unknown option " + inQuotes(word) + " (put -- before an argument that starts with a dash)";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> readCommand(const std::vector<std::string>& words, WordSource source, CommandLine& line) {
  line = CommandLine{};
  std::vector<std::string> positional;
  if (auto problem = readOptions(words, source, line, positional)) return problem;
  if (line.help || line.version) return std::nullopt;
  if (positional.empty()) return std::string("no command given (dlgctl --help lists the commands)");
  const std::string& name = positional[0];
  if (name == "-") {
    if (source == WordSource::BatchLine) return std::string("a batch line cannot start another batch");
    if (positional.size() > 1)
      return "the batch - reads its commands from standard input, not " + inQuotes(positional[1]);
    if (line.owner) return std::string("--of goes on the batch line of box or ok, not before the -");
    line.batch = true;
    return std::nullopt;
  }
  if (line.keepGoing) return std::string("-k goes only with the batch -");
  line.command = findCommand(name);
  if (line.command == nullptr) return "unknown command " + inQuotes(name) + " (dlgctl --help lists the commands)";
  line.arguments.assign(positional.begin() + 1, positional.end());
  return checkArguments(line);
}

std::string usageText() {
  std::string text =
      "usage: dlgctl [-t SECONDS] COMMAND [ARGUMENTS]\n"
      "       dlgctl [-t SECONDS] [-k] -\n"
      "       dlgctl --help | --version\n"
      "\n"
      "Drives the dialog programs of the desktop from another process. CAPTION is\n"
      "a window's whole caption, in any case; ID is a control id, decimal or 0x\n"
      "hexadecimal (\"dlgctl controls CAPTION\" lists them).\n"
      "\n"
      "commands:\n";
  constexpr size_t kSynopsisWidth = 26;
  for (const auto& entry : commands()) {
    std::string shown = "  " + synopsis(entry);
    shown.resize(std::max(shown.size() + 1, kSynopsisWidth), ' ');
    text += shown + entry.summary + "\n";
  }
  text +=
      "  -                       read commands from standard input, one a line, quoted\n"
      "                          as in a shell; stop at the first that fails\n"
      "\n"
      "options:\n"
      "  -t SECONDS              the time limit of every wait (default 5)\n"
      "  -k                      in a batch, go on after a command fails\n"
      "  --                      the words after it are arguments, even with a dash\n"
      "  -h, --help              print this and exit\n"
      "  --version               print the version and exit\n"
      "\n"
      "Exit status: 0 done, 1 failed (one line on standard error says why),\n"
      "2 the command line makes no sense. DLG_DESKTOP names the desktop.\n"
      "See dlgctl(1).\n";
  return text;
}

bool joinsDesktop(const CommandLine& line) { return line.command->desktop == DesktopUse::Joins; }

int runCommand(dlgclient::Client& client, const CommandLine& line, const std::string& errorPrefix) {
  client.setTimeout(line.timeoutMs.value_or(dlgclient::kDefaultTimeoutMs));
  if (line.command->run(client, line)) return kExitDone;
  std::fprintf(stderr, "%s%s\n", errorPrefix.c_str(), client.lastError().c_str());
  return kExitFailed;
}

}  // namespace dlgctl
