// Benchmark, not a test: 20,000 ticks of circling in each mode (turn and
// thrust held, health kept up), reporting the logic tick and a frame's
// drawing over play time with the lists' sizes. Run it from the game's
// folder to draw with the real pictures: tick_bench [game folder].
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "globals.h"

using namespace corvahl;
using clock_type = std::chrono::steady_clock;

namespace {

double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

void run_mode(const char* name, int m, bool duel) {
    mode = m;
    ovom = duel;
    con = true;
    if (m == 1) opmode_init();
    else if (!duel) tpmode_init();
    else pvpmode_init();
    secs = 0;
    for (int k : {KEY_X, KEY_SPACE, KEY_LEFT, KEY_RCONTROL}) key[k] = 1;
    bool play = true;
    std::printf("%s\n  %6s %9s %9s %7s %7s %5s %5s %6s\n", name, "ticks", "logic ms", "draw ms", "p1 stars",
                "p2 stars", "bots", "shots", "parts");
    double step_ms = 0, draw_ms = 0;
    int window = 0;
    for (int tick = 1; tick <= 20000; ++tick) {
        p1.health = p2.health = 40;
        auto t0 = clock_type::now();
        if (m == 1) opmode_step();
        else if (!duel) tpmode_step();
        else pvpmode_step(play);
        step_ms += ms_since(t0);
        t0 = clock_type::now();
        if (m == 1) draw_1p_screen();
        else if (!duel) draw_2p_screen();
        else draw_pvp_screen();
        draw_ms += ms_since(t0);
        ++window;
        if (tick == 100 || tick == 1000 || tick % 5000 == 0) {
            std::printf("  %6d %9.3f %9.3f %7zu %7zu %5zu %5zu %6zu\n", tick, (step_ms - draw_ms) / window,
                        draw_ms / window, p1_stars.size(), p2_stars.size(), bots.size(), las.size(), parts.size());
            step_ms = draw_ms = 0;
            window = 0;
        }
    }
    for (int k : {KEY_X, KEY_SPACE, KEY_LEFT, KEY_RCONTROL}) key[k] = 0;
    ovom = false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    set_color_depth(32);
    screen = create_bitmap_ex(32, 640, 480);
    if (!load_media()) return 1;
    mute = -1;
    std::printf("(each row: mean per tick since the row before; pictures %s)\n", pship1 ? "loaded" : "missing");
    run_mode("one player", 1, false);
    run_mode("two players", 2, false);
    run_mode("player against player", 2, true);
    destroy_bitmap(screen);
    screen = nullptr;
    return 0;
}
