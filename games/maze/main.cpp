// Hedgewander: opening cards, three maze rounds with ghost mode and the
// solution reveal, and a closing animation that runs until Esc.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "maze.h"

namespace maze {

#include "maps.inc"

int x = 1, y = 1;
int tx = x, ty = y;
int r1 = 0, r2 = 0, r3 = 0;
int face = 0;
int r3h1 = 125, r3h2 = 250;
int mx = 5, my = 5;

BITMAP *tSprite = nullptr, *aSprite = nullptr;
BITMAP *oneSprite = nullptr, *twoSprite = nullptr, *threeSprite = nullptr;
SAMPLE* hitwall = nullptr;

const Round rounds[3] = {
    {map1, &oneSprite, &r1, false, true, true, false, true, true,
     "You got past Level 1!", "You got past Level 1!!!"},
    {map2, &twoSprite, &r2, true, false, false, false, false, true,
     "You got past Level 2!", "You got past Level 2!!!"},
    {map3, &threeSprite, &r3, true, false, false, true, false, false,
     "You got past Level 3!", "You got past Level 3!!!"},
};

namespace {

const char* const HINT1 = "Look for ghost mode";
const char* const HINT2 = "It is towards the bottom left";

int wall_colour() { return makecol(10, 10, 10); }
int path_colour() { return makecol(230, 20, 20); }
int exit_colour() { return makecol(20, 20, 240); }
int ghost_colour() { return makecol(185, 185, 185); }
int revealed_colour() { return makecol(20, 20, 255); }
int hint_text() { return makecol(185, 185, 185); }
int hint_back() { return makecol(10, 10, 10); }

// A picture or sound that did not load is simply left out.
void draw_picture(BITMAP* b, int px, int py) {
    if (b) draw_sprite(screen, b, px, py);
}
void play_loaded(SAMPLE* s, int vol, int pan, int freq, int loop) {
    if (s) play_sample(s, vol, pan, freq, loop);
}
void stop_loaded(SAMPLE* s) {
    if (s) stop_sample(s);
}
void rest_ms(int ms) { rest(ms); }
// Without a keyboard there is nothing to wait for: readkey then returns 0.
bool key_in_buffer() { return !keyboard_driver || keypressed(); }
int read_key() { return readkey(); }

void fill_cell(int cx, int cy, int colour) {
    rectfill(screen, cx * CELL, cy * CELL, cx * CELL + CELL, cy * CELL + CELL, colour);
}

void step(const Round& r, int dx, int dy) {
    tx = x;
    ty = y;
    x += dx;
    y += dy;
    ++face;
    if (r.hints) {
        --r3h1;
        --r3h2;
    }
}

// Round 3's hints are written over the maze's top row, where route cells lie.
// What was there before is kept, so that hiding a hint puts back every pixel
// that still shows it and paints nothing else.
constexpr int HINT_X = 1, HINT_Y = 1, STRIP_W = MAZE_COLS * CELL;
struct HintStrip {
    int w = 0;               // columns written since the hints were last hidden
    std::vector<int> under;  // the screen there before, row by row, STRIP_W wide
    std::vector<int> shown;  // what the hints left there
} strip;

void write_hint(const char* text) {
    const int h = text_height(font);
    const int w = std::min(text_length(font, text), STRIP_W - HINT_X);
    strip.under.resize(size_t(STRIP_W) * h);
    strip.shown.resize(size_t(STRIP_W) * h);
    for (int j = 0; j < h; ++j)
        for (int i = strip.w; i < w; ++i) strip.under[j * STRIP_W + i] = getpixel(screen, HINT_X + i, HINT_Y + j);
    strip.w = std::max(strip.w, w);
    textout_ex(screen, font, text, HINT_X, HINT_Y, hint_text(), hint_back());
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < strip.w; ++i) strip.shown[j * STRIP_W + i] = getpixel(screen, HINT_X + i, HINT_Y + j);
}

void hide_hints() {
    const int h = text_height(font);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < strip.w; ++i) {
            const size_t k = size_t(j) * STRIP_W + i;
            // Vuz, his erase discs or the reveal may have painted here since.
            if (getpixel(screen, HINT_X + i, HINT_Y + j) == strip.shown[k])
                putpixel(screen, HINT_X + i, HINT_Y + j, strip.under[k]);
        }
    strip.w = 0;
}

}  // namespace

