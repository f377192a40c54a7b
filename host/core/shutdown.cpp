#include "shutdown.hpp"

#include <spdlog/spdlog.h>

namespace quillet {

void Shutdown::request(int exit_code) {
    if (underway_) return;
    underway_ = true;
    gate_.close();
    confinement_.release_and_clear();
    wait_for_commands(loop_.now() + kCommandDrainLimit, exit_code);
}

void Shutdown::wait_for_commands(EventLoop::Clock::time_point deadline, int exit_code) {
    size_t running = gate_.running();
    if (running > 0 && loop_.now() < deadline) {
        loop_.post_after(kCommandDrainPoll, [this, deadline, exit_code] { wait_for_commands(deadline, exit_code); });
        return;
    }
    if (running > 0) spdlog::warn("Exiting with {} commands still running", running);
    // A command that ran meanwhile (leaving click-through, say) may have confined the cursor again.
    confinement_.release_and_clear();
    end_loop_(exit_code);
}

}  // namespace quillet
