// Forced into main.cpp of the scene binary only. The harness opens the
// devices headless but keeps no record of how the program asked for them,
// so the start-up's device calls pass through these first: each is noted in
// the scene log with its arguments, then made as the program wrote it.
#pragma once
#ifdef BC_SCENE_MAIN
#include <allegro.h>

namespace duel_seen {
int init_allegro();
int install_timer();
int install_keyboard();
int install_mouse();
int install_sound(int digi, int midi, const char* cfg);
void set_color_depth(int depth);
int set_gfx_mode(int card, int w, int h, int v_w, int v_h);
}  // namespace duel_seen

#undef allegro_init
#define allegro_init() duel_seen::init_allegro()
#define install_timer() duel_seen::install_timer()
#define install_keyboard() duel_seen::install_keyboard()
#define install_mouse() duel_seen::install_mouse()
#define install_sound(d, m, c) duel_seen::install_sound(d, m, c)
#define set_color_depth(d) duel_seen::set_color_depth(d)
#define set_gfx_mode(c, w, h, vw, vh) duel_seen::set_gfx_mode(c, w, h, vw, vh)
#endif
