#include "display/x11/properties.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>

#include "kernel/codepage.h"

namespace layer::x11 {
namespace {

constexpr char32_t kLatin1Last = 0xFF;
// How many longs of an icon go to the server in one request (32 kB).
constexpr size_t kIconPieceLongs = 4096;

void replaceProperty(::Display* connection, ::Window window, ::Atom property, ::Atom type, int format, const void* data,
                     int count) {
  XChangeProperty(connection, window, property, type, format, PropModeReplace, static_cast<const unsigned char*>(data),
                  count);
}

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

std::string latin1FromCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    char32_t ch = unicodeFromCp1252(static_cast<unsigned char>(c));
    out.push_back(ch <= kLatin1Last ? static_cast<char>(ch) : '?');
  }
  return out;
}

void setClassHint(::Display* connection, ::Window window) {
  std::string instance = program_invocation_short_name;
  std::string className = instance;
  if (!className.empty()) className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  XClassHint hint{instance.data(), className.data()};
  XSetClassHint(connection, window, &hint);
}

void setClientIdentity(::Display* connection, ::Window window, const Atoms& atoms) {
  std::string host = hostName();
  if (!host.empty()) {
    XTextProperty machine{reinterpret_cast<unsigned char*>(host.data()), XA_STRING, kFormat8, host.size()};
    XSetWMClientMachine(connection, window, &machine);
  }
  long pid = getpid();
  replaceProperty(connection, window, atoms.netWmPid, XA_CARDINAL, kFormat32, &pid, 1);
}

void setProtocols(::Display* connection, ::Window window, const Atoms& atoms) {
  ::Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
  XSetWMProtocols(connection, window, protocols, 2);
}

void setTitle(::Display* connection, ::Window window, const Atoms& atoms, std::string_view caption) {
  std::string latin1 = latin1FromCp1252(caption);
  replaceProperty(connection, window, XA_WM_NAME, XA_STRING, kFormat8, latin1.data(), static_cast<int>(latin1.size()));
  std::string utf8 = utf8FromCp1252(caption);
  replaceProperty(connection, window, atoms.netWmName, atoms.utf8String, kFormat8, utf8.data(),
                  static_cast<int>(utf8.size()));
}

void setFixedGeometry(::Display* connection, ::Window window, const Rect& rect, Placement placement) {
  XSizeHints hints{};
  // USPosition is the user's own choice (a -geometry option) and is never
  // claimed. PPosition says the program chose the place (a box centred on its
  // owner), which window managers keep; without it they place the window
  // themselves, cascading or smartly, as a person expects of a new window.
  hints.flags = PSize | PMinSize | PMaxSize;
  if (placement == Placement::ByProgram) hints.flags |= PPosition;
  hints.x = rect.left;
  hints.y = rect.top;
  hints.width = hints.min_width = hints.max_width = rect.width();
  hints.height = hints.min_height = hints.max_height = rect.height();
  XSetWMNormalHints(connection, window, &hints);
}

void setFocusHint(::Display* connection, ::Window window, FocusHint hint) {
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = hint == FocusHint::TakesFocus ? kXTrue : kXFalse;
  hints.initial_state = NormalState;
  XSetWMHints(connection, window, &hints);
}

void setWindowKind(::Display* connection, ::Window window, const Atoms& atoms, WindowRole role) {
  ::Atom type = atoms.netWmWindowTypeNormal;
  if (role == WindowRole::Dialog || role == WindowRole::ModalDialog) type = atoms.netWmWindowTypeDialog;
  if (role == WindowRole::Menu) type = atoms.netWmWindowTypeMenu;
  if (role == WindowRole::Tooltip) type = atoms.netWmWindowTypeTooltip;
  replaceProperty(connection, window, atoms.netWmWindowType, XA_ATOM, kFormat32, &type, 1);
  if (role == WindowRole::ModalDialog) {
    ::Atom state = atoms.netWmStateModal;
    replaceProperty(connection, window, atoms.netWmState, XA_ATOM, kFormat32, &state, 1);
  }
}

