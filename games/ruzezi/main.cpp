// Tessmark: the piece slides from wall to wall; rest it on the blue square.
#include <cstdio>

#include "ruzezi.h"

namespace ruzezi {

// The piece's cell as (column, row); the game starts it on (1, 1).
int x = 1, y = 1;
int tx = x, ty = y;
int level = 1;

BITMAP* author = nullptr;
BITMAP* title = nullptr;
BITMAP* player = nullptr;
SAMPLE* hitwall = nullptr;
SAMPLE* backlv1_9 = nullptr;
SAMPLE* backlv10 = nullptr;

namespace {

// Wraps Allegro's rest so it fits the wait_ms pointer set below.
void rest_ms(int ms) { rest(ms); }

// play_sample and stop_sample crash on a sound that did not load.
void play_loaded(SAMPLE* s, int vol, int pan, int freq, int loop) {
    if (s) play_sample(s, vol, pan, freq, loop);
}
void stop_loaded(SAMPLE* s) {
    if (s) stop_sample(s);
}
void sprite(BITMAP* b, int px, int py) {
    if (b) draw_sprite(screen, b, px, py);
}

int grey() { return makecol(188, 188, 188); }
int red() { return makecol(255, 30, 30); }
int blue() { return makecol(30, 30, 255); }

// TRAP falls through to grey, so a trap is drawn exactly like floor.
int colour_of(int code) {
    if (code == WALL) return red();
    if (code == TARGET) return blue();
    return grey();  // floor and trap
}

// A cell's square includes its right and bottom edges: later cells overdraw them.
void paint_cell(int cx, int cy, int colour) {
    // Cell (2, 3), for example, fills x 40 to 60 and y 60 to 80, which is a 21-pixel square.
    rectfill(screen, cx * CELL, cy * CELL, cx * CELL + CELL, cy * CELL + CELL, colour);
}

bool on_grid(int cx, int cy) { return cx >= 0 && cx < COLS && cy >= 0 && cy < ROWS; }

// Outside the grid counts as wall, so no slide can leave it.
bool blocked(const int (*t)[COLS], int cx, int cy) { return !on_grid(cx, cy) || t[cy][cx] == WALL; }

// Any n outside 1 to 5 gives nullptr; checkwin relies on this once level reaches 6.
const int (*table_of(int n))[COLS] {
    switch (n) {
        case 1: return level1;
        case 2: return level2;
        case 3: return level3;
        case 4: return level4;
        case 5: return level5;
        default: return nullptr;
    }
}

void setup_round(int n) {
    // Only level 5 resets the piece here, because a sprung trap calls setup_r5 in the middle of
    // the level. play_level places the piece for every other start.
    if (n == 5) x = y = 1;
    rectfill(screen, 0, 0, 640, 480, makecol(0, 0, 0));
    char card[16];
    std::snprintf(card, sizeof card, "Level %d", n);
    textout_ex(screen, font, card, 300, 230, red(), makecol(0, 0, 0));
    wait_ms(2000);
    const int (*t)[COLS] = table_of(n);
    // The whole grid is repainted from the table, so walls added by a trap show red from now on.
    for (int cx = 0; cx < COLS; ++cx)
        for (int cy = 0; cy < ROWS; ++cy) paint_cell(cx, cy, colour_of(t[cy][cx]));
    // Setting the last-left cell to the start means the repaint at the end of move_player greys
    // (1, 1) just before the piece is drawn there.
    tx = ty = 1;
}

void wall_in(int cx, int cy) {
    if (on_grid(cx, cy)) level5[cy][cx] = WALL;
}

void move_player(int n) {
    static const int keys[4] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
    static const int dx[4] = {0, 0, -1, 1};
    static const int dy[4] = {-1, 1, 0, 0};
    const int (*t)[COLS] = table_of(n);

    // Arrows are tried up, down, left, right. The first held arrow whose next cell is open slides,
    // and the break allows at most one slide per frame.
    for (int i = 0; i < 4; ++i) {
        if (!key[keys[i]] || blocked(t, x + dx[i], y + dy[i])) continue;
        // Each step remembers the cell left, advances one cell, greys that cell, draws the piece
        // and waits 100 ms. A slide from (1, 1) down to (1, 20) therefore takes 19 waits. Target
        // and trap cells are passed over; only the cell where the slide rests counts.
        while (!blocked(t, x + dx[i], y + dy[i])) {
            tx = x;
            ty = y;
            x += dx[i];
            y += dy[i];
            paint_cell(tx, ty, grey());
            sprite(player, x * CELL, y * CELL);
            wait_ms(100);
        }
        // The wall sound plays only after a slide that moved at least one cell.
        sound(hitwall, 255, 128, 1000, 0);
        break;
    }

    // R is read after the slide, so arrow plus R runs the whole slide and then jumps home. tx, ty
    // keep the cell left so the repaint below greys it.
    if (key[KEY_R]) {
        tx = x;
        ty = y;
        x = y = 1;
    }

    // R is handled first, so a piece sent home by R is on (1, 1) and never springs the trap it
    // landed on.
    if (n == 5 && level5[y][x] == TRAP) {
        // The four neighbours of the trap become walls in level5 itself, so they stay through
        // later restarts of the level.
        wall_in(x, y + 1);
        wall_in(x, y - 1);
        wall_in(x + 1, y);
        wall_in(x - 1, y);
        // setup_r5 blacks the screen, shows the card, redraws the grid with the new walls and puts
        // the piece on (1, 1).
        setup_r5();
        textout_ex(screen, font, "Got You!!!", 50, 30, red(), grey());
        wait_ms(1500);
        // Greys over the box that held the message.
        rectfill(screen, 20, 20, 150, 100, grey());
    }

    paint_cell(tx, ty, grey());
    sprite(player, x * CELL, y * CELL);
}

}  // namespace

// These default to the real Allegro calls, and the sound wrappers skip samples that did not load.
void (*wait_ms)(int ms) = rest_ms;
void (*sound)(SAMPLE* s, int vol, int pan, int freq, int loop) = play_loaded;
void (*stop_sound)(SAMPLE* s) = stop_loaded;

void credits() {
    const int text_red = makecol(255, 20, 20), black = makecol(0, 0, 0);
    sprite(author, 0, 0);
    textout_ex(screen, font, "Developed by", 320, 15, makecol(20, 50, 220), makecol(0, 255, 0));
    wait_ms(3750);
    rectfill(screen, 0, 0, 640, 480, grey());
    textout_ex(screen, font, "In the Allegro game library", 300, 240, text_red, black);
    wait_ms(3000);
    rectfill(screen, 0, 0, 640, 480, grey());
    textout_ex(screen, font, "Using Forgebench", 230, 150, text_red, black);
    wait_ms(3000);
    sprite(title, 0, 0);
    wait_ms(3750);
}

// The page returns as soon as P or Esc is held; run then reads Esc to decide whether to go on.
void instructions() {
    const int ink = makecol(255, 20, 20), bg = grey();
    auto say = [&](const char* s, int px, int py) { textout_ex(screen, font, s, px, py, ink, bg); };
    rectfill(screen, 0, 0, 640, 480, bg);
    say("This is you", 120, 50);
    sprite(player, 210, 40);
    say("You can use the arrow keys to move", 120, 75);
    say("When you press a key, you will move in that direction until you hit a", 20, 100);
    say("wall", 605, 100);
    rectfill(screen, 578, 90, 598, 110, red());
    say("The objective is to stop in the", 100, 130);
    rectfill(screen, 350, 120, 370, 140, blue());
    say("square", 375, 130);
    say("When you land on the blue square, you go to the next level", 10, 200);
    say("There are 5 levels, each one getting progressively harder", 10, 230);
    say("Press P to go on to Level 1", 320, 400);
    say("You can press ESC at any time to quit", 280, 355);
    say("You can press R at any time to restart the level", 250, 375);
    while (!key[KEY_P] && !key[KEY_ESC]) wait_ms(10);
}

void setup_r1() { setup_round(1); }
void setup_r2() { setup_round(2); }
void setup_r3() { setup_round(3); }
void setup_r4() { setup_round(4); }
void setup_r5() { setup_round(5); }

void move_player_l1() { move_player(1); }
void move_player_l2() { move_player(2); }
void move_player_l3() { move_player(3); }
void move_player_l4() { move_player(4); }
void move_player_l5() { move_player(5); }

void checkwin() {
    const int (*t)[COLS] = table_of(level);
    // Only the current level's table is consulted, at the piece's cell.
    if (t && t[y][x] == TARGET) ++level;
}

bool play_level(int n) {
    static void (*const setups[5])() = {setup_r1, setup_r2, setup_r3, setup_r4, setup_r5};
    static void (*const moves[5])() = {move_player_l1, move_player_l2, move_player_l3, move_player_l4,
                                       move_player_l5};
    // n must be 1 to 5. The piece is placed on (1, 1) after the setup, whatever cell the previous
    // level ended on.
    setups[n - 1]();
    x = y = 1;
    // Esc is tested after checkwin, so a winning frame with Esc held still raises level but
    // returns false.
    while (level == n) {
        moves[n - 1]();
        checkwin();
        if (key[KEY_ESC]) return false;
        wait_ms(100);
    }
    return true;
}

int run() {
    credits();
    instructions();
    // With P and Esc both held, Esc wins and no music starts.
    if (key[KEY_ESC]) return 0;

    // One copy of the first tune runs through levels 1 to 4; level 5 has its own.
    sound(backlv1_9, 190, 128, 1000, 1);
    for (int n = 1; n <= 5; ++n) {
        if (n == 5) {
            // The first tune is stopped before level 5's tune starts, so only one tune plays at a
            // time.
            stop_sound(backlv1_9);
            sound(backlv10, 255, 128, 1000, 1);
        }
        if (!play_level(n)) return 0;
    }
    return 0;
}

int program() {
    // Start-up failures return 1 before any file is loaded.
    if (allegro_init() != 0) {
        std::fprintf(stderr, "Tessmark: cannot start Allegro (is there a display?)\n");
        return 1;
    }
    install_timer();
    install_keyboard();
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "Tessmark: cannot open a 640x480 screen: %s\n", allegro_error);
        return 1;
    }
    // A file that fails to load leaves its pointer null, which the drawing and sound wrappers
    // skip.
    author = load_bitmap("Graphics/author.bmp", nullptr);
    title = load_bitmap("Graphics/title.bmp", nullptr);
    player = load_bitmap("Graphics/player.bmp", nullptr);
    hitwall = load_sample("Sound_FX/hitwall.wav");
    backlv1_9 = load_sample("Sound_FX/bgtlv9.wav");
    backlv10 = load_sample("Sound_FX/bglv10.wav");
    return run();
}

}  // namespace ruzezi

#ifndef BC_NO_MAIN
int main() { return ruzezi::program(); }
END_OF_MAIN()
#endif
