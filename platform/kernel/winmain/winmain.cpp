// The layer's start-up for programs: main() calls the program's WinMain with
// its instance handle and returns what WinMain returns as the exit status,
// after the process has left the desktop.
#include <windows.h>

#include "desktop/desktop.h"

int main() {
  int status = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
  layer::desktop::disconnect();
  return status;
}
