# Platform layer: the Qt services every OS shares, plus one backend chosen
# here, whose table (host/platform/<backend>/platform.cpp, make_platform())
# hands the app every other service.
add_library(quillet_platform STATIC
  host/platform/qt/asset_scheme.cpp
  host/platform/qt/bridge.cpp
  host/platform/qt/clipboard.cpp
  host/platform/qt/event_loop.cpp
  host/platform/qt/glyph_images.cpp
  host/platform/qt/image_decoder.cpp
  host/platform/qt/live_ink_layer.cpp
  host/platform/qt/outline_path.cpp
  host/platform/qt/live_ink.cpp
  host/platform/qt/live_shapes_layer.cpp
  host/platform/qt/opener.cpp
  host/platform/qt/render_path.cpp
  host/platform/qt/save_dialog.cpp
  host/platform/qt/system_locale.cpp
  host/platform/qt/tray_icon.cpp
  host/platform/qt/update_transport.cpp
  host/platform/qt/view_frames.cpp
  host/platform/qt/web_window.cpp
  host/platform/qt/window_icons.cpp
  host/platform/qt/window_service.cpp
  host/platform/qt/windows.cpp
)
target_include_directories(quillet_platform PUBLIC host)
target_link_libraries(quillet_platform PUBLIC quillet_core
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Quick Qt6::QuickWidgets Qt6::WebEngineWidgets Qt6::WebChannel Qt6::Network)
set_target_properties(quillet_platform PROPERTIES AUTOMOC ON)

if(WIN32)
  # Windows: the Win32 backend (cmake/win32_backend.cmake), table and all;
  # built with MSVC and Qt for Windows (README, "Windows"). The mingw-w64
  # build never gets here: it builds the backend and its tests only
  # (cmake/win32_tests.cmake).
  set(QUILLET_PLATFORM_NAME windows)
  # The log file opens by its UTF-16 name; spdlog must be built the same way (README, "Windows").
  target_compile_definitions(quillet_core PUBLIC SPDLOG_WCHAR_FILENAMES)
  include(cmake/win32_backend.cmake)
  target_link_libraries(quillet_platform PUBLIC quillet_win32)
else()
  # Linux: the X11 backend with the POSIX services and the desktop portal on
  # D-Bus; the diagnostics name the platform "linux".
  set(QUILLET_PLATFORM_NAME linux)
  # Plain POSIX services without Qt; the core's tests use them too.
  add_library(quillet_posix STATIC host/platform/posix/autostart.cpp host/platform/posix/file_store.cpp host/platform/posix/update_files.cpp)
  target_include_directories(quillet_posix PUBLIC host)
  target_link_libraries(quillet_posix PUBLIC quillet_core)

  find_package(Qt6 REQUIRED COMPONENTS DBus)
  find_package(X11 REQUIRED COMPONENTS Xfixes Xrandr xcb)
  target_sources(quillet_platform PRIVATE
    # Quit signals and later launches' requests reach the event loop through Qt's socket notifier.
    host/platform/posix/instance_system.cpp
    host/platform/posix/quit_signals.cpp
    # The restart after an update replaces the process image.
    host/platform/posix/process_restart.cpp
    # GNOME's custom keyboard shortcuts, kept through the gsettings tool.
    host/platform/posix/gsettings_keybindings.cpp
    # The desktop portal: the dark/light setting and, in a Wayland session,
    # the screen copy and the global shortcuts.
    host/platform/dbus/portal_answer.cpp
    host/platform/dbus/portal_global_shortcuts.cpp
    host/platform/dbus/portal_request.cpp
    host/platform/dbus/portal_screen_capture.cpp
    host/platform/dbus/portal_theme_source.cpp
    host/platform/dbus/screenshot_response.cpp
    host/platform/x11/compositor_watch.cpp
    host/platform/x11/cursor_clip.cpp
    host/platform/x11/global_hotkeys.cpp
    host/platform/x11/key_symbols.cpp
    host/platform/x11/native_windows.cpp
    host/platform/x11/platform.cpp
    host/platform/x11/pointer_catch.cpp
    host/platform/x11/pointer_grab.cpp
    host/platform/x11/screen_capture.cpp
    host/platform/x11/screens.cpp
    host/platform/x11/taskbar_hints.cpp
    host/platform/x11/user_folders.cpp
    host/platform/x11/x_display.cpp
    host/platform/x11/xwayland.cpp)
  target_link_libraries(quillet_platform PUBLIC quillet_posix Qt6::DBus X11::X11 X11::Xfixes X11::Xrandr X11::xcb)
endif()
