#include "desktop/frame.h"

#include <windows.h>

#include <cstring>

#include "desktop/message_crossing.h"

namespace layer::desktop {
namespace {

// Offsets of the header fields.
constexpr size_t kOffMagic = 0;
constexpr size_t kOffVersion = 4;
constexpr size_t kOffType = 6;
constexpr size_t kOffFlags = 8;
constexpr size_t kOffSequence = 12;
constexpr size_t kOffHwnd = 16;
constexpr size_t kOffMsg = 20;
constexpr size_t kOffWparam = 24;
constexpr size_t kOffLparam = 32;
constexpr size_t kOffLength = 40;
constexpr size_t kOffReserved = 44;

template <typename T>
void putLittle(unsigned char* at, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

template <typename T>
T getLittle(const unsigned char* at) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(at[i]) << (8 * i);
  return value;
}

bool expectsReply(FrameType type) { return type != FrameType::Reply && type != FrameType::PostAhead; }

bool hasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

std::vector<unsigned char> encodeFrame(const Frame& frame) {
  std::vector<unsigned char> bytes(kFrameHeaderSize + frame.payload.size());
  unsigned char* h = bytes.data();
  putLittle<uint32_t>(h + kOffMagic, kFrameMagic);
  putLittle<uint16_t>(h + kOffVersion, kFrameVersion);
  putLittle<uint16_t>(h + kOffType, static_cast<uint16_t>(frame.type));
  putLittle<uint32_t>(h + kOffFlags, frame.flags);
  putLittle<uint32_t>(h + kOffSequence, frame.sequence);
  putLittle<uint32_t>(h + kOffHwnd, frame.hwnd);
  putLittle<uint32_t>(h + kOffMsg, frame.msg);
  putLittle<uint64_t>(h + kOffWparam, frame.wparam);
  putLittle<uint64_t>(h + kOffLparam, frame.lparam);
  putLittle<uint32_t>(h + kOffLength, static_cast<uint32_t>(frame.payload.size()));
  putLittle<uint32_t>(h + kOffReserved, 0);
  if (!frame.payload.empty()) {
    std::memcpy(h + kFrameHeaderSize, frame.payload.data(), frame.payload.size());
  }
  return bytes;
}

DecodeResult decodeFrame(const unsigned char* data, size_t size, Frame& frame) {
  DecodeResult result;
  if (size < kFrameHeaderSize) return result;
  const uint32_t magic = getLittle<uint32_t>(data + kOffMagic);
  const uint16_t version = getLittle<uint16_t>(data + kOffVersion);
  const uint32_t length = getLittle<uint32_t>(data + kOffLength);
  if (magic != kFrameMagic) {
    result.status = DecodeStatus::BadHeader;
    result.problem = "bad magic";
    return result;
  }
  if (version != kFrameVersion) {
    result.status = DecodeStatus::BadHeader;
    result.problem = "unsupported version " + std::to_string(version);
    return result;
  }
  if (length > kMaxPayload) {
    result.status = DecodeStatus::BadHeader;
    result.problem = "payload of " + std::to_string(length) + " bytes is too long";
    return result;
  }
  if (size < kFrameHeaderSize + length) return result;

  result.consumed = kFrameHeaderSize + length;
  const uint16_t type = getLittle<uint16_t>(data + kOffType);
  if (type < kFirstFrameType || type > kLastFrameType) {
    result.status = DecodeStatus::BadContent;
    result.problem = "unknown frame type " + std::to_string(type);
    return result;
  }
  if (getLittle<uint32_t>(data + kOffReserved) != 0) {
    result.status = DecodeStatus::BadContent;
    result.problem = "reserved field is not zero";
    return result;
  }
  frame.type = static_cast<FrameType>(type);
  frame.flags = getLittle<uint32_t>(data + kOffFlags);
  frame.sequence = getLittle<uint32_t>(data + kOffSequence);
  frame.hwnd = getLittle<uint32_t>(data + kOffHwnd);
  frame.msg = getLittle<uint32_t>(data + kOffMsg);
  frame.wparam = getLittle<uint64_t>(data + kOffWparam);
  frame.lparam = getLittle<uint64_t>(data + kOffLparam);
  frame.payload.assign(reinterpret_cast<const char*>(data + kFrameHeaderSize), length);
  result.problem = checkFrame(frame);
  result.status = result.problem.empty() ? DecodeStatus::Complete : DecodeStatus::BadContent;
  return result;
}

std::string checkFrame(const Frame& frame) {
  if (expectsReply(frame.type) && frame.sequence == 0) return "request without a sequence number";
  if (frame.type == FrameType::PostAhead && frame.sequence != 0) return "a post on credit with a sequence number";
  if (frame.type != FrameType::Reply) {
    if (frame.flags != 0) return "flags on a request";
    if (frame.hwnd == 0) return "request without a window";
  }
  switch (frame.type) {
    case FrameType::Send:
      if (!frame.payload.empty() && classifyMessage(frame.msg) != Crossing::TextIn) {
        return "payload on a message without text";
      }
      if (hasNul(frame.payload)) return "text with a NUL byte";
      return {};
    case FrameType::Reply:
      if ((frame.flags & ~kKnownReplyFlags) != 0) return "unknown reply flags";
      if ((frame.flags & kReplyCredit) != 0 && frame.wparam > kMostCredit) return "credit beyond any queue";
      if (hasNul(frame.payload)) return "text with a NUL byte";
      return {};
    case FrameType::ItemText:
      if (frame.lparam > kMaxPayload + 1) return "text room beyond what a frame holds";
      [[fallthrough]];
    case FrameType::FindChild:
      if (frame.wparam > 0xFFFF) return "control id out of range";
      [[fallthrough]];
    case FrameType::Post:
    case FrameType::PostAhead:
    case FrameType::Credit:
    case FrameType::PostHandled:
    case FrameType::Marker:
    case FrameType::Pointer:
    case FrameType::Children:
      if (!frame.payload.empty()) return "payload on a frame without text";
      return {};
    case FrameType::Shot:
      if (frame.payload.empty() || frame.payload[0] != '/') return "shot without an absolute path";
      if (hasNul(frame.payload)) return "path with a NUL byte";
      return {};
  }
  return "unknown frame type";
}

}  // namespace layer::desktop
