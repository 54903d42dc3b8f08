// Fonts as GDI handles. The renderer's fonts live until the process ends, so
// a handle is simply a number standing for one of them; handles are never
// freed, and the same font always gets the same handle.
#include <unordered_map>

#include "gdi/font.h"
#include "user/window_manager.h"

namespace layer {
namespace {

// Font handles are small numbers in a range of their own, so that no brush,
// bitmap or DC handle can be taken for one.
constexpr uintptr_t kFirstFontHandle = 0x46000;

struct FontTable {
  std::vector<const Font*> fonts;
  std::unordered_map<const Font*, HFONT> handles;
};

FontTable& table() {
  static FontTable instance;
  return instance;
}

}  // namespace

HFONT fontHandleFor(const Font& font) {
  FontTable& t = table();
  auto it = t.handles.find(&font);
  if (it != t.handles.end()) return it->second;
  HFONT handle = reinterpret_cast<HFONT>(kFirstFontHandle + t.fonts.size());
  t.fonts.push_back(&font);
  t.handles[&font] = handle;
  return handle;
}

const Font& fontOf(HFONT font) {
  auto value = reinterpret_cast<uintptr_t>(font);
  const FontTable& t = table();
  if (value >= kFirstFontHandle && value - kFirstFontHandle < t.fonts.size()) return *t.fonts[value - kFirstFontHandle];
  return Font::defaultGui(currentDpi());
}

}  // namespace layer
