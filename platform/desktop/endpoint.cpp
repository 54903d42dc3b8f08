#include "desktop/endpoint.h"

#include <poll.h>
#include <sys/socket.h>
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
  bool closed = false;
};

namespace {

// How long a write may wait for a peer that stopped reading before the
// connection is given up (a live peer reads as soon as it waits).
constexpr int kWriteTimeoutMs = 5000;
// Bytes taken from a socket per read call.
constexpr size_t kReadChunk = 64 * 1024;

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

void logDesktop(const std::string& line) { std::fprintf(stderr, "desktop: %s\n", line.c_str()); }

Endpoint::~Endpoint() { shutDown(); }

bool Endpoint::listen(const std::string& socketPath, RequestServer& server, std::string& error) {
  listenFd_ = listenAt(socketPath, error);
  if (listenFd_ < 0) return false;
  socketPath_ = socketPath;
  server_ = &server;
  listenWatch_ = watchFd(listenFd_, POLLIN, [this](short) { acceptPeers(); });
  return true;
}

void Endpoint::shutDown() {
  auto connections = all_;
  for (auto& connection : connections) closeConnection(connection);
  if (listenFd_ >= 0) {
    unwatchFd(listenWatch_);
    close(listenFd_);
    unlink(socketPath_.c_str());
    listenFd_ = -1;
  }
}

void Endpoint::acceptPeers() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN: nothing more waiting
    uid_t uid = 0;
    pid_t pid = 0;
    if (!peerCredentials(fd, uid, pid) || uid != getuid()) {
      logDesktop("refused a connection from uid " + std::to_string(uid) + " (pid " + std::to_string(pid) +
                 "): the desktop belongs to uid " + std::to_string(getuid()));
      close(fd);
      continue;
    }
    adopt(fd, pid, "pid " + std::to_string(pid));
  }
}

std::shared_ptr<Connection> Endpoint::adopt(int fd, pid_t peerPid, const std::string& label) {
  auto connection = std::make_shared<Connection>();
  connection->fd = fd;
  connection->peerPid = peerPid;
  connection->label = label;
  std::weak_ptr<Connection> weak = connection;
  connection->watch = watchFd(fd, POLLIN, [this, weak](short) {
    if (auto alive = weak.lock()) readFrom(alive);
  });
  all_.push_back(connection);
  return connection;
}

std::shared_ptr<Connection> Endpoint::connectTo(const std::string& peerPath, pid_t peerPid) {
  auto cached = outgoing_.find(peerPath);
  if (cached != outgoing_.end()) {
    if (!cached->second->closed && (peerPid == 0 || cached->second->peerPid == peerPid)) return cached->second;
    closeConnection(cached->second);
  }
  int fd = layer::desktop::connectTo(peerPath);
  if (fd < 0) return nullptr;
  uid_t uid = 0;
  pid_t pid = 0;
  if (!peerCredentials(fd, uid, pid) || uid != getuid() || (peerPid != 0 && pid != peerPid)) {
    logDesktop("refused to talk to " + peerPath + ": held by uid " + std::to_string(uid) + ", pid " +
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

void Endpoint::readFrom(const std::shared_ptr<Connection>& connection) {
  // One buffer serves every connection: each chunk is copied out before any
  // frame is handled, so a nested read cannot disturb it.
  static unsigned char chunk[kReadChunk];
  bool ended = false;
  while (!connection->closed) {
    ssize_t n = recv(connection->fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      connection->input.insert(connection->input.end(), chunk, chunk + n);
      if (static_cast<size_t>(n) < sizeof chunk) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    ended = true;  // end of stream, or a reset: the peer is gone
    break;
  }
  // What a peer wrote before it went away still counts (an answer, a post),
  // so the buffer is worked off before the connection is closed. Each frame
  // leaves the buffer before it is handled: handling may wait (a nested
  // send), and the frames behind it are then read from inside.
  while (!connection->input.empty()) {
    Frame frame;
    DecodeResult result = decodeFrame(connection->input.data(), connection->input.size(), frame);
    if (result.status == DecodeStatus::NeedMore) break;
    if (result.status == DecodeStatus::BadHeader) {
      logDesktop("dropped the connection with " + connection->label + ": " + result.problem);
      connection->input.clear();
      ended = true;
      break;
    }
    connection->input.erase(connection->input.begin(), connection->input.begin() + result.consumed);
    if (result.status == DecodeStatus::BadContent) {
      logDesktop("dropped a frame from " + connection->label + ": " + result.problem);
      continue;
    }
    handleFrame(connection, frame);
  }
  if (ended) closeConnection(connection);
}

void Endpoint::handleFrame(const std::shared_ptr<Connection>& connection, const Frame& frame) {
  if (frame.type == FrameType::Reply) {
    for (Waiter* waiter : waiters_) {
      if (waiter->connection == connection.get() && waiter->sequence == frame.sequence && !waiter->done) {
        waiter->reply = frame;
        waiter->done = true;
        return;
      }
    }
    logDesktop("dropped an answer from " + connection->label + " that nobody waits for");
    return;
  }
  ReplyTarget target{connection, frame.sequence};
  if (server_ != nullptr) {
    server_->serve(frame, target);
  } else if (frame.type != FrameType::Post) {
    Frame refusal;
    refusal.flags = kReplyNotDelivered;
    answer(target, refusal);
  }
}

bool Endpoint::writeBytes(const std::shared_ptr<Connection>& connection, const std::vector<unsigned char>& bytes) {
  if (connection->closed) return false;
  if (writeWithin(connection->fd, bytes.data(), bytes.size(), kWriteTimeoutMs)) return true;
  logDesktop("lost the connection with " + connection->label + " while writing");
  closeConnection(connection);
  return false;
}

bool Endpoint::writeFrame(const std::shared_ptr<Connection>& connection, const Frame& frame) {
  return writeBytes(connection, encodeFrame(frame));
}

CallOutcome Endpoint::call(const std::string& peerPath, pid_t peerPid, Frame request, Frame& reply, int timeoutMs) {
  auto connection = connectTo(peerPath, peerPid);
  if (!connection) return CallOutcome::Unreachable;
  request.sequence = nextSequence_++;
  if (nextSequence_ == 0) nextSequence_ = 1;
  Waiter waiter;
  waiter.connection = connection.get();
  waiter.sequence = request.sequence;
  waiters_.push_back(&waiter);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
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
  if (timedOut) return CallOutcome::TimedOut;
  if (waiter.gone) return CallOutcome::PeerGone;
  reply = std::move(waiter.reply);
  return CallOutcome::Replied;
}

bool Endpoint::sendOneWay(const std::string& peerPath, pid_t peerPid, Frame frame) {
  auto connection = connectTo(peerPath, peerPid);
  if (!connection) return false;
  frame.sequence = nextSequence_++;
  if (nextSequence_ == 0) nextSequence_ = 1;
  return writeFrame(connection, frame);
}

pid_t Endpoint::connectedPeer(const std::string& peerPath) const {
  auto cached = outgoing_.find(peerPath);
  return cached == outgoing_.end() || cached->second->closed ? 0 : cached->second->peerPid;
}

void Endpoint::answer(const ReplyTarget& target, Frame reply) {
  auto connection = target.connection.lock();
  if (!connection || connection->closed) return;
  reply.type = FrameType::Reply;
  reply.sequence = target.sequence;
  writeFrame(connection, reply);
}

bool Endpoint::sendRawForTest(const std::string& peerPath, const std::vector<unsigned char>& bytes) {
  auto connection = connectTo(peerPath, 0);
  return connection && writeBytes(connection, bytes);
}

}  // namespace layer::desktop
