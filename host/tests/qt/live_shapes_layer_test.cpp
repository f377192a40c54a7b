/*
 * Tests a layer that paints live shapes, handed a picture through set_shapes and read back by
 * rendering it alone into a transparent image the size of the window. The fixture builds a 200×150
 * window with a view and an inner input widget that receives the pointer, and the line and picture
 * helpers build the pictures. Tests check pixel colour and alpha, the region a change repaints,
 * and how frames, the head joined to the pointer and clear behave over time. Timed checks run the
 * event loop through wait_until, and paints of the input widget stand for frames of the view.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QThread>
#include <QWidget>
#include <functional>

#include "platform/qt/live_shapes_layer.hpp"

namespace quillet {
namespace {

// Runs the event loop until `done` holds or `ms` have passed; says whether it held.
bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        // Each round processes pending events for at most 5 ms, so the layer's timers and repaints
        // run between checks of done. The deadline is checked only between rounds, so a call can
        // overrun ms by about one round.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Opaque pure colours, so a painted pixel compares exactly with qRgb(255, 0, 0) or qRgb(0, 0, 255)
// in the checks below.
constexpr ShapeColor kRed{255, 0, 0, 255};
constexpr ShapeColor kBlue{0, 0, 255, 255};

// points is a flat list of x,y pairs, so tests append further pairs to this two-point stroke to
// make a polyline.
LiveShape line(double x1, double y1, double x2, double y2, double width, ShapeColor color = kRed) {
    LiveShape s;
    s.points = {x1, y1, x2, y2};
    s.stroke = color;
    s.width = width;
    return s;
}

// frames are the pictures that follow shapes, one every frame_ms;
// StepsThroughTheFramesAndKeepsTheLast shows each one replacing the one before.
LiveShapes picture(std::vector<LiveShape> shapes, std::vector<std::vector<LiveShape>> frames = {}, int frame_ms = 16) {
    LiveShapes p;
    p.shapes = std::move(shapes);
    p.frames = std::move(frames);
    p.frame_ms = frame_ms;
    return p;
}

// A window with a view whose input widget receives the pointer, as a web view's does.
class LiveShapesLayerTest : public ::testing::Test {
protected:
    // The view fills the window and the input widget fills the view, so pointer positions, window
    // pixels and rendered pixels all share one coordinate system.
    LiveShapesLayerTest() {
        window.resize(200, 150);
        view->setGeometry(window.rect());
        input->setGeometry(view->rect());
        layer = new LiveShapesLayer(&window, view);
    }

    // Only the layer is rendered, onto a transparent background, so any pixel with alpha above
    // zero was painted by the layer.
    QImage painted() {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        layer->render(&image);
        return image;
    }
    bool blank() {
        const QImage image = painted();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y))) return false;
        return true;
    }
    void send_mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        // The button causing the event is always LeftButton, while buttons is the state after it,
        // so a release passes NoButton.
        QMouseEvent e(type, at, input->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(input, &e);
    }
    // The view paints a frame: here, any paint of its input widget (it is no Quick widget).
    void view_paints() {
        // The paint covers the whole input widget and is sent directly, without waiting for the
        // event loop.
        QPaintEvent e(input->rect());
        QCoreApplication::sendEvent(input, &e);
    }

    // Declared before view and input, so it exists when their initialisers make them its child and
    // grandchild.
    QWidget window;
    QWidget* view = new QWidget(&window);
    QWidget* input = new QWidget(view);
    LiveShapesLayer* layer;
};

TEST_F(LiveShapesLayerTest, PaintsEachKindOfShapeWhereItsGeometryIs) {
    LiveShape polygon;
    // A blue rectangle from 20,20 to 80,60 with no stroke; (85,40) lies 5 px right of its edge.
    polygon.points = {20, 20, 80, 20, 80, 60, 20, 60};
    polygon.closed = true;
    polygon.fill = kBlue;
    LiveShape ellipse;
    // With 100, 75, 40, 20 the stroke must cover (140,75), 40 right of the centre, while the
    // centre itself stays clear, so an ellipse with no fill is hollow.
    ellipse.ellipse = std::array<double, 4>{100, 75, 40, 20};
    ellipse.stroke = kRed;
    ellipse.width = 4;
    LiveShape dot;
    // A single point of width 10 paints a round dot about 5 px across its centre each way:
    // (153,120) is inside and (157,120) beyond it.
    dot.points = {150, 120};
    dot.stroke = kBlue;
    dot.width = 10;
    // Runs along y=100, then down to (180,140). (180,120) lies on the second segment, and
    // (100,120) stays clear because the path is neither closed nor filled.
    LiveShape open = line(20, 100, 180, 100, 6);
    open.points.insert(open.points.end(), {180, 140});
    struct Case {
        const char* what;
        LiveShape shape;
        QPoint inside;
        QRgb color;
        QPoint outside;
    };
    for (const auto& c : {
             // Width 6 centred on y=20 covers about rows 17 to 23, so (100,22) is red and (100,26)
             // is clear.
             Case{"a stroked line", line(20, 20, 180, 20, 6), {100, 22}, qRgb(255, 0, 0), {100, 26}},
             Case{"a filled polygon", polygon, {50, 40}, qRgb(0, 0, 255), {85, 40}},
             Case{"a stroked ellipse, hollow", ellipse, {140, 75}, qRgb(255, 0, 0), {100, 75}},
             Case{"a stroked point, a dot", dot, {153, 120}, qRgb(0, 0, 255), {157, 120}},
             Case{"a polyline, not closed", open, {180, 120}, qRgb(255, 0, 0), {100, 120}},
         }) {
        // Each case replaces the whole picture, so the image holds only that case's shape.
        layer->set_shapes(picture({c.shape}));
        const QImage image = painted();
        EXPECT_EQ(image.pixel(c.inside), c.color) << c.what;
        EXPECT_EQ(qAlpha(image.pixel(c.outside)), 0) << c.what;
    }
}

TEST_F(LiveShapesLayerTest, PaintsTheWholeShapeOnceAtItsOpacity) {
    // A filled square stroked in its own colour at half opacity: where the stroke
    // lies over the fill it is no darker than the fill or the stroke alone.
    LiveShape square;
    square.points = {40, 40, 120, 40, 120, 120, 40, 120};
    square.closed = true;
    square.fill = kBlue;
    square.stroke = kBlue;
    square.width = 10;
    square.alpha = 0.5;
    // A translucent polyline crossing itself.
    LiveShape cross = line(130, 20, 190, 80, 8);
    // The third segment, from (190,20) to (130,80), crosses the first at (160,50).
    cross.points.insert(cross.points.end(), {190, 20, 130, 80});
    cross.alpha = 0.5;
    layer->set_shapes(picture({square, cross}));
    const QImage image = painted();
    // Half of 255 is about 128. The points are fill only, stroke over fill, stroke beyond the fill
    // at 40−5, the self-crossing, and one segment alone. The same alpha at all of them means each
    // shape is blended once as a whole, not part by part.
    for (QPoint p : {QPoint(80, 80), QPoint(42, 80), QPoint(37, 80), QPoint(160, 50), QPoint(135, 25)})
        EXPECT_NEAR(qAlpha(image.pixel(p)), 128, 1) << p.x() << "," << p.y();
}

TEST_F(LiveShapesLayerTest, RepaintsTheOldAndNewEdgesOfAHollowShapeNotItsInside) {
    // Shown, so update requests become paint events that the spy can record.
    window.show();
    QRegion painted_region;
    struct PaintSpy : QObject {
        QRegion* region;
        explicit PaintSpy(QRegion* r) : region(r) {}
        // Adds each paint's region to the total and returns false, so the layer still paints.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) *region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy(&painted_region);
    layer->installEventFilter(&spy);
    auto rect_shape = [](double x1, double y1, double x2, double y2) {
        // An unfilled closed rectangle outline of width 4, built as a four-corner polygon.
        LiveShape s = line(x1, y1, x2, y1, 4);
        s.points.insert(s.points.end(), {x2, y2, x1, y2});
        s.closed = true;
        return s;
    };
    layer->set_shapes(picture({rect_shape(10, 10, 150, 120)}));
    wait_until([&] { return !painted_region.isEmpty(); }, 5000);
    // The first picture's paint is let through and then forgotten, so only the repaint caused by
    // the change is measured.
    painted_region = QRegion();
    layer->set_shapes(picture({rect_shape(20, 20, 190, 140)}));
    ASSERT_TRUE(wait_until([&] { return !painted_region.isEmpty(); }, 5000));
    // Old top edge, old right edge, new bottom edge, new right edge and new left edge, all of
    // which must be repainted.
    for (QPoint edge : {QPoint(80, 10), QPoint(150, 60), QPoint(80, 140), QPoint(190, 80), QPoint(20, 30)})
        EXPECT_TRUE(painted_region.contains(edge)) << edge.x() << "," << edge.y();
    // (85,70) lies inside both rectangles, so repainting whole bounding boxes would fail this.
    EXPECT_FALSE(painted_region.contains(QPoint(85, 70))) << "the inside of both rectangles";
}

TEST_F(LiveShapesLayerTest, StepsThroughTheFramesAndKeepsTheLast) {
    // Far apart in time, so that each frame is seen however busy the machine.
    const LiveShapes shapes = picture({line(10, 10, 190, 10, 4)}, {{line(10, 50, 190, 50, 4)}, {line(10, 90, 190, 90, 4)}, {}}, 400);
    layer->set_shapes(shapes);
    // Names the rows among 10, 50 and 90 with paint at x=100, such as "10 " for the first picture
    // and "" for nothing.
    auto showing = [this] {
        const QImage image = painted();
        std::string rows;
        for (int y : {10, 50, 90})
            if (qAlpha(image.pixel(100, y))) rows += std::to_string(y) + " ";
        return rows;
    };
    EXPECT_EQ(showing(), "10 ");
    std::vector<std::string> seen{showing()};
    wait_until(
        [&] {
            // Only changes are recorded, so seen is the sequence of distinct pictures, and the
            // wait ends once the empty last frame shows.
            if (auto now = showing(); now != seen.back()) seen.push_back(now);
            return seen.back().empty();
        },
        10000);
    EXPECT_EQ(seen, (std::vector<std::string>{"10 ", "50 ", "90 ", ""}));
    // A new picture drops the old schedule.
    layer->set_shapes(shapes);
    layer->set_shapes(picture({line(10, 90, 190, 90, 4)}));
    wait_until([] { return false; }, 500);
    EXPECT_EQ(showing(), "90 ");
}

TEST_F(LiveShapesLayerTest, JoinsTheHeadToThePointerWhileTheButtonIsHeld) {
    LiveShapes shapes;
    shapes.head = LiveShapeHead{20, 75, 5, kRed};  // x, y, radius, colour
    layer->set_shapes(shapes);
    // The press is at (50,75), away from the head: what counts is that the button is held.
    send_mouse(QEvent::MouseButtonPress, {50, 75}, Qt::LeftButton);
    send_mouse(QEvent::MouseMove, {150, 75}, Qt::LeftButton);
    QImage image = painted();
    // Red runs from the head at x=20 to the pointer at 150 and 3 px past it.
    for (int x : {20, 100, 150, 153}) EXPECT_EQ(image.pixel(x, 75), qRgb(255, 0, 0)) << x;
    // These pixels lie 8 px past the pointer, 7 px off the segment, and 8 px before the head.
    for (QPoint p : {QPoint(158, 75), QPoint(100, 82), QPoint(12, 75)}) EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
    send_mouse(QEvent::MouseButtonRelease, {150, 75}, Qt::NoButton);
    // With the button up, nothing is painted, not even the head's own dot.
    EXPECT_TRUE(blank());
}

TEST_F(LiveShapesLayerTest, ClearLetsThePictureGoWithTheViewsNextFrame) {
    const LiveShapes shapes = picture({line(10, 10, 190, 10, 4)});
    layer->set_shapes(shapes);
    // clear does not empty the layer at once, but waits for the view's next frame.
    layer->clear();
    EXPECT_FALSE(blank()) << "the view's committed picture is not on screen yet";
    view_paints();
    EXPECT_TRUE(blank());

    // A new picture before the view's frame keeps showing.
    layer->set_shapes(shapes);
    layer->clear();
    layer->set_shapes(shapes);
    view_paints();
    EXPECT_FALSE(blank());

    // An idle view paints no more frames: the picture goes after a short wait.
    layer->clear();
    EXPECT_TRUE(wait_until([this] { return blank(); }, 5000));
}

}  // namespace
}  // namespace quillet
