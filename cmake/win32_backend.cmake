# The Win32 backend (host/platform/win32/): the same library for the mingw-w64
# test build and for a Windows build of the application. Its platform table
# (platform.cpp) names every service, so the test build compiles all of them.
add_library(quillet_win32 STATIC
  host/platform/win32/autostart.cpp
  host/platform/win32/compositor_watch.cpp
  host/platform/win32/cursor_clip.cpp
  host/platform/win32/file_store.cpp
  host/platform/win32/global_hotkeys.cpp
  host/platform/win32/instance_system.cpp
  host/platform/win32/key_codes.cpp
  host/platform/win32/message_window.cpp
  host/platform/win32/native_windows.cpp
  host/platform/win32/platform.cpp
  host/platform/win32/process_restart.cpp
  host/platform/win32/quit_signals.cpp
  host/platform/win32/registry_theme_source.cpp
  host/platform/win32/screen_capture.cpp
  host/platform/win32/screens.cpp
  host/platform/win32/system_error.cpp
  host/platform/win32/system_locale.cpp
  host/platform/win32/taskbar_hints.cpp
  host/platform/win32/thread_name.cpp
  host/platform/win32/tool_window.cpp
  host/platform/win32/update_files.cpp
  host/platform/win32/user_folders.cpp
  host/platform/win32/window_placement.cpp
)
target_include_directories(quillet_win32 PUBLIC host)
target_compile_definitions(quillet_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(quillet_win32 PUBLIC quillet_core shell32 ole32 user32 gdi32 advapi32 comctl32 dwmapi)
