// PNG files of surfaces: any window can be saved, and tests read them back.
#pragma once

#include "gdi/surface.h"

#include <string>

namespace layer {

// Writes an 8-bit RGB PNG. False (and no partial file kept) on any failure.
bool writePng(const Surface& surface, const std::string& path);
// Reads any PNG libpng understands into surface (alpha dropped, composited on
// black). False on any failure, leaving surface untouched.
bool readPng(const std::string& path, Surface& surface);

}  // namespace layer
