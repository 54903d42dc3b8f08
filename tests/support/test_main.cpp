// The main of every test binary. Before any test runs it points the font
// cache at a folder of the build tree, so running the tests neither reads
// nor replaces the cache of the programs a person has installed (one file
// per program, which a test build's different binary would invalidate), and
// a normal and a sanitizer build do not keep overwriting each other's. It
// also keeps the accessibility module out: a screen reader running on the
// desktop of the person who runs the tests must not change what they see
// (the accessibility tests start their programs with a bus of their own).
#include <cstdlib>

#include <gtest/gtest.h>

#ifndef DLG_TEST_CACHE_HOME
#error "DLG_TEST_CACHE_HOME names the build tree's cache folder"
#endif

int main(int argc, char** argv) {
  // A test that needs a cache of its own sets XDG_CACHE_HOME itself.
  setenv("XDG_CACHE_HOME", DLG_TEST_CACHE_HOME, 1);
  // Windows a test makes in its own process go to the headless display,
  // unless the test asks for another; no test opens a window on the
  // developer's screen, and none fails for want of a display.
  setenv("DLG_DISPLAY", "headless", 0);
  setenv("DLG_ACCESSIBILITY", "0", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
