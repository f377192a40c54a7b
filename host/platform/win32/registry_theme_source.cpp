/*
 * Reads the light or dark choice for apps and the taskbar from HKCU Personalize registry values,
 * and the system window colours, then reports changes to them. watch() posts one report at once,
 * then hands the open key to a watcher thread. That thread re-arms a registry notification,
 * compares fresh readings with the last ones, and posts the handler through window_ only when they
 * differ. The destructor sets the stop event and joins the thread.
 */
#include "registry_theme_source.hpp"

#include <spdlog/spdlog.h>

#include "thread_name.hpp"

namespace quillet::win32 {

namespace {

// GetSysColor packs red, green and blue into one COLORREF, and the macros split it.
Rgb system_colour(int index) {
    COLORREF c = GetSysColor(index);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Gives nullopt when the value is missing, unreadable or not a REG_DWORD.
std::optional<DWORD> read_dword(const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool high_contrast_on() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) && (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

// In high contrast the registry value is ignored and the menu colour's weighted brightness
// decides. The weights sum to 1000, so grey 128 gives 128000 (light) and grey 127 gives 127000
// (dark). Otherwise a missing value counts as dark.
bool taskbar_is_light(bool high_contrast, Rgb menu, std::optional<DWORD> system_uses_light_theme) {
    if (high_contrast) return 299u * menu.r + 587u * menu.g + 114u * menu.b > 127999u;
    return system_uses_light_theme.value_or(0) != 0;
}

bool read_taskbar_is_light() {
    return taskbar_is_light(high_contrast_on(), system_colour(COLOR_MENU), read_dword(L"SystemUsesLightTheme"));
}

bool read_apps_are_light() { return read_dword(L"AppsUseLightTheme").value_or(0) != 0; }

RegistryThemeSource::RegistryThemeSource() = default;

RegistryThemeSource::~RegistryThemeSource() {
    if (watcher_.joinable()) {
        SetEvent(stop_);
        watcher_.join();
    }
    if (stop_) CloseHandle(stop_);
}

SystemThemeReadings RegistryThemeSource::read() {
    SystemThemeReadings readings;
    // Light gives 2, and dark or unreadable gives 1.
    readings.portal = read_apps_are_light() ? 2u : 1u;
    readings.palette = {system_colour(COLOR_WINDOW), system_colour(COLOR_WINDOWTEXT)};
    readings.panel = read_taskbar_is_light() ? 2u : 1u;
    return readings;
}

void RegistryThemeSource::watch(std::function<void()> handler) {
    handler_ = std::move(handler);
    // The first report: the setting is known at once.
    window_.post([this] { handler_(); });
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, KEY_NOTIFY | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        spdlog::warn("Tray theme watcher: cannot open Personalize key");
        return;
    }
    // This is a manual-reset event, so once the destructor sets it, it stays signalled and ends
    // the wait at any time. If the key cannot be opened, neither stop_ nor the thread exists, and
    // the destructor skips both.
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The baseline is read before the thread starts, so the thread reports only changes since the
    // first report.
    Settings settings{read_taskbar_is_light(), read_apps_are_light()};
    watcher_ = std::thread([this, key, settings] { run_watcher(key, settings); });
}

void RegistryThemeSource::run_watcher(HKEY key, Settings settings) {
    set_thread_name(L"windows-tray-theme");
    // This is an auto-reset event: each wait that it ends also clears it for the next
    // notification.
    HANDLE changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (;;) {
        // Asked anew before each wait: a notification fires once. Waiting on an
        // event (rather than in the call) lets the destructor stop the thread.
        LSTATUS status = RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE);
        if (status != ERROR_SUCCESS) {
            spdlog::warn("Tray theme watcher: RegNotifyChangeKeyValue failed ({})", status);
            break;
        }
        // Read after arming: a change made before the notification was asked for is seen here.
        Settings now{read_taskbar_is_light(), read_apps_are_light()};
        if (now != settings) {
            settings = now;
            window_.post([this] { handler_(); });
        }
        HANDLE events[] = {changed, stop_};
        // Only index 0, the registry change, loops again. The stop event or a failed wait ends the
        // thread.
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) break;
        // Another value under the key changing reads the same and reports nothing.
    }
    // The thread owns the key that watch() opened and closes it here.
    CloseHandle(changed);
    RegCloseKey(key);
}

}  // namespace quillet::win32
