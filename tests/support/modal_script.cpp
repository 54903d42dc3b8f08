#include "modal_script.h"

#include <utility>

namespace {

constexpr UINT kStepIntervalMs = 5;

std::function<StepResult()> currentStep;
std::function<void()> currentGiveUp;
int ticksLeft = 0;
UINT_PTR stepTimer = 0;
bool finished = false;

void CALLBACK runStep(HWND, UINT, UINT_PTR, DWORD) {
  if (finished || !currentStep) return;
  // The step may run a nested modal loop itself; the flag keeps this timer
  // from starting the step again inside it.
  static bool running = false;
  if (running) return;
  running = true;
  const StepResult result = currentStep();
  running = false;
  if (result == StepResult::done) {
    finished = true;
    stopModalScript();
    return;
  }
  if (--ticksLeft <= 0) {
    finished = true;
    auto giveUp = currentGiveUp;
    stopModalScript();
    if (giveUp) giveUp();
  }
}

}  // namespace

bool startModalScript(std::function<StepResult()> step, std::function<void()> giveUp, int maxTicks) {
  stopModalScript();
  currentStep = std::move(step);
  currentGiveUp = std::move(giveUp);
  ticksLeft = maxTicks;
  finished = false;
  stepTimer = SetTimer(nullptr, 0, kStepIntervalMs, runStep);
  return stepTimer != 0;
}

void stopModalScript() {
  if (stepTimer) KillTimer(nullptr, stepTimer);
  stepTimer = 0;
}

bool modalScriptDone() { return finished; }
