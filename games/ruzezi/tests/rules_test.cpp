// Tessmark without a display: tables, slides, restart, traps and the program flow.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "allegro_headless.h"
#include "ruzezi.h"

namespace rz = ruzezi;

namespace {

using Table = const int (*)[rz::COLS];
using Pos = std::pair<int, int>;

// The program's globals as they are before anything has run. Taken once,
// before the first test, and put back before each test, so that every test
// plays from what a player gets: level 5 as compiled, the piece on its start.
struct Start {
    int level5[rz::ROWS][rz::COLS];
    int x, y, tx, ty, level;
} start;

class TakeStart : public ::testing::Environment {
    void SetUp() override {
        static bool taken = false;  // a repeated run must not take a played state
        if (taken) return;
        taken = true;
        std::memcpy(start.level5, rz::level5, sizeof start.level5);
        start.x = rz::x;
        start.y = rz::y;
        start.tx = rz::tx;
        start.ty = rz::ty;
        start.level = rz::level;
    }
};
[[maybe_unused]] const auto* const take_start = ::testing::AddGlobalTestEnvironment(new TakeStart);

void back_to_start() {
    std::memcpy(rz::level5, start.level5, sizeof rz::level5);
    rz::x = start.x;
    rz::y = start.y;
    rz::tx = start.tx;
    rz::ty = start.ty;
    rz::level = start.level;
}

Table table(int n) {
    Table t[] = {rz::level1, rz::level2, rz::level3, rz::level4, start.level5};
    return t[n - 1];
}

// True when the screen shows exactly `text` at (x, y) as textout_ex draws it
// in these colours, with a margin of background around it: a missing, wrong
// or extra letter shows.
bool shows_just(const char* text, int x, int y, int fg, int bg) {
    const int mx = 16, my = 4;
    const int w = text_length(font, text) + 2 * mx, h = text_height(font) + 2 * my;
    BITMAP* ref = create_bitmap_ex(32, w, h);
    clear_to_color(ref, bg);
    textout_ex(ref, font, text, mx, my, fg, bg);
    bool same = true;
    for (int j = 0; j < h && same; ++j)
        for (int i = 0; i < w && same; ++i) same = getpixel(ref, i, j) == getpixel(screen, x - mx + i, y - my + j);
    destroy_bitmap(ref);
    return same;
}

// What the game asked of the clock and the speaker.
struct Play {
    SAMPLE* s;
    int vol, pan, freq, loop;
    bool operator==(const Play& o) const {
        return s == o.s && vol == o.vol && pan == o.pan && freq == o.freq && loop == o.loop;
    }
};
std::ostream& operator<<(std::ostream& os, const Play& p) {
    return os << "play(" << p.s << ", " << p.vol << ", " << p.pan << ", " << p.freq << ", " << p.loop << ")";
}
using bc_test::shows_text;

struct Recorder {
    std::vector<int> waits;
    std::vector<Play> plays;
    std::vector<SAMPLE*> stops;
    size_t plays_before_stop = 0;
    std::function<void(int)> on_wait;  // lets a test press keys while the game waits
};
Recorder* rec = nullptr;

// A mistake that keeps the game waiting for a key a test never presses
// would run on, filling memory: it fails the test instead.
struct LostItsWay {};

void fake_wait(int ms) {
    if (rec->waits.size() >= 1000000) {
        ADD_FAILURE() << "a million waits: the game never got where the test leads it";
        throw LostItsWay{};
    }
    rec->waits.push_back(ms);
    if (rec->on_wait) rec->on_wait(ms);
}
void fake_sound(SAMPLE* s, int vol, int pan, int freq, int loop) { rec->plays.push_back({s, vol, pan, freq, loop}); }
void fake_stop(SAMPLE* s) {
    rec->stops.push_back(s);
    rec->plays_before_stop = rec->plays.size();
}

class Ruzezi : public bc_test::AllegroHeadless {
protected:
    Recorder r;

    void SetUp() override {
        AllegroHeadless::SetUp();
        rec = &r;
        rz::wait_ms = fake_wait;
        rz::sound = fake_sound;
        rz::stop_sound = fake_stop;
        back_to_start();
        if (!piece) {
            piece = create_bitmap(20, 20);
            clear_to_color(piece, makecol(255, 204, 40));
        }
        rz::player = piece;
        rz::hitwall = thump();
    }
    void TearDown() override {
        rec = nullptr;
        AllegroHeadless::TearDown();
    }

    static SAMPLE* thump() {
        static SAMPLE* s = create_sample(16, 0, 22050, 64);
        return s;
    }

    // The wall sound: full volume, centre, normal speed, once.
    int wall_sounds() const {
        return int(std::count(r.plays.begin(), r.plays.end(), Play{thump(), 255, 128, 1000, 0}));
    }

    // One frame as the program body runs it: the level's move, then the win test.
    void frame(const std::vector<int>& held) {
        static void (*const moves[5])() = {rz::move_player_l1, rz::move_player_l2, rz::move_player_l3,
                                           rz::move_player_l4, rz::move_player_l5};
        release_all();
        for (int k : held) press(k);
        moves[rz::level - 1]();
        rz::checkwin();
        release_all();
    }
    static int arrow(char c) {
        switch (c) {
            case 'U': return KEY_UP;
            case 'D': return KEY_DOWN;
            case 'L': return KEY_LEFT;
            default: return KEY_RIGHT;
        }
    }
    // Starts level n as the program does: its setup, then the piece on (1, 1).
    void enter(int n) {
        static void (*const setups[5])() = {rz::setup_r1, rz::setup_r2, rz::setup_r3, rz::setup_r4,
                                            rz::setup_r5};
        rz::level = n;
        setups[n - 1]();
        rz::x = rz::y = 1;
    }
    void play(const std::string& slides) {
        for (char c : slides) frame({arrow(c)});
    }

