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
