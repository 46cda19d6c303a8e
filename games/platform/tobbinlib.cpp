// Tobbin: the routines every world shares, the screens and the save scramble.
#include "tobbinlib.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tobbin {

player p;
projectile bul;
bot g1, g2, g3, t1, t2;
bot* const bots[5] = {&g1, &g2, &g3, &t1, &t2};

// world is the world number shown on the pause and retry screens and written to the save. play
// sounds only while mute is 1. scrnh is the credits scroll offset. botc goes up on each bot reset
// or comeback, down on each stomp, and chooses the frame wait.
int world = 0, menu = 1, drawmen = 1, mute = 1, scrnh = 480, botc = 0;
// These are the state cells that world_def::state points at. A world is played while its cell is
// 0; a loss sets 1, the pause and retry choices give 0, 10 or -1, and a win sets the world's
// win_code.
int w1c = 0, w2c = 0, w3c = 0, w4c = 0;
// Scrambled copies of world, column, row, facing and score, filled by encrypt before a save and
// read back by decrypt.
int wbuf = 0, xbuf = 0, ybuf = 0, dirbuf = 0, sbuf = 0;
// Set by world_init and world_loop; check_respawn does nothing while it is still null.
const world_def* current = nullptr;

// While empty, wait, play and stop fall through to rest, play_sample and stop_sample.
std::function<void(int)> on_wait;
std::function<void(SAMPLE*, bool)> on_play;
std::function<void(SAMPLE*)> on_stop;

BITMAP *buffer = nullptr, *credscrn = nullptr;
BITMAP *title = nullptr, *tob1 = nullptr, *tob2 = nullptr, *jump = nullptr, *gm1 = nullptr,
       *gm2 = nullptr, *tt1 = nullptr, *tt2 = nullptr, *finzon = nullptr;
BITMAP *sky = nullptr, *brick = nullptr, *spike = nullptr, *grass = nullptr, *cloud = nullptr,
       *fballi = nullptr, *fbex = nullptr;
SAMPLE *ouch = nullptr, *gmus = nullptr, *bkill = nullptr, *die1 = nullptr, *die2 = nullptr,
       *mmus = nullptr, *gwin = nullptr, *levwin = nullptr, *j = nullptr, *fballs = nullptr,
       *fbhw = nullptr;

namespace {

const int RED = 0, GREEN = 1, BLUE = 2, YELLOW = 3, BLACK = 4;
// Any index other than the four named colours gives black.
int col(int which) {
    switch (which) {
    case RED: return makecol(255, 0, 0);
    case GREEN: return makecol(0, 255, 0);
    case BLUE: return makecol(0, 0, 255);
    case YELLOW: return makecol(230, 230, 40);
    default: return makecol(0, 0, 0);
    }
}

// Spawn offsets (columns right of the hero) by slot, at a (re)start and when brought back.
const int reset_offset[6] = {0, 7, 12, 17, 22, 25};
// Indexed by a bot's ds, with slot 0 used when ds is outside 1 to 5; a bot with ds 3 resets 12
// columns right of the hero and is brought back 22 columns right.
const int back_offset[6] = {0, 8, 15, 22, 30, 35};

// Scramble constants per field: stored = m * value + a.
struct scramble {
    int m, a;
};
const scramble S_WORLD{7, 13}, S_X{4, 917}, S_Y{9, 611}, S_DIR{5, 11}, S_SCORE{3, 29};

// The product is taken in 64 bits so that a large score cannot overflow before the final
// narrowing; world 2 with S_WORLD {7, 13} is stored as 7 * 2 + 13 = 27.
int enc(int v, scramble s) { return int(int64_t(s.m) * v + s.a); }
// Decoding 27 gives (27 - 13) / 7 = 2; the division truncates, so a stored value that is not m * v
// + a still decodes to some nearby number rather than failing.
int dec(int v, scramble s) { return int((int64_t(v) - s.a) / s.m); }

// jump 1 marks the rising part of a jump, during which gravity leaves the hero alone.
bool hero_rising() { return p.jump == 1; }

// The second kind (t1, t2) is worth more and has its own pictures.
bool second_kind(const bot* b) { return b == &t1 || b == &t2; }
// These values match the ones the instructions screen shows for the two bot pictures.
int points(const bot* b) { return second_kind(b) ? 1500 : 750; }

const char* const world_names[4] = {"World 1", "World 2", "World 3", "World 4"};

// The title on a world's start screen.
const char* world_title(int n) {
    // Any number outside 1 to 4 shows the first world's name.
    return n == 4 ? "World 4 (designed by Saphine Vantrell)" : world_names[n >= 1 && n <= 3 ? n - 1 : 0];
}

}  // namespace