    // Plays `slides` through the program's own level loop, each key held for
    // one frame. A key is set at a frame's own wait, which finds the piece
    // where the wait before it left it (a slide's waits follow a step); a card
    // starts the count afresh. Once the keys are spent, Esc ends a level that
    // they did not win. `look` sees every wait first. `leaps` counts the
    // waits that find the piece more than one cell on from the wait before.
    size_t slides_used = 0;
    int leaps = 0;
    void drive(const std::string& slides, std::function<void(int)> look = nullptr) {
        slides_used = 0;
        leaps = 0;
        r.on_wait = [this, slides, look, lx = -1, ly = -1](int ms) mutable {
            if (look) look(ms);
            if (r.waits.size() > 5000) press(KEY_ESC);  // lost: end rather than hang
            if (ms == 2000) lx = ly = -1;
            if (ms != 100) return;
            if (lx >= 0 && std::abs(rz::x - lx) + std::abs(rz::y - ly) > 1) ++leaps;
            if (rz::x == lx && rz::y == ly) {
                for (int k : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}) release(k);
                if (slides_used < slides.size())
                    press(arrow(slides[slides_used++]));
                else
                    press(KEY_ESC);
            }
            lx = rz::x;
            ly = rz::y;
        };
    }
    // Level n from the program's start, through its own loop: `look` runs at
    // the `nth` wait of `ms` milliseconds, and Esc then ends the level.
    void look_at(int n, const std::string& slides, int ms, int nth, const std::function<void()>& look) {
        back_to_start();
        release_all();
        rz::level = n;
        int seen = 0;
        drive(slides, [&](int w) {
            if (w == ms && ++seen == nth) {
                look();
                press(KEY_ESC);
            }
        });
        rz::play_level(n);
        r.on_wait = nullptr;
        release_all();
        EXPECT_EQ(seen, nth) << "that wait never came";
    }

    bool piece_at(int cx, int cy) { return pixel_is(cx * 20 + 10, cy * 20 + 10, 255, 204, 40); }

    static BITMAP* piece;
};
BITMAP* Ruzezi::piece = nullptr;

struct Summary {
    int level;
    int tx, ty;
    int floor, wall, target, trap;
};

TEST(RuzeziLayouts, TablesMatchTheirSummary) {
    const Summary want[] = {
        {1, 1, 22, 644, 123, 1, 0}, {2, 16, 11, 639, 128, 1, 0}, {3, 30, 22, 636, 131, 1, 0},
        {4, 30, 22, 644, 123, 1, 0}, {5, 16, 10, 635, 129, 1, 3},
    };
    for (const Summary& s : want) {
        SCOPED_TRACE("level " + std::to_string(s.level));
        Table t = table(s.level);
        std::map<int, int> count{{4, 0}};  // levels without traps count none
        for (int yy = 0; yy < rz::ROWS; ++yy)
            for (int xx = 0; xx < rz::COLS; ++xx) {
                ++count[t[yy][xx]];
                if (t[yy][xx] == rz::TARGET) {
                    EXPECT_EQ(xx, s.tx);
                    EXPECT_EQ(yy, s.ty);
                }
                if (xx == 0 || yy == 0 || xx == rz::COLS - 1 || yy == rz::ROWS - 1) {
                    EXPECT_EQ(t[yy][xx], rz::WALL) << "border cell " << xx << "," << yy;
                }
            }
        EXPECT_EQ(count, (std::map<int, int>{{0, s.floor}, {1, s.wall}, {2, s.target}, {4, s.trap}}));
        EXPECT_EQ(t[1][1], rz::FLOOR) << "start cell";
    }
    // The traps and the wall beside each.
    EXPECT_EQ(rz::level5[6][9], rz::TRAP);
    EXPECT_EQ(rz::level5[6][8], rz::WALL);
    EXPECT_EQ(rz::level5[10][1], rz::TRAP);
    EXPECT_EQ(rz::level5[10][0], rz::WALL);
    EXPECT_EQ(rz::level5[11][1], rz::WALL);
    EXPECT_EQ(rz::level5[11][22], rz::TRAP);
    EXPECT_EQ(rz::level5[11][23], rz::WALL);
}

// Every level's setup shows its card for 2 s, then paints each cell in the
// colour of its code in that level's own table, on top of what was there.
TEST_F(Ruzezi, SetupShowsTheCardThenDrawsTheGrid) {
    static void (*const setups[5])() = {rz::setup_r1, rz::setup_r2, rz::setup_r3, rz::setup_r4, rz::setup_r5};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        clear_to_color(screen, makecol(0, 200, 0));
        r.waits.clear();
        rz::tx = rz::ty = 7;
        setups[n - 1]();
        ASSERT_FALSE(r.waits.empty());
        EXPECT_EQ(r.waits[0], 2000);
        Table t = table(n);
        int wrong = 0;
        for (int yy = 0; yy < rz::ROWS; ++yy)
            for (int xx = 0; xx < rz::COLS; ++xx) {
                int c = t[yy][xx];
                int px = xx * 20 + 10, py = yy * 20 + 10;
                bool ok = c == rz::WALL     ? pixel_is(px, py, 255, 30, 30)
                          : c == rz::TARGET ? pixel_is(px, py, 30, 30, 255)
                                            : pixel_is(px, py, 188, 188, 188);
                if (!ok && ++wrong <= 3) ADD_FAILURE() << "cell " << xx << "," << yy << " code " << c;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(count_colour(0, 0, 640, 480, 0, 200, 0), 0) << "a part of the screen left unpainted";
        EXPECT_EQ(rz::tx, 1);
        EXPECT_EQ(rz::ty, 1);
    }
}

