/*
 * Forwards live-ink requests to the web window registered under the given label and does nothing
 * when no window has that label. Setting a style or cursor, and setting shapes, go through
 * live_ink_layer() or live_shapes_layer(). Every clearing path uses only the existing_ accessors
 * and skips windows that return none.
 */
#include "live_ink.hpp"

#include "live_ink_layer.hpp"
#include "live_shapes_layer.hpp"
#include "web_window.hpp"

namespace quillet {

namespace {

QString qlabel(std::string_view label) { return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())); }

}  // namespace

void QtLiveInk::set_style(std::string_view label, const std::optional<LiveInkStyle>& style) {
    auto* window = windows_.find(qlabel(label));
    if (!window) return;
    // An absent style and a color string QColor cannot parse both end up invalid and take the
    // clearing branch.
    QColor color = style ? QColor(QString::fromStdString(style->color)) : QColor();
    if (!color.isValid()) {
        // Nothing traced yet needs no layer.
        if (auto* layer = window->existing_live_ink_layer()) layer->set_style(std::nullopt);
        return;
    }
    // Opacity scales the color's own alpha: a color with alpha 0.5 and opacity 0.5 is drawn at
    // alpha 0.25.
    color.setAlphaF(static_cast<float>(color.alphaF() * style->opacity));
    window->live_ink_layer()->set_style(LiveInkLayerStyle{color, style->width, style->smoothing});
}

void QtLiveInk::clear_finished(std::string_view label) {
    if (auto* window = windows_.find(qlabel(label)))
        if (auto* layer = window->existing_live_ink_layer()) layer->clear_finished();
}

void QtLiveInk::set_cursor(std::string_view label, const std::optional<LiveCursor>& cursor) {
    auto* window = windows_.find(qlabel(label));
    if (!window) return;
    QImage picture;
    if (cursor) {
        // A PNG that fails to decode leaves picture null and is handled like no cursor. The scale
        // becomes the device pixel ratio, so a 64-pixel image at scale 2 covers 32 units.
        picture = QImage::fromData(cursor->png.data(), static_cast<int>(cursor->png.size()), "PNG");
        picture.setDevicePixelRatio(cursor->scale);
    }
    if (picture.isNull()) {
        if (auto* layer = window->existing_live_ink_layer()) layer->set_cursor(QImage(), {});
        return;
    }
    window->live_ink_layer()->set_cursor(picture, QPointF(cursor->hot_x, cursor->hot_y));
}

void QtLiveInk::set_shapes(std::string_view label, LiveShapes shapes) {
    // Unlike clear_shapes, this always goes through live_shapes_layer(), handing the shapes on by
    // value.
    if (auto* window = windows_.find(qlabel(label))) window->live_shapes_layer()->set_shapes(shapes);
}

void QtLiveInk::clear_shapes(std::string_view label) {
    if (auto* window = windows_.find(qlabel(label)))
        if (auto* layer = window->existing_live_shapes_layer()) layer->clear();
}

}  // namespace quillet
