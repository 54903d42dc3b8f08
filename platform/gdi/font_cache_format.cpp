// Writing and reading the font cache file's bytes.

#include "gdi/font_cache_format.h"

#include "kernel/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace layer {

namespace {

constexpr char kMagic[8] = {'D', 'L', 'G', 'F', 'O', 'N', 'T', '\0'};
// Raised whenever the layout changes, so an older file reads as foreign.
constexpr uint32_t kFormatVersion = 2;
constexpr size_t kHeaderSize = sizeof kMagic + 4 + 4 + 8;
// No glyph of a dialog-sized font comes near this; a larger box is damage.
constexpr int32_t kMaxGlyphSide = 1024;
constexpr size_t kMaxString = 4096;
constexpr uint32_t kMaxItems = 4096;
constexpr uint64_t kHashOffset = 14695981039346656037ull;
constexpr uint64_t kHashPrime = 1099511628211ull;

class Writer {
 public:
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    u32(static_cast<uint32_t>(v >> 32));
  }
  void text(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    bytes_.append(s);
  }
  void raw(std::string_view s) { bytes_.append(s); }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes)
      : bytes_(bytes), reader_(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) {}

  bool u32(uint32_t& v) { return reader_.readU32(v); }
  bool i32(int32_t& v) { return reader_.readI32(v); }
  bool u64(uint64_t& v) {
    uint32_t low = 0, high = 0;
    if (!u32(low) || !u32(high)) return false;
    v = low | (static_cast<uint64_t>(high) << 32);
    return true;
  }
  bool i64(int64_t& v) {
    uint64_t raw = 0;
    if (!u64(raw)) return false;
    v = static_cast<int64_t>(raw);
    return true;
  }
  bool flag(bool& v) {
    uint32_t raw = 0;
    if (!u32(raw) || raw > 1) return false;
    v = raw == 1;
    return true;
  }
  bool span(size_t length, std::string_view& out) {
    const size_t at = reader_.offset();
    if (!reader_.skip(length)) return false;
    out = bytes_.substr(at, length);
    return true;
  }
  bool text(std::string& out, size_t limit = kMaxString) {
    uint32_t length = 0;
    std::string_view s;
    if (!u32(length) || length > limit || !span(length, s)) return false;
    out.assign(s);
    return true;
  }
  bool atEnd() const { return reader_.remaining() == 0; }

 private:
  std::string_view bytes_;
  ByteReader reader_;
};

void writeRequest(Writer& out, const FontRequest& request) {
  out.text(request.face);
  out.i32(request.pointSize);
  out.i32(request.dpi);
  out.i32(request.weight == FontWeight::Bold ? 1 : 0);
}

bool readRequest(Reader& in, FontRequest& request) {
  bool bold = false;
  if (!in.text(request.face) || !in.i32(request.pointSize) || !in.i32(request.dpi) || !in.flag(bold)) return false;
  request.weight = bold ? FontWeight::Bold : FontWeight::Normal;
  return true;
}

void writeStamp(Writer& out, const FileStamp& stamp) {
  out.i32(stamp.present ? 1 : 0);
  out.u64(stamp.device);
  out.u64(stamp.inode);
  out.u64(stamp.size);
  out.u64(static_cast<uint64_t>(stamp.modifiedSeconds));
  out.u32(stamp.modifiedNanoseconds);
  out.u64(static_cast<uint64_t>(stamp.changedSeconds));
  out.u32(stamp.changedNanoseconds);
}

bool readStamp(Reader& in, FileStamp& stamp) {
  return in.flag(stamp.present) && in.u64(stamp.device) && in.u64(stamp.inode) && in.u64(stamp.size) &&
         in.i64(stamp.modifiedSeconds) && in.u32(stamp.modifiedNanoseconds) && in.i64(stamp.changedSeconds) &&
         in.u32(stamp.changedNanoseconds);
}

void writeKey(Writer& out, const FontCacheKey& key) {
  out.u32(static_cast<uint32_t>(key.environment.size()));
  for (const EnvironmentValue& value : key.environment) {
    out.text(value.name);
    out.i32(value.present ? 1 : 0);
    out.text(value.value);
  }
  out.u32(static_cast<uint32_t>(key.files.size()));
  for (const StampedPath& file : key.files) {
    out.text(file.path);
    writeStamp(out, file.stamp);
  }
  out.u32(key.fontconfigVersion);
  out.text(key.renderer);
}

bool readKey(Reader& in, FontCacheKey& key) {
  uint32_t count = 0;
  if (!in.u32(count) || count > kMaxItems) return false;
  key.environment.resize(count);
  for (EnvironmentValue& value : key.environment) {
    if (!in.text(value.name) || !in.flag(value.present) || !in.text(value.value)) return false;
  }
  if (!in.u32(count) || count > kMaxItems) return false;
  key.files.resize(count);
  for (StampedPath& file : key.files) {
    if (!in.text(file.path) || !readStamp(in, file.stamp)) return false;
  }
  return in.u32(key.fontconfigVersion) && in.text(key.renderer);
}

// How far a font's numbers may plausibly reach, in pixels, for the size it
// was asked for: its em (as the renderer computes it) several times over,
// with room for a tiny size. A record beyond that came from no renderer; it
// is refused like a damaged one rather than drawn (a cell of 100,000 pixels
// would lay out a dialog no memory holds, an advance of INT_MAX would
// overflow every sum of widths).
constexpr long kMaxEmPixels = 4096;
constexpr long kReachPerEm = 4;
constexpr long kReachSlack = 64;
// Hinting shifts a glyph's bearings by a fraction of a pixel (26.6 units);
// a few pixels either way is already far beyond what FreeType reports.
constexpr int kMaxBearingDelta = 64 * 64;

