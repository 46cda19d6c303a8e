// Player against player; after 50 seconds killer bots join in.
#include "globals.h"

namespace corvahl {

// The health values set here replace the ones playership_init gives. Player 2 is placed before
// create_stars(2) runs, so its field is built around (500,-500) and not around the starting spot
// from init.
void pvpmode_init() {
    p1.playership_init(1);
    p1.health = 100;
    p2.playership_init(2);
    p2.health = 100;
    p2.x = 500;
    p2.y = -500;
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
}

// Runs one duel tick and returns the winner: 1 or 2 once the other player's health is at or below
// 0, else 0. The caller owns play, which keeps the alarm to one start for each game.
int pvpmode_step(bool& play) {
    run_step("get_p1_input", get_p1_input);
    run_step("get_p2_input", get_p2_input);
    // Bot logic runs only once killers exist.
    if (botc > 0) run_step("handle_bots", handle_bots);
    // From second 51 on, the looping alarm starts once, whatever mute says, and killers keep
    // spawning on every tick after that.
    if (secs > 50) {
        if (!play) {
            sfx(screwed, 255, 120, 1000, 1);
            play = true;
        }
        run_step("spawn_killers", spawn_killers);
    }
    run_step("handle_parts", handle_parts);
    run_step("handle_stars", handle_stars);
    run_step("pts_4_dead_bots", pts_4_dead_bots);
    // Counted wrecks are inert; without this the killers' wrecks would pile
    // up for as long as the duel lasts.
    run_step("drop_wrecks", [] {
        // Erasing from the back leaves the indices still to be visited unchanged.
        for (size_t i = bots.size(); i-- > 0;)
            if (bots[i].isdead) bots.erase(bots.begin() + i);
    });
    run_step("handle_las", handle_las);
    run_step("handle_col", handle_col);
    int winner = 0;
    run_step("check_win", [&] { winner = check_win(); });
    run_step("tpmode_cam1", tpmode_cam1);
    run_step("tpmode_cam2", tpmode_cam2);
    run_step("draw_pvp_screen", draw_pvp_screen);
    return winner;
}

void pvpmode_loop() {
    int winner = 0;
    bool play = false;
    tick_loop([&] { winner = pvpmode_step(play); }, tpmode_pause, tpmode_countdown);
    con = true;
    ovom = false;
    pvp_after_game(winner);
    drawmen = 1;
}

// Player 1's loss is checked first, so if both ships are at or below 0 in the same tick, player 2
// wins. con = false ends the game loop.
int check_win() {
    if (p1.health <= 0) {
        con = false;
        return 2;
    }
    if (p2.health <= 0) {
        con = false;
        return 1;
    }
    return 0;
}

void spawn_killers() {
    // While botc is at most 50, each call adds one killer next to each player, offset 30 * botc on
    // both axes. For example, botc 3 puts one at (p1.x + 90, p1.y + 90).
    if (botc <= 50) {
        bots.push_back(botship(p1.x + 30 * botc, p1.y + 30 * botc, 1));
        bots.push_back(botship(p2.x + 30 * botc, p2.y + 30 * botc, 1));
    }
}

// Stops the game music, plays the menu music only while mute == 1, and then polls every
// millisecond until Esc is down. Any w other than 1 or 2 shows no winner line.
void pvp_after_game(int w) {
    stop_sfx(gback);
    if (mute == 1) sfx(menback, 255, 128, 1000, 1);
    int red = makecol(255, 0, 0), grey = makecol(60, 60, 60);
    rectfill(screen, 0, 0, 640, 480, grey);
    if (w == 1) textout_ex(screen, font, "Player 1 WINS!!", 280, 150, makecol(0, 0, 255), grey);
    if (w == 2) textout_ex(screen, font, "Player 2 WINS!!", 280, 150, makecol(0, 255, 0), grey);
    textout_ex(screen, font, "Press ESC to go back to the menu", 100, 300, red, grey);
    while (!key[KEY_ESC]) wait_ms(1);
}

}  // namespace corvahl