// Only the flat index is range-checked, so a column past the width reads into the next row: with w
// 100, cell(d, 100, 2) reads flat 300, which is row 3, column 0. Only positions before the first
// cell or after the last read as 0.
int cell(const world_def& d, int x, int y) {
    int64_t flat = int64_t(y) * d.w + x;
    if (flat < 0 || flat >= int64_t(d.w) * d.h) return 0;
    return d.map[flat];
}

void sprite(BITMAP* dst, BITMAP* s, int x, int y, bool mirror) {
    if (!dst || !s) return;
    if (mirror)
        draw_sprite_h_flip(dst, s, x, y);
    else
        draw_sprite(dst, s, x, y);
}

// Plays at full volume, centre pan and normal pitch. It does nothing while sound is off or the
// sample did not load.
void play(SAMPLE* s, bool loop) {
    if (!s || mute != 1) return;
    if (on_play)
        on_play(s, loop);
    else
        play_sample(s, 255, 128, 1000, loop ? 1 : 0);
}

void stop(SAMPLE* s) {
    if (!s) return;
    if (on_stop)
        on_stop(s);
    else
        stop_sample(s);
}

void wait(int ms) {
    if (on_wait)
        on_wait(ms);
    else
        rest(ms);
}

// ds picks the spawn offset slot: g1, g2, t1, g3, t2 get 1 to 5, so they reset 7, 12, 17, 22 and
// 25 columns right of the hero. type marks the two kinds.
void setup_bots() {
    g1.ds = 1;
    g2.ds = 2;
    t1.ds = 3;
    g3.ds = 4;
    t2.ds = 5;
    g1.type = g2.type = g3.type = 1;
    t1.type = t2.type = 2;
}

namespace {
template <class T>
void drop(T*& x, void (*destroy)(T*)) {
    // The pointer is nulled even when already null, so calling free_media twice, or load_media
    // after it, never frees anything twice.
    if (x) destroy(x);
    x = nullptr;
}
}  // namespace

// Releases all 18 bitmaps and 11 samples.
void free_media() {
    for (BITMAP** b : {&buffer, &credscrn, &title, &tob1, &tob2, &jump, &gm1, &gm2, &tt1, &tt2,
                       &finzon, &sky, &brick, &spike, &grass, &cloud, &fballi, &fbex})
        drop(*b, destroy_bitmap);
    for (SAMPLE** s : {&ouch, &gmus, &bkill, &die1, &die2, &mmus, &gwin, &levwin, &j, &fballs, &fbhw})
        drop(*s, destroy_sample);
}

void load_media() {
    // Frees the previous set first, so loading again does not leak it.
    free_media();
    // 700 rows tall so that the credits' last line, at row 680, fits; credits scrolls this bitmap
    // up the screen.
    credscrn = create_bitmap(640, 700);
    buffer = create_bitmap(640, 480);
    // create_bitmap leaves the pixels undefined; cells that draw nothing show the buffer.
    if (credscrn) clear_to_color(credscrn, makecol(0, 0, 0));
    if (buffer) clear_to_color(buffer, makecol(0, 0, 0));
    // A file that fails to load leaves its pointer null, and sprite and play then skip it.
    title = load_bitmap("Graphics/title.bmp", nullptr);
    tob1 = load_bitmap("Graphics/tobbin1.bmp", nullptr);
    tob2 = load_bitmap("Graphics/tobbin2.bmp", nullptr);
    jump = load_bitmap("Graphics/tobbinj.bmp", nullptr);
    gm1 = load_bitmap("Graphics/go1.bmp", nullptr);
    gm2 = load_bitmap("Graphics/go2.bmp", nullptr);
    tt1 = load_bitmap("Graphics/tt1.bmp", nullptr);
    tt2 = load_bitmap("Graphics/tt2.bmp", nullptr);
    finzon = load_bitmap("Graphics/fz.bmp", nullptr);
    sky = load_bitmap("Graphics/sky.bmp", nullptr);
    brick = load_bitmap("Graphics/brick.bmp", nullptr);
    spike = load_bitmap("Graphics/spike.bmp", nullptr);
    grass = load_bitmap("Graphics/grass.bmp", nullptr);
    cloud = load_bitmap("Graphics/cloud.bmp", nullptr);
    fballi = load_bitmap("Graphics/fball.bmp", nullptr);
    fbex = load_bitmap("Graphics/fball2.bmp", nullptr);
    ouch = load_sample("Sound_FX/ouch.wav");
    gmus = load_sample("Sound_FX/gback.wav");
    bkill = load_sample("Sound_FX/bkill.wav");
    die1 = load_sample("Sound_FX/die.wav");
    die2 = load_sample("Sound_FX/die2.wav");
    mmus = load_sample("Sound_FX/mback.wav");
    gwin = load_sample("Sound_FX/wback.wav");
    levwin = load_sample("Sound_FX/wl.wav");
    j = load_sample("Sound_FX/jump.wav");
    fballs = load_sample("Sound_FX/fball.wav");
    fbhw = load_sample("Sound_FX/fbhw.wav");
}

