// Both programs hand the window manager their own icon at every size a task
// bar, a window list and Alt+Tab pick from, read back from _NET_WM_ICON.
#include <unistd.h>

#include <string>

#include "x11_fixture.h"

namespace x11test {
namespace {

struct ProgramCase {
  const char* program;
  const char* caption;
};

class X11ProgramIconTest : public X11Test, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(X11ProgramIconTest, WindowManagerGetsTheIconAtEverySize) {
  const ProgramCase& c = GetParam();
  if (access((binDirectory() + "/" + c.program).c_str(), X_OK) != 0) GTEST_SKIP() << c.program << " is not built";
  session.startProgram(c.program);
  const std::string window = session.waitForWindow(c.caption);
  ASSERT_FALSE(window.empty());
  // xprop shows only the first part of a long property unless told otherwise.
  const std::string icon = session.run({"xprop", "-len", "100000000", "-id", window, "_NET_WM_ICON"}).output;
  for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)", "Icon (256 x 256)"}) {
    EXPECT_NE(icon.find(size), std::string::npos) << c.program << " lacks " << size;
  }
  EXPECT_EQ(icon.find("Icon (24 x 24)"), std::string::npos) << "a size the resources do not hold";
}

INSTANTIATE_TEST_SUITE_P(Programs, X11ProgramIconTest,
                         ::testing::Values(ProgramCase{"tarvok", "Tarvok 2.1"},
                                           ProgramCase{"pellix", "Pellix by Kestrum"}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                           return std::string(info.param.program);
                         });

}  // namespace
}  // namespace x11test
