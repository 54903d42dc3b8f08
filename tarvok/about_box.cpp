#include "about_box.h"

#include "calculator_dialog.h"

namespace {

// The picture at the top left of the client area, at its natural size.
INT_PTR onPaint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  HDC memory = CreateCompatibleDC(paint.hdc);
  SelectObject(memory, aboutBitmap);
  BITMAP picture = {};
  GetObjectA(aboutBitmap, sizeof picture, &picture);
  BitBlt(paint.hdc, 0, 0, picture.bmWidth, picture.bmHeight, memory, 0, 0, SRCCOPY);
  // The picture itself stays loaded for the next paint.
  DeleteDC(memory);
  EndPaint(window, &paint);
  return TRUE;
}

INT_PTR onEnd(HWND window) {
  EndDialog(window, 0);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK aboutDialogProc(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    // Without a picture the box keeps its plain background.
    case WM_PAINT: return aboutBitmap != NULL ? onPaint(window) : FALSE;
    case WM_CLOSE: return onEnd(window);
    // OK, Enter and Escape all arrive as commands.
    case WM_COMMAND: return onEnd(window);
  }
  return FALSE;
}
