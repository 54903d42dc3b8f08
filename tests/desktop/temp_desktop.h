// A private desktop directory for one test, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace desktop_test {

class TempDesktop {
 public:
  TempDesktop() {
    char pattern[] = "/tmp/dlgdesk-XXXXXX";
    path_ = mkdtemp(pattern);  // created 0700
  }
  ~TempDesktop() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDesktop(const TempDesktop&) = delete;
  TempDesktop& operator=(const TempDesktop&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace desktop_test
