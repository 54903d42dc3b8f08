// A small PNG writer for the Windows client's screenshots: 8-bit RGB, no
// filtering, the image data compressed by zlib, which is linked in
// statically so that dlgctl.exe still needs no DLL beyond Windows' own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dlgclient {

// The PNG file of an image given as rows of red, green and blue bytes, top
// row first; empty when zlib cannot compress it.
std::vector<uint8_t> encodeRgbPng(int width, int height, const std::vector<uint8_t>& rgb);

// Writes that file; false when the size does not match the pixels or the
// file cannot be written.
bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace dlgclient
