// Window classes: the built-in ones and those the program registers. Names
// compare without regard to case (Windows-1252 folding); a class can also
// be named by the atom RegisterClassA returned.
#include <cstring>

#include "desktop/desktop.h"
#include "user/window_manager.h"

namespace layer {
namespace {

// Class atoms are local to the process; they start where registered
// messages do, as the shared atom space of the original does.
constexpr ATOM kFirstClassAtom = 0xC000;

struct ClassRecord {
  WindowClass windowClass;
  ATOM atom = 0;
};

std::vector<std::unique_ptr<ClassRecord>>& classes() {
  static auto* all = new std::vector<std::unique_ptr<ClassRecord>>;
  return *all;
}

ATOM addClass(const WindowClass& windowClass) {
  auto record = std::make_unique<ClassRecord>();
  record->windowClass = windowClass;
  record->atom = static_cast<ATOM>(kFirstClassAtom + classes().size());
  ATOM atom = record->atom;
  classes().push_back(std::move(record));
  return atom;
}

ClassRecord* findRecord(const char* nameOrAtom) {
  if (nameOrAtom == nullptr) return nullptr;
  for (auto& record : classes()) {
    if (IS_INTRESOURCE(nameOrAtom)) {
      if (record->atom == reinterpret_cast<uintptr_t>(nameOrAtom)) return record.get();
    } else if (equalsIgnoringCase(record->windowClass.name, nameOrAtom)) {
      return record.get();
    }
  }
  return nullptr;
}

// The built-in classes come into being on the first question about classes.
void ensureBuiltInClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  registerDialogClass();
  registerButtonClass();
  registerEditClass();
  registerStaticClass();
}

}  // namespace

void registerSystemClass(const WindowClass& windowClass) {
  if (findRecord(windowClass.name.c_str()) != nullptr) return;
  WindowClass copy = windowClass;
  copy.systemClass = true;
  addClass(copy);
}

const WindowClass* findWindowClass(const char* nameOrAtom) {
  ensureBuiltInClasses();
  ClassRecord* record = findRecord(nameOrAtom);
  return record ? &record->windowClass : nullptr;
}

}  // namespace layer

using namespace layer;

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  ensureBuiltInClasses();
  if (wc == nullptr || wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName) ||
      wc->lpszClassName[0] == '\0' || wc->lpfnWndProc == nullptr || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A program's class may not take the name of a built-in one or another of its own.
  if (findRecord(wc->lpszClassName) != nullptr) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass windowClass;
  windowClass.name = wc->lpszClassName;
  windowClass.style = wc->style;
  windowClass.proc = wc->lpfnWndProc;
  windowClass.classExtra = wc->cbClsExtra;
  windowClass.windowExtra = wc->cbWndExtra;
  windowClass.instance = wc->hInstance;
  windowClass.icon = wc->hIcon;
  windowClass.cursor = wc->hCursor;
  windowClass.background = wc->hbrBackground;
  return addClass(windowClass);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
  ClassRecord* record = findRecord(className);
  if (record == nullptr || record->windowClass.systemClass) return FALSE;
  // Windows of the class keep pointing at it, so the record stays; only its
  // name goes, which frees the name for a new registration.
  record->windowClass.name.clear();
  record->atom = 0;
  return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* out) {
  const WindowClass* windowClass = findWindowClass(className);
  if (windowClass == nullptr || out == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memset(out, 0, sizeof *out);
  out->style = windowClass->style;
  out->lpfnWndProc = windowClass->proc;
  out->cbClsExtra = windowClass->classExtra;
  out->cbWndExtra = windowClass->windowExtra;
  out->hInstance = windowClass->instance;
  out->hIcon = windowClass->icon;
  out->hCursor = windowClass->cursor;
  out->hbrBackground = windowClass->background;
  out->lpszClassName = windowClass->name.c_str();
  return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  Window* window = findLocalWindow(hwnd);
  desktop::TopLevelEntry entry;
  // Another process's top-level window: its class is in the directory.
  if (window == nullptr && !desktop::lookUpTopLevel(hwnd, entry)) return 0;
  const std::string& name = window ? window->windowClass->name : entry.className;
  int count = std::min(static_cast<int>(name.size()), size - 1);
  std::memcpy(buffer, name.data(), count);
  buffer[count] = '\0';
  return count;
}
