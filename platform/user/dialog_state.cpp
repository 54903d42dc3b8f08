// Each dialog's own record, kept beside its window. A table keyed by handle
// rather than the window's extra bytes, so that DWLP_MSGRESULT and whatever a
// program keeps there stay the program's, and so that a handle that is gone
// can never reach a freed record.
#include <memory>
#include <unordered_map>

#include "user/dialog.h"

namespace layer {
namespace {

std::unordered_map<HWND, std::unique_ptr<DialogState>>& dialogStates() {
  static auto* states = new std::unordered_map<HWND, std::unique_ptr<DialogState>>;
  return *states;
}

}  // namespace

DialogState* dialogStateOf(HWND dialog) {
  auto found = dialogStates().find(dialog);
  return found == dialogStates().end() ? nullptr : found->second.get();
}

DialogState& attachDialogState(HWND dialog) {
  auto& slot = dialogStates()[dialog];
  if (!slot) slot = std::make_unique<DialogState>();
  return *slot;
}

void detachDialogState(HWND dialog) { dialogStates().erase(dialog); }

}  // namespace layer
