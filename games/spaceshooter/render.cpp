// One game frame, composed in the back buffer and copied to the screen.
#include "globals.h"

namespace corvahl {

namespace {

// The frame's colours, made once for the screen's pixel format.
struct {
    // Filled in by make_frame_colours, which has to run before any drawing. Until it does, every
    // entry stays 0.
    int black, white, red, green, blue, yellow, gold;
} pal;

// Both text helpers draw onto the back buffer, on a background of colour 0.
void label(const char* s, int x, int y, int c) { textout_ex(buffer, font, s, x, y, c, 0); }
void number(int v, int x, int y, int c) { textprintf_ex(buffer, font, x, y, c, 0, "%i", v); }

// Types 1 to 5 map to bship1 to bship5. Any other type gets null.
BITMAP* bot_picture(int type) {
    BITMAP* pics[5] = {bship1, bship2, bship3, bship4, bship5};
    return type >= 1 && type <= 5 ? pics[type - 1] : nullptr;
}

// The pivot point inside each picture, indexed by bot type. Row 0 serves types out of range.
const int bot_pivot[6][2] = {{0, 0}, {10, 15}, {17, 16}, {30, 30}, {55, 55}, {70, 70}};

void draw_bot(const botship& b, int sx, int sy) {
    // Types out of range are clamped to 0, which keeps the bot_pivot index valid. The picture for
    // type 0 is null.
    int t = b.type >= 1 && b.type <= 5 ? b.type : 0;
    pivot(buffer, bot_picture(t), sx, sy, bot_pivot[t][0], bot_pivot[t][1], b.dir);
}

void bar(const botship& b, int sx, int sy) {
    // The bar starts at the bot's top-left corner, is 8 px tall and takes 2 px per health point.
    // For example, rad 17 and health 20 at (100,100) fills x 83 to 123.
    rectfill(buffer, sx - b.rad, sy - b.rad, sx - b.rad + 2 * b.health, sy - b.rad + 8, pal.red);
}

void clear_buffer() { rectfill(buffer, 0, 0, 640, 480, pal.black); }
void show() { sprite(screen, buffer, 0, 0); }
// A 7-row blue band at rows 237 to 243 splits the two views. Drawing it after the HUD lets it
// cover anything that spilled across the middle.
void divider() { rectfill(buffer, 0, 237, 640, 243, pal.blue); }

}  // namespace

void make_frame_colours() {
    pal.black = makecol(0, 0, 0);
    pal.white = makecol(255, 255, 255);
    pal.red = makecol(255, 0, 0);
    pal.green = makecol(0, 255, 0);
    pal.blue = makecol(0, 0, 255);
    pal.yellow = makecol(223, 238, 45);
    pal.gold = makecol(230, 230, 40);
}

void draw_stars() {
    // Each star has its own screen position in each view: sx1/sy1 for the top view and sx2/sy2 for
    // the bottom. Player 2's field is drawn only in mode 2.
    for (const star& s : p1_stars) putpixel(buffer, s.sx1, s.sy1, pal.white);
    if (mode == 2)
        for (const star& s : p2_stars) putpixel(buffer, s.sx2, s.sy2, pal.white);
}

void draw_bots() {
    for (const botship& b : bots) {
        // Destroyed bots are not drawn. In mode 2 each live bot is drawn twice, once in each view.
        if (b.health <= 0) continue;
        draw_bot(b, b.sx1, b.sy1);
        if (mode == 2) draw_bot(b, b.sx2, b.sy2);
    }
}

void draw_las() {
    for (const laser& l : las) {
        if (l.x == 0) continue;
        sprite(buffer, lasim, l.sx1, l.sy1);
        if (mode == 2) sprite(buffer, lasim, l.sx2, l.sy2);
    }
}

void draw_parts() {
    for (const particle& q : parts) {
        // Each fragment is rotated by its heading about the point (15,7) of its picture.
        pivot(buffer, part, q.sx1, q.sy1, 15, 7, q.dir);
        if (mode == 2) pivot(buffer, part, q.sx2, q.sy2, 15, 7, q.dir);
    }
}

void draw_bots_health_bars() {
    for (const botship& b : bots) {
        if (b.health <= 0) continue;
        bar(b, b.sx1, b.sy1);
        if (mode == 2) bar(b, b.sx2, b.sy2);
    }
}

void draw_players() {
    // In one-player mode the ship sits at the screen's centre, whatever its health.
    if (mode != 2) {
        pivot(buffer, pship1, 320, 240, 30, 30, p1.dir);
        return;
    }
    if (p1.health > 0) {
        // Each live ship is drawn at its own view's centre (row 120 on top, row 360 below) and
        // again at its sx1/sy1 position.
        pivot(buffer, pship1, 320, 120, 30, 30, p1.dir);
        pivot(buffer, pship1, p1.sx1, p1.sy1, 30, 30, p1.dir);
    } else {
        textout_ex(buffer, font, "DEAD", 320, 120, pal.red, pal.black);
    }
    if (p2.health > 0) {
        pivot(buffer, pship2, 320, 360, 30, 30, p2.dir);
        pivot(buffer, pship2, p2.sx1, p2.sy1, 30, 30, p2.dir);
    } else {
        textout_ex(buffer, font, "DEAD", 320, 360, pal.red, pal.black);
    }
}

void draw_1pm_hud() {
    label("Health", 345, 10, pal.red);
    // The bar uses 3 px per health point from x 270. The frame ends at 480, which fits the
    // one-player maximum of 70 points (270 + 210).
    if (p1.health > 0) rectfill(buffer, 270, 25, 270 + 3 * p1.health, 50, pal.green);
    rect(buffer, 269, 24, 480, 51, pal.red);
    rect(buffer, 518, 8, 639, 25, pal.red);
    label("Time alive:", 520, 10, pal.red);
    number(secs1, 610, 10, pal.yellow);
    rect(buffer, 138, 438, 240, 479, pal.red);
    label("Bots Alive:", 150, 440, pal.red);
    number(botc, 170, 460, pal.red);
    rect(buffer, 438, 438, 560, 479, pal.green);
    label("Bots killed:", 450, 440, pal.green);
    number(kb, 465, 460, pal.green);
    rect(buffer, 88, 8, 122, 45, pal.red);
    label("FPS:", 90, 10, pal.red);
    number(fps, 95, 27, pal.yellow);
    rect(buffer, 138, 8, 190, 45, pal.gold);
    label("Score:", 140, 10, pal.gold);
    number(p1.score, 150, 27, pal.gold);
    rect(buffer, 8, 8, 75, 40, pal.red);
    label("Position", 10, 10, pal.red);
    number(p1.x, 10, 25, pal.yellow);
    number(p1.y, 42, 25, pal.yellow);
}

namespace {

// A player's health in the two-player views; top is the view's first row.
void health_2p(const playership& p, int top) {
    // In co-op the frame ends at 420, which fits 50 points (270 + 150). In a duel the bar starts
    // at 140 and the frame ends at 441, which fits 100 points (140 + 300).
    if (!ovom) {
        label("Health", 300, top + 10, pal.red);
        if (p.health > 0) rectfill(buffer, 270, top + 25, 270 + 3 * p.health, top + 50, pal.green);
        rect(buffer, 269, top + 24, 420, top + 51, pal.red);
    } else {
        label("Health", 270, top + 10, pal.red);
        if (p.health > 0) rectfill(buffer, 140, top + 25, 140 + 3 * p.health, top + 50, pal.green);
        rect(buffer, 139, top + 24, 441, top + 51, pal.red);
    }
}

}  // namespace

void draw_2pm_hud() {
    // top is 0 for player 1's half and 250 for player 2's.
    health_2p(p1, 0);
    rect(buffer, 518, 8, 639, 25, pal.red);
    label("Time alive:", 520, 10, pal.red);
    number(secs1, 610, 10, pal.yellow);
    // In a duel, score and bot counts are hidden.
    if (!ovom) {
        rect(buffer, 138, 8, 190, 45, pal.gold);
        label("Score:", 140, 10, pal.gold);
        number(p1.score, 150, 27, pal.gold);
    }
    rect(buffer, 8, 8, 75, 40, pal.red);
    label("Position", 10, 10, pal.red);
    number(p1.x, 10, 25, pal.yellow);
    number(p1.y, 42, 25, pal.yellow);

    health_2p(p2, 250);
    rect(buffer, 1, 260, 122, 277, pal.red);
    label("Time alive:", 3, 262, pal.red);
    number(secs2, 93, 262, pal.yellow);
    if (!ovom) {
        rect(buffer, 138, 263, 190, 300, pal.gold);
        label("Score:", 140, 265, pal.gold);
        number(p2.score, 150, 282, pal.gold);
    }
    rect(buffer, 8, 437, 75, 479, pal.red);
    label("Position", 10, 449, pal.red);
    number(p2.x, 10, 464, pal.yellow);
    number(p2.y, 42, 464, pal.yellow);
    if (!ovom) {
        rect(buffer, 538, 180, 639, 221, pal.red);
        label("Bots Alive:", 550, 182, pal.red);
        number(botc, 570, 202, pal.red);
        rect(buffer, 518, 260, 639, 301, pal.green);
        label("Bots killed:", 530, 262, pal.green);
        number(kb, 545, 282, pal.green);
    }
    rect(buffer, 1, 179, 40, 220, pal.red);
    label("FPS:", 5, 181, pal.red);
    number(fps, 17, 201, pal.yellow);
}

// Layers are drawn back to front, so each one covers the earlier ones. The frame reaches the
// screen only in show(), after all of them.
void draw_1p_screen() {
    clear_buffer();
    draw_stars();
    draw_bots();
    draw_las();
    draw_parts();
    draw_bots_health_bars();
    draw_players();
    draw_1pm_hud();
    show();
}

void draw_2p_screen() {
    clear_buffer();
    draw_stars();
    draw_bots();
    draw_las();
    draw_parts();
    draw_bots_health_bars();
    draw_players();
    draw_2pm_hud();
    divider();
    show();
}

void draw_pvp_screen() {
    clear_buffer();
    draw_stars();
    // Bots and their bars are drawn only once killers exist.
    if (botc > 0) {
        draw_bots();
        draw_bots_health_bars();
    }
    draw_las();
    draw_parts();
    draw_players();
    draw_2pm_hud();
    divider();
    show();
}

}  // namespace corvahl