// From every resting place a player can reach in each level (in level 5
// also with any of its traps fired), each arrow slides the piece to the cell
// before the first wall of that level's own table, a 100 ms wait a cell and
// one wall sound, passing over no target; a trap at the end walls itself in
// and sends the piece home; and the fewest slides that win are the ones the
// levels are known for.
TEST_F(Ruzezi, EveryReachableSlideOfEveryLevelStopsAtItsWall) {
    static void (*const moves[5])() = {rz::move_player_l1, rz::move_player_l2, rz::move_player_l3,
                                       rz::move_player_l4, rz::move_player_l5};
    const int fewest[5] = {8, 10, 11, 6, 12};
    const int trap_at[3][2] = {{9, 6}, {1, 10}, {22, 11}};
    const int around[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        std::map<std::tuple<int, int, int>, int> dist;  // (x, y, traps fired) -> slides
        std::vector<std::tuple<int, int, int>> queue{{1, 1, 0}};
        dist[queue[0]] = 0;
        int won_in = -1, bad = 0;
        for (size_t qi = 0; qi < queue.size() && bad < 5; ++qi) {
            const auto [sx, sy, fired] = queue[qi];
            for (char dir : std::string("UDLR")) {
                back_to_start();
                for (int i = 0; i < 3; ++i)
                    if (fired >> i & 1)
                        for (auto& a : around) rz::level5[trap_at[i][1] + a[1]][trap_at[i][0] + a[0]] = rz::WALL;
                int before[rz::ROWS][rz::COLS];
                std::memcpy(before, n == 5 ? rz::level5 : table(n), sizeof before);
                const int dx = dir == 'L' ? -1 : dir == 'R', dy = dir == 'U' ? -1 : dir == 'D';
                int ex = sx, ey = sy;
                while (before[ey + dy][ex + dx] != rz::WALL) ex += dx, ey += dy;
                const int cells = std::abs(ex - sx) + std::abs(ey - sy);

                rz::level = n;
                rz::x = sx;
                rz::y = sy;
                r.waits.clear();
                r.plays.clear();
                bool crossed = false;
                r.on_wait = [&](int ms) {
                    if (ms == 100 && before[rz::y][rz::x] == rz::TARGET && (rz::x != ex || rz::y != ey)) crossed = true;
                };
                release_all();
                press(arrow(dir));
                moves[n - 1]();
                release_all();
                r.on_wait = nullptr;

                const std::string what = std::string(1, dir) + " from " + std::to_string(sx) + "," +
                                         std::to_string(sy) + " (traps fired " + std::to_string(fired) + ")";
                const bool trap = before[ey][ex] == rz::TRAP;
                const int at_x = trap ? 1 : ex, at_y = trap ? 1 : ey;
                const long hundreds = std::count(r.waits.begin(), r.waits.end(), 100);
                if (rz::x != at_x || rz::y != at_y || hundreds != cells || wall_sounds() != (cells ? 1 : 0) ||
                    crossed) {
                    ++bad;
                    ADD_FAILURE() << what << ": at " << rz::x << "," << rz::y << " after " << hundreds
                                  << " waits and " << wall_sounds() << " wall sounds" << (crossed ? ", crossed the target" : "")
                                  << "; want " << at_x << "," << at_y << " after " << cells;
                }
                if (!cells) continue;
                int now_fired = fired;
                if (trap) {
                    for (int i = 0; i < 3; ++i)
                        if (trap_at[i][0] == ex && trap_at[i][1] == ey) now_fired |= 1 << i;
                    for (auto& a : around) EXPECT_EQ(rz::level5[ey + a[1]][ex + a[0]], rz::WALL) << what;
                }
                if (before[ey][ex] == rz::TARGET) {
                    if (won_in < 0) won_in = dist[queue[qi]] + 1;
                    continue;
                }
                const std::tuple<int, int, int> next{at_x, at_y, now_fired};
                if (dist.emplace(next, dist[queue[qi]] + 1).second) queue.push_back(next);
            }
        }
        EXPECT_EQ(won_in, fewest[n - 1]);
        if (n == 5) {
            EXPECT_TRUE(std::any_of(dist.begin(), dist.end(), [](auto& d) { return std::get<2>(d.first) == 7; }))
                << "all three traps can be sprung in one run";
        }
    }
}

// Each level from the program's start, played through the program's own
// level loop by its fewest-slides solution: won on the last slide and not
// before, on the target, every slide ending on a wall and taking 100 ms a
// cell, level 5 without a trap.
TEST_F(Ruzezi, EachLevelFallsToItsShortestSolution) {
    struct Row {
        int level;
        std::string slides;
        int x, y;  // the target
    };
    const Row rows[] = {
        {1, "DRULULDL", 1, 22},       {2, "DRDLURDLUL", 16, 11}, {3, "RDRURULURDR", 30, 22},
        {4, "RDRURD", 30, 22},        {5, "RDLURDLULULD", 16, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level) + " by " + row.slides);
        back_to_start();
        release_all();
        r.waits.clear();
        r.plays.clear();
        rz::level = row.level;
        drive(row.slides);
        EXPECT_TRUE(rz::play_level(row.level)) << "not won";
        r.on_wait = nullptr;
        release_all();
        EXPECT_EQ(rz::level, row.level + 1);
        EXPECT_EQ(slides_used, row.slides.size()) << "won before the last slide";
        EXPECT_EQ(std::pair(rz::x, rz::y), std::pair(row.x, row.y));
        EXPECT_TRUE(piece_at(row.x, row.y));
        EXPECT_EQ(wall_sounds(), int(row.slides.size())) << "a key was refused";
        EXPECT_EQ(leaps, 0) << "cells crossed without their wait";
        EXPECT_EQ(std::count(r.waits.begin(), r.waits.end(), 100) + 1, std::ptrdiff_t(r.waits.size()))
            << "waits other than the card and 100 ms ones (a trap's?)";
    }
}

TEST_F(Ruzezi, SlideRepaintsTheCellsItLeaves) {
    enter(1);
    frame({KEY_DOWN});  // column 1 down to the wall above row 21
    EXPECT_EQ(rz::x, 1);
    EXPECT_EQ(rz::y, 20);
    EXPECT_TRUE(piece_at(1, 20));
    for (int yy = 1; yy < 20; ++yy) EXPECT_TRUE(pixel_is(30, yy * 20 + 10, 188, 188, 188)) << yy;
    EXPECT_EQ(rz::tx, 1);
    EXPECT_EQ(rz::ty, 19);
}

