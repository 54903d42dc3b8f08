// A bad script must stop the build with "file:line: error: what is wrong"
// on standard error, status 1, and no output file.
#include <gtest/gtest.h>

#include <string_view>

#include "compiler_runner.h"

namespace {

using rctest::readText;
using rctest::runCompiler;
using rctest::RunResult;
using std::filesystem::path;

using namespace std::string_view_literals;

// Runs the resource compiler as a separate program on small scripts written to a scratch folder,
// then checks its exit status, its error text and the files it leaves. Rows of a table supply the
// bad scripts, and one loop writes, compiles and checks each of them. The remaining tests cover an
// error inside an included header, a successful run with its dependency file, and output paths
// that cannot be written. Those last two build their own command line, since they pass --depfile.
struct BadScript {
  const char* name;
  // A string_view carries its length, so the row with a NUL byte, written with the sv suffix,
  // reaches the file whole; a plain C string would end at the NUL.
  std::string_view script;
  int line;
  const char* message;  // a part of the message that says what is wrong
};

// The name also becomes the file name of the script and its output, so it must be valid in a path.
// The range rows sit just beyond 16-bit fields: 70000 exceeds 65535, and 40000 exceeds 32767, the
// largest signed dialog width.
const BadScript kBadScripts[] = {
    {"unknown_statement", "\n1 WIDGET 0, 0, 1, 1\n", 2, "unknown statement or resource type 'WIDGET'"},
    {"unknown_keyword", "1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP\nTITLE \"x\"\nBEGIN\nEND\n", 3,
     "unknown DIALOG statement 'TITLE'"},
    {"unknown_control", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTON \"a\", 1, 0, 0, 1, 1\nEND\n", 3,
     "unknown control statement BUTTON"},
    {"unknown_symbol", "1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n", 2,
     "unknown symbol 'WS_BOGUS'"},
    {"bad_number", "1 DIALOG 0, 0, 12x, 10\nBEGIN\nEND\n", 1, "bad number '12x'"},
    {"bad_hex_number", "1 DIALOG 0, 0, 10, 10\nSTYLE 0x\nBEGIN\nEND\n", 2, "bad number '0x'"},
    {"missing_comma", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"OK\" 1, 0, 0, 10, 10\nEND\n", 3,
     "missing ',' after the text"},
    {"missing_begin", "1 DIALOG 0, 0, 10, 10\n  PUSHBUTTON \"OK\", 1, 0, 0, 10, 10\nEND\n", 2, "missing BEGIN"},
    {"missing_end", "1 MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n    MENUITEM \"b\", 1\n  END\n", 2,
     "BEGIN without matching END"},
    {"empty_popup", "1 MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n  END\nEND\n", 4, "has no items"},
    {"unterminated_string", "1 DIALOG 0, 0, 10, 10\nCAPTION \"abc\nBEGIN\nEND\n", 2, "unterminated string"},
    {"unterminated_comment", "// fine\n/* not closed\n\n", 2, "unterminated comment"},
    {"bad_escape", "1 DIALOG 0, 0, 10, 10\nCAPTION \"a\\qb\"\nBEGIN\nEND\n", 2, "unknown escape sequence"},
    // A NUL would end the string early in the template and shift what follows.
    {"nul_in_string", "1 DIALOG 0, 0, 10, 10\nCAPTION \"a\0b\"\nBEGIN\nEND\n"sv, 2, "NUL byte in string"},
    {"empty_class", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"a\", 1, \"\", 0, 0, 0, 1, 1\nEND\n", 3,
     "empty class name"},
    {"missing_bitmap", "\nX BITMAP \"nowhere.bmp\"\n", 2, "cannot find file 'nowhere.bmp'"},
    {"not_a_bmp", "X BITMAP \"not_a_picture.bmp\"\n", 1, "is not a BMP file"},
    {"not_an_ico", "1 ICON \"tiny24.bmp\"\n", 1, "is not an ICO file"},
    {"broken_png_icon", "1 ICON \"broken_png.ico\"\n", 1, "is not a PNG image that can be read"},
    {"duplicate_id", "5 MENU\nBEGIN\n MENUITEM \"a\", 1\nEND\n5 MENU\nBEGIN\n MENUITEM \"a\", 1\nEND\n", 5,
     "duplicate MENU resource 5"},
    {"control_id_range", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 70000, 0, 0, 1, 1\nEND\n", 3,
     "control id 70000 out of 16-bit range"},
    {"resource_id_range", "0 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n", 1, "resource id 0 out of 16-bit range"},
    {"coordinate_range", "1 DIALOG 0, 0, 40000, 10\nBEGIN\nEND\n", 1, "width 40000 out of range"},
    {"missing_endif", "#ifdef X\n#define A 1\n", 1, "#if without #endif"},
    {"missing_include", "#include \"absent.h\"\n", 1, "cannot open include file 'absent.h'"},
    {"dialogex", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n", 1, "DIALOGEX resources are not supported"},
};

path scratchFile(const std::string& name) { return rctest::scratchFile("errors", name); }

TEST(CompilerErrors, BadScriptsReportFileLineAndCause) {
  for (const BadScript& bad : kBadScripts) {
    SCOPED_TRACE(bad.name);
    path script = scratchFile(std::string(bad.name) + ".rc");
    path output = scratchFile(std::string(bad.name) + ".cpp");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the compiler starts.
    std::ofstream(script) << bad.script;
    // An output left by an earlier run would make the final existence check fail wrongly. Removing
    // a file that is not there is no error.
    std::filesystem::remove(output);
    RunResult result = runCompiler(script, output);
    EXPECT_EQ(result.status, 1);
    std::string prefix = script.string() + ":" + std::to_string(bad.line) + ": error: ";
    // rfind with position 0 can match only at the start, so this is a starts-with test: it yields
    // 0 on a match and npos otherwise.
    EXPECT_EQ(result.errors.rfind(prefix, 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find(bad.message), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

TEST(CompilerErrors, ErrorInAnIncludedHeaderNamesTheHeader) {
  path header = scratchFile("broken_ids.h");
  std::ofstream(header) << "#define IDD_A 1\n\n#defne IDD_B 2\n";
  path script = scratchFile("includes_broken.rc");
  std::ofstream(script) << "#include \"broken_ids.h\"\n";
  RunResult result = runCompiler(script, scratchFile("includes_broken.cpp"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors.rfind(header.string() + ":3: error: unknown preprocessor directive '#defne'", 0), 0u)
      << result.errors;
}

TEST(CompilerErrors, GoodScriptWritesSourceAndDependencies) {
  path script = scratchFile("good.rc");
  std::ofstream(script) << "#define IDM 7\nIDM MENU { MENUITEM \"a\", 1 }\nX BITMAP \"tiny24.bmp\"\n";
  path output = scratchFile("good.cpp");
  path depfile = scratchFile("good.d");
  // The script names tiny24.bmp without a folder and this test does not create it, so -I has to
  // lead to it. The quotes keep a path with spaces in one piece.
  std::string command = std::string("'") + DLGRC_PATH + "' -I '" + RC_FIXTURE_DIR + "' -o '" + output.string() +
                        "' --depfile '" + depfile.string() + "' '" + script.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string source = readText(output);
  // Type 4 is a menu and 2 a bitmap. The macro IDM became the number 7, with no name; X keeps its
  // name and has id 0. Without a LANGUAGE statement both get 1033, US English.
  EXPECT_NE(source.find("{4, 7, nullptr, 1033,"), std::string::npos) << source;
  EXPECT_NE(source.find("{2, 0, \"X\", 1033,"), std::string::npos) << source;
  std::string deps = readText(depfile);
  EXPECT_NE(deps.find(script.string()), std::string::npos) << deps;
  // The picture must be listed too, or changing it would not make the build compile the script
  // again.
  EXPECT_NE(deps.find("tiny24.bmp"), std::string::npos) << deps;
}

// The message names the file that could not be written, the script's
// output or its dependency file.
TEST(CompilerErrors, UnwritableOutputIsNamed) {
  path script = scratchFile("writable.rc");
  std::ofstream(script) << "1 MENU { MENUITEM \"a\", 1 }\n";
  // The folder is never created, so opening a file in it fails whatever permissions the user
  // running the test has.
  path nowhere = scratchFile("no_such_dir") / "file";
  struct Case {
    path output, depfile, unwritable;
  };
  // Each case spoils one of the two paths and leaves the other writable, so the message must name
  // the right one.
  for (const Case& c :
       {Case{nowhere, scratchFile("writable.d"), nowhere}, Case{scratchFile("writable.cpp"), nowhere, nowhere}}) {
    // popen captures standard output only, so standard error is redirected into it.
    std::string command = std::string("'") + DLGRC_PATH + "' -o '" + c.output.string() + "' --depfile '" +
                          c.depfile.string() + "' '" + script.string() + "' 2>&1";
    std::FILE* run = ::popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    char line[512] = {};
    // fgets returns null when nothing was printed; the empty string then fails the prefix check
    // below.
    std::string printed = std::fgets(line, sizeof line, run) ? line : "";
    // pclose waits for the compiler and returns a wait status, from which WEXITSTATUS takes the
    // exit code.
    EXPECT_EQ(WEXITSTATUS(::pclose(run)), 1);
    EXPECT_EQ(printed.rfind("dlgrc: cannot write " + c.unwritable.string() + ": ", 0), 0u) << printed;
  }
}

}  // namespace
