// The per-user font cache, on a private fontconfig configuration (one font
// directory holding a copy of the system's sans-serif) and a private cache
// directory: a font is rendered once and read back identical; what would
// change fontconfig's answer or the glyphs is noticed; a damaged or foreign
// cache file is ignored and rewritten; a cache that cannot be written
// leaves fonts working.
#include "gdi/font.h"
#include "gdi/font_cache.h"
#include "gdi/font_cache_format.h"
#include "gdi/font_render.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

using namespace layer;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDialogFace = "MS Sans Serif";
// Long before any test runs, so that every later change gives a new stamp
// even on file systems whose clock ticks in milliseconds.
constexpr time_t kOldTime = 946684800;  // 2000-01-01

// Everything a font is drawn from, to compare a cached font with a rendered one.
struct FontImage {
  std::vector<int> numbers;
  std::vector<uint8_t> coverage;
  friend bool operator==(const FontImage&, const FontImage&) = default;
};

FontImage imageOf(const Font& font) {
  FontImage image;
  image.numbers = {font.height(),
                   font.ascent(),
                   font.underlineOffset(),
                   font.underlineThickness(),
                   font.dialogBaseUnits().cx,
                   font.dialogBaseUnits().cy};
  for (int c = 0; c < 256; ++c) {
    const Glyph& g = font.glyph(static_cast<unsigned char>(c));
    image.numbers.insert(image.numbers.end(), {g.left, g.top, g.width, g.height, g.advance, g.lsbDelta, g.rsbDelta});
    image.coverage.insert(image.coverage.end(), g.coverage.begin(), g.coverage.end());
  }
  return image;
}