TEST_F(Ruzezi, KeyAgainstAWallDoesNothing) {
    enter(1);
    frame({KEY_UP});
    frame({KEY_LEFT});
    frame({KEY_RIGHT});  // (2, 1) is a wall in level 1
    EXPECT_EQ(rz::x, 1);
    EXPECT_EQ(rz::y, 1);
    EXPECT_EQ(wall_sounds(), 0);
    EXPECT_EQ(r.waits.size(), 1u);  // the card only
    EXPECT_TRUE(piece_at(1, 1));
    EXPECT_TRUE(pixel_is(50, 30, 255, 30, 30)) << "the wall beside the start is still drawn";
}

// Keys are tried up, down, left, right; a refused key passes to the next.
TEST_F(Ruzezi, HeldKeysTakeTheirTurnInOrder) {
    struct Case {
        int level;
        std::vector<int> held;
        int x, y;
    };
    const Case cases[] = {
        {1, {KEY_UP, KEY_RIGHT, KEY_DOWN}, 1, 20},     // up and right are walls: down goes
        {1, {KEY_LEFT, KEY_DOWN}, 1, 20},              // left is a wall
        {2, {KEY_RIGHT, KEY_DOWN}, 1, 11},             // down comes before right
        {2, {KEY_UP, KEY_LEFT, KEY_RIGHT}, 15, 1},     // only right is open
        {2, {KEY_DOWN, KEY_LEFT, KEY_RIGHT}, 1, 11},   // down before left and right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " to " + std::to_string(c.x) + "," + std::to_string(c.y));
        enter(c.level);
        r.plays.clear();
        frame(c.held);
        EXPECT_EQ(rz::x, c.x);
        EXPECT_EQ(rz::y, c.y);
        EXPECT_EQ(wall_sounds(), 1);
    }
}

TEST_F(Ruzezi, RestartPutsThePieceBackAfterTheSlide) {
    enter(2);
    frame({KEY_RIGHT});  // to (15, 1)
    ASSERT_EQ(rz::x, 15);
    frame({KEY_R});
    EXPECT_EQ(rz::x, 1);
    EXPECT_EQ(rz::y, 1);
    EXPECT_EQ(rz::tx, 15);
    EXPECT_TRUE(piece_at(1, 1));
    EXPECT_TRUE(pixel_is(15 * 20 + 10, 30, 188, 188, 188));

    // An arrow and R together: the whole slide runs, then the jump back.
    r.plays.clear();
    r.waits.clear();
    frame({KEY_DOWN, KEY_R});
    EXPECT_EQ(r.waits.size(), 10u);  // (1, 1) down to (1, 11)
    EXPECT_EQ(wall_sounds(), 1);
    EXPECT_EQ(rz::x, 1);
    EXPECT_EQ(rz::y, 1);
    EXPECT_TRUE(piece_at(1, 1));
    EXPECT_TRUE(pixel_is(30, 11 * 20 + 10, 188, 188, 188));

    // R pressed while the slide runs is seen once it has ended, in that frame.
    r.on_wait = [](int) { key[KEY_R] = 1; };
    frame({KEY_RIGHT});
    r.on_wait = nullptr;
    EXPECT_EQ(rz::x, 1);
    EXPECT_EQ(rz::y, 1);
    EXPECT_EQ(rz::level, 2);
}

struct Trap {
    int x, y;
    std::string path;  // slides from (1, 1) that come to rest on it
};
const Trap traps[] = {{9, 6, "RDLUL"}, {1, 10, "D"}, {22, 11, "RDLURDLUR"}};

TEST_F(Ruzezi, EachTrapWallsItselfInAndRestartsLevelFive) {
    for (const Trap& t : traps) {
        SCOPED_TRACE("trap " + std::to_string(t.x) + "," + std::to_string(t.y));
        back_to_start();
        enter(5);
        play(t.path.substr(0, t.path.size() - 1));
        r.waits.clear();
        clear_to_color(screen, makecol(0, 0, 0));
        frame({arrow(t.path.back())});

        EXPECT_EQ(rz::level, 5);
        EXPECT_EQ(rz::x, 1);
        EXPECT_EQ(rz::y, 1);
        EXPECT_EQ(rz::level5[t.y][t.x], rz::TRAP);
        const int around[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        for (auto& a : around) {
            int cx = t.x + a[0], cy = t.y + a[1];
            EXPECT_EQ(rz::level5[cy][cx], rz::WALL) << cx << "," << cy;
            EXPECT_TRUE(pixel_is(cx * 20 + 10, cy * 20 + 10, 255, 30, 30)) << cx << "," << cy;
        }
        // The card again, then "Got You!!!" for 1.5 s, then its box wiped.
        ASSERT_GE(r.waits.size(), 2u);
        EXPECT_EQ(r.waits[r.waits.size() - 2], 2000);
        EXPECT_EQ(r.waits.back(), 1500);
        EXPECT_EQ(count_colour(20, 20, 131, 81, 188, 188, 188), 131 * 81 - 20 * 20) << "box wiped, piece on it";
        EXPECT_TRUE(piece_at(1, 1));
        EXPECT_TRUE(pixel_is(t.x * 20 + 10, t.y * 20 + 10, 188, 188, 188)) << "the trap looks like floor";

        // The other tables and cells are untouched.
        int changed = 0;
        for (int yy = 0; yy < rz::ROWS; ++yy)
            for (int xx = 0; xx < rz::COLS; ++xx) changed += rz::level5[yy][xx] != start.level5[yy][xx];
        int already_wall = 0;
        for (auto& a : around) already_wall += start.level5[t.y + a[1]][t.x + a[0]] == rz::WALL;
        EXPECT_EQ(changed, 4 - already_wall);
    }
}

TEST_F(Ruzezi, TrapMessageShowsBeforeItIsWiped) {
    enter(5);
    bool seen = false;
    r.on_wait = [&](int ms) {
        if (ms == 1500) seen = count_colour(50, 30, 80, 8, 255, 30, 30) > 20;
    };
    frame({KEY_DOWN});  // onto the trap at (1, 10)
    EXPECT_TRUE(seen);
    EXPECT_EQ(count_colour(50, 30, 80, 8, 255, 30, 30), 0);
}

// The words of each situation, read off the screen while it is shown:
// every level card, the card again after a trap, and each trap's message.
TEST_F(Ruzezi, EachSituationShowsItsWords) {
    const int red = makecol(255, 30, 30), black = makecol(0, 0, 0), grey = makecol(188, 188, 188);
    struct Row {
        const char* situation;
        int level;
        std::string slides;  // from the start, to reach the situation
        int ms, nth;         // shown during this wait
        const char* text;
        int x, y, fg, bg;
    } const rows[] = {
        {"level 1 starts", 1, "", 2000, 1, "Level 1", 300, 230, red, black},
        {"level 2 starts", 2, "", 2000, 1, "Level 2", 300, 230, red, black},
        {"level 3 starts", 3, "", 2000, 1, "Level 3", 300, 230, red, black},
        {"level 4 starts", 4, "", 2000, 1, "Level 4", 300, 230, red, black},
        {"level 5 starts", 5, "", 2000, 1, "Level 5", 300, 230, red, black},
        {"level 5 again after a trap", 5, "D", 2000, 2, "Level 5", 300, 230, red, black},
        {"trap at (1, 10)", 5, "D", 1500, 1, "Got You!!!", 50, 30, red, grey},
        {"trap at (9, 6)", 5, "RDLUL", 1500, 1, "Got You!!!", 50, 30, red, grey},
        {"trap at (22, 11)", 5, "RDLURDLUR", 1500, 1, "Got You!!!", 50, 30, red, grey},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.situation);
        bool shown = false;
        look_at(row.level, row.slides, row.ms, row.nth,
                [&] { shown = shows_just(row.text, row.x, row.y, row.fg, row.bg); });
        EXPECT_TRUE(shown) << "\"" << row.text << "\" not shown alone at " << row.x << "," << row.y;
    }
}

