// Which of our windows the window manager raised. An EWMH window manager
// keeps the stacking order of the windows it manages on the root window
// (_NET_CLIENT_LIST_STACKING, bottom to top) and rewrites it whenever the
// order changes; the display listens to the root's properties, and when the
// list changes it reports each of our windows that went up as raised.
//
// "Went up" is told from the two lists: the windows that kept their order
// between them are the longest run that is in the same order in both, and
// of the windows outside it, those that stand higher than before were
// raised. A window lowered under ours does not make ours raised that way,
// and neither does a window that is new to the list (its show was its
// raise). Without a window manager nobody keeps the list, and nothing is
// reported.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display/x11/context.h"

namespace layer::x11 {
namespace {

// The stacking list can be long (every managed window of the desktop).
constexpr long kLongestList = 1 << 16;

std::vector<::Window> readStackingList(Context& context) {
  std::vector<::Window> list;
  ::Atom type = kNone;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(context.connection, context.root, context.atoms.netClientListStacking, 0,
                                        kLongestList, kXFalse, XA_WINDOW, &type, &format, &count, &after, &data);
  if (status == Success && type == XA_WINDOW && format == 32 && data != nullptr) {
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    list.assign(windows, windows + count);
  }
  if (data != nullptr) XFree(data);
  return list;
}

// For the windows of `now` that were in `before` too: true for each one
// outside the longest run kept in the same order (by its place in `before`).
std::vector<bool> movedWindows(const std::vector<size_t>& oldPlaces) {
  const size_t n = oldPlaces.size();
  std::vector<size_t> tails;           // indices into oldPlaces: the smallest tail of each run length
  std::vector<size_t> previous(n, n);  // the index before each one in its best run
  for (size_t i = 0; i < n; ++i) {
    auto at = std::lower_bound(tails.begin(), tails.end(), oldPlaces[i],
                               [&](size_t index, size_t place) { return oldPlaces[index] < place; });
    if (at != tails.begin()) previous[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> moved(n, true);
  for (size_t i = tails.empty() ? n : tails.back(); i < n; i = previous[i]) moved[i] = false;
  return moved;
}

}  // namespace

void noteStackingChange(Context& context) {
  std::vector<::Window> now = readStackingList(context);
  const std::vector<::Window> before = std::exchange(context.stacking, now);
  // The first list read is only where the next one is compared from.
  if (!std::exchange(context.stackingKnown, true)) return;
  std::unordered_map<::Window, size_t> oldPlace;
  for (size_t i = 0; i < before.size(); ++i) oldPlace[before[i]] = i;
  // The windows of both lists, bottom to top as they are now.
  std::vector<::Window> common;
  std::vector<size_t> oldPlaces;
  for (::Window xid : now) {
    auto found = oldPlace.find(xid);
    if (found == oldPlace.end()) continue;
    common.push_back(xid);
    oldPlaces.push_back(found->second);
  }
  // A window's rank among them before, to tell up from down.
  std::vector<size_t> sorted = oldPlaces;
  std::sort(sorted.begin(), sorted.end());
  const std::vector<bool> moved = movedWindows(oldPlaces);
  DisplaySink* sink = context.sink();
  for (size_t i = 0; i < common.size() && sink != nullptr; ++i) {
    const auto oldRank =
        static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), oldPlaces[i]) - sorted.begin());
    if (moved[i] && i > oldRank && context.find(common[i]) != nullptr) sink->raised(common[i]);
  }
}

}  // namespace layer::x11
