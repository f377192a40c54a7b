#include "autostart.hpp"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

#include "core/autostart_entry.hpp"

namespace quillet {

namespace {

// Far more than an entry needs; a larger file is not ours to parse.
constexpr size_t kMaxEntryBytes = 64 * 1024;

}  // namespace

Result<bool> PosixAutostart::is_enabled() {
    auto read = files_.read(entry_, kMaxEntryBytes);
    switch (read.outcome) {
        case FileRead::Outcome::Missing: return false;
        case FileRead::Outcome::Read: return autostart_entry_in_force(read.text);
        case FileRead::Outcome::TooLarge:
        case FileRead::Outcome::Failed: break;
    }
    return Error{read.error};
}

Status PosixAutostart::enable() {
    // A new file beside the entry renamed over it: the desktop never reads half an entry.
    return files_.write_export(entry_, autostart_entry_text(executable_));
}

Status PosixAutostart::disable() {
    if (::unlink(entry_.c_str()) == 0 || errno == ENOENT) return ok_status();
    return Error{fmt::format("{} (os error {})", std::strerror(errno), errno)};
}

}  // namespace quillet
