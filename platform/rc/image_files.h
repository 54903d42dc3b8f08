// Converting the picture files that BITMAP and ICON statements name into
// resources, checked with the runtime's own decoders so that a picture that
// builds also loads. `path` and `pos` only name the file in errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace rc {

// A .bmp file without its 14-byte file header: the packed DIB that an
// RT_BITMAP resource holds.
std::vector<unsigned char> packedDibFromBmpFile(const std::string& fileText, const std::string& path,
                                                const SourcePos& pos);

struct IconImageInfo {
  uint8_t width = 0, height = 0, colourCount = 0;
  uint16_t planes = 0, bitCount = 0;
  uint32_t size = 0;
};

struct IconFile {
  std::vector<IconImageInfo> infos;
  std::vector<std::vector<unsigned char>> images;  // one RT_ICON resource each
};

// The images of an .ico file, each one RT_ICON resource.
IconFile iconFromIcoFile(const std::string& fileText, const std::string& path, const SourcePos& pos);

// The RT_GROUP_ICON directory for an icon whose images got the ids
// firstId, firstId + 1, ...
std::vector<unsigned char> encodeIconGroup(const IconFile& icon, uint16_t firstId);

}  // namespace rc