// ---- the hero ----

void move_hero(const world_def& d) {
    // Direction 1 is left and 2 is right. A press toward the other side only turns him that frame;
    // the next frame moves him one column unless that cell is brick (code 1).
    if (key[KEY_RIGHT]) {
        p.draw = 1;
        if (p.dir == 1)
            p.dir = 2;
        else if (cell(d, p.x + 1, p.y) != 1)
            ++p.x;
    } else if (key[KEY_LEFT]) {
        p.draw = 1;
        if (p.dir == 2)
            p.dir = 1;
        else if (cell(d, p.x - 1, p.y) != 1)
            --p.x;
    }
    // A jump needs no jump in progress, a clear cell overhead and brick underfoot. The jump
    // picture goes straight to the screen at the hero's screen column, and ty records the take-off
    // row for jump_step.
    if (key[KEY_SPACE] && p.jump != 1 && cell(d, p.x, p.y - 1) != 1 && cell(d, p.x, p.y + 1) == 1) {
        play(j);
        sprite(screen, jump, p.x < 8 ? 280 : 320, 240, p.dir == 1);
        wait(70);
        p.jump = 1;
        p.ty = p.y;
    }
    // Only one fireball at a time: M is ignored while shot is 1. It starts on the hero's cell and
    // flies the way he faces.
    if (key[KEY_M] && bul.shot == 0) {
        play(fballs);
        bul.shot = 1;
        bul.x = p.x;
        bul.y = p.y;
        bul.dir = p.dir;
    }
}

void jump_step(const world_def& d) {
    // A brick overhead ends the jump with the ouch sound. Otherwise he rises one row per frame
    // until three rows are gained: from ty 10 he goes to 9, 8, then 7, where ty - y is 3 and the
    // jump ends.
    if (cell(d, p.x, p.y - 1) == 1) {
        play(ouch);
        p.jump = 0;
    } else if (p.ty - p.y > 2) {
        p.jump = 0;
    } else {
        --p.y;
    }
}

void gravity(const world_def& d) {
    // Only brick (code 1) holds anyone up; every other code lets the hero or a live bot drop one
    // row per frame.
    if (cell(d, p.x, p.y + 1) != 1 && !hero_rising()) ++p.y;
    for (bot* b : bots)
        if (!b->dead && cell(d, b->x, b->y + 1) != 1) ++b->y;
}

void check_lose(const world_def& d) {
    // Below the last row nothing can ever hold him again: he is lost.
    if (cell(d, p.x, p.y) == 3 || p.y >= d.h) *d.state = 1;
    for (bot* b : bots)
        if (!b->dead && b->x == p.x && b->y == p.y) *d.state = 1;
}

void check_win(const world_def& d) {
    int c = cell(d, p.x, p.y);
    // Codes 5 and 8 win; 5 is also the cell drawn with the finish picture.
    if (c != 5 && c != 8) return;
    // From world 3 on, the background music stops at a win; world 4 loops its own win music, which
    // winner later stops.
    if (d.number >= 3) stop(gmus);
    if (d.number == 4)
        play(gwin, true);
    else
        play(levwin);
    *d.state = d.win_code;
}

void player::respawn(const world_def& d) {
    int x0 = x, y0 = y;
    dead = 0;
    jump = 0;
    // The score falls back to what he had when the world was entered, set in world_init.
    score = tscore;
    // The limits follow the hero, so the first hit ends both loops.
    for (int cx = x0 - d.resp_back; cx <= x; ++cx)
        for (int cy = y - 20; cy <= y; ++cy)
            if (cell(d, cx, cy) == d.checkpoint) {
                x = cx;
                y = cy;
            }
    if (x == x0 && y == y0) {
        x = d.start_x;
        y = d.start_y;
    }
}

// ---- the fireball ----

