// What the test peer (desktop_peer.cpp) answers to "desk_test", for the tests.
#pragma once

namespace desktop_test {

enum PeerCommand {
  kEcho = 1,
  kCallBack = 2,
  kAtom = 3,
  kDie = 4,
  kRemember = 5,
  kRecall = 6,
  kQuit = 7,
  kInSend = 8,
  kBusy = 9,  // does not answer anything for lParam milliseconds
};

constexpr int kPeerEditId = 100;
constexpr int kPeerCheckId = 101;
constexpr int kPeerBoxButtonId = 102;
constexpr int kPeerClosedStatus = 3;

}  // namespace desktop_test
