// The resources linked into a program, and decoders for their binary forms.
//
// Where to start reading: the resource compiler (platform/rc) turns a program's
// .rc script into a generated source file whose static object calls
// registerResources() before main. Everything is stored in the binary forms a
// Windows resource section holds (DLGTEMPLATE, menu templates, DIBs, icon
// groups), so the loaders below parse exactly what such a section would give.
// Every parser checks sizes and offsets before it reads: a damaged resource is
// refused, never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace layer {

// Predefined resource types, as MAKEINTRESOURCE numbers.
enum : uint16_t {
  kResourceTypeBitmap = 2,
  kResourceTypeIcon = 3,
  kResourceTypeMenu = 4,
  kResourceTypeDialog = 5,
  kResourceTypeGroupIcon = 14,
};

struct ResourceEntry {
  uint16_t typeId;
  uint16_t nameId;    // 0 when the resource has a string name
  const char* name;   // upper-case string name, nullptr when integer
  uint16_t language;  // MAKELANGID(primary, sub)
  const unsigned char* data;
  uint32_t size;
};

// Adds a table of resources; the table must outlive every lookup (the
// generated tables are static).
void registerResources(const ResourceEntry* entries, size_t count);

// Win32-style lookup: an argument below 0x10000 is an integer id
// (MAKEINTRESOURCE); otherwise a string, where "#123" also means id 123.
// String names compare without regard to case. Returns the first match in
// registration order, or nullptr.
const ResourceEntry* findResource(const char* name, const char* type);
const ResourceEntry* findResourceById(uint16_t typeId, uint16_t nameId);
// The first resource of a type in registration order (for a program's own
// icon, its first icon group, as the desktop shell takes it), or nullptr.
const ResourceEntry* findFirstResourceOfType(uint16_t typeId);

// Ordinals that stand for the predefined control classes in a template.
enum : uint16_t {
  kClassAtomButton = 0x80,
  kClassAtomEdit = 0x81,
  kClassAtomStatic = 0x82,
  kClassAtomListBox = 0x83,
  kClassAtomScrollBar = 0x84,
  kClassAtomComboBox = 0x85,
};

struct DialogItemTemplate {
  uint32_t style = 0, exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  std::string className;     // "Button", "Edit", "Static", ... for the atoms
  std::string text;          // Windows-1252
  uint16_t textOrdinal = 0;  // set when the text field was 0xFFFF, n
};

struct DialogTemplate {
  uint32_t style = 0, exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;
  uint16_t menuOrdinal = 0;
  std::string className;
  uint16_t classOrdinal = 0;
  std::string caption;
  uint16_t pointSize = 0;  // only with DS_SETFONT
  std::string faceName;
  std::vector<DialogItemTemplate> items;
};

// Parses a classic DLGTEMPLATE with its DLGITEMTEMPLATEs. Extended templates
// (DLGTEMPLATEEX) and unknown class ordinals are refused.
bool parseDialogTemplate(const unsigned char* data, size_t size, DialogTemplate& out);

// Menu item option bits, as they appear in a menu template.
enum : uint16_t {
  kMenuGrayed = 0x0001,
  kMenuInactive = 0x0002,
  kMenuChecked = 0x0008,
  kMenuPopup = 0x0010,
  kMenuBarBreak = 0x0020,
  kMenuBreak = 0x0040,
  kMenuEnd = 0x0080,
  kMenuSeparator = 0x0800,
  kMenuHelp = 0x4000,
};

struct MenuTemplateItem {
  uint16_t flags = 0;  // the option word without kMenuEnd
  uint16_t id = 0;     // 0 for popups
  std::string text;    // Windows-1252
  std::vector<MenuTemplateItem> children;
};

// Parses a menu template (MENUITEMTEMPLATEHEADER version 0). A template
// separator is stored as an item with no flags, id 0 and no text; the parser
// reports it with kMenuSeparator set, so callers need not know that rule.
bool parseMenuTemplate(const unsigned char* data, size_t size, std::vector<MenuTemplateItem>& out);

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // top-down rows, 0xAARRGGBB, alpha 0xFF where opaque
};

// Decodes a packed DIB (BITMAPINFOHEADER, colour table, bits): 1, 4, 8, 24
// and 32 bits per pixel, BI_RGB, bottom-up or top-down.
bool decodeDib(const unsigned char* data, size_t size, DecodedImage& out);
// Whether decodeDib would succeed, and the picture's size, found without
// decoding it (nothing is allocated).
bool checkDib(const unsigned char* data, size_t size, int& width, int& height);

// Picks the image of an RT_GROUP_ICON that suits `wantedSize` best (that size,
// else the next larger, else the largest; more colours first) and decodes it
// from its RT_ICON resource, with the AND mask (or the image's own alpha
// channel) as alpha.
bool decodeIconGroup(const ResourceEntry& group, int wantedSize, DecodedImage& out);

// Decodes one RT_ICON image: a DIB of twice the icon's height holding the
// colour bits and then the 1-bit AND mask, or a PNG file (the form Windows
// keeps its large icon images in), decoded with libpng opened at run time.
bool decodeIconImage(const unsigned char* data, size_t size, DecodedImage& out);

}  // namespace layer