void projectile::update(const world_def& d) {
    // Checking before and after the step catches a bot on either the old cell or the new one.
    check_kill();
    if (dir == 1 || dir == 2) {
        int step = dir == 1 ? -1 : 1;
        // On a brick the shot ends, and the burst picture is drawn straight to the screen at the
        // fireball's last view cell. A dir other than 1 or 2 never moves.
        if (cell(d, x + step, y) == 1) {
            play(fbhw);
            shot = 0;
            sprite(screen, fbex, dx * TILE, dy * TILE);
            wait(40);
        } else {
            x += step;
        }
    }
    check_kill();
    // Beyond the map's columns it would fly on through the neighbouring rows
    // and block the next throw; it ends where it leaves the map.
    if (shot == 1 && (x < 0 || x >= d.w || y < 0 || y >= d.h)) shot = 0;
}

// ---- bots ----

void bot::reset_bot() {
    // The bot is put eight rows above the hero and gravity drops it onto the ground below.
    dead = 0;
    dir = 1;
    attack = 0;
    ++botc;
    x = p.x + reset_offset[ds >= 1 && ds <= 5 ? ds : 0];
    y = p.y - 8;
}

void bot::check_respawn() {
    if (!current) return;
    // The bot, dead or alive, comes back once the hero is more than 16 columns past it and no
    // further than bot_limit. With the hero at 40 and a bot with ds 2 at 20, it returns at column
    // 55.
    if (p.x - x > 16 && current->bot_limit >= 0 && p.x <= current->bot_limit) {
        ++botc;
        dead = 0;
        dir = 1;
        attack = 0;
        x = p.x + back_offset[ds >= 1 && ds <= 5 ? ds : 0];
        y = p.y - 8;
    }
}

void bot::kill() {
    // A live bot whose row passes 45 is counted as dead.
    if (!dead && y > 45) {
        play(bkill);
        dead = 1;
    }
}

void bot::move(const world_def& d) {
    // A dead bot, or one in the hero's column, stays put this frame.
    if (dead || x == p.x) return;
    int step = dir == 1 ? -1 : 1;
    int ahead = cell(d, x + step, y), below_ahead = cell(d, x + step, y + 1);
    int side = p.x < x ? 1 : 2;  // the direction toward the hero
    if (attack == 0) {
        // While patrolling, it steps when brick lies ahead underfoot and the way is open. It turns
        // at a wall (both brick) or an edge (neither brick). With a brick ahead over an open cell
        // it neither steps nor turns.
        if (below_ahead == 1 && ahead != 1)
            x += step;
        else if ((ahead == 1) == (below_ahead == 1))
            dir = dir == 1 ? 2 : 1;
        // Patrol turns into attack when the hero is within 3 columns on the same row.
        if (std::abs(x - p.x) <= 3 && y == p.y) attack = 1;
    } else {
        if (dir == side) {
            // Codes below 3 underfoot let it advance, so it will not step over a spike cell toward
            // the hero.
            if (below_ahead < 3 && ahead != 1) x += step;
        } else {
            // Facing away, it turns toward the hero only if that side is sky with nothing of code
            // 3 or more beneath. Otherwise it keeps walking its way over sky.
            int sx = x + (side == 1 ? -1 : 1);
            if (cell(d, sx, y) == 0 && cell(d, sx, y + 1) < 3)
                dir = side;
            else if (ahead == 0 && below_ahead < 3)
                x += step;
        }
        // Attack ends once the hero is 4 or more columns away.
        if (std::abs(x - p.x) >= 4) attack = 0;
    }
}

void check_kill() {
    // A fireball on a live bot's cell kills it, ends the shot and scores its points. It then
    // paints sky over the fireball's view cell and the burst one tile beyond, in its direction of
    // flight.
    if (bul.shot == 1) {
        for (bot* b : bots) {
            if (b->dead || b->x != bul.x || b->y != bul.y) continue;
            play(fbhw);
            play(bkill);
            bul.shot = 0;
            b->dead = 1;
            p.score += points(b);
            int sx = bul.dx * TILE, sy = bul.dy * TILE;
            sprite(screen, sky, sx, sy);
            sprite(screen, fbex, bul.dir == 2 ? sx + TILE : sx - TILE, sy);
            wait(50);
        }
    }
    for (bot* b : bots) {
        // A stomp is a live bot one row under the hero, in his column, while he is not rising.
        // Only this kind of kill lowers botc.
        if (!b->dead && b->x == p.x && b->y == p.y + 1 && p.jump == 0) {
            play(bkill);
            b->dead = 1;
            p.score += points(b);
            --botc;
        }
    }
}

// ---- drawing ----

