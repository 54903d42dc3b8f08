// The built-in table of standard constant names (window, dialog, control and
// language constants), so scripts need no platform headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rc {

std::optional<int64_t> lookupBuiltinSymbol(std::string_view name);

}  // namespace rc
