// Writes the compiled resources as a C++ source file (byte arrays, a table of
// entries and a static object that registers the table before main), and
// the dependency file that tells the build when to compile again.
#pragma once

#include <string>
#include <vector>

#include "script.h"

namespace rc {

std::string writeResourceSource(const std::vector<CompiledResource>& resources, const std::string& scriptPath);
std::string writeDepfile(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace rc