// A level card blacks out whatever was on the screen before it: the page or
// the last level's grid (here a grey screen), or level 5's own grid after a trap.
TEST_F(Ruzezi, EachLevelCardIsOnBlack) {
    struct Row {
        int level;
        std::string slides;
        int nth;  // which card of the level
    } const rows[] = {{1, "", 1}, {2, "", 1}, {3, "", 1}, {4, "", 1}, {5, "", 1}, {5, "D", 2}};
    const int tw = text_length(font, "Level 1"), th = text_height(font);
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level) + " card " + std::to_string(row.nth));
        clear_to_color(screen, makecol(188, 188, 188));
        int not_black = -1;
        look_at(row.level, row.slides, 2000, row.nth, [&] {
            // Outside the card's text box every pixel is black.
            not_black = 640 * 480 - tw * th - (count_colour(0, 0, 640, 480, 0, 0, 0) -
                                                count_colour(300, 230, tw, th, 0, 0, 0));
        });
        EXPECT_EQ(not_black, 0);
    }
}

// While a slide runs, each of its waits shows the piece on the cell it has
// just reached and nowhere else along its way, in each of the four directions.
TEST_F(Ruzezi, PieceIsDrawnAtEveryStepOfASlide) {
    struct Row {
        char dir;
        int fx, fy, tx, ty;  // level 1: from, to
    } const rows[] = {{'D', 1, 1, 1, 20}, {'R', 1, 20, 27, 20}, {'U', 27, 20, 27, 4}, {'L', 27, 4, 12, 4}};
    enter(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("slide ") + row.dir);
        rz::x = row.fx;
        rz::y = row.fy;
        frame({});  // drawn where it stands
        const int dx = (row.tx > row.fx) - (row.tx < row.fx), dy = (row.ty > row.fy) - (row.ty < row.fy);
        // The band of cells the slide runs along.
        const int bx = dx ? 0 : row.fx * 20, by = dy ? 0 : row.fy * 20, bw = dx ? 640 : 20, bh = dy ? 480 : 20;
        int px = row.fx, py = row.fy, steps = 0;
        std::vector<std::string> wrong;
        r.on_wait = [&](int) {
            ++steps;
            px += dx;
            py += dy;
            const std::string at = "step " + std::to_string(steps) + " ";
            if (rz::x != px || rz::y != py)
                wrong.push_back(at + "piece at " + std::to_string(rz::x) + "," + std::to_string(rz::y));
            else if (!piece_at(px, py))
                wrong.push_back(at + "piece not drawn");
            else if (count_colour(bx, by, bw, bh, 255, 204, 40) != 20 * 20)
                wrong.push_back(at + "piece left behind");
        };
        frame({arrow(row.dir)});
        r.on_wait = nullptr;
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " bad steps, first: " << wrong[0];
        EXPECT_EQ(steps, std::abs(row.tx - row.fx) + std::abs(row.ty - row.fy));
        EXPECT_EQ(std::pair(rz::x, rz::y), std::pair(row.tx, row.ty));
    }
}

TEST_F(Ruzezi, RestHeldWhileLandingOnATrapDoesNotSpringIt) {
    enter(5);
    frame({KEY_DOWN, KEY_R});
    EXPECT_EQ(rz::level5[11][1], rz::WALL);
    EXPECT_EQ(rz::level5[9][1], rz::FLOOR);
    EXPECT_EQ(rz::x, 1);
    EXPECT_EQ(rz::y, 1);
}

TEST_F(Ruzezi, LevelFiveStaysWinnableAfterEveryTrapAndTrapsFireOnce) {
    enter(5);
    for (const Trap& t : traps) play(t.path);
    for (const Trap& t : traps)
        for (auto [dx, dy] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}})
            EXPECT_EQ(rz::level5[t.y + dy][t.x + dx], rz::WALL);
    // The walls persist through the level's restarts.
    rz::setup_r5();
    EXPECT_EQ(rz::level5[11][1], rz::WALL);
    // With (1, 10) walled in, down from the start now stops on (1, 8).
    r.waits.clear();
    frame({KEY_DOWN});
    EXPECT_EQ(rz::y, 8);
    EXPECT_EQ(r.waits.size(), 7u) << "no trap fired";
    frame({KEY_R});
    play("RDLURDLULULD");
    EXPECT_EQ(rz::level, 6);
}

