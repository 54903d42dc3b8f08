#include "desktop/endpoint.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "desktop/unix_socket.h"

namespace layer::desktop {

struct Connection {
  int fd = -1;
  WatchId watch = 0;
  pid_t peerPid = 0;
  std::string label;  // who is at the other end, for log lines
  std::vector<unsigned char> input;
  size_t inputStart = 0;              // what of `input` was handled already
  std::vector<unsigned char> output;  // what the socket did not take yet
  size_t outputStart = 0;
  bool closed = false;
  // Requests whose caller gave up waiting: their answers may still come,
  // once the peer goes on, and are then dropped without a word. While any
  // is here the peer counts as not answering.
  std::vector<uint32_t> abandoned;
  // As a sender: posts this process may still send on credit, and the
  // sequence of the Credit request under way (0: none).
  uint64_t postCredit = 0;
  uint32_t creditAsked = 0;
  // As a receiver: places of this process's queue set aside for the peer's
  // posts on credit that have not come yet.
  uint64_t creditGiven = 0;
};

namespace {

// Bytes taken from a socket per round of the loop: a peer that writes
// without pause gets its turn and then waits for the others'.
constexpr size_t kReadChunk = 64 * 1024;
// How long the listening socket rests at the descriptor limit before accept
// is tried again (a connection that closes ends the rest at once).
constexpr int kAcceptRetryMs = 250;
// Buffers that grew beyond this are given back once they are empty again.
constexpr size_t kKeptBufferBytes = 2 * kReadChunk;
// A sender asks for more credit when it has less than this left, so that
// the answer comes before it runs out.
constexpr uint64_t kAskForCreditBelow = 1024;
// The most one grant gives, and the share of the free room it takes: what
// is left stays for this process's own posts and for other senders.
constexpr uint64_t kMostGranted = 4096;
constexpr size_t kGrantShare = 4;
// Abandoned requests remembered for one peer; the answers of older ones are
// logged as unexpected when they come.
constexpr size_t kAbandonedKept = 64;

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

size_t unread(const Connection& connection) { return connection.output.size() - connection.outputStart; }

void releaseIfLarge(std::vector<unsigned char>& buffer) {
  if (buffer.capacity() > kKeptBufferBytes) std::vector<unsigned char>().swap(buffer);
}

bool descriptorsUsedUp(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }

}  // namespace

Endpoint::~Endpoint() { shutDown(); }

bool Endpoint::listen(const std::string& socketPath, RequestServer& server, std::string& error) {
  listenFd_ = listenAt(socketPath, error);
  if (listenFd_ < 0) return false;
  socketPath_ = socketPath;
  server_ = &server;
  listenWatch_ = watchFd(listenFd_, POLLIN, [this](short) { acceptPeers(); });
  acceptRetryFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (acceptRetryFd_ >= 0) {
    acceptRetryWatch_ = watchFd(acceptRetryFd_, POLLIN, [this](short) {
      uint64_t expirations = 0;
      (void)!read(acceptRetryFd_, &expirations, sizeof expirations);
      resumeAccepting();
    });
  }
  return true;
}

void Endpoint::shutDown() {
  auto connections = all_;
  for (auto& connection : connections) closeConnection(connection);
  if (acceptRetryFd_ >= 0) {
    unwatchFd(acceptRetryWatch_);
    close(acceptRetryFd_);
    acceptRetryFd_ = -1;
  }
  if (owedCountsFd_ >= 0) {
    unwatchFd(owedCountsWatch_);
    close(owedCountsFd_);
    owedCountsFd_ = -1;
  }
  if (listenFd_ >= 0) {
    unwatchFd(listenWatch_);
    close(listenFd_);
    unlink(socketPath_.c_str());
    listenFd_ = -1;
  }
  acceptPaused_ = false;
}

void Endpoint::acceptPeers() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // The connection stays in the backlog; polling the socket again now
      // would only report it again, at once and for ever.
      if (descriptorsUsedUp(errno)) pauseAccepting();
      return;  // EAGAIN: nothing more waiting
    }
    limitReported_ = false;
    uid_t uid = 0;
    pid_t pid = 0;
    if (!peerCredentials(fd, uid, pid) || uid != getuid()) {
      peerLog().write(pid, "refused a connection from uid " + std::to_string(uid) + " (pid " + std::to_string(pid) +
                               "): the desktop belongs to uid " + std::to_string(getuid()));
      close(fd);
      continue;
    }
    adopt(fd, pid, "pid " + std::to_string(pid));
  }
}

