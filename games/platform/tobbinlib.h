// Tobbin, the platform game: shared state, screens and routines.
#pragma once
#include <allegro.h>

#include <cstdint>
#include <functional>
#include <string>

// The game's globals live in a namespace of their own: allegro.h brings in
// POSIX pause(), which would clash with the pause screen.
namespace tobbin {

constexpr int TILE = 40;

// What tells one world from another; the per-world routines pass their own.
struct world_def {
    int number;             // 1 to 4
    const int32_t* map;     // row-major [h][w]
    int w, h;
    int start_x, start_y;   // start cell
    int checkpoint;         // respawn target code
    int grass;              // code drawn with the grass picture
    int cloud;              // code drawn with the cloud picture
    int resp_back;          // columns searched behind the hero on respawn
    int bot_limit;          // bots come back while the hero's column is at most this; -1 never
    int win_code;           // state code when won
    int* state;             // w1c .. w4c
};

// Cell (x, y) of a map, read at its flat row-major position; anything
// outside the stored cells reads as sky.
int cell(const world_def& d, int x, int y);

class player {
public:
    int x = 0, y = 0, ty = 0, dir = 0, jump = 0, draw = 0, dead = 0, score = 0, tscore = 0;
    void w1_resp();
    void w2_resp();
    void w3_resp();
    void w4_resp();
    void respawn(const world_def& d);
};

class projectile {
public:
    int dx = 0, dy = 0, shot = 0, dir = 0, x = 0, y = 0, dis = 0;
    void update_w1();
    void update_w2();
    void update_w3();
    void update_w4();
    void update(const world_def& d);
};

class bot {
public:
    int x = 0, y = 0, dis = 0, dx = 0, dy = 0, dead = 0, ds = 0, dir = 0, type = 0, attack = 0;
    void reset_bot();
    void move_w1();
    void move_w2();
    void move_w3();
    void move_w4();
    void move(const world_def& d);
    void kill();
    void check_respawn();
};

extern player p;
extern projectile bul;
extern bot g1, g2, g3, t1, t2;
extern bot* const bots[5];  // g1, g2, g3, t1, t2: the order of every pass over them

extern int world, menu, drawmen, mute, scrnh, botc;
extern int w1c, w2c, w3c, w4c;
extern int wbuf, xbuf, ybuf, dirbuf, sbuf;
extern const world_def* current;  // the world being played, for check_respawn

extern BITMAP *buffer, *credscrn;
extern BITMAP *title, *tob1, *tob2, *jump, *gm1, *gm2, *tt1, *tt2, *finzon;
extern BITMAP *sky, *brick, *spike, *grass, *cloud, *fballi, *fbex;
extern SAMPLE *ouch, *gmus, *bkill, *die1, *die2, *mmus, *gwin, *levwin, *j, *fballs, *fbhw;

// Null-safe drawing and sound: a file that did not load is not drawn or played.
void sprite(BITMAP* dst, BITMAP* s, int x, int y, bool mirror = false);
void play(SAMPLE* s, bool loop = false);  // only while the sound is on
void stop(SAMPLE* s);
// Every wait of the game.
void wait(int ms);

// Seams for tests: when set, they take the waits and the sounds in place of
// the library, so the whole program runs headless in milliseconds.
extern std::function<void(int ms)> on_wait;
extern std::function<void(SAMPLE* s, bool loop)> on_play;
extern std::function<void(SAMPLE* s)> on_stop;

// Start-up: the bots' slots and kinds.
void setup_bots();
// Creates the two off-screen bitmaps and loads every picture and sound
// anew, releasing the previous set.
void load_media();
void free_media();

// Hero, fireball, bots and kills, on the given world.
void move_hero(const world_def& d);
void jump_step(const world_def& d);
void gravity(const world_def& d);
void check_lose(const world_def& d);
void check_win(const world_def& d);
void check_kill();

// Drawing.
void draw_map(const world_def& d);
void find_bots_on_cam();
void draw_player();
void draw_bots();
void draw_fball();
void draw_screen(const world_def& d);
// Calls fn(map column, map row, view column, view row) for every cell of
// the 17 x 13 view window, with the view counters' rule at column and row 0.
template <class F>
void for_each_view_cell(F fn) {
    int vc = 0;
    for (int mx = p.x - 8; mx <= p.x + 8; ++mx) {
        int vr = 0;
        for (int my = p.y - 6; my <= p.y + 6; ++my) {
            fn(mx, my, vc, vr);
            if (my != 0) ++vr;
        }
        if (mx != 0) ++vc;
    }
}

// One world: start screen, attempts, frame loop; returns its result.
int world_init(const world_def& d);
void world_loop(const world_def& d);

int pause();
int retry_screen();
void credits();
void instructions();
void winner();

// The save file's scramble.
void encrypt();
void decrypt();
void make_save();

// Deterministic filler letters (and spaces, when asked) of a given length.
std::string filler(int len, unsigned seed, bool spaces);
// Writes the whole text through a new file beside the old one, synced and
// renamed over it only once every write and the close succeeded, then syncs
// the folder so that the new name survives a power cut; on failure the old
// file stays and one line on stderr says why.
bool write_whole(const char* path, const std::string& text);

// In main: the menu, the two files and the program flow.
// What the load test accepts of a saved game: every cell of every map and a
// margin around it, since the hero can stand just outside a map's cells.
constexpr int MIN_COLUMN = -80, MAX_COLUMN = 239, MIN_ROW = -40, MAX_ROW = 80;
constexpr int SCORE_CAP = 100000000;
// The load test's failed checks, as bits.
enum { BAD_WORLD = 1, BAD_DIR = 2, BAD_CELL = 4, BAD_SCORE = 8 };

void get_cfg();
void make_cfg();
void load_save();
unsigned save_faults();  // 0 when the loaded save may be played
int cgs();
void main_menu();
void mendraw();
int run();  // menu, worlds, menu again; returns the program's status

}  // namespace tobbin
