# On Windows the system itself is the platform. The targets that platform/
# builds on Linux stand here for the system's libraries, so the programs'
# CMake files read the same on both systems.
enable_language(RC)

add_library(dlgplatform INTERFACE)
# Only what the programs link against; the common controls are loaded by name
# at run time, as on Linux.
target_link_libraries(dlgplatform INTERFACE user32 gdi32 kernel32)

# WinMain is the entry point, and the programs are windowed ones: no console
# opens beside them.
add_library(dlgplatform_winmain INTERFACE)
target_link_libraries(dlgplatform_winmain INTERFACE dlgplatform)
target_link_options(dlgplatform_winmain INTERFACE -mwindows)

# dlg_add_resources(<target> <rcfile> [DEPENDS <files>...])
# The same .rc script as on Linux, compiled by the toolchain's windres and
# linked into <target>. The script's directory is searched for the headers
# and pictures it names.
function(dlg_add_resources target rcfile)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "DEPENDS")
  get_filename_component(script ${rcfile} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(script_dir ${script} DIRECTORY)
  set(depends)
  foreach(file ${ARG_DEPENDS})
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND depends ${path})
  endforeach()
  set_source_files_properties(${script} PROPERTIES INCLUDE_DIRECTORIES ${script_dir} OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${script})
endfunction()

# dlg_add_version_resource(<target> <description>): the version resource
# that a file's properties show on Windows: the description, the project's
# version, and the file's own name and type (a program or a DLL).
function(dlg_add_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(DLG_FILE_TYPE VFT_DLL)
    set(suffix .dll)
  else()
    set(DLG_FILE_TYPE VFT_APP)
    set(suffix .exe)
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  string(REPLACE "\"" "\"\"" description "${description}")
  set(DLG_PROGRAM_NAME ${output_name})
  set(DLG_FILE_NAME ${output_name}${suffix})
  set(DLG_PROGRAM_DESCRIPTION "${description}")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows-version.rc.in ${generated} @ONLY)
  target_sources(${target} PRIVATE ${generated})
endfunction()

# dlg_describe_program(<target> <summary>): on Linux the text the program's
# --help prints. A Windows program takes no arguments; the same words go
# into its version resource, which the file's properties show: the summary
# up to its first colon as the description, and the project's version.
function(dlg_describe_program target summary)
  string(REGEX REPLACE ":.*" "" description "${summary}")
  dlg_add_version_resource(${target} "${description}")
endfunction()
