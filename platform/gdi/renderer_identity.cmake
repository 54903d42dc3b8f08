# Writes OUTPUT, a header naming the font renderer's identity: a hash of the
# sources whose code decides a font's metrics and glyphs (INPUTS, separated
# by '|') and of the compiler. The font cache keys on it, so every program
# built from the same renderer shares one cache, and a changed renderer
# never reads the glyphs of an older one. The header is rewritten only when
# the identity changes, so an unrelated edit rebuilds nothing.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(text "${COMPILER}\n")
foreach(input IN LISTS inputs)
  file(SHA256 "${input}" digest)
  get_filename_component(name "${input}" NAME)
  string(APPEND text "${name} ${digest}\n")
endforeach()
string(SHA256 identity "${text}")
string(SUBSTRING "${identity}" 0 32 identity)
set(header "// Made by renderer_identity.cmake; do not edit.\n#pragma once\n\nnamespace layer {\ninline constexpr const char kRendererIdentity[] = \"${identity}\";\n}  // namespace layer\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
