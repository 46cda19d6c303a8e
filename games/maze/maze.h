// Hedgewander: Vuz is steered cell by cell through three mazes to the exit.
// The game's globals and functions, shared by the program and its tests.
#pragma once
#include <allegro.h>

namespace maze {

constexpr int MAZE_COLS = 32, MAZE_ROWS = 24, CELL = 20;

// Cell codes of the maze tables.
enum Cell { WALL = 0, PATH = 1, EXIT = 2, GHOST = 3, ROUTE = 4 };

extern const int map1[MAZE_ROWS][MAZE_COLS];
extern const int map2[MAZE_ROWS][MAZE_COLS];
extern const int map3[MAZE_ROWS][MAZE_COLS];

extern int x, y;        // Vuz's cell
extern int tx, ty;      // the cell he stood on before his last step
extern int r1, r2, r3;  // 1 once the round is won
extern int face;        // steps of normal play in the current round
extern int r3h1, r3h2;  // round 3's hint countdowns
extern int mx, my;      // the closing animation's leg counters

extern BITMAP *tSprite, *aSprite, *oneSprite, *twoSprite, *threeSprite;
extern SAMPLE* hitwall;

// Every pause, sound and key wait goes through these, so tests can watch them.
extern void (*wait_ms)(int ms);
extern void (*sound)(SAMPLE* s, int vol, int pan, int freq, int loop);
extern void (*stop_sound)(SAMPLE* s);
extern bool (*key_waiting)();  // a key is in the key buffer
extern int (*take_key)();      // takes the next key from it

// What sets one round apart from the others.
struct Round {
    const int (*map)[MAZE_COLS];
    BITMAP** title;
    int* flag;
    bool sets_start;         // rounds 2 and 3 put Vuz back on (1, 1)
    bool grey_ghost;         // the ghost node is drawn grey (else as path)
    bool wall_sound;         // a refused step right is heard
    bool hints;              // hint countdowns and their texts
    bool win_before_reveal;  // order of the frame's last steps
    bool resets_face;        // a win starts the next round with a smile
    const char* win_text;
    const char* ghost_win_text;
};
extern const Round rounds[3];

// The cell's code, or -1 outside the grid.
int cell(const Round& r, int cx, int cy);

enum Move { MOVE_NONE, MOVE_STEP, MOVE_BUMP_RIGHT };
// Normal play's step for the held arrows (down, up, left, right).
Move move_vuz(const Round& r);
// One step of ghost mode; false when Esc ends ghost mode.
bool ghost_step(const Round& r);

// Vuz on his cell, with the erase disc on the previous cell in erase_colour.
void draw_vuz(int mouth_face, int erase_colour);
// The figure alone, on the cell whose top-left pixel is (px, py).
void draw_figure(int px, int py, int mouth_face);

void setup_round(const Round& r);
void play_frame(const Round& r);
int ghost_mode(const Round& r);
void check_win(const Round& r);
void check_ghost_win(const Round& r);
void reveal_answer(const Round& r);
void show_hints();

void setup_round1();
void setup_round2();
void setup_round3();
void round_1();
void round_2();
void round_3();
int round1_ghost_mode();
int round2_ghost_mode();
int round3_ghost_mode();
void checkr1_win();
void checkr2_win();
void checkr3_win();
void check_ghostr1_win();
void check_ghostr2_win();
void check_ghostr3_win();
void reveal_answer_r1();
void reveal_answer_r2();
void reveal_answer_r3();

void open_screen();
void end_animation();

// Waits for a key from the key buffer, looking again every 10 ms.
int wait_key();

// The five tunes, loaded by the program's start-up.
struct Tunes {
    SAMPLE *opening, *round1, *round2, *round3, *closing;
};
// Loads the wall sound, the five pictures and the five tunes from the
// working folder; what fails to load stays null.
Tunes load_files();
// Everything after start-up and loading: the opening screens, the three
// rounds and the closing animation; returns the exit status.
int run(const Tunes& tunes);

}  // namespace maze
