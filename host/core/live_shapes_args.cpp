/*
 * Checks the JSON arguments of a live-shapes call and turns them into a LiveShapes value.
 * decode_live_shapes reads "shapes", then the optional "frames", "frame_ms" and "head". The
 * helpers throw a local Fault carrying a message, list and frame readers prefix that message with
 * the failing index, and the final catch passes the message to args.wrong_type with the argument
 * being read. A single ShapeReader serves the shapes and every frame, so its number budget caps
 * the whole call rather than each list. A null field counts as absent throughout.
 */
#include "live_shapes_args.hpp"

#include <cmath>
#include <tuple>

#include <fmt/format.h>

#include "json_describe.hpp"

namespace quillet {

namespace {

using nlohmann::json;

// Farthest coordinate from the window's origin, logical pixels (far beyond any monitor).
constexpr double kMaxCoordinate = 100000;
// Widest stroke and largest head, logical pixels (the widest ink is 64).
constexpr double kMaxStrokeWidth = 256;
constexpr double kMaxHeadRadius = 256;
// Allowed range of frame_ms, in milliseconds.
constexpr double kMinFrameMs = 4;
constexpr double kMaxFrameMs = 1000;

struct Fault {
    std::string detail;
};

// Value of one hex digit of either case, or -1 for anything else.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts any JSON number, integer or not, but not strings or booleans. Both bounds are inclusive.
double number_in(const json& v, const char* what, double lo, double hi) {
    if (!v.is_number()) throw Fault{fmt::format("invalid type: {} for {}, expected f64", describe_json_value(v), what)};
    double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) throw Fault{fmt::format("invalid value: {} for {}, expected {} to {}", d, what, lo, hi)};
    return d;
}

// Returns nullptr both for a missing key and for an explicit null, so a null field reads as
// absent.
const json* field(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// An absent field gives nullopt, while a present field that is not a valid colour string throws.
std::optional<ShapeColor> color_field(const json& object, const char* key) {
    const json* v = field(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw Fault{fmt::format("invalid type: {} for {}, expected a colour", describe_json_value(*v), key)};
    auto color = parse_shape_color(v->get_ref<const std::string&>());
    if (!color) throw Fault{fmt::format("invalid value: {} for {}, expected #RRGGBB or #RRGGBBAA", describe_json_value(*v), key)};
    return color;
}

// Reads the shapes of one list, counting their numbers against the call's budget.
class ShapeReader {
public:
    std::vector<LiveShape> list(const json& v) {
        if (!v.is_array()) throw Fault{fmt::format("invalid type: {}, expected a sequence", describe_json_value(v))};
        std::vector<LiveShape> shapes;
        shapes.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                shapes.push_back(shape(v[i]));
            } catch (Fault& f) {
                throw Fault{fmt::format("shape {}: {}", i, f.detail)};
            }
        }
        return shapes;
    }

private:
    // The running total covers every list read by this reader. With 2 numbers left, an ellipse,
    // which costs 4, fails. The check runs before the numbers themselves are validated.
    void spend(size_t numbers) {
        numbers_ += numbers;
        if (numbers_ > kMaxLiveShapeNumbers)
            throw Fault{fmt::format("invalid value: more than {} numbers in one call", kMaxLiveShapeNumbers)};
    }

    LiveShape shape(const json& v) {
        if (!v.is_object()) throw Fault{fmt::format("invalid type: {}, expected a map", describe_json_value(v))};
        LiveShape s;
        const json* points = field(v, "points");
        const json* ellipse = field(v, "ellipse");
        // True when both are present or both are missing, so exactly one is required.
        if (!points == !ellipse) throw Fault{"a shape has either points or an ellipse"};
        if (points) {
            if (!points->is_array())
                throw Fault{fmt::format("invalid type: {} for points, expected a sequence", describe_json_value(*points))};
            // Needs an even count of at least two. [1, 2, 3] is refused as 3 numbers.
            if (points->empty() || points->size() % 2)
                throw Fault{fmt::format("invalid value: {} numbers for points, expected x and y of at least one point", points->size())};
            spend(points->size());
            s.points.reserve(points->size());
            for (const auto& n : *points) s.points.push_back(number_in(n, "points", -kMaxCoordinate, kMaxCoordinate));
            const json* closed = field(v, "closed");
            if (closed && !closed->is_boolean())
                throw Fault{fmt::format("invalid type: {} for closed, expected a boolean", describe_json_value(*closed))};
            // Defaults to false when closed is absent or null.
            s.closed = closed && closed->get<bool>();
        } else {
            // The centre may be negative, but both radii must be zero or more.
            if (!ellipse->is_array() || ellipse->size() != 4)
                throw Fault{fmt::format("invalid value: {} for ellipse, expected [cx, cy, rx, ry]", describe_json_value(*ellipse))};
            spend(4);
            s.ellipse = std::array<double, 4>{number_in((*ellipse)[0], "ellipse", -kMaxCoordinate, kMaxCoordinate),
                                              number_in((*ellipse)[1], "ellipse", -kMaxCoordinate, kMaxCoordinate),
                                              number_in((*ellipse)[2], "ellipse", 0, kMaxCoordinate),
                                              number_in((*ellipse)[3], "ellipse", 0, kMaxCoordinate)};
        }
        s.fill = color_field(v, "fill");
        s.stroke = color_field(v, "stroke");
        if (!s.fill && !s.stroke) throw Fault{"a shape has a fill, a stroke or both"};
        // An absent width or alpha is left at LiveShape's own default.
        if (const json* width = field(v, "width")) s.width = number_in(*width, "width", 0, kMaxStrokeWidth);
        if (const json* alpha = field(v, "alpha")) s.alpha = number_in(*alpha, "alpha", 0, 1);
        return s;
    }

    size_t numbers_ = 0;
};

LiveShapeHead head_of(const json& v) {
    if (!v.is_object()) throw Fault{fmt::format("invalid type: {}, expected a map", describe_json_value(v))};
    LiveShapeHead head;
    // x, y and radius are all required, each with its own range, and each is written through its
    // pointer into head.
    for (auto [key, out, lo, hi] :
         {std::tuple{"x", &head.x, -kMaxCoordinate, kMaxCoordinate}, std::tuple{"y", &head.y, -kMaxCoordinate, kMaxCoordinate},
          std::tuple{"radius", &head.radius, 0.0, kMaxHeadRadius}}) {
        const json* n = field(v, key);
        if (!n) throw Fault{fmt::format("missing {}", key)};
        *out = number_in(*n, key, lo, hi);
    }
    auto color = color_field(v, "color");
    if (!color) throw Fault{"missing color"};
    head.color = *color;
    return head;
}

}  // namespace

