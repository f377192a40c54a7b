/*
 * Tests decode_live_shapes, which turns set_live_shapes arguments into shapes, optional animation
 * frames, a frame interval and an optional head marker. The decoded helper renders the result as
 * compact text, or returns the ArgError message, so each case compares one string. The cases cover
 * accepted pictures with their defaults, the message for each malformed field naming the frame and
 * shape at fault, and the per-call limits on numbers and frames.
 */
#include <gmock/gmock.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/live_shapes_args.hpp"

using namespace quillet;

namespace {

// The decoded record, or the error text.
std::string decoded(const std::string& text) {
    // Every case is valid JSON, so only decoding errors reach the catch below.
    auto object = nlohmann::json::parse(text);
    try {
        auto d = decode_live_shapes(Args("set_live_shapes", object));
        auto color = [](const std::optional<ShapeColor>& c) {
            // Colours print as eight lowercase hex digits in red, green, blue, alpha order; an
            // absent colour prints as a dash.
            return c ? fmt::format("{:02x}{:02x}{:02x}{:02x}", c->r, c->g, c->b, c->a) : std::string("-");
        };
        auto list = [&](const std::vector<LiveShape>& l) {
            std::string out = "[";
            for (const auto& s : l) {
                // A size above 1 means a shape already follows the bracket, so "; " separates
                // shapes.
                if (out.size() > 1) out += "; ";
                // An ellipse prints its four numbers; otherwise the points print comma-joined, as
                // a polygon when closed and a polyline when not.
                if (s.ellipse)
                    out += fmt::format("ellipse {},{},{},{}", (*s.ellipse)[0], (*s.ellipse)[1], (*s.ellipse)[2], (*s.ellipse)[3]);
                else
                    out += fmt::format("{} {}", s.closed ? "polygon" : "polyline", fmt::join(s.points, ","));
                out += fmt::format(" fill {} stroke {} width {} alpha {}", color(s.fill), color(s.stroke), s.width, s.alpha);
            }
            return out + "]";
        };
        std::string out = list(d.shapes);
        // Each frame follows as its own bracketed list, then the interval and, when present, the
        // head.
        for (const auto& f : d.frames) out += " " + list(f);
        out += fmt::format(" {}ms", d.frame_ms);
        if (d.head) out += fmt::format(" head {},{} r{} {}", d.head->x, d.head->y, d.head->radius, color(d.head->color));
        return out;
    } catch (const ArgError& e) {
        return e.message;
    }
}

// Builds a JSON array of count ones; 3 gives [1,1,1] and 0 gives [].
std::string many_numbers(size_t count) {
    std::string points = "[";
    for (size_t i = 0; i < count; ++i) points += i ? ",1" : "1";
    return points + "]";
}

TEST(LiveShapesArgs, DecodesPicturesFramesAndHead) {
    struct Case {
        const char* args;
        const char* want;
    };
    for (
        auto c : {
            // The defaults show in these cases. An empty list decodes with a 16 ms interval. Width
            // and alpha default to 1. A six-digit colour gets ff alpha. null counts as absent. A
            // width of 0 is accepted, and 33.4 ms comes out as 33.
            Case{R"({"shapes": []})", "[] 16ms"},
            Case{R"({"shapes": [{"points": [1, 2, 30.5, 40], "stroke": "#FF3B30", "width": 4}]})",
                 "[polyline 1,2,30.5,40 fill - stroke ff3b30ff width 4 alpha 1] 16ms"},
            Case{R"({"shapes": [{"points": [0, 0, 10, 0, 5, 8], "closed": true, "fill": "#00ff0080", "stroke": "#00FF00", "alpha": 0.5}]})",
                 "[polygon 0,0,10,0,5,8 fill 00ff0080 stroke 00ff00ff width 1 alpha 0.5] 16ms"},
            Case{R"({"shapes": [{"ellipse": [50, 60, 20, 0], "stroke": "#abcdef", "width": 0}]})",
                 "[ellipse 50,60,20,0 fill - stroke abcdefff width 0 alpha 1] 16ms"},
            Case{
                R"({"shapes": [{"points": [5, 5], "fill": "#000000", "closed": null, "width": null}], "frames": [[{"points": [6, 6], "fill": "#000000"}], []], "frame_ms": 33.4})",
                "[polyline 5,5 fill 000000ff stroke - width 1 alpha 1] [polyline 6,6 fill 000000ff stroke - width 1 alpha 1] [] 33ms"},
            Case{R"({"shapes": [], "head": {"x": 10, "y": -4, "radius": 3, "color": "#FF000080"}})", "[] 16ms head 10,-4 r3 ff000080"},
        }) {
        EXPECT_EQ(decoded(c.args), c.want) << c.args;
    }
}

TEST(LiveShapesArgs, RejectsMalformedPicturesNamingTheShapeAtFault) {
    const std::string prefix = "invalid args `";
    struct Case {
        std::string args;
        std::string error;
    };
    // The rejections set these rules. Coordinates lie within ±100000. A negative ellipse radius is
    // refused against 0 to 100000. Width and head radius lie within 0 to 256, alpha within 0 to 1,
    // and frame_ms within 4 to 1000. Points need a non-zero even count. A shape has exactly one of
    // points or ellipse, and a fill, a stroke or both. Colours are "#RRGGBB" or "#RRGGBBAA"
    // strings.
    for (
        const auto& c : std::vector<Case>{
            {"{}", "command set_live_shapes missing required key shapes"},
            {R"({"shapes": {}})", "shapes` for command `set_live_shapes`: invalid type: map, expected a sequence"},
            {R"({"shapes": [3]})", "shapes` for command `set_live_shapes`: shape 0: invalid type: integer `3`, expected a map"},
            {R"({"shapes": [{"fill": "#000000"}]})",
             "shapes` for command `set_live_shapes`: shape 0: a shape has either points or an ellipse"},
            {R"({"shapes": [{"points": [1, 1], "ellipse": [1, 1, 1, 1], "fill": "#000000"}]})",
             "shapes` for command `set_live_shapes`: shape 0: a shape has either points or an ellipse"},
            {R"({"shapes": [{"points": [1, 1]}]})", "shapes` for command `set_live_shapes`: shape 0: a shape has a fill, a stroke or both"},
            {R"({"shapes": [{"points": [1, 1, 2], "fill": "#000000"}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: 3 numbers for points, expected x and y of at least one point"},
            {R"({"shapes": [{"points": [], "fill": "#000000"}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: 0 numbers for points, expected x and y of at least one point"},
            {R"({"shapes": [{"points": [1, "2"], "fill": "#000000"}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid type: string \"2\" for points, expected f64"},
            {R"({"shapes": [{"points": [1, 1e300], "fill": "#000000"}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: 1e+300 for points, expected -100000 to 100000"},
            {R"({"shapes": [{"points": [1, 1], "fill": "#000000", "closed": 1}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid type: integer `1` for closed, expected a boolean"},
            {R"({"shapes": [{"ellipse": [1, 1, 1], "fill": "#000000"}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: sequence for ellipse, expected [cx, cy, rx, ry]"},
            {R"({"shapes": [{"ellipse": [1, 1, -1, 1], "fill": "#000000"}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: -1 for ellipse, expected 0 to 100000"},
            {R"({"shapes": [{"points": [1, 1], "fill": "#000000"}, {"points": [1, 1], "fill": "red"}]})",
             "shapes` for command `set_live_shapes`: shape 1: invalid value: string \"red\" for fill, expected #RRGGBB or #RRGGBBAA"},
            {R"({"shapes": [{"points": [1, 1], "stroke": "#12345"}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: string \"#12345\" for stroke, expected #RRGGBB or #RRGGBBAA"},
            {R"({"shapes": [{"points": [1, 1], "stroke": "#12345G"}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: string \"#12345G\" for stroke, expected #RRGGBB or #RRGGBBAA"},
            {R"({"shapes": [{"points": [1, 1], "stroke": 255}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid type: integer `255` for stroke, expected a colour"},
            {R"({"shapes": [{"points": [1, 1], "stroke": "#000000", "width": 300}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: 300 for width, expected 0 to 256"},
            {R"({"shapes": [{"points": [1, 1], "stroke": "#000000", "alpha": 1.5}]})",
             "shapes` for command `set_live_shapes`: shape 0: invalid value: 1.5 for alpha, expected 0 to 1"},
            {R"({"shapes": [], "frames": [[], [{"points": [1, 1]}]]})",
             "frames` for command `set_live_shapes`: frame 1: shape 0: a shape has a fill, a stroke or both"},
            {R"({"shapes": [], "frames": [{}]})", "frames` for command `set_live_shapes`: frame 0: invalid type: map, expected a sequence"},
            {R"({"shapes": [], "frame_ms": 2})",
             "frame_ms` for command `set_live_shapes`: invalid value: 2 for frame_ms, expected 4 to 1000"},
            {R"({"shapes": [], "frame_ms": 1001})",
             "frame_ms` for command `set_live_shapes`: invalid value: 1001 for frame_ms, expected 4 to 1000"},
            {R"({"shapes": [], "head": {"x": 1, "y": 1, "radius": 2}})", "head` for command `set_live_shapes`: missing color"},
            {R"({"shapes": [], "head": {"x": 1, "radius": 2, "color": "#000000"}})", "head` for command `set_live_shapes`: missing y"},
            {R"({"shapes": [], "head": {"x": 1, "y": 1, "radius": 500, "color": "#000000"}})",
             "head` for command `set_live_shapes`: invalid value: 500 for radius, expected 0 to 256"},
        }) {
        // Only the missing-key message begins with "command"; every other case omits the shared
        // invalid args prefix, which is added here.
        const std::string want = c.error.starts_with("command") ? c.error : prefix + c.error;
        EXPECT_EQ(decoded(c.args), want) << c.args;
    }
}

TEST(LiveShapesArgs, LimitsTheNumbersAndFramesOfOneCall) {
    // Two copies of a shape holding half of kMaxLiveShapeNumbers numbers, one in the shapes and
    // one in a frame, fill the per-call budget and still decode.
    const std::string at_limit = many_numbers(kMaxLiveShapeNumbers / 2);
    const std::string shape = R"({"points": )" + at_limit + R"(, "fill": "#000000"})";
    EXPECT_THAT(decoded(R"({"shapes": [)" + shape + "]}"), ::testing::StartsWith("[polyline 1,1,"));
    // The budget is the call's, frames included.
    EXPECT_THAT(decoded(R"({"shapes": [)" + shape + "], \"frames\": [[" + shape + "]]}"), ::testing::StartsWith("[polyline 1,1,"));
    // An ellipse's four more numbers overflow the budget, and the error names frame 0, shape 1,
    // where the count first went over.
    EXPECT_EQ(decoded(R"({"shapes": [)" + shape + "], \"frames\": [[" + shape + R"(, {"ellipse": [1, 1, 1, 1], "fill": "#000000"}]]})"),
              "invalid args `frames` for command `set_live_shapes`: frame 0: shape 1: invalid value: more than 200000 numbers in one call");
    std::string frames = "[";
    // i <= kMaxLiveShapeFrames builds one empty frame more than the limit, the 1001 in the
    // message.
    for (size_t i = 0; i <= kMaxLiveShapeFrames; ++i) frames += i ? ",[]" : "[]";
    EXPECT_EQ(decoded(R"({"shapes": [], "frames": )" + frames + "]}"),
              "invalid args `frames` for command `set_live_shapes`: invalid value: 1001 frames, expected at most 1000");
}

}  // namespace
