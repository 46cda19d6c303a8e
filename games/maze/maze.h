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
extern int wall_sounds; // times the wall sound was started

extern BITMAP *tSprite, *aSprite, *oneSprite, *twoSprite, *threeSprite;
extern SAMPLE* hitwall;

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

// Waits for a key from the key buffer; returns at once without a keyboard.
int wait_key();

}  // namespace maze
