// Where a screenshot may go. A peer names the path, and the process writes
// there on its behalf: opening a FIFO would hang the process until someone
// reads it, and a device or a directory is no picture. So a picture is only
// ever written as a new regular file beside its final name, in a private
// directory, and renamed into place: a link at that name is replaced, never
// followed, and what is there already is refused at once unless it is a
// regular file (or a link, which is replaced).
#pragma once

#include <functional>
#include <string>

namespace layer::desktop {

// Calls `write` with a path inside a fresh private directory beside `path`,
// where it must create the file, then renames that file to `path`. False,
// with `problem` set and nothing left behind, when `path` names something
// that is not a regular file or a link, or when any step fails.
bool writeRegularFileAt(const std::string& path, const std::function<bool(const std::string& draft)>& write,
                        std::string& problem);

}  // namespace layer::desktop
