// Two players together against the bots, on a split screen.
#include <cstdlib>
#include <ctime>

#include "globals.h"

namespace corvahl {

// Resets both ships, their star fields, the clocks, the kill count and the particle and bot lists,
// then builds 20 bots placed 120 columns and 100 rows apart.
void tpmode_init() {
    std::srand(std::time(nullptr));
    p1.playership_init(1);
    p2.playership_init(2);
    create_stars(1);
    create_stars(2);
    secs1 = 0;
    secs2 = 0;
    botc = 0;
    secs = 0;
    tsecs = 0;
    kb = 0;
    parts.clear();
    bots.clear();
    // botc was zeroed above and each botship constructor adds one, so botc ends at 20. The type
    // argument runs 1 to 5: rand() giving 7 yields 7 % 5 + 1 = 3.
    for (int i = 0; i < 20; ++i) bots.push_back(botship(i * 120, i * 100, std::rand() % 5 + 1));
}

// One tick in a fixed order. Dead bots are scored, which marks them isdead and lowers botc, before
// respawn_dead_bots reads botc and clears those wrecks. Shots move before collisions are tested at
// their new places. Both cameras run after all movement, so the draw shows this tick's positions.
void tpmode_step() {
    run_step("get_p1_input", get_p1_input);
    run_step("get_p2_input", get_p2_input);
    run_step("handle_bots", handle_bots);
    run_step("handle_parts", handle_parts);
    run_step("handle_stars", handle_stars);
    run_step("pts_4_dead_bots", pts_4_dead_bots);
    run_step("respawn_dead_bots", respawn_dead_bots);
    run_step("handle_las", handle_las);
    run_step("handle_col", handle_col);
    run_step("tpmode_cam1", tpmode_cam1);
    run_step("tpmode_cam2", tpmode_cam2);
    run_step("draw_2p_screen", draw_2p_screen);
}

// Runs ticks until con turns false. It then adds 500 points per second each player survived (90
// seconds gives 45,000) and shows the results. drawmen and con are set so the menu repaints and
// the next game's loop can run.
void tpmode_loop() {
    tick_loop(tpmode_step, tpmode_pause, tpmode_countdown);
    p1.score += secs1 * 500;
    p2.score += secs2 * 500;
    tpmode_after_game();
    drawmen = 1;
    con = true;
}

namespace {

// Screen row in a view, or -500 (hidden) when too far above or below.
int view_row(int dy, int limit, int centre) { return dy >= -limit && dy <= limit ? dy + centre : -500; }

}  // namespace

// Player 1's top half: positions are taken relative to p1 and centred on column 320, row 120. A
// bot 50 rows below lands on row 170; one 150 rows above is hidden at -500. Columns are never
// clipped, and skipped objects keep last tick's values.
void tpmode_cam1() {
    // p2.sx1/sy1 hold player 2's place in player 1's view.
    p2.sx1 = p2.x - p1.x + 320;
    p2.sy1 = view_row(p2.y - p1.y, 99, 120);
    for (botship& b : bots) {
        if (b.health > 0 && b.x != 0) {
            b.sx1 = b.x - p1.x + 320;
            b.sy1 = view_row(b.y - p1.y, 99, 120);
        }
    }
    for (laser& l : las) {
        if (l.x != 0) {
            l.sx1 = l.x - p1.x + 320;
            l.sy1 = view_row(l.y - p1.y, 99, 120);
        }
    }
    for (particle& q : parts) {
        if (q.x != 0) {
            q.sx1 = q.x - p1.x + 320;
            q.sy1 = view_row(q.y - p1.y, 119, 120);
        }
    }
    // Stars are hidden only when more than 119 rows below. One 300 rows above gets row -180, and a
    // hidden star's column is not updated.
    for (star& s : p1_stars) {
        int dy = s.y - p1.y;
        if (dy > 119) {
            s.sy1 = -500;
        } else {
            s.sx1 = s.x - p1.x + 320;
            s.sy1 = dy + 120;
        }
    }
}

// Mirrors tpmode_cam1 for player 2's bottom half, centred on row 360 and writing the sx2/sy2
// fields. Player 1's place in this view goes into p1.sx1/sy1.
void tpmode_cam2() {
    p1.sx1 = p1.x - p2.x + 320;
    p1.sy1 = view_row(p1.y - p2.y, 99, 360);
    for (botship& b : bots) {
        if (b.health > 0 && b.x != 0) {
            b.sx2 = b.x - p2.x + 320;
            b.sy2 = view_row(b.y - p2.y, 99, 360);
        }
    }
    for (laser& l : las) {
        if (l.x != 0) {
            l.sx2 = l.x - p2.x + 320;
            l.sy2 = view_row(l.y - p2.y, 99, 360);
        }
    }
    for (particle& q : parts) {
        if (q.x != 0) {
            q.sx2 = q.x - p2.x + 320;
            q.sy2 = view_row(q.y - p2.y, 119, 360);
        }
    }
    for (star& s : p2_stars) {
        int dy = s.y - p2.y;
        if (dy > 119) {
            s.sy2 = -500;
        } else {
            s.sx2 = s.x - p2.x + 320;
            s.sy2 = dy + 360;
        }
        // Keeps stars inside rows 240 to 470: 150 rows above p2 gives 210 and 115 below gives 475,
        // and both are hidden.
        if (s.sy2 < 240 || s.sy2 > 470) s.sy2 = -500;
    }
}

// Stops both survival clocks so paused time does not count, then polls every 10 ms. Key 1 restarts
// them and returns 1 so tick_loop goes on; key 2 returns 0, ending the game.
int tpmode_pause() {
    if (mute == 1) sfx(pause, 255, 128, 1000, 0);
    stop_clock(inc_ptim1);
    stop_clock(inc_ptim2);
    int red = makecol(255, 0, 0), grey = makecol(60, 60, 60);
    rectfill(screen, 280, 190, 415, 290, grey);
    textout_ex(screen, font, "PAUSED:", 310, 200, red, grey);
    textout_ex(screen, font, "1.Continue", 310, 220, red, grey);
    textout_ex(screen, font, "2.Quit", 310, 240, red, grey);
    for (;;) {
        if (key[KEY_1]) {
            start_clock(inc_ptim1, 1000);
            start_clock(inc_ptim2, 1000);
            return 1;
        }
        if (key[KEY_2]) return 0;
        wait_ms(10);
    }
}

// Counts down in both halves, a second per number. tick_loop calls it after the first step and
// then sets te, so logic counts from these four seconds are not replayed.
void tpmode_countdown() {
    int red = makecol(255, 0, 0), green = makecol(0, 255, 0), black = makecol(0, 0, 0);
    sprite(screen, buffer, 0, 0);
    for (const char* n : {"3", "2", "1"}) {
        textout_ex(screen, font, n, 320, 80, red, black);
        textout_ex(screen, font, n, 320, 320, red, black);
        wait_ms(1000);
    }
    textout_ex(screen, font, "GO!!", 320, 80, green, black);
    textout_ex(screen, font, "GO!!", 320, 320, green, black);
    wait_ms(1000);
}

namespace {

// Both cards show kb, the kill count the two players share.
void player_card(const char* name, int left, int score, int secs_alive) {
    int red = makecol(255, 0, 0), grey = makecol(60, 60, 60);
    rect(screen, left - 5, 225, left + 140, 340, red);
    textout_ex(screen, font, name, left, 230, red, grey);
    textout_ex(screen, font, "Score:", left, 250, red, grey);
    textprintf_ex(screen, font, left + 50, 250, red, 0, "%i", score);
    textout_ex(screen, font, "Bots killed:", left, 280, red, grey);
    textprintf_ex(screen, font, left + 96, 280, red, 0, "%i", kb);
    textout_ex(screen, font, "Time survived:", left, 320, red, grey);
    textprintf_ex(screen, font, left + 112, 320, red, 0, "%i", secs_alive);
}

}  // namespace

// Swaps game music for menu music when sound is on. It ignores Esc for one second, then polls it
// every 10 ms.
void tpmode_after_game() {
    stop_sfx(gback);
    if (mute == 1) sfx(menback, 255, 128, 1000, 1);
    int red = makecol(255, 0, 0), grey = makecol(60, 60, 60);
    rectfill(screen, 0, 0, 640, 480, grey);
    textout_ex(screen, font, "GAME OVER", 320, 100, red, grey);
    player_card("PLAYER 1", 220, p1.score, secs1);
    player_card("PLAYER 2", 420, p2.score, secs2);
    textout_ex(screen, font, "Press ESC to go back to the menu", 100, 400, red, grey);
    wait_ms(1000);
    while (!key[KEY_ESC]) wait_ms(10);
}

}  // namespace corvahl
