// The program as the scenes run it: main.cpp unchanged (BC_SCENE_MAIN gives
// its main another name), with the library start-up calls of that main noted
// in the sound log. The harness takes those calls without a trace, so another
// screen mode, colour depth or sound driver would otherwise pass unseen.
#include <allegro.h>

#include <string>

#include "scene.h"

namespace maze_startup {

std::string gfx_card(int c) {
    switch (c) {
        case GFX_AUTODETECT: return "GFX_AUTODETECT";
        case GFX_AUTODETECT_FULLSCREEN: return "GFX_AUTODETECT_FULLSCREEN";
        case GFX_AUTODETECT_WINDOWED: return "GFX_AUTODETECT_WINDOWED";
        case GFX_SAFE: return "GFX_SAFE";
        case GFX_TEXT: return "GFX_TEXT";
        default: return "card " + std::to_string(c);
    }
}

std::string driver(const char* kind, int d) {
    if (d == -1) return std::string(kind) + "_AUTODETECT";
    if (d == 0) return std::string(kind) + "_NONE";
    return std::string(kind) + " " + std::to_string(d);
}

int install_timer() {
    bc_scene::log_note("install_timer");
    return ::install_timer();
}

int install_keyboard() {
    bc_scene::log_note("install_keyboard");
    return ::install_keyboard();
}

int install_sound(int digi, int midi, const char* cfg) {
    bc_scene::log_note("install_sound " + driver("DIGI", digi) + " " + driver("MIDI", midi) + " " +
                       (cfg ? std::string("\"") + cfg + "\"" : std::string("NULL")));
    return ::install_sound(digi, midi, cfg);
}

void set_color_depth(int depth) {
    bc_scene::log_note("set_color_depth " + std::to_string(depth));
    ::set_color_depth(depth);
}

int set_gfx_mode(int card, int w, int h, int vw, int vh) {
    bc_scene::log_note("set_gfx_mode " + gfx_card(card) + " " + std::to_string(w) + "x" + std::to_string(h) +
                       " virtual " + std::to_string(vw) + "x" + std::to_string(vh));
    return ::set_gfx_mode(card, w, h, vw, vh);
}

}  // namespace maze_startup

#define install_timer maze_startup::install_timer
#define install_keyboard maze_startup::install_keyboard
#define install_sound maze_startup::install_sound
#define set_color_depth maze_startup::set_color_depth
#define set_gfx_mode maze_startup::set_gfx_mode

#include "../main.cpp"
