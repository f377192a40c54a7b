// Measures ink as a user sees it, through XTest input and read-backs of the
// root window (what the compositor shows). Subcommands:
//
//   stroke X Y LENGTH STEP INTERVAL_MS [faint]
//       Presses the left button at (X, Y), moves STEP px right every
//       INTERVAL_MS until LENGTH, releases, then watches the row Y until it
//       stops changing. Prints "settle_ms <ms> inked_pct <pct> extent <px>
//       row_settle_ms <ms>": the time from the last move until the ink last
//       advanced, how much of the path is inked (red) in the end, where the
//       ink ends, and when anything on the row (the drawn cursor too) last
//       changed. With "faint", translucent red (the highlighter's) counts
//       as ink too.
//   flick DELAY_MS X Y KEYSYM [MODIFIER...]
//       Presses the hotkey, waits DELAY_MS, draws a 12-step flick from (X, Y)
//       and prints "inked 1" or "inked 0" after the screen has settled.
//   cursor X Y KEYSYM [MODIFIER...]
//       With the pointer at (X, Y), presses the hotkey and prints
//       "cursor_ms <ms>": until pixels near the pointer change (the drawn
//       cursor appeared), or "timeout".
//   blank KEYSYM [MODIFIER...]
//       Presses the hotkey and watches a grid of points over the screen for a
//       second. Prints "dark_polls <n> of <m>": polls in which most points
//       turned black though they were not before (a blank overlay showing).
//   hotkey KEYSYM [MODIFIER...]
//       Presses the hotkey once.
//   path INTERVAL_MS HOLD_MS OUT RX RY RW RH X1 Y1 X2 Y2 ...
//       Presses the left button at (X1, Y1), moves through the other points
//       one every INTERVAL_MS, holds the button HOLD_MS after the last move,
//       writes the rectangle (RX, RY, RW, RH) of the root window to the file
//       OUT as raw RGB (unless OUT is "-"), then releases. Prints "late_ms
//       <ms>": how far the moves fell behind their schedule at worst.
//   jump X Y LENGTH STEP INTERVAL_MS JUMP ink|faint|erase [RISE]
//       Finds where the drawn cursor covers the screen with the pointer at
//       (X + LENGTH + JUMP, Y), then presses the left button at (X, Y - RISE),
//       drags as `stroke` does and, one interval after the last move, jumps
//       JUMP px further right. Watches the last part of the jump on the row
//       Y (the cursor's pixels left out) for the tool's pixels: red ink
//       appearing ("faint": translucent red counts too), or with "erase" red
//       ink vanishing. Prints "settle_ms <ms> from <n> to <n> of <n>": from
//       the jump until the count of those pixels has gone half of the way
//       from the count at the jump to its extreme (or -1 when it barely
//       changed), the two counts, and how many pixels were watched.
//   grab RX RY RW RH OUT
//       Writes the rectangle (RX, RY, RW, RH) of the root window to the file
//       OUT as raw RGB.
//   handover INTERVAL_MS HOLD_MS WATCH_MS PX PY X1 Y1 X2 Y2 ...
//       Draws as `path` does, then reads the pixel (PX, PY) as fast as it
//       can from just before the release until WATCH_MS after it. Prints
//       "held_rg <v> least_rg <v> most_rg <v> final_rg <v>": its red minus
//       green while held, the least and most after the release, and at the
//       end (a frame with the live and committed ink together shows as more
//       than either, one with neither as less).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void sleep_ms(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

// The pixels of a rectangle of the root window, as 0xRRGGBB values.
std::vector<unsigned long> grab(Display* d, int x, int y, int w, int h) {
    std::vector<unsigned long> out;
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return out;
    out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.push_back(XGetPixel(img, i, j) & 0xFFFFFF);
    XDestroyImage(img);
    return out;
}

// Writes the pixels as raw RGB; false when the file cannot be written.
bool write_rgb(const std::string& file, const std::vector<unsigned long>& px) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    for (auto p : px) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

