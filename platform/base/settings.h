// What every layer measures against, and the settings people give the layer
// in the environment, each read and checked in this one place.
#pragma once

#include <optional>
#include <string_view>

namespace layer {

// Every size the layer knows is given at 96 dots per inch and scaled from
// there; it is also the DPI of a display that cannot tell its own.
inline constexpr int kReferenceDpi = 96;
// The DPIs the layer accepts from a setting or a display.
inline constexpr int kMinimumDpi = 48;
inline constexpr int kMaximumDpi = 480;

// A DPI written as a number ("120", or "120.5" rounded); nothing when the
// text is no number or the DPI lies outside kMinimumDpi..kMaximumDpi.
std::optional<int> parseDpi(std::string_view text);

// DLG_DPI, when it is set to a DPI parseDpi accepts; a value it refuses is
// left out, with a line on standard error. Each display asks once, as it
// opens.
std::optional<int> dpiSetting();

}  // namespace layer

namespace layer {

// How long a message sent to a window of another process waits for its
// answer before the send gives up with ERROR_TIMEOUT, so that a program
// whose partner stopped (Ctrl+Z, a debugger) or stopped taking messages
// goes on. Win32 waits for ever; a program here would freeze with its
// partner, and the user could not even end it from its window.
inline constexpr int kDefaultSendTimeoutMs = 5000;

// DLG_SEND_TIMEOUT_MS when it is a whole number of milliseconds from 1 to
// 86,400,000 (a day), else kDefaultSendTimeoutMs; a value it refuses is left
// out, with a line on standard error. Read once.
int sendTimeoutSetting();

}  // namespace layer
