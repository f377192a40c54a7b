#pragma once
// The process-wide cursor confinement record: the monitor the cursor is kept
// on while drawing, or nothing. Its own lock, independent of AppState.

#include <mutex>
#include <optional>
#include <string>

#include "monitor_geometry.hpp"
#include "platform/cursor_clip.hpp"

namespace quillet {

class CursorConfinement {
public:
    explicit CursorConfinement(CursorClip& clip) : clip_(clip) {}

    void set(const PhysicalRect& monitor);
    std::optional<PhysicalRect> record() const;
    // Confines the cursor to the recorded monitor; nothing when the record is empty.
    // A refusal is logged and leaves the record as it is, so a later apply tries again; the same
    // refusal again, with no confinement between, is logged only at debug level.
    void apply();
    // Frees the cursor; the record stays for a later apply.
    void release();
    // Frees the cursor and empties the record.
    void release_and_clear();

private:
    CursorClip& clip_;
    mutable std::mutex mutex_;
    std::optional<PhysicalRect> rect_;
    std::optional<std::string> last_refusal_;  // why the last apply failed, until one succeeds
};

}  // namespace quillet
