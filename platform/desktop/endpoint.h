// This process's endpoint: a listening Unix socket in the desktop directory,
// the connections to and from peers, and the request/answer machinery on top
// of the frames. Everything runs on the one thread, driven by
// layer::waitForEvents: a request that arrives is served as soon as the
// process waits (in its message loop or inside a call of its own), which is
// what makes nested replies work. Every peer's uid is checked with
// SO_PEERCRED when a connection is made, in either direction.
//
// No peer can hold the loop: each round reads a bounded amount from one
// connection; what a peer does not read yet waits in a bounded buffer of its
// connection (a peer that lets it fill is dropped); and at the descriptor
// limit the listening socket rests until a descriptor is free.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/event_loop.h"
#include "desktop/frame.h"
#include "desktop/peer_log.h"

namespace layer::desktop {

struct Connection;

// Where an answer goes; it may be used later (a marker is answered when the
// posted messages before it were dispatched). Answers to a connection that
// closed meanwhile are dropped.
struct ReplyTarget {
  std::weak_ptr<Connection> connection;
  uint32_t sequence = 0;
};

// What the endpoint hands the requests and posts of peers to.
class RequestServer {
 public:
  virtual ~RequestServer() = default;
  // Requests (every type but Post) must be answered through Endpoint::answer.
  virtual void serve(const Frame& request, const ReplyTarget& replyTo) = 0;
};

enum class CallOutcome {
  Replied,      // `reply` holds the answer
  PeerGone,     // the peer closed or died before it answered
  TimedOut,     // no answer within the time given
  Unreachable,  // nobody listens there, or the listener is a stranger
};

class Endpoint {
 public:
  Endpoint() = default;
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;
  ~Endpoint();

  // Listens at `socketPath` and serves what arrives with `server`.
  bool listen(const std::string& socketPath, RequestServer& server, std::string& error);
  // Closes every connection and removes the socket.
  void shutDown();
  bool isListening() const { return listenFd_ >= 0; }

  // Sends a request to the endpoint at `peerPath`, held by `peerPid` (0: any
  // process of this user), and waits for its answer while serving others.
  // `timeoutMs` < 0 waits as long as the peer lives; the time covers the
  // connect too.
  CallOutcome call(const std::string& peerPath, pid_t peerPid, Frame request, Frame& reply, int timeoutMs);

  // Posts on credit. The receiver grants credit in its answers to posts
  // (and to Credit requests): that many posts may follow without an answer,
  // each with its place in the receiver's queue set aside, so a post returns
  // at once while the receiver has room and a full queue still refuses the
  // post that finds it so. postOnCredit sends `post` as such a post when
  // the connection to `peerPath` (held by `peerPid`) has credit left, and
  // asks for more before it runs out; false when there is none, and the
  // caller must post with a request and wait for its answer.
  bool postOnCredit(const std::string& peerPath, pid_t peerPid, Frame post);
  // Sets room aside for the peer that asked with `to`, at most `freeRoom`
  // places (the free places of this process's queue, of which what was
  // granted before is taken off), and says so in `reply`.
  void grantCredit(const ReplyTarget& to, size_t freeRoom, Frame& reply);
  // The places of this process's queue set aside for posts on credit.
  size_t roomGivenToPeers() const { return roomGiven_; }

  // The process at the other end of an open connection to `peerPath`, or 0.
  // While a connection is open its peer lives (its end closes when it dies),
  // so callers need not look the peer up again for every call.
  pid_t connectedPeer(const std::string& peerPath) const;

  // True while a request to `peerPath` that this process gave up waiting for
  // is still unanswered: the peer is stopped, or stopped taking frames.
  bool isNotAnswering(const std::string& peerPath) const;

  // Answers a request served earlier.
  void answer(const ReplyTarget& target, Frame reply);

  // A line about the peer that made a request, through the peer log.
  static void logAboutRequester(const ReplyTarget& from, const std::string& line);

  // The most that may wait unread for one peer before its connection is dropped.
  static constexpr size_t kMaxUnreadBytes = 1024 * 1024;

  // Writes raw bytes to a peer, as a broken or hostile peer would (tests).
  bool sendRawForTest(const std::string& peerPath, const std::vector<unsigned char>& bytes);

 private:
  struct Waiter {
    Connection* connection = nullptr;
    uint32_t sequence = 0;
    bool done = false;
    bool gone = false;
    Frame reply;
  };

  std::shared_ptr<Connection> connectTo(const std::string& peerPath, pid_t peerPid, int timeoutMs);
  std::shared_ptr<Connection> adopt(int fd, pid_t peerPid, const std::string& label);
  void acceptPeers();
  void pauseAccepting();
  void resumeAccepting();
  void readFrom(const std::shared_ptr<Connection>& connection);
  void handleInput(const std::shared_ptr<Connection>& connection, bool ended);
  void flushOutput(const std::shared_ptr<Connection>& connection);
  void handleFrame(const std::shared_ptr<Connection>& connection, const Frame& frame);
  bool writeFrame(const std::shared_ptr<Connection>& connection, const Frame& frame);
  void askForCredit(const std::shared_ptr<Connection>& connection, uint32_t hwnd);
  // Takes the credit a reply grants; true when the reply was the answer to a Credit request.
  bool takeCredit(Connection& connection, const Frame& reply);
  bool writeBytes(const std::shared_ptr<Connection>& connection, const std::vector<unsigned char>& bytes);
  // By value: callers may pass the very pointer this removes from the maps.
  void closeConnection(std::shared_ptr<Connection> connection);
  // Sets the timer that says the peer log's owed counts once they may be said.
  void scheduleOwedCounts();
  void sayOwedCounts();

  int listenFd_ = -1;
  WatchId listenWatch_ = 0;
  // At the descriptor limit accept cannot succeed: the listening socket is
  // left out of the poll until a connection closes or this timer fires.
  int acceptRetryFd_ = -1;
  WatchId acceptRetryWatch_ = 0;
  bool acceptPaused_ = false;
  bool limitReported_ = false;
  // Made when a count is first owed; the counts of peers that are gone are
  // said when it fires.
  int owedCountsFd_ = -1;
  WatchId owedCountsWatch_ = 0;
  std::string socketPath_;
  RequestServer* server_ = nullptr;
  uint32_t nextSequence_ = 1;
  std::map<std::string, std::shared_ptr<Connection>> outgoing_;  // by peer socket path
  std::vector<std::shared_ptr<Connection>> all_;
  std::vector<Waiter*> waiters_;
  size_t roomGiven_ = 0;  // the sum of every connection's creditGiven
};

}  // namespace layer::desktop
