// The files of a desktop directory: the directory's own checks, for a
// process that joins and for one that only looks, and the shared atom table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "desktop/atom_table.h"
#include "desktop/desktop_dir.h"
#include "desktop/desktop_table.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"
#include "desktop/window_directory.h"
#include "temp_desktop.h"

namespace layer::desktop {
namespace {

using desktop_test::TempDesktop;

// A null or empty name becomes "none", and colons and slashes become underscores while dots stay.
// Without a slash the result is a single path component, so "../x/y" cannot lead out of the
// directory it is put in.
TEST(DesktopDirectoryTest, DisplayNamesAreSanitized) {
  struct Case {
    const char* display;
    const char* expected;
  } cases[] = {{nullptr, "none"}, {"", "none"}, {":0", "_0"}, {"host:10.0", "host_10.0"}, {"../x/y", ".._x_y"}};
  for (const Case& c : cases) EXPECT_EQ(sanitizeDisplayName(c.display), c.expected);
}

// The directory of a desktop as a path inside `desktop`, for checks from outside.
std::string inside(const std::string& desktop, const std::string& name) { return desktop + "/" + name; }

TEST(DesktopDirectoryTest, MissingDirectoryIsCreatedPrivate) {
  TempDesktop temp;
  const std::string path = temp.path() + "/desk";
  DesktopDirectory desk;
  std::string error;
  ASSERT_TRUE(desk.open(path, error)) << error;
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions, which must give the owner
  // everything and others nothing.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Opening also creates the desktop table, as a regular file inside the new directory.
  EXPECT_EQ(stat(inside(path, kDesktopTableName).c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST(DesktopDirectoryTest, LooseModeIsRefusedWithTheReason) {
  TempDesktop temp;
  chmod(temp.path().c_str(), 0755);
  DesktopDirectory desk;
  std::string error;
  EXPECT_FALSE(desk.open(temp.path(), error));
  // The message has to name the mode it found, so that a user can see what to change.
  EXPECT_NE(error.find("0755"), std::string::npos) << error;
  EXPECT_FALSE(desk.isOpen());
}

// A trailing slash makes the system follow a link at the end of a path, so
// "link/" must be refused as firmly as "link".
TEST(DesktopDirectoryTest, LinkIsRefusedWithOrWithoutATrailingSlash) {
  TempDesktop temp;
  const std::string real = temp.path() + "/real";
  const std::string link = temp.path() + "/link";
  mkdir(real.c_str(), 0700);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  struct Case {
    std::string path;
    bool accepted;
  } cases[] = {{link, false}, {link + "/", false}, {link + "//", false}, {real, true}, {real + "/", true}};
  for (const Case& c : cases) {
    DesktopDirectory desk;
    std::string error;
    EXPECT_EQ(desk.open(c.path, error), c.accepted) << c.path << ": " << error;
    if (c.accepted) {
      // The stored path has lost its trailing slash, so both spellings give the same one.
      EXPECT_EQ(desk.path(), real);
    } else {
      EXPECT_NE(error.find("is a symbolic link"), std::string::npos) << error;
      struct stat info {};
      EXPECT_NE(stat((real + "/" + kAtomTableName).c_str(), &info), 0) << "written through the link " << c.path;
    }
  }
}

TEST(DesktopDirectoryTest, DirectoryOfAnotherUserIsRefused) {
  // Only root may give a directory to another user, so the case is skipped for others.
  if (getuid() != 0) GTEST_SKIP() << "needs root to give the directory to another user";
  TempDesktop temp;
  ASSERT_EQ(chown(temp.path().c_str(), 65534, 65534), 0);
  DesktopDirectory desk;
  std::string error;
  EXPECT_FALSE(desk.open(temp.path(), error));
  EXPECT_NE(error.find("uid 65534"), std::string::npos) << error;
}

TEST(DesktopDirectoryTest, RelativePathIsRefused) {
  DesktopDirectory desk;
  std::string error;
  EXPECT_FALSE(desk.open("relative/desk", error));
  EXPECT_FALSE(error.empty());
}

// What may stand where a file of the desktop belongs: each is
// refused at once, naming the piece and what it is, and nothing behind a
// link is touched.
TEST(DesktopDirectoryTest, WrongKindsOfPiecesAreRefusedByName) {
  // What is put in the place of a desktop file before the open. Each kind is tried for both the
  // atom table and the desktop table.
  enum class Plant { LinkToFile, Directory, Fifo, ForeignFile };
  struct Case {
    const char* name;
    Plant plant;
    const char* reason;
  } cases[] = {
      {kAtomTableName, Plant::LinkToFile, "is a symbolic link; it must be a regular file"},
      {kAtomTableName, Plant::Directory, "is a directory; it must be a regular file"},
      {kAtomTableName, Plant::Fifo, "is a FIFO; it must be a regular file"},
      {kAtomTableName, Plant::ForeignFile, "belongs to uid 65534"},
      {kDesktopTableName, Plant::LinkToFile, "is a symbolic link; it must be a regular file"},
      {kDesktopTableName, Plant::Directory, "is a directory; it must be a regular file"},
      {kDesktopTableName, Plant::Fifo, "is a FIFO; it must be a regular file"},
      {kDesktopTableName, Plant::ForeignFile, "belongs to uid 65534"},
  };
  for (const Case& c : cases) {
    if (c.plant == Plant::ForeignFile && getuid() != 0) continue;  // needs root to give a file away
    TempDesktop temp;
    const std::string piece = inside(temp.path(), c.name);
    // The target lies beside the temporary directory, not in it, so the test removes it itself:
    // here in case an aborted run left one, and again after the case.
    const std::string target = temp.path() + "-target";
    std::filesystem::remove_all(target);
    switch (c.plant) {
      case Plant::LinkToFile:
        // Known content, so that a write or a truncation through the link shows when the file is
        // read back.
        std::ofstream(target) << "untouched";
        ASSERT_EQ(symlink(target.c_str(), piece.c_str()), 0);
        break;
      case Plant::Directory: ASSERT_EQ(mkdir(piece.c_str(), 0700), 0); break;
      // A plain open of a FIFO for reading or writing can wait until someone opens the other end,
      // so this case would hang if the kind were found out too late.
      case Plant::Fifo: ASSERT_EQ(mkfifo(piece.c_str(), 0600), 0); break;
      case Plant::ForeignFile:
        std::ofstream(piece) << "";
        ASSERT_EQ(chown(piece.c_str(), 65534, 65534), 0);
        break;
    }
    DesktopDirectory desk;
    std::string error;
    EXPECT_FALSE(desk.open(temp.path(), error)) << c.name;
    // The message must hold the full path of the piece followed directly by the reason, so blaming
    // the wrong file fails too.
    EXPECT_NE(error.find(piece + " " + c.reason), std::string::npos) << error;
    if (c.plant == Plant::LinkToFile) {
      std::ifstream kept(target);
      std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text, "untouched") << "written through the link at " << piece;
    }
    std::filesystem::remove_all(target);
  }
}

// Once checked, the directory is held by its descriptor: renamed and replaced
// by another, it is still the one that is written and read.
TEST(DesktopDirectoryTest, RenamedAndReplacedDirectoryIsNotFollowed) {
  TempDesktop temp;
  const std::string path = temp.path() + "/desk";
  const std::string moved = temp.path() + "/moved";
  DesktopDirectory desk;
  std::string error;
  ASSERT_TRUE(desk.open(path, error)) << error;
  // The descriptors of desk stay bound to the directory they were opened on, whatever its name.
  // The next open finds nothing at the old path and creates a second desktop there.
  ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0);
  DesktopDirectory replacement;
  ASSERT_TRUE(replacement.open(path, error)) << error;

  DesktopTable table;
  DesktopTable replacementTable;
  ASSERT_TRUE(table.map(desk.desktopTableFd(), TableAccess::ReadWrite, "table", error)) << error;
  ASSERT_TRUE(replacementTable.map(replacement.desktopTableFd(), TableAccess::ReadWrite, "table", error)) << error;
  // A slot is claimed before the entry is written, as the entry's handle is built from it. A new
  // table gives out the first one.
  const int slot = claimSlot(table, desk, error);
  ASSERT_EQ(slot, kFirstSlot) << error;
  StoredEntry stored;
  // The slot goes into the bits from 20 up and a window number of 1 into the low bits: slot 1
  // would give 0x100001.
  stored.entry.handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(slot << 20 | 1));
  stored.entry.pid = getpid();
  stored.entry.caption = "Moved";
  ASSERT_TRUE(writeWindowEntry(table, stored));
  EXPECT_EQ(registerAtomInFile(desk.atomTableFd(), "moved_atom"), kFirstAtom);

  EXPECT_EQ(listWindowEntries(table).size(), 1u);
  EXPECT_TRUE(listWindowEntries(replacementTable).empty()) << "written into the replacement";
  // Both tables answer kFirstAtom for different names, which is possible only if they are
  // separate. In a shared table the second name would have got another number.
  EXPECT_EQ(registerAtomInFile(replacement.atomTableFd(), "other_atom"), kFirstAtom)
      << "the atom went to the new table";
  // Opened under its new name, the first directory shows the entry that was written after the
  // rename.
  DesktopDirectory movedView;
  ASSERT_TRUE(movedView.openForLooking(moved, error)) << error;
  DesktopTable movedTable;
  ASSERT_TRUE(movedTable.map(movedView.desktopTableFd(), TableAccess::ReadOnly, "table", error)) << error;
  EXPECT_EQ(listWindowEntries(movedTable).size(), 1u);
}

// A process that only looks creates nothing and says when there is nothing.
TEST(DesktopDirectoryTest, LookingCreatesNothing) {
  TempDesktop temp;
  const std::string path = temp.path() + "/desk";
  DesktopDirectory view;
  std::string error;
  EXPECT_FALSE(view.openForLooking(path, error));
  EXPECT_EQ(error, "there is no desktop at " + path);
  EXPECT_NE(access(path.c_str(), F_OK), 0);

  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  ASSERT_TRUE(view.openForLooking(path, error)) << error;
  // An existing but empty directory is accepted. The files are not created, and -1 stands for each
  // one that is not there.
  EXPECT_EQ(view.desktopTableFd(), -1);
  EXPECT_EQ(view.atomTableFd(), -1);
  EXPECT_TRUE(std::filesystem::is_empty(path));
  DesktopTable table;
  // Mapping a descriptor of -1 for reading succeeds and gives an empty table, so a looker needs no
  // special case for a desktop nobody has joined yet.
  EXPECT_TRUE(table.map(view.desktopTableFd(), TableAccess::ReadOnly, "table", error)) << error;
  EXPECT_TRUE(listWindowEntries(table).empty());

  // The mode is checked for a looker as well, and again on each open, even with an object that
  // opened the same path before.
  chmod(path.c_str(), 0750);
  EXPECT_FALSE(view.openForLooking(path, error));
  EXPECT_NE(error.find("has mode 0750"), std::string::npos) << error;
}

class AtomTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(desk.open(temp.path(), error)) << error;
  }
  // Declared before desk, so it is destroyed after it: the desktop is closed before its temporary
  // directory goes.
  TempDesktop temp;
  DesktopDirectory desk;
};

