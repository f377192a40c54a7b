#include "platform/win32/screen_capture.hpp"

#include <gtest/gtest.h>

#include <cstring>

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
        SetWindowPos(window_.handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        UpdateWindow(window_.handle());
        test_support::pump_for(std::chrono::milliseconds(300));
    }

    static constexpr PhysicalRect area() { return {kArea.left, kArea.top, kWidth, kHeight}; }

    TestWindow window_{WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST | WS_EX_NOACTIVATE, kArea, pattern};
};

TEST_F(Win32ScreenCaptureTest, GrabsTheScreenAsABottomUpClipboardDib) {
    auto block = capture_dib(area());
    ASSERT_TRUE(block.ok()) << block.error();
    HGLOBAL handle = block.value().get();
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

    // Rows follow each other without gaps, the bottom row of the screen first.
    const uint8_t* pixels = bytes + 40;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; x += 7) expect_pixel(pixels + (size_t(row) * kWidth + x) * 4, x, kHeight - 1 - row);
    GlobalUnlock(handle);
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

TEST_F(Win32ScreenCaptureTest, PutsTheDibOnTheClipboard) {
    auto block = capture_dib(area());
    ASSERT_TRUE(block.ok()) << block.error();
    ASSERT_TRUE(put_dib_on_clipboard(block.value()).ok());
    EXPECT_EQ(block.value().get(), nullptr) << "the clipboard owns the block";

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_DIB);
    ASSERT_TRUE(data);
    auto* bytes = static_cast<const uint8_t*>(GlobalLock(data));
    ASSERT_TRUE(bytes);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biWidth, kWidth);
    EXPECT_EQ(header.biHeight, kHeight);
    expect_pixel(bytes + 40, 0, kHeight - 1);
    GlobalUnlock(data);
    CloseClipboard();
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
