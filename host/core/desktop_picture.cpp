#include "desktop_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace quillet {

namespace {

// A picture may be a pixel off the scaled desktop size per axis, where the scale is not a whole number.
constexpr double kRoundingSlack = 1.0;

// The picture pixels [first, last) covering desktop coordinates [from, to) along one axis.
struct Span {
    int64_t first = 0;
    int64_t last = 0;
};

Span picture_span(int64_t from, int64_t to, int64_t origin, double scale, uint32_t picture_extent) {
    auto at = [&](int64_t coordinate) {
        return std::clamp<int64_t>(std::llround(static_cast<double>(coordinate - origin) * scale), 0, picture_extent);
    };
    return {at(from), at(to)};
}

}  // namespace

std::optional<PhysicalRect> desktop_bounds(const std::vector<Monitor>& monitors) {
    if (monitors.empty()) return std::nullopt;
    int64_t left = monitors.front().rect.x, top = monitors.front().rect.y;
    int64_t right = right_edge(monitors.front().rect), bottom = bottom_edge(monitors.front().rect);
    for (const auto& m : monitors) {
        left = std::min<int64_t>(left, m.rect.x);
        top = std::min<int64_t>(top, m.rect.y);
        right = std::max(right, right_edge(m.rect));
        bottom = std::max(bottom, bottom_edge(m.rect));
    }
    return PhysicalRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<uint32_t>(right - left),
                        static_cast<uint32_t>(bottom - top)};
}

Result<RasterImage> crop_desktop_picture(const RasterImage& picture, const PhysicalRect& desktop, const PhysicalRect& area) {
    if (picture.width == 0 || picture.height == 0) return Error{"The desktop picture is empty"};
    if (picture.pixels.size() < size_t{picture.width} * picture.height * 4) return Error{"The desktop picture is incomplete"};
    if (desktop.width == 0 || desktop.height == 0) return Error{"The desktop has no size"};
    // The scale along the longer side, where a pixel of rounding weighs least, must give the other side too.
    double scale = desktop.width >= desktop.height ? double(picture.width) / desktop.width : double(picture.height) / desktop.height;
    if (std::abs(desktop.width * scale - picture.width) > kRoundingSlack ||
        std::abs(desktop.height * scale - picture.height) > kRoundingSlack)
        return Error{fmt::format("The desktop picture is {}x{}, which does not show the {}x{} desktop", picture.width, picture.height,
                                 desktop.width, desktop.height)};
    // Each axis's own scale maps the desktop's edges onto the picture's exactly.
    auto columns = picture_span(area.x, right_edge(area), desktop.x, double(picture.width) / desktop.width, picture.width);
    auto rows = picture_span(area.y, bottom_edge(area), desktop.y, double(picture.height) / desktop.height, picture.height);
    if (columns.last <= columns.first || rows.last <= rows.first)
        return Error{fmt::format("Monitor {},{}, {}x{} lies outside the desktop picture", area.x, area.y, area.width, area.height)};

    RasterImage out{static_cast<uint32_t>(columns.last - columns.first), static_cast<uint32_t>(rows.last - rows.first), picture.format, {}};
    size_t row_bytes = size_t{out.width} * 4;
    out.pixels.resize(row_bytes * out.height);
    for (uint32_t y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + row_bytes * y,
                    picture.pixels.data() + (size_t(rows.first) + y) * picture.width * 4 + size_t(columns.first) * 4, row_bytes);
    return out;
}

}  // namespace quillet
