#include "desktop/frame.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace layer::desktop {
namespace {

Frame sampleSend() {
  Frame frame;
  frame.type = FrameType::Send;
  frame.sequence = 7;
  frame.hwnd = 0x00300001;
  frame.msg = WM_SETTEXT;
  frame.wparam = 0xFFFFFFFFFFFFFFFFull;
  frame.lparam = 0x8000000000000001ull;
  frame.payload = "Pellix by Kestrum \xE8";
  return frame;
}

TEST(FrameTest, RoundTripKeepsEveryField) {
  const Frame sent = sampleSend();
  const auto bytes = encodeFrame(sent);
  ASSERT_EQ(bytes.size(), kFrameHeaderSize + sent.payload.size());
  Frame got;
  DecodeResult result = decodeFrame(bytes.data(), bytes.size(), got);
  ASSERT_EQ(result.status, DecodeStatus::Complete) << result.problem;
  EXPECT_EQ(result.consumed, bytes.size());
  EXPECT_EQ(got.type, sent.type);
  EXPECT_EQ(got.sequence, sent.sequence);
  EXPECT_EQ(got.hwnd, sent.hwnd);
  EXPECT_EQ(got.msg, sent.msg);
  EXPECT_EQ(got.wparam, sent.wparam);
  EXPECT_EQ(got.lparam, sent.lparam);
  EXPECT_EQ(got.payload, sent.payload);
}

TEST(FrameTest, PartialFramesAskForMore) {
  const auto bytes = encodeFrame(sampleSend());
  Frame got;
  for (size_t size : {size_t{0}, size_t{1}, kFrameHeaderSize - 1, kFrameHeaderSize, bytes.size() - 1}) {
    EXPECT_EQ(decodeFrame(bytes.data(), size, got).status, DecodeStatus::NeedMore) << size;
  }
}

TEST(FrameTest, TwoFramesInOneBufferAreReadOneByOne) {
  auto bytes = encodeFrame(sampleSend());
  Frame second = sampleSend();
  second.sequence = 8;
  second.payload.clear();
  auto more = encodeFrame(second);
  const size_t firstSize = bytes.size();
  bytes.insert(bytes.end(), more.begin(), more.end());
  Frame got;
  DecodeResult result = decodeFrame(bytes.data(), bytes.size(), got);
  ASSERT_EQ(result.status, DecodeStatus::Complete);
  EXPECT_EQ(result.consumed, firstSize);
  result = decodeFrame(bytes.data() + firstSize, bytes.size() - firstSize, got);
  ASSERT_EQ(result.status, DecodeStatus::Complete);
  EXPECT_EQ(got.sequence, 8u);
}

// Byte offsets of the header, as the format fixes them.
constexpr size_t kAtVersion = 4, kAtType = 6, kAtFlags = 8, kAtSequence = 12, kAtHwnd = 16, kAtLength = 40,
                 kAtReserved = 44;

void put32(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

struct MalformedCase {
  const char* name;
  void (*spoil)(std::vector<unsigned char>&);
  Frame (*base)();
  DecodeStatus expected;
};

Frame plainPost() {
  Frame frame;
  frame.type = FrameType::Post;
  frame.sequence = 2;
  frame.hwnd = 0x00100002;
  frame.msg = WM_CLOSE;
  return frame;
}

Frame reply() {
  Frame frame;
  frame.type = FrameType::Reply;
  frame.sequence = 3;
  return frame;
}

const MalformedCase kMalformed[] = {
    {"bad magic", [](auto& b) { b[0] ^= 0xFF; }, sampleSend, DecodeStatus::BadHeader},
    {"newer version", [](auto& b) { b[kAtVersion] = 2; }, sampleSend, DecodeStatus::BadHeader},
    {"oversized payload", [](auto& b) { put32(b, kAtLength, kMaxPayload + 1); }, sampleSend, DecodeStatus::BadHeader},
    {"huge payload", [](auto& b) { put32(b, kAtLength, 0xFFFFFFFF); }, sampleSend, DecodeStatus::BadHeader},
    {"type zero", [](auto& b) { b[kAtType] = 0; }, sampleSend, DecodeStatus::BadContent},
    {"unknown type", [](auto& b) { b[kAtType] = 99; }, sampleSend, DecodeStatus::BadContent},
    {"reserved set", [](auto& b) { b[kAtReserved] = 1; }, sampleSend, DecodeStatus::BadContent},
    {"request without sequence", [](auto& b) { put32(b, kAtSequence, 0); }, sampleSend, DecodeStatus::BadContent},
    {"request without window", [](auto& b) { put32(b, kAtHwnd, 0); }, sampleSend, DecodeStatus::BadContent},
    {"flags on a request", [](auto& b) { put32(b, kAtFlags, 1); }, sampleSend, DecodeStatus::BadContent},
    {"unknown reply flags", [](auto& b) { put32(b, kAtFlags, 0x80); }, reply, DecodeStatus::BadContent},
    {"text with NUL", [](auto& b) { b[kFrameHeaderSize + 2] = 0; }, sampleSend, DecodeStatus::BadContent},
    {"text on WM_CLOSE",
     [](auto& b) {
       b[20] = WM_CLOSE;  // msg, low byte
     },
     sampleSend, DecodeStatus::BadContent},
};

TEST(FrameTest, MalformedFramesAreRecognised) {
  for (const MalformedCase& c : kMalformed) {
    auto bytes = encodeFrame(c.base());
    c.spoil(bytes);
    Frame got;
    DecodeResult result = decodeFrame(bytes.data(), bytes.size(), got);
    EXPECT_EQ(result.status, c.expected) << c.name;
    EXPECT_FALSE(result.problem.empty()) << c.name;
    if (c.expected == DecodeStatus::BadContent) {
      EXPECT_EQ(result.consumed, bytes.size()) << c.name;
    }
  }
}

// A request of `type` that passes the checks common to every request.
Frame requestOf(FrameType type) {
  Frame request;
  request.type = type;
  request.sequence = 1;
  request.hwnd = 0x00100001;
  return request;
}

// Each flag an answer may carry passes; a bit beyond them does not.
TEST(FrameTest, RepliesCarryOnlyTheKnownFlags) {
  for (uint32_t flags :
       {kReplyNotDelivered, kReplyModalShown, kReplyNotDelivered | kReplyRefused, kReplyNotDelivered | kReplyQueueFull,
        kReplyUnconfirmed, kReplyUnconfirmed | kReplyQueueFull}) {
    Frame answer = reply();
    answer.flags = flags;
    EXPECT_EQ(checkFrame(answer), "") << flags;
  }
  uint32_t firstUnknown = 1;
  while ((kKnownReplyFlags & firstUnknown) != 0) firstUnknown <<= 1;
  Frame answer = reply();
  answer.flags = firstUnknown;
  EXPECT_NE(checkFrame(answer), "");
}

TEST(FrameTest, PayloadRulesDependOnTheType) {
  Frame post = plainPost();
  EXPECT_EQ(checkFrame(post), "");
  post.payload = "x";
  EXPECT_NE(checkFrame(post), "");

  Frame shot = requestOf(FrameType::Shot);
  shot.payload = "relative.png";
  EXPECT_NE(checkFrame(shot), "");
  shot.payload = "/tmp/a.png";
  EXPECT_EQ(checkFrame(shot), "");

  Frame find = requestOf(FrameType::FindChild);
  find.wparam = 0xFFFF;
  EXPECT_EQ(checkFrame(find), "");
  find.wparam = 0x10000;
  EXPECT_NE(checkFrame(find), "");

  Frame postHandled = requestOf(FrameType::PostHandled);
  postHandled.msg = WM_CLOSE;
  EXPECT_EQ(checkFrame(postHandled), "");
  postHandled.payload = "x";
  EXPECT_NE(checkFrame(postHandled), "");

  Frame children = requestOf(FrameType::Children);
  children.wparam = 5000;  // where the list goes on
  EXPECT_EQ(checkFrame(children), "");
  children.payload = "x";
  EXPECT_NE(checkFrame(children), "");

  Frame itemText = requestOf(FrameType::ItemText);
  itemText.wparam = 0xFFFF;
  itemText.lparam = kMaxPayload + 1;  // the room of the text with its NUL
  EXPECT_EQ(checkFrame(itemText), "");
  const std::pair<const char*, void (*)(Frame&)> spoiled[] = {
      {"control id", [](Frame& f) { f.wparam = 0x10000; }},
      {"room", [](Frame& f) { f.lparam = kMaxPayload + 2; }},
      {"payload", [](Frame& f) { f.payload = "x"; }},
  };
  for (const auto& [what, spoil] : spoiled) {
    Frame bad = itemText;
    spoil(bad);
    EXPECT_NE(checkFrame(bad), "") << what;
  }
}

// A post on credit is answered by nobody, so it carries no sequence; the
// credit an answer grants is never more than a queue holds.
TEST(FrameTest, CreditFramesFollowTheirOwnRules) {
  Frame ahead = plainPost();
  ahead.type = FrameType::PostAhead;
  EXPECT_NE(checkFrame(ahead), "") << "a sequence on a post on credit";
  ahead.sequence = 0;
  EXPECT_EQ(checkFrame(ahead), "");
  Frame decoded;
  const auto bytes = encodeFrame(ahead);
  EXPECT_EQ(decodeFrame(bytes.data(), bytes.size(), decoded).status, DecodeStatus::Complete);
  ahead.payload = "x";
  EXPECT_NE(checkFrame(ahead), "");

  Frame ask = requestOf(FrameType::Credit);
  EXPECT_EQ(checkFrame(ask), "");
  ask.sequence = 0;
  EXPECT_NE(checkFrame(ask), "") << "a Credit request is answered: it needs its sequence";

  Frame grant = reply();
  grant.flags = kReplyCredit;
  grant.wparam = kMostCredit;
  EXPECT_EQ(checkFrame(grant), "");
  grant.wparam = kMostCredit + 1;
  EXPECT_NE(checkFrame(grant), "");
}

}  // namespace
}  // namespace layer::desktop
