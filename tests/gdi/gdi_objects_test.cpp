#include "gdi/dc.h"
#include "kernel/resources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace layer;

namespace {

constexpr Color kGround = 0x445566;

// A memory DC holding a 3 x 2 bitmap with distinct pixels.
class MemoryDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Surface picture(3, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) picture.setPixel(x, y, makeColor(10 + x, 20 + y, 30));
    bitmap = createBitmap(std::move(picture));
    memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
  }
  void TearDown() override {
    DeleteDC(memory);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap = nullptr;
  HDC memory = nullptr;
};

BITMAP bitmapInfo(HGDIOBJ h) {
  BITMAP bm;
  std::memset(&bm, 0xCC, sizeof bm);
  EXPECT_EQ(GetObjectA(h, sizeof bm, &bm), static_cast<int>(sizeof bm));
  return bm;
}

}  // namespace

TEST_F(MemoryDcTest, SelectReturnsThePreviousBitmap) {
  const HGDIOBJ original = SelectObject(memory, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(bitmapInfo(original).bmWidth, 1);  // the 1 x 1 bitmap a new DC starts with
  EXPECT_EQ(SelectObject(memory, original), bitmap);
  EXPECT_EQ(SelectObject(memory, bitmap), original);
}

TEST_F(MemoryDcTest, GetObjectDescribesTheBitmap) {
  const BITMAP bm = bitmapInfo(bitmap);
  EXPECT_EQ(bm.bmType, 0);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmWidthBytes, 12);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmBits, nullptr);
  EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  BITMAP small;
  EXPECT_EQ(GetObjectA(bitmap, 4, &small), 0);
  EXPECT_EQ(GetObjectA(memory, sizeof small, &small), 0);  // a DC is not a bitmap
}

TEST_F(MemoryDcTest, BitBltCopiesIntoAPaintDc) {
  SelectObject(memory, bitmap);
  Surface window(20, 20, kGround);
  // The client area starts at (5, 5) on the surface and is clipped at x 7.
  HDC paint = createPaintDC(Canvas(window, {5, 5}, {5, 5, 7, 20}));
  EXPECT_TRUE(BitBlt(paint, 0, 0, 3, 2, memory, 0, 0, SRCCOPY));
  EXPECT_EQ(window.pixel(5, 5), makeColor(10, 20, 30));
  EXPECT_EQ(window.pixel(6, 6), makeColor(11, 21, 30));
  EXPECT_EQ(window.pixel(7, 5), kGround);  // outside the clip
  EXPECT_EQ(window.pixel(4, 4), kGround);
  EXPECT_TRUE(BitBlt(paint, 0, 10, 2, 1, memory, 1, 1, SRCCOPY));  // part of the source
  EXPECT_EQ(window.pixel(5, 15), makeColor(11, 21, 30));
  EXPECT_FALSE(BitBlt(paint, 0, 0, 3, 2, memory, 0, 0, 0x00EE0086));  // SRCPAINT is not offered
  releasePaintDC(paint);
  EXPECT_EQ(canvasOfDC(paint), nullptr);
}

TEST_F(MemoryDcTest, ABitmapLivesInOneDcAtATime) {
  ASSERT_NE(SelectObject(memory, bitmap), nullptr);
  HDC other = CreateCompatibleDC(memory);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));  // still selected: kept
  EXPECT_TRUE(DeleteDC(memory));       // deselects without deleting it
  memory = nullptr;
  EXPECT_NE(SelectObject(other, bitmap), nullptr);
  EXPECT_EQ(bitmapInfo(bitmap).bmWidth, 3);
  DeleteDC(other);
}

TEST(GdiHandles, DeletedAndForgedHandlesFail) {
  HBITMAP bitmap = createBitmap(Surface(2, 2));
  EXPECT_TRUE(DeleteObject(bitmap));
  BITMAP bm;
  EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), 0);
  EXPECT_FALSE(DeleteObject(bitmap));
  int notAnObject = 0;
  HDC forged = reinterpret_cast<HDC>(&notAnObject);
  EXPECT_EQ(CreateCompatibleDC(forged), nullptr);
  EXPECT_EQ(SelectObject(forged, GetStockObject(0)), nullptr);
  EXPECT_FALSE(DeleteDC(forged));
  EXPECT_FALSE(BitBlt(forged, 0, 0, 1, 1, forged, 0, 0, SRCCOPY));
  Surface s(4, 4);
  HDC paint = createPaintDC(Canvas(s));
  EXPECT_FALSE(DeleteDC(paint));  // paint DCs are released by their owner
  HDC memory = CreateCompatibleDC(paint);
  HBITMAP b2 = createBitmap(Surface(1, 1));
  EXPECT_EQ(SelectObject(paint, b2), nullptr);  // bitmaps go into memory DCs only
  DeleteObject(b2);
  DeleteDC(memory);
  ASSERT_NE(canvasOfDC(paint), nullptr);
  releasePaintDC(paint);
  // Just looked up, and gone: the lookup must not remember it.
  EXPECT_EQ(canvasOfDC(paint), nullptr);
}

TEST(GdiBrushes, StockAndSolidBrushes) {
  Color c = 0;
  EXPECT_TRUE(colorOfBrush(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), c));
  EXPECT_EQ(c, colors::white);
  EXPECT_FALSE(colorOfBrush(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), c));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // harmless, and the brush stays
  EXPECT_TRUE(colorOfBrush(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), c));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_TRUE(colorOfBrush(red, c));
  EXPECT_EQ(c, 0xFF0000u);
  EXPECT_TRUE(colorOfBrush(sysColorBrush(COLOR_BTNFACE), c));
  EXPECT_EQ(c, colors::buttonFace);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_FALSE(colorOfBrush(red, c));
}