void (*wait_ms)(int ms) = rest_ms;
void (*sound)(SAMPLE* s, int vol, int pan, int freq, int loop) = play_loaded;
void (*stop_sound)(SAMPLE* s) = stop_loaded;
bool (*key_waiting)() = key_in_buffer;
int (*take_key)() = read_key;

int wait_key() {
    while (!key_waiting()) wait_ms(10);
    return take_key();
}

int cell(const Round& r, int cx, int cy) {
    if (cx < 0 || cx >= MAZE_COLS || cy < 0 || cy >= MAZE_ROWS) return -1;
    return r.map[cy][cx];
}

Move move_vuz(const Round& r) {
    if (key[KEY_DOWN] && y <= 22 && cell(r, x, y + 1) != WALL) {
        step(r, 0, 1);
    } else if (key[KEY_UP] && y > 0 && cell(r, x, y - 1) != WALL) {
        step(r, 0, -1);
    } else if (key[KEY_LEFT] && x > 0 && cell(r, x - 1, y) != WALL) {
        step(r, -1, 0);
    } else if (key[KEY_RIGHT] && x <= 30 && cell(r, x + 1, y) != WALL) {
        step(r, 1, 0);
    } else {
        return key[KEY_RIGHT] ? MOVE_BUMP_RIGHT : MOVE_NONE;
    }
    return MOVE_STEP;
}

void draw_figure(int px, int py, int mouth_face) {
    static const int smile[9][2] = {{6, 13}, {7, 14}, {8, 14}, {9, 15}, {10, 15},
                                    {11, 15}, {12, 14}, {13, 14}, {14, 13}};
    static const int frown[9][2] = {{6, 15}, {7, 14}, {8, 13}, {9, 13}, {10, 12},
                                    {11, 13}, {12, 13}, {13, 14}, {14, 15}};
    const int mouth = makecol(255, 20, 20);
    circlefill(screen, px + 10, py + 10, 10, makecol(20, 255, 20));
    circlefill(screen, px + 6, py + 7, 2, makecol(0, 0, 0));
    circlefill(screen, px + 14, py + 7, 2, makecol(0, 0, 0));
    if (mouth_face > 80 && mouth_face <= 180) {
        rectfill(screen, px + 5, py + 12, px + 15, py + 15, mouth);
        return;
    }
    const int(*dots)[2] = mouth_face > 180 ? frown : smile;
    for (int i = 0; i < 9; ++i) circlefill(screen, px + dots[i][0], py + dots[i][1], 2, mouth);
}

void draw_vuz(int mouth_face, int erase_colour) {
    circlefill(screen, tx * CELL + 10, ty * CELL + 10, 10, erase_colour);
    draw_figure(x * CELL, y * CELL, mouth_face);
}

void setup_round(const Round& r) {
    rectfill(screen, 0, 0, 640, 480, makecol(0, 0, 0));
    strip.w = 0;  // the screen no longer shows a hint
    draw_picture(*r.title, 0, 0);
    wait_ms(2500);
    if (r.sets_start) {
        x = y = 1;
        tx = ty = -5;
    }
    for (int row = 0; row < MAZE_ROWS; ++row) {
        for (int col = 0; col < MAZE_COLS; ++col) {
            int colour = path_colour();
            switch (r.map[row][col]) {
                case WALL: colour = wall_colour(); break;
                case EXIT: colour = exit_colour(); break;
                case GHOST: colour = r.grey_ghost ? ghost_colour() : path_colour(); break;
                default: break;
            }
            fill_cell(col, row, colour);
        }
    }
}

void check_win(const Round& r) {
    if (cell(r, x, y) != EXIT) return;
    textout_ex(screen, font, r.win_text, 300, 220, makecol(20, 125, 170), makecol(255, 255, 10));
    wait_key();
    *r.flag = 1;
    if (r.resets_face) face = 0;
}

void check_ghost_win(const Round& r) {
    if (cell(r, x, y) != EXIT) return;
    textout_ex(screen, font, r.ghost_win_text, 300, 220, makecol(20, 125, 170), makecol(255, 255, 10));
    wait_key();
    *r.flag = 1;
    if (r.resets_face) face = 0;
}

