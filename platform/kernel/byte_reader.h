// A bounds-checked little-endian reader over a resource's bytes. Every read
// reports failure instead of reading past the end, so the resource parsers
// can treat damaged data as plain "malformed".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace layer {

class ByteReader {
 public:
  ByteReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  size_t offset() const { return offset_; }
  size_t remaining() const { return size_ - offset_; }

  bool seek(size_t offset) {
    if (offset > size_) return false;
    offset_ = offset;
    return true;
  }
  bool skip(size_t count) { return count <= remaining() && seek(offset_ + count); }
  // Moves to the next multiple of four from the start of the data.
  bool alignToDword() { return skip((4 - offset_ % 4) % 4); }

  bool readU8(uint8_t& value) {
    if (remaining() < 1) return false;
    value = data_[offset_++];
    return true;
  }
  bool readU16(uint16_t& value) {
    if (remaining() < 2) return false;
    value = static_cast<uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
    offset_ += 2;
    return true;
  }
  bool readI16(int16_t& value) {
    uint16_t raw = 0;
    if (!readU16(raw)) return false;
    value = static_cast<int16_t>(raw);
    return true;
  }
  bool readU32(uint32_t& value) {
    uint16_t low = 0, high = 0;
    if (!readU16(low) || !readU16(high)) return false;
    value = low | (static_cast<uint32_t>(high) << 16);
    return true;
  }
  bool readI32(int32_t& value) {
    uint32_t raw = 0;
    if (!readU32(raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
  }
  // A NUL-terminated UTF-16 string; fails when the terminator is missing.
  bool readUtf16z(std::u16string& value) {
    value.clear();
    for (;;) {
      uint16_t unit = 0;
      if (!readU16(unit)) return false;
      if (unit == 0) return true;
      value += static_cast<char16_t>(unit);
    }
  }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace layer
