// The players' ships: start places, keys, turbo, fire cool-down,
// regeneration and what a destroyed ship stops.
#include <cmath>
#include <cstdlib>

#include "globals.h"

namespace corvahl {

// One step for each of the 33 headings, each about 8 px long. Heading 0 is up (negative y), 8 is
// right, 16 is down and 24 is left. Heading 32 repeats 0.
const int dir_step[33][2] = {
    {0, -8}, {1, -8}, {3, -7}, {4, -7}, {6, -6}, {7, -4}, {7, -2}, {8, -1}, {8, 0},
    {8, 1},  {7, 3},  {7, 4},  {6, 6},  {4, 7},  {2, 7},  {1, 8},  {0, 8},  {-1, 8},
    {-3, 7}, {-4, 7}, {-6, 6}, {-7, 4}, {-7, 2}, {-8, 1}, {-8, 0}, {-8, -1}, {-7, -3},
    {-7, -4}, {-6, -6}, {-4, -7}, {-2, -7}, {-1, -8}, {0, -8}};

// Headings outside 0 to 32 leave the thing where it is. sp scales the step, so heading 8 at speed
// 2 adds 16 to x.
void thing::change_xy(int ir, int sp) {
    if (ir < 0 || ir > 32) return;
    x += sp * dir_step[ir][0];
    y += sp * dir_step[ir][1];
}

double sqrd(double ntbs) { return ntbs * ntbs; }

// The result is truncated, not rounded: (0,0) to (3,5) is 5.83, which gives 5.
int distance(int ax, int ay, int bx, int by) {
    double d = std::sqrt(sqrd(double(ax) - bx) + sqrd(double(ay) - by));
    return std::abs(int(d));
}

void playership::playership_init(int p) {
    if (p == 1) {
        x = -500;
        y = -500;
        // In mode 2 the ships start facing each other, player 1 at x -500 facing right (8) and
        // player 2 at x -400 facing left (24). In mode 1 player 1 faces up with 70 health.
        dir = mode == 2 ? 8 : 0;
        health = mode == 2 ? 50 : 70;
    } else {
        x = -400;
        y = -500;
        dir = 24;
        health = 50;
    }
    rad = 27;
    speed = 1;
    // shooting and htim are not reset here.
    score = cst = ttim = rtim = 0;
    turbo = isdead = false;
}

namespace {

struct controls {
    int left, right, thrust, turbo, fire, volume;
};

// The steps shared by both players, up to the regeneration.
void steer(playership& p, const controls& k) {
    // dir may step to -1 or 33 here. wrap_dir brings it back into range later in the same input
    // step.
    if (key[k.left]) p.dir -= 1;
    if (key[k.right]) p.dir += 1;
    if (key[k.thrust]) {
        p.cst += 1;
        p.change_xy(p.dir, p.speed);
    }
    // Turbo timeline: ttim is set to 60 and drops to 59 in the same tick. About 58 ticks later it
    // reaches 1, speed returns to 1 and rtim starts a 300-tick cool-down. turbo is cleared only
    // when rtim reaches 1, and only then can the key trigger turbo again.
    if (key[k.turbo] && !p.turbo) {
        if (mute == 1) sfx(turbofx, k.volume, 128, 1000, 0);
        p.turbo = true;
        p.ttim = 60;
        p.speed = 2;
    }
    // After a shot, shooting = 8 blocks firing until it counts back down to 0.
    if (key[k.fire] && p.shooting == 0) {
        if (mute == 1) sfx(lassfx, k.volume, 128, 1000, 0);
        p.shoot();
        p.shooting = 8;
    }
    if (p.ttim > 0) p.ttim -= 1;
    if (p.rtim > 0) p.rtim -= 1;
    if (p.ttim == 1) {
        p.speed = 1;
        p.rtim = 300;
    }
    if (p.rtim == 1) p.turbo = false;
    if (p.shooting > 0) p.shooting -= 1;
    if (p.htim > 0) p.htim -= 1;
}

void wrap_dir(playership& p) {
    // The heading wraps: 33 becomes 0 and -1 becomes 32.
    if (p.dir > 32) p.dir = 0;
    if (p.dir < 0) p.dir = 32;
}

}  // namespace

void get_p1_input() {
    // Remembers the position before this tick's move, which the star code compares with the new
    // one.
    p1.tx = p1.x;
    p1.ty = p1.y;
    if (p1.health > 0) {
        steer(p1, {KEY_X, KEY_C, KEY_SPACE, KEY_N, KEY_B, 255});
        // Health regenerates one point per tick while htim is 0. The caps are 70 in one-player
        // mode, 50 in co-op and 100 in a duel (ovom).
        if (p1.htim == 0) {
            if (mode == 1) {
                if (p1.health <= 69) p1.health += 1;
            } else if (mode == 2) {
                if (!ovom && p1.health <= 49) p1.health += 1;
                if (ovom && p1.health <= 99) p1.health += 1;
            }
        }
        wrap_dir(p1);
    }
    // A downed ship stops its survival clock. In one-player mode this also ends the game.
    if (p1.health <= 0) {
        stop_clock(inc_ptim1);
        if (mode == 1) con = false;
    }
}

void get_p2_input() {
    p2.tx = p2.x;
    p2.ty = p2.y;
    if (p2.health > 0) {
        steer(p2, {KEY_LEFT, KEY_RIGHT, KEY_RCONTROL, KEY_RSHIFT, KEY_SLASH, 225});
        if (p2.htim == 0) {
            if (ovom && p2.health <= 99) p2.health += 1;
            if (!ovom && p2.health <= 49) p2.health += 1;
        }
        wrap_dir(p2);
    }
    if (p2.health < 1) stop_clock(inc_ptim2);
    // The two-player game ends only once both ships are down.
    if (p2.health < 1 && p1.health < 1) con = false;
}

}  // namespace corvahl
