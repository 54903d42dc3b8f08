# Runs clang-format in dry-run mode over every C and C++ source of the tree and
# fails on the first file whose format differs from .clang-format.
# Links are not followed: a link in a build directory (a Wine prefix's z:
# drive is one to /) would take the search out of the tree.
cmake_policy(SET CMP0009 NEW)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.c)
# Build trees are left out: our own build*/ and debhelper's obj-<triplet>/,
# where the package's build puts its generated sources.
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|obj-[^/]*|debian|\\.git)/")
list(SORT sources)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status ERROR_VARIABLE problems)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "clang-format would change these sources:\n${problems}")
endif()
