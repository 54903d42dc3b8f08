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
  // Fills its own posted queue until it is refused, takes the high half of
  // lParam's messages out again, then sends kEcho to the window in its low
  // half and returns only once that is answered: meanwhile it takes in what
  // others post but dispatches none of it, so its queue stays as full.
  kFillQueue = 10,
  // Destroys the edit and the check box and makes new ones with the same
  // ids: the controls a client found before are gone, their ids are not.
  kRebuildControls = 11,
  // The stacking cases: a new hidden top-level "#32770" window captioned
  // "peer window" (its handle is the answer), and ShowWindow(SW_SHOW),
  // ShowWindow(SW_HIDE), SetActiveWindow and DestroyWindow on the window
  // in lParam.
  kMakeWindow = 12,
  kShowWindow = 13,
  kHideWindow = 14,
  kActivateWindow = 15,
  kDestroyWindow = 16,
  // A new hidden tooltip control captioned "peer window", as the control
  // library makes it (its handle is the answer).
  kMakeTooltip = 17,
};

// lParam of kFillQueue: the window to call, and how many places to leave free.
inline long long fillQueueValue(unsigned window, unsigned freePlaces) {
  return static_cast<long long>(static_cast<unsigned long long>(freePlaces) << 32 | window);
}

constexpr int kPeerEditId = 100;
constexpr int kPeerCheckId = 101;
constexpr int kPeerBoxButtonId = 102;
constexpr int kPeerClosedStatus = 3;

}  // namespace desktop_test