void Endpoint::pauseAccepting() {
  if (acceptPaused_ || listenFd_ < 0) return;
  acceptPaused_ = true;
  setWatchEvents(listenWatch_, 0);
  if (acceptRetryFd_ >= 0) {
    itimerspec once{};
    once.it_value.tv_sec = kAcceptRetryMs / 1000;
    once.it_value.tv_nsec = static_cast<long>(kAcceptRetryMs % 1000) * 1000000L;
    timerfd_settime(acceptRetryFd_, 0, &once, nullptr);
  }
  if (!limitReported_) {
    logDesktop("this process is out of descriptors: new connections wait until one is free");
    limitReported_ = true;
  }
}

void Endpoint::resumeAccepting() {
  if (!acceptPaused_) return;
  acceptPaused_ = false;
  if (acceptRetryFd_ >= 0) {
    const itimerspec off{};
    timerfd_settime(acceptRetryFd_, 0, &off, nullptr);
  }
  setWatchEvents(listenWatch_, POLLIN);
}

std::shared_ptr<Connection> Endpoint::adopt(int fd, pid_t peerPid, const std::string& label) {
  auto connection = std::make_shared<Connection>();
  connection->fd = fd;
  connection->peerPid = peerPid;
  connection->label = label;
  std::weak_ptr<Connection> weak = connection;
  connection->watch = watchFd(fd, POLLIN, [this, weak](short revents) {
    auto alive = weak.lock();
    if (alive && (revents & POLLOUT) != 0) flushOutput(alive);
    if (alive && !alive->closed && (revents & (POLLIN | POLLHUP | POLLERR)) != 0) readFrom(alive);
  });
  all_.push_back(connection);
  return connection;
}

std::shared_ptr<Connection> Endpoint::connectTo(const std::string& peerPath, pid_t peerPid, int timeoutMs) {
  auto cached = outgoing_.find(peerPath);
  if (cached != outgoing_.end()) {
    if (!cached->second->closed && (peerPid == 0 || cached->second->peerPid == peerPid)) return cached->second;
    closeConnection(cached->second);
  }
  int fd = layer::desktop::connectTo(peerPath, timeoutMs);
  if (fd < 0) return nullptr;
  uid_t uid = 0;
  pid_t pid = 0;
  if (!peerCredentials(fd, uid, pid) || uid != getuid() || (peerPid != 0 && pid != peerPid)) {
    peerLog().write(pid, "refused to talk to " + peerPath + ": held by uid " + std::to_string(uid) + ", pid " +
                             std::to_string(pid));
    close(fd);
    return nullptr;
  }
  auto connection = adopt(fd, pid, peerPath);
  outgoing_[peerPath] = connection;
  return connection;
}

void Endpoint::closeConnection(std::shared_ptr<Connection> connection) {
  if (connection->closed) return;
  connection->closed = true;
  unwatchFd(connection->watch);
  close(connection->fd);
  connection->fd = -1;
  std::vector<unsigned char>().swap(connection->input);
  std::vector<unsigned char>().swap(connection->output);
  connection->inputStart = connection->outputStart = 0;
  peerLog().finish(connection->peerPid);
  scheduleOwedCounts();
  // Room set aside for posts that will not come now is free again.
  roomGiven_ -= connection->creditGiven;
  connection->creditGiven = 0;
  connection->postCredit = 0;
  // A descriptor is free again.
  resumeAccepting();
  std::erase(all_, connection);
  for (auto it = outgoing_.begin(); it != outgoing_.end(); ++it) {
    if (it->second == connection) {
      outgoing_.erase(it);
      break;
    }
  }
  // Whoever waits for an answer on this connection is released at once.
  for (Waiter* waiter : waiters_) {
    if (waiter->connection == connection.get() && !waiter->done) {
      waiter->done = true;
      waiter->gone = true;
    }
  }
}

void Endpoint::scheduleOwedCounts() {
  const auto wait = peerLog().sayOwedCounts();
  if (!wait) return;
  if (owedCountsFd_ < 0) {
    owedCountsFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (owedCountsFd_ < 0) return;
    owedCountsWatch_ = watchFd(owedCountsFd_, POLLIN, [this](short) { sayOwedCounts(); });
  }
  const auto ns = std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(*wait).count());
  itimerspec once{};
  once.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
  once.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  timerfd_settime(owedCountsFd_, 0, &once, nullptr);
}

void Endpoint::sayOwedCounts() {
  uint64_t expirations = 0;
  (void)!read(owedCountsFd_, &expirations, sizeof expirations);
  scheduleOwedCounts();
}

