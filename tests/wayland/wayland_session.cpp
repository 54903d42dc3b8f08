#include "wayland_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace wltest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCompositorStartMs = 15000;
constexpr int kInputTimeoutMs = 10000;
constexpr int kStopMs = 2000;
constexpr auto kPollStep = std::chrono::milliseconds(10);
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr int kOutputWidth = 1024, kOutputHeight = 768;

using test_support::argvOf;
using test_support::endGroup;
using test_support::makePipe;
using test_support::millisecondsLeft;
using test_support::ReadResult;
using test_support::readSome;
using test_support::waitForPid;

// The first entry of the directory whose name starts so and does not end so.
std::string findEntry(const std::string& directory, const std::string& prefix, const std::string& notSuffix) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    if (!notSuffix.empty() && name.size() >= notSuffix.size() &&
        name.compare(name.size() - notSuffix.size(), notSuffix.size(), notSuffix) == 0) {
      continue;
    }
    return name;
  }
  return "";
}

// The value after "key": in sway's JSON, searching back from `before`.
std::string valueBefore(const std::string& json, const std::string& key, size_t before) {
  const size_t at = json.rfind("\"" + key + "\":", before);
  if (at == std::string::npos) return "";
  size_t start = at + key.size() + 3;
  while (start < json.size() && json[start] == ' ') ++start;
  if (start < json.size() && json[start] == '"') {
    size_t end = start + 1;
    while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
    return json.substr(start + 1, end - start - 1);
  }
  size_t end = json.find_first_of(",}", start);
  return json.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int numberIn(const std::string& object, const char* key) {
  const std::string value = valueBefore(object, key, object.size());
  return value.empty() ? 0 : std::atoi(value.c_str());
}

// "rect": {...} as the text of that object, searching back from `before`.
std::string objectBefore(const std::string& json, const std::string& key, size_t before) {
  const size_t at = json.rfind("\"" + key + "\":", before);
  if (at == std::string::npos) return "";
  const size_t open = json.find('{', at);
  const size_t close = json.find('}', open);
  return open == std::string::npos || close == std::string::npos ? "" : json.substr(open, close - open + 1);
}

}  // namespace