// Six hex digits give an opaque colour and eight add alpha. "#FF8000" gives 255,128,0,255 and
// "#00000080" gives alpha 128. The loop reads 3 pairs for length 7 and 4 pairs for length 9.
std::optional<ShapeColor> parse_shape_color(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    uint8_t channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = hex_digit(text[1 + i * 2]), lo = hex_digit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return ShapeColor{channels[0], channels[1], channels[2], channels[3]};
}

LiveShapes decode_live_shapes(const Args& args) {
    LiveShapes out;
    ShapeReader reader;
    // Tracks which argument is being read, so the error names the argument that failed.
    const char* key = "shapes";
    try {
        out.shapes = reader.list(args.required("shapes"));
        key = "frames";
        if (const json* frames = args.optional("frames")) {
            if (!frames->is_array()) throw Fault{fmt::format("invalid type: {}, expected a sequence", describe_json_value(*frames))};
            // The frame count is checked before any frame is read.
            if (frames->size() > kMaxLiveShapeFrames)
                throw Fault{fmt::format("invalid value: {} frames, expected at most {}", frames->size(), kMaxLiveShapeFrames)};
            out.frames.reserve(frames->size());
            for (size_t i = 0; i < frames->size(); ++i) {
                try {
                    out.frames.push_back(reader.list((*frames)[i]));
                } catch (Fault& f) {
                    throw Fault{fmt::format("frame {}: {}", i, f.detail)};
                }
            }
        }
        key = "frame_ms";
        if (const json* ms = args.optional("frame_ms"))
            out.frame_ms = static_cast<int>(std::lround(number_in(*ms, "frame_ms", kMinFrameMs, kMaxFrameMs)));
        key = "head";
        if (const json* head = args.optional("head")) out.head = head_of(*head);
    } catch (Fault& f) {
        args.wrong_type(key, f.detail);
    }
    return out;
}

}  // namespace quillet
