// A process that only looks at the desktop's windows: it sees the test peer
// without joining, and leaves no trace: no slot, no endpoint, no file, and
// it never waits for the writers' lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/desktop_dir.h"
#include "desktop/desktop_table.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"
#include "harness.h"

namespace {

using layer::desktop::listTopLevelWithoutJoining;
using layer::desktop::TopLevelEntry;
namespace fs = std::filesystem;

constexpr const char* kPeerCaption = "Looked-at peer";
constexpr const char* kPeerDialogCaption = "Looked-at peer dialog";  // the peer's second window, made last
constexpr int kStartWaitMs = 5000;
constexpr int kPollMs = 10;
constexpr unsigned kLookLimitSeconds = 5;

// What the desktop directory holds: each name with its size and change time.
std::map<std::string, std::string> snapshotOf(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::directory_iterator(directory)) {
    struct stat info {};
    lstat(item.path().c_str(), &info);
    files[item.path().filename().string()] = std::to_string(info.st_size) + "@" + std::to_string(info.st_mtim.tv_sec) +
                                             "." + std::to_string(info.st_mtim.tv_nsec);
  }
  return files;
}

// This process never joins in these cases: it only looks.
class DesktopLookTest : public harness::EndToEndTest {
 protected:
  bool waitForPeer(std::vector<TopLevelEntry>& entries) {
    std::string error;
    for (int waited = 0; waited < kStartWaitMs; waited += kPollMs) {
      if (listTopLevelWithoutJoining(entries, error)) {
        for (const auto& entry : entries) {
          if (entry.caption == kPeerDialogCaption) return true;
        }
      }
      usleep(kPollMs * 1000);
    }
    return false;
  }
};

TEST_F(DesktopLookTest, LookingSeesThePeerAndClaimsNothing) {
  const pid_t peer = start("desktop_peer", {}, {std::string("DESK_PEER_CAPTION=") + kPeerCaption});
  std::vector<TopLevelEntry> entries;
  ASSERT_TRUE(waitForPeer(entries));
  int fromPeer = 0;
  for (const auto& entry : entries) fromPeer += entry.pid == peer ? 1 : 0;
  EXPECT_EQ(fromPeer, 2) << "the peer's window and its dialog";

  // Whoever holds the writers' lock does not keep a looker waiting.
  const std::string table = desktopPath() + "/" + layer::desktop::kDesktopTableName;
  const int writer = open(table.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  ASSERT_EQ(fcntl(writer, F_OFD_SETLK, &lock), 0);
  const auto before = snapshotOf(desktopPath());
  // In a process of its own, which a looker that did wait for the lock
  // would not survive: the alarm ends it.
  const pid_t looker = fork();
  if (looker == 0) {
    alarm(kLookLimitSeconds);
    std::vector<TopLevelEntry> seen;
    std::string ignored;
    _exit(listTopLevelWithoutJoining(seen, ignored) ? static_cast<int>(seen.size()) : 100);
  }
  int status = 0;
  ASSERT_EQ(waitpid(looker, &status, 0), looker);
  EXPECT_TRUE(WIFEXITED(status)) << "the looker waited for the writers' lock";
  EXPECT_EQ(WEXITSTATUS(status), 2) << "windows seen";
  EXPECT_EQ(snapshotOf(desktopPath()), before) << "looking changed the desktop directory";
  close(writer);

  // Nor was a slot taken: the peer's is the only one held.
  std::string error;
  layer::desktop::DesktopDirectory view;
  ASSERT_TRUE(view.openForLooking(desktopPath(), error)) << error;
  layer::desktop::DesktopTable mapped;
  ASSERT_TRUE(mapped.map(view.desktopTableFd(), layer::desktop::TableAccess::ReadOnly, "table", error)) << error;
  int held = 0;
  for (int slot = layer::desktop::kFirstSlot; slot <= layer::desktop::kLastSlot; ++slot) {
    held += layer::desktop::slotHolder(mapped, slot) != 0 ? 1 : 0;
  }
  EXPECT_EQ(held, 1);
}

TEST_F(DesktopLookTest, NoDesktopOrARefusedOneIsSaidInOneLine) {
  const std::string missing = desktopPath() + "/missing";
  const std::string link = desktopPath() + "/link";
  ASSERT_EQ(symlink(desktopPath().c_str(), link.c_str()), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {missing, "there is no desktop at " + missing},
      {link + "/", link + " is a symbolic link; it must be a directory"},
  };
  for (const Case& c : cases) {
    setenv("DLG_DESKTOP", c.path.c_str(), 1);
    std::vector<TopLevelEntry> entries;
    std::string error;
    EXPECT_FALSE(listTopLevelWithoutJoining(entries, error)) << c.path;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(entries.empty());
  }
  EXPECT_FALSE(fs::exists(missing)) << "looking created the desktop";

  setenv("DLG_DESKTOP", desktopPath().c_str(), 1);
  std::vector<TopLevelEntry> entries;
  std::string error;
  EXPECT_TRUE(listTopLevelWithoutJoining(entries, error)) << error;
  EXPECT_TRUE(entries.empty());
}

}  // namespace