bool Process::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  return write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::string Process::errors() const {
  std::ifstream file(errorFile_);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

Session::~Session() { stopAll(); }

std::string compositorTool(Compositor compositor) {
  switch (compositor) {
    case Compositor::Sway: return "sway";
    case Compositor::Weston: return "weston";
    case Compositor::OwnTest: return binDirectory() + "/wayland_test_compositor";
  }
  return "";
}

bool haveCompositor(Compositor compositor) {
  const std::string tool = compositorTool(compositor);
  return compositor == Compositor::OwnTest ? access(tool.c_str(), X_OK) == 0 : haveTool(tool.c_str());
}

bool Session::start(Compositor compositor, std::string& problem, double scale,
                    const std::vector<std::string>& options) {
  compositor_ = compositor;
  const std::string tool = compositorTool(compositor);
  if (!haveCompositor(compositor)) {
    problem = tool + " is not installed (scripts/deps.sh installs it)";
    return false;
  }
  char desktop[] = "/tmp/dlg-wl-XXXXXX";
  char runtime[] = "/tmp/dlg-wlrun-XXXXXX";
  if (mkdtemp(desktop) == nullptr || mkdtemp(runtime) == nullptr) {
    problem = "cannot make the session's directories";
    return false;
  }
  desktop_ = desktop;
  runtime_ = runtime;
  // The compositor runs as nobody (sway will not run as root) in a runtime
  // directory of its own; the programs under test, as root, may use it.
  if (chown(runtime, kNobody, kNogroup) != 0) {
    problem = "cannot give the runtime directory to nobody";
    return false;
  }
  std::map<std::string, std::string> environment{{"HOME", runtime_}, {"XDG_RUNTIME_DIR", runtime_}};
  std::vector<std::string> argv;
  if (compositor == Compositor::Sway) {
    const std::string config = runtime_ + "/sway.conf";
    // The output is as large in logical pixels at any scale (1.5 too).
    std::ofstream(config) << "output HEADLESS-1 resolution " << static_cast<int>(kOutputWidth * scale) << "x"
                          << static_cast<int>(kOutputHeight * scale) << " scale " << scale << "\n"
                          << "xwayland disable\n"
                          << "for_window [app_id=\".*\"] floating enable\n"
                          << "focus_on_window_activation focus\n";
    chown(config.c_str(), kNobody, kNogroup);
    environment.insert({{"WLR_BACKENDS", "headless"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WLR_RENDERER", "pixman"}});
    argv = {"sway", "-c", config};
  } else if (compositor == Compositor::OwnTest) {
    argv = {tool, "--socket", "wayland-dlg", "--output-scale", std::to_string(static_cast<int>(scale))};
  } else {
    // No panel to cover a window, and no animations to catch half done.
    const std::string config = runtime_ + "/weston.ini";
    std::ofstream(config) << "[shell]\npanel-position=none\nanimation=none\nstartup-animation=none\n";
    chown(config.c_str(), kNobody, kNogroup);
    argv = {"weston",
            "--config=" + config,
            "--backend=headless-backend.so",
            "--use-pixman",
            "--socket=wayland-dlg",
            "--width=" + std::to_string(static_cast<int>(kOutputWidth * scale)),
            "--height=" + std::to_string(static_cast<int>(kOutputHeight * scale)),
            "--idle-time=0",
            "--debug",
            "--scale=" + std::to_string(static_cast<int>(scale))};  // weston takes whole scales only
  }
  argv.insert(argv.end(), options.begin(), options.end());
  // Our own test compositor runs as root, from the build, which nobody may not reach.
  server_ = &spawn(argv, environment, true, compositor != Compositor::OwnTest);
  auto deadline = Clock::now() + std::chrono::milliseconds(kCompositorStartMs);
  while (millisecondsLeft(deadline) > 0) {
    socket_ = findEntry(runtime_, "wayland-", ".lock");
    if (compositor == Compositor::Sway) swaySocket_ = findEntry(runtime_, "sway-ipc.", "");
    if (!socket_.empty() && (compositor != Compositor::Sway || !swaySocket_.empty())) break;
    std::this_thread::sleep_for(kPollStep);
  }
  if (socket_.empty() || (compositor == Compositor::Sway && swaySocket_.empty())) {
    problem = std::string(tool) + " did not start: " + server_->errors();
    return false;
  }
  if (!swaySocket_.empty()) swaySocket_ = runtime_ + "/" + swaySocket_;
  // sway answers its socket once it runs its loop.
  if (compositor == Compositor::Sway && run({"swaymsg", "-t", "get_version"}, kCompositorStartMs).status != 0) {
    problem = "sway does not answer";
    return false;
  }
  return true;
}

bool Session::startXServer(std::string& problem) {
  if (!haveTool("Xvfb")) {
    problem = "Xvfb is not installed";
    return false;
  }
  int ends[2];
  makePipe(ends);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int fd = dup(ends[1]);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    std::vector<std::string> argv{"Xvfb",    "-displayfd", std::to_string(fd), "-nolisten", "tcp",
                                  "-screen", "0",          "1280x1024x24"};
    execvp("Xvfb", argvOf(argv).data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(ends[1]);
  auto* process = new Process;
  process->pid_ = pid;
  processes_.push_back(process);
  xServer_ = process;
  std::string number;
  auto deadline = Clock::now() + std::chrono::milliseconds(kCompositorStartMs);
  while (number.find('\n') == std::string::npos && readSome(ends[0], number, deadline) == ReadResult::Data) {}
  close(ends[0]);
  if (number.find('\n') == std::string::npos) {
    problem = "Xvfb did not start";
    return false;
  }
  xDisplay_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

std::map<std::string, std::string> Session::clientEnvironment() const {
  std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", runtime_},
                                                 {"WAYLAND_DISPLAY", socket_},
                                                 {"DLG_DESKTOP", desktop_},
                                                 {"DLG_DISPLAY", "wayland"}};
  if (!swaySocket_.empty()) environment["SWAYSOCK"] = swaySocket_;
  if (!xDisplay_.empty()) environment["DISPLAY"] = xDisplay_;
  return environment;
}

Process& Session::spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                        bool keepErrors, bool asCompositor) {
  int in[2], out[2];
  makePipe(in);
  makePipe(out);
  auto* process = new Process;
  if (keepErrors) process->errorFile_ = desktop_ + "/stderr-" + std::to_string(processes_.size());
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    unsetenv("DISPLAY");
    unsetenv("DLG_DPI");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    int errors = keepErrors ? open(process->errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                            : open("/dev/null", O_WRONLY);
    dup2(errors, STDERR_FILENO);
    if (asCompositor && (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0)) _exit(126);
    execvp(argv[0].c_str(), argvOf(argv).data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(in[0]);
  close(out[1]);
  process->pid_ = pid;
  process->input_ = in[1];
  process->output_ = out[0];
  processes_.push_back(process);
  return *process;
}

Process& Session::startProgram(const std::string& name, const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& environment) {
  std::vector<std::string> argv{binDirectory() + "/" + name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::map<std::string, std::string> all = clientEnvironment();
  for (const auto& [key, value] : environment) all[key] = value;
  return spawn(argv, all, true, false);
}

ToolResult Session::run(const std::vector<std::string>& argv, int timeoutMs, const std::string& input,
                        const std::map<std::string, std::string>& environment) {
  std::map<std::string, std::string> all = clientEnvironment();
  for (const auto& [key, value] : environment) all[key] = value;
  Process& process = spawn(argv, all, false, false);
  if (!input.empty()) {
    [[maybe_unused]] ssize_t written = write(process.input_, input.data(), input.size());
  }
  close(process.input_);
  process.input_ = -1;
  ToolResult result;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (readSome(process.output_, result.output, deadline) == ReadResult::Data) {}
  int status = 0;
  if (waitForPid(process.pid_, millisecondsLeft(deadline), status) && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
    process.pid_ = -1;
  } else {
    endGroup(process.pid_);
    process.pid_ = -1;
  }
  return result;
}

ToolResult Session::dlgctl(const std::vector<std::string>& args, int timeoutMs,
                           const std::map<std::string, std::string>& environment) {
  std::vector<std::string> argv{binDirectory() + "/dlgctl"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, timeoutMs, "", environment);
}

Process& Session::startTool(const std::vector<std::string>& argv) {
  return spawn(argv, clientEnvironment(), false, false);
}

void Session::end(Process& process) {
  endGroup(process.pid_);
  process.pid_ = -1;
}

bool Session::startInput(std::string& problem, const std::string& layout, const std::string& variant) {
  input_ = &spawn({binDirectory() + "/wayland_test_input", layout, variant}, clientEnvironment(), true, false);
  std::string line;
  if (!input_->readLine(line, kInputTimeoutMs) || line != "ready") {
    problem = "the test input client did not start: " + line + input_->errors();
    return false;
  }
  // The programs heard of the new devices with the client; two answers from
  // each desktop's programs show that they have read that news and asked for
  // their own pointer and keyboard, so no click is lost to the race.
  for (int round = 0; round < 2; ++round) dlgctl({"windows"});
  return true;
}

bool Session::input(const std::string& command) {
  std::string line;
  return input_ != nullptr && input_->writeLine(command) && input_->readLine(line, kInputTimeoutMs) && line == "ok";
}

std::vector<TreeWindow> Session::windows() {
  std::vector<TreeWindow> found;
  const std::string json = run({"swaymsg", "-r", "-t", "get_tree"}).output;
  for (size_t at = json.find("\"app_id\":"); at != std::string::npos; at = json.find("\"app_id\":", at + 1)) {
    TreeWindow window;
    window.appId = valueBefore(json, "app_id", at + 1);
    if (window.appId == "null" || window.appId.empty()) continue;
    window.name = valueBefore(json, "name", at);
    window.focused = valueBefore(json, "focused", at) == "true";
    window.border = valueBefore(json, "border", at);
    const std::string rect = objectBefore(json, "rect", json.rfind("\"deco_rect\":", at));
    const std::string inner = objectBefore(json, "window_rect", at);
    window.x = numberIn(rect, "x") + numberIn(inner, "x");
    window.y = numberIn(rect, "y") + numberIn(inner, "y");
    window.width = numberIn(inner, "width");
    window.height = numberIn(inner, "height");
    found.push_back(window);
  }
  return found;
}

bool Session::waitForWindow(const std::string& name, TreeWindow& found, int timeoutMs, const std::string& border) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    for (const TreeWindow& window : windows()) {
      if (window.name == name && window.width > 0 && window.border == border) {
        found = window;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (millisecondsLeft(deadline) > 0);
  return false;
}

bool Session::screenshot(const std::string& path) {
  if (compositor_ == Compositor::Sway) return run({"grim", path}).status == 0;
  // weston-screenshooter names its file itself, in its working directory.
  const std::string directory = desktop_ + "/shots";
  std::filesystem::create_directories(directory);
  if (run({"sh", "-c", "cd \"$0\" && weston-screenshooter", directory}).status != 0) return false;
  const std::string shot = findEntry(directory, "wayland-screenshot", "");
  if (shot.empty()) return false;
  std::error_code failed;
  std::filesystem::rename(directory + "/" + shot, path, failed);
  return !failed;
}

void Session::killCompositor() {
  if (server_ != nullptr) endGroup(server_->pid_);
  if (server_ != nullptr) server_->pid_ = -1;
}

void Session::stopAll() {
  for (Process* process : processes_) {
    if (process != server_) endGroup(process->pid_);
  }
  if (server_ != nullptr && server_->pid_ > 0) {
    kill(-server_->pid_, SIGTERM);
    int status = 0;
    if (!waitForPid(server_->pid_, kStopMs, status)) endGroup(server_->pid_);
  }
  for (Process* process : processes_) {
    if (process->input_ >= 0) close(process->input_);
    if (process->output_ >= 0) close(process->output_);
    delete process;
  }
  processes_.clear();
  std::error_code ignored;
  if (!desktop_.empty()) std::filesystem::remove_all(desktop_, ignored);
  if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ignored);
}

}  // namespace wltest
