// Tessmark, the sliding-block puzzle: the game's globals and functions.
#pragma once
#include <allegro.h>

namespace ruzezi {

// Cell codes of the level tables.
enum { FLOOR = 0, WALL = 1, TARGET = 2, TRAP = 4 };
constexpr int COLS = 32, ROWS = 24, CELL = 20;

// The level tables, [row][column]; only level5 changes (its traps).
extern const int level1[ROWS][COLS];
extern const int level2[ROWS][COLS];
extern const int level3[ROWS][COLS];
extern const int level4[ROWS][COLS];
extern int level5[ROWS][COLS];

extern int x, y;    // the piece's cell
extern int tx, ty;  // the cell it last left, repainted every frame
extern int level;   // 1 to 5; 6 once level 5 is won

extern BITMAP* author;
extern BITMAP* title;
extern BITMAP* player;
extern SAMPLE* hitwall;
extern SAMPLE* backlv1_9;
extern SAMPLE* backlv10;

// Every pause and every sound goes through these, so tests can watch them.
extern void (*wait_ms)(int ms);
extern void (*sound)(SAMPLE* s, int vol, int pan, int freq, int loop);
extern void (*stop_sound)(SAMPLE* s);

void credits();
void instructions();

void setup_r1();
void setup_r2();
void setup_r3();
void setup_r4();
void setup_r5();

void move_player_l1();
void move_player_l2();
void move_player_l3();
void move_player_l4();
void move_player_l5();

void checkwin();

// Level n as the program plays it: its card and grid, the piece on (1, 1),
// then frames until the level is won. False when Esc ended the program.
bool play_level(int n);

// Everything after start-up and loading: screens, the five levels, the end.
int run();

// The whole program, as main runs it: the library, the files, then run().
int program();

}  // namespace ruzezi
