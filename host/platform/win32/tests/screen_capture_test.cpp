#include "platform/win32/screen_capture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "message_pump.hpp"
#include "test_window.hpp"

namespace quillet::win32 {
namespace {

using test_support::TestWindow;

constexpr RECT kArea{40, 30, 40 + 24, 30 + 16};
constexpr int kWidth = kArea.right - kArea.left;
constexpr int kHeight = kArea.bottom - kArea.top;

// Every row its own red and every column its own green, so that any flip or shift shows.
uint32_t pattern(int x, int y) { return (uint32_t(y * 15) << 16) | (uint32_t(x * 10) << 8) | 0x80; }

// Blue, green, red, unused, as a 32-bit DIB stores them.
void expect_pixel(const uint8_t* p, int x, int y) {
    uint32_t c = pattern(x, y);
    EXPECT_EQ(p[0], c & 0xFF) << x << "," << y;
    EXPECT_EQ(p[1], (c >> 8) & 0xFF) << x << "," << y;
    EXPECT_EQ(p[2], (c >> 16) & 0xFF) << x << "," << y;
}

class Win32ScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.handle());
        // Shown here rather than created visible: under Wine a window created visible takes two
        // seconds to destroy (it waits on the X server).
        SetWindowPos(window_.handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        UpdateWindow(window_.handle());
        test_support::pump_for(std::chrono::milliseconds(300));
    }

    static constexpr PhysicalRect area() { return {kArea.left, kArea.top, kWidth, kHeight}; }

    TestWindow window_{WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE, kArea, pattern};
};

// The block holds the test area in the clipboard's CF_DIB layout: the 40-byte header, then every
// row without gaps, the bottom row of the screen first.
void expect_bottom_up_dib(HGLOBAL handle) {
    EXPECT_EQ(GlobalSize(handle), size_t{kWidth} * kHeight * 4 + 40);
    auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
    ASSERT_TRUE(bytes);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, kWidth);
    EXPECT_EQ(header.biHeight, kHeight);  // positive: bottom-up
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(header.biCompression, DWORD{BI_RGB});
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biClrImportant, 0u);
    const uint8_t* pixels = bytes + 40;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; x += 7) expect_pixel(pixels + (size_t(row) * kWidth + x) * 4, x, kHeight - 1 - row);
    GlobalUnlock(handle);
}

TEST_F(Win32ScreenCaptureTest, GrabsTheScreenAsABottomUpClipboardDib) {
    auto block = capture_dib(area());
    ASSERT_TRUE(block.ok()) << block.error();
    expect_bottom_up_dib(block.value().get());
}

TEST_F(Win32ScreenCaptureTest, CaptureGivesTheTopRowFirst) {
    auto image = Win32ScreenCapture().capture(area());
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image.value().width, uint32_t{kWidth});
    EXPECT_EQ(image.value().height, uint32_t{kHeight});
    EXPECT_EQ(image.value().format, PixelFormat::Bgrx8);
    for (int y = 0; y < kHeight; y += 5)
        for (int x = 0; x < kWidth; x += 7) expect_pixel(image.value().pixels.data() + (size_t(y) * kWidth + x) * 4, x, y);
}

// Puts text on the clipboard, so that whether a failed copy touched it shows.
void put_text_on_clipboard(const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}

bool clipboard_holds_text(const char* text) {
    if (!OpenClipboard(nullptr)) return false;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* held = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    bool same = held && std::strcmp(held, text) == 0;
    if (held) GlobalUnlock(data);
    CloseClipboard();
    return same;
}

TEST_F(Win32ScreenCaptureTest, CopiesTheRectangleOntoTheClipboardAsItsOnlyDib) {
    put_text_on_clipboard("earlier");
    auto copied = Win32ScreenCapture().copy_to_clipboard(area());
    ASSERT_TRUE(copied.has_value());
    ASSERT_TRUE(copied->ok()) << copied->error();

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "the earlier content is gone";
    HANDLE data = GetClipboardData(CF_DIB);
    ASSERT_TRUE(data);
    expect_bottom_up_dib(data);
    CloseClipboard();
}

// Holds the clipboard open on a thread of its own for as long as it lives.
class ClipboardHolder {
public:
    ClipboardHolder()
        : thread_([this] {
              // Opened for a window: under Wine a clipboard opened for no window does not keep another
              // thread from opening it.
              HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
              opened_ = OpenClipboard(owner);
              SetEvent(ready_);
              WaitForSingleObject(done_, INFINITE);
              if (opened_) CloseClipboard();
              DestroyWindow(owner);
          }) {
        WaitForSingleObject(ready_, INFINITE);
    }
    ~ClipboardHolder() {
        SetEvent(done_);
        thread_.join();
        CloseHandle(ready_);
        CloseHandle(done_);
    }
    bool opened() const { return opened_; }

private:
    HANDLE ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool opened_ = false;
    std::thread thread_;
};

TEST_F(Win32ScreenCaptureTest, AFailedCopyLeavesTheClipboardAsItWas) {
    struct Case {
        const char* name;
        PhysicalRect rect;
        bool clipboard_held;
        std::string error;
    };
    for (const Case& c : {Case{"nothing to capture", {0, 0, 0, 10}, false, "Cannot capture 0x10 pixels"},
                          Case{"clipboard held by another thread", area(), true, "OpenClipboard failed"}}) {
        put_text_on_clipboard("earlier");
        std::optional<Status> copied;
        {
            std::optional<ClipboardHolder> holder;
            if (c.clipboard_held) {
                ASSERT_TRUE(holder.emplace().opened()) << c.name;
            }
            copied = Win32ScreenCapture().copy_to_clipboard(c.rect);
        }
        ASSERT_TRUE(copied.has_value()) << c.name;
        ASSERT_FALSE(copied->ok()) << c.name;
        EXPECT_EQ(copied->error(), c.error) << c.name;
        EXPECT_TRUE(clipboard_holds_text("earlier")) << c.name;
    }
}

TEST(Win32ScreenCapture, RefusesAnEmptyRectangle) {
    for (PhysicalRect rect : {PhysicalRect{0, 0, 0, 10}, PhysicalRect{0, 0, 10, 0}}) {
        auto block = capture_dib(rect);
        ASSERT_FALSE(block.ok());
        EXPECT_EQ(block.error(), "Cannot capture " + std::to_string(rect.width) + "x" + std::to_string(rect.height) + " pixels");
    }
}

}  // namespace
}  // namespace quillet::win32
