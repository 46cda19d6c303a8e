// Corvahl's game objects: plain classes with public integer fields,
// held by value in the global lists.
#pragma once

namespace corvahl {

// A point or object of the plane, moving along the 33 headings.
class thing {
public:
    int x = 0, y = 0;
    int dir = 0;  // 0..32, clockwise from straight up
    int rad = 0;
    void change_xy(int ir, int sp);
};

class ship : public thing {
public:
    int health = 0;
    int htim = 0;  // ticks since a hit, counting down from 150
    int sx1 = 0, sx2 = 0, sy1 = 0, sy2 = 0;
    int shooting = 0;
    bool isdead = false;
    void shoot();
    void fix_col();
    void las_hit();
};

class playership : public ship {
public:
    int speed = 0;
    int tx = 0, ty = 0;
    bool turbo = false;
    int ttim = 0, rtim = 0;
    int cst = 0;
    int score = 0;
    void playership_init(int p);
};

class botship : public ship {
public:
    int dx = 0, dy = 0;
    int type = 0;
    int tim = 0;
    botship(int xx, int yy, int tp);
    void action(int cx, int cy);
};

class laser : public thing {
public:
    int tx = 0, ty = 0;
    int sx1 = 0, sx2 = 0, sy1 = 0, sy2 = 0;
    laser(int xx, int yy, int dd) {
        x = tx = xx;
        y = ty = yy;
        dir = dd;
    }
};

class particle : public thing {
public:
    int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    int tx = 0, ty = 0;
    int dist = 0;
    particle(int xx, int yy, int dd, int rd) : dist(rd) {
        x = tx = xx;
        y = ty = yy;
        dir = dd;
    }
};

class star {
public:
    int x = 0, y = 0;
    int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    star(int xx, int yy) : x(xx), y(yy) {}
};

// One step of each heading; rows 0 and 32 are both straight up.
extern const int dir_step[33][2];

double sqrd(double ntbs);
// Whole-pixel distance, truncated: every range and collision test uses it.
int distance(int ax, int ay, int bx, int by);

}  // namespace corvahl
