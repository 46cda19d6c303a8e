// Reference for the CPU figure: an Allegro program that copies a whole
// 640 x 480 back buffer to the screen every 29 ms, paced by a timer the way
// the games are (a long sleep, then millisecond looks), and nothing else. Ends after the seconds given (default 60)
// or on Esc.
#include <allegro.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<int> ticks{0};
void tick() { ticks += 1; }
}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (allegro_init() != 0) {
        std::fprintf(stderr, "blit_ref: no display\n");
        return 1;
    }
    install_timer();
    install_keyboard();
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "blit_ref: %s\n", allegro_error);
        return 1;
    }
    BITMAP* back = create_bitmap(640, 480);
    clear_to_color(back, makecol(0, 0, 40));
    install_int(tick, 29);
    int done = 0;
    while (!key[KEY_ESC] && done * 29 < seconds * 1000) {
        if (ticks > done) {
            done = ticks;
            draw_sprite(screen, back, 0, 0);
            rest(25);  // most of the way to the next count
        } else {
            rest(1);
        }
    }
    destroy_bitmap(back);
    return 0;
}
END_OF_MAIN()
