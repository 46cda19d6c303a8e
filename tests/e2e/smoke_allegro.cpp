// A tiny program for proving the end-to-end driver: blue screen, green
// while Space is held, Esc ends it with status 0.
#include <allegro.h>

#include <cstdio>

int main() {
    if (allegro_init() != 0) {
        std::fprintf(stderr, "smoke: no display\n");
        return 1;
    }
    install_timer();
    install_keyboard();
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "smoke: %s\n", allegro_error);
        return 1;
    }
    bool green = false;
    while (!key[KEY_ESC]) {
        if (key[KEY_SPACE]) green = true;
        rectfill(screen, 0, 0, 639, 479, green ? makecol(0, 200, 0) : makecol(0, 0, 200));
        rest(10);
    }
    return 0;
}
END_OF_MAIN()
