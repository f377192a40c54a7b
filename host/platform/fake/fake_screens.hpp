#pragma once
// Test double for Screens: monitors (each with a scale factor for the window
// fake) and a cursor position that the test sets.

#include <optional>
#include <vector>

#include "platform/screens.hpp"

namespace quillet {

struct FakeMonitor {
    PhysicalRect rect;
    bool primary = false;
    double scale = 1.0;
};

class FakeScreens : public Screens {
public:
    std::vector<FakeMonitor> monitor_list;
    std::optional<PhysicalPoint> cursor;

    std::optional<PhysicalPoint> cursor_position() override { return cursor; }
    std::vector<Monitor> monitors() override {
        std::vector<Monitor> out;
        for (const auto& m : monitor_list) out.push_back({m.rect, m.primary});
        return out;
    }
};

}  // namespace quillet
