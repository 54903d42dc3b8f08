// dlgctl: the command line of the automation client. Each command is one call
// of dlgclient::Client; any failure prints one line on standard error and
// exits with status 1 (2 for a command line that makes no sense).
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dlgclient.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: dlgctl COMMAND [ARGS] [-t SECONDS]\n"
    "  windows                     list top-level windows: handle, pid, class, caption\n"
    "  wait CAPTION                wait until a window with this caption is shown\n"
    "  get CAPTION ID              print the text of control ID\n"
    "  set CAPTION ID TEXT         set the text of control ID\n"
    "  check CAPTION ID [0|1]      print, or set, the check state of a button\n"
    "  click CAPTION ID            click a button\n"
    "  command CAPTION ID          post WM_COMMAND with ID (menu items)\n"
    "  box [--of CAPTION]          wait for a message box, print its caption, then its text\n"
    "  ok [--of CAPTION]           press OK on that message box\n"
    "  close CAPTION               post WM_CLOSE\n"
    "  shot CAPTION FILE.png       save the window's pixels\n"
    "  hover CAPTION ID            move the pointer onto control ID\n"
    "  tip                         wait for a visible tooltip and print its text\n"
    "-t gives the time limit of every wait (default 5 seconds).\n";

struct CommandLine {
  std::vector<std::string> words;  // the command and its arguments
  std::optional<std::string> owner;
  int timeoutMs = dlgclient::kDefaultTimeoutMs;
};

int usage(const std::string& problem) {
  std::fprintf(stderr, "dlgctl: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

bool parseTimeout(const char* text, int& timeoutMs) {
  char* end = nullptr;
  double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(seconds >= 0) || seconds > INT_MAX / 1000) return false;
  timeoutMs = static_cast<int>(seconds * 1000);
  return true;
}

bool parseId(const std::string& text, int& id) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != '\0' || value < -1 || value > 0xFFFF) return false;
  id = static_cast<int>(value);
  return true;
}

std::optional<std::string> parse(int argc, char** argv, CommandLine& line) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-t") == 0) {
      if (i + 1 >= argc || !parseTimeout(argv[++i], line.timeoutMs)) return "-t needs a number of seconds";
    } else if (std::strcmp(argv[i], "--of") == 0) {
      if (i + 1 >= argc) return "--of needs a caption";
      line.owner = argv[++i];
    } else {
      line.words.push_back(argv[i]);
    }
  }
  if (line.words.empty()) return "no command given";
  return std::nullopt;
}

std::string absolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
}

// The window list is one line per window with tab-separated fields; a
// caption that breaks lines (a visible multi-line tooltip) is shown with its
// breaks as "\n", so every window stays on its own line.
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

// Runs one command and gives the exit status.
int run(dlgclient::Client& client, const CommandLine& line) {
  const auto& w = line.words;
  const std::string& name = w[0];
  const size_t args = w.size() - 1;
  int id = 0;
  auto needs = [&](size_t count, bool withId) { return args == count && (!withId || parseId(w[2], id)); };
  bool ok = false;
  if (name == "windows" && args == 0) {
    for (const auto& window : client.windows()) {
      std::printf("0x%08lx\t%ld\t%s\t%s%s\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window.handle)),
                  static_cast<long>(window.pid), window.className.c_str(), oneLine(window.caption).c_str(),
                  window.visible ? "" : "\t(hidden)");
    }
    return 0;
  } else if (name == "wait" && args == 1) {
    ok = client.waitForWindow(w[1]);
  } else if (name == "get" && needs(2, true)) {
    std::string text;
    ok = client.getText(w[1], id, text);
    if (ok) std::printf("%s\n", text.c_str());
  } else if (name == "set" && needs(3, true)) {
    ok = client.setText(w[1], id, w[3]);
  } else if (name == "check" && (needs(2, true) || needs(3, true))) {
    if (args == 3) {
      if (w[3] != "0" && w[3] != "1") return usage("check takes 0 or 1");
      ok = client.setCheck(w[1], id, w[3] == "1" ? BST_CHECKED : BST_UNCHECKED);
    } else {
      int state = 0;
      ok = client.getCheck(w[1], id, state);
      if (ok) std::printf("%d\n", state);
    }
  } else if (name == "click" && needs(2, true)) {
    ok = client.click(w[1], id);
  } else if (name == "command" && needs(2, true)) {
    ok = client.command(w[1], id);
  } else if (name == "box" && args == 0) {
    dlgclient::MessageBoxInfo box;
    ok = client.waitForMessageBox(line.owner, box);
    if (ok) std::printf("%s\n%s\n", box.caption.c_str(), box.text.c_str());
  } else if (name == "ok" && args == 0) {
    ok = client.pressOk(line.owner);
  } else if (name == "close" && args == 1) {
    ok = client.close(w[1]);
  } else if (name == "shot" && args == 2) {
    ok = client.saveShot(w[1], absolutePath(w[2]));
  } else if (name == "hover" && needs(2, true)) {
    ok = client.hover(w[1], id);
  } else if (name == "tip" && args == 0) {
    std::string text;
    ok = client.waitForTooltip(text);
    if (ok) std::printf("%s\n", text.c_str());
  } else {
    return usage("cannot make sense of \"" + name + "\" with " + std::to_string(args) + " argument(s)");
  }
  if (!ok) {
    std::fprintf(stderr, "dlgctl: %s\n", client.lastError().c_str());
    return kExitFailure;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (auto problem = parse(argc, argv, line)) return usage(*problem);
  dlgclient::Client client(line.timeoutMs);
  // The desktop has already said on standard error why it refused.
  if (!client.joinDesktop()) return kExitFailure;
  const int status = run(client, line);
  std::fflush(stdout);
  return status;
}
