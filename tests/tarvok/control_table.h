// The calculator's face as the design gives it: the 66 controls of dialog
// 101 in template order, which is also the tab order, with their ids,
// classes, texts, styles and rectangles in dialog units. Both the resource
// tests and the dialog tests check against this one table.
#pragma once

#include <windows.h>

struct ExpectedControl {
  int id;
  const char* className;
  const char* text;
  DWORD style;
  int x, y, cx, cy;
};

constexpr int kExpectedControlCount = 66;
extern const ExpectedControl kExpectedControls[kExpectedControlCount];
