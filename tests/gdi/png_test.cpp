#include "gdi/png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace layer;

TEST(Png, RoundTripKeepsEveryPixel) {
  Surface s(7, 5, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) s.setPixel(x, y, makeColor(x * 36, y * 60, (x * y) & 0xFF));
  const std::string path = (std::filesystem::temp_directory_path() / "gdi_png_roundtrip.png").string();
  ASSERT_TRUE(writePng(s, path));
  Surface back;
  ASSERT_TRUE(readPng(path, back));
  std::remove(path.c_str());
  ASSERT_EQ(back.width(), 7);
  ASSERT_EQ(back.height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(back.pixel(x, y), s.pixel(x, y)) << x << "," << y;
}

TEST(Png, FailuresReportFalseAndKeepTheSurface) {
  Surface s(2, 2, 0xABCDEF);
  EXPECT_FALSE(writePng(s, "/nonexistent-dir/x.png"));
  EXPECT_FALSE(writePng(Surface(), (std::filesystem::temp_directory_path() / "gdi_empty.png").string()));
  EXPECT_FALSE(readPng("/nonexistent-dir/x.png", s));
  EXPECT_EQ(s.width(), 2);
  EXPECT_EQ(s.pixel(0, 0), 0xABCDEFu);
}
