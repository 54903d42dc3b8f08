// The fixture of the fault and load cases: the real programs on the case's
// private desktop, a run of the real dlgctl that cannot hang the test, the
// programs' standard error kept for the case to read, and a raw connection
// to a program's endpoint for the frames a broken or hostile peer would write.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "child_run.h"
#include "desktop/frame.h"
#include "harness.h"
#include "program_ids.h"

namespace hardening_test {

constexpr const char* kCalculator = "Tarvok 2.1";
constexpr const char* kViewer = "Pellix by Kestrum";

// What one run of dlgctl gave. `hung` is set when it had to be killed.
using DlgctlRun = test_support::ChildRun;

// A connection to an endpoint that speaks frames directly, bypassing every
// check the layer makes on its own side.
class RawConnection {
 public:
  explicit RawConnection(const std::string& endpointPath);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Writes all of it, waiting up to `timeoutMs` for room; false when the
  // other side closed or did not take it in time.
  bool writeBytes(const std::vector<unsigned char>& bytes, int timeoutMs);
  bool writeFrame(const layer::desktop::Frame& frame, int timeoutMs);
  // The next whole frame; false when none came within `timeoutMs`.
  bool readFrame(layer::desktop::Frame& frame, int timeoutMs);
  // Takes in what has arrived without waiting; false once the other side closed.
  bool readAvailable();
  // Decodes one frame of what readAvailable took in, if a whole one is there.
  bool nextBufferedFrame(layer::desktop::Frame& frame);

 private:
  int fd_ = -1;
  std::vector<unsigned char> input_;
};

class HardeningTest : public harness::EndToEndTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Each starts the program and waits until its window shows.
  pid_t startCalculator();
  pid_t startViewer();
  // Starts a program whose standard error goes to a file that errorsSoFar reads.
  pid_t startCapturingErrors(const std::string& name, const std::string& caption);
  std::string errorsSoFar() const;
  // How many lines of what the programs wrote to standard error contain `text`.
  int countErrorLines(const std::string& text) const;
  // Waits up to `timeoutMs` for a line with `text` (the programs write when they get to it).
  bool waitForErrorLine(const std::string& text, int timeoutMs) const;

  HWND windowOf(const std::string& caption);
  HWND controlOf(const std::string& caption, int id);
  // The endpoint of the process that holds `window`.
  std::string endpointOf(HWND window) const;

  // Runs bin/dlgctl with `args`; a run that takes longer than `watchdogMs`
  // is killed and reported as hung.
  DlgctlRun dlgctl(const std::vector<std::string>& args, int watchdogMs = kDlgctlWatchdogMs);

  // The program still runs, and a fresh dlgctl reads control `id` of its
  // window within a short time limit.
  void expectAliveAndAnswering(pid_t pid, const std::string& caption, int id);

  static constexpr int kDlgctlWatchdogMs = 15000;

 private:
  std::string errorsPath_;
};

// The text of `value` as both programs show it ("%X").
std::string hexOf(DWORD value);

}  // namespace hardening_test
