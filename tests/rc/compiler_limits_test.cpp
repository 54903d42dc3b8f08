// Scripts built to exhaust the compiler: nesting that would overflow the
// stack, macros that would fill memory, files that never end or block. Each
// must end in an ordinary "file:line: error:" and status 1, and input right
// at a limit must still compile (in the sanitizer build too, whose stack
// frames are larger). The big scripts are generated here, not stored.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compiler_runner.h"
#include "rc/compile_limits.h"

namespace {

using rctest::RunResult;
using std::filesystem::path;

const char kDialogBody[] = "\nBEGIN\nEND\n";

std::string repeat(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * count);
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// A dialog whose width is `width`, an expression.
std::string dialogWithWidth(const std::string& width) { return "1 DIALOG 0, 0, " + width + ", 10" + kDialogBody; }

std::string nestedParentheses(int depth) { return repeat("(", depth) + "1" + repeat(")", depth); }

std::string nestedPopups(int depth) {
  return "1 MENU\nBEGIN\n" + repeat("POPUP \"a\"\nBEGIN\n", depth) + "MENUITEM \"b\", 1\n" + repeat("END\n", depth + 1);
}

// M0 names M1, which names M2, ... and the last one is 1.
std::string macroChain(int length) {
  std::string script;
  for (int i = 0; i < length; ++i) script += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + "\n";
  script += "#define M" + std::to_string(length) + " 1\n";
  return script + dialogWithWidth("M0");
}

// D0 is `leaf`, every further level names the one below twice, so the last
// one stands for 2^63 copies of the leaf.
std::string doublingMacro(const std::string& leaf) {
  std::string script = "#define D0 " + leaf + "\n";
  for (int i = 1; i < 64; ++i) {
    script += "#define D" + std::to_string(i) + " D" + std::to_string(i - 1) + " D" + std::to_string(i - 1) + "\n";
  }
  return script + dialogWithWidth("D63");
}

std::string nestedConditionals(int depth) { return repeat("#if 1\n", depth) + repeat("#endif\n", depth); }

// A header of `bytes` zero bytes that takes no disk space. As a C header it
// is read for its directives only, and it has none.
void writeSparseHeader(const path& file, off_t bytes) {
  std::ofstream{file};
  ASSERT_EQ(::truncate(file.c_str(), bytes), 0);
}

// Headers chain.h, chain1.h, ... each including the next, `depth` deep.
std::string includeChain(const path& dir, int depth) {
  for (int i = 1; i <= depth; ++i) {
    std::ofstream(dir / ("chain" + std::to_string(i) + ".h"))
        << (i < depth ? "#include \"chain" + std::to_string(i + 1) + ".h\"\n" : "#define CHAIN_END 1\n");
  }
  return "#include \"chain1.h\"\n" + dialogWithWidth("CHAIN_END");
}

// Writes what the script needs beside it into `dir` and returns the script.
using MakeScript = std::string (*)(const path& dir);

struct RefusedScript {
  const char* name;
  MakeScript make;
  int line;
  const char* message;  // a part of the message that says what is wrong
};

static_assert(rc::kMaxInputBytes % rc::kMaxInputFileBytes == 0, "too_much_input fills the budget with whole headers");

const RefusedScript kRefusedScripts[] = {
    {"nested_parentheses", [](const path&) { return dialogWithWidth(nestedParentheses(10000)); }, 1,
     "expression nested too deeply"},
    {"unary_chain", [](const path&) { return dialogWithWidth(repeat("- ", 10000) + "1"); }, 1,
     "expression nested too deeply"},
    {"nested_popups", [](const path&) { return nestedPopups(20000); }, 3 + 2 * rc::kMaxMenuNesting,
     "POPUP nested too deeply"},
    {"macro_chain", [](const path&) { return macroChain(50000); }, 50002, "nested too deeply"},
    {"deep_if_condition", [](const path&) { return "#if " + nestedParentheses(10000) + "\n#endif\n"; }, 1,
     "expression nested too deeply"},
    {"nested_conditionals", [](const path&) { return nestedConditionals(100000); }, rc::kMaxConditionalNesting + 1,
     "#if nested too deeply"},
    {"self_include", [](const path&) { return std::string("#include \"self_include.rc\"\n"); }, 1,
     "#include nested too deeply"},
    {"doubling_macro", [](const path&) { return doublingMacro("1"); }, 65, "too many macro expansions"},
    {"empty_doubling_macro", [](const path&) { return doublingMacro(""); }, 65, "too many macro expansions"},
    {"too_many_tokens", [](const path&) { return repeat("1 ", rc::kMaxTokens + 1); }, 1, "too many tokens"},
    {"include_dev_zero", [](const path&) { return std::string("#include \"/dev/zero\"\n"); }, 1,
     "cannot read include file '/dev/zero': it is a character device, not a regular file"},
    {"bitmap_dev_zero", [](const path&) { return std::string("X BITMAP \"/dev/zero\"\n"); }, 1,
     "cannot read bitmap file '/dev/zero': it is a character device, not a regular file"},
    {"include_directory", [](const path&) { return std::string("\n#include \"/tmp\"\n"); }, 2,
     "cannot read include file '/tmp': it is a directory, not a regular file"},
    {"icon_directory", [](const path&) { return std::string("1 ICON \"/tmp\"\n"); }, 1,
     "cannot read icon file '/tmp': it is a directory, not a regular file"},
    {"include_fifo",
     [](const path& dir) {
       ::unlink((dir / "ids.fifo").c_str());
       EXPECT_EQ(::mkfifo((dir / "ids.fifo").c_str(), 0600), 0);
       return std::string("#include \"ids.fifo\"\n");
     },
     1, "it is a FIFO, not a regular file"},
    {"oversized_header",
     [](const path& dir) {
       writeSparseHeader(dir / "huge.h", rc::kMaxInputFileBytes + 1);
       return std::string("#include \"huge.h\"\n");
     },
     1, "huge.h' is too large"},
    // As many of the largest headers as fill the budget, which the script
    // itself then exceeds.
    {"too_much_input",
     [](const path& dir) {
       writeSparseHeader(dir / "large.h", rc::kMaxInputFileBytes);
       return repeat("#include \"large.h\"\n", rc::kMaxInputBytes / rc::kMaxInputFileBytes + 1);
     },
     static_cast<int>(rc::kMaxInputBytes / rc::kMaxInputFileBytes), "the files read are too large together"},
    {"too_many_files",
     [](const path& dir) {
       std::ofstream{dir / "empty.h"};
       return repeat("#include \"empty.h\"\n", rc::kMaxInputFiles);
     },
     // The script itself is the first file read.
     static_cast<int>(rc::kMaxInputFiles), "too many files read"},
    // Both directory entries name the larger image, so the images together
    // are larger than the file: compiled, each entry would copy it again.
    {"icon_images_overlap",
     [](const path& dir) {
       std::string icon = rctest::readText(path(RC_FIXTURE_DIR) / "two_sizes.ico");
       constexpr size_t kDirectoryHeader = 6, kEntrySize = 16;
       icon.replace(kDirectoryHeader, kEntrySize, icon, kDirectoryHeader + kEntrySize, kEntrySize);
       std::ofstream(dir / "overlapping.ico", std::ios::binary) << icon;
       return std::string("1 ICON \"overlapping.ico\"\n");
     },
     1, "overlaps another image"},
};

TEST(CompilerLimits, ScriptsPastALimitEndInAnError) {
  for (const RefusedScript& refused : kRefusedScripts) {
    SCOPED_TRACE(refused.name);
    path script = rctest::scratchFile("limits", std::string(refused.name) + ".rc");
    path output = rctest::scratchFile("limits", std::string(refused.name) + ".cpp");
    std::ofstream(script) << refused.make(script.parent_path());
    std::filesystem::remove(output);
    RunResult result = rctest::runCompiler(script, output);
    EXPECT_EQ(result.status, 1);
    std::string prefix = script.string() + ":" + std::to_string(refused.line) + ": error: ";
    EXPECT_EQ(result.errors.rfind(prefix, 0), 0u) << result.errors.substr(0, 500);
    EXPECT_NE(result.errors.find(refused.message), std::string::npos) << result.errors.substr(0, 500);
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

struct ScriptAtALimit {
  const char* name;
  MakeScript make;
};

const ScriptAtALimit kScriptsAtALimit[] = {
    {"parentheses", [](const path&) { return dialogWithWidth(nestedParentheses(rc::kMaxExpressionNesting)); }},
    {"unary_operators", [](const path&) { return dialogWithWidth(repeat("- ", rc::kMaxExpressionNesting) + "1"); }},
    {"popups", [](const path&) { return nestedPopups(rc::kMaxMenuNesting); }},
    {"macro_chain", [](const path&) { return macroChain(rc::kMaxMacroNesting - 1); }},
    {"conditionals", [](const path&) { return nestedConditionals(rc::kMaxConditionalNesting) + dialogWithWidth("1"); }},
    {"includes", [](const path& dir) { return includeChain(dir, rc::kMaxIncludeNesting); }},
};

TEST(CompilerLimits, ScriptsRightAtALimitCompile) {
  for (const ScriptAtALimit& atLimit : kScriptsAtALimit) {
    SCOPED_TRACE(atLimit.name);
    path script = rctest::scratchFile("at_limit", std::string(atLimit.name) + ".rc");
    path output = rctest::scratchFile("at_limit", std::string(atLimit.name) + ".cpp");
    std::ofstream(script) << atLimit.make(script.parent_path());
    RunResult result = rctest::runCompiler(script, output);
    EXPECT_EQ(result.status, 0) << result.errors.substr(0, 500);
    EXPECT_TRUE(std::filesystem::exists(output));
  }
}

// A 1-bit picture of 32768 x 4000 pixels: 16 MB of bits, and half a
// gigabyte once decoded. Only the headers are written; the bits are a hole.
void writeHugeBitmap(const path& file) {
  constexpr uint32_t kWidth = 32768, kHeight = 4000, kRowBytes = kWidth / 8;
  constexpr uint32_t kBitsOffset = 14 + 40 + 2 * 4;  // file header, info header, two colours
  std::string headers = "BM";
  auto u16 = [&](uint32_t value) { headers += {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; };
  auto u32 = [&](uint32_t value) { u16(value & 0xFFFF), u16(value >> 16); };
  for (uint32_t field : {0u, 0u, kBitsOffset, 40u, kWidth, kHeight}) u32(field);
  u16(1);  // planes
  u16(1);  // bits per pixel
  for (uint32_t field : {0u, 0u, 0u, 0u, 2u, 0u, 0x000000u, 0xFFFFFFu}) u32(field);
  std::ofstream(file, std::ios::binary) << headers;
  ASSERT_EQ(::truncate(file.c_str(), kBitsOffset + kRowBytes * kHeight), 0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(CompilerLimits, RunningOutOfMemoryIsAnErrorNotACrash) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a limit on address space";
  path picture = rctest::scratchFile("memory", "huge.bmp");
  writeHugeBitmap(picture);
  path script = rctest::scratchFile("memory", "huge.rc");
  std::ofstream(script) << "X BITMAP \"huge.bmp\"\n";
  path output = rctest::scratchFile("memory", "huge.cpp");
  // Room for the compiler and the file, not for the decoded picture.
  constexpr int kAddressSpaceKilobytes = 200 * 1024;
  RunResult result = rctest::runCompiler(script, output, "ulimit -v " + std::to_string(kAddressSpaceKilobytes) + "; ");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, script.string() + ": error: out of memory\n");
}

}  // namespace
