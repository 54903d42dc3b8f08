// The font cache file is only ever a help: whatever stands at its name (a
// FIFO, a file cut or overwritten while a program runs, a record with a
// correct hash and absurd numbers) the programs start, draw the very pixels
// they draw without a cache, and answer. Both programs share one file, so
// the second to start reads what the first wrote.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gdi/font_cache.h"
#include "gdi/font_cache_format.h"
#include "hardening_fixture.h"

namespace hardening_test {
namespace {

namespace fs = std::filesystem;

// Shots taken over a little more than a caret's blink, so both of its
// phases are among them.
constexpr int kShots = 8;
constexpr int kShotSpacingMs = 100;
constexpr const char* kTypedValue = "CAFE";

std::string contentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeContent(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CacheFileTest : public HardeningTest {
 protected:
  void SetUp() override {
    HardeningTest::SetUp();
    char pattern[] = "/tmp/dlg-cache-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    cacheHome_ = pattern;
    // The programs inherit it: this case's cache is its own.
    const char* old = std::getenv("XDG_CACHE_HOME");
    if (old != nullptr) savedCacheHome_ = old;
    setenv("XDG_CACHE_HOME", cacheHome_.c_str(), 1);
  }
  void TearDown() override {
    HardeningTest::TearDown();
    setenv("XDG_CACHE_HOME", savedCacheHome_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(cacheHome_, ignored);
  }

  fs::path cacheDirectory() const { return fs::path(cacheHome_) / "dlgtools"; }
  // The name is the same in this process as in the programs: it depends on
  // the renderer, which all of them are built with.
  fs::path cacheFile() const { return layer::fontCachePath(); }

  // The distinct pictures of the calculator over a blink of its caret.
  std::set<std::string> shotsOfCalculator() {
    std::set<std::string> shots;
    const fs::path file = fs::path(cacheHome_) / "shot.png";
    for (int i = 0; i < kShots; ++i) {
      const DlgctlRun run = dlgctl({"shot", kCalculator, file.string()});
      EXPECT_EQ(run.status, 0) << run.err;
      shots.insert(contentOf(file));
      poll(nullptr, 0, kShotSpacingMs);
    }
    return shots;
  }

  // Starts the calculator, types a value (text drawn after the start, from
  // the fonts as read), and returns its pictures; it stays running.
  std::set<std::string> startAndShoot(pid_t& calculator, const std::function<void()>& whileRunning = {}) {
    calculator = startCalculator();
    if (whileRunning) whileRunning();
    const DlgctlRun typed = dlgctl({"set", kCalculator, std::to_string(IDC_EAX), kTypedValue});
    EXPECT_EQ(typed.status, 0) << typed.err;
    return shotsOfCalculator();
  }

  void endCalculator(pid_t calculator) {
    expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
    const DlgctlRun closed = dlgctl({"close", kCalculator});
    EXPECT_EQ(closed.status, 0) << closed.err;
    int status = 0;
    EXPECT_TRUE(waitForExit(calculator, kDlgctlWatchdogMs, status));
  }

  // The pictures of a start without any cache file; afterwards the file
  // that start wrote is there.
  std::set<std::string> referenceShots() {
    pid_t calculator = 0;
    const std::set<std::string> shots = startAndShoot(calculator);
    endCalculator(calculator);
    EXPECT_TRUE(fs::is_regular_file(cacheFile()));
    return shots;
  }

  void expectSamePixels(const std::set<std::string>& reference, const std::set<std::string>& shots) {
    for (const std::string& shot : shots) EXPECT_EQ(reference.count(shot), 1u) << "a picture unlike the reference";
  }

  std::string cacheHome_;
  std::string savedCacheHome_;
};

// The cache file with every font's numbers changed by `change`, under the
// same key and a correct hash.
std::string withRecordsChanged(const std::string& file, const std::function<void(layer::FontData&)>& change) {
  layer::FontCacheKey key;
  std::vector<std::pair<layer::FontRequest, std::string_view>> records;
  EXPECT_TRUE(layer::parseCacheFile(file, key, records));
  std::vector<std::string> changed;
  for (const auto& [request, record] : records) {
    layer::FontData data;
    EXPECT_TRUE(layer::readFontRecord(record, data));
    change(data);
    changed.push_back(layer::writeFontRecord(request, data));
  }
  return layer::writeCacheFile(key, {changed.begin(), changed.end()});
}

TEST_F(CacheFileTest, WhateverStandsAtTheNameTheProgramDrawsAsWithoutACache) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> plant;
  };
  const Case cases[] = {
      {"a FIFO",
       [](const fs::path& file) {
         fs::remove(file);
         ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
       }},
      {"base units 0",
       [](const fs::path& file) {
         writeContent(file, withRecordsChanged(contentOf(file), [](layer::FontData& d) {
                        d.metrics.baseUnits = {0, 0};
                      }));
       }},
      {"base units 100000",
       [](const fs::path& file) {
         writeContent(file, withRecordsChanged(contentOf(file), [](layer::FontData& d) {
                        d.metrics.baseUnits = {100000, 100000};
                      }));
       }},
      {"base units INT_MAX",
       [](const fs::path& file) {
         writeContent(file, withRecordsChanged(contentOf(file), [](layer::FontData& d) {
                        d.metrics.baseUnits = {INT_MAX, INT_MAX};
                      }));
       }},
      {"an advance of INT_MAX",
       [](const fs::path& file) {
         writeContent(file, withRecordsChanged(contentOf(file), [](layer::FontData& d) {
                        for (layer::Glyph& g : d.glyphs) g.advance = INT_MAX;
                      }));
       }},
  };
  const std::set<std::string> reference = referenceShots();
  const std::string good = contentOf(cacheFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(cacheFile());
    writeContent(cacheFile(), good);
    c.plant(cacheFile());
    pid_t calculator = 0;
    expectSamePixels(reference, startAndShoot(calculator));
    endCalculator(calculator);
  }
}

TEST_F(CacheFileTest, FileCutAndOverwrittenWhileRunningChangesNoPixel) {
  const std::set<std::string> reference = referenceShots();
  const std::string good = contentOf(cacheFile());
  pid_t calculator = 0;
  const std::set<std::string> shots = startAndShoot(calculator, [&] {
    // In place, as another process holding the file open would.
    ASSERT_EQ(truncate(cacheFile().c_str(), 4096), 0);
    ASSERT_EQ(truncate(cacheFile().c_str(), 0), 0);
    std::fstream same(cacheFile(), std::ios::in | std::ios::out | std::ios::binary);
    same << std::string(good.size(), 'x');
  });
  expectSamePixels(reference, shots);
  endCalculator(calculator);
}

TEST_F(CacheFileTest, BothProgramsShareOneFile) {
  referenceShots();  // the calculator writes the file
  const pid_t viewer = startViewer();
  expectAliveAndAnswering(viewer, kViewer, IDC_ARRIVED);
  struct stat first {};
  ASSERT_EQ(stat(cacheFile().c_str(), &first), 0);
  // A start that had to render would replace the file (a new inode); warm
  // starts of either program leave it as it is.
  for (const bool calculator : {true, false, true}) {
    SCOPED_TRACE(calculator ? "tarvok" : "pellix");
    const pid_t pid = calculator ? startCalculator() : startViewer();
    expectAliveAndAnswering(pid, calculator ? kCalculator : kViewer, calculator ? IDC_EAX : IDC_ARRIVED);
    struct stat now {};
    ASSERT_EQ(stat(cacheFile().c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, first.st_ino) << "the file was written again: that start was cold";
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cacheDirectory())) names.push_back(entry.path().filename());
  EXPECT_EQ(names.size(), 1u) << "one cache file for both programs";
}

// The libraries a start from a warm cache must not load: fonts come from
// the file, and the icon's PNG image is decoded with libpng opened and
// closed again.
std::vector<std::string> librariesMappedBy(pid_t pid) {
  static const char* const kLibraries[] = {"libfreetype", "libfontconfig", "libpng", "libz.", "libexpat"};
  std::vector<std::string> mapped;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  for (const char* library : kLibraries) {
    if (text.find(std::string("/") + library) != std::string::npos) mapped.push_back(library);
  }
  return mapped;
}

TEST_F(CacheFileTest, AWarmStartLoadsNeitherTheFontLibrariesNorLibpng) {
  const pid_t cold = startCalculator();
  expectAliveAndAnswering(cold, kCalculator, IDC_EAX);
  const std::vector<std::string> coldLibraries = librariesMappedBy(cold);
  // Seen here, so the look below can see them too.
  EXPECT_NE(std::find(coldLibraries.begin(), coldLibraries.end(), "libfreetype"), coldLibraries.end());
  EXPECT_NE(std::find(coldLibraries.begin(), coldLibraries.end(), "libfontconfig"), coldLibraries.end());
  endCalculator(cold);
  ASSERT_TRUE(fs::is_regular_file(cacheFile()));

  for (const bool calculator : {true, false}) {
    SCOPED_TRACE(calculator ? "tarvok" : "pellix");
    const pid_t pid = calculator ? startCalculator() : startViewer();
    expectAliveAndAnswering(pid, calculator ? kCalculator : kViewer, calculator ? IDC_EAX : IDC_ARRIVED);
    EXPECT_EQ(librariesMappedBy(pid), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace hardening_test
