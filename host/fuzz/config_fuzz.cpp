// libFuzzer target for the configuration reader: any bytes either parse into a
// record that writes and reads back unchanged, or fail with a message, and
// either way the heap in use never grows beyond a budget proportional to the
// input. Breaking a rule aborts, which libFuzzer reports as a crash.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string_view>

#include "core/config.hpp"
#include "common/utf8.hpp"

namespace {

// Heap budget for one input: this many bytes per input byte, plus a fixed
// allowance. The reader needs up to about 30 bytes per input byte (a list of
// empty lists) and 4 KB for a small file; keeping a position for every value
// took 60 to 90 bytes per byte on files of a few kilobytes.
constexpr size_t kBytesPerInputByte = 48;
constexpr size_t kFixedAllowance = 16 << 10;

// Heap accounting while one input is being read (libFuzzer runs inputs on one thread).
bool counting = false;
long long live_bytes = 0;
long long peak_bytes = 0;

void* counted_alloc(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (counting) {
        live_bytes += static_cast<long long>(malloc_usable_size(p));
        if (live_bytes > peak_bytes) peak_bytes = live_bytes;
    }
    return p;
}

void counted_free(void* p) noexcept {
    if (!p) return;
    if (counting) live_bytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

[[noreturn]] void broken(const char* rule, size_t size) {
    std::fprintf(stderr, "config_fuzz: %s (input of %zu bytes)\n", rule, size);
    std::abort();
}

}  // namespace

void* operator new(size_t n) { return counted_alloc(n); }
void* operator new[](size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Start-up reads only valid UTF-8 (anything else counts as no file).
    if (!quillet::is_valid_utf8(text)) return 0;

    live_bytes = peak_bytes = 0;
    counting = true;
    {
        auto parsed = quillet::parse_app_config(text);
        if (parsed) {
            quillet::AppConfig config = std::move(parsed).value();
            quillet::normalise_loaded(config);
            auto again = quillet::parse_app_config(quillet::config_file_text(config));
            if (!again || again.value() != config) broken("a written record does not read back unchanged", size);
        }
    }
    counting = false;
    if (static_cast<size_t>(peak_bytes) > kBytesPerInputByte * size + kFixedAllowance) {
        std::fprintf(stderr, "config_fuzz: %lld bytes of heap for %zu bytes of input\n", peak_bytes, size);
        broken("memory beyond the budget", size);
    }
    return 0;
}