// The probe draws in red ("#FF0000" and the palette's reds): strongly red pixels are ink.
bool is_ink(unsigned long px) {
    unsigned long r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    return r > 150 && g < 110 && b < 110;
}

// Translucent red over a grey or black screen: red well above green and blue.
bool is_faint_ink(unsigned long px) {
    int r = static_cast<int>((px >> 16) & 0xFF), g = static_cast<int>((px >> 8) & 0xFF), b = static_cast<int>(px & 0xFF);
    return r - g > 48 && r - b > 48;
}

// The rightmost inked pixel of the first `length` pixels of the row; -1 without ink.
int ink_extent(const std::vector<unsigned long>& row, int length, bool (*ink)(unsigned long)) {
    for (int i = std::min(length, static_cast<int>(row.size()) - 1); i >= 0; --i)
        if (ink(row[static_cast<size_t>(i)])) return i;
    return -1;
}

int inked_count(const std::vector<unsigned long>& row, int length, bool (*ink)(unsigned long)) {
    int n = 0;
    for (int i = 0; i <= length && i < static_cast<int>(row.size()); ++i) n += ink(row[static_cast<size_t>(i)]);
    return n;
}

struct Hotkey {
    KeyCode key = 0;
    std::vector<KeyCode> modifiers;
};

Hotkey parse_hotkey(Display* d, int argc, char** argv, int first) {
    Hotkey h;
    h.key = XKeysymToKeycode(d, XStringToKeysym(argv[first]));
    for (int i = first + 1; i < argc; ++i) h.modifiers.push_back(XKeysymToKeycode(d, XStringToKeysym(argv[i])));
    return h;
}

void press_hotkey(Display* d, const Hotkey& h) {
    for (auto m : h.modifiers) XTestFakeKeyEvent(d, m, True, CurrentTime);
    XTestFakeKeyEvent(d, h.key, True, CurrentTime);
    XTestFakeKeyEvent(d, h.key, False, CurrentTime);
    for (auto it = h.modifiers.rbegin(); it != h.modifiers.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XFlush(d);
}

void move_to(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
}

void button(Display* d, bool down) {
    XTestFakeButtonEvent(d, 1, down ? True : False, CurrentTime);
    XFlush(d);
}

int stroke(Display* d, int x, int y, int length, int step, double interval, bool faint) {
    auto* ink = faint ? is_faint_ink : is_ink;
    const int width = length + 40;
    move_to(d, x, y);
    sleep_ms(150);
    button(d, true);
    int pos = 0;
    auto next = Clock::now();
    while (pos < length) {
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(interval));
        std::this_thread::sleep_until(next);
        pos = std::min(length, pos + step);
        move_to(d, x + pos, y);
    }
    auto last_move = Clock::now();
    button(d, false);
    // Watch the row until it has not changed for 600 ms (or 3 s in all).
    int extent = -1;
    double last_change = 0;
    double ink_settled = 0;
    std::vector<unsigned long> prev;
    while (ms_since(last_move) < 3000) {
        auto row = grab(d, x, y, width, 1);
        double now = ms_since(last_move);
        int e = ink_extent(row, length, ink);
        if (e != extent) {
            ink_settled = now;
            extent = e;
        }
        if (row != prev) {  // ink or the drawn cursor moved: the screen has not settled
            last_change = now;
            prev = row;
        }
        if (now - last_change > 600) break;
        sleep_ms(0.5);
    }
    int inked = inked_count(prev, length, ink);
    double pct = 100.0 * std::min(inked, length + 1) / (length + 1);
    std::printf("settle_ms %.2f inked_pct %.1f extent %d row_settle_ms %.2f\n", ink_settled, pct, extent, last_change);
    return 0;
}