void draw_map(const world_def& d) {
    // Codes 0, 9 and the world's checkpoint draw as sky, tested before cloud and grass, so a
    // shared code shows sky. Any code without a picture leaves the buffer as it was.
    for_each_view_cell([&](int mx, int my, int vc, int vr) {
        int c = cell(d, mx, my);
        BITMAP* pic = nullptr;
        if (c == 0 || c == 9 || c == d.checkpoint)
            pic = sky;
        else if (c == 1)
            pic = brick;
        else if (c == d.cloud)
            pic = cloud;
        else if (c == 3)
            pic = spike;
        else if (c == 5)
            pic = finzon;
        else if (c == d.grass)
            pic = grass;
        sprite(buffer, pic, vc * TILE, vr * TILE);
    });
}

void find_bots_on_cam() {
    // A bot found in view gets its view cell and dis 1, which keeps later cells of this pass from
    // moving it. A bot not found by then is parked at view cell 30, 30, which is 1200 pixels, off
    // the 640 x 480 buffer.
    for_each_view_cell([](int mx, int my, int vc, int vr) {
        for (bot* b : bots) {
            if (!b->dead && b->x == mx && b->y == my) {
                b->dx = vc;
                b->dy = vr;
                b->dis = 1;
            } else if (b->dis == 0) {
                b->dx = b->dy = 30;
            }
        }
    });
}

void draw_player() {
    // The hero stays at screen column 280 near the map's left edge (column 7 or less) and at 320
    // after it; he is mirrored unless facing right.
    int x = p.x > 7 ? 320 : 280, y = 240;
    bool mirror = p.dir != 2;
    // On a frame with a move, the first walk picture goes straight to the screen and the second
    // onto the buffer, with a short wait after each.
    if (p.draw == 1) {
        sprite(screen, tob1, x, y, mirror);
        wait(20);
        sprite(buffer, tob2, x, y, mirror);
        wait(20);
        p.draw = 0;
    } else {
        sprite(buffer, tob1, x, y, mirror);
    }
}

void draw_bots() {
    // The bots' first pictures go onto the buffer, which is shown at once. Their second pictures
    // then go onto the buffer for draw_screen's final copy, so each frame shows both.
    for (bot* b : bots) {
        if (b->dead) continue;
        sprite(buffer, second_kind(b) ? tt2 : gm1, b->dx * TILE, b->dy * TILE, b->dir == 2);
        // dis is cleared here so that find_bots_on_cam places every bot afresh next frame.
        b->dis = 0;
    }
    sprite(screen, buffer, 0, 0);
    if (botc > 0) wait(35);
    for (bot* b : bots) {
        if (b->dead) continue;
        sprite(buffer, second_kind(b) ? tt1 : gm2, b->dx * TILE, b->dy * TILE, b->dir == 2);
        b->dis = 0;
    }
}

void draw_fball() {
    // It is placed like the bots; when unseen it parks at view cell -1, -1, off the top-left
    // corner.
    for_each_view_cell([](int mx, int my, int vc, int vr) {
        if (mx == bul.x && my == bul.y) {
            bul.dx = vc;
            bul.dy = vr;
            bul.dis = 1;
        } else if (bul.dis == 0) {
            bul.dx = bul.dy = -1;
        }
    });
    if (bul.shot == 1) {
        sprite(buffer, fballi, bul.dx * TILE, bul.dy * TILE);
        bul.dis = 0;
    }
}

void draw_screen(const world_def& d) {
    // find_bots_on_cam must run before draw_bots, which uses the view cells it sets and then
    // clears dis.
    draw_map(d);
    find_bots_on_cam();
    draw_player();
    draw_bots();
    draw_fball();
    sprite(screen, buffer, 0, 0);
}

// ---- the world ----

namespace {
void resp(const world_def& d) { p.respawn(d); }

// A hero put on a world's start cell carries no jump or death from before.
void place(int x, int y) {
    // He faces right.
    p.x = x;
    p.y = y;
    p.dir = 2;
    p.jump = 0;
    p.dead = 0;
}
}  // namespace

void world_loop(const world_def& d) {
    int& state = *d.state;
    current = &d;
    // One frame per pass. Pause choice 1 returns 0 and the frame loop goes on; 10 or -1 ends it,
    // as does a loss or a win.
    while (state == 0) {
        move_hero(d);
        for (bot* b : bots) b->move(d);
        gravity(d);
        if (p.jump == 1) jump_step(d);
        if (bul.shot == 1) bul.update(d);
        check_kill();
        check_lose(d);
        check_win(d);
        draw_screen(d);
        for (bot* b : bots) {
            b->check_respawn();
            b->kill();
        }
        if (key[KEY_ENTER]) state = pause();
        // Frames run at 40 ms while botc is above 0, and at 80 ms otherwise.
        wait(botc > 0 ? 40 : 80);
    }
    // A loss goes through the retry screen, and its choice replaces the 1.
    if (state == 1) state = retry_screen();
}

