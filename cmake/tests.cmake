find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB CORE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/tests/*_test.cpp)
# The real files of the tests: the POSIX file store (os_file_store_posix.cpp).
add_executable(core_tests ${CORE_TEST_SOURCES} host/tests/os_file_store_posix.cpp)
target_link_libraries(core_tests PRIVATE quillet_core quillet_posix GTest::gtest GTest::gtest_main GTest::gmock)
# Fixtures shared with the UI's tests.
target_compile_definitions(core_tests PRIVATE QUILLET_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 30)

# Qt services against local servers (the update downloader), the views' bridge and the desktop
# portal's answers, the live ink's outline path and the live-shapes layer, in a QApplication on
# the offscreen platform.
file(GLOB QT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/tests/qt/*_test.cpp)
add_executable(qt_tests host/tests/qt/main.cpp ${QT_TEST_SOURCES} host/platform/qt/update_transport.cpp
  host/platform/qt/bridge.cpp host/platform/qt/outline_path.cpp host/platform/dbus/screenshot_response.cpp
  host/platform/qt/live_shapes_layer.cpp host/platform/qt/view_frames.cpp)
target_link_libraries(qt_tests PRIVATE quillet_core Qt6::Network Qt6::Gui Qt6::Widgets Qt6::Quick Qt6::QuickWidgets Qt6::DBus
  GTest::gtest GTest::gmock)
set_target_properties(qt_tests PROPERTIES AUTOMOC ON)
gtest_discover_tests(qt_tests DISCOVERY_TIMEOUT 30)

# Bare Qt WebEngine window for the start-up benchmark's reference figure.
add_executable(bare_webengine host/bench/bare_webengine.cpp)
target_link_libraries(bare_webengine PRIVATE Qt6::Widgets Qt6::WebEngineWidgets Qt6::WebChannel)
set_target_properties(bare_webengine PROPERTIES AUTOMOC ON)

# XTest-driven probes for the toggle-latency, second-launch and ink benchmarks.
add_executable(toggle_probe host/bench/toggle_probe.cpp)
target_link_libraries(toggle_probe PRIVATE X11::X11 X11::Xtst)
add_executable(launch_probe host/bench/launch_probe.cpp)
target_link_libraries(launch_probe PRIVATE X11::X11)
add_executable(ink_probe host/bench/ink_probe.cpp)
target_link_libraries(ink_probe PRIVATE X11::X11 X11::Xtst)

# Two threads saving different configuration fields at once, for the lost-change figure.
add_executable(field_saves_bench host/bench/field_saves.cpp host/tests/os_file_store_posix.cpp)
target_link_libraries(field_saves_bench PRIVATE quillet_core quillet_posix)

# The desktop portal clients' decoding of what the portal answers (Linux).
file(GLOB DBUS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/platform/dbus/tests/*_test.cpp)
add_executable(dbus_tests ${DBUS_TEST_SOURCES} host/platform/dbus/portal_answer.cpp)
target_link_libraries(dbus_tests PRIVATE quillet_core Qt6::DBus GTest::gtest GTest::gtest_main)
gtest_discover_tests(dbus_tests DISCOVERY_TIMEOUT 30)
