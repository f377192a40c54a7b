# The header-only libraries the core uses, for the mingw-w64 cross build.
# Debian ships them for Linux only; the headers themselves are plain C++, so a
# build-time folder of links to just those three folders of /usr/include
# gives them to the cross compiler without exposing the rest of the Linux
# headers. spdlog and fmt are used header-only (Debian's spdlog is set up for
# an external fmt); spdlog takes file names as UTF-16, as Windows names them,
# so a log folder under a non-ASCII profile name opens as it is.
set(QUILLET_WIN32_DEPS_DIR ${CMAKE_BINARY_DIR}/linux-headers)
file(MAKE_DIRECTORY ${QUILLET_WIN32_DEPS_DIR})
foreach(dir nlohmann spdlog fmt)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/bootstrap installs it")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${QUILLET_WIN32_DEPS_DIR}/${dir} SYMBOLIC)
endforeach()

add_library(quillet_header_libs INTERFACE)
target_include_directories(quillet_header_libs SYSTEM INTERFACE ${QUILLET_WIN32_DEPS_DIR})
target_compile_definitions(quillet_header_libs INTERFACE FMT_HEADER_ONLY SPDLOG_FMT_EXTERNAL SPDLOG_WCHAR_FILENAMES)
add_library(spdlog::spdlog ALIAS quillet_header_libs)
add_library(nlohmann_json::nlohmann_json ALIAS quillet_header_libs)
