/*
 * Lays parsed dialogs and menus out as flat byte images. Each encode function fills a ByteWriter
 * of its own, which the helpers append to by reference, and moves the buffer out at the end.
 * Fields carry no tags, so the order of the calls is the format itself.
 */
#include "template_writer.h"

#include "kernel/codepage.h"

namespace rc {
namespace {

constexpr uint16_t kOrdinalMarker = 0xFFFF;
constexpr uint32_t kDsSetFont = 0x40;
constexpr uint16_t kMfPopup = 0x10;
constexpr uint16_t kMfEnd = 0x80;

class ByteWriter {
 public:
  // Low byte first: 0x1234 is stored as 34 12.
  void u16(uint16_t value) {
    bytes_.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes_.push_back(static_cast<unsigned char>(value >> 8));
  }
  void u32(uint32_t value) {
    u16(static_cast<uint16_t>(value & 0xFFFF));
    u16(static_cast<uint16_t>(value >> 16));
  }
  void i16(int16_t value) { u16(static_cast<uint16_t>(value)); }
  void utf16z(const std::string& cp1252) {
    for (char16_t unit : layer::utf16FromCp1252(cp1252)) u16(unit);
    u16(0);
  }
  // A sz_Or_Ord field.
  void nameOrId(const NameOrId& value) {
    if (value.isId) {
      u16(kOrdinalMarker);
      u16(value.id);
    } else {
      utf16z(value.name);
    }
  }
  // An absent value is one zero word, the same bytes as an empty string.
  void optionalNameOrId(const std::optional<NameOrId>& value) {
    if (value)
      nameOrId(*value);
    else
      u16(0);
  }
  // Counts from the start of the buffer: at 30 bytes it adds two zeros to reach 32, at 32 none.
  void alignToDword() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<unsigned char> take() { return std::move(bytes_); }

 private:
  std::vector<unsigned char> bytes_;
};

void writeRect(ByteWriter& out, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  out.i16(x);
  out.i16(y);
  out.i16(cx);
  out.i16(cy);
}

void writeControl(ByteWriter& out, const ControlDef& control) {
  out.alignToDword();
  out.u32(control.style);
  out.u32(control.exStyle);
  writeRect(out, control.x, control.y, control.cx, control.cy);
  out.u16(control.id);
  out.nameOrId(control.className);
  out.nameOrId(control.text);
  out.u16(0);  // no creation data
}

void writeMenuItems(ByteWriter& out, const std::vector<MenuItemDef>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItemDef& item = items[i];
    uint16_t option = item.flags;
    if (item.isPopup) option |= kMfPopup;
    // Each level marks its own last item, since no item count is stored and this bit is what ends
    // the list.
    if (i + 1 == items.size()) option |= kMfEnd;
    out.u16(option);
    // A popup has no id word; its children follow its text directly.
    if (!item.isPopup) out.u16(item.id);
    out.utf16z(item.text);
    if (item.isPopup) writeMenuItems(out, item.children);
  }
}

}  // namespace

std::vector<unsigned char> encodeDialog(const DialogDef& dialog) {
  ByteWriter out;
  uint32_t style = dialog.style | (dialog.hasFont ? kDsSetFont : 0);
  out.u32(style);
  out.u32(dialog.exStyle);
  out.u16(static_cast<uint16_t>(dialog.controls.size()));
  writeRect(out, dialog.x, dialog.y, dialog.cx, dialog.cy);
  out.optionalNameOrId(dialog.menu);
  out.optionalNameOrId(dialog.className);
  out.utf16z(dialog.caption);
  // Tests the merged style, not hasFont, so a style that already holds 0x40 still gets the font
  // fields that bit promises.
  if (style & kDsSetFont) {
    out.u16(dialog.pointSize);
    out.utf16z(dialog.faceName);
  }
  for (const ControlDef& control : dialog.controls) writeControl(out, control);
  return out.take();
}

std::vector<unsigned char> encodeMenu(const std::vector<MenuItemDef>& items) {
  ByteWriter out;
  out.u16(0);  // version
  out.u16(0);  // offset from the header to the first item
  writeMenuItems(out, items);
  return out.take();
}

}  // namespace rc
