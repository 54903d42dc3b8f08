// Kernel services: wsprintfA, the lstr helpers, MulDiv, LoadLibraryA on the
// c: drive (case-insensitive, never leaving the drive) and CreateProcessA's
// refusals.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core_fixture.h"

#ifndef TINY_LIBRARY_PATH
#error "TINY_LIBRARY_PATH names the test library"
#endif

namespace core_test {
namespace {

struct HexCase {
  DWORD value;
  const char* text;
};

TEST(WsprintfTest, UpperCaseHexWithoutLeadingZeros) {
  const HexCase cases[] = {{0, "0"}, {26, "1A"}, {0xFFFFFFFF, "FFFFFFFF"}, {0x10, "10"}, {0xABCDEF01, "ABCDEF01"}};
  for (const HexCase& c : cases) {
    char buffer[32];
    EXPECT_EQ(wsprintfA(buffer, "%X", c.value), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
  }
}

struct FormatCase {
  const char* format;
  int value;
  const char* text;
};

TEST(WsprintfTest, FlagsWidthAndPrecision) {
  const FormatCase cases[] = {
      {"%d", -42, "-42"}, {"%5d", 42, "   42"}, {"%-5d|", 42, "42   |"},       {"%05d", -42, "-0042"},
      {"%.3u", 7, "007"}, {"%#x", 255, "0xff"}, {"%08lX", 0xBEEF, "0000BEEF"}, {"%c%%", 'A', "A%"},
      {"%i", 0, "0"},
  };
  for (const FormatCase& c : cases) {
    char buffer[64];
    wsprintfA(buffer, c.format, c.value);
    EXPECT_STREQ(buffer, c.text) << c.format;
  }
  char buffer[64];
  wsprintfA(buffer, "[%s|%.2s|%4s]", "abc", "xyz", "q");
  EXPECT_STREQ(buffer, "[abc|xy|   q]");
}

TEST(WsprintfTest, OutputStopsAt1024BytesWithTheTerminator) {
  std::string longText(3000, 'x');
  std::string buffer(4096, '\x7F');
  int count = wsprintfA(buffer.data(), "%s%s", longText.c_str(), longText.c_str());
  EXPECT_EQ(count, 1023);
  EXPECT_EQ(buffer[1023], '\0');
  EXPECT_EQ(buffer[1024], '\x7F');  // nothing written beyond the limit
}

struct CompareCase {
  const char* a;
  const char* b;
  int sign;
};

TEST(StringsTest, CompareIgnoringCaseFoldsWindows1252) {
  const CompareCase cases[] = {{"binary", "BINARY", 0}, {"#32770", "#32770", 0}, {"\xE8", "\xC8", 0},
                               {"\x9A", "\x8A", 0},     {"abc", "abd", -1},      {"b", "A", 1},
                               {"", "a", -1},           {nullptr, "a", -1}};
  for (const CompareCase& c : cases) {
    int result = lstrcmpiA(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.a ? c.a : "null") << " / " << c.b;
  }
  EXPECT_NE(lstrcmpA("binary", "BINARY"), 0);
  char small[4];
  EXPECT_STREQ(lstrcpynA(small, "abcdef", sizeof small), "abc");
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(MulDiv(8, 96, 72), 11);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "core-drive-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    drive_ = pattern;
    std::filesystem::create_directories(drive_ + "/Windows");
    std::filesystem::copy_file(TINY_LIBRARY_PATH, drive_ + "/Windows/Kelvane.DLL");
    // A library outside the drive that '..' would reach.
    std::filesystem::copy_file(TINY_LIBRARY_PATH,
                               drive_ + "/../" + std::filesystem::path(drive_).filename().string() + "-outside.dll");
    setenv("DLG_DRIVE_C", drive_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(drive_ + "/../" + std::filesystem::path(drive_).filename().string() + "-outside.dll",
                            ignored);
    std::filesystem::remove_all(drive_, ignored);
  }
  std::string drive_;
};

using AddProc = int (*)(unsigned*, unsigned*, unsigned*);

TEST_F(ModuleTest, DrivePathsMatchWithoutRegardToCase) {
  HMODULE module = LoadLibraryA("c:\\windows\\kelvane.dll");
  ASSERT_NE(module, nullptr);
  auto add = reinterpret_cast<AddProc>(reinterpret_cast<void*>(GetProcAddress(module, "AddProcedure")));
  ASSERT_NE(add, nullptr);
  unsigned a = 0xFF, b = 1, flags = 7;
  EXPECT_EQ(add(&a, &b, &flags), 1);
  EXPECT_EQ(a, 0x100u);
  EXPECT_EQ(GetProcAddress(module, "NoSuchProcedure"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA("C:/WINDOWS/KELVANE.dll"), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
}

// The calculator asks for its procedures even when the library failed to
// load; a null module must find nothing, not whatever else the process has.
TEST_F(ModuleTest, ANullModuleHasNoProcedures) {
  EXPECT_EQ(GetProcAddress(nullptr, "malloc"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetProcAddress(LoadLibraryA("c:\\windows\\missing.dll"), "AddProcedure"), nullptr);
}

TEST_F(ModuleTest, PathsLeavingTheDriveOrMissingAreRefused) {
  std::string outside = std::filesystem::path(drive_).filename().string() + "-outside.dll";
  const std::string refused[] = {"c:\\..\\" + outside, "c:\\windows\\..\\..\\" + outside, "c:\\windows\\missing.dll",
                                 "d:\\windows\\kelvane.dll", "/tmp/" + outside};
  for (const std::string& path : refused) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr) << path;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << path;
  }
}

TEST_F(ModuleTest, BuiltInModulesAnswerFromTheirTable) {
  HMODULE module = LoadLibraryA("COMCTL32.DLL");
  if (module == nullptr) GTEST_SKIP() << "the common controls are not in this build";
  EXPECT_NE(GetProcAddress(module, "InitCommonControls"), nullptr);
}

TEST(ProcessTest, MissingProgramsAndShortRecordsAreRefused) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  char missing[] = "Quorvex.exe";
  EXPECT_FALSE(CreateProcessA(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(info.dwProcessId, 0u);
  startup.cb = 20;
  char shell[] = "sh -c true";
  EXPECT_FALSE(CreateProcessA(nullptr, shell, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
}

TEST(ProcessTest, ProgramsAlongThePathStartDetached) {
  std::string marker = (std::filesystem::temp_directory_path() / ("core-started-" + std::to_string(getpid()))).string();
  std::filesystem::remove(marker);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::string line = "TOUCH.EXE " + marker;
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_NE(info.dwProcessId, 0u);
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) Sleep(10);
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::filesystem::remove(marker);
}

}  // namespace
}  // namespace core_test
