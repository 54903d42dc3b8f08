// What a saved picture of a tooltip shows: the classic frame (a black line
// around the info colour), whether the text stays clear of that frame, and
// how many lines of text it holds.
#pragma once

#include <string>

namespace slot_tips {

struct TipPicture {
  int width = 0;
  int height = 0;
  bool blackFrame = false;   // every pixel of the outer ring is black
  bool clearInside = false;  // the ring just inside it is all info colour
  int textLines = 0;         // bands of rows holding text, top to bottom
};

// False when the file cannot be read as a PNG.
bool examineTipPicture(const std::string& path, TipPicture& picture);

}  // namespace slot_tips
