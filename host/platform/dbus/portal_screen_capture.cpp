#include "portal_screen_capture.hpp"

#include <QDBusMessage>
#include <QImage>
#include <QImageReader>
#include <QVariantMap>
#include <cstring>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "common/path_text.hpp"
#include "common/printable_text.hpp"
#include "core/desktop_picture.hpp"
#include "portal_request.hpp"
#include "screenshot_response.hpp"

namespace quillet::dbus {

namespace {

const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
// Long enough for a person to answer the desktop's permission prompt.
constexpr std::chrono::seconds kAnswerTimeout{30};

// The portal's picture of the whole desktop, as saved to the file it names.
Result<RasterImage> desktop_picture() {
    QString token = new_handle_token();
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshotInterface, QStringLiteral("Screenshot"));
    // No parent window, no dialog: the picture as the screen shows it.
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), false}};
    auto response = portal_request(call, token, kAnswerTimeout);
    if (!response) return Error{response.error()};
    auto file = screenshot_file(response.value());
    if (!file) return Error{file.error()};
    // The file stays: the portal chose where it lives (a fixed temporary name, or the user's
    // pictures folder on some desktops), so it is not this program's to remove.
    QImageReader reader(QString::fromStdString(path_text(file.value())));
    QImage image = reader.read();
    if (image.isNull())
        return Error{
            fmt::format("Cannot read the screenshot {}: {}", printable_text(path_text(file.value())), reader.errorString().toStdString())};
    image.convertTo(QImage::Format_RGBA8888);
    RasterImage picture{static_cast<uint32_t>(image.width()), static_cast<uint32_t>(image.height()), PixelFormat::Rgba8, {}};
    size_t row = size_t{picture.width} * 4;
    picture.pixels.resize(row * picture.height);
    for (int y = 0; y < image.height(); ++y) std::memcpy(picture.pixels.data() + row * y, image.constScanLine(y), row);
    return picture;
}

}  // namespace

Result<RasterImage> PortalScreenCapture::capture(const PhysicalRect& rect) {
    auto cropped = cropped_picture(rect);
    if (!cropped) spdlog::warn("Screen copy through the desktop portal failed: {}", cropped.error());
    return cropped;
}

Result<RasterImage> PortalScreenCapture::cropped_picture(const PhysicalRect& rect) {
    auto picture = desktop_picture();
    if (!picture) return picture;
    // Read after the picture: the monitors as they were when it was taken.
    auto desktop = desktop_bounds(screens_.monitors());
    if (!desktop) return Error{"No monitor found"};
    return crop_desktop_picture(picture.value(), *desktop, rect);
}

}  // namespace quillet::dbus
