// The wire format between the endpoints of one desktop. Every frame is a
// fixed 48-byte header and a bounded payload (only text travels as payload).
// All integers are little-endian. A reader validates every field before it
// uses any of them: a frame that fails is dropped with a line on standard
// error, and a header that cannot be trusted ends the connection, because
// after it the stream can no longer be split into frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace layer::desktop {

constexpr uint32_t kFrameMagic = 0x464C4744;  // "DGLF" read as little-endian bytes
constexpr uint16_t kFrameVersion = 1;
constexpr size_t kFrameHeaderSize = 48;
constexpr size_t kMaxPayload = 64 * 1024;  // the longest text that crosses

enum class FrameType : uint16_t {
  Send = 1,       // a sent message; answered by a Reply
  Reply = 2,      // the answer to any request, matched by sequence
  Post = 3,       // a posted message; answered once it is queued (or could not be)
  Marker = 4,     // "tell me when this process dispatched what I posted"; answered late
  FindChild = 5,  // the child of hwnd with control id wparam; answered with its handle
  Pointer = 6,    // move the pointer onto the centre of hwnd; answered when queued
  Shot = 7,       // save hwnd's pixels to the path in the payload; answered with 1 or 0
  Children = 8,   // hwnd's descendants from number wparam on; answered with lines of text
  // The text of hwnd's child with control id wparam, at most lparam bytes
  // with its NUL (WM_GETTEXT); answered with the child's handle (0 when
  // there is none) and the text: GetDlgItemText in one round trip.
  ItemText = 9,
  // A Post and the Marker behind it in one request: answered at once when
  // the message could not be queued (flags as for a Post), else once the
  // receiver dispatched it, or showed a dialog box first, as a Marker is.
  // What a script's click waits for, in one round trip instead of two.
  PostHandled = 10,
  // A posted message sent on credit: not answered, and carrying no
  // sequence. The receiver set room aside in its queue for it when it
  // granted the credit, so it cannot find the queue full.
  PostAhead = 11,
  // "How many posts may I send on credit?": answered with a grant. Sent
  // while some credit is left, so the sender need not stop for the answer.
  Credit = 12,
};
constexpr uint16_t kFirstFrameType = 1;
constexpr uint16_t kLastFrameType = 12;

// Flags of a Reply.
constexpr uint32_t kReplyNotDelivered = 0x1;  // no such window, or the message was refused
constexpr uint32_t kReplyModalShown = 0x2;    // a marker released because a dialog box showed
constexpr uint32_t kReplyRefused = 0x4;       // with NotDelivered: the message carries a pointer
constexpr uint32_t kReplyQueueFull = 0x8;     // with NotDelivered: the receiver's queue is full
// A PostHandled that was queued, but nothing will tell when it is handled:
// with QueueFull, the marker behind it found no room; alone, the receiver
// left the desktop before it got there.
constexpr uint32_t kReplyUnconfirmed = 0x10;
// The answer grants credit: wparam more posts may follow as PostAhead, each
// with its place in the receiver's queue set aside already.
constexpr uint32_t kReplyCredit = 0x20;
constexpr uint32_t kKnownReplyFlags =
    kReplyNotDelivered | kReplyModalShown | kReplyRefused | kReplyQueueFull | kReplyUnconfirmed | kReplyCredit;
// The most credit one answer grants: a queue holds no more than this.
constexpr uint64_t kMostCredit = 10000;

struct Frame {
  FrameType type = FrameType::Send;
  uint32_t flags = 0;
  uint32_t sequence = 0;
  uint32_t hwnd = 0;
  uint32_t msg = 0;
  uint64_t wparam = 0;
  uint64_t lparam = 0;
  std::string payload;
};

// The bytes of a frame; the payload must not exceed kMaxPayload.
std::vector<unsigned char> encodeFrame(const Frame& frame);

// What a reader makes of the bytes it has so far.
enum class DecodeStatus {
  NeedMore,    // not a whole frame yet
  Complete,    // `frame` holds a valid frame of `consumed` bytes
  BadContent,  // a whole frame of `consumed` bytes arrived but is not valid: drop it
  BadHeader,   // magic, version or length are wrong: the stream is lost
};
struct DecodeResult {
  DecodeStatus status = DecodeStatus::NeedMore;
  size_t consumed = 0;
  std::string problem;  // for the log line
};
DecodeResult decodeFrame(const unsigned char* data, size_t size, Frame& frame);

// Checks the fields that depend on the type (which messages may carry a
// payload, which flags a type may have). Empty when valid.
std::string checkFrame(const Frame& frame);

}  // namespace layer::desktop
