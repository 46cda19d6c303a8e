// One player against waves of bots.
#include <cstdlib>
#include <ctime>

#include "globals.h"

namespace corvahl {

// Seeds the random generator from the clock, so the bot types drawn below differ from game to
// game; the counters and the particle and bot lists are reset so a new game does not carry over
// the last one's state.
void opmode_init() {
    std::srand(std::time(nullptr));
    p1.playership_init(1);
    create_stars(1);
    secs1 = 0;
    botc = 0;
    secs = 0;
    tsecs = 0;
    kb = 0;
    parts.clear();
    bots.clear();
    // Places 18 bots on a diagonal, each with a type from 1 to 5; for example, bot 3 starts at
    // (360, 300).
    for (int i = 0; i < 18; ++i) bots.push_back(botship(i * 120, i * 100, std::rand() % 5 + 1));
}

// The order matters: points for dead bots are counted before they respawn, and the camera runs
// after every update, so drawing uses this step's screen positions.
void opmode_step() {
    run_step("get_p1_input", get_p1_input);
    run_step("handle_bots", handle_bots);
    run_step("handle_parts", handle_parts);
    run_step("handle_stars", handle_stars);
    run_step("pts_4_dead_bots", pts_4_dead_bots);
    run_step("respawn_dead_bots", respawn_dead_bots);
    run_step("handle_las", handle_las);
    run_step("handle_col", handle_col);
    run_step("opmode_cam", opmode_cam);
    run_step("draw_1p_screen", draw_1p_screen);
}

void opmode_loop() {
    tick_loop(opmode_step, opmode_pause, opmode_countdown);
    // Adds 500 points per second survived before the results screen shows the score; 30 seconds
    // adds 15000.
    p1.score += secs1 * 500;
    opmode_after_game();
    drawmen = 1;
    con = true;
}

// Puts the player at screen centre (320, 240): a bot at x 500 with p1.x 400 gets sx1 420. Dead
// bots and entities with x of 0 keep their old screen positions. Stars are always moved.
void opmode_cam() {
    for (botship& b : bots) {
        if (b.health > 0 && b.x != 0) {
            b.sx1 = b.x - p1.x + 320;
            b.sy1 = b.y - p1.y + 240;
        }
    }
    for (laser& l : las) {
        if (l.x != 0) {
            l.sx1 = l.x - p1.x + 320;
            l.sy1 = l.y - p1.y + 240;
        }
    }
    for (particle& q : parts) {
        if (q.x != 0) {
            q.sx1 = q.x - p1.x + 320;
            q.sy1 = q.y - p1.y + 240;
        }
    }
    for (star& s : p1_stars) {
        s.sx1 = s.x - p1.x + 320;
        s.sy1 = s.y - p1.y + 240;
    }
}

int opmode_pause() {
    if (mute == 1) sfx(pause, 255, 128, 1000, 0);
    stop_clock(inc_ptim1);
    int red = makecol(255, 0, 0), grey = makecol(60, 60, 60);
    rectfill(screen, 230, 100, 350, 200, grey);
    textout_ex(screen, font, "PAUSED:", 280, 110, red, grey);
    textout_ex(screen, font, "1.Continue", 250, 140, red, grey);
    textout_ex(screen, font, "2.Quit", 250, 160, red, grey);
    for (;;) {
        // Key 1 is tested first, so holding both keys continues. Continuing restarts the clock
        // that was stopped on entry.
        if (key[KEY_1]) {
            start_clock(inc_ptim1, 1000);
            return 1;
        }
        if (key[KEY_2]) return 0;
        wait_ms(10);
    }
}

void opmode_countdown() {
    int red = makecol(255, 0, 0), green = makecol(0, 255, 0), black = makecol(0, 0, 0);
    // Copies the last frame to the screen so the four one-second counts are drawn over it.
    sprite(screen, buffer, 0, 0);
    for (const char* n : {"3", "2", "1"}) {
        textout_ex(screen, font, n, 320, 200, red, black);
        wait_ms(1000);
    }
    textout_ex(screen, font, "GO!!", 320, 200, green, black);
    wait_ms(1000);
}

void opmode_after_game() {
    stop_sfx(gback);
    if (mute == 1) sfx(menback, 255, 128, 1000, 1);
    int red = makecol(255, 0, 0), grey = makecol(60, 60, 60);
    rectfill(screen, 0, 0, 640, 480, grey);
    rect(screen, 315, 195, 456, 335, red);
    textout_ex(screen, font, "GAME OVER", 320, 200, red, grey);
    textout_ex(screen, font, "Score:", 320, 250, red, grey);
    textprintf_ex(screen, font, 370, 250, red, 0, "%i", p1.score);
    textout_ex(screen, font, "Bots killed:", 320, 280, red, grey);
    textprintf_ex(screen, font, 416, 280, red, 0, "%i", kb);
    textout_ex(screen, font, "Time survived:", 320, 320, red, grey);
    // secs1 is read with load() because the variadic call needs a plain int.
    textprintf_ex(screen, font, 432, 320, red, 0, "%i", secs1.load());
    textout_ex(screen, font, "Press ESC to go back to the menu", 100, 400, red, grey);
    wait_ms(1000);
    while (!key[KEY_ESC]) wait_ms(10);
}

}  // namespace corvahl