namespace {

// The Motif window manager hints, as every desktop window manager reads
// them: which fields count, the functions the window manager offers, the
// decorations its frame draws.
constexpr unsigned long kMotifHintsFunctions = 1UL << 0;
constexpr unsigned long kMotifHintsDecorations = 1UL << 1;
constexpr unsigned long kMotifFunctionResize = 1UL << 1;
constexpr unsigned long kMotifFunctionMove = 1UL << 2;
constexpr unsigned long kMotifFunctionMinimize = 1UL << 3;
constexpr unsigned long kMotifFunctionMaximize = 1UL << 4;
constexpr unsigned long kMotifFunctionClose = 1UL << 5;
constexpr unsigned long kMotifDecorationBorder = 1UL << 1;
constexpr unsigned long kMotifDecorationResizeHandle = 1UL << 2;
constexpr unsigned long kMotifDecorationTitle = 1UL << 3;
constexpr unsigned long kMotifDecorationMenu = 1UL << 4;
constexpr unsigned long kMotifDecorationMinimize = 1UL << 5;
constexpr unsigned long kMotifDecorationMaximize = 1UL << 6;

// flags, functions, decorations, input mode, status
struct MotifHints {
  unsigned long flags = kMotifHintsFunctions | kMotifHintsDecorations;
  unsigned long functions = kMotifFunctionMove | kMotifFunctionClose;
  unsigned long decorations = kMotifDecorationBorder | kMotifDecorationTitle | kMotifDecorationMenu;
  unsigned long inputMode = 0;
  unsigned long status = 0;
};
constexpr int kMotifHintsLength = 5;

// What each control the styles may allow adds: the function, and the
// button or handle that offers it.
struct FrameControlHint {
  bool FrameControls::*allowed;
  unsigned long function;
  unsigned long decoration;
};
constexpr FrameControlHint kFrameControlHints[] = {
    {&FrameControls::minimize, kMotifFunctionMinimize, kMotifDecorationMinimize},
    {&FrameControls::maximize, kMotifFunctionMaximize, kMotifDecorationMaximize},
    {&FrameControls::resize, kMotifFunctionResize, kMotifDecorationResizeHandle},
};

}  // namespace

void setFrameControls(::Display* connection, ::Window window, const Atoms& atoms, const FrameControls& frame) {
  MotifHints hints;
  for (const FrameControlHint& control : kFrameControlHints) {
    if (!(frame.*control.allowed)) continue;
    hints.functions |= control.function;
    hints.decorations |= control.decoration;
  }
  static_assert(sizeof(MotifHints) == kMotifHintsLength * sizeof(unsigned long));
  replaceProperty(connection, window, atoms.motifWmHints, atoms.motifWmHints, kFormat32, &hints, kMotifHintsLength);
}

void setTransientFor(::Display* connection, ::Window window, ::Window owner) {
  XSetTransientForHint(connection, window, owner);
}

void setIconProperty(::Display* connection, ::Window window, const Atoms& atoms, const std::vector<IconImage>& images) {
  // Format 32 data travels as an array of C longs, whatever their width.
  std::array<unsigned long, kIconPieceLongs> piece;
  size_t filled = 0;
  int mode = PropModeReplace;
  auto send = [&] {
    if (filled == 0) return;
    XChangeProperty(connection, window, atoms.netWmIcon, XA_CARDINAL, kFormat32, mode,
                    reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(filled));
    mode = PropModeAppend;
    filled = 0;
  };
  auto put = [&](unsigned long value) {
    piece[filled++] = value;
    if (filled == piece.size()) send();
  };
  for (const IconImage& image : images) {
    const size_t pixels = static_cast<size_t>(std::max(image.width, 0)) * std::max(image.height, 0);
    if (pixels == 0 || image.argb.size() < pixels) continue;
    put(static_cast<unsigned long>(image.width));
    put(static_cast<unsigned long>(image.height));
    // The pixels go in runs that fill the piece, not one call each: the
    // largest picture alone has 65,536 of them.
    for (size_t done = 0; done < pixels;) {
      const size_t run = std::min(pixels - done, piece.size() - filled);
      std::copy_n(image.argb.begin() + static_cast<std::ptrdiff_t>(done), run, piece.begin() + filled);
      filled += run;
      done += run;
      if (filled == piece.size()) send();
    }
  }
  send();
}

}  // namespace layer::x11