// Where the drawn cursor covers the rectangle with the pointer at (x, y): the
// pixels that change when the pointer moves there, one pixel wider all round.
// None where no drawn cursor shows within 1 s (a page with the system's).
std::vector<char> cursor_mask(Display* d, int rx, int ry, int rw, int rh, int x, int y) {
    const auto bare = grab(d, rx, ry, rw, rh);
    move_to(d, x, y);
    auto start = Clock::now();
    auto shown = bare;
    while (shown == bare && ms_since(start) < 1000) {
        sleep_ms(2);
        shown = grab(d, rx, ry, rw, rh);
    }
    // The cursor may come in more than one frame: wait until the picture holds for 100 ms.
    for (auto still = Clock::now(); shown != bare && ms_since(still) < 100 && ms_since(start) < 2000;) {
        sleep_ms(5);
        auto again = grab(d, rx, ry, rw, rh);
        if (again != shown) {
            shown = std::move(again);
            still = Clock::now();
        }
    }
    std::vector<char> mask(static_cast<size_t>(rw) * static_cast<size_t>(rh), 0);
    if (bare.size() != mask.size() || shown.size() != mask.size()) return mask;
    for (int j = 0; j < rh; ++j)
        for (int i = 0; i < rw; ++i) {
            const auto k = static_cast<size_t>(j * rw + i);
            if (shown[k] == bare[k]) continue;
            for (int jj = std::max(0, j - 1); jj <= std::min(rh - 1, j + 1); ++jj)
                for (int ii = std::max(0, i - 1); ii <= std::min(rw - 1, i + 1); ++ii) mask[static_cast<size_t>(jj * rw + ii)] = 1;
        }
    return mask;
}

enum class Watch { Ink, Faint, Erase };

int jump(Display* d, int x, int y, int length, int step, double interval, int leap, Watch watch, int rise) {
    const int tx = x + length + leap;
    // The last part of the jump, on the row and just around it, clear of where the cursor was before the jump.
    const int bw = leap / 2 + 5;
    const int bh = 7;
    const int bx = tx - bw + 1;
    const int by = y - bh / 2;
    move_to(d, x, y - rise);
    sleep_ms(150);
    const auto mask = cursor_mask(d, bx, by, bw, bh, tx, y);
    move_to(d, x, y - rise);
    sleep_ms(150);
    auto* ink = watch == Watch::Faint ? is_faint_ink : is_ink;
    auto count = [&] {
        const auto px = grab(d, bx, by, bw, bh);
        int n = 0;
        for (size_t k = 0; k < px.size() && k < mask.size(); ++k) n += !mask[k] && ink(px[k]);
        return n;
    };
    button(d, true);
    int pos = 0;
    auto next = Clock::now();
    const auto tick = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(interval));
    while (pos < length) {
        next += tick;
        std::this_thread::sleep_until(next);
        pos = std::min(length, pos + step);
        move_to(d, x + pos, y);
    }
    const int before = count();
    std::this_thread::sleep_until(next + tick);
    move_to(d, tx, y);
    const auto jumped = Clock::now();
    // Watch until the box has not changed for 250 ms (at least 300 ms, at most 3 s: a loaded machine may stall the view).
    std::vector<std::pair<double, int>> seen;
    int last = before;
    double last_change = 0;
    for (;;) {
        const int n = count();
        const double now = ms_since(jumped);
        seen.emplace_back(now, n);
        if (n != last) {
            last = n;
            last_change = now;
        }
        if (now > 3000 || (now > 300 && now - last_change > 250)) break;
        sleep_ms(0.5);
    }
    button(d, false);
    int extreme = before;
    for (const auto& [t, n] : seen) extreme = watch == Watch::Erase ? std::min(extreme, n) : std::max(extreme, n);
    double settle = -1;
    if (std::abs(extreme - before) >= 6)
        for (const auto& [t, n] : seen)
            if (2 * std::abs(n - before) >= std::abs(extreme - before)) {
                settle = t;
                break;
            }
    std::printf("settle_ms %.2f from %d to %d of %d\n", settle, before, extreme,
                static_cast<int>(std::count(mask.begin(), mask.end(), 0)));
    return 0;
}

