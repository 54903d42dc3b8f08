# What both MinGW-w64 toolchain files share; DLG_MINGW_TRIPLET names the
# target and DLG_MINGW_PROCESSOR its processor.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${DLG_MINGW_PROCESSOR})

# The "win32" variants use the system's own threads, so nothing of a POSIX
# thread library ends up beside the programs.
find_program(CMAKE_C_COMPILER NAMES ${DLG_MINGW_TRIPLET}-gcc-win32 ${DLG_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${DLG_MINGW_TRIPLET}-g++-win32 ${DLG_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${DLG_MINGW_TRIPLET}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${DLG_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The language runtimes are linked in, so the programs and the library run on
# a Windows that has no MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
