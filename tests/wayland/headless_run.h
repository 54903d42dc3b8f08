// The calculator on the headless display at a DPI, beside the one on
// Wayland, for the scale tests to compare pixels and sizes with.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>

#include "gdi/png.h"
#include "wayland_fixture.h"

namespace wltest {

// A window may be shown before all its controls have painted
// themselves, so a picture is taken afresh whenever one is wanted.
class HeadlessRun {
 public:
  HeadlessRun(Session& session, int dpi)
      : session_(session), desktop_(session.desktopPath() + "/headless-" + std::to_string(dpi)) {
    EXPECT_EQ(mkdir(desktop_.c_str(), 0700), 0);
    environment_ = {{"DLG_DISPLAY", "headless"}, {"DLG_DPI", std::to_string(dpi)}, {"DLG_DESKTOP", desktop_}};
    session.startProgram("tarvok", {}, environment_);
    EXPECT_EQ(session.dlgctl({"wait", kCalculatorCaption}, 10000, environment_).status, 0);
  }

  bool picture(layer::Surface& picture) {
    const std::string path = desktop_ + "/shot.png";
    return session_.dlgctl({"shot", kCalculatorCaption, path}, 10000, environment_).status == 0 &&
           layer::readPng(path, picture);
  }

 private:
  Session& session_;
  std::string desktop_;
  std::map<std::string, std::string> environment_;
};

}  // namespace wltest
