// flood_probe: measures what a burst of posted messages costs a program.
// It posts COUNT messages (WM_NULL) to the window with CAPTION as fast as
// the program takes them, waits until the program has dispatched every one
// it queued, and prints the program's resident memory before, at its peak
// and after. It is a measuring tool for scripts/flood-memory.sh, not a test.
//
//   flood_probe CAPTION COUNT post   each post as PostMessageA makes it, waiting
//                                    for the program to take it
//   flood_probe CAPTION COUNT raw    Post frames written back to back on one
//                                    connection, answers read as they come,
//                                    as a peer that does not wait would
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/frame.h"
#include "desktop/paths.h"
#include "desktop/unix_socket.h"
#include "dlgclient.h"
#include "proc_status.h"

namespace {

namespace desktop = layer::desktop;
using Clock = std::chrono::steady_clock;

constexpr int kSlotShift = 20;
constexpr size_t kFramesInFlight = 4096;
constexpr int kAnswerWaitMs = 10000;
constexpr int kDrainWaitMs = 120000;
constexpr int kSettleMs = 500;

struct Counts {
  long queued = 0;
  long full = 0;
  long other = 0;
};

void countAnswer(const desktop::Frame& answer, Counts& counts) {
  if ((answer.flags & desktop::kReplyNotDelivered) == 0) {
    ++counts.queued;
  } else if ((answer.flags & desktop::kReplyQueueFull) != 0) {
    ++counts.full;
  } else {
    ++counts.other;
  }
}

bool floodWithPosts(HWND window, long count, Counts& counts) {
  for (long i = 0; i < count; ++i) {
    desktop::RemoteOutcome outcome = desktop::RemoteOutcome::NoWindow;
    desktop::postRemote(window, WM_NULL, 0, 0, outcome);
    if (outcome == desktop::RemoteOutcome::Delivered) {
      ++counts.queued;
    } else if (outcome == desktop::RemoteOutcome::QueueFull) {
      ++counts.full;
    } else {
      ++counts.other;
    }
  }
  return true;
}

// Keeps up to kFramesInFlight frames unanswered: the program reads them as
// fast as it can, and this side reads the answers so it is never dropped.
bool floodWithFrames(HWND window, const std::string& endpoint, long count, Counts& counts) {
  const int fd = desktop::connectTo(endpoint);
  if (fd < 0) return false;
  desktop::Frame post;
  post.type = desktop::FrameType::Post;
  post.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  post.msg = WM_NULL;
  std::vector<unsigned char> input;
  long sent = 0, answered = 0;
  while (answered < count) {
    std::vector<unsigned char> batch;
    while (sent < count && static_cast<size_t>(sent - answered) < kFramesInFlight) {
      post.sequence = static_cast<uint32_t>(++sent);
      const auto bytes = desktop::encodeFrame(post);
      batch.insert(batch.end(), bytes.begin(), bytes.end());
    }
    if (!batch.empty() && !desktop::writeWithin(fd, batch.data(), batch.size(), kAnswerWaitMs)) break;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kAnswerWaitMs) <= 0) break;
    unsigned char chunk[64 * 1024];
    const ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n <= 0) break;
    input.insert(input.end(), chunk, chunk + n);
    size_t used = 0;
    for (;;) {
      desktop::Frame answer;
      const auto result = desktop::decodeFrame(input.data() + used, input.size() - used, answer);
      if (result.status == desktop::DecodeStatus::NeedMore) break;
      used += result.consumed;
      ++answered;
      countAnswer(answer, counts);
    }
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(used));
  }
  close(fd);
  return answered == count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "post") != 0 && std::strcmp(argv[3], "raw") != 0)) {
    std::fprintf(stderr, "usage: flood_probe CAPTION COUNT post|raw\n");
    return 2;
  }
  const std::string caption = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  dlgclient::Client client;
  HWND window = nullptr;
  if (!client.joinDesktop() || !client.waitForWindow(caption, &window)) {
    std::fprintf(stderr, "flood_probe: %s\n", client.lastError().c_str());
    return 1;
  }
  pid_t pid = 0;
  for (const auto& entry : client.windows()) {
    if (entry.handle == window) pid = entry.pid;
  }
  const long before = bench::statusKb(pid, "VmRSS");
  const auto start = Clock::now();
  Counts counts;
  const std::string endpoint = desktop::endpointPath(
      desktop::desktopDirectory(), static_cast<int>(reinterpret_cast<uintptr_t>(window) >> kSlotShift));
  const bool done = std::strcmp(argv[3], "post") == 0 ? floodWithPosts(window, count, counts)
                                                      : floodWithFrames(window, endpoint, count, counts);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The marker comes back once the program dispatched everything it queued.
  const auto drained = desktop::waitUntilHandled(window, kDrainWaitMs);
  poll(nullptr, 0, kSettleMs);
  const long after = bench::statusKb(pid, "VmRSS");
  const long peak = bench::statusKb(pid, "VmHWM");
  std::printf("%s burst of %ld posts in %.1f s: %ld queued, %ld refused as over quota, %ld otherwise failed%s\n",
              argv[3], count, seconds, counts.queued, counts.full, counts.other, done ? "" : " (cut short)");
  std::printf("resident memory of pid %ld: before %ld kB, peak %ld kB, after %ld kB, after - before %+ld kB%s\n",
              static_cast<long>(pid), before, peak, after, after - before,
              drained == desktop::MarkerOutcome::Handled ? "" : " (the queue was not drained)");
  return done && drained == desktop::MarkerOutcome::Handled ? 0 : 1;
}
