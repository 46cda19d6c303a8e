// Corvahl's shared state: the objects of a game, pictures and sounds,
// the menu and mode globals, and the clocks the timer thread advances.
#pragma once
#include <allegro.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "classes.h"

namespace corvahl {

extern playership p1, p2;
extern std::vector<botship> bots;
extern std::vector<laser> las;
extern std::vector<particle> parts;
extern std::vector<star> p1_stars, p2_stars;

extern BITMAP *credscrn, *buffer;
extern BITMAP *pship1, *pship2, *bship1, *bship2, *bship3, *bship4, *bship5;
extern BITMAP *title, *lasim, *part;
extern SAMPLE *menback, *gback, *lassfx, *turbofx, *expd, *pause, *col, *lashit, *screwed;

extern int drawmen, menu, fps, tsecs;
extern bool con;
extern int mute, mode;
extern bool ovom;
extern int botc, kb;
extern int te, cycles;

// Raised by the timer thread, read and reset by the game.
extern std::atomic<int> secs, secs1, secs2, exec_loop;

void inc_timer();
void inc_exec();
void inc_ptim1();
void inc_ptim2();
void calc_fps();

// Missing pictures are skipped: Allegro crashes on NULL.
void sprite(BITMAP* dst, BITMAP* src, int x, int y);
void pivot(BITMAP* dst, BITMAP* src, int x, int y, int cx, int cy, int d);

// Every sound starts and stops through these (Allegro's play_sample and
// stop_sample, passing over a sound that did not load), and every clock
// through the other two (install_int and remove_int): tests record the
// sounds and keep time themselves.
extern void (*sfx)(SAMPLE* s, int vol, int pan, int freq, int loop);
extern void (*stop_sfx)(SAMPLE* s);
extern void (*start_clock)(void (*tick)(), int ms);
extern void (*stop_clock)(void (*tick)());

// Program body and menu: start_up readies the library, the screen and the
// files; main_loop then runs menu and games until Quit and returns 0.
int run();
bool start_up();
// The library, its devices and the 640 x 480 screen, which start_up opens
// first; headless tests put their own in its place.
extern bool (*open_devices)();
int main_loop();
bool load_media();
void main_menu();
void mendraw();
void credits();
void instructions();

// When set, each step of a tick adds its name here as it runs: tests read
// a tick's order from it.
extern std::vector<const char*>* step_log;
template <class F>
void run_step(const char* name, F f) {
    if (step_log) step_log->push_back(name);
    f();
}

// Modes: init, one tick's steps, and the loop around them.
void opmode_init();
void opmode_step();
void opmode_loop();
void tpmode_init();
void tpmode_step();
void tpmode_loop();
void pvpmode_init();
int pvpmode_step(bool& play);
void pvpmode_loop();
int check_win();
void spawn_killers();

void get_p1_input();
void get_p2_input();

void handle_bots();
void pts_4_dead_bots();
void respawn_dead_bots();

void handle_las();
void handle_col();
void handle_parts();

// The most stars a field holds. Straight flight keeps a field near 900 and
// wide turns near 1,100; a ship circling on the spot adds its bands without
// ever leaving them 750 pixels behind, and games started one after another
// each add a field at the same start place: either would grow it forever.
constexpr size_t star_cap = 3000;
void create_stars(int p);
void handle_stars();
void opmode_cam();
void tpmode_cam1();
void tpmode_cam2();

// Needs the graphics mode set: load_media calls it.
void make_frame_colours();
void draw_1p_screen();
void draw_2p_screen();
void draw_pvp_screen();
void draw_stars();
void draw_bots();
void draw_las();
void draw_parts();
void draw_bots_health_bars();
void draw_players();
void draw_1pm_hud();
void draw_2pm_hud();

int opmode_pause();
int tpmode_pause();
void opmode_countdown();
void tpmode_countdown();

// Every wait of the game's loops and screens goes through here (Allegro's
// rest); tests put a scripted clock in its place.
extern void (*wait_ms)(int ms);
// The tick loop notes when each tick begins and sleeps until shortly before
// the logic clock's next count is due, then looks again every millisecond.
void tick_begun();
int ms_to_next_count();

// The modes' shared loop: one step per tick of the logic clock (or at once
// when the frame rate has sunk), Enter pauses, the countdown follows the
// first step; between ticks it waits without spinning a core.
template <class Step>
void tick_loop(Step step, int (*pause_fn)(), void (*countdown)()) {
    fps = 35;
    int countd = 1;
    while (con) {
        if (exec_loop - te > 0 || (fps <= 22 && cycles > 150)) {
            tick_begun();
            step();
            cycles += 1;
            if (key[KEY_ENTER]) con = pause_fn();
            if (countd == 1) {
                countdown();
                countd = 2;
            }
            te = exec_loop;
        } else {
            wait_ms(ms_to_next_count());
        }
        calc_fps();
    }
}
void opmode_after_game();
void tpmode_after_game();
void pvp_after_game(int w);

}  // namespace corvahl
