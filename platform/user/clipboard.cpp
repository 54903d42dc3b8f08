// The clipboard, on top of the display.

#include "user/clipboard.h"

#include "display/display.h"

namespace layer {

void setClipboardText(const std::string& text) { display().setClipboardText(text); }

bool clipboardText(std::string& text) {
  text.clear();
  if (display().clipboardText(text)) return true;
  text.clear();
  return false;
}

void setPrimaryText(const std::string& text) { display().setPrimaryText(text); }

bool primaryText(std::string& text) {
  text.clear();
  if (display().primaryText(text)) return true;
  text.clear();
  return false;
}

}  // namespace layer