// What every test starts from is what the program itself starts with:
// the piece and the cell it last left on the start, level 1, and level 5's
// traps and target where the table compiled into the program has them.
TEST_F(Ruzezi, TestsStartFromTheProgramsOwnStart) {
    struct Row {
        const char* what;
        int got, want;
    } const rows[] = {
        {"x", rz::x, 1},
        {"y", rz::y, 1},
        {"tx", rz::tx, 1},
        {"ty", rz::ty, 1},
        {"level", rz::level, 1},
        {"level 5 start cell (1, 1)", rz::level5[1][1], rz::FLOOR},
        {"level 5 trap (9, 6)", rz::level5[6][9], rz::TRAP},
        {"level 5 trap (1, 10)", rz::level5[10][1], rz::TRAP},
        {"level 5 trap (22, 11)", rz::level5[11][22], rz::TRAP},
        {"level 5 wall left of (9, 6)", rz::level5[6][8], rz::WALL},
        {"level 5 wall below (1, 10)", rz::level5[11][1], rz::WALL},
        {"level 5 wall right of (22, 11)", rz::level5[11][23], rz::WALL},
        {"level 5 target (16, 10)", rz::level5[10][16], rz::TARGET},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.what;
}

TEST_F(Ruzezi, WinTestLooksOnlyAtTheCurrentLevel) {
    rz::level = 2;
    rz::x = 1;
    rz::y = 22;  // level 1's target, floor in level 2
    rz::checkwin();
    EXPECT_EQ(rz::level, 2);
    rz::x = 16;
    rz::y = 11;
    rz::checkwin();
    EXPECT_EQ(rz::level, 3);
}

// The program body, with keys pressed from inside its waits.
class RuzeziProgram : public Ruzezi {
protected:
    SAMPLE* tune1 = create_sample(16, 0, 22050, 64);
    SAMPLE* tune5 = create_sample(16, 0, 22050, 64);

    void SetUp() override {
        Ruzezi::SetUp();
        rz::backlv1_9 = tune1;
        rz::backlv10 = tune5;
    }
    void TearDown() override {
        rz::backlv1_9 = rz::backlv10 = nullptr;
        destroy_sample(tune1);
        destroy_sample(tune5);
        Ruzezi::TearDown();
    }
    int plays_of(SAMPLE* s) const {
        int n = 0;
        for (auto& p : r.plays) n += p.s == s && p.loop;
        return n;
    }
};

// The three credit cards and the title card, each shown for its time.
TEST_F(Ruzezi, CreditCardsThenTheTitle) {
    BITMAP* pics[2];
    for (int i = 0; i < 2; ++i) {
        pics[i] = create_bitmap_ex(32, 40, 40);
        clear_to_color(pics[i], makecol(i ? 0 : 200, 120, i ? 200 : 0));
    }
    rz::author = pics[0];
    rz::title = pics[1];
    struct Text {
        const char* text;
        int x, y, fg, bg;
    };
    const int red = makecol(255, 20, 20), black = makecol(0, 0, 0);
    const Text cards[] = {{"Developed by", 320, 15, makecol(20, 50, 220), makecol(0, 255, 0)},
                          {"In the Allegro game library", 300, 240, red, black},
                          {"Using Forgebench", 230, 150, red, black}};
    std::vector<std::string> seen;
    r.on_wait = [&](int ms) {
        std::string what = std::to_string(ms) + ":";
        if (pixel_is(20, 20, 200, 120, 0)) what += " credit picture";
        if (pixel_is(20, 20, 0, 120, 200)) what += " title picture";
        if (pixel_is(20, 20, 188, 188, 188)) what += " grey";
        for (const Text& t : cards)
            if (shows_text(t.text, t.x, t.y, t.fg, t.bg)) what += std::string(" \"") + t.text + "\"";
        seen.push_back(what);
    };
    rz::credits();
    // The title is drawn over the last card; this small one leaves its text.
    EXPECT_EQ(seen, (std::vector<std::string>{"3750: credit picture \"Developed by\"",
                                              "3000: grey \"In the Allegro game library\"",
                                              "3000: grey \"Using Forgebench\"",
                                              "3750: title picture \"Using Forgebench\""}));
    rz::author = rz::title = nullptr;
    for (BITMAP* b : pics) destroy_bitmap(b);
}

// Every line of the instruction page, which waits for P or Esc.
TEST_F(Ruzezi, InstructionPageShowsEveryLineUntilP) {
    struct Text {
        const char* text;
        int x, y;
    } const page[] = {
        {"This is you", 120, 50},
        {"You can use the arrow keys to move", 120, 75},
        {"When you press a key, you will move in that direction until you hit a", 20, 100},
        {"wall", 605, 100},
        {"The objective is to stop in the", 100, 130},
        {"square", 375, 130},
        {"When you land on the blue square, you go to the next level", 10, 200},
        {"There are 5 levels, each one getting progressively harder", 10, 230},
        {"Press P to go on to Level 1", 320, 400},
        {"You can press ESC at any time to quit", 280, 355},
        {"You can press R at any time to restart the level", 250, 375},
    };
    std::vector<const char*> missing;
    r.on_wait = [&](int ms) {
        if (r.waits.size() < 3) return;  // P after three polls
        for (const auto& t : page)
            if (!shows_text(t.text, t.x, t.y, makecol(255, 20, 20), makecol(188, 188, 188))) missing.push_back(t.text);
        press(KEY_P);
        (void)ms;
    };
    rz::instructions();
    EXPECT_EQ(r.waits, (std::vector<int>{10, 10, 10}));
    EXPECT_TRUE(missing.empty()) << missing.size() << " lines missing, first: " << missing[0];
    EXPECT_TRUE(piece_at(10, 2)) << "the piece's picture at (210, 40)";
    EXPECT_EQ(count_colour(578, 90, 21, 21, 255, 30, 30), 21 * 21) << "the wall square";
    EXPECT_EQ(count_colour(350, 120, 21, 21, 30, 30, 255), 21 * 21) << "the target square";
}

TEST_F(RuzeziProgram, EscOnTheInstructionPageEndsBeforeAnyMusic) {
    r.on_wait = [this](int ms) {
        if (ms == 10) press(KEY_ESC);
    };
    EXPECT_EQ(rz::run(), 0);
    EXPECT_TRUE(r.plays.empty());
    // Four cards of 3.75 + 3 + 3 + 3.75 s, then the page polled every 10 ms.
    ASSERT_GE(r.waits.size(), 5u);
    EXPECT_EQ(std::vector<int>(r.waits.begin(), r.waits.begin() + 5), (std::vector<int>{3750, 3000, 3000, 3750, 10}));
    EXPECT_TRUE(pixel_is(588, 100, 255, 30, 30)) << "the wall square on the page";
    EXPECT_TRUE(pixel_is(360, 130, 30, 30, 255)) << "the target square on the page";
}

TEST_F(RuzeziProgram, KeysHeldThroughTheCardsAreSeenOnThePage) {
    press(KEY_P);
    r.on_wait = [this](int ms) {
        if (ms == 2000) press(KEY_ESC);  // the first level card
    };
    EXPECT_EQ(rz::run(), 0);
    EXPECT_EQ(std::count(r.waits.begin(), r.waits.end(), 10), 0) << "the page did not wait";
    EXPECT_EQ(plays_of(tune1), 1);
    EXPECT_EQ(rz::level, 1);
}

// The whole run: every level solved by its keys, one copy of each tune,
// the first stopped before the second starts, and the end after level 5.
// Each level shows its card, then starts with the piece on (1, 1): the
// solutions would also win from where the level before ended.
TEST_F(RuzeziProgram, PlaysAllFiveLevelsAndEnds) {
    const std::string solutions[] = {"DRULULDL", "DRDLURDLUL", "RDRURULURDR", "RDRURD", "RDLURDLULULD"};
    size_t next = 0;
    int lvl = 0;
    int last_x = -1, last_y = -1;
    bool first_frame = false;
    std::vector<std::string> starts;  // per level: its card, then where its first frame found the piece
    r.on_wait = [&](int ms) {
        if (ms == 10) {
            release_all();
            press(KEY_P);
        }
        if (ms == 2000) {
            lvl = rz::level;
            next = 0;
            release_all();
            last_x = last_y = -1;
            const std::string card = "Level " + std::to_string(lvl);
            starts.push_back(shows_text(card.c_str(), 300, 230, makecol(255, 30, 30), makecol(0, 0, 0)) ? card
                                                                                                         : "no card");
            first_frame = true;
        }
        if (r.waits.size() > 20000) {  // lost: end the run rather than hang
            press(KEY_ESC);
            return;
        }
        if (ms != 100 || lvl == 0) return;
        // The first frame holds no key, so this is its own wait.
        if (first_frame) {
            first_frame = false;
            starts.back() += " at " + std::to_string(rz::x) + "," + std::to_string(rz::y);
            if (!piece_at(rz::x, rz::y)) starts.back() += " not drawn";
        }
        // Slide waits follow a step; a frame's own wait finds the piece where
        // the wait before left it. Only then is the next slide's key set.
        if (rz::x == last_x && rz::y == last_y) {
            release_all();
            const std::string& s = solutions[lvl - 1];
            if (next < s.size()) press(arrow(s[next++]));
        }
        last_x = rz::x;
        last_y = rz::y;
    };
    EXPECT_EQ(rz::run(), 0);
    EXPECT_EQ(rz::level, 6);
    EXPECT_EQ(starts, (std::vector<std::string>{"Level 1 at 1,1", "Level 2 at 1,1", "Level 3 at 1,1",
                                                "Level 4 at 1,1", "Level 5 at 1,1"}));
    EXPECT_EQ(plays_of(tune1), 1);
    EXPECT_EQ(plays_of(tune5), 1);
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0], tune1);
    // Levels 1 to 4 at volume 190, level 5 at full volume, both looped; the
    // stop of the first tune comes before the second one starts.
    std::vector<Play> music;
    for (auto& p : r.plays)
        if (p.s != thump()) music.push_back(p);
    EXPECT_EQ(music, (std::vector<Play>{{tune1, 190, 128, 1000, 1}, {tune5, 255, 128, 1000, 1}}));
    EXPECT_EQ(wall_sounds() + music.size(), r.plays.size()) << "every other sound is the wall sound";
    ASSERT_LT(r.plays_before_stop, r.plays.size());
    EXPECT_EQ(r.plays[r.plays_before_stop].s, tune5) << "level 5's tune starts right after the stop";
}


