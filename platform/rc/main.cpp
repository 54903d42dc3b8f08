// dlgrc, the build's resource compiler: reads a program's .rc script and
// writes a C++ source file that carries its resources into the program.
//
// Where to start reading: preprocessor.cpp reads the script and its headers
// into tokens (lexer.cpp), parser.cpp and its dialog and menu parts turn them
// into resources, template_writer.cpp and image_files.cpp make the binary
// forms, and source_writer.cpp writes the output.
//
// Usage: dlgrc [-I dir]... -o output.cpp [--depfile file.d] script.rc
// The first error ends the run with "file:line: error: message" and status 1.
// No exception leaves main: running out of memory, too, is a message and
// status 1, never an abort.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <utility>

#include "parser.h"
#include "preprocessor.h"
#include "source_writer.h"

namespace {

constexpr int kExitCompileError = 1;
constexpr int kExitUsage = 2;

struct Options {
  std::vector<std::string> includeDirs;
  std::string output;
  std::string depfile;
  std::string input;
};

bool parseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "-I" && hasValue) {
      options.includeDirs.push_back(argv[++i]);
    } else if (arg.rfind("-I", 0) == 0 && arg.size() > 2) {
      options.includeDirs.push_back(arg.substr(2));
    } else if (arg == "-o" && hasValue) {
      options.output = argv[++i];
    } else if (arg == "--depfile" && hasValue) {
      options.depfile = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && options.input.empty()) {
      options.input = arg;
    } else {
      return false;
    }
  }
  return !options.input.empty() && !options.output.empty();
}

// Writes through a temporary file, so a failed run never leaves a half
// written output that the build would take as up to date.
bool writeFileAtomically(const std::string& path, const std::string& content) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(content.data(), static_cast<std::streamsize>(content.size()))) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Compiles the script and writes the outputs. A mistake in the script
// comes out as a CompileError.
int compile(const Options& options) {
  rc::DiskFiles files;
  rc::Preprocessor preprocessor(options.includeDirs, files);
  std::vector<rc::Token> tokens = preprocessor.run(options.input);
  rc::Parser parser(tokens, options.includeDirs, files);
  std::vector<rc::CompiledResource> resources = parser.parse();
  std::vector<std::string> inputs = preprocessor.filesRead();
  inputs.insert(inputs.end(), parser.filesRead().begin(), parser.filesRead().end());
  const std::pair<const std::string&, std::string> outputs[] = {
      {options.output, rc::writeResourceSource(resources, options.input)},
      {options.depfile, options.depfile.empty() ? "" : rc::writeDepfile(options.output, inputs)},
  };
  for (const auto& [path, content] : outputs) {
    if (!path.empty() && !writeFileAtomically(path, content)) {
      std::cerr << "dlgrc: cannot write " << path << ": " << std::strerror(errno) << "\n";
      return kExitCompileError;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // What a message names when the problem is no place in the script.
  const char* subject = "dlgrc";
  try {
    if (!parseArguments(argc, argv, options)) {
      std::cerr << "usage: dlgrc [-I dir]... -o output.cpp [--depfile file.d] script.rc\n";
      return kExitUsage;
    }
    subject = options.input.c_str();
    return compile(options);
  } catch (const rc::CompileError& error) {
    // Line 0 means the problem is the file as a whole (it cannot be opened).
    std::cerr << error.pos().file;
    if (error.pos().line > 0) std::cerr << ":" << error.pos().line;
    std::cerr << ": error: " << error.what() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << subject << ": error: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << subject << ": error: " << error.what() << "\n";
  } catch (...) {
    std::cerr << subject << ": error: internal error\n";
  }
  return kExitCompileError;
}
