#include "update_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

Error os_error(int err) { return Error{fmt::format("{} (os error {})", std::strerror(err), err)}; }

// Makes a rename in `dir` durable; a failure only weakens that, so it is not reported.
void sync_dir(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool PosixUpdateFiles::writable_dir(const std::filesystem::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

Status PosixUpdateFiles::write_executable(const std::filesystem::path& path, std::string_view bytes) {
    // O_NOFOLLOW: a link planted under the staged name is not written through.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0755);
    if (fd < 0) return os_error(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return os_error(err);
        }
        done += static_cast<size_t>(n);
    }
    // A leftover file keeps its old mode through O_TRUNC: set the executable mode explicitly.
    if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return os_error(err);
    }
    if (::close(fd) != 0) return os_error(errno);
    return ok_status();
}

Status PosixUpdateFiles::rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return os_error(errno);
    sync_dir(to.parent_path());
    return ok_status();
}

Status PosixUpdateFiles::remove(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os_error(errno);
    return ok_status();
}

}  // namespace quillet