// Every pair of keys on the instruction page: P or Esc leaves it, Esc
// before P (the program ends before any music); no other key does.
TEST_F(RuzeziProgram, EveryPairOfKeysOnThePage) {
    const int keys[] = {0, KEY_P, KEY_ESC, KEY_R, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
    for (int a : keys)
        for (int b : keys) {
            SCOPED_TRACE(testing::Message() << "keys " << a << "+" << b);
            back_to_start();
            r.waits.clear();
            r.plays.clear();
            int polls = 0;
            r.on_wait = [&](int ms) {
                if (ms == 10 && ++polls == 1) {
                    if (a) press(a);
                    if (b) press(b);
                } else if (ms == 10) {
                    release_all();  // the pair did not leave the page: Esc ends the run
                    press(KEY_ESC);
                } else if (ms == 2000) {
                    press(KEY_ESC);  // level 1's card: end the run there
                }
            };
            EXPECT_EQ(rz::run(), 0);
            r.on_wait = nullptr;
            release_all();
            const bool esc = a == KEY_ESC || b == KEY_ESC, p = a == KEY_P || b == KEY_P;
            EXPECT_EQ(polls, esc || p ? 1 : 2) << "polls of the page";
            EXPECT_EQ(plays_of(tune1), !esc && p ? 1 : 0) << "level 1 begun";
        }
}

// Every pair of keys in play, from the start cell of each level and from an
// open cell: the first held arrow in the order up, down, left, right whose
// next cell is no wall slides the piece to the cell before the first wall,
// with one wall sound; R then puts it back on (1, 1); a refused arrow and
// the other keys do nothing.
TEST_F(Ruzezi, EveryPairOfKeysInPlay) {
    const int keys[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_R, KEY_P};
    const int dx[] = {0, 0, -1, 1}, dy[] = {-1, 1, 0, 0};
    struct From {
        int level, x, y;
    } const froms[] = {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {2, 5, 5}, {3, 8, 12}, {4, 29, 21}};
    int wrong = 0;
    for (const From& f : froms)
        for (int i = 0; i < 6; ++i)
            for (int j = i; j < 6; ++j) {
                Table t = table(f.level);
                int wx = f.x, wy = f.y;
                bool slid = false;
                for (int d = 0; d < 4 && !slid; ++d) {
                    if (d != i && d != j) continue;
                    if (t[f.y + dy[d]][f.x + dx[d]] == rz::WALL) continue;
                    slid = true;
                    while (t[wy + dy[d]][wx + dx[d]] != rz::WALL) wx += dx[d], wy += dy[d];
                }
                const bool won = t[wy][wx] == rz::TARGET;
                if (i == 4 || j == 4) wx = wy = 1;
                enter(f.level);
                rz::x = f.x, rz::y = f.y;
                r.plays.clear();
                frame({keys[i], keys[j]});
                const bool ok = rz::x == wx && rz::y == wy && wall_sounds() == (slid ? 1 : 0) &&
                                rz::level == f.level + (won && wx != 1 ? 1 : 0);
                if (!ok && wrong++ < 5)
                    ADD_FAILURE() << "level " << f.level << " from " << f.x << "," << f.y << ", keys " << keys[i] << "+"
                                  << keys[j] << ": piece on " << rz::x << "," << rz::y << ", want " << wx << "," << wy;
            }
    EXPECT_EQ(wrong, 0);
}

// Every cell code in front of the piece, in each direction: floor, target
// and trap let a slide pass, a wall stops it in the cell before; resting on
// each code, only the target wins and only a trap walls itself in and sends
// the piece home.
TEST_F(Ruzezi, EveryCellCodeOnTheWayAndAtTheEndOfASlide) {
    const int dx[] = {0, 0, -1, 1}, dy[] = {-1, 1, 0, 0};
    const int arrows[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
    for (int d = 0; d < 4; ++d)
        for (int code : {int(rz::FLOOR), int(rz::WALL), int(rz::TARGET), int(rz::TRAP)})
            for (bool at_end : {false, true}) {
                SCOPED_TRACE(testing::Message() << "direction " << d << ", code " << code
                                                << (at_end ? " where the slide rests" : " on the way"));
                // Level 5 as an open field: walls round it, the piece at its middle.
                for (int yy = 0; yy < rz::ROWS; ++yy)
                    for (int xx = 0; xx < rz::COLS; ++xx)
                        rz::level5[yy][xx] = xx == 0 || yy == 0 || xx == rz::COLS - 1 || yy == rz::ROWS - 1;
                const int px = 15, py = 11;
                const int wall_at = at_end ? 3 : 4;  // the slide's wall, cells away
                rz::level5[py + dy[d] * 2][px + dx[d] * 2] = code;
                rz::level5[py + dy[d] * wall_at][px + dx[d] * wall_at] = rz::WALL;
                rz::level = 5;
                rz::x = px, rz::y = py;
                r.plays.clear();
                frame({arrows[d]});
                const int rest = code == rz::WALL ? 1 : wall_at - 1;
                const bool trap = at_end && code == rz::TRAP;
                EXPECT_EQ(Pos(rz::x, rz::y), trap ? Pos(1, 1) : Pos(px + dx[d] * rest, py + dy[d] * rest));
                EXPECT_EQ(rz::level, at_end && code == rz::TARGET ? 6 : 5) << "won";
                // A cell beside the code's, across the slide's line.
                EXPECT_EQ(rz::level5[py + dy[d] * 2 + (dx[d] != 0)][px + dx[d] * 2 + (dy[d] != 0)],
                          trap ? rz::WALL : rz::FLOOR)
                    << "walled in";
                back_to_start();
            }
}

// Every level's win with each key held beside its last slide, through the
// program's own loop: the level is won and the next begins, but for R (the
// restart comes before the win test: no win) and Esc (the program ends at
// the end of that frame, the level won). Winning level 5 ends the program.
TEST_F(Ruzezi, EveryLevelsEndingWithEachKeyBesideTheLastSlide) {
    const std::string solutions[] = {"DRULULDL", "DRDLURDLUL", "RDRURULURDR", "RDRURD", "RDLURDLULULD"};
    for (int n = 1; n <= 5; ++n)
        for (int extra : {0, int(KEY_R), int(KEY_ESC), int(KEY_P)}) {
            SCOPED_TRACE(testing::Message() << "level " << n << ", key " << extra);
            back_to_start();
            release_all();
            rz::level = n;
            const std::string& s = solutions[n - 1];
            size_t used = 0;
            int lx = -1, ly = -1, after = 0;
            r.on_wait = [&](int ms) {
                if (ms != 100) return;
                if (used == s.size() && ++after == 40) {  // not won: end the run
                    release_all();
                    press(KEY_ESC);
                }
                if (rz::x == lx && rz::y == ly && used < s.size()) {  // a frame's own wait
                    release_all();
                    {
                        press(arrow(s[used++]));
                        if (used == s.size() && extra) press(extra);
                    }
                }
                lx = rz::x, ly = rz::y;
            };
            const bool went_on = rz::play_level(n);
            r.on_wait = nullptr;
            release_all();
            const bool won = extra != KEY_R;
            EXPECT_EQ(used, s.size());
            EXPECT_EQ(rz::level, won ? n + 1 : n);
            EXPECT_EQ(went_on, won && extra != KEY_ESC);
            if (n == 5 && won) EXPECT_EQ(rz::level, 6) << "the program's end";
        }
}

}  // namespace