void setOld(const fs::path& path) {
  const timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The bytes with one of them changed (the cache file is far longer than
// any offset the tests pick).
std::string flipped(std::string bytes, size_t at, char mask) {
  if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ mask);
  return bytes;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets an environment variable for the test and puts it back afterwards.
class ScopedEnvironment {
 public:
  void set(const char* name, const std::string& value) {
    save(name);
    setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    save(name);
    unsetenv(name);
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  void save(const char* name) {
    if (saved_.count(name)) return;
    const char* old = std::getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

class FontCacheTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    releaseFonts();
    regularFile_ = Font::get(kDialogFace, 8, 96).file();
    boldFile_ = Font::get(kDialogFace, 8, 96, FontWeight::Bold).file();
    releaseFonts();
  }

  void SetUp() override {
    if (regularFile_.empty() || boldFile_.empty()) GTEST_SKIP() << "fontconfig finds no sans-serif here";
    char pattern[] = "/tmp/dlg-font-cache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(fonts());
    fs::copy_file(regularFile_, font());
    writeConfiguration(configuration());
    for (const fs::path& p : {font(), configuration(), fonts(), root_}) setOld(p);
    environment_.set("FONTCONFIG_FILE", configuration());
    environment_.set("XDG_CACHE_HOME", (root_ / "cache").string());
    releaseFonts();
  }

  void TearDown() override {
    releaseFonts();
    if (!root_.empty()) fs::remove_all(root_);
  }

  fs::path fonts() const { return root_ / "fonts"; }
  fs::path font() const { return fonts() / "face.ttf"; }
  fs::path configuration() const { return root_ / "fonts.conf"; }

  // One font directory, fontconfig's own cache kept here too, and a
  // local.conf read when it exists.
  void writeConfiguration(const fs::path& path) const {
    writeText(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n  <dir>" +
                        fonts().string() + "</dir>\n  <cachedir>" + (root_ / "fc-cache").string() +
                        "</cachedir>\n  <include ignore_missing=\"yes\">" + (root_ / "local.conf").string() +
                        "</include>\n</fontconfig>\n");
  }

  // The dialog font as a fresh start of the program would get it.
  const Font& freshFont() {
    releaseFonts();
    return Font::get(kDialogFace, 8, 96);
  }

  // Renders the font into the cache and checks that the next start reads it.
  FontImage warmUp() {
    const FontImage rendered = imageOf(freshFont());
    EXPECT_EQ(Font::get(kDialogFace, 8, 96).origin(), FontOrigin::Rendered);
    EXPECT_EQ(freshFont().origin(), FontOrigin::Cache);
    return rendered;
  }

  static std::string regularFile_;
  static std::string boldFile_;
  fs::path root_;
  ScopedEnvironment environment_;
};

std::string FontCacheTest::regularFile_;
std::string FontCacheTest::boldFile_;

TEST_F(FontCacheTest, RenderedOnceThenReadIdenticalWithoutFontconfig) {
  const Font& first = freshFont();
  ASSERT_EQ(first.origin(), FontOrigin::Rendered);
  EXPECT_EQ(first.file(), font().string());
  const FontImage rendered = imageOf(first);
  EXPECT_TRUE(fs::is_regular_file(fontCachePath()));

  const Font& again = freshFont();
  EXPECT_EQ(again.origin(), FontOrigin::Cache);
  EXPECT_FALSE(fontconfigStarted()) << "a warm start must not read fontconfig's configuration";
  EXPECT_EQ(imageOf(again), rendered);
  EXPECT_EQ(again.file(), font().string());
}

TEST_F(FontCacheTest, EveryFontOfTheProgramIsKept) {
  freshFont();
  Font::get(kDialogFace, 8, 144);
  Font::get(kDialogFace, 8, 96, FontWeight::Bold);
  const FontImage large = imageOf(Font::get(kDialogFace, 8, 144));
  const Font& first = freshFont();
  EXPECT_EQ(first.origin(), FontOrigin::Cache);
  EXPECT_EQ(Font::get(kDialogFace, 8, 96, FontWeight::Bold).origin(), FontOrigin::Cache);
  EXPECT_EQ(imageOf(Font::get(kDialogFace, 8, 144)), large);
  EXPECT_EQ(Font::get(kDialogFace, 10, 96).origin(), FontOrigin::Rendered);
}

TEST_F(FontCacheTest, WhatChangesTheAnswerIsNoticed) {
  struct Case {
    const char* what;
    std::function<void(FontCacheTest&)> change;
    bool fontRemains;
  };
  const Case cases[] = {
      {"the font file replaced by another",
       [](FontCacheTest& t) { fs::copy_file(boldFile_, t.font(), fs::copy_options::overwrite_existing); }, true},
      {"the font file touched",
       [](FontCacheTest& t) { ASSERT_EQ(utimensat(AT_FDCWD, t.font().c_str(), nullptr, 0), 0); }, true},
      {"the font removed", [](FontCacheTest& t) { fs::remove(t.font()); }, false},
      {"a font added", [](FontCacheTest& t) { fs::copy_file(boldFile_, t.fonts() / "more.ttf"); }, true},
      {"the configuration edited",
       [](FontCacheTest& t) { std::ofstream(t.configuration(), std::ios::app) << "<!-- edited -->\n"; }, true},
      {"a configuration file added", [](FontCacheTest& t) { writeText(t.root_ / "local.conf", "<fontconfig/>\n"); },
       true},
      {"another configuration chosen",
       [](FontCacheTest& t) {
         t.writeConfiguration(t.root_ / "other.conf");
         t.environment_.set("FONTCONFIG_FILE", (t.root_ / "other.conf").string());
       },
       true},
      {"another language", [](FontCacheTest& t) { t.environment_.set("FC_LANG", "de"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    warmUp();
    c.change(*this);
    const Font& after = freshFont();
    EXPECT_EQ(after.origin(), FontOrigin::Rendered);
    EXPECT_EQ(after.file().empty(), !c.fontRemains);
    EXPECT_EQ(freshFont().origin(), FontOrigin::Cache) << "the cache was not rewritten";
  }
}

TEST_F(FontCacheTest, DamagedOrForeignFileIsIgnoredAndRewritten) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
  };
  const Case cases[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut in half", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }},
      {"one byte of the glyphs flipped", [](std::string bytes) { return flipped(bytes, bytes.size() - 100, 0x40); }},
      {"one byte of the key flipped", [](std::string bytes) { return flipped(bytes, 40, 0x01); }},
      {"another format", [](std::string bytes) { return flipped(bytes, 8, 0x7F); }},
      {"not a cache file at all", [](std::string bytes) { return std::string(bytes.size(), 'x'); }},
      {"extra bytes at the end", [](std::string bytes) { return bytes + "tail"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const FontImage rendered = warmUp();
    const std::string path = fontCachePath();
    writeText(path, c.damage(readText(path)));
    const Font& after = freshFont();
    EXPECT_EQ(after.origin(), FontOrigin::Rendered);
    EXPECT_EQ(imageOf(after), rendered);
    const Font& rewritten = freshFont();
    EXPECT_EQ(rewritten.origin(), FontOrigin::Cache) << "the damaged file was not rewritten";
    EXPECT_EQ(imageOf(rewritten), rendered);
  }
}

TEST_F(FontCacheTest, ReplacedWholeWithNothingLeftBeside) {
  warmUp();
  Font::get(kDialogFace, 9, 96);
  Font::get(kDialogFace, 10, 96);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(fontCachePath()).parent_path()))
    names.push_back(entry.path().filename());
  ASSERT_EQ(names.size(), 1u) << "a temporary file was left beside the cache";
  EXPECT_EQ(names[0], fs::path(fontCachePath()).filename());
  struct stat info {};
  ASSERT_EQ(stat(fs::path(fontCachePath()).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FontCacheTest, CacheThatCannotBeWrittenCostsOnlyTheSpeed) {
  const FontImage expected = imageOf(freshFont());
  writeText(root_ / "not-a-directory", "");
  environment_.set("XDG_CACHE_HOME", (root_ / "not-a-directory").string());
  for (int start = 0; start < 2; ++start) {
    const Font& font = freshFont();
    EXPECT_EQ(font.origin(), FontOrigin::Rendered);
    EXPECT_EQ(imageOf(font), expected);
  }
}

// The cache file with every font record changed by `change`, under the
// same key and a correct hash: only the numbers inside can give it away.
std::string withRecordsChanged(const std::string& file, const std::function<void(FontData&)>& change) {
  FontCacheKey key;
  std::vector<std::pair<FontRequest, std::string_view>> records;
  EXPECT_TRUE(parseCacheFile(file, key, records));
  std::vector<std::string> changed;
  for (const auto& [request, record] : records) {
    FontData data;
    EXPECT_TRUE(readFontRecord(record, data));
    change(data);
    changed.push_back(writeFontRecord(request, data));
  }
  return writeCacheFile(key, {changed.begin(), changed.end()});
}

TEST_F(FontCacheTest, AbsurdNumbersUnderACorrectHashAreIgnoredLikeDamage) {
  struct Case {
    const char* what;
    std::function<void(FontData&)> change;
  };
  const Case cases[] = {
      {"base units 0",
       [](FontData& d) {
         d.metrics.baseUnits = {0, 0};
       }},
      {"base width 0", [](FontData& d) { d.metrics.baseUnits.cx = 0; }},
      {"base units 100000",
       [](FontData& d) {
         d.metrics.baseUnits = {100000, 100000};
       }},
      {"base units INT_MAX",
       [](FontData& d) {
         d.metrics.baseUnits = {INT_MAX, INT_MAX};
       }},
      {"base units negative",
       [](FontData& d) {
         d.metrics.baseUnits = {-6, -13};
       }},
      {"cell height 0", [](FontData& d) { d.metrics.height = 0; }},
      {"cell height INT_MAX", [](FontData& d) { d.metrics.height = INT_MAX; }},
      {"ascent negative", [](FontData& d) { d.metrics.ascent = INT_MIN; }},
      {"underline far below", [](FontData& d) { d.metrics.underlineOffset = 100000; }},
      {"an advance of INT_MAX", [](FontData& d) { d.glyphs['A'].advance = INT_MAX; }},
      {"a negative advance", [](FontData& d) { d.glyphs['A'].advance = INT_MIN; }},
      {"a glyph far to the left", [](FontData& d) { d.glyphs['A'].left = INT_MIN; }},
      {"a glyph far above", [](FontData& d) { d.glyphs['A'].top = INT_MAX; }},
      {"a bearing shift of INT_MAX", [](FontData& d) { d.glyphs['A'].rsbDelta = INT_MAX; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const FontImage rendered = warmUp();
    const std::string path = fontCachePath();
    writeText(path, withRecordsChanged(readText(path), c.change));
    const Font& after = freshFont();
    EXPECT_EQ(after.origin(), FontOrigin::Rendered);
    EXPECT_EQ(imageOf(after), rendered);
    const Font& rewritten = freshFont();
    EXPECT_EQ(rewritten.origin(), FontOrigin::Cache) << "the absurd record was not replaced";
    EXPECT_EQ(imageOf(rewritten), rendered);
  }
}

TEST_F(FontCacheTest, UnchangedFileWithinLimitsIsTakenAsItIs) {
  // The checks must pass what the renderer really makes, at every size the
  // programs use: a font of its own rendered, stored and read back.
  for (int dpi : {72, 96, 120, 144, 192, 288}) {
    SCOPED_TRACE(dpi);
    releaseFonts();
    const FontImage rendered = imageOf(Font::get(kDialogFace, 8, dpi));
    releaseFonts();
    const Font& cached = Font::get(kDialogFace, 8, dpi);
    EXPECT_EQ(cached.origin(), FontOrigin::Cache);
    EXPECT_EQ(imageOf(cached), rendered);
  }
}

TEST_F(FontCacheTest, FileCutOrOverwrittenWhileInUseLeavesTheGlyphsAsRead) {
  const FontImage rendered = warmUp();
  const Font& font = freshFont();
  ASSERT_EQ(font.origin(), FontOrigin::Cache);
  const std::string path = fontCachePath();
  const std::string bytes = readText(path);
  // In place, as another process with the file open would do it.
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_EQ(imageOf(font), rendered) << "after the file was cut";
  {
    std::fstream same(path, std::ios::in | std::ios::out | std::ios::binary);
    same << std::string(bytes.size(), 'x');
  }
  EXPECT_EQ(imageOf(font), rendered) << "after the file was overwritten";
}

TEST_F(FontCacheTest, FifoAtTheNameIsPassedOverWithoutWaiting) {
  fs::create_directories(fs::path(fontCachePath()).parent_path());
  ASSERT_EQ(mkfifo(fontCachePath().c_str(), 0600), 0);
  // Opening a FIFO for reading waits for a writer unless told not to; the
  // alarm ends a test that would wait for ever.
  alarm(60);
  const FontImage expected = imageOf(freshFont());
  EXPECT_EQ(Font::get(kDialogFace, 8, 96).origin(), FontOrigin::Rendered);
  alarm(0);
  EXPECT_TRUE(fs::is_regular_file(fontCachePath())) << "the FIFO was not replaced by the cache";
  const Font& again = freshFont();
  EXPECT_EQ(again.origin(), FontOrigin::Cache);
  EXPECT_EQ(imageOf(again), expected);
}

TEST_F(FontCacheTest, LocaleSwitchesThatLeaveTheLanguageStayWarm) {
  struct Step {
    const char* variable;
    const char* value;  // null: unset
    FontOrigin expected;
  };
  // Each step changes one variable and starts afresh; the locale variables
  // begin unset.
  const Step steps[] = {
      {"LANG", "C", FontOrigin::Rendered},
      {"LANG", "C.UTF-8", FontOrigin::Cache},
      {"LANG", "C", FontOrigin::Cache},
      {"LANG", "POSIX", FontOrigin::Cache},
      {"LANG", nullptr, FontOrigin::Cache},
      {"LC_ALL", "C.utf8", FontOrigin::Cache},
      {"LANG", "de_DE.UTF-8", FontOrigin::Cache},  // LC_ALL still decides
      {"LC_ALL", "", FontOrigin::Rendered},        // empty counts as unset: now German
      {"LANG", "de_DE.ISO-8859-1", FontOrigin::Cache},
      {"LC_CTYPE", "ja_JP.UTF-8", FontOrigin::Rendered},
      {"LC_CTYPE", "ja_JP.eucJP", FontOrigin::Cache},
      {"FC_LANG", "ja", FontOrigin::Rendered},
      {"LC_CTYPE", "C", FontOrigin::Cache},  // FC_LANG decides
  };
  for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "FC_LANG"}) environment_.unset(name);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.variable) + "=" + (step.value ? step.value : "(unset)"));
    if (step.value)
      environment_.set(step.variable, step.value);
    else
      environment_.unset(step.variable);
    EXPECT_EQ(freshFont().origin(), step.expected);
  }
}

TEST_F(FontCacheTest, FilesOfOtherRenderersArePruned) {
  const fs::path directory = fs::path(fontCachePath()).parent_path();
  fs::create_directories(directory);
  const time_t now = time(nullptr);
  auto plant = [&](const std::string& name, time_t age) {
    writeText(directory / name, "old cache");
    const timespec times[2] = {{now - age, 0}, {now - age, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (directory / name).c_str(), times, 0), 0);
  };
  constexpr time_t kDay = 24 * 60 * 60;
  plant("fonts-unused-for-a-year", 365 * kDay);
  plant("fonts-0123456789abcdef.Ab12Cd", kDay);  // a dead writer's temporary
  for (int i = 1; i <= 5; ++i) plant("fonts-recent-" + std::to_string(i), i * 60);
  plant("not-ours", 365 * kDay);
  freshFont();
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
  const std::set<std::string> expected = {fs::path(fontCachePath()).filename(), "fonts-recent-1", "fonts-recent-2",
                                          "fonts-recent-3", "not-ours"};
  EXPECT_EQ(names, expected);
}

}  // namespace