int reachOf(const FontRequest& request) {
  const long points = std::clamp<long>(request.pointSize, 1, kMaxEmPixels);
  const long dpi = std::clamp<long>(request.dpi, 1, kMaxEmPixels);
  const long em = std::clamp<long>((points * dpi + 36) / 72, 1, kMaxEmPixels);
  return static_cast<int>(em * kReachPerEm + kReachSlack);
}

bool within(int value, int low, int high) { return value >= low && value <= high; }

bool saneMetrics(const FontMetrics& m, int reach) {
  return within(m.height, 1, reach) && within(m.ascent, 0, reach) && within(m.underlineOffset, 1, reach) &&
         within(m.underlineThickness, 1, reach) && within(m.baseUnits.cx, 1, reach) && within(m.baseUnits.cy, 1, reach);
}

bool readGlyphBox(Reader& in, int reach, Glyph& g) {
  int32_t v[7];
  for (int32_t& x : v) {
    if (!in.i32(x)) return false;
  }
  g.left = v[0];
  g.top = v[1];
  g.width = v[2];
  g.height = v[3];
  g.advance = v[4];
  g.lsbDelta = v[5];
  g.rsbDelta = v[6];
  const int side = std::min(reach, static_cast<int>(kMaxGlyphSide));
  return within(g.width, 0, side) && within(g.height, 0, side) && within(g.left, -reach, reach) &&
         within(g.top, -reach, reach) && within(g.advance, 0, reach) &&
         within(g.lsbDelta, -kMaxBearingDelta, kMaxBearingDelta) &&
         within(g.rsbDelta, -kMaxBearingDelta, kMaxBearingDelta);
}

}  // namespace

uint64_t hashBytes(std::string_view bytes) {
  uint64_t hash = kHashOffset;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * kHashPrime;
  return hash;
}

std::string hexOfHash(uint64_t hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<size_t>(i)] = kDigits[hash & 0xF];
  return out;
}

std::string writeFontRecord(const FontRequest& request, const FontData& data) {
  Writer out;
  writeRequest(out, request);
  out.text(data.file);
  const FontMetrics& m = data.metrics;
  for (int v : {m.height, m.ascent, m.underlineOffset, m.underlineThickness, m.baseUnits.cx, m.baseUnits.cy})
    out.i32(v);
  size_t coverage = 0;
  for (const Glyph& g : data.glyphs) {
    for (int v : {g.left, g.top, g.width, g.height, g.advance, g.lsbDelta, g.rsbDelta}) out.i32(v);
    coverage += g.coverage.size();
  }
  out.u32(static_cast<uint32_t>(coverage));
  for (const Glyph& g : data.glyphs) out.raw({reinterpret_cast<const char*>(g.coverage.data()), g.coverage.size()});
  return std::move(out.bytes());
}

bool readFontRecord(std::string_view record, FontData& data) {
  Reader in(record);
  FontRequest request;
  if (!readRequest(in, request) || !in.text(data.file)) return false;
  FontMetrics& m = data.metrics;
  int32_t v[6];
  for (int32_t& x : v) {
    if (!in.i32(x)) return false;
  }
  m = FontMetrics{v[0], v[1], v[2], v[3], {v[4], v[5]}};
  const int reach = reachOf(request);
  if (!saneMetrics(m, reach)) return false;
  size_t wanted = 0;
  for (Glyph& g : data.glyphs) {
    if (!readGlyphBox(in, reach, g)) return false;
    wanted += static_cast<size_t>(g.width) * g.height;
  }
  uint32_t coverageSize = 0;
  std::string_view coverage;
  if (!in.u32(coverageSize) || coverageSize != wanted || !in.span(coverageSize, coverage) || !in.atEnd()) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(coverage.data());
  for (Glyph& g : data.glyphs) {
    const size_t size = static_cast<size_t>(g.width) * g.height;
    g.coverage = {bytes, size};
    bytes += size;
  }
  data.coverage.clear();
  return true;
}

std::string writeCacheFile(const FontCacheKey& key, const std::vector<std::string_view>& records) {
  Writer payload;
  writeKey(payload, key);
  payload.u32(static_cast<uint32_t>(records.size()));
  for (std::string_view record : records) payload.text(record);
  Writer out;
  out.raw({kMagic, sizeof kMagic});
  out.u32(kFormatVersion);
  out.u32(static_cast<uint32_t>(payload.bytes().size()));
  out.u64(hashBytes(payload.bytes()));
  out.raw(payload.bytes());
  return std::move(out.bytes());
}

bool parseCacheFile(std::string_view file, FontCacheKey& key,
                    std::vector<std::pair<FontRequest, std::string_view>>& records) {
  if (file.size() < kHeaderSize || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return false;
  Reader header(file.substr(sizeof kMagic, kHeaderSize - sizeof kMagic));
  uint32_t version = 0, payloadSize = 0;
  uint64_t hash = 0;
  if (!header.u32(version) || !header.u32(payloadSize) || !header.u64(hash)) return false;
  const std::string_view payload = file.substr(kHeaderSize);
  if (version != kFormatVersion || payloadSize != payload.size() || hashBytes(payload) != hash) return false;
  Reader in(payload);
  uint32_t count = 0;
  if (!readKey(in, key) || !in.u32(count) || count > kMaxItems) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    std::string_view record;
    if (!in.u32(length) || !in.span(length, record)) return false;
    Reader request(record);
    FontRequest asked;
    if (!readRequest(request, asked)) return false;
    records.emplace_back(std::move(asked), record);
  }
  return in.atEnd();
}

}  // namespace layer
