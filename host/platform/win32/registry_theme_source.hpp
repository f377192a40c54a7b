#pragma once
#include <windows.h>

#include <thread>
#include <utility>

#include "message_window.hpp"
#include "platform/system_theme_source.hpp"

namespace quillet::win32 {

// Under HKEY_CURRENT_USER: the taskbar's and the apps' light/dark values.
inline constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Whether the taskbar is light. In high contrast the menu colour decides: light
// when 299 R + 587 G + 114 B exceeds 127999. Otherwise the registry's
// SystemUsesLightTheme does: light when non-zero, dark when zero or missing.
bool taskbar_is_light(bool high_contrast, Rgb menu_colour, std::optional<DWORD> system_uses_light_theme);
// The same, read from the system now.
bool read_taskbar_is_light();
// Whether apps are light: the registry's AppsUseLightTheme is non-zero (zero or missing: dark).
bool read_apps_are_light();

// The apps' light/dark setting, reported in the readings' portal slot (1
// dark, 2 light) since it is the desktop's own statement, the taskbar's in the
// panel slot, with the window and text system colours as the palette. A
// thread named "windows-tray-theme" waits for changes under the Personalize
// key and reports a change of either setting (changes of the key's other
// values are not reported). Create on the event-loop thread.
class RegistryThemeSource : public SystemThemeSource {
public:
    RegistryThemeSource();
    ~RegistryThemeSource() override;

    SystemThemeReadings read() override;
    void watch(std::function<void()> handler) override;

private:
    // The two settings, taskbar first, as the watcher compares them.
    using Settings = std::pair<bool, bool>;
    void run_watcher(HKEY key, Settings settings);

    MessageWindow window_;
    std::function<void()> handler_;
    HANDLE stop_ = nullptr;
    std::thread watcher_;
};

}  // namespace quillet::win32
