#include "reference_pictures.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gdi/font.h"
#include "gdi/png.h"
#include "user/window.h"

namespace {

constexpr uint32_t kColourMask = 0x00FFFFFF;
constexpr char kFingerprintFile[] = "fingerprint.txt";

std::string referencePath(const std::string& name) {
  return std::string(DLG_REFERENCE_PICTURE_DIR) + "/" + name + ".png";
}

bool updating() {
  const char* value = getenv("DLG_UPDATE_PICTURES");
  return value != nullptr && std::string(value) == "1";
}

// What decides the glyphs: the font file the dialogs' face resolves to (by
// name and size, so a new release of the font counts) and FreeType's version.
std::string fingerprintHere() {
  const std::string file = layer::Font::defaultGui().file();
  std::error_code error;
  const auto bytes = std::filesystem::file_size(file, error);
  std::ostringstream out;
  out << "font " << std::filesystem::path(file).filename().string() << " " << (error ? 0 : bytes) << "\n"
      << "freetype " << FREETYPE_MAJOR << "." << FREETYPE_MINOR << "." << FREETYPE_PATCH << "\n";
  return out.str();
}

std::string fingerprintKept() {
  std::ifstream in(std::string(DLG_REFERENCE_PICTURE_DIR) + "/" + kFingerprintFile);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool referencePicturesApply(std::string& why) {
  if (updating()) {
    std::ofstream(std::string(DLG_REFERENCE_PICTURE_DIR) + "/" + kFingerprintFile) << fingerprintHere();
    return true;
  }
  const std::string here = fingerprintHere(), kept = fingerprintKept();
  if (here == kept) return true;
  why = "the reference pictures were made with\n" + kept + "and this machine has\n" + here;
  return false;
}

void expectSameAsReference(HWND hwnd, const std::string& name) {
  SCOPED_TRACE(name);
  layer::Window* window = layer::findLocalWindow(hwnd);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->top) << "not a top-level window";
  const layer::Surface& shown = window->top->surface;
  ASSERT_TRUE(layer::writePng(shown, std::string(DLG_PICTURES_OUT_DIR) + "/" + name + ".png"));
  if (updating()) {
    ASSERT_TRUE(layer::writePng(shown, referencePath(name)));
    return;
  }
  layer::Surface reference;
  ASSERT_TRUE(layer::readPng(referencePath(name), reference)) << "no reference picture " << referencePath(name);
  ASSERT_EQ(shown.width(), reference.width());
  ASSERT_EQ(shown.height(), reference.height());
  int differing = 0, firstX = -1, firstY = -1;
  uint32_t firstShown = 0, firstWanted = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const uint32_t got = shown.row(y)[x] & kColourMask, wanted = reference.row(y)[x] & kColourMask;
      if (got == wanted) continue;
      if (differing++ == 0) firstX = x, firstY = y, firstShown = got, firstWanted = wanted;
    }
  }
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY << std::hex << ": 0x" << firstShown
                          << " where the reference has 0x" << firstWanted << " (the pixels shown are in "
                          << DLG_PICTURES_OUT_DIR << ")";
}
