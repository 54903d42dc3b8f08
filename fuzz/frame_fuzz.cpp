// The frame decoder on any stream of bytes, split into frames the way an
// endpoint splits what a peer sends.
//
// Every frame the decoder takes must come back as the very same bytes from
// the encoder and pass the frame check; one it drops must still say how far
// it reaches, so the stream goes on after it; a header it cannot trust ends
// the stream; and no prefix of a frame is ever taken for a whole one.
#include <cstring>

#include "desktop/frame.h"
#include "fuzz_target.h"

namespace {

using layer::desktop::DecodeResult;
using layer::desktop::DecodeStatus;
using layer::desktop::Frame;

void checkPrefixNeedsMore(const uint8_t* data, size_t consumed) {
  Frame frame;
  FUZZ_CHECK(decodeFrame(data, consumed - 1, frame).status == DecodeStatus::NeedMore);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t offset = 0;
  while (offset < size) {
    const uint8_t* at = data + offset;
    const size_t left = size - offset;
    Frame frame;
    DecodeResult result = decodeFrame(at, left, frame);
    switch (result.status) {
      case DecodeStatus::NeedMore:
        FUZZ_CHECK(result.consumed == 0);
        FUZZ_CHECK(left < layer::desktop::kFrameHeaderSize + layer::desktop::kMaxPayload);
        return 0;
      case DecodeStatus::BadHeader: FUZZ_CHECK(!result.problem.empty()); return 0;
      case DecodeStatus::BadContent:
        FUZZ_CHECK(!result.problem.empty());
        FUZZ_CHECK(result.consumed >= layer::desktop::kFrameHeaderSize && result.consumed <= left);
        checkPrefixNeedsMore(at, result.consumed);
        break;
      case DecodeStatus::Complete: {
        FUZZ_CHECK(result.problem.empty() && checkFrame(frame).empty());
        FUZZ_CHECK(result.consumed == layer::desktop::kFrameHeaderSize + frame.payload.size());
        FUZZ_CHECK(result.consumed <= left);
        std::vector<unsigned char> again = encodeFrame(frame);
        FUZZ_CHECK(again.size() == result.consumed && std::memcmp(again.data(), at, again.size()) == 0);
        checkPrefixNeedsMore(at, result.consumed);
        break;
      }
    }
    offset += result.consumed;
  }
  return 0;
}