void Endpoint::readFrom(const std::shared_ptr<Connection>& connection) {
  // One buffer serves every connection: each chunk is copied out before any
  // frame is handled, so a nested read cannot disturb it.
  static unsigned char chunk[kReadChunk];
  ssize_t n;
  do {
    n = recv(connection->fd, chunk, sizeof chunk, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) connection->input.insert(connection->input.end(), chunk, chunk + n);
  // End of stream, or a reset: the peer is gone.
  const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  handleInput(connection, ended);
}

void Endpoint::handleInput(const std::shared_ptr<Connection>& connection, bool ended) {
  // What a peer wrote before it went away still counts (an answer, a post),
  // so the buffer is worked off before the connection is closed. Each frame
  // leaves the buffer before it is handled: handling may wait (a nested
  // send), and the frames behind it are then read from inside.
  std::vector<unsigned char>& input = connection->input;
  while (!connection->closed && connection->inputStart < input.size()) {
    Frame frame;
    DecodeResult result =
        decodeFrame(input.data() + connection->inputStart, input.size() - connection->inputStart, frame);
    if (result.status == DecodeStatus::NeedMore) break;
    if (result.status == DecodeStatus::BadHeader) {
      peerLog().write(connection->peerPid, "dropped the connection with " + connection->label + ": " + result.problem);
      ended = true;
      break;
    }
    connection->inputStart += result.consumed;
    if (result.status == DecodeStatus::BadContent) {
      peerLog().write(connection->peerPid, "dropped a frame from " + connection->label + ": " + result.problem);
      continue;
    }
    handleFrame(connection, frame);
  }
  if (ended) {
    closeConnection(connection);
    return;
  }
  // Handled bytes go; a large buffer is given back once it is empty.
  if (connection->inputStart == input.size()) {
    input.clear();
    connection->inputStart = 0;
    releaseIfLarge(input);
  } else if (connection->inputStart >= kReadChunk) {
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(connection->inputStart));
    connection->inputStart = 0;
  }
}

void Endpoint::handleFrame(const std::shared_ptr<Connection>& connection, const Frame& frame) {
  if (frame.type == FrameType::Reply) {
    if (takeCredit(*connection, frame)) return;
    for (Waiter* waiter : waiters_) {
      if (waiter->connection == connection.get() && waiter->sequence == frame.sequence && !waiter->done) {
        waiter->reply = frame;
        waiter->done = true;
        return;
      }
    }
    auto late = std::find(connection->abandoned.begin(), connection->abandoned.end(), frame.sequence);
    if (late != connection->abandoned.end()) {
      connection->abandoned.erase(late);
      return;
    }
    peerLog().write(connection->peerPid, "dropped an answer from " + connection->label + " that nobody waits for");
    return;
  }
  if (frame.type == FrameType::PostAhead) {
    // Only what was granted may come on credit: a peer that sends more
    // would take room that others were promised.
    if (connection->creditGiven == 0) {
      peerLog().write(connection->peerPid, "dropped a post from " + connection->label + " beyond its credit");
      return;
    }
    --connection->creditGiven;
    --roomGiven_;
  }
  ReplyTarget target{connection, frame.sequence};
  if (server_ != nullptr) {
    server_->serve(frame, target);
  } else if (frame.type != FrameType::PostAhead) {
    Frame refusal;
    refusal.flags = kReplyNotDelivered;
    answer(target, refusal);
  }
}

bool Endpoint::takeCredit(Connection& connection, const Frame& reply) {
  if ((reply.flags & kReplyCredit) != 0) {
    connection.postCredit = std::min<uint64_t>(connection.postCredit + reply.wparam, kMostCredit);
  }
  if (connection.creditAsked == 0 || reply.sequence != connection.creditAsked) return false;
  connection.creditAsked = 0;
  return true;
}

void Endpoint::askForCredit(const std::shared_ptr<Connection>& connection, uint32_t hwnd) {
  Frame ask;
  ask.type = FrameType::Credit;
  ask.hwnd = hwnd;
  ask.sequence = nextSequence_++;
  if (nextSequence_ == 0) nextSequence_ = 1;
  connection->creditAsked = ask.sequence;
  writeFrame(connection, ask);
}

bool Endpoint::postOnCredit(const std::string& peerPath, pid_t peerPid, Frame post) {
  auto cached = outgoing_.find(peerPath);
  if (cached == outgoing_.end()) return false;
  std::shared_ptr<Connection> connection = cached->second;
  if (connection->closed || connection->postCredit == 0 || (peerPid != 0 && connection->peerPid != peerPid)) {
    return false;
  }
  post.type = FrameType::PostAhead;
  post.sequence = 0;
  post.flags = 0;
  // A connection that fails here is closed: the caller's request finds
  // that out and says so.
  if (!writeFrame(connection, post)) return false;
  --connection->postCredit;
  if (connection->postCredit < kAskForCreditBelow && connection->creditAsked == 0) askForCredit(connection, post.hwnd);
  return true;
}

void Endpoint::grantCredit(const ReplyTarget& to, size_t freeRoom, Frame& reply) {
  auto connection = to.connection.lock();
  if (!connection || connection->closed) return;
  const size_t left = freeRoom > roomGiven_ ? freeRoom - roomGiven_ : 0;
  const uint64_t granted = std::min<uint64_t>((left + kGrantShare - 1) / kGrantShare, kMostGranted);
  if (granted == 0) return;
  connection->creditGiven += granted;
  roomGiven_ += granted;
  reply.flags |= kReplyCredit;
  reply.wparam = granted;
}