void reveal_answer(const Round& r) {
    for (int row = 0; row < MAZE_ROWS; ++row)
        for (int col = 0; col < MAZE_COLS; ++col)
            if (r.map[row][col] == ROUTE) fill_cell(col, row, revealed_colour());
}

void show_hints() {
    if (r3h1 == 0) write_hint(HINT1);
    if (r3h2 == 0) {
        hide_hints();
        write_hint(HINT2);
    }
}

bool ghost_step(const Round& r) {
    // Walls do not stop Vuz here, but the grid's edge does.
    if (key[KEY_DOWN] && y < MAZE_ROWS - 1) {
        tx = x, ty = y, ++y;
    } else if (key[KEY_UP] && y > 0) {
        tx = x, ty = y, --y;
    } else if (key[KEY_LEFT] && x > 0) {
        tx = x, ty = y, --x;
    } else if (key[KEY_RIGHT] && x < MAZE_COLS - 1) {
        tx = x, ty = y, ++x;
    } else if (!key[KEY_DOWN] && !key[KEY_UP] && !key[KEY_LEFT] && !key[KEY_RIGHT] && key[KEY_ESC]) {
        return false;
    }
    draw_vuz(0, path_colour());
    wait_ms(95);
    check_ghost_win(r);
    return true;
}

int ghost_mode(const Round& r) {
    if (r.hints) hide_hints();
    textout_ex(screen, font, "Ghost Mode", 0, 0, hint_text(), hint_back());
    while (*r.flag != 1)
        if (!ghost_step(r)) return 0;
    return 1;
}

void play_frame(const Round& r) {
    if (move_vuz(r) == MOVE_BUMP_RIGHT && r.wall_sound) {
        sound(hitwall, 255, 128, 1000, 0);
        wait_ms(50);
    }
    draw_vuz(face, path_colour());
    if (cell(r, x, y) == GHOST) ghost_mode(r);
    if (r.win_before_reveal) check_win(r);
    if (key[KEY_A]) reveal_answer(r);
    if (r.hints) show_hints();
    if (!r.win_before_reveal) check_win(r);
}

void setup_round1() { setup_round(rounds[0]); }
void setup_round2() { setup_round(rounds[1]); }
void setup_round3() { setup_round(rounds[2]); }
void round_1() { play_frame(rounds[0]); }
void round_2() { play_frame(rounds[1]); }
void round_3() { play_frame(rounds[2]); }
int round1_ghost_mode() { return ghost_mode(rounds[0]); }
int round2_ghost_mode() { return ghost_mode(rounds[1]); }
int round3_ghost_mode() { return ghost_mode(rounds[2]); }
void checkr1_win() { check_win(rounds[0]); }
void checkr2_win() { check_win(rounds[1]); }
void checkr3_win() { check_win(rounds[2]); }
void check_ghostr1_win() { check_ghost_win(rounds[0]); }
void check_ghostr2_win() { check_ghost_win(rounds[1]); }
void check_ghostr3_win() { check_ghost_win(rounds[2]); }
void reveal_answer_r1() { reveal_answer(rounds[0]); }
void reveal_answer_r2() { reveal_answer(rounds[1]); }
void reveal_answer_r3() { reveal_answer(rounds[2]); }

void open_screen() {
    const int ink = makecol(30, 30, 255), paper = makecol(20, 255, 20);
    auto black = [] { rectfill(screen, 0, 0, 640, 480, makecol(0, 0, 0)); };
    auto say = [&](const char* s, int px, int py) { textout_ex(screen, font, s, px, py, ink, paper); };

    draw_picture(aSprite, 0, 0);
    say("Developed by ", 315, 10);
    wait_ms(4000);
    black();
    say("In the Allegro game library", 315, 236);
    wait_ms(3000);
    black();
    say("Using Forgebench", 315, 236);
    wait_ms(3000);
    black();
    draw_picture(tSprite, 0, 0);
    wait_ms(4000);

    black();
    say("Vuz here:", 150, 150);
    draw_figure(240, 140, 0);
    say("Has wondered into some mazes and needs your help to get out", 150, 165);
    say("You can press ESC at any time to quit", 150, 20);
    rectfill(screen, 50, 250, 70, 270, makecol(185, 185, 185));
    say("This color Square puts you in ghost mode(you can go through walls)", 80, 255);
    say("(After Level 1, ghost mode nodes will become invisible", 90, 270);
    say("Use the arrow keys to move Vuz around", 140, 185);
    rectfill(screen, 50, 200, 70, 220, makecol(230, 20, 20));
    say("This color square is the path", 80, 205);
    rectfill(screen, 50, 300, 70, 320, makecol(20, 20, 255));
    say("This color square will take you to the next level", 80, 305);
    say("There are 3 levels, each one progressively getting harder", 150, 335);
    say("Press any key to continue to Level 1", 175, 400);
    say("Press A to reveal the solution if you are stuck", 175, 360);
    wait_key();
}