int world_init(const world_def& d) {
    int& state = *d.state;
    current = &d;
    // The music is stopped once on entering world 2, and on every attempt from world 3 on, before
    // it is started again.
    if (d.number == 2) stop(gmus);
    for (;;) {
        if (d.number >= 3) stop(gmus);
        play(gmus, true);
        state = 0;

        clear_to_color(screen, col(BLACK));
        sprite(screen, title, 440, 0);
        textout_ex(screen, font, world_title(d.number), 320, 245, col(RED), col(BLACK));
        wait(2000);

        // World 1 puts the hero on its start cell, with a zero score, only when menu is 6.
        // Otherwise he keeps the position already set, such as one read from a save.
        if (d.number == 1) {
            if (menu == 6) {
                menu = 1;
                place(d.start_x, d.start_y);
                p.score = 0;
            }
        } else {
            // A later world puts the hero at its start only when the previous world's cell still
            // holds that world's win code: world 3 reads w2c and expects 3. The cell is cleared,
            // so a retry of this world keeps the respawn position.
            int* prev = d.number == 2 ? &w1c : d.number == 3 ? &w2c : &w3c;
            int prev_win = d.number == 2 ? 2 : 3;
            if (*prev == prev_win) {
                *prev = 0;
                place(d.start_x, d.start_y);
            }
        }

        // This snapshot is the score that respawn restores.
        p.tscore = p.score;
        for (bot* b : bots) b->reset_bot();
        // World 1 sets botc to 5 after the five resets.
        if (d.number == 1) botc = 5;

        world_loop(d);

        // Only a retry leaves 0 here. retry_screen marks the hero dead, so he respawns at a
        // checkpoint or the start.
        if (state == 0) {
            if (p.dead == 1) resp(d);
            continue;
        }
        if (state == 10) {
            // Respawning before the save stores the checkpoint position rather than the spot where
            // he died.
            if (p.dead == 1) resp(d);
            drawmen = 1;
            make_save();
            return 5;
        }
        if (state == -1) {
            // A death left on the retry screen must not follow him into the next game.
            p.dead = 0;
            drawmen = 1;
            return 5;
        }
        // Any other ending, a win, moves on: worlds 1 and 2 give the next world's number, and
        // later worlds give 4.
        return d.number == 1 ? 2 : d.number == 2 ? 3 : 4;
    }
}

namespace {
// Polls the held keys 1, 2, 3 every 10 ms: quick enough for a key press,
// and no core spent on it.
int choose_1_2_3(bool stop_music) {
    // Key 1 is tested first, so it wins when several are held. The results are 0 to continue, 10
    // to save and quit, and -1 to quit.
    for (;;) {
        if (key[KEY_1]) return 0;
        if (key[KEY_2]) {
            if (stop_music) stop(gmus);
            return 10;
        }
        if (key[KEY_3]) {
            if (stop_music) stop(gmus);
            return -1;
        }
        wait(10);
    }
}
}  // namespace

int pause() {
    clear_to_color(screen, col(YELLOW));
    if (world >= 1 && world <= 4)
        textout_ex(screen, font, world_names[world - 1], 300, 20, col(BLUE), col(YELLOW));
    sprite(screen, title, 200, 100);
    textout_ex(screen, font, "PAUSED", 280, 305, col(RED), col(YELLOW));
    textout_ex(screen, font, "Score:", 30, 305, col(RED), col(YELLOW));
    textprintf_ex(screen, font, 80, 306, col(RED), 0, "%i", p.score);
    textout_ex(screen, font, "Select an Option:", 210, 335, col(RED), col(YELLOW));
    textout_ex(screen, font, "1. Continue", 220, 375, col(RED), col(YELLOW));
    textout_ex(screen, font, "2. Save and Quit", 220, 395, col(RED), col(YELLOW));
    textout_ex(screen, font, "3. Quit w/o Saving", 220, 415, col(RED), col(YELLOW));
    return choose_1_2_3(true);
}

int retry_screen() {
    stop(gmus);
    // The two death sounds play one second apart, and only with sound on.
    if (mute == 1) {
        play(die1);
        wait(1000);
        play(die2);
    }
    // world_init reads this mark to respawn the hero after a retry.
    p.dead = 1;
    clear_to_color(screen, col(BLACK));
    int green = makecol(0, 200, 0);
    if (world >= 1 && world <= 4) {
        textout_ex(screen, font, world_names[world - 1], 280, 30, green, col(BLACK));
    }
    textout_ex(screen, font, "Score:", 200, 150, green, col(BLACK));
    textprintf_ex(screen, font, 250, 150, col(RED), 0, "%i", p.score);
    textout_ex(screen, font, "YOU DIED!!", 200, 105, col(RED), col(BLACK));
    textout_ex(screen, font, "Select an Option:", 300, 205, col(RED), col(BLACK));
    textout_ex(screen, font, "1.Retry", 320, 225, col(RED), col(BLACK));
    textout_ex(screen, font, "2.Save and Quit", 320, 245, col(RED), col(BLACK));
    textout_ex(screen, font, "3.Quit w/o Saving", 320, 265, col(RED), col(BLACK));
    sprite(screen, title, 440, 0);
    return choose_1_2_3(false);
}

