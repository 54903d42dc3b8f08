// Parsers for the two template resources: dialogs (classic DLGTEMPLATE) and
// menus (MENUITEMTEMPLATEHEADER and normal menu items).
#include <array>

#include "kernel/byte_reader.h"
#include "kernel/codepage.h"
#include "kernel/resources.h"

namespace layer {
namespace {

// A sz_Or_Ord field: 0x0000 for nothing, 0xFFFF and an ordinal, or a string.
constexpr uint16_t kNoField = 0x0000;
constexpr uint16_t kOrdinalMarker = 0xFFFF;
// DLGTEMPLATEEX begins with the words 1, 0xFFFF where DLGTEMPLATE has its style.
constexpr uint32_t kExtendedTemplateSignature = 0xFFFF0001;
constexpr uint32_t kDsSetFont = 0x40;
constexpr uint16_t kMenuTemplateVersion = 0;
// Menus nest a few levels at most; the limit keeps damaged data from
// recursing deeply.
constexpr int kMaxMenuDepth = 16;

struct ClassAtomName {
  uint16_t atom;
  const char* name;
};
constexpr std::array<ClassAtomName, 6> kClassAtoms = {{
    {kClassAtomButton, "Button"},
    {kClassAtomEdit, "Edit"},
    {kClassAtomStatic, "Static"},
    {kClassAtomListBox, "ListBox"},
    {kClassAtomScrollBar, "ScrollBar"},
    {kClassAtomComboBox, "ComboBox"},
}};

bool readString(ByteReader& reader, std::string& out) {
  std::u16string text;
  if (!reader.readUtf16z(text)) return false;
  out = cp1252FromUtf16(text);
  return true;
}

// Reads a sz_Or_Ord field into either `text` or `ordinal`.
bool readNameOrOrdinal(ByteReader& reader, std::string& text, uint16_t& ordinal) {
  text.clear();
  ordinal = 0;
  uint16_t first = 0;
  size_t start = reader.offset();
  if (!reader.readU16(first)) return false;
  if (first == kNoField) return true;
  if (first == kOrdinalMarker) return reader.readU16(ordinal);
  return reader.seek(start) && readString(reader, text);
}

bool readItemClass(ByteReader& reader, std::string& className) {
  uint16_t atom = 0;
  if (!readNameOrOrdinal(reader, className, atom)) return false;
  if (atom == 0) return !className.empty();
  for (const ClassAtomName& known : kClassAtoms) {
    if (known.atom == atom) {
      className = known.name;
      return true;
    }
  }
  return false;
}

// The creation-data field: a size word that counts itself, or 0 for none.
bool skipCreationData(ByteReader& reader) {
  uint16_t size = 0;
  if (!reader.readU16(size)) return false;
  if (size == 0) return true;
  return size >= sizeof(uint16_t) && reader.skip(size - sizeof(uint16_t));
}

bool readRect(ByteReader& reader, int16_t& x, int16_t& y, int16_t& cx, int16_t& cy) {
  return reader.readI16(x) && reader.readI16(y) && reader.readI16(cx) && reader.readI16(cy);
}

bool readDialogItem(ByteReader& reader, DialogItemTemplate& item) {
  return reader.alignToDword() && reader.readU32(item.style) && reader.readU32(item.exStyle) &&
         readRect(reader, item.x, item.y, item.cx, item.cy) && reader.readU16(item.id) &&
         readItemClass(reader, item.className) && readNameOrOrdinal(reader, item.text, item.textOrdinal) &&
         skipCreationData(reader);
}

bool readDialogHeader(ByteReader& reader, DialogTemplate& out, uint16_t& itemCount) {
  if (!reader.readU32(out.style) || out.style == kExtendedTemplateSignature) return false;
  if (!reader.readU32(out.exStyle) || !reader.readU16(itemCount)) return false;
  if (!readRect(reader, out.x, out.y, out.cx, out.cy)) return false;
  if (!readNameOrOrdinal(reader, out.menu, out.menuOrdinal)) return false;
  if (!readNameOrOrdinal(reader, out.className, out.classOrdinal)) return false;
  if (!readString(reader, out.caption)) return false;
  if ((out.style & kDsSetFont) == 0) return true;
  return reader.readU16(out.pointSize) && readString(reader, out.faceName);
}

bool readMenuLevel(ByteReader& reader, int depth, std::vector<MenuTemplateItem>& items);

bool readMenuItem(ByteReader& reader, int depth, MenuTemplateItem& item, bool& last) {
  uint16_t option = 0;
  if (!reader.readU16(option)) return false;
  last = (option & kMenuEnd) != 0;
  item.flags = static_cast<uint16_t>(option & ~kMenuEnd);
  if ((option & kMenuPopup) != 0) {
    return readString(reader, item.text) && readMenuLevel(reader, depth + 1, item.children);
  }
  if (!reader.readU16(item.id) || !readString(reader, item.text)) return false;
  if (item.flags == 0 && item.id == 0 && item.text.empty()) item.flags = kMenuSeparator;
  return true;
}

// Reads items up to and including the one that carries MF_END.
bool readMenuLevel(ByteReader& reader, int depth, std::vector<MenuTemplateItem>& items) {
  if (depth > kMaxMenuDepth) return false;
  for (bool last = false; !last;) {
    MenuTemplateItem item;
    if (!readMenuItem(reader, depth, item, last)) return false;
    items.push_back(std::move(item));
  }
  return true;
}

}  // namespace

bool parseDialogTemplate(const unsigned char* data, size_t size, DialogTemplate& out) {
  if (data == nullptr) return false;
  out = DialogTemplate{};
  ByteReader reader(data, size);
  uint16_t itemCount = 0;
  if (!readDialogHeader(reader, out, itemCount)) return false;
  for (uint16_t i = 0; i < itemCount; ++i) {
    DialogItemTemplate item;
    if (!readDialogItem(reader, item)) return false;
    out.items.push_back(std::move(item));
  }
  return true;
}

bool parseMenuTemplate(const unsigned char* data, size_t size, std::vector<MenuTemplateItem>& out) {
  if (data == nullptr) return false;
  out.clear();
  ByteReader reader(data, size);
  uint16_t version = 0, headerSize = 0;
  if (!reader.readU16(version) || !reader.readU16(headerSize)) return false;
  if (version != kMenuTemplateVersion || !reader.skip(headerSize)) return false;
  return readMenuLevel(reader, 0, out);
}

}  // namespace layer