bool Endpoint::writeBytes(const std::shared_ptr<Connection>& connection, const std::vector<unsigned char>& bytes) {
  if (connection->closed) return false;
  size_t taken = 0;
  // Bytes keep their order: while some wait, new ones wait behind them.
  if (unread(*connection) == 0) {
    const ssize_t n = writeAvailable(connection->fd, bytes.data(), bytes.size());
    if (n < 0) {
      peerLog().write(connection->peerPid, "lost the connection with " + connection->label + " while writing");
      closeConnection(connection);
      return false;
    }
    taken = static_cast<size_t>(n);
    if (taken == bytes.size()) return true;
  }
  if (unread(*connection) + (bytes.size() - taken) > kMaxUnreadBytes) {
    peerLog().write(connection->peerPid, "dropped the connection with " + connection->label + ": it left " +
                                             std::to_string(unread(*connection)) + " bytes unread");
    closeConnection(connection);
    return false;
  }
  connection->output.insert(connection->output.end(), bytes.begin() + static_cast<std::ptrdiff_t>(taken), bytes.end());
  setWatchEvents(connection->watch, POLLIN | POLLOUT);
  return true;
}

void Endpoint::flushOutput(const std::shared_ptr<Connection>& connection) {
  if (connection->closed) return;
  const ssize_t n =
      writeAvailable(connection->fd, connection->output.data() + connection->outputStart, unread(*connection));
  if (n < 0) {
    peerLog().write(connection->peerPid, "lost the connection with " + connection->label + " while writing");
    closeConnection(connection);
    return;
  }
  connection->outputStart += static_cast<size_t>(n);
  if (unread(*connection) > 0) return;
  connection->output.clear();
  connection->outputStart = 0;
  releaseIfLarge(connection->output);
  setWatchEvents(connection->watch, POLLIN);
}

bool Endpoint::writeFrame(const std::shared_ptr<Connection>& connection, const Frame& frame) {
  return writeBytes(connection, encodeFrame(frame));
}

CallOutcome Endpoint::call(const std::string& peerPath, pid_t peerPid, Frame request, Frame& reply, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  auto connection = connectTo(peerPath, peerPid, timeoutMs);
  if (!connection) return CallOutcome::Unreachable;
  request.sequence = nextSequence_++;
  if (nextSequence_ == 0) nextSequence_ = 1;
  Waiter waiter;
  waiter.connection = connection.get();
  waiter.sequence = request.sequence;
  waiters_.push_back(&waiter);
  bool timedOut = false;
  if (!writeFrame(connection, request)) {
    waiter.done = waiter.gone = true;
  }
  while (!waiter.done) {
    const int wait = timeoutMs < 0 ? -1 : remainingMs(deadline);
    if (timeoutMs >= 0 && wait == 0) {
      timedOut = true;
      break;
    }
    waitForEvents(wait);
  }
  std::erase(waiters_, &waiter);
  if (timedOut) {
    if (!connection->closed) {
      if (connection->abandoned.size() >= kAbandonedKept) connection->abandoned.erase(connection->abandoned.begin());
      connection->abandoned.push_back(request.sequence);
    }
    return CallOutcome::TimedOut;
  }
  if (waiter.gone) return CallOutcome::PeerGone;
  reply = std::move(waiter.reply);
  return CallOutcome::Replied;
}

pid_t Endpoint::connectedPeer(const std::string& peerPath) const {
  auto cached = outgoing_.find(peerPath);
  return cached == outgoing_.end() || cached->second->closed ? 0 : cached->second->peerPid;
}

bool Endpoint::isNotAnswering(const std::string& peerPath) const {
  auto cached = outgoing_.find(peerPath);
  return cached != outgoing_.end() && !cached->second->closed && !cached->second->abandoned.empty();
}

void Endpoint::answer(const ReplyTarget& target, Frame reply) {
  auto connection = target.connection.lock();
  if (!connection || connection->closed) return;
  reply.type = FrameType::Reply;
  reply.sequence = target.sequence;
  writeFrame(connection, reply);
}

void Endpoint::logAboutRequester(const ReplyTarget& from, const std::string& line) {
  auto connection = from.connection.lock();
  const pid_t pid = connection ? connection->peerPid : 0;
  peerLog().write(pid, line + " (from " + (connection ? connection->label : std::string("a closed connection")) + ")");
}

bool Endpoint::sendRawForTest(const std::string& peerPath, const std::vector<unsigned char>& bytes) {
  auto connection = connectTo(peerPath, 0, kConnectTimeoutMs);
  return connection && writeBytes(connection, bytes);
}

}  // namespace layer::desktop
