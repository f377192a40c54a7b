/*
 * Provides TestWindow, a window that owns its HWND and paints its client area from a per-pixel
 * fill function, so that a test knows what the screen shows there. The constructor passes the
 * object's address through CreateWindowExW. The static window procedure stores that address at
 * WM_NCCREATE and reads it back on every later message to reach the fill. The window is destroyed
 * with the object.
 */
#pragma once
// A plain top-level window for the tests, painted with a fill function
// (one colour per pixel) so that a screen grab of it is known in advance.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quillet::win32::test_support {

class TestWindow {
public:
    // The colour of pixel (x, y) of the client area, as 0x00RRGGBB.
    using Fill = std::function<uint32_t(int x, int y)>;

    TestWindow(DWORD style, DWORD ex_style, RECT rect, Fill fill = {}) : fill_(std::move(fill)) {
        // The class is registered only once per process, when the function-local static is first
        // initialised; every later window reuses it by name.
        static const ATOM atom = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &TestWindow::procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = L"quillet-test-window";
            return RegisterClassExW(&wc);
        }();
        (void)atom;
        hwnd_ = CreateWindowExW(ex_style, L"quillet-test-window", L"quillet test", style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    }
    ~TestWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    // Copying is deleted because the window's user data holds this object's address.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        // Messages that arrive before WM_NCCREATE find no stored pointer, so self is null and they
        // go straight to DefWindowProcW.
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_PAINT && self && self->fill_) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client;
            GetClientRect(hwnd, &client);
            // One top-down 32-bit DIB of the whole client area, drawn in one call.
            std::vector<uint32_t> pixels(size_t(client.right) * client.bottom);
            for (int y = 0; y < client.bottom; ++y)
                for (int x = 0; x < client.right; ++x) pixels[size_t(y) * client.right + x] = self->fill_(x, y);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = client.right;
            // A negative height makes the DIB top-down, so row 0 of pixels is the top of the
            // client area; the client rectangle always starts at 0,0, so right and bottom are the
            // width and height.
            info.bmiHeader.biHeight = -client.bottom;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, client.right, client.bottom, 0, 0, 0, client.bottom, pixels.data(), &info, DIB_RGB_COLORS);
            EndPaint(hwnd, &ps);
            return 0;
        }
        if (message == WM_ERASEBKGND && self && self->fill_) return 1;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }

    Fill fill_;
    HWND hwnd_ = nullptr;
};

}  // namespace quillet::win32::test_support
