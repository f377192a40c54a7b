#pragma once
// An EventSink that records like RecordingEvents and also writes each event to
// the trace ("emit overlay-mode-changed \"drawing\""), so events can be
// ordered against window calls.

#include "recording_events.hpp"
#include "trace.hpp"

namespace quillet {

class TracingEvents : public RecordingEvents {
public:
    explicit TracingEvents(Trace& trace) : trace_(trace) {}

    Status emit_all(std::string_view event, const nlohmann::ordered_json& payload) override {
        trace_.add("emit " + std::string(event) + " " + payload.dump());
        return RecordingEvents::emit_all(event, payload);
    }

private:
    Trace& trace_;
};

}  // namespace quillet