namespace {

// One step of the closing walk; false once Esc is held.
bool end_step(int dx, int dy) {
    draw_vuz(0, makecol(20, 20, 255));
    tx = x;
    ty = y;
    x += dx;
    y += dy;
    if (key[KEY_ESC]) return false;
    wait_ms(120);
    return true;
}

}  // namespace

void end_animation() {
    // The screen is not held with acquire_screen: that would stop key[] from
    // changing, and Esc could never end the game.
    clear_to_color(screen, makecol(20, 20, 255));
    textout_ex(screen, font, "Thanks for playing!!!", 290, 232, makecol(255, 30, 30), makecol(30, 255, 30));
    while (!key[KEY_ESC]) {
        for (my = 5; my <= 19; ++my)
            if (!end_step(0, 1)) return;
        for (mx = 5; mx <= 29; ++mx)
            if (!end_step(1, 0)) return;
        for (my = 19; my > 4; --my)
            if (!end_step(0, -1)) return;
        for (mx = 29; mx > 4; --mx)
            if (!end_step(-1, 0)) return;
    }
}

Tunes load_files() {
    hitwall = load_sample("music/hit_wall.wav");
    tSprite = load_bitmap("images/Title.bmp", nullptr);
    aSprite = load_bitmap("images/author.bmp", nullptr);
    oneSprite = load_bitmap("images/round1.bmp", nullptr);
    twoSprite = load_bitmap("images/round2.bmp", nullptr);
    threeSprite = load_bitmap("images/round3.bmp", nullptr);
    Tunes tunes{};
    tunes.opening = load_sample("music/manger6.wav");
    tunes.round3 = load_sample("music/sarajevo.wav");
    tunes.closing = load_sample("music/holiday.wav");
    tunes.round1 = load_sample("music/eastjesus.wav");
    tunes.round2 = load_sample("music/brainstew.wav");
    return tunes;
}

int run(const Tunes& tunes) {
    auto play_music = [](SAMPLE* s) { sound(s, 255, 128, 1000, 1); };
    play_music(tunes.opening);
    open_screen();
    stop_sound(tunes.opening);

    struct Stage {
        void (*setup)();
        void (*frame)();
        int* flag;
        SAMPLE* music;
    } const stages[3] = {
        {setup_round1, round_1, &r1, tunes.round1},
        {setup_round2, round_2, &r2, tunes.round2},
        {setup_round3, round_3, &r3, tunes.round3},
    };
    for (const Stage& s : stages) {
        play_music(s.music);
        s.setup();
        while (*s.flag != 1) {
            s.frame();
            if (key[KEY_ESC]) return 0;  // the round's music plays on to the end
            wait_ms(95);
        }
        stop_sound(s.music);
    }

    x = y = 5;
    play_music(tunes.closing);
    while (!key[KEY_ESC]) end_animation();
    return 0;
}

}  // namespace maze

#ifndef BC_NO_MAIN
using namespace maze;

// The scene tests run this start-up, unchanged, under another name.
#ifdef BC_SCENE_MAIN
int hedgewander_main() {
#else
int main() {
#endif
    if (allegro_init() != 0) {
        std::fprintf(stderr, "Hedgewander: cannot start Allegro (no display?)\n");
        return 1;
    }
    install_timer();
    install_keyboard();
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "Hedgewander: cannot open a 640x480 screen: %s\n", allegro_error);
        return 1;
    }
    return run(load_files());
}
END_OF_MAIN()
#endif
