#pragma once
// Admits view commands while the app runs. At shutdown it stops admitting
// new ones and tells when the admitted ones have all finished, so nothing they
// use is torn down under them.

#include <cstddef>
#include <mutex>
#include <optional>

namespace quillet {

class CommandGate {
public:
    // Held while one admitted command runs; dropping it marks the command finished.
    class Pass {
    public:
        Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass();

    private:
        friend class CommandGate;
        explicit Pass(CommandGate* gate) : gate_(gate) {}
        CommandGate* gate_;
    };

    // Called from any thread before a command runs: a pass, or nothing once the gate is closed.
    std::optional<Pass> enter();
    // Called from any thread: admits no further command (commands already admitted go on).
    void close();
    bool closed() const;
    // How many admitted commands have not finished yet.
    size_t running() const;

private:
    void leave();

    mutable std::mutex mutex_;
    bool closed_ = false;
    size_t running_ = 0;
};

}  // namespace quillet