TEST_F(AtomTableTest, SameNameSameNumberIgnoringCase) {
  const int table = desk.atomTableFd();
  UINT request = registerAtomInFile(table, "wm_request");
  UINT operatorAtom = registerAtomInFile(table, "wm_operator");
  EXPECT_GE(request, kFirstAtom);
  EXPECT_NE(request, operatorAtom);
  // Case is ignored when looking a name up, and registering it again adds no second entry.
  EXPECT_EQ(registerAtomInFile(table, "WM_Request"), request);
  EXPECT_EQ(registerAtomInFile(table, "wm_operator"), operatorAtom);
}

TEST_F(AtomTableTest, InvalidNamesGiveZero) {
  const int table = desk.atomTableFd();
  EXPECT_EQ(registerAtomInFile(table, nullptr), 0u);
  EXPECT_EQ(registerAtomInFile(table, ""), 0u);
  EXPECT_EQ(registerAtomInFile(table, "two\nlines"), 0u);
  // The longest name accepted has 255 characters; 256 is one too many.
  EXPECT_EQ(registerAtomInFile(table, std::string(256, 'a').c_str()), 0u);
  EXPECT_NE(registerAtomInFile(table, std::string(255, 'a').c_str()), 0u);
}

// Six processes register the same 20 names at the same time and send their numbers back through
// pipes. The parent then checks that all got the same number for each name and that no two names
// share one.
TEST_F(AtomTableTest, ProcessesRegisteringAtOnceAgree) {
  constexpr int kProcesses = 6;
  constexpr int kNames = 20;
  int pipes[kProcesses][2];
  for (int p = 0; p < kProcesses; ++p) {
    ASSERT_EQ(pipe(pipes[p]), 0);
    if (fork() == 0) {
      // Each process opens the desktop itself, as a program does: a lock
      // taken through a descriptor inherited from the parent would be the
      // parent's lock, shared, and exclude nobody.
      DesktopDirectory own;
      std::string error;
      // On failure the child leaves without writing, so the parent reads 0 bytes and its size
      // check fails instead of waiting.
      if (!own.open(temp.path(), error)) _exit(1);
      const int table = own.atomTableFd();
      // Each process walks the names in its own order, so they collide.
      UINT atoms[kNames];
      for (int i = 0; i < kNames; ++i) {
        // Even processes count up and odd ones down, each shifted by its number: process 1 goes 0,
        // 19, 18 and so on, process 2 goes 2, 3, 4. Each order still visits all 20 names once, so
        // no place in atoms stays unset.
        int n = ((p % 2 != 0 ? kNames - 1 - i : i) + p) % kNames;
        atoms[n] = registerAtomInFile(table, ("name" + std::to_string(n)).c_str());
      }
      (void)!write(pipes[p][1], atoms, sizeof atoms);
      // _exit skips destructors and exit handlers, so the child does not clean up the temporary
      // directory that the parent and the other children still use.
      _exit(0);
    }
    // The parent drops its write end before the next fork, so child p alone holds it and its exit
    // ends the pipe for the reader.
    close(pipes[p][1]);
  }
  UINT first[kNames] = {};
  for (int p = 0; p < kProcesses; ++p) {
    UINT atoms[kNames] = {};
    // The 20 numbers fit well within a pipe's buffer, so a child can write and leave before it is
    // read, and they arrive in one piece.
    ASSERT_EQ(read(pipes[p][0], atoms, sizeof atoms), static_cast<ssize_t>(sizeof atoms));
    close(pipes[p][0]);
    for (int i = 0; i < kNames; ++i) {
      EXPECT_NE(atoms[i], 0u);
      // The answers of process 0 serve as the reference for the others.
      if (p == 0) first[i] = atoms[i];
      EXPECT_EQ(atoms[i], first[i]) << "name" << i << " in process " << p;
    }
  }
  // Collects the children until wait reports that none is left, so no finished process stays
  // behind for later tests.
  while (wait(nullptr) > 0) {}
  for (int i = 1; i < kNames; ++i) {
    // Compares each pair once, since agreement between processes would also hold if all names had
    // got the same number.
    for (int j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]);
  }
}

}  // namespace
}  // namespace layer::desktop
