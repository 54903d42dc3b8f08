// Keeps this process's part of the desktop's table true when something
// went wrong with it: a window that could not be published (the table was
// full, its lock stayed taken, the file was cut) or withdrawn (the lock
// stayed taken), and the records this process had when another process cut
// the file short and grew it again (which leaves zeros). It watches the
// table file for such changes (inotify: stores into the mapping raise no
// event, only truncating or writing the file does) and, while anything is
// left undone, tries again twice a second; with nothing undone and nobody
// touching the file it costs no wake-up at all.
#pragma once

#include "desktop/window_directory.h"

namespace layer::desktop {

// From joining the desktop with a slot until leaving it.
void startTableUpkeep();
void stopTableUpkeep();

// A window of this process that is not in the table as it should be (its
// publishing failed): tried again until it is.
void retryPublishingLater();
// A record that withdrawing a window could not free: freed later.
void retryWithdrawingLater(const StoredEntry& stored);

// Puts back what is missing, now; true when nothing is left undone.
bool keepUpTable();

}  // namespace layer::desktop