// ---- credits, instructions, winner ----

void credits() {
    // The credit lines are drawn once into the tall bitmap, which is then scrolled.
    if (credscrn) {
        clear_to_color(credscrn, col(BLACK));
        static const struct {
            int x, y;
            const char* s;
        } lines[] = {
            {300, 10, "Developed by:"},     {330, 30, "Tallowick"},        {300, 70, "Game Concept:"},
            {330, 90, "Kelvar Vantrell"},   {330, 110, "Saphine Vantrell"}, {300, 150, "Programming:"},
            {330, 170, "Kelvar Vantrell"},  {300, 200, "Graphics:"},       {330, 220, "Kelvar Vantrell"},
            {300, 250, "Sound Effects:"},   {330, 270, "Creation:"},       {340, 290, "Soundwyck"},
            {330, 310, "Editing:"},         {340, 330, "Kelvar Vantrell"}, {300, 380, "Special Thanks:"},
            {330, 400, "Dorwin Vantrell"},  {330, 420, "Saphine Vantrell"}, {330, 440, "Allegro"},
            {330, 460, "Forgebench"},       {300, 680, "Thanks for Playing!!!"},
        };
        for (const auto& l : lines) textout_ex(credscrn, font, l.s, l.x, l.y, col(RED), col(BLACK));
    }
    // It scrolls up one pixel every 15 ms from 480 to -700, pausing 2.5 s at -500: 1180 steps,
    // about 17.7 s plus the pause. scrnh must start above -700 for the loop to end.
    while (scrnh != -700) {
        sprite(screen, credscrn, 0, scrnh);
        --scrnh;
        if (scrnh == -500) wait(2500);
        wait(15);
    }
    scrnh = 480;
}

void instructions() {
    clear_to_color(screen, col(BLACK));
    sprite(screen, title, 180, 380);
    int red = col(RED), black = col(BLACK), green = col(GREEN);
    textout_ex(screen, font, "Instructions:", 300, 20, red, black);
    rect(screen, 0, 0, 210, 120, green);
    rect(screen, 355, 55, 505, 170, green);
    rect(screen, 15, 195, 480, 325, green);
    textout_ex(screen, font, "Controls:", 10, 20, red, black);
    textout_ex(screen, font, "Left/right- Arrow keys", 30, 40, red, black);
    textout_ex(screen, font, "Jump- SPACE bar", 30, 60, red, black);
    textout_ex(screen, font, "Shoot- M key", 30, 80, red, black);
    textout_ex(screen, font, "Pause- ENTER key", 30, 100, red, black);
    textout_ex(screen, font, "Bots:", 400, 60, red, black);
    sprite(screen, gm1, 360, 80);
    textout_ex(screen, font, "= 750 points", 405, 100, red, black);
    sprite(screen, tt1, 360, 125);
    textout_ex(screen, font, "= 1500 points", 400, 145, red, black);
    textout_ex(screen, font, "Concept:", 120, 200, red, black);
    textout_ex(screen, font, "Tobbin the little fire mage runs, jumps", 40, 220, red, black);
    textout_ex(screen, font, "and throws fireballs like the classic platformers", 20, 240, red, black);
    textout_ex(screen, font, "Try to get through all 3 worlds and get a high score", 20, 260, red, black);
    textout_ex(screen, font, "Kill the bots for points", 20, 280, red, black);
    textout_ex(screen, font, "Goodluck! You'll need it", 100, 300, red, black);
    rectfill(screen, 400, 400, 520, 460, green);
    textout_ex(screen, font, "Back", 440, 420, col(BLUE), green);
    // Polls every 10 ms until a left click lands inside the Back box, 400 to 520 across and 400 to
    // 460 down.
    while (!((mouse_b & 1) && mouse_x >= 400 && mouse_x <= 520 && mouse_y >= 400 && mouse_y <= 460))
        wait(10);
}

