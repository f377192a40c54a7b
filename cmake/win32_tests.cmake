# The mingw-w64 cross build: the Win32 backend and its tests in one Windows
# executable, quillet_win32_tests.exe, that scripts/test-win32 runs under Wine.
# Qt WebEngine cannot be built with mingw, so the application itself is not
# built here (README, "Windows").

# GoogleTest from Debian's source package, built with the same toolchain.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

include(cmake/win32_backend.cmake)

file(GLOB WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/platform/win32/tests/*_test.cpp)
list(APPEND WIN32_TEST_SOURCES ${CMAKE_SOURCE_DIR}/host/platform/win32/tests/main.cpp)
add_executable(quillet_win32_tests ${WIN32_TEST_SOURCES})
target_link_libraries(quillet_win32_tests PRIVATE quillet_win32 quillet_core gtest gmock)
set_target_properties(quillet_win32_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(quillet_win32_tests PRIVATE ${CMAKE_SOURCE_DIR}/host/tests)

# The core's own tests (host/tests) in a second executable,
# quillet_win32_core_tests.exe: the core with the fakes and the Win32 file store
# (os_file_store_win32.cpp).
# Left out, each for the reason on its line:
set(WIN32_CORE_TESTS_LEFT_OUT
  config_memory_test.cpp        # fork() and setrlimit() around the parse
  config_store_posix_test.cpp   # the POSIX file store: its error texts, modes, owners, fork() and setrlimit()
  log_tail_posix_test.cpp       # symbolic links among the log files
  posix_autostart_test.cpp      # the XDG autostart entry of the POSIX service
  update_files_test.cpp         # the POSIX update files service
  update_signature_test.cpp     # libsodium and minisign (not cross-built)
  updater_test.cpp              # the updater needs libsodium (not cross-built)
)
file(GLOB WIN32_CORE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/tests/*_test.cpp)
foreach(name IN LISTS WIN32_CORE_TESTS_LEFT_OUT)
  list(REMOVE_ITEM WIN32_CORE_TEST_SOURCES ${CMAKE_SOURCE_DIR}/host/tests/${name})
endforeach()
add_executable(quillet_win32_core_tests ${WIN32_CORE_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/host/tests/os_file_store_win32.cpp)
target_link_libraries(quillet_win32_core_tests PRIVATE quillet_win32 quillet_core gtest gtest_main gmock)
target_compile_definitions(quillet_win32_core_tests PRIVATE QUILLET_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
set_target_properties(quillet_win32_core_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
