// Acting from inside a modal loop: a step that runs every few milliseconds
// on a thread timer, which every modal loop (the program's dialog, a message
// box, the About box) dispatches, until the step reports that it is done.
#pragma once

#include <windows.h>

#include <functional>

enum class StepResult { again, done };

// Starts `step`; after `maxTicks` unfinished runs `giveUp` runs once and the
// script stops. Says whether the timer that runs the steps could be set.
bool startModalScript(std::function<StepResult()> step, std::function<void()> giveUp, int maxTicks = 1000);
void stopModalScript();
bool modalScriptDone();
