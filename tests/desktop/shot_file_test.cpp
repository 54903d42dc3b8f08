// Writing a picture only as a regular file: what fails leaves nothing behind.
#include "desktop/shot_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_desktop.h"

namespace layer::desktop {
namespace {

namespace fs = std::filesystem;

std::string firstWordOf(const fs::path& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

int entriesIn(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(ShotFileTest, AFailedWriteLeavesNothingAndKeepsWhatWasThere) {
  desktop_test::TempDesktop folder;
  const fs::path target = fs::path(folder.path()) / "shot.png";
  std::ofstream(target) << "old";
  std::string problem;
  // The writer leaves half a file and fails, as a full disk would.
  auto failing = [](const std::string& draft) {
    std::ofstream(draft) << "half";
    return false;
  };
  EXPECT_FALSE(writeRegularFileAt(target, failing, problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(entriesIn(folder.path()), 1);
  EXPECT_EQ(firstWordOf(target), "old");
}

TEST(ShotFileTest, ADraftThatIsWrittenReplacesTheFile) {
  desktop_test::TempDesktop folder;
  const fs::path target = fs::path(folder.path()) / "shot.png";
  std::ofstream(target) << "old";
  std::string problem;
  EXPECT_TRUE(writeRegularFileAt(
      target, [](const std::string& draft) { return static_cast<bool>(std::ofstream(draft) << "new"); }, problem))
      << problem;
  EXPECT_EQ(entriesIn(folder.path()), 1);
  EXPECT_EQ(firstWordOf(target), "new");
}

TEST(ShotFileTest, AMissingFolderIsAProblemNotACrash) {
  std::string problem;
  EXPECT_FALSE(writeRegularFileAt(
      "/nonexistent-folder/shot.png", [](const std::string&) { return true; }, problem));
  EXPECT_NE(problem.find("/nonexistent-folder"), std::string::npos) << problem;
}

}  // namespace
}  // namespace layer::desktop