TEST(GdiText, TextColourAndModeStateRoundTrip) {
  Surface s(60, 20, kGround);
  HDC paint = createPaintDC(Canvas(s));
  EXPECT_EQ(SetTextColor(paint, RGB(0, 0, 255)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(paint, RGB(0, 0, 255)), RGB(0, 0, 255));
  EXPECT_EQ(SetBkMode(paint, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(paint, 99), 0);
  EXPECT_TRUE(TextOutA(paint, 2, 2, "Hi", 2));
  int blue = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) blue += s.pixel(x, y) == 0x0000FFu;
  EXPECT_GT(blue, 0);
  releasePaintDC(paint);
  EXPECT_EQ(SetTextColor(paint, 0), 0xFFFFFFFFu);  // CLR_INVALID once released
}

// A released paint DC is kept to be handed out again; the next one must
// start afresh, with nothing of what was done to the last one.
TEST(GdiText, ANewPaintDcKeepsNothingOfTheLast) {
  Surface first(10, 10, kGround), second(10, 10, kGround);
  HDC paint = createPaintDC(Canvas(first));
  SetTextColor(paint, RGB(0, 0, 255));
  SetBkMode(paint, TRANSPARENT);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(paint, red);
  releasePaintDC(paint);
  EXPECT_TRUE(DeleteObject(red)) << "the brush is still selected into a DC given back";
  HDC next = createPaintDC(Canvas(second));
  EXPECT_EQ(SetTextColor(next, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkMode(next, OPAQUE), OPAQUE);
  ASSERT_NE(canvasOfDC(next), nullptr);
  EXPECT_EQ(&canvasOfDC(next)->surface(), &second);
  releasePaintDC(next);
}

namespace {
// A 2 x 2 24-bit bottom-up DIB: bottom row blue, green; top row red, white.
constexpr std::array<unsigned char, 40 + 16> kDib = [] {
  std::array<unsigned char, 56> d{};
  const unsigned char header[] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  for (size_t i = 0; i < sizeof header; ++i) d[i] = header[i];
  const unsigned char rows[] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};  // BGR, padded to 8
  for (size_t i = 0; i < sizeof rows; ++i) d[40 + i] = rows[i];
  return d;
}();
// A 2 x 1 1-bit DIB with one colour in its table (biClrUsed 1) whose
// second pixel uses index 1: decoding it fails.
constexpr std::array<unsigned char, 40 + 4 + 4> kBadIndexDib = [] {
  std::array<unsigned char, 48> d{};
  const unsigned char header[] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};
  for (size_t i = 0; i < sizeof header; ++i) d[i] = header[i];
  d[32] = 1;           // biClrUsed
  d[44] = 0b01000000;  // pixel 0 index 0, pixel 1 index 1
  return d;
}();
const ResourceEntry kEntries[] = {
    {2, 0, "IDB_GDITEST", 0x0410, kDib.data(), static_cast<uint32_t>(kDib.size())},
    {2, 0, "IDB_BADINDEX", 0x0410, kBadIndexDib.data(), static_cast<uint32_t>(kBadIndexDib.size())},
};

void registerTestBitmaps() {
  static const bool registered = (registerResources(kEntries, std::size(kEntries)), true);
  ASSERT_TRUE(registered);
}
}  // namespace

TEST(LoadBitmap, FindsTheBitmapResourceByName) {
  registerTestBitmaps();
  HBITMAP bitmap = LoadBitmapA(nullptr, "idb_gditest");
  ASSERT_NE(bitmap, nullptr);
  const Surface* s = surfaceOfBitmap(bitmap);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->width(), 2);
  EXPECT_EQ(s->pixel(0, 0), 0xFF0000u);  // top row first
  EXPECT_EQ(s->pixel(1, 0), 0xFFFFFFu);
  EXPECT_EQ(s->pixel(0, 1), 0x0000FFu);
  EXPECT_EQ(s->pixel(1, 1), 0x00FF00u);
  EXPECT_EQ(LoadBitmapA(nullptr, "NO_SUCH_BITMAP"), nullptr);
  DeleteObject(bitmap);
}

// A picture that may never be shown costs nothing until it is: its size is
// known at once, its pixels are decoded when it is first selected.
TEST(LoadBitmap, DecodesOnlyWhenFirstSelected) {
  registerTestBitmaps();
  HBITMAP bitmap = LoadBitmapA(nullptr, "IDB_GDITEST");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_FALSE(bitmapDecoded(bitmap));
  const BITMAP info = bitmapInfo(bitmap);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_FALSE(bitmapDecoded(bitmap)) << "asking for the size decoded the picture";
  HDC memory = CreateCompatibleDC(nullptr);
  SelectObject(memory, bitmap);
  EXPECT_TRUE(bitmapDecoded(bitmap));
  EXPECT_EQ(canvasOfDC(memory)->surface().pixel(1, 1), 0x00FF00u);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

TEST(LoadBitmap, APictureThatCannotBeDecodedIsRefusedAtOnce) {
  registerTestBitmaps();
  EXPECT_EQ(LoadBitmapA(nullptr, "IDB_BADINDEX"), nullptr);
}
