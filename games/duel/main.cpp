// Rizuriz: the player against one bot on a white field, until one falls.
#include <allegro.h>

#include <cstdio>

#include "classes.h"

std::function<void(int)> wait_ms = [](int ms) { rest(ms); };

void step_frame(player& p, bot& b, bool& bot_turn) {
    p.move();
    if (bot_turn) {
        b.move(p);
        bot_turn = false;
    } else {
        bot_turn = true;
    }
    move_bullets();
}

void draw_frame(BITMAP* buffer, player& p, bot& b) {
    clear_to_color(buffer, makecol(255, 255, 255));
    for (auto& bl : bullets) bl.draw(buffer);
    b.draw(buffer);
    p.draw(buffer);
    int red = makecol(255, 0, 0);
    textprintf_ex(buffer, font, 20, 0, red, -1, "Health: %i", p.health);
    textprintf_ex(buffer, font, 200, 0, red, -1, "%i/", p.clip);
    textprintf_ex(buffer, font, 230, 0, red, -1, "%i", p.ammo);
    textprintf_ex(buffer, font, 500, 460, red, -1, "Enemy health: %i", b.health);
}

bool checkwin(player& p, bot& b) {
    const char* msg;
    int colour;
    if (p.health <= 0) {
        msg = "You lost!!! Play again(y/n)?";
        colour = makecol(255, 0, 0);
    } else if (b.health <= 0) {
        msg = "You won!!! Play again(y/n)?";
        colour = makecol(0, 180, 0);
    } else {
        return true;
    }
    textout_ex(screen, font, msg, 300, 230, colour, -1);
    for (;;) {
        if (key[KEY_Y]) {
            // Only these come back; clips, cooldowns and bullets carry over.
            p.x = 10;
            p.y = 10;
            p.dir = 1;
            p.health = 51;
            p.ammo = 1000;
            b.health = 50;
            b.x = 600;
            b.y = 400;
            b.dir = 3;
            return true;
        }
        if (key[KEY_N]) return false;
        // The player may think a while: rest between polls, not spin.
        wait_ms(10);
    }
}

void play_duel(BITMAP* buffer, player& p, bot& b) {
    bool bot_turn = true;
    while (!key[KEY_ESC]) {
        step_frame(p, b, bot_turn);
        if (!checkwin(p, b)) break;
        draw_frame(buffer, p, b);
        draw_sprite(screen, buffer, 0, 0);
        wait_ms(5);
    }
}

namespace {

BITMAP* load_facing(int dir) {
    char name[16];
    std::snprintf(name, sizeof name, "dir%d.bmp", dir);
    return load_bitmap(name, nullptr);
}

}  // namespace

// Members are made in the order declared: the pictures exist before the
// sides copy their pointers.
duel_start::duel_start()
    : buffer(create_bitmap(640, 480)),
      music(load_sample("bgnd.wav")),
      sprites{load_facing(0), load_facing(1), load_facing(2), load_facing(3)},
      p(20, 20, 1, 51, 1000, 35, sprites),
      b(600, 400, 3, 50, 500, 15, sprites) {}

// Freed so that leak checks see only the library's own allocations.
duel_start::~duel_start() {
    for (BITMAP* s : sprites)
        if (s) destroy_bitmap(s);
    if (music) destroy_sample(music);
    if (buffer) destroy_bitmap(buffer);
}

#ifndef BC_NO_MAIN
#ifdef BC_SCENE_MAIN
// The scene tests call the program's own main under this name.
#define main duel_main
#endif
int main() {
    if (allegro_init() != 0) {
        std::fprintf(stderr, "Rizuriz: cannot start Allegro (is there a display?)\n");
        return 1;
    }
    install_timer();
    install_keyboard();
    install_mouse();
    bool sound = install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) == 0;
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "Rizuriz: cannot open a 640x480 window: %s\n", allegro_error);
        return 1;
    }
    duel_start game;
    if (!game.buffer) {
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        std::fprintf(stderr, "Rizuriz: out of memory for the back buffer\n");
        return 1;
    }
    if (game.music && sound) play_sample(game.music, 255, 128, 1000, 1);
    play_duel(game.buffer, game.p, game.b);
    if (game.music && sound) stop_sample(game.music);
    return 0;
}
END_OF_MAIN()
#endif
