#include "kernel/winmain/command_line.h"

#include <cstring>
#include <string>

namespace layer {
namespace {

// The settings every program of the layer reads, with what holds without them.
constexpr const char* kSettingsHelp =
    "Settings, from the environment:\n"
    "  DLG_DISPLAY  wayland, x11 or headless (no window on any screen, for\n"
    "               tests). Default: wayland when WAYLAND_DISPLAY is set and a\n"
    "               compositor answers there, else x11 when DISPLAY is set;\n"
    "               without a display the program says so and ends with\n"
    "               status 1.\n"
    "  DLG_DESKTOP  the directory the programs of one desktop share. Default:\n"
    "               $XDG_RUNTIME_DIR/dlgdesktop-DISPLAY, or without\n"
    "               XDG_RUNTIME_DIR /tmp/dlgdesktop-UID-DISPLAY.\n"
    "  DLG_DRIVE_C  the directory that c:\\ stands for. Default: drive_c beside\n"
    "               the program's own file.\n"
    "  DLG_DPI      the dots per inch windows are laid out for, 48 to 480.\n"
    "               Default: the X server's Xft.dpi, else 96.\n"
    "  DLG_ACCESSIBILITY  1 makes the windows known to screen readers at once,\n"
    "               0 never. Default: when a screen reader listens.\n";

std::string baseName(const char* path) {
  if (path == nullptr || *path == '\0') return "program";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void printHelp(const std::string& name, const ProgramDescription& program, FILE* out) {
  std::fprintf(out, "Usage: %s [-h | --help | --version] [--]\n\n", name.c_str());
  if (program.summary && *program.summary) std::fprintf(out, "%s\n\n", program.summary);
  std::fprintf(out,
               "Options (the program takes no other arguments):\n"
               "  -h, --help  print this help and exit\n"
               "  --version   print the version and exit\n"
               "  --          ends the options; what follows is left to the program\n\n"
               "%s\nSee %s(1).\n",
               kSettingsHelp, name.c_str());
}

void printVersion(const std::string& name, FILE* out) {
  std::fprintf(out, "%s (dlgtools) %s\nCopyright (c) 2026 the dlgtools authors. MIT License.\n", name.c_str(),
               DLG_VERSION);
}

}  // namespace

std::string programNameFrom(int argc, const char* const argv[], const ProgramDescription& program) {
  return program.name && *program.name ? program.name : baseName(argc > 0 ? argv[0] : nullptr);
}

StartAnswer answerCommandLine(int argc, const char* const argv[], const ProgramDescription& program, FILE* out,
                              FILE* err) {
  const std::string name = programNameFrom(argc, argv, program);
  bool help = false, version = false;
  std::string rest;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      for (int j = i + 1; j < argc; ++j) rest += (rest.empty() ? "" : " ") + std::string(argv[j]);
      break;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      help = true;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      version = true;
    } else {
      const char* why = argv[i][0] == '-' ? "unknown option" : "unexpected argument";
      std::fprintf(err, "%s: %s \"%s\": the program takes no arguments but --help, --version and --\n", name.c_str(),
                   why, argv[i]);
      std::fprintf(err, "Try '%s --help'.\n", name.c_str());
      return {StartDecision::ExitNow, kUsageExitStatus, {}};
    }
  }
  // --help wins when both are given, as it says more.
  if (help) {
    printHelp(name, program, out);
  } else if (version) {
    printVersion(name, out);
  } else {
    return {StartDecision::RunProgram, 0, rest};
  }
  return {StartDecision::ExitNow, std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1, {}};
}

}  // namespace layer
