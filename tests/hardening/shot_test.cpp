// Screenshots are written only as regular files: beside the final name and
// renamed into place, so a link at that name is replaced rather than
// followed; a FIFO, a device or a directory there is refused at once.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "hardening_fixture.h"

namespace hardening_test {
namespace {

namespace fs = std::filesystem;
using ShotTest = HardeningTest;

constexpr const char* kPngSignature = "\x89PNG";
constexpr const char* kKeptText = "must stay as it is";

bool isPng(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  char head[4] = {};
  file.read(head, sizeof head);
  return file.gcount() == sizeof head && std::string(head, sizeof head) == kPngSignature;
}

std::string contentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct ShotCase {
  const char* name;
  // Makes what lies at `target` beforehand (`other` is a second name beside it); returns the path to shoot to.
  std::function<fs::path(const fs::path& target, const fs::path& other)> prepare;
  bool saved;
  const char* otherAfter;  // what `other` holds afterwards; null: it must not exist
  const char* refusedAs;   // when not saved: what dlgctl's error line says lies at the path
};

TEST_F(ShotTest, OnlyRegularFilesAreWrittenAndLinksAreReplacedNotFollowed) {
  const ShotCase cases[] = {
      {"new name", [](const fs::path& t, const fs::path&) { return t; }, true, nullptr, nullptr},
      {"existing file",
       [](const fs::path& t, const fs::path&) {
         std::ofstream(t) << "old";
         return t;
       },
       true, nullptr, nullptr},
      {"link to a file",
       [](const fs::path& t, const fs::path& o) {
         std::ofstream(o) << kKeptText;
         fs::create_symlink(o, t);
         return t;
       },
       true, kKeptText, nullptr},
      {"dangling link",
       [](const fs::path& t, const fs::path& o) {
         fs::create_symlink(o, t);
         return t;
       },
       true, nullptr, nullptr},
      {"FIFO",
       [](const fs::path& t, const fs::path&) {
         mkfifo(t.c_str(), 0600);
         return t;
       },
       false, nullptr, "a FIFO"},
      {"directory",
       [](const fs::path& t, const fs::path&) {
         fs::create_directory(t);
         return t;
       },
       false, nullptr, "a directory"},
      {"device", [](const fs::path&, const fs::path&) { return fs::path("/dev/null"); }, false, nullptr, "a device"},
  };
  const pid_t calculator = startCalculator();
  char pattern[] = "/tmp/dlgshots-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  for (const ShotCase& c : cases) {
    const fs::path target = folder / "shot.png";
    const fs::path other = folder / "other";
    const fs::path path = c.prepare(target, other);
    const auto typeBefore = fs::symlink_status(path).type();
    const DlgctlRun run = dlgctl({"-t", "2", "shot", kCalculator, path.string()});
    EXPECT_FALSE(run.hung) << c.name;
    EXPECT_EQ(run.status, c.saved ? 0 : 1) << c.name << ": " << run.err;
    if (c.saved) {
      EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular) << c.name;
      EXPECT_TRUE(isPng(path)) << c.name;
    } else {
      EXPECT_EQ(fs::symlink_status(path).type(), typeBefore) << c.name << ": what was there was touched";
      // The one line names the file and why the program refused it.
      EXPECT_EQ(run.err, "dlgctl: could not save \"" + std::string(kCalculator) + "\" to " + path.string() + ": " +
                             path.string() + " is " + c.refusedAs + ", not a regular file\n")
          << c.name;
    }
    if (c.otherAfter != nullptr) {
      EXPECT_TRUE(contentOf(other) == c.otherAfter) << c.name << ": the link was followed";
    } else {
      EXPECT_FALSE(fs::exists(other)) << c.name << ": the link was followed";
    }
    // Nothing is left beside the final name.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path() != other ? 1 : 0;
    EXPECT_LE(entries, 1) << c.name;
    fs::remove_all(target);
    fs::remove_all(other);
    expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace hardening_test
