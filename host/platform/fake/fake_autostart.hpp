/*
 * Test double for Autostart that keeps the registration in a plain flag and records the name of
 * each call in calls, in order. Setting one of the error strings makes that operation fail with
 * it, leaving enabled unchanged; the call is still recorded.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/autostart.hpp"

namespace quillet {

// Keeps the registration in `enabled`; a non-empty error makes that operation fail (and change nothing).
class FakeAutostart : public Autostart {
public:
    Result<bool> is_enabled() override {
        calls.push_back("is_enabled");
        // A query error is returned even when enabled is true.
        if (!query_error.empty()) return Error{query_error};
        return enabled;
    }
    Status enable() override {
        calls.push_back("enable");
        if (!enable_error.empty()) return Error{enable_error};
        enabled = true;
        return ok_status();
    }
    Status disable() override {
        calls.push_back("disable");
        if (!disable_error.empty()) return Error{disable_error};
        enabled = false;
        return ok_status();
    }

    bool enabled = false;
    std::string query_error;
    std::string enable_error;
    std::string disable_error;
    std::vector<std::string> calls;
};

}  // namespace quillet
