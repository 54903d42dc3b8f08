// What the two implementations of the automation client share (with
// client_common.cpp, the methods written once), so that
// dlgclient.cpp (our desktop) and dlgclient_win32.cpp (Windows) read the
// same controls and word their answers alike.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/case_fold.h"

namespace dlgclient {

// The static control of a message box that holds its text.
constexpr int kMessageBoxTextId = 0xFFFF;

// The system ignores the case of class names.
inline bool isClassName(const std::string& className, const char* wanted) {
  return layer::equalsIgnoringCase(className, wanted);
}

// The button types that have a check state for BM_GETCHECK to read.
inline bool hasCheckState(const std::string& className, DWORD style) {
  if (!isClassName(className, "Button")) return false;
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return true;
  }
  return false;
}

// A time limit as an error message gives it: "5 s", "0.3 s".
inline std::string secondsOf(int timeoutMs) {
  const int tenths = (timeoutMs + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += '.' + std::to_string(tenths % 10);
  return text + " s";
}

// The most of a caption an error message quotes: enough to tell it, never
// so much that one mistaken word floods the terminal.
constexpr size_t kQuotedAtMost = 64;

// A caption in quotes, cut after kQuotedAtMost bytes (on a character's
// first byte, so UTF-8 stays whole) and then marked with "...".
inline std::string quoted(const std::string& caption) {
  if (caption.size() <= kQuotedAtMost) return "\"" + caption + "\"";
  size_t cut = kQuotedAtMost;
  while (cut > 0 && (static_cast<unsigned char>(caption[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + caption.substr(0, cut) + "\"...";
}

inline std::string noControlMessage(const std::string& caption, int id) {
  return "no control " + std::to_string(id) + " in the window " + quoted(caption);
}

// Tooltips break lines with "\r\n"; a script wants plain lines.
inline std::string plainLines(const std::string& raw) {
  std::string text;
  for (char c : raw) {
    if (c != '\r') text += c;
  }
  return text;
}

// Calls `attempt` until it succeeds or the time is up, looking again every
// few milliseconds. Each system's client defines it on its own clock.
bool retryUntil(int timeoutMs, const std::function<bool()>& attempt);

}  // namespace dlgclient
