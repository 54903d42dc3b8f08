// The desktop directory changed under running programs: renamed and
// replaced by another, or removed. A program keeps to the directory it
// checked when it joined, and never writes into one it did not check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "peer_commands.h"

namespace {

using namespace desktop_test;
namespace fs = std::filesystem;

constexpr const char* kPeerCaption = "Swap peer";

// Every file under `directory`, at any depth.
int countFiles(const std::string& directory) {
  int count = 0;
  std::error_code error;
  for (const auto& item : fs::recursive_directory_iterator(directory, error)) {
    if (!item.is_directory()) ++count;
  }
  return count;
}

class DesktopSwapTest : public harness::EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    moved_ = desktopPath() + ".moved";
    deskTest_ = RegisterWindowMessageA("desk_test");
    start("desktop_peer", {}, {std::string("DESK_PEER_CAPTION=") + kPeerCaption});
    ASSERT_TRUE(client.waitForWindow(kPeerCaption, &peerWindow_)) << client.lastError();
    // A first exchange, so this process is connected to the peer before the
    // directory changes under both.
    ASSERT_EQ(SendMessageA(peerWindow_, deskTest_, kEcho, 1), 2);
  }
  void TearDown() override {
    EndToEndTest::TearDown();
    std::error_code ignored;
    fs::remove_all(moved_, ignored);
  }

  std::string moved_;
  UINT deskTest_ = 0;
  HWND peerWindow_ = nullptr;
};

TEST_F(DesktopSwapTest, ProgramKeepsWritingIntoTheDirectoryItChecked) {
  ASSERT_EQ(rename(desktopPath().c_str(), moved_.c_str()), 0);
  // The replacement has what an empty desktop has, ready to take entries.
  ASSERT_EQ(mkdir(desktopPath().c_str(), 0700), 0);
  ASSERT_EQ(mkdir((desktopPath() + "/slots").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((desktopPath() + "/windows").c_str(), 0700), 0);

  // A new caption makes the peer write its window's entry anew.
  constexpr const char* kNewCaption = "Swap peer renamed";
  EXPECT_EQ(SendMessageA(peerWindow_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kNewCaption)), TRUE);
  EXPECT_EQ(countFiles(desktopPath()), 0) << "the peer wrote into the replacement";
  EXPECT_EQ(FindWindowA(nullptr, kNewCaption), peerWindow_) << "the entry did not reach the checked directory";
  EXPECT_EQ(SendMessageA(peerWindow_, deskTest_, kEcho, 5), 6);
}

}  // namespace
