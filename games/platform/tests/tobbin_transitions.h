// What each way into a world keeps from the game before it and what it sets
// anew, piece by piece: one table, read by the transition test and by the
// long play's judge alike.
#pragma once
#include <ostream>
#include <string>

#include "tobbinlib.h"
#include "world1.h"
#include "world2.h"
#include "world3.h"
#include "world4.h"

namespace tobbin_transitions {

using namespace tobbin;

enum Way { NEW_GAME, CONTINUE, WON, RETRY, QUIT_THEN_NEW_GAME, SAVE_THEN_CONTINUE, WAYS };
inline const char* const WAY_NAMES[WAYS] = {
    "New Game from the menu",
    "Continue with a good save",
    "a won world into the next through the automatic save",
    "a death and 1.Retry",
    "3. Quit w/o Saving, then New Game",
    "save and quit from the pause, then Continue",
};

enum Piece {
    HERO_PLACE, HERO_DIR, HERO_JUMP, HERO_DEAD, SCORE, TSCORE,
    BALL_SHOT, BALL_PLACE, BALL_DIR, BALL_DRAWN,
    BOT_PLACE, BOT_DIR, BOT_MODE, BOT_DEAD, BOTC,
    MUSIC, SETTING_FILE, SAVE_FILE, PIECES
};

enum Rule {
    KEPT,           // as the game before left it
    START_CELL,     // the world's start cell
    SAVED,          // what Continue read from the saved game
    CHECKPOINT,     // the first checkpoint of the search window behind where he died, else the start cell
    RIGHT,          // facing right
    ZERO,
    PLUS_BONUS,     // the score before and the won world's bonus
    ATTEMPT_SCORE,  // the score the failed attempt began with
    AS_SCORE,       // the score he starts with
    WHERE_IT_FLIES, // the fireball's picture on its cell while it flies in view, nowhere else
    SLOT_PLACE,     // each bot at its slot's offset ahead of the hero, 8 rows above him
    LEFT,           // facing left
    PATROL,
    ALIVE,
    COUNTED_ANEW,   // world 1 counts 5; the others add their 5 to the count before
    WORLD_MUSIC,    // the game music looped once (with the sound on), nothing else
    WRITTEN,        // the sound setting written whole on leaving the menu
    NEXT_START,     // the next world's start, facing right, with the score and bonus
    AS_LEFT,        // the world, place, facing and score as the game was left
};

struct Row {
    Piece piece;
    const char* name;
    Rule by[WAYS];  // in the order of Way
};

// Nothing resets the fireball between worlds, attempts or games; the bots
// and their counter are set anew at every start; the hero is placed by the
// way he comes in, and never carries a jump or a death into it.
inline const Row TRANSITIONS[PIECES] = {
    {HERO_PLACE, "the hero's place", {START_CELL, SAVED, START_CELL, CHECKPOINT, START_CELL, SAVED}},
    {HERO_DIR, "the hero's facing", {RIGHT, SAVED, RIGHT, KEPT, RIGHT, SAVED}},
    {HERO_JUMP, "the hero's jump", {ZERO, ZERO, ZERO, ZERO, ZERO, ZERO}},
    {HERO_DEAD, "the hero's death", {ZERO, ZERO, ZERO, ZERO, ZERO, ZERO}},
    {SCORE, "the score", {ZERO, SAVED, PLUS_BONUS, ATTEMPT_SCORE, ZERO, SAVED}},
    {TSCORE, "the attempt's first score", {AS_SCORE, AS_SCORE, AS_SCORE, AS_SCORE, AS_SCORE, AS_SCORE}},
    {BALL_SHOT, "the fireball's flag", {KEPT, KEPT, KEPT, KEPT, KEPT, KEPT}},
    {BALL_PLACE, "the fireball's place", {KEPT, KEPT, KEPT, KEPT, KEPT, KEPT}},
    {BALL_DIR, "the fireball's direction", {KEPT, KEPT, KEPT, KEPT, KEPT, KEPT}},
    {BALL_DRAWN, "what is drawn of the fireball",
     {WHERE_IT_FLIES, WHERE_IT_FLIES, WHERE_IT_FLIES, WHERE_IT_FLIES, WHERE_IT_FLIES, WHERE_IT_FLIES}},
    {BOT_PLACE, "each bot's place", {SLOT_PLACE, SLOT_PLACE, SLOT_PLACE, SLOT_PLACE, SLOT_PLACE, SLOT_PLACE}},
    {BOT_DIR, "each bot's facing", {LEFT, LEFT, LEFT, LEFT, LEFT, LEFT}},
    {BOT_MODE, "each bot's mode", {PATROL, PATROL, PATROL, PATROL, PATROL, PATROL}},
    {BOT_DEAD, "each bot's death", {ALIVE, ALIVE, ALIVE, ALIVE, ALIVE, ALIVE}},
    {BOTC, "the bot counter", {COUNTED_ANEW, COUNTED_ANEW, COUNTED_ANEW, COUNTED_ANEW, COUNTED_ANEW, COUNTED_ANEW}},
    {MUSIC, "the music", {WORLD_MUSIC, WORLD_MUSIC, WORLD_MUSIC, WORLD_MUSIC, WORLD_MUSIC, WORLD_MUSIC}},
    {SETTING_FILE, "the sound setting file", {WRITTEN, WRITTEN, KEPT, KEPT, WRITTEN, WRITTEN}},
    {SAVE_FILE, "the saved game", {KEPT, KEPT, NEXT_START, KEPT, KEPT, AS_LEFT}},
};

inline Rule rule(Piece piece, Way way) { return TRANSITIONS[piece].by[way]; }

// The worlds as the game describes them.
inline const int START[5][2] = {{0, 0}, {1, 16}, {6, 23}, {8, 20}, {22, 18}};
inline const int BONUS[5] = {0, 5000, 7000, 10000, 15000};
inline const int CHECKPOINT_CODE[5] = {0, 4, 6, 6, 6};
inline const int SEARCH_BACK[5] = {0, 10, 10, 9, 9};  // columns searched behind him on a respawn
inline const int RESET_OFFSET[6] = {0, 7, 12, 17, 22, 25};  // by slot
inline const int SLOT[5] = {1, 2, 4, 3, 5};                 // g1, g2, g3, t1, t2
inline const world_def& world_of(int n) {
    return n == 2 ? world2_def() : n == 3 ? world3_def() : n == 4 ? world4_def() : world1_def();
}

// The pieces of the game that a transition moves.
struct State {
    int world = 0, botc = 0;
    player p;
    projectile bul;
    bot b[5];  // g1, g2, g3, t1, t2
};

inline State game_state() {
    State s;
    s.world = world;
    s.botc = botc;
    s.p = p;
    s.bul = bul;
    for (int i = 0; i < 5; ++i) s.b[i] = *bots[i];
    return s;
}

// A saved game's values: what Continue reads, and what a test expects a save to hold.
struct Saved {
    int world = 0, x = 0, y = 0, dir = 0, score = 0;
    bool operator==(const Saved& o) const {
        return world == o.world && x == o.x && y == o.y && dir == o.dir && score == o.score;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Saved& s) {
    return os << "world " << s.world << " at (" << s.x << "," << s.y << ") facing " << s.dir << " score "
              << s.score;
}

// Where a respawn from (x0, y0) puts him: the first checkpoint of the window
// in the search order (columns left to right, rows top to bottom), or the
// start cell when there is none or it is his own cell.
inline void checkpoint_behind(int w, int x0, int y0, int& x, int& y) {
    const world_def& d = world_of(w);
    for (int cx = x0 - SEARCH_BACK[w]; cx <= x0; ++cx)
        for (int cy = y0 - 20; cy <= y0; ++cy)
            if (cell(d, cx, cy) == CHECKPOINT_CODE[w]) {
                if (cx == x0 && cy == y0) break;
                x = cx;
                y = cy;
                return;
            }
    x = START[w][0];
    y = START[w][1];
}

// The game as `way` into `world` leaves it before the first frame moves
// anything: `before` is the game's last state before the transition began,
// `loaded` what Continue read. Pieces that no rule names are kept.
inline State after(Way way, const State& before, int w, const Saved& loaded) {
    State s = before;
    s.world = w;
    switch (rule(HERO_PLACE, way)) {
        case START_CELL: s.p.x = START[w][0], s.p.y = START[w][1]; break;
        case SAVED: s.p.x = loaded.x, s.p.y = loaded.y; break;
        case CHECKPOINT: checkpoint_behind(w, before.p.x, before.p.y, s.p.x, s.p.y); break;
        default: break;
    }
    switch (rule(HERO_DIR, way)) {
        case RIGHT: s.p.dir = 2; break;
        case SAVED: s.p.dir = loaded.dir; break;
        default: break;
    }
    if (rule(HERO_JUMP, way) == ZERO) s.p.jump = 0;
    if (rule(HERO_DEAD, way) == ZERO) s.p.dead = 0;
    switch (rule(SCORE, way)) {
        case ZERO: s.p.score = 0; break;
        case SAVED: s.p.score = loaded.score; break;
        case PLUS_BONUS: s.p.score = before.p.score + BONUS[w - 1]; break;
        case ATTEMPT_SCORE: s.p.score = before.p.tscore; break;
        default: break;
    }
    if (rule(TSCORE, way) == AS_SCORE) s.p.tscore = s.p.score;
    for (int i = 0; i < 5; ++i) {
        bot& b = s.b[i];
        if (rule(BOT_PLACE, way) == SLOT_PLACE) b.x = s.p.x + RESET_OFFSET[SLOT[i]], b.y = s.p.y - 8;
        if (rule(BOT_DIR, way) == LEFT) b.dir = 1;
        if (rule(BOT_MODE, way) == PATROL) b.attack = 0;
        if (rule(BOT_DEAD, way) == ALIVE) b.dead = 0;
    }
    if (rule(BOTC, way) == COUNTED_ANEW) s.botc = w == 1 ? 5 : before.botc + 5;
    return s;
}

// The pieces of `mask` in which `got` is not `want`, by name, one a line.
inline unsigned long every_piece() { return (1ul << PIECES) - 1; }
inline std::string differences(const State& want, const State& got, unsigned long mask = every_piece()) {
    std::string out;
    auto differ = [&](Piece piece, bool same, const std::string& saw) {
        if ((mask >> piece & 1) && !same) out += std::string(TRANSITIONS[piece].name) + ": " + saw + "\n";
    };
    auto pair = [](int a, int b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; };
    auto num = [](int a) { return std::to_string(a); };
    differ(HERO_PLACE, want.p.x == got.p.x && want.p.y == got.p.y,
           pair(got.p.x, got.p.y) + " where the rule gives " + pair(want.p.x, want.p.y));
    differ(HERO_DIR, want.p.dir == got.p.dir, num(got.p.dir) + ", not " + num(want.p.dir));
    differ(HERO_JUMP, want.p.jump == got.p.jump, num(got.p.jump) + ", not " + num(want.p.jump));
    differ(HERO_DEAD, want.p.dead == got.p.dead, num(got.p.dead) + ", not " + num(want.p.dead));
    differ(SCORE, want.p.score == got.p.score, num(got.p.score) + ", not " + num(want.p.score));
    differ(TSCORE, want.p.tscore == got.p.tscore, num(got.p.tscore) + ", not " + num(want.p.tscore));
    differ(BALL_SHOT, want.bul.shot == got.bul.shot, num(got.bul.shot) + ", not " + num(want.bul.shot));
    differ(BALL_PLACE, want.bul.x == got.bul.x && want.bul.y == got.bul.y,
           pair(got.bul.x, got.bul.y) + ", not " + pair(want.bul.x, want.bul.y));
    differ(BALL_DIR, want.bul.dir == got.bul.dir, num(got.bul.dir) + ", not " + num(want.bul.dir));
    for (int i = 0; i < 5; ++i) {
        const bot &w = want.b[i], &g = got.b[i];
        static const char* const names[5] = {"g1 ", "g2 ", "g3 ", "t1 ", "t2 "};
        const std::string who = names[i];
        differ(BOT_PLACE, w.x == g.x && w.y == g.y, who + pair(g.x, g.y) + ", not " + pair(w.x, w.y));
        differ(BOT_DIR, w.dir == g.dir, who + num(g.dir) + ", not " + num(w.dir));
        differ(BOT_MODE, w.attack == g.attack, who + num(g.attack) + ", not " + num(w.attack));
        differ(BOT_DEAD, w.dead == g.dead, who + num(g.dead) + ", not " + num(w.dead));
    }
    differ(BOTC, want.botc == got.botc, num(got.botc) + ", not " + num(want.botc));
    return out;
}

inline unsigned long pieces(std::initializer_list<Piece> ps) {
    unsigned long m = 0;
    for (Piece p : ps) m |= 1ul << p;
    return m;
}

}  // namespace tobbin_transitions
