// The value Pellix shows and its three views: the 32 bit boxes, the binary
// string display and the hex string display.
//
// currentValue is not derived from the grid. It agrees with the grid after
// start-up, SetZero, SetOne and a conversion of one field; a Send or a field
// read that failed can leave it different until the next of those.
#pragma once

#include <windows.h>

constexpr int kBitCount = 32;
// Room for a bit row (32 bits and the extra place) and a terminator.
constexpr int kRenderBufferSize = 34;
// 32 digits separated by single blanks, and a terminator.
constexpr int kBinaryStringLength = 63;
constexpr int kHexStringSize = 9;

extern DWORD currentValue;
// Character i is bit i, least significant first; filled before renderGrid.
extern char renderBuffer[kRenderBufferSize];
// The text of the binary string display: character 62 - 2k is bit k.
extern char binaryString[kBinaryStringLength + 1];
// "%X" of currentValue, as the toggles and Hex Convert last wrote it.
extern char hexString[kHexStringSize];

// What the grid routine does.
enum class BitMode {
  renderGrid = 32,  // show renderBuffer in the boxes and in binaryString
  setZero = 31,     // grid, binaryString, hex string display and value all zero
  setOne = 30,      // the same, all ones
};

// Runs one mode of the grid routine. renderGrid leaves the display texts to
// the caller, which then sets the binary string display from binaryString.
void updateBitGrid(HWND dialog, BitMode mode);

// The bit a box stands for, or -1 when `controlId` is not a bit box.
int bitOfBox(int controlId);

// The box of bit `bit` (0 to 31).
int boxOfBit(int bit);

// Runs when the box of `bit` was clicked: the platform has already flipped
// the box; the value, binaryString and both displays follow it.
INT_PTR toggleBit(HWND dialog, int bit);

// Puts binaryString into the binary string display.
void showBinaryString(HWND dialog);