int path(Display* d, double interval, double hold, const std::string& out, int rx, int ry, int rw, int rh, const std::vector<int>& xy) {
    move_to(d, xy[0], xy[1]);
    sleep_ms(150);
    button(d, true);
    double late = 0;
    auto next = Clock::now();
    for (size_t i = 2; i + 1 < xy.size(); i += 2) {
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(interval));
        std::this_thread::sleep_until(next);
        late = std::max(late, std::chrono::duration<double, std::milli>(Clock::now() - next).count());
        move_to(d, xy[i], xy[i + 1]);
    }
    sleep_ms(hold);
    if (out != "-") {
        auto px = grab(d, rx, ry, rw, rh);
        if (px.size() != static_cast<size_t>(rw) * static_cast<size_t>(rh) || !write_rgb(out, px)) {
            button(d, false);
            std::fprintf(stderr, "cannot grab the rectangle into %s\n", out.c_str());
            return 1;
        }
    }
    button(d, false);
    std::printf("late_ms %.2f\n", late);
    return 0;
}

// Red minus green of one pixel of the root window.
int red_over_green(Display* d, int x, int y) {
    auto p = grab(d, x, y, 1, 1);
    if (p.empty()) return 0;
    return static_cast<int>((p[0] >> 16) & 0xFF) - static_cast<int>((p[0] >> 8) & 0xFF);
}

int handover(Display* d, double interval, double hold, double watch, int px, int py, const std::vector<int>& xy) {
    move_to(d, xy[0], xy[1]);
    sleep_ms(150);
    button(d, true);
    auto next = Clock::now();
    for (size_t i = 2; i + 1 < xy.size(); i += 2) {
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(interval));
        std::this_thread::sleep_until(next);
        move_to(d, xy[i], xy[i + 1]);
    }
    sleep_ms(hold);
    const int held = red_over_green(d, px, py);
    button(d, false);
    auto released = Clock::now();
    int least = held, most = held, last = held;
    while (ms_since(released) < watch) {
        last = red_over_green(d, px, py);
        least = std::min(least, last);
        most = std::max(most, last);
    }
    std::printf("held_rg %d least_rg %d most_rg %d final_rg %d\n", held, least, most, last);
    return 0;
}

int flick(Display* d, double delay, int x, int y, const Hotkey& h) {
    move_to(d, x, y);
    sleep_ms(100);
    auto base = grab(d, x - 10, y - 10, 140, 20);
    press_hotkey(d, h);
    sleep_ms(delay);
    button(d, true);
    for (int i = 1; i <= 12; ++i) {
        sleep_ms(4);
        move_to(d, x + i * 8, y);
    }
    button(d, false);
    move_to(d, x - 60, y + 60);  // the drawn cursor must not count as ink
    sleep_ms(1500);
    auto after = grab(d, x - 10, y - 10, 140, 20);
    // Ink along the middle of the flick, away from where the cursor was.
    int changed = 0;
    for (int j = 8; j <= 12; ++j)
        for (int i = 40; i <= 90; ++i)
            changed += is_ink(after[static_cast<size_t>(j * 140 + i)]) && !is_ink(base[static_cast<size_t>(j * 140 + i)]);
    std::printf("inked %d\n", changed > 20 ? 1 : 0);
    return 0;
}

int cursor(Display* d, int x, int y, const Hotkey& h) {
    move_to(d, x, y);
    sleep_ms(150);
    // The drawn pen cursor sits up and to the right of its tip.
    auto base = grab(d, x - 16, y - 30, 40, 40);
    auto start = Clock::now();
    press_hotkey(d, h);
    while (ms_since(start) < 5000) {
        if (grab(d, x - 16, y - 30, 40, 40) != base) {
            std::printf("cursor_ms %.2f\n", ms_since(start));
            return 0;
        }
        sleep_ms(0.5);
    }
    std::printf("timeout\n");
    return 1;
}