void winner() {
    credits();
    clear_to_color(screen, col(YELLOW));
    sprite(screen, title, 0, 0);
    sprite(screen, title, 0, 380);
    sprite(screen, title, 440, 0);
    sprite(screen, title, 440, 380);
    int red = col(RED), yellow = col(YELLOW);
    textout_ex(screen, font, "Congratulations!!", 220, 150, red, yellow);
    textout_ex(screen, font, "You Won!!", 240, 170, red, yellow);
    textout_ex(screen, font, "You are the", 220, 220, red, yellow);
    textout_ex(screen, font, "Tobbin Master!!", 220, 240, red, yellow);
    textout_ex(screen, font, "Press ESC", 250, 300, red, yellow);
    textout_ex(screen, font, "To return", 250, 320, red, yellow);
    textout_ex(screen, font, "Score:", 350, 200, red, yellow);
    textprintf_ex(screen, font, 400, 200, red, 0, "%i", p.score);
    while (!key[KEY_ESC]) wait(10);
    // This stops the win music that check_win looped for world 4.
    stop(gwin);
    drawmen = 1;
}

// ---- the save file ----

void encrypt() {
    // A hero at column 10 is stored as 4 * 10 + 917 = 957.
    wbuf = enc(world, S_WORLD);
    xbuf = enc(p.x, S_X);
    ybuf = enc(p.y, S_Y);
    dirbuf = enc(p.dir, S_DIR);
    sbuf = enc(p.score, S_SCORE);
}

void decrypt() {
    world = dec(wbuf, S_WORLD);
    p.x = dec(xbuf, S_X);
    p.y = dec(ybuf, S_Y);
    p.dir = dec(dirbuf, S_DIR);
    p.score = dec(sbuf, S_SCORE);
}

std::string filler(int len, unsigned seed, bool spaces) {
    std::string s;
    for (int i = 0; i < len; ++i) {
        // A linear congruential step: the same seed always gives the same string.
        seed = seed * 1103515245u + 12345u;
        unsigned r = (seed >> 16) % 31;
        // r runs 0 to 30. Values 26 to 30 become a space unless it is the first or last character
        // or follows a space; otherwise the character is 'a' + r % 26.
        s += spaces && r >= 26 && i > 0 && i < len - 1 && s.back() != ' ' ? ' ' : char('a' + r % 26);
    }
    return s;
}

namespace {
// The folder that holds a file's name: after a rename it is the folder's
// entry that must reach the disk, or a power cut can bring the old file back.
void sync_folder(const char* path) {
    std::string dir(path);
    size_t slash = dir.rfind('/');
    // A path with no slash syncs ".", one whose only slash leads syncs "/".
    // "Settings/savegame.svg" syncs "Settings".
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The new file is in place either way; a folder that cannot be synced
    // only leaves it to the system to write the entry out later.
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

bool write_whole(const char* path, const std::string& text) {
    // "Settings/savegame.svg" is written first as "Settings/savegame.svg.new".
    std::string tmp = std::string(path) + ".new";
    int err = 0;  // why it failed, taken when it failed
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) err = errno;
    // The loop resumes after partial writes and after EINTR; the first real error stops it.
    for (size_t done = 0; err == 0 && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n == 0) {
            // Nothing written and no errno set: whatever errno holds is left
            // from an earlier call. Nothing more fits, so say that.
            err = ENOSPC;
        } else if (errno != EINTR) {
            err = errno;
        }
    }
    // Flushed to the disk before the rename, so that the new name never
    // points at a half-written file.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    // A close error is only recorded when nothing failed before it, so err keeps the first cause.
    if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
    // On POSIX the rename replaces the old file in one step, so a reader sees either the old text
    // or the new.
    if (err == 0 && std::rename(tmp.c_str(), path) != 0) err = errno;
    if (err == 0) {
        sync_folder(path);
        return true;
    }
    // The partial file is removed only if it was created.
    if (fd >= 0) ::unlink(tmp.c_str());
    std::fprintf(stderr, "Tobbin: cannot write %s (%s); the old file stays\n", path, std::strerror(err));
    return false;
}

void make_save() {
    encrypt();
    std::string text;
    // Five lines of scrambled numbers, in the order world, column, row, facing and score, which is
    // the order the saved values must be read back.
    for (int v : {wbuf, xbuf, ybuf, dirbuf, sbuf}) text += std::to_string(v) + '\n';
    static const int lens[12] = {52, 54, 58, 56, 53, 55, 56, 57, 53, 52, 56, 57};
    // Twelve filler lines follow, with fixed lengths and seeds 71 to 82, so the same game state
    // always gives the same file.
    for (int i = 0; i < 12; ++i) text += filler(lens[i], 71u + unsigned(i), true) + '\n';
    write_whole("Settings/savegame.svg", text);
}

}  // namespace tobbin
