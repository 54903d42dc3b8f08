// The desktop directory a test runs on, private to it, with the layer
// pointed at it and at the headless display, so no case ever sees another
// case's or a real session's windows.
#pragma once

#include <string>

// Makes a fresh directory named after `prefix` under the temp directory for
// one case and points the layer at it; failing to make it is a fatal
// failure of the calling case.
void makePrivateDesktop(const char* prefix, std::string& directory);

// Removes a directory made above with whatever the case left in it.
void removePrivateDesktop(const std::string& directory);

// The layer joins its desktop once per process, so a suite that runs many
// cases in one process (a run of the whole binary rather than one case per
// process under ctest) shares one directory, made on the first call and
// removed when the process exits. Points the layer at it on every call and
// returns it, or an empty string when it could not be made.
const std::string& processDesktop(const char* prefix);
