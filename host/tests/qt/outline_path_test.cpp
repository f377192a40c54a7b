/*
 * Checks that outline_path_near, given an ink outline and an area, makes a path that fills that
 * area pixel for pixel as the whole outline does. The outline comes from a long, self-crossing
 * spiral trace. The whole path runs quadratic curves through the midpoints of the outline under
 * the winding rule. Both paths are filled, antialiased, into 800×600 images clipped to the area.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/ink_outline.hpp"
#include "platform/qt/outline_path.hpp"

namespace quillet {
namespace {

// A long stroke that winds round three times and crosses itself.
std::vector<TracePoint> spiral_outline() {
    InkTrace trace({400, 300}, 6, {0.35, 0.1, 6.4, 0.45});
    for (int i = 1; i <= 600; ++i) trace.add({400 + (60 + 0.25 * i) * std::cos(i * 0.03), 300 + (60 + 0.2 * i) * std::sin(i * 0.045)});
    trace.finish();
    return ink_outline(trace.centre(), 6, 0.45);
}

QImage filled(const QPainterPath& path, const QRectF& clip) {
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(clip);
    painter.fillPath(path, Qt::red);
    return image;
}

TEST(OutlinePathNear, PaintsAnAreaAsTheWholeCurveDoesWithFewerPieces) {
    const auto outline = spiral_outline();
    QPainterPath whole;
    whole.setFillRule(Qt::WindingFill);
    whole.moveTo(outline[0].x, outline[0].y);
    for (size_t i = 1; i < outline.size(); ++i) {
        const auto& c = outline[i];
        // Each point is a control point, and each curve ends halfway to the next one. The index
        // wraps, so the last curve returns towards the first point.
        const auto& next = outline[(i + 1) % outline.size()];
        whole.quadTo(c.x, c.y, (c.x + next.x) / 2, (c.y + next.y) / 2);
    }
    whole.closeSubpath();
    for (const QRectF area : {QRectF(380, 280, 40, 40), QRectF(450, 200, 60, 30), QRectF(100, 100, 50, 50), QRectF(0, 0, 800, 600)}) {
        // The area is passed widened by 1.5 px each side, while the images are clipped to the area
        // itself.
        const QPainterPath near = outline_path_near(outline, area.adjusted(-1.5, -1.5, 1.5, 1.5));
        EXPECT_EQ(filled(near, area), filled(whole, area)) << area.x() << "," << area.y();
        // Only areas narrower than 100 px must use under a quarter of the elements; the whole
        // canvas need only match.
        if (area.width() < 100) EXPECT_LT(near.elementCount(), whole.elementCount() / 4) << area.x() << "," << area.y();
    }
}

}  // namespace
}  // namespace quillet