int blank(Display* d, const Hotkey& h) {
    const int w = DisplayWidth(d, DefaultScreen(d));
    const int hgt = DisplayHeight(d, DefaultScreen(d));
    auto sample = [&] {
        std::vector<unsigned long> px;
        for (int j = 1; j < 10; ++j)
            for (int i = 1; i < 10; ++i) {
                auto p = grab(d, w * i / 10, hgt * j / 10, 1, 1);
                px.push_back(p.empty() ? 0 : p[0]);
            }
        return px;
    };
    auto base = sample();
    press_hotkey(d, h);
    int polls = 0;
    int dark = 0;
    auto start = Clock::now();
    while (ms_since(start) < 1000) {
        auto now = sample();
        int turned = 0;
        for (size_t k = 0; k < now.size(); ++k) turned += now[k] == 0 && base[k] != 0;
        dark += turned * 2 > static_cast<int>(now.size());
        ++polls;
        sleep_ms(2);
    }
    std::printf("dark_polls %d of %d\n", dark, polls);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s stroke|jump|flick|cursor|blank|hotkey|path|grab|handover ...\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    std::string cmd = argv[1];
    int rc = 2;
    if (cmd == "stroke" && (argc == 7 || (argc == 8 && std::strcmp(argv[7], "faint") == 0)))
        rc = stroke(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atof(argv[6]), argc == 8);
    else if (cmd == "flick" && argc >= 6)
        rc = flick(d, std::atof(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), parse_hotkey(d, argc, argv, 5));
    else if (cmd == "cursor" && argc >= 5)
        rc = cursor(d, std::atoi(argv[2]), std::atoi(argv[3]), parse_hotkey(d, argc, argv, 4));
    else if (cmd == "blank" && argc >= 3)
        rc = blank(d, parse_hotkey(d, argc, argv, 2));
    else if (cmd == "path" && argc >= 13 && (argc - 9) % 2 == 0) {
        std::vector<int> xy;
        for (int i = 9; i < argc; ++i) xy.push_back(std::atoi(argv[i]));
        rc = path(d, std::atof(argv[2]), std::atof(argv[3]), argv[4], std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]),
                  std::atoi(argv[8]), xy);
    } else if (cmd == "handover" && argc >= 11 && (argc - 7) % 2 == 0) {
        std::vector<int> xy;
        for (int i = 7; i < argc; ++i) xy.push_back(std::atoi(argv[i]));
        rc = handover(d, std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), xy);
    } else if (cmd == "jump" && (argc == 9 || argc == 10)) {
        const std::string mode = argv[8];
        const Watch watch = mode == "faint" ? Watch::Faint : mode == "erase" ? Watch::Erase : Watch::Ink;
        if (mode == "ink" || mode == "faint" || mode == "erase")
            rc = jump(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atof(argv[6]),
                      std::atoi(argv[7]), watch, argc == 10 ? std::atoi(argv[9]) : 0);
        else
            std::fprintf(stderr, "bad arguments\n");
    } else if (cmd == "grab" && argc == 7) {
        const int w = std::atoi(argv[4]);
        const int h = std::atoi(argv[5]);
        const auto px = grab(d, std::atoi(argv[2]), std::atoi(argv[3]), w, h);
        rc = px.size() == static_cast<size_t>(w) * static_cast<size_t>(h) && write_rgb(argv[6], px) ? 0 : 1;
        if (rc) std::fprintf(stderr, "cannot grab the rectangle into %s\n", argv[6]);
    } else if (cmd == "hotkey" && argc >= 3) {
        press_hotkey(d, parse_hotkey(d, argc, argv, 2));
        rc = 0;
    } else
        std::fprintf(stderr, "bad arguments\n");
    std::fflush(stdout);
    XCloseDisplay(d);
    return rc;
}
