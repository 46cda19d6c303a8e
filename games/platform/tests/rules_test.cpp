// Tobbin's rules over their whole domains, without a display: every map cell,
// every cell code under each rule that reads one, both sides of every move,
// every key pair, every box the mouse clicks, every end screen and the key
// that leaves it; the camera and the two files.
#include <allegro.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <array>
#include <cstring>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "allegro_headless.h"
#include "tobbinlib.h"
#include "world1.h"
#include "world2.h"
#include "world3.h"
#include "world4.h"
#include "tobbin_fixture.h"
#include "stderr_pipe.h"

namespace fs = std::filesystem;
using namespace tobbin;

namespace {

using tobbin_test::StderrPipe;
using tobbin_test::TestWorld;

// Puts every global these rules read back to one known start, so no case inherits the last one's
// state: a default hero and fireball, each bot cleared and then setup_bots, no bots counted, world
// 1 on menu 1 and no current world. It leaves the keyboard, the worlds' state counters and the
// stored save values alone, so tests that need those cleared do it themselves.
void reset_state() {
    p = player{};
    bul = projectile{};
    // Each bot is overwritten through its pointer in bots before setup_bots runs, so setup_bots
    // works on cleared bots and not on ones moved or killed by an earlier case.
    for (bot* b : bots) *b = bot{};
    setup_bots();
    botc = 0;
    mute = -1;  // no sound device here
    world = 1;
    menu = 1;
    // No world is current after a reset; the bot respawn test sets current itself, because
    // check_respawn's column limit depends on which world it is in.
    current = nullptr;
}

// A bitmap of one colour, standing in for a tile picture.
BITMAP* solid(int w, int h, int r, int g, int b) {
    // create_bitmap and makecol need the graphics mode that AllegroHeadless::SetUp brings up, so
    // solid is only called inside a fixture. The whole bitmap is one colour, so a test can tell
    // where it was drawn by reading back any pixel of that colour.
    BITMAP* bmp = create_bitmap(w, h);
    clear_to_color(bmp, makecol(r, g, b));
    return bmp;
}

// The fixture every rules test starts from: headless Allegro first, then reset_state over the
// game's globals. On the way down the game's media is freed while Allegro is still up, and only
// then does the base fixture shut it down.
class Tobbin : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        // Runs after the base set-up, so each test begins from the same globals however the test
        // before it left them.
        reset_state();
    }
    void TearDown() override {
        // free_media runs before the base TearDown, so the bitmaps that tests hand to the game's
        // globals are released while Allegro still exists.
        free_media();
        AllegroHeadless::TearDown();
    }
};

// ---- maps ----

struct MapFacts {
    // The world these facts describe, held by reference to what the world's def function returns.
    const world_def& def;
    std::array<int, 10> counts;  // codes 0..9; code 0 left unchecked
    // Map size in cells and the hero's start cell, taken from the drawn maps and kept apart from
    // the def so the test can check the def against them.
    int cols, rows, start_x, start_y;
    // Checkpoint cells in scan order: column by column from the left, each column top down. The
    // respawn tests depend on this order, because the first entry inside the search window is the
    // one the hero goes back to.
    std::vector<std::pair<int, int>> checkpoints;
    // The top-left cell of the finish, the only cell holding code 5; the finish block is this cell
    // and five cells of code 8 to its right and below.
    std::pair<int, int> finish;
};

// One entry per world, in order 1 to 4, so facts[i] describes world i+1. The checkpoint code
// differs between worlds: world 1 lists 9 checkpoints and 9 cells of code 4, while worlds 2 to 4
// list as many checkpoints as cells of code 6 (12, 12 and 8). In world 1, code 6 instead fills the
// bottom grass rows, 161 cells.
std::vector<MapFacts> map_facts() {
    return {
        {world1_def(), {0, 542, 72, 54, 9, 1, 161, 0, 5, 5}, 80, 24, 1, 16,
         {{20, 17}, {21, 8}, {27, 16}, {36, 17}, {41, 8}, {43, 12}, {52, 8}, {54, 11}, {61, 16}}, {70, 13}},
        {world2_def(), {0, 973, 0, 82, 332, 1, 12, 121, 5, 16}, 126, 37, 6, 23,
         {{20, 27}, {27, 26}, {39, 20}, {49, 22}, {58, 18}, {67, 13}, {74, 9}, {79, 14}, {80, 26},
          {93, 18}, {103, 21}, {112, 20}}, {116, 22}},
        {world3_def(), {0, 414, 0, 155, 608, 1, 12, 157, 5, 0}, 160, 37, 8, 20,
         {{20, 19}, {33, 17}, {41, 14}, {47, 23}, {59, 19}, {75, 19}, {84, 12}, {92, 8}, {100, 28},
          {111, 26}, {125, 26}, {137, 19}}, {152, 25}},
        {world4_def(), {0, 53, 0, 159, 320, 1, 8, 84, 5, 0}, 80, 41, 22, 18,
         {{37, 17}, {42, 16}, {42, 31}, {49, 28}, {50, 13}, {58, 8}, {59, 28}, {69, 27}}, {24, 24}},
    };
}

// Scans each cell once and checks the range of its code, the count of each code, that each
// checkpoint stands on brick, that one code-5 cell sits at the recorded finish with its block of
// 8s, and that the start cell has brick beneath it.
TEST_F(Tobbin, MapsHoldTheCountsCheckpointsAndFinishOfTheirDrawings) {
    for (const auto& m : map_facts()) {
        const world_def& d = m.def;
        SCOPED_TRACE("world " + std::to_string(d.number));
        ASSERT_EQ(d.w, m.cols);
        ASSERT_EQ(d.h, m.rows);
        std::array<int, 10> counts{};
        std::vector<std::pair<int, int>> cps;
        int fives = 0;
        // The scan order matters only for cps: going column by column builds the list in the same
        // order as MapFacts::checkpoints, so the lists compare equal element by element.
        for (int x = 0; x < d.w; ++x)  // column by column, as the checkpoint list goes
            for (int y = 0; y < d.h; ++y) {
                int c = cell(d, x, y);
                // A code outside 0..9 would index past counts, so the range is asserted before
                // counting and the scan stops at once.
                ASSERT_GE(c, 0);
                ASSERT_LE(c, 9);
                ++counts[c];
                // The checkpoint code is read from the world, not fixed: it is 4 in world 1 and 6
                // in the others.
                if (c == d.checkpoint) {
                    cps.push_back({x, y});
                    // Brick (code 1) under a checkpoint means the hero put back there stands
                    // instead of falling, since gravity lets him drop through every other code.
                    EXPECT_EQ(cell(d, x, y + 1), 1) << "checkpoint without a brick below at " << x << "," << y;
                }
                if (c == 5) {
                    ++fives;
                    // A second code-5 cell fails here at its own position, as well as in the count
                    // of fives after the scan.
                    EXPECT_EQ(std::make_pair(x, y), m.finish);
                }
            }
        // Code 0 is skipped, and sky is whatever is left over. World 1 has 80 x 24 = 1920 cells;
        // codes 1 to 9 add up to 542+72+54+9+1+161+0+5+5 = 849, which leaves 1071 cells of sky.
        for (int c = 1; c <= 9; ++c) EXPECT_EQ(counts[c], m.counts[c]) << "code " << c;
        EXPECT_EQ(fives, 1);
        EXPECT_EQ(cps, m.checkpoints);
        auto [fx, fy] = m.finish;
        // The finish block is three columns wide and two rows high: code 5 at its corner, 8 in the
        // two cells to its right and in all three cells below. For world 1, the 8s are at (71,13),
        // (72,13) and (70..72,14).
        for (auto [dx, dy] : {std::pair{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}})
            EXPECT_EQ(cell(d, fx + dx, fy + dy), 8);
        EXPECT_EQ(cell(d, m.start_x, m.start_y + 1), 1) << "start cell without a brick below";
        EXPECT_EQ(d.start_x, m.start_x);
        EXPECT_EQ(d.start_y, m.start_y);
    }
}

// cell() reads a map as one flat array of w*h codes at y*w+x. An x past a row's end lands in the
// next row, a negative x lands in the row before, and only indexes outside the whole array read
// sky. In world 1, (-1,10) is index 799, which is (79,9), a wall; (80,9) is index 800, which is
// (0,10), also a wall.
TEST_F(Tobbin, CellsOutsideTheMapReadTheNeighbouringRowOrSky) {
    const world_def& d1 = world1_def();
    EXPECT_EQ(cell(d1, -1, 10), cell(d1, 79, 9));
    EXPECT_EQ(cell(d1, -1, 10), 1);
    EXPECT_EQ(cell(d1, 80, 9), cell(d1, 0, 10));
    EXPECT_EQ(cell(d1, 80, 9), 1);
    for (const auto& m : map_facts()) {
        const world_def& d = m.def;
        // (0,-1) and (-1,0) give the negative indexes -80 and -1 in world 1, before the array's
        // start, so both read 0 whatever the first cells hold.
        EXPECT_EQ(cell(d, 0, -1), 0);
        EXPECT_EQ(cell(d, -1, 0), 0);
        EXPECT_EQ(cell(d, 5, -3), 0);
        EXPECT_EQ(cell(d, d.w, d.h - 1), 0);  // one past the last cell
        EXPECT_EQ(cell(d, 3, d.h + 10), 0);
        // Coordinates this large overflow a plain int y*w+x; the expected 0 requires cell not to
        // wrap them back into the array.
        EXPECT_EQ(cell(d, 1000000, 1000000), 0);
        EXPECT_EQ(cell(d, -2000000000, -2000000000), 0);
    }
}

// ---- the hero ----

// One frame of play without drawing, in the order of the world loop.
void frame(const world_def& d) {
    // The hero moves before the bots, and gravity comes after both. The jump steps only while the
    // hero is rising, and the fireball moves only while it is in flight. The kill check comes
    // last, so it sees each thing's final cell for the frame.
    move_hero(d);
    for (bot* b : bots) b->move(d);
    gravity(d);
    if (p.jump == 1) jump_step(d);
    if (bul.shot == 1) bul.update(d);
    check_kill();
}

TEST_F(Tobbin, HeroWalksTurnsAndStopsAtBricks) {
    // Row 4 is the floor; the single brick at (3,2) is what stops the hero in the two brick cases.
    TestWorld tw({
        "..........",
        "..........",
        "...#......",
        "..........",
        "##########",
    });
    // keys are all held during one move_hero call; want_x and want_dir are the hero's column and
    // facing after it. Facing 1 is left and 2 is right.
    struct Case {
        const char* what;
        int x, dir;
        std::vector<int> keys;
        int want_x, want_dir;
    } cases[] = {
        {"right walks right", 5, 2, {KEY_RIGHT}, 6, 2},
        {"left walks left", 5, 1, {KEY_LEFT}, 4, 1},
        {"both keys walk right", 5, 2, {KEY_LEFT, KEY_RIGHT}, 6, 2},
        {"right while facing left only turns", 5, 1, {KEY_RIGHT}, 5, 2},
        {"left while facing right only turns", 5, 2, {KEY_LEFT}, 5, 1},
        {"a brick to the right stops him", 2, 2, {KEY_RIGHT}, 2, 2},
        {"a brick to the left stops him", 4, 1, {KEY_LEFT}, 4, 1},
        {"no key, no move", 5, 2, {}, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        // reset_state does not touch the keyboard, so keys pressed by the previous case are
        // released here.
        release_all();
        p.x = c.x;
        p.y = 2;
        p.dir = c.dir;
        for (int k : c.keys) press(k);
        move_hero(tw.def);
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.dir, c.want_dir);
        EXPECT_EQ(p.y, 2);
        // draw is 1 whenever a walking key was held, even if he only turned or a brick stopped
        // him, and 0 with no key.
        EXPECT_EQ(p.draw, c.keys.empty() ? 0 : 1);
    }
}

TEST_F(Tobbin, JumpsRiseThreeHoldFallAndBumpUnderBricks) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        // Traced for open sky: the hero takes off from row 5 and rises three rows (4, 3, 2), holds
        // row 2 for one frame, falls back through 3 and 4, and lands on row 5 above the floor.
        // With a brick at row 3, he rises only to 4, is held there by the bump, and falls back.
        // With a brick right above him at row 4, he never leaves row 5.
        std::vector<int> rows_by_frame;  // the hero's row after each frame
    } cases[] = {
        {"open sky",
         {"...", "...", "...", "...", "...", "...", "###"},
         {4, 3, 2, 2, 3, 4, 5, 5}},
        {"brick two rows above the take-off row",
         {"...", "...", "...", ".#.", "...", "...", "###"},
         {4, 4, 5, 5}},
        {"brick right above: no jump",
         {"...", "...", "...", "...", ".#.", "...", "###"},
         {5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        // The world is rebuilt per case because each case draws its own rows.
        TestWorld tw(c.rows);
        p.x = 1;
        p.y = 5;
        p.dir = 2;
        press(KEY_SPACE);
        std::vector<int> got;
        for (size_t f = 0; f < c.rows_by_frame.size(); ++f) {
            frame(tw.def);
            release(KEY_SPACE);  // one press only
            got.push_back(p.y);
        }
        EXPECT_EQ(got, c.rows_by_frame);
        // Every case ends with the jump flag cleared, including the case whose jump never started.
        EXPECT_EQ(p.jump, 0);
    }
}

// Space is never released: the hero lands on row 5 in the seventh frame, and the eighth frame
// starts a second jump, taking him back up to row 4.
TEST_F(Tobbin, HeldSpaceJumpsAgainOnLanding) {
    TestWorld tw({"...", "...", "...", "...", "...", "...", "###"});
    p.x = 1;
    p.y = 5;
    p.dir = 2;
    press(KEY_SPACE);
    std::vector<int> got;
    for (int f = 0; f < 8; ++f) {
        frame(tw.def);
        got.push_back(p.y);
    }
    EXPECT_EQ(got, (std::vector<int>{4, 3, 2, 2, 3, 4, 5, 4}));
}

TEST_F(Tobbin, DeathOnSpikesOrBotsOrBelowTheMapAndWinOnTheFinish) {
    // Row 1 holds a spike at column 1, and the finish's 5 and an 8 at columns 3 and 4. Row 2 has a
    // gap at column 1, so the hero can stand in the last row there. tw.state becomes 1 on a loss
    // and 3 on a win.
    TestWorld tw({
        "......",
        ".3.58.",
        "#.####",
    });
    struct Case {
        const char* what;
        int x, y;
        bool bot_here;
        int want;
    } cases[] = {
        {"spike", 1, 1, false, 1},
        {"bot on his cell", 2, 1, true, 1},
        {"finish corner", 3, 1, false, 3},
        {"finish area", 4, 1, false, 3},
        {"finish with a bot arriving: won", 4, 1, true, 3},
        {"plain sky", 0, 1, false, 0},
        {"in the last row", 1, 2, false, 0},
        {"just below the last row", 1, 3, false, 1},
        {"far below, beside the map", 9, 50, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        tw.state = 0;
        p.x = c.x;
        p.y = c.y;
        // With a bot wanted, g2 alone is put on the hero's cell. Without one, every bot is marked
        // dead, so a bot left at its reset place cannot cause a death.
        if (c.bot_here) {
            g2.x = c.x;
            g2.y = c.y;
        } else {
            for (bot* b : bots) b->dead = 1;
        }
        // Lose is checked before win: in the case with a bot on the finish, check_lose sets 1 and
        // check_win then sets 3, so the win is what is left.
        check_lose(tw.def);
        check_win(tw.def);
        EXPECT_EQ(tw.state, c.want);
    }
}

TEST_F(Tobbin, RespawnTakesTheLeftmostCheckpointBehindOrTheStart) {
    // Each case builds an 11-wide world with the floor in row 2 or 3. The expected start is (1,1),
    // the TestWorld's start cell by these expectations. Traced for the first case: checkpoints at
    // (2,1) and (7,1), hero dead at (9,1); (2,1) comes first in column order, so he goes back
    // there, not to the nearer one.
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int x, y;
        int want_x, want_y;
    } cases[] = {
        {"leftmost of two, not the nearer",
         {"...........", "..6....6...", "###########", "...........", "..........."}, 9, 1, 2, 1},
        {"higher row first within a column",
         {"..6........", "..#........", "..6........", "###########", "..........."}, 9, 2, 2, 0},
        {"dying on his own checkpoint: start cell",
         {"...........", "........6..", "###########", "...........", "..........."}, 8, 1, 1, 1},
        {"another checkpoint further left wins over his own",
         {"...........", "....6...6..", "###########", "...........", "..........."}, 8, 1, 4, 1},
        {"nothing behind: start cell",
         {"...........", "..........6", "###########", "...........", "..........."}, 5, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        TestWorld tw(c.rows);
        p.x = c.x;
        p.y = c.y;
        p.dir = 1;
        p.dead = 1;
        p.jump = 1;
        p.score = 9000;
        p.tscore = 1200;
        // The hero is made dead, mid-jump and with a score above tscore, so that respawn has
        // something to undo in every field it resets.
        p.respawn(tw.def);
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.y, c.want_y);
        EXPECT_EQ(p.dir, 1);
        EXPECT_EQ(p.dead, 0);
        EXPECT_EQ(p.jump, 0);
        // The score falls back to tscore, 9000 to 1200; facing is kept as it was.
        EXPECT_EQ(p.score, 1200);
    }
}

TEST_F(Tobbin, RespawnInTheRealWorlds) {
    // World 1, dead at (30, 16): (20,17) lies below his row, so (21,8) comes first.
    p.x = 30;
    p.y = 16;
    p.w1_resp();
    EXPECT_EQ(p.x, 21);
    EXPECT_EQ(p.y, 8);
    // World 3 searches 9 columns back: from (42, 20) it finds (33, 17), not (20, 19).
    p.x = 42;
    p.y = 20;
    p.w3_resp();
    EXPECT_EQ(p.x, 33);
    EXPECT_EQ(p.y, 17);
}

// Every world, every cell the hero may die on: back to the first checkpoint
// of his world's code in the columns behind him (its own width) and the 20
// rows above, or to his world's start cell when there is none but his own.
TEST_F(Tobbin, EveryWorldRespawnsAtTheFirstCheckpointBehindOrItsStart) {
    // Pointers to each world's own respawn member, and the width of its search window behind the
    // hero: 10 columns for worlds 1 and 2, and 9 for worlds 3 and 4.
    void (player::*const resp[4])() = {&player::w1_resp, &player::w2_resp, &player::w3_resp, &player::w4_resp};
    const int back[4] = {10, 10, 9, 9};
    const auto facts = map_facts();
    for (int i = 0; i < 4; ++i) {
        const MapFacts& m = facts[i];
        SCOPED_TRACE("world " + std::to_string(i + 1));
        int wrong = 0;
        for (int hx = 0; hx < m.cols; ++hx)
            for (int hy = 0; hy < m.rows; ++hy) {
                // The list runs column by column, each column top down: the search order.
                std::pair<int, int> want{m.start_x, m.start_y};
                // The expected answer is rebuilt from MapFacts: the first listed checkpoint inside
                // the window. The hero's own cell is the last candidate in list order, because any
                // later entry lies lower in his column or further right, both outside the window.
                // So when his own cell is met first, nothing else qualifies and the start cell is
                // expected.
                for (auto [cx, cy] : m.checkpoints)
                    if (cx >= hx - back[i] && cx <= hx && cy >= hy - 20 && cy <= hy) {
                        if (cx != hx || cy != hy) want = {cx, cy};
                        break;
                    }
                reset_state();
                p.x = hx;
                p.y = hy;
                p.dir = 1;
                p.dead = 1;
                (p.*resp[i])();
                // Only the first five mismatches per world are printed, but wrong counts every
                // one, and the check after the scan fails on any.
                if (std::make_pair(p.x, p.y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "dead at " << hx << "," << hy << ": back at " << p.x << "," << p.y << ", not "
                                  << want.first << "," << want.second;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Every world, every cell, through the world's own routines and its own
// table: a brick beside the hero stops his step either way, a spike kills,
// the six cells of the finish win with the world's own code.
TEST_F(Tobbin, EveryWorldsBricksStopSpikesKillAndFinishWins) {
    // Each world's raw map and its own per-world routines, tested without a world_def. won is the
    // state that world's win sets: 2 in world 1, and 3 in worlds 2 to 4.
    struct W {
        const int32_t* map;
        int w, h;
        void (*walk)();
        void (*lose)();
        void (*win)();
        int* state;
        int won;
    } const ws[4] = {
        {&world1map[0][0], 80, 24, w1_move_p, check_lose_w1, check_win_w1, &w1c, 2},
        {&world2map[0][0], 126, 37, w2_move_p, check_lose_w2, check_win_w2, &w2c, 3},
        {&world3map[0][0], 160, 37, w3_move_p, check_lose_w3, check_win_w3, &w3c, 3},
        {&world4map[0][0], 80, 41, w4_move_p, check_lose_w4, check_win_w4, &w4c, 3},
    };
    for (int i = 0; i < 4; ++i) {
        const W& wd = ws[i];
        SCOPED_TRACE("world " + std::to_string(i + 1));
        auto at = [&](int x, int y) {  // beside the map: the neighbouring row
            // Indexed as y*w+x in long, so x+step past a row's end reads the next row's first
            // cell, as the world's routines do. Only indexes outside the array read 0.
            long f = long(y) * wd.w + x;
            return f < 0 || f >= long(wd.w) * wd.h ? 0 : wd.map[f];
        };
        int wrong = 0, wins = 0;
        for (int y = 0; y < wd.h; ++y)
            for (int x = 0; x < wd.w; ++x) {
                for (int side : {KEY_RIGHT, KEY_LEFT}) {
                    reset_state();
                    // Bots are marked dead so a bot left at its reset cell cannot set the state
                    // when standing is checked.
                    for (bot* b : bots) b->dead = 1;
                    int step = side == KEY_RIGHT ? 1 : -1;
                    p.x = x;
                    p.y = y;
                    // Facing is set toward the key, so the key makes him walk rather than only
                    // turn.
                    p.dir = side == KEY_RIGHT ? 2 : 1;
                    key[side] = 1;
                    wd.walk();
                    key[side] = 0;
                    // Only the destination decides the expected step: brick blocks, and every
                    // other code can be walked into, including spikes and the finish.
                    int want = at(x + step, y) == 1 ? x : x + step;
                    if (p.x != want && ++wrong <= 5)
                        ADD_FAILURE() << "walking from " << x << "," << y << " ended at column " << p.x;
                }
                reset_state();
                for (bot* b : bots) b->dead = 1;
                p.x = x;
                p.y = y;
                *wd.state = 0;
                wd.lose();
                wd.win();
                int code = wd.map[y * wd.w + x];
                // Spike (3) loses with 1; the finish's 5 and 8 win with the world's own code;
                // every other code leaves 0. wins counts the cells where the expected state is the
                // win code: one 5 and five 8s, so six in each map.
                int want = code == 3 ? 1 : code == 5 || code == 8 ? wd.won : 0;
                wins += want == wd.won;
                if (*wd.state != want && ++wrong <= 5)
                    ADD_FAILURE() << "standing on " << x << "," << y << " (code " << code << ") gave state "
                                  << *wd.state;
                *wd.state = 0;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(wins, 6);
    }
}

// Every place the hero can reach from the start and checkpoint cells, over
// every key sequence, through the world's own per-frame routines with the
// bots out of the way; deaths respawn as the retry screen does.
struct Reach {
    // Counted when a step ends below the last row with no loss or win; the test requires none,
    // since check_lose ends an attempt there.
    int running_below_map = 0;  // states below the last row with the attempt still on
    bool finished = false;
    bool ran_away = false;
    // Each place the search reached whose save save_faults rejects; duplicates are kept, one per
    // reaching step.
    std::vector<std::array<int, 2>> refused;  // places the load test would refuse
};

// A depth-first search over every hero state reachable with the bots dead. A state is the column,
// row, facing, jump flag and ty, and seen keeps each one once. Each state is stepped under six key
// sets through move, gravity, jump and the lose and win checks. A death restarts at the respawn
// cell, a win stops that branch, and every place reached is tried as a saved game.
Reach explore(const world_def& d) {
    Reach r;
    struct S {
        int x, y, dir, jump, ty;
    };
    std::set<std::array<int, 5>> seen;
    std::vector<S> todo;
    auto push = [&](S s) {
        // ty is cleared once the jump has ended, so landed states that differ only in a stale ty
        // count as one and seen stays finite.
        if (s.jump == 0) s.ty = 0;
        if (seen.insert({s.x, s.y, s.dir, s.jump, s.ty}).second) todo.push_back(s);
    };
    // The search starts from the start cell and from every checkpoint, facing each way, because a
    // respawn can put the hero on any of them.
    std::vector<std::pair<int, int>> starts{{d.start_x, d.start_y}};
    for (int x = 0; x < d.w; ++x)
        for (int y = 0; y < d.h; ++y)
            if (cell(d, x, y) == d.checkpoint) starts.push_back({x, y});
    for (auto [x, y] : starts)
        for (int dir : {1, 2}) push({x, y, dir, 0, 0});
    // A place that can be saved (from the pause screen, even in a death
    // frame) must pass the load test.
    auto savable = [&](int x, int y, int dir) {
        // save_faults checks the current world and hero fields, so they are set as a save of this
        // place would hold them. Score 0 keeps the score check from rejecting the place.
        world = d.number;
        p.x = x;
        p.y = y;
        p.dir = dir;
        p.score = 0;
        if (save_faults() != 0) r.refused.push_back({x, y});
    };
    // The six key sets: nothing, each walking key alone, and space alone or with either walking
    // key. M is left out, since a throw leaves the hero's cell and facing as they are.
    const int inputs[6][2] = {{0, 0}, {KEY_RIGHT, 0}, {KEY_LEFT, 0}, {0, KEY_SPACE}, {KEY_RIGHT, KEY_SPACE}, {KEY_LEFT, KEY_SPACE}};
    while (!todo.empty() && !r.ran_away) {
        S s = todo.back();
        todo.pop_back();
        for (const auto& in : inputs) {
            // key is Allegro's volatile key array; the const_cast lets memset clear all KEY_MAX
            // entries before the set for this step is pressed.
            std::memset(const_cast<char*>(key), 0, KEY_MAX);
            for (int k : in)
                if (k) key[k] = 1;
            // A fresh player for each step, so nothing but the five state fields carries over from
            // the last expansion.
            p = player{};
            p.x = s.x;
            p.y = s.y;
            p.dir = s.dir;
            p.jump = s.jump;
            p.ty = s.ty;
            *d.state = 0;
            move_hero(d);
            gravity(d);
            if (p.jump == 1) jump_step(d);
            check_lose(d);
            check_win(d);
            // Each place is tried as a save before a death is handled, since the pause screen can
            // save even in a death frame.
            savable(p.x, p.y, p.dir);
            // The ran-away bounds are four map widths to the left, five to the right and 100 rows
            // up. Leaving them stops the whole search, so a state that drifts without end cannot
            // grow seen for ever.
            if (p.x < -4 * d.w || p.x > 5 * d.w || p.y < -100) {
                r.ran_away = true;
                break;
            }
            // A win is recorded and the state is not expanded, since the world ends there.
            if (*d.state == d.win_code) {
                r.finished = true;
            } else if (*d.state == 1) {
                // A death goes through respawn as the retry screen's replay would, and the search
                // continues from the respawn cell with no jump under way.
                p.dead = 1;
                p.respawn(d);
                push({p.x, p.y, p.dir, 0, 0});
            } else {
                if (p.y >= d.h) ++r.running_below_map;
                push({p.x, p.y, p.dir, p.jump, p.ty});
            }
        }
    }
    // Keys are cleared again so tests that run later do not start with a key held.
    std::memset(const_cast<char*>(key), 0, KEY_MAX);
    return r;
}

TEST_F(Tobbin, NoKeySequenceLeavesTheHeroBelowAMapAndEveryWorldCanBeFinished) {
    // explore resets the hero but never the bots, so the bots are killed once here to keep them
    // out of every world's search.
    for (bot* b : bots) b->dead = 1;
    for (const world_def* d : {&world1_def(), &world2_def(), &world3_def(), &world4_def()}) {
        SCOPED_TRACE("world " + std::to_string(d->number));
        Reach r = explore(*d);
        EXPECT_FALSE(r.ran_away);
        EXPECT_EQ(r.running_below_map, 0);
        EXPECT_TRUE(r.finished);
        // The message is built only when the check fails, and only then is refused[0] read.
        EXPECT_TRUE(r.refused.empty()) << r.refused.size() << " places refused, the first "
                                       << r.refused[0][0] << "," << r.refused[0][1];
        *d->state = 0;
    }
}

// ---- the fireball ----

TEST_F(Tobbin, FireballFliesBurstsAndKills) {
    TestWorld tw({
        "..........",
        "..........",
        "#........#",
        "##########",
    });
    // Thrown right: one cell per frame until the wall.
    for (bot* b : bots) b->dead = 1;
    // Bots are out of the way. M is held for one frame at (2,2) facing right: the throw puts the
    // ball on the hero's column, 2, and the same frame's update moves it to 3.
    p.x = 2;
    p.y = 2;
    p.dir = 2;
    press(KEY_M);
    frame(tw.def);
    release(KEY_M);
    EXPECT_EQ(bul.shot, 1);
    EXPECT_EQ(bul.x, 3);
    // Five more frames at one cell each take it from 3 to 8, the last open cell before the wall at
    // column 9.
    for (int f = 0; f < 5; ++f) frame(tw.def);
    EXPECT_EQ(bul.x, 8);
    EXPECT_EQ(bul.shot, 1);
    // The wall at 9: the burst is held 40 ms.
    std::vector<int> waits;
    // on_wait records each pause the game asks for, so the burst's hold can be checked without
    // waiting.
    on_wait = [&](int ms) { waits.push_back(ms); };
    // The next cell, 9, is brick: the ball bursts where it is, stays at 8 and asks for a 40 ms
    // wait.
    frame(tw.def);
    on_wait = nullptr;
    EXPECT_EQ(bul.shot, 0);
    EXPECT_EQ(bul.x, 8);
    EXPECT_EQ(waits, std::vector<int>{40});

    // Two live bots on one cell: both die, both score, botc stays.
    reset_state();
    p.x = 1;
    p.y = 2;
    p.dir = 2;
    // g1 and t1 share cell (4,2); the ball at 3 flying right steps onto it. g2, g3 and t2 are
    // dead, and botc is 3, so any change to botc would show.
    g1.x = t1.x = 4;
    g1.y = t1.y = 2;
    g2.dead = g3.dead = t2.dead = 1;
    botc = 3;
    bul.shot = 1;
    bul.x = 3;
    bul.y = 2;
    bul.dir = 2;
    waits.clear();
    on_wait = [&](int ms) { waits.push_back(ms); };
    bul.update(tw.def);
    on_wait = nullptr;
    EXPECT_EQ(g1.dead, 1);
    EXPECT_EQ(t1.dead, 1);
    // Both bots die in one update: 750 for g1 and 1500 for t1. botc stays at 3, because a fireball
    // kill does not lower it.
    EXPECT_EQ(p.score, 750 + 1500);
    EXPECT_EQ(botc, 3);
    EXPECT_EQ(bul.shot, 0);
    // Each kill's burst is held 50 ms.
    EXPECT_EQ(waits, (std::vector<int>{50, 50}));

    // A kill paints sky over the fireball's cell and the burst one cell on,
    // on the side it flew to.
    sky = solid(TILE, TILE, 0, 0, 255);
    fbex = solid(TILE, TILE, 255, 128, 0);
    for (int dir : {1, 2}) {
        SCOPED_TRACE(dir == 1 ? "flying left" : "flying right");
        reset_state();
        for (bot* b : bots) b->dead = 1;
        g1.dead = 0;
        g1.x = bul.x = 4;
        g1.y = bul.y = 2;
        bul.shot = 1;
        bul.dir = dir;
        // The fireball's view cell is (5,3), so a burst to the right paints view column 6 and one
        // to the left paints column 4.
        bul.dx = 5;  // its view cell
        bul.dy = 3;
        // The screen is cleared black first, so the cell on the far side, left unpainted, still
        // reads black afterwards.
        clear_to_color(screen, makecol(0, 0, 0));
        check_kill();
        EXPECT_EQ(g1.dead, 1);
        const int ahead = dir == 2 ? 6 : 4, behind = dir == 2 ? 4 : 6;
        EXPECT_EQ(count_colour(5 * TILE, 3 * TILE, TILE, TILE, 0, 0, 255), TILE * TILE);
        EXPECT_EQ(count_colour(ahead * TILE, 3 * TILE, TILE, TILE, 255, 128, 0), TILE * TILE);
        EXPECT_EQ(count_colour(behind * TILE, 3 * TILE, TILE, TILE, 0, 0, 0), TILE * TILE);
    }
}

TEST_F(Tobbin, FireballLeavingTheMapEndsItsFlight) {
    // Beside the map it would read the neighbouring rows and fly on; it ends
    // on the first cell outside the map's columns or rows.
    TestWorld tw({
        "..........",
        "..........",
        "..........",
    });
    struct Case {
        const char* what;
        const world_def& d;
        int x, y, dir;
        int end_x;
    } cases[] = {
        {"left out of a middle row", tw.def, 3, 1, 1, -1},
        {"right out of a middle row", tw.def, 6, 1, 2, 10},
        {"right out of the last row", tw.def, 7, 2, 2, 10},
        {"world 4 from (55, 9) going left", world4_def(), 55, 9, 1, -1},
        {"world 4 from (60, 9) going right", world4_def(), 60, 9, 2, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        for (bot* b : bots) b->dead = 1;
        bul.shot = 1;
        bul.x = c.x;
        bul.y = c.y;
        bul.dir = c.dir;
        int steps = 0;
        // The 2000-step cap keeps a ball that never ends from hanging the test; the checks after
        // it then fail.
        while (bul.shot == 1 && steps < 2000) {
            bul.update(c.d);
            ++steps;
        }
        EXPECT_EQ(bul.shot, 0);
        EXPECT_EQ(bul.x, c.end_x);
        EXPECT_EQ(steps, std::abs(c.end_x - c.x));
    }
}

// ---- bots ----

TEST_F(Tobbin, BotsPatrolChaseAndStop) {
    struct Case {
        // The bot's cell, facing and chase flag; the hero's cell; then the bot's column, facing
        // and chase flag after one move. Its row is expected not to change.
        const char* what;
        std::vector<std::string> rows;
        int bx, by, dir, attack;
        int hx, hy;
        int want_x, want_dir, want_attack;
    } cases[] = {
        {"patrols along its platform", {"..........", "##########"}, 5, 0, 1, 0, 0, 5, 4, 1, 0},
        {"turns at the end of its platform", {"..........", "...#######"}, 3, 0, 1, 0, 9, 5, 3, 2, 0},
        {"turns at a wall", {"..#.......", "##########"}, 3, 0, 1, 0, 9, 5, 3, 2, 0},
        {"brick ahead with nothing below: stuck", {"..#.......", "...#######"}, 3, 0, 1, 0, 9, 5, 3, 1, 0},
        {"same column as the hero: nothing", {"..........", "##########"}, 5, 0, 1, 0, 5, 3, 5, 1, 0},
        {"two from the hero on his row: chases", {"..........", "##########"}, 5, 0, 1, 0, 2, 0, 4, 1, 1},
        {"near but on another row: patrols", {"..........", "##########"}, 5, 0, 1, 0, 3, 3, 4, 1, 0},
        {"chaser steps toward the hero", {"..........", "##########"}, 6, 0, 1, 1, 3, 0, 5, 1, 1},
        {"chaser walks over the edge", {"..........", "....######"}, 4, 0, 1, 1, 1, 0, 3, 1, 1},
        {"chaser will not step above a spike", {"..........", "...3######"}, 4, 0, 1, 1, 1, 0, 4, 1, 1},
        {"chaser facing away turns", {"..........", "##########"}, 6, 0, 2, 1, 4, 0, 6, 1, 1},
        {"chaser at 4 columns patrols again", {"......#...", "##########"}, 7, 0, 2, 1, 4, 0, 8, 2, 0},
        {"chaser facing away, code 9 behind: walks away",
         {".....9....", "##########"}, 6, 0, 2, 1, 2, 0, 7, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        TestWorld tw(c.rows);
        p.x = c.hx;
        p.y = c.hy;
        g1.x = c.bx;
        g1.y = c.by;
        g1.dir = c.dir;
        g1.attack = c.attack;
        g1.move(tw.def);
        EXPECT_EQ(g1.x, c.want_x);
        EXPECT_EQ(g1.y, c.by);
        EXPECT_EQ(g1.dir, c.want_dir);
        EXPECT_EQ(g1.attack, c.want_attack);
    }
}

TEST_F(Tobbin, StandingOnABotKillsItAndFallsBelowTheMapKillWithoutPoints) {
    // g3 and t2 share the cell right below the hero's feet: both die, scoring 750 and 1500 (2250),
    // and each takes one from botc, 5 down to 3.
    p.x = 4;
    p.y = 3;
    g3.x = 4;
    g3.y = 4;
    t2.x = 4;
    t2.y = 4;
    g1.dead = g2.dead = t1.dead = 1;
    botc = 5;
    check_kill();
    EXPECT_EQ(g3.dead, 1);
    EXPECT_EQ(t2.dead, 1);
    EXPECT_EQ(p.score, 2250);
    EXPECT_EQ(botc, 3);

    // Not while rising.
    reset_state();
    p.x = 4;
    p.y = 3;
    // The same layout while he is rising: the bot under his feet lives.
    p.jump = 1;
    g1.x = 4;
    g1.y = 4;
    check_kill();
    EXPECT_EQ(g1.dead, 0);

    reset_state();
    g1.y = 46;
    g2.y = 45;
    // kill() takes a bot at row 46 and leaves one at row 45 alone, and neither adds to the score.
    g1.kill();
    g2.kill();
    EXPECT_EQ(g1.dead, 1);
    EXPECT_EQ(g2.dead, 0);
    EXPECT_EQ(p.score, 0);
}

TEST_F(Tobbin, BotsArePlacedAroundTheHeroAndBroughtBackWithinTheWorldsLimit) {
    p.x = 10;
    p.y = 20;
    // With the hero at (10,20), reset_bot puts the five bots 7, 12, 22, 17 and 25 columns ahead of
    // him, all on row 12 facing left, and botc counts up to 5.
    for (bot* b : bots) b->reset_bot();
    EXPECT_EQ(botc, 5);
    int want[5] = {17, 22, 32, 27, 35};  // g1, g2, g3 (slot 4), t1 (slot 3), t2
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bots[i]->x, want[i]);
        EXPECT_EQ(bots[i]->y, 12);
        EXPECT_EQ(bots[i]->dir, 1);
    }
    // hero_x is the hero's column; back is whether a dead bot 17 columns behind him is brought
    // back. Worlds 1 to 3 bring it back up to columns 55, 95 and 130 and not one column further;
    // world 4 does not at column 20.
    struct Case {
        const world_def& d;
        int hero_x;
        bool back;
    } cases[] = {
        {world1_def(), 55, true},  {world1_def(), 56, false}, {world2_def(), 95, true},
        {world2_def(), 96, false}, {world3_def(), 130, true}, {world3_def(), 131, false},
        {world4_def(), 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("world " + std::to_string(c.d.number) + " column " + std::to_string(c.hero_x));
        reset_state();
        current = &c.d;
        p.x = c.hero_x;
        p.y = 10;
        g2.x = c.hero_x - 17;
        g2.dead = 1;
        g2.attack = 1;
        // A bot that comes back is placed 15 columns ahead of the hero and counted in botc; one
        // that does not stays dead where it was.
        g2.check_respawn();
        EXPECT_EQ(g2.dead, c.back ? 0 : 1);
        EXPECT_EQ(g2.x, c.back ? c.hero_x + 15 : c.hero_x - 17);
        EXPECT_EQ(botc, c.back ? 1 : 0);
    }
    // 16 columns behind is not enough.
    reset_state();
    current = &world1_def();
    // g1 is left alive here, so the only thing checked is that at 16 columns behind it stays where
    // it is.
    p.x = 30;
    g1.x = 14;
    g1.check_respawn();
    EXPECT_EQ(g1.x, 14);
}

// ---- the camera ----

class Camera : public Tobbin {
protected:
    void SetUp() override {
        Tobbin::SetUp();
        // A 640 x 480 buffer holds 16 x 12 view cells of 40 pixels; painted reads the middle pixel
        // of one.
        buffer = create_bitmap(640, 480);
        clear_to_color(buffer, makecol(0, 0, 0));
        sky = solid(40, 40, 100, 150, 255);
        brick = solid(40, 40, 200, 40, 40);
        cloud = solid(40, 40, 250, 250, 250);
        spike = solid(40, 40, 120, 120, 120);
        grass = solid(40, 40, 0, 160, 0);
        finzon = solid(120, 80, 255, 220, 0);
    }
    // The code painted at a view cell, read back from its colour.
    static int painted(int vc, int vr) {
        // The colours match the pictures set up above, so each maps back to one code; -1 is any
        // colour no tile uses.
        int c = getpixel(buffer, vc * 40 + 20, vr * 40 + 20);
        if (c == makecol(100, 150, 255)) return 0;
        if (c == makecol(200, 40, 40)) return 1;
        if (c == makecol(250, 250, 250)) return 2;
        if (c == makecol(120, 120, 120)) return 3;
        if (c == makecol(0, 160, 0)) return 6;
        if (c == makecol(255, 220, 0)) return 5;
        return -1;
    }
};

TEST_F(Camera, MiddleOfTheMapPutsTheHeroAtTheCentre) {
    const world_def& d = world1_def();
    // With the hero at (30,12), view cell (vc,vr) shows map cell (22+vc, 6+vr): the hero sits at
    // view (8,6).
    p.x = 30;
    p.y = 12;
    draw_map(d);
    for (int vc = 0; vc < 16; ++vc)
        for (int vr = 0; vr < 12; ++vr) {
            int c = cell(d, 30 - 8 + vc, 12 - 6 + vr);
            // In world 1, codes 9 and 4 (its checkpoints) are drawn as sky, like code 0.
            int want = c == 0 || c == 9 || c == 4 ? 0 : c;
            EXPECT_EQ(painted(vc, vr), want) << vc << "," << vr;
        }
}

TEST_F(Camera, LeftAndTopEdgesDrawColumnAndRowOneOverZero) {
    const world_def& d = world1_def();
    p.x = 1;
    p.y = 3;
    draw_map(d);
    // Map column m >= 1 sits at view column m + 6; columns -7..-1 read row y-1's end.
    for (int vr = 4; vr < 12; ++vr) {
        // Example: view row 4 gives my = 2, map row 2 drawn at view row 4.
        int my = vr - 3 + 1;  // rows >= 1 sit at view row my + 2
        for (int m = 1; m <= 9; ++m) {
            int c = cell(d, m, my);
            int want = c == 0 || c == 9 || c == 4 ? 0 : c;
            EXPECT_EQ(painted(m + 6, vr), want) << "column " << m << " row " << my;
        }
        // View column 0 is map column -7, flat index my*80-7, which is column 73 of the row
        // before: world 1's columns 73 to 79 are wall in every row.
        EXPECT_EQ(painted(0, vr), 1) << "column -7 of row " << my << " is row " << my - 1 << "'s wall";
    }
    // Rows above the map are sky.
    for (int vc = 0; vc < 16; ++vc) EXPECT_EQ(painted(vc, 1), 0);

    // The hero and a bot in this corner.
    tob1 = solid(40, 40, 255, 0, 255 - 1);
    g1.x = 2;
    g1.y = 3;
    for (bot* b : {&g2, &g3, &t1, &t2}) b->dead = 1;
    t2.dead = 0;
    t2.x = 200;  // far outside the window
    t2.y = 3;
    find_bots_on_cam();
    // g1 at (2,3), one column to the right of the hero at (1,3), is view cell (8,5). t2 outside
    // the window is given view cell (30,30).
    EXPECT_EQ(g1.dx, 8);
    EXPECT_EQ(g1.dy, 5);
    EXPECT_EQ(t2.dx, 30);
    EXPECT_EQ(t2.dy, 30);
    draw_player();
    // (290,250) lies inside view cell (7,6), the hero's cell with column 1 drawn over column 0.
    EXPECT_EQ(getpixel(buffer, 290, 250), makecol(255, 0, 254));
    bul.x = 500;
    draw_fball();
    // A fireball outside the window gets view cell (-1,-1).
    EXPECT_EQ(bul.dx, -1);
    EXPECT_EQ(bul.dy, -1);
}

TEST_F(Camera, RightAndBottomEdgesReadTheNextRowThenSky) {
    const world_def& d = world4_def();
    // The hero near world 4's bottom-right corner, so the window runs past both the last column
    // and the last row.
    p.x = 76;
    p.y = 38;
    draw_map(d);
    // Column 80 of row 35 is column 0 of row 36 (grass in world 4); rows past the end are sky.
    EXPECT_EQ(painted(12, 3), 6);   // (80, 35) -> (0, 36): grass
    EXPECT_EQ(painted(8, 3), 3);    // (76, 35): the spike row
    EXPECT_EQ(painted(12, 7), 0);   // (80, 39) -> (0, 40): sky
    EXPECT_EQ(painted(8, 10), 0);   // row 42: past the last cell
    EXPECT_EQ(painted(8, 11), 0);
}

TEST_F(Camera, TheFinishPictureCoversItsBlock) {
    const world_def& d = world1_def();
    p.x = 71;
    p.y = 13;
    // The hero at (71,13) puts the finish's corner (70,13) at view column 7, one left of the
    // middle.
    draw_map(d);
    // Code 5 at (70, 13) is view (7, 6); the picture covers 3 x 2 cells.
    for (int vc = 7; vc < 10; ++vc)
        for (int vr = 6; vr < 8; ++vr) EXPECT_EQ(painted(vc, vr), 5);
}

// Where a whole frame draws the hero, the fireball and each bot, with each
// just inside, on and just outside each side of the 17 x 13 window: in the
// middle of world 1, and in its top-left corner, where map column 1 is drawn
// over column 0 and row 1 over row 0. The buffer is made large enough to
// show where a thing outside the window goes: a bot to view cell (30, 30),
// pixel (1200, 1200); the fireball to (-1, -1), on no bitmap at all. Each
// thing is first drawn inside the window, so that a view cell left over from
// the frame before shows.
TEST_F(Camera, EverythingThatMovesAtEachSideOfTheWindow) {
    // OFF marks a spot outside the window; for a bot it stands for the parking cell, and for the
    // fireball for no cell at all.
    const int OFF = -1000;  // outside the window
    struct Spot {
        const char* where;
        int hx, hy;  // the hero's cell
        int x, y;    // the thing's cell
        int px, py;  // where its picture's corner goes, or OFF
    };
    // The hero is always at the middle of his window; only the map's edges
    // move his picture: x 280 while map column 0 is inside the window.
    const Spot hero_spots[] = {
        {"map column 0 just inside the left side", 7, 12, 7, 12, 280, 240},
        {"map column 0 on the left side", 8, 12, 8, 12, 320, 240},
        {"map column 0 just outside the left side", 9, 12, 9, 12, 320, 240},
        {"map row 0 just inside the top", 30, 5, 30, 5, 320, 240},
        {"map row 0 on the top", 30, 6, 30, 6, 320, 240},
        {"map row 0 just outside the top", 30, 7, 30, 7, 320, 240},
        {"map column 79 just inside the right side", 72, 12, 72, 12, 320, 240},
        {"map column 79 on the right side", 71, 12, 71, 12, 320, 240},
        {"map column 79 just outside the right side", 70, 12, 70, 12, 320, 240},
        {"map row 23 just inside the bottom", 30, 18, 30, 18, 320, 240},
        {"map row 23 on the bottom", 30, 17, 30, 17, 320, 240},
        {"map row 23 just outside the bottom", 30, 16, 30, 16, 320, 240},
    };
    const Spot spots[] = {
        // The hero at (30, 12): the window holds columns 22..38 and rows 6..18.
        {"middle, left side, inside", 30, 12, 23, 12, 40, 240},
        {"middle, left side, on", 30, 12, 22, 12, 0, 240},
        {"middle, left side, outside", 30, 12, 21, 12, OFF, OFF},
        {"middle, right side, inside", 30, 12, 37, 12, 600, 240},
        {"middle, right side, on (off the screen)", 30, 12, 38, 12, 640, 240},
        {"middle, right side, outside", 30, 12, 39, 12, OFF, OFF},
        {"middle, top, inside", 30, 12, 30, 7, 320, 40},
        {"middle, top, on", 30, 12, 30, 6, 320, 0},
        {"middle, top, outside", 30, 12, 30, 5, OFF, OFF},
        {"middle, bottom, inside", 30, 12, 30, 17, 320, 440},
        {"middle, bottom, on (off the screen)", 30, 12, 30, 18, 320, 480},
        {"middle, bottom, outside", 30, 12, 30, 19, OFF, OFF},
        // The hero at (1, 3): columns -7..9 and rows -3..9, one view column
        // and row fewer, so the window's right and bottom sides are on screen.
        {"corner, left side, inside", 1, 3, -6, 3, 40, 200},
        {"corner, left side, on", 1, 3, -7, 3, 0, 200},
        {"corner, left side, outside", 1, 3, -8, 3, OFF, OFF},
        {"corner, right side, inside", 1, 3, 8, 3, 560, 200},
        {"corner, right side, on", 1, 3, 9, 3, 600, 200},
        {"corner, right side, outside", 1, 3, 10, 3, OFF, OFF},
        {"corner, top, inside", 1, 3, 4, -2, 400, 40},
        {"corner, top, on", 1, 3, 4, -3, 400, 0},
        {"corner, top, outside", 1, 3, 4, -4, OFF, OFF},
        {"corner, bottom, inside", 1, 3, 4, 8, 400, 400},
        {"corner, bottom, on", 1, 3, 4, 9, 400, 440},
        {"corner, bottom, outside", 1, 3, 4, 10, OFF, OFF},
        {"corner, map column 0", 1, 3, 0, 5, 280, 280},
        {"corner, map column 1, on column 0's cell", 1, 3, 1, 5, 280, 280},
        {"corner, map row 0", 1, 3, 4, 0, 400, 120},
        {"corner, map row 1, on row 0's cell", 1, 3, 4, 1, 400, 120},
    };

    const world_def& d = world1_def();
    destroy_bitmap(buffer);
    // A 1240 x 1240 buffer is 31 cells each way, so parking cell (30,30) spans pixels 1200 to
    // 1239, the last on the bitmap.
    buffer = create_bitmap(1240, 1240);
    // One colour a picture; a bot's second picture covers its first.
    struct Pic {
        BITMAP** pic;
        int r, g, b;
    } const pics[] = {{&tob1, 255, 128, 0}, {&gm1, 0, 0, 128},   {&gm2, 0, 128, 128},
                      {&tt2, 128, 0, 128},  {&tt1, 128, 128, 0}, {&fballi, 255, 80, 160}};
    // Each picture is one colour, so colour() identifies it and middles() can find where it went.
    for (const Pic& c : pics) *c.pic = solid(40, 40, c.r, c.g, c.b);
    auto colour = [&](BITMAP* pic) { return getpixel(pic, 0, 0); };
    auto count = [](BITMAP* bmp, int c, int x0, int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 40; ++y)
            for (int x = x0; x < x0 + 40; ++x) n += getpixel(bmp, x, y) == c;
        return n;
    };
    // The cells whose middle shows colour c: a 40 x 40 picture anywhere on a
    // bitmap covers exactly one such middle.
    auto middles = [](BITMAP* bmp, int c) {
        int n = 0;
        for (int y = 20; y < bmp->h; y += 40)
            for (int x = 20; x < bmp->w; x += 40) n += getpixel(bmp, x, y) == c;
        return n;
    };
    // The picture covers exactly the cell at (px, py) of the buffer and
    // nothing else, and the screen shows it there when it is on the screen.
    auto drawn_at = [&](BITMAP* pic, int px, int py) {
        const int c = colour(pic);
        // The screen is 640 x 480, so a picture at x 640 or y 480 is on the buffer but off the
        // screen.
        const bool on_screen = px != OFF && px < 640 && py < 480;
        // A picture drawn anywhere covers exactly one cell middle of the bitmap, so this count is
        // 1 when it was drawn once and 0 when it was not drawn.
        EXPECT_EQ(middles(buffer, c), px == OFF ? 0 : 1) << "drawn elsewhere, or nowhere";
        EXPECT_EQ(middles(screen, c), on_screen ? 1 : 0) << "on the screen";
        if (px != OFF) {
            EXPECT_EQ(count(buffer, c, px, py), 1600) << "not whole at " << px << "," << py;
        }
        if (on_screen) {
            EXPECT_EQ(count(screen, c, px, py), 1600) << "not whole on the screen";
        }
    };
    auto frame = [&] {
        clear_to_color(buffer, makecol(0, 0, 0));
        clear_to_color(screen, makecol(0, 0, 0));
        draw_screen(d);
    };

    for (const Spot& s : hero_spots) {
        SCOPED_TRACE(::testing::Message() << "hero, " << s.where);
        reset_state();
        // Bots are dead so that only the hero's picture is drawn.
        for (bot* b : bots) b->dead = 1;
        p.x = s.hx;
        p.y = s.hy;
        frame();
        drawn_at(tob1, s.px, s.py);
    }

    // Slot 0 is the fireball; the other five are the bots, in the same order as names.
    bot* const things[] = {nullptr, &g1, &g2, &g3, &t1, &t2};  // nullptr: the fireball
    const char* const names[] = {"fireball", "g1", "g2", "g3", "t1", "t2"};
    for (int k = 0; k < 6; ++k)
        for (const Spot& s : spots) {
            SCOPED_TRACE(::testing::Message() << names[k] << ", " << s.where);
            reset_state();
            for (bot* b : bots) b->dead = 1;
            p.x = s.hx;
            p.y = s.hy;
            bot* b = things[k];
            // Drawn beside the hero first, then at the spot.
            for (int at_spot : {0, 1}) {
                // The first frame draws the thing one cell to the right of the hero, inside the
                // window, so a view cell left from that frame would show at the spot.
                const int x = at_spot ? s.x : s.hx + 1, y = at_spot ? s.y : s.hy;
                if (b) {
                    b->dead = 0;
                    b->x = x;
                    b->y = y;
                } else {
                    bul.shot = 1;
                    bul.x = x;
                    bul.y = y;
                }
                frame();
            }
            if (b) {
                // t1 and t2 are drawn with the tt pictures, and the g bots with the gm pictures.
                // The second picture drawn covers the first: gm2 over gm1, and tt1 over tt2.
                const bool kind2 = b == &t1 || b == &t2;
                // For a spot outside the window, a bot is expected in parking cell (30,30), pixel
                // 1200.
                const int px = s.px == OFF ? 1200 : s.px, py = s.py == OFF ? 1200 : s.py;
                EXPECT_EQ(std::make_pair(b->dx, b->dy),
                          s.px == OFF ? std::make_pair(30, 30) : std::make_pair(px / 40, py / 40));
                drawn_at(kind2 ? tt1 : gm2, px, py);
                drawn_at(kind2 ? tt2 : gm1, OFF, OFF);  // covered by the second picture
                drawn_at(fballi, OFF, OFF);
            } else {
                EXPECT_EQ(std::make_pair(bul.dx, bul.dy),
                          s.px == OFF ? std::make_pair(-1, -1) : std::make_pair(s.px / 40, s.py / 40));
                drawn_at(fballi, s.px, s.py);
                for (BITMAP* bp : {gm1, gm2, tt1, tt2}) drawn_at(bp, OFF, OFF);
            }
        }
}

// ---- files ----

class Files : public Tobbin {
protected:
    void SetUp() override {
        Tobbin::SetUp();
        // Each Files test works in its own temporary folder with an empty Settings in it. The game
        // writes Settings/... relative to the working directory, which is moved there.
        char tmpl[] = "/tmp/tobbin_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_ = fs::current_path();
        fs::create_directory(dir_ / "Settings");
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The working directory is moved back before the folder is removed, so the process is
        // never left in a deleted directory.
        fs::current_path(old_);
        fs::remove_all(dir_);
        Tobbin::TearDown();
    }
    // Splits a file into lines; last_newline, when given, reports whether the file ends with a
    // newline, which getline alone cannot tell.
    static std::vector<std::string> lines(const char* path, bool* last_newline = nullptr) {
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string all = ss.str();
        if (last_newline) *last_newline = !all.empty() && all.back() == '\n';
        std::vector<std::string> out;
        std::string line;
        std::istringstream in(all);
        while (std::getline(in, line)) out.push_back(line);
        return out;
    }
    static void write(const char* path, const std::string& text) { std::ofstream(path) << text; }
    static std::string lines_text(const char* path) {
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    fs::path dir_, old_;
};

TEST_F(Files, SoundSettingRoundTripsAndAnythingElseMeansOff) {
    // -1 and 1 are the two values the game writes; each must read back as written, and the last
    // write leaves the sound off.
    for (int m : {-1, 1, -1}) {
        mute = m;
        make_cfg();
        mute = 0;
        get_cfg();
        EXPECT_EQ(mute, m);
    }
    bool nl = false;
    auto l = lines("Settings/Tobbin.cfg", &nl);
    // The setting file is four lines: a 4-character code, then lines of 29, 29 and 32 characters,
    // and it ends with a newline.
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].size(), 4u);
    EXPECT_EQ(l[1].size(), 29u);
    EXPECT_EQ(l[2].size(), 29u);
    EXPECT_EQ(l[3].size(), 32u);
    EXPECT_TRUE(nl);
    // An empty file, words, a different number and one too long for an int all read as sound off.
    for (const char* text : {"", "hello\n", "1234\n", "99999999999999999999\n"}) {
        write("Settings/Tobbin.cfg", text);
        mute = 1;
        get_cfg();
        EXPECT_EQ(mute, -1) << text;
    }
    // A missing file reads as sound off too.
    fs::remove("Settings/Tobbin.cfg");
    mute = 1;
    get_cfg();
    EXPECT_EQ(mute, -1);
}

TEST_F(Files, TheInstalledSettingFileTurnsTheSoundOn) {
    // BC_COLLECTION must name the installed collection, whose Tobbin setting file should turn the
    // sound on.
    const char* root = std::getenv("BC_COLLECTION");
    ASSERT_NE(root, nullptr);
    fs::path cfg = fs::path(root) / "Resources/Games/Tobbin/Settings/Tobbin.cfg";
    ASSERT_TRUE(fs::exists(cfg)) << cfg;
    fs::copy_file(cfg, "Settings/Tobbin.cfg", fs::copy_options::overwrite_existing);
    mute = -1;
    get_cfg();
    EXPECT_EQ(mute, 1);
    // Reading the installed file is checked to leave it in the written layout.
    auto l = lines("Settings/Tobbin.cfg");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1].size(), 29u);
    EXPECT_EQ(l[3].size(), 32u);
}

TEST_F(Files, SaveRoundTripsEveryValue) {
    struct Case {
        int world, x, y, dir, score;
    } cases[] = {{1, 1, 16, 2, 0}, {4, 159, 40, 1, 99999999}, {2, 0, 0, 2, 123456}, {-3, -50, -7, -1, -250000}};
    for (const auto& c : cases) {
        world = c.world;
        p.x = c.x;
        p.y = c.y;
        p.dir = c.dir;
        p.score = c.score;
        make_save();
        // Every value is overwritten and the stored buffers cleared before the load, so only what
        // the file holds can restore them.
        world = p.x = p.y = p.dir = p.score = 77;
        wbuf = xbuf = ybuf = dirbuf = sbuf = 0;
        load_save();
        EXPECT_EQ(world, c.world);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.dir, c.dir);
        EXPECT_EQ(p.score, c.score);
    }
    bool nl = false;
    auto l = lines("Settings/savegame.svg", &nl);
    // Five value lines, then twelve lines of fixed lengths, and a final newline.
    ASSERT_EQ(l.size(), 17u);
    const size_t lens[12] = {52, 54, 58, 56, 53, 55, 56, 57, 53, 52, 56, 57};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(l[5 + i].size(), lens[i]);
    EXPECT_TRUE(nl);
    // The stored values are scrambled, not the plain ones.
    EXPECT_NE(l[0], "-3");
}

TEST_F(Files, AValueThatCannotBeReadKeepsItsStoredValue) {
    // Start from stored values that are not zero, so that keeping and zeroing differ.
    const int before[5] = {41, 1037, 791, 21, 3029};
    struct Case {
        const char* text;
        int read;  // how many of the five values the file gives
    } cases[] = {
        {"", 0},
        {"The gamesave was corrupt!\nYour data has been deleted!", 0},
        {"20\n", 1},
        {"20\n921\n647\nxyz\n29\n", 3},
        {"20\n921\n647\n16\n", 4},
        {"20\n921\n647\n16\n3029\n", 5},
    };
    const int file_values[5] = {20, 921, 647, 16, 3029};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write("Settings/savegame.svg", c.text);
        int* bufs[5] = {&wbuf, &xbuf, &ybuf, &dirbuf, &sbuf};
        // Each stored value starts non-zero, so a value left alone shows as its old value and not
        // as 0.
        for (int i = 0; i < 5; ++i) *bufs[i] = before[i];
        load_save();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(*bufs[i], i < c.read ? file_values[i] : before[i]) << "value " << i;
    }
    // With no file at all, too.
    fs::remove("Settings/savegame.svg");
    wbuf = 41;
    sbuf = 3029;
    load_save();
    EXPECT_EQ(wbuf, 41);
    EXPECT_EQ(sbuf, 3029);
    EXPECT_EQ(world, 4);
}

// A write that fails part-way (a full disk, a file-size limit) or cannot
// start leaves the old file whole, and says why once on stderr: the failed
// call's own reason, not one left in errno from before.
TEST_F(Files, AFailedWriteKeepsTheOldFile) {
    // A good save and setting file are written first, so each failed write below can be checked
    // against them byte for byte.
    world = 2;
    p.x = 6;
    p.y = 23;
    p.dir = 2;
    p.score = 45000;
    make_save();
    mute = 1;
    make_cfg();
    const std::string good_save = lines_text("Settings/savegame.svg");
    const std::string good_cfg = lines_text("Settings/Tobbin.cfg");

    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // With SIGXFSZ ignored, a write past the file-size limit fails with EFBIG instead of ending
    // the process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    const std::string too_large = std::strerror(EFBIG);
    // 0 refuses the first byte; 10 and 19 let a write begin and fail part-way.
    for (rlim_t limit : {rlim_t(0), rlim_t(10), rlim_t(19)}) {
        SCOPED_TRACE("file-size limit " + std::to_string(limit));
        struct rlimit lim = old_limit;
        lim.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        StderrPipe cap;
        world = 3;
        p.score = 99000;
        errno = ETXTBSY;  // left from an earlier call: the line must give the write's own reason
        make_save();
        mute = -1;
        errno = ETXTBSY;
        make_cfg();
        // Taken before the limit is lifted, so nothing this test does afterwards reaches the
        // captured text.
        std::string err = cap.take();
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
        EXPECT_EQ(lines_text("Settings/savegame.svg"), good_save);
        EXPECT_EQ(lines_text("Settings/Tobbin.cfg"), good_cfg);
        // Exactly two lines: one for the save and one for the setting file.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        EXPECT_NE(err.find("savegame.svg (" + too_large + ")"), std::string::npos) << err;
        EXPECT_NE(err.find("Tobbin.cfg (" + too_large + ")"), std::string::npos) << err;
        // No savegame.svg.new is left behind.
        EXPECT_FALSE(fs::exists("Settings/savegame.svg.new"));
    }
    std::signal(SIGXFSZ, old_handler);
    // Reading back after the failed writes gives the first save (world 2, score 45000) and the
    // sound on.
    wbuf = xbuf = ybuf = dirbuf = sbuf = 0;
    load_save();
    EXPECT_EQ(world, 2);
    EXPECT_EQ(p.score, 45000);
    mute = -1;
    get_cfg();
    EXPECT_EQ(mute, 1);

    // Without the Settings folder: nothing written, one line each, no crash.
    fs::remove_all("Settings");
    StderrPipe cap;
    errno = ETXTBSY;
    make_save();
    make_cfg();
    std::string err = cap.take();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    const std::string missing = std::strerror(ENOENT);
    EXPECT_NE(err.find("savegame.svg (" + missing + ")"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("Settings"));
}

TEST_F(Files, CorruptSavesAreRejectedShownAndReplaced) {
    // The corrupt-save screen draws red text on blue; shows_text looks for these colours.
    int red = makecol(220, 0, 0), blue = makecol(10, 10, 255);
    struct Case {
        const char* what;
        int world, x, y, dir, score;
        // Each case writes a save with one or more values out of range; error is the code expected
        // on screen.
        const char* error;  // the code left visible
    } cases[] = {
        {"world out of range", 5, 3, 3, 2, 0, "ERROR: 59273"},
        {"column out of range", 1, MAX_COLUMN + 1, 3, 2, 0, "ERROR: 52635"},
        {"row out of range", 1, 3, MIN_ROW - 1, 2, 0, "ERROR: 52635"},
        {"facing out of range", 1, 3, 3, 3, 0, "ERROR: 56345"},
        {"score only", 2, 3, 3, 1, -1, "ERROR: 59384"},
        {"score over the cap", 2, 3, 3, 1, SCORE_CAP + 1, "ERROR: 59384"},
        {"world and facing both zero", 0, 3, 3, 0, 0, "ERROR: 50000"},
        {"world and column", 9, MIN_COLUMN - 1, 3, 2, 0, "ERROR: 52635"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world = c.world;
        p.x = c.x;
        p.y = c.y;
        p.dir = c.dir;
        p.score = c.score;
        make_save();
        load_save();
        EXPECT_NE(save_faults(), 0u);
        // Esc leaves the corrupt-save screen, and cgs returns 0.
        press(KEY_ESC);
        EXPECT_EQ(cgs(), 0);
        release_all();
        EXPECT_TRUE(bc_test::shows_text(c.error, 200, 100, red, blue));
        EXPECT_TRUE(bc_test::shows_text("The gamesave is corrupt!", 300, 200, red, blue));
        bool nl = true;
        auto l = lines("Settings/savegame.svg", &nl);
        // The rejected save is replaced by the two-line notice, with no newline after its last
        // line.
        EXPECT_EQ(l, (std::vector<std::string>{"The gamesave was corrupt!", "Your data has been deleted!"}));
        EXPECT_FALSE(nl);
    }

    // A first start: no file, zero stored values; then the notice: still rejected.
    wbuf = xbuf = ybuf = dirbuf = sbuf = 0;
    // With no file the buffers stay zero, and the zero values are rejected; the notice file is
    // rejected the same way.
    fs::remove("Settings/savegame.svg");
    load_save();
    EXPECT_NE(save_faults(), 0u);
    write("Settings/savegame.svg", "The gamesave was corrupt!\nYour data has been deleted!");
    load_save();
    EXPECT_NE(save_faults(), 0u);

    // Numbers too large to read, or ones whose unscrambling overflows, are rejected safely.
    write("Settings/savegame.svg", "99999999999999999999\n2147483647\n-2147483648\n5\n-2147483648\n");
    wbuf = xbuf = ybuf = dirbuf = sbuf = 0;
    load_save();
    EXPECT_NE(save_faults(), 0u);
    EXPECT_EQ(wbuf, 0);  // the unreadable first value left it alone, and stopped the rest
    EXPECT_EQ(xbuf, 0);
    write("Settings/savegame.svg", "-2147483648\n-2147483648\n2147483647\n-2147483648\n2147483647\n");
    load_save();
    EXPECT_NE(save_faults(), 0u);

    // Sound saves pass: every cell of every map, and just beside the map.
    for (auto [x, y] : {std::pair{100, 20}, {0, 0}, {159, 40}, {-1, 12}, {3, -3}}) {
        world = 3;
        p.x = x;
        p.y = y;
        p.dir = 1;
        p.score = 4321;
        make_save();
        load_save();
        EXPECT_EQ(save_faults(), 0u) << x << "," << y;
    }
}

TEST_F(Files, SaveAndQuitFromThePauseScreenKeepsTheWorldStart) {
    // A new game in world 1, paused at once and left with "2. Save and Quit".
    world = 1;
    // menu 6 is the state New Game sets on the menu. With Enter and 2 held, world 1 starts, pauses
    // and saves at once.
    menu = 6;
    drawmen = 0;
    p.score = 999;
    press(KEY_ENTER);
    press(KEY_2);
    // world1_init returns 5, leaves w1c at 10 (saved and left) and asks for the menu to be drawn
    // again.
    EXPECT_EQ(world1_init(), 5);
    EXPECT_EQ(menu, 1);
    EXPECT_EQ(w1c, 10);
    EXPECT_EQ(drawmen, 1);
    release_all();
    world = p.x = p.y = p.dir = p.score = 0;
    load_save();
    EXPECT_EQ(save_faults(), 0u);
    // The save holds world 1's start cell (1,16) facing right with score 0, not the 999 held
    // before the world began.
    EXPECT_EQ(world, 1);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 16);
    EXPECT_EQ(p.dir, 2);
    EXPECT_EQ(p.score, 0);
}

TEST_F(Files, MenuBoxesAnswerOnlyStrictlyInsideAndTheSwitchIsSaved) {
    struct Case {
        const char* what;
        int x, y, want_menu;
    } cases[] = {
        {"Continue", 360, 70, 7},     {"Continue's left edge", 300, 70, 1}, {"New Game", 360, 180, 6},
        {"New Game's bottom edge", 360, 210, 1}, {"Quit", 70, 40, 0},   {"Quit's right edge", 130, 40, 1},
        {"nowhere", 200, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        menu = 1;
        mouse_x = c.x;
        mouse_y = c.y;
        mouse_b = 1;
        main_menu();
        EXPECT_EQ(menu, c.want_menu);
        // With the button up, the same point leaves the menu at 1.
        mouse_b = 0;
        menu = 1;
        main_menu();
        EXPECT_EQ(menu, 1) << "without the button";
    }
    // The sound switch turns the sound off, redraws the menu with "unMute" and writes the file.
    mute = 1;
    drawmen = 0;
    // (360,420) is inside the sound switch's box.
    mouse_x = 360;
    mouse_y = 420;
    mouse_b = 1;
    main_menu();
    mouse_b = 0;
    EXPECT_EQ(mute, -1);
    EXPECT_EQ(drawmen, 1);
    // The setting is read back from the file to show the switch wrote it.
    mute = 1;
    get_cfg();
    EXPECT_EQ(mute, -1);
    // mendraw clears drawmen once it has drawn the menu again.
    mendraw();
    EXPECT_EQ(drawmen, 0);
    EXPECT_TRUE(bc_test::shows_text("unMute", 340, 405, makecol(255, 0, 0), makecol(100, 100, 100)));
    EXPECT_TRUE(bc_test::shows_text("New Game", 320, 165, makecol(255, 0, 0), makecol(0, 255, 0)));
    EXPECT_TRUE(pixel_is(200, 20, 230, 230, 40));
}

TEST_F(Files, WinnerRunsTheCreditsThenShowsTheScore) {
    // Credits are drawn on a 640 x 700 bitmap, taller than the screen.
    credscrn = create_bitmap(640, 700);
    p.score = 37000;
    drawmen = 0;
    // Esc is held, so the credits and the score page end at their first poll.
    press(KEY_ESC);
    winner();
    EXPECT_EQ(scrnh, 480);  // so the next credits start alike
    EXPECT_EQ(drawmen, 1);
    int red = makecol(255, 0, 0), yellow = makecol(230, 230, 40);
    EXPECT_TRUE(bc_test::shows_text("Tobbin Master!!", 220, 240, red, yellow));
    EXPECT_TRUE(bc_test::shows_text("37000", 400, 200, red, makecol(0, 0, 0)));
}

TEST_F(Files, DyingOnSpikesLeadsToTheRetryScreen) {
    // World 1 above the spikes of row 20 at column 6; "3.Quit w/o Saving" held.
    p.x = 6;
    p.y = 17;
    p.dir = 2;
    for (bot* b : bots) b->dead = 1;
    w1c = 0;
    press(KEY_3);
    world1_loop();
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(p.dead, 1);
    // With 3 held at the retry screen the world ends at -1, leaving without saving.
    EXPECT_EQ(w1c, -1);
    EXPECT_TRUE(bc_test::shows_text("YOU DIED!!", 200, 105, makecol(255, 0, 0), makecol(0, 0, 0)));
}

// The four maps as drawn: one line per row, '.' sky, '#' brick, other codes as digits.
const char* const DRAWN[5] = {
    "",
    // world 1, 80 x 24
    R"(
#........................................................................#######
#........................................................................#######
#........................................................................#######
#........................................................................#######
#........................................................................#######
#222222222222222222222222222222222222222222222222222222222222222222222222#######
#.......................##...............................................#######
#.......................##...............................................#######
#....................4..##...............4..........4....................#######
#....................#..##...............####....#####...................#######
#.................####..##...............##..............................#######
#.................####..##.............###............4..................#######
#...............######..##.............##..4.....######99#...............#######
#......####9#######.....##...........###...############..#............588#######
#.....#####.######......##....#...#####...########...##..#............888#######
#....###.##.##..##..#####.....#...####...###.........##..##9#.........##########
#...###..##.##..##.....##..4..#..........##..........##..##.#4..################
######...##.##..###.4.....#####.....4..###...........##..##.###########..#######
#####....##.##..#####.################9##............##..##.######.......#######
#........##.##..#####.################.##............##..##.##...........#######
#33333333##3##33333##3##333333333333##3##333333333333##33##3##33333333333#######
#66666666##.##66666##6##666666666666##6##666666666666##66##6##66666666666#######
#66666666##6##66666##6##666666666666##6##666666666666##66##6##66666666666#######
#66666666##6##66666##6##666666666666##6##666666666666##66##6##66666666666#######
)",
    // world 2, 126 x 37
    R"(
..............................................................................................................................
..............................................................................................................................
..............................................................................................................................
..............................................................................................................................
..............................................................................................................................
7777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777.....
...............................................................................####...........................................
...............................................................................####...........................................
######.........................................................................####....................................##.....
######....................................................................6....####....................................##.....
######.................................................................#####9..####....................................##.....
######................................................................######...####....................................##.....
######...............................................................#######...####....................................##.....
######.............................................................6########...####....................................##.....
######.............................................................#########...6.......................................##.....
######.........................................................#############...#...........###.........................##.....
######.........................................................#############..............###..........................##.....
######.......................................................####........###..9#############...........................##.....
######....................................................6..###..........##...############..6.........................##.....
######...................................................######...........##...####..........#######9..................##.....
######.................................6................######............##...####.........########.......9##9.6......##.....
######................................########9........###................##...####........#########...6....##9###.....##.....
######...............................#########...6....###.................##...####.......###.....##.9#####9##.###..588##.....
######..............................###.....##..9#######..................##...####......###......##..#####.##.###..888##.....
#######............................###......##...######...................##...####.....###.......##..#####.##.##########.....
########....................#9....###.......##...##.......................##...####...####........##..#####.##.##########.....
#########..................6#9######........##...##.......................##....6.....###.........##..#####.##.##########.....
##########.......#9.6.#9#####.#####.........##...##.......................##..9#########..........##..#####.##.###.....##.....
######.###########9####.#####.##............##...##.......................##...########...........##..#####.##.###.....##.....
######..##########.####.#####.##............##...##.......................##...####...............##..#####.##.###.....##.....
######..........##.####.#####.##............##...##.......................##...####...............##..#####.##.###.....##.....
######..........##.####.#####.##............##...##.......................##...####...............##..#####.##.###.....##.....
######333333333333333##3#####3##333333333333##333##33333333333333333333333##333####333333333333333##33#####3##3###33333##.....
######444444444444444##4##4##4##444444444444##444##44444444444444444444444##444####444444444444444##44#####4##4###44444##.....
######444444444444444##4##4##4##444444444444##444##44444444444444444444444##444####444444444444444##44#####4##4###44444##.....
######444444444444444##4##4##4##444444444444##444##44444444444444444444444##444####444444444444444##44#####4##4###44444##.....
######444444444444444##4##4##4##444444444444##444##44444444444444444444444##444####444444444444444##44#####4##4###44444##.....
)",
    // world 3, 160 x 37
    R"(
########........................................................................................................................................................
########........................................................................................................................................................
########........................................................................................................................................................
########........................................................................................................................................................
########........................................................................................................................................................
########77777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777
########........................................................................................................................................................
########........................................................................................................................................................
########....................................................................................6...................................................................
########...................................................................................###..................................................................
########...............................................................................#........................................................................
########.......................................................................................7................................................................
########............................................................................6...........................................................................
########............................................................................#...........................................................................
########.................................6.......................................................7..............................................................
########.................................#......................................................................................................................
########.............................#...........................................#..............................................................................
########......#..................6.................................................................7............................................................
########......#........###...###.##..................................#........#.................................................................................
########.....##..#..6..#.........#.........................6...###..##.....6.............................................................6......................
########.........#..####.....#####.......................####..#.........###........................7................................########............#......
##########...............................................#...............................................................................................#......
########..............................................####...............................................................................................##.....
########.......................................6......#..........................................................................##...............#...#...####.#
########......................................####...##.............................................7..................................................333...#..
########.......................................................................................................................##......................#588..#..
########.......................................................................................................6.......###...6.........................#888.....
########....................................................................................................####.........##..##........................#####....
########............................................................................................6.......#...................................................
########............................................................................................#..###..#......##...........................................
########.................................................................................................####..................................................#
########........................................................................................................................................................
########33333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333
########44444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444
########44444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444
########44444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444
########44444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444
)",
    // world 4, 80 x 41
    R"(
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
77777777777777777777777777777777777777777777777777777777777777777777777777777777
................................................................................
..........................................................6.....................
.........................................................###....................
.......................................................#......7.................
................................................................................
.....................................................#..........................
..................................................6...............7.............
..................................................#.............................
................................................................................
.....................#....................6#...#....................7...........
.....................#...............6....##....................................
.....................#...............##.........................................
.....................####............#..........................................
.............................................#..#...................7...........
..................................##............................................
............................###.................................................
33333333333333333333333333333333333333333333333333333333333333333333.33333333333
.......................#588.....................................................
.......................#888.....................................................
.......................#####....................................................
.....................................................................6..........
.............................#...................6#...##...6.........#..........
...............................#...#.............##........##...................
................................................###............###..............
.......................................#..6.....................................
..........................................#.....................................
................................................................................
................................................................................
33333333333333333333333333333333333333333333333333333333333333333333333333333333
44444444444444444444444444444444444444444444444444444444444444444444444444444444
44444444444444444444444444444444444444444444444444444444444444444444444444444444
44444444444444444444444444444444444444444444444444444444444444444444444444444444
44444444444444444444444444444444444444444444444444444444444444444444444444444444
................................................................................
)",
};

// Every cell of every world, as drawn.
TEST_F(Tobbin, EveryMapCellIsAsDrawn) {
    // Slot 0 is empty, so world n is ws[n], matching DRAWN's index.
    const world_def* ws[5] = {nullptr, &world1_def(), &world2_def(), &world3_def(), &world4_def()};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("world " + std::to_string(n));
        std::istringstream in(DRAWN[n]);
        std::string line;
        // Each drawing starts with a newline after its opening, so the first line read is empty
        // and skipped.
        std::getline(in, line);  // the empty line after the opening
        int y = 0, wrong = 0;
        for (; std::getline(in, line); ++y) {
            ASSERT_EQ(int(line.size()), ws[n]->w) << "row " << y;
            for (int x = 0; x < ws[n]->w; ++x) {
                const char c = line[x];
                // '.' is 0 and '#' is 1; a digit is its own code.
                const int want = c == '.' ? 0 : c == '#' ? 1 : c - '0';
                if (ws[n]->map[y * ws[n]->w + x] != want && ++wrong <= 5)
                    ADD_FAILURE() << "cell " << x << "," << y << " holds " << ws[n]->map[y * ws[n]->w + x] << ", drawn "
                                  << c;
            }
        }
        // The drawing must have as many rows as the map.
        EXPECT_EQ(y, ws[n]->h);
        EXPECT_EQ(wrong, 0);
    }
}

// The rules that read one cell, over every code that cell can hold: the hero
// falls and a bot falls unless a brick is below; a jump starts only from a
// brick with no brick above; the fireball bursts only on a brick ahead, in
// either direction, and flies on over anything else.
TEST_F(Tobbin, EachCellRuleOverEveryCode) {
    for (int c = 0; c <= 9; ++c) {
        SCOPED_TRACE("code " + std::to_string(c));
        // code is the character that draws c in a TestWorld row: '.', '#' or the digit.
        const std::string code(1, char(c == 0 ? '.' : c == 1 ? '#' : '0' + c));
        // Gravity: the cell below the hero and below each bot.
        {
            // The hero stands at (1,0) over the code at (1,1), all bots at (2,0) and t2 at (3,0),
            // each over the code, with brick in row 2.
            TestWorld tw({".....", "." + code + code + code + ".", "#####"});
            for (bool rising : {false, true}) {
                reset_state();
                p.x = 1;
                p.y = 0;
                p.jump = rising;
                for (bot* b : bots) {
                    b->x = 2;
                    b->y = 0;
                }
                t2.x = 3;
                gravity(tw.def);
                // The hero drops onto the code unless it is brick or he is rising; bots drop
                // unless it is brick, rising or not.
                EXPECT_EQ(p.y, c != 1 && !rising ? 1 : 0) << (rising ? "rising" : "standing");
                for (bot* b : bots) EXPECT_EQ(b->y, c != 1 ? 1 : 0);
            }
        }
        // Jump start: the code above him with a brick below, then the code below him.
        for (bool above : {true, false}) {
            reset_state();
            // In the first layout the code is right above the hero at (1,1), with brick under him;
            // in the second the code is under him, at (1,3).
            TestWorld tw(above ? std::vector<std::string>{"...", "." + code + ".", "...", "###"}
                               : std::vector<std::string>{"...", "...", "...", "." + code + "."});
            p.x = 1;
            p.y = 2;
            p.dir = 2;
            press(KEY_SPACE);
            move_hero(tw.def);
            release_all();
            // A jump starts only from brick with no brick above.
            EXPECT_EQ(p.jump, above ? c != 1 : c == 1) << (above ? "code above" : "code below");
        }
        // The fireball's step, both ways.
        for (int dir : {1, 2}) {
            reset_state();
            for (bot* b : bots) b->dead = 1;
            // The code sits at (2,0), and the ball starts one column before it on the side it
            // flies from.
            TestWorld tw({".." + code + "..", "....."});
            bul.shot = 1;
            bul.y = 0;
            bul.dir = dir;
            bul.x = dir == 2 ? 1 : 3;
            bul.update(tw.def);
            EXPECT_EQ(bul.shot, c == 1 ? 0 : 1) << "flying " << (dir == 2 ? "right" : "left");
            // Brick: the ball bursts and stays put. Any other code: it steps onto column 2.
            EXPECT_EQ(bul.x, c == 1 ? (dir == 2 ? 1 : 3) : 2);
        }
    }
}

// A bot's walking step over every code ahead of it and under that cell, and
// for a chaser facing away every code on the hero's side and under it; each
// way it can face, patrolling and chasing. What it does is read from the
// rules, not from the code under test.
TEST_F(Tobbin, ABotsStepOverEveryCodeAroundIt) {
    // The character that draws code c.
    auto ch = [](int c) { return char(c == 0 ? '.' : c == 1 ? '#' : '0' + c); };
    int wrong = 0;
    for (int dir : {1, 2})
        for (int attack : {0, 1})
            for (bool toward : {true, false})
                for (int ahead = 0; ahead <= 9; ++ahead)
                    for (int below = 0; below <= 9; ++below)
                        for (int side = 0; side <= (attack == 1 && !toward ? 9 : 0); ++side)
                            for (int under = 0; under <= (attack == 1 && !toward ? 9 : 0); ++under) {
                                // The bot at column 5 of row 1; the hero far along row 1
                                // on the side it faces (toward) or behind it.
                                const int s = dir == 1 ? -1 : 1;
                                // A 13-wide world: the bot at column 5 of row 1 with brick under
                                // the whole floor, except the codes placed ahead of it and under
                                // that cell.
                                std::string r0(13, '.'), r1(13, '.'), r2(13, '#');
                                r1[5 + s] = ch(ahead);
                                r2[5 + s] = ch(below);
                                // Only a chaser facing away reads the cells on the hero's side, so
                                // only that case loops over them.
                                if (attack == 1 && !toward) {
                                    r1[5 - s] = ch(side);
                                    r2[5 - s] = ch(under);
                                }
                                TestWorld tw({r0, r1, r2});
                                reset_state();
                                // The hero is six columns away, on the side the bot faces or
                                // behind it.
                                p.x = toward ? 5 + 6 * s : 5 - 6 * s;
                                p.y = 1;
                                g1.x = 5;
                                g1.y = 1;
                                g1.dir = dir;
                                g1.attack = attack;
                                g1.move(tw.def);
                                int want_x = 5, want_dir = dir;
                                if (attack == 0) {
                                    // Patrolling: it walks when brick is under the cell ahead and
                                    // the cell itself is not brick. It turns when both are brick
                                    // or neither is; otherwise it stays, as on the stuck case
                                    // above.
                                    if (below == 1 && ahead != 1)
                                        want_x = 5 + s;
                                    else if ((ahead == 1) == (below == 1))
                                        want_dir = 3 - dir;
                                } else if (toward) {
                                    // Chasing toward the hero: it walks unless the cell ahead is
                                    // brick or the code under it is 3 or more.
                                    if (below < 3 && ahead != 1) want_x = 5 + s;
                                } else if (side == 0 && under < 3) {
                                    want_dir = 3 - dir;
                                } else if (ahead == 0 && below < 3) {
                                    want_x = 5 + s;
                                }
                                if ((g1.x != want_x || g1.dir != want_dir) && ++wrong <= 8)
                                    ADD_FAILURE() << (attack ? "chasing" : "patrolling") << " facing " << dir
                                                  << (toward ? " toward" : " away from") << " the hero, ahead "
                                                  << ahead << " below it " << below << " his side " << side
                                                  << " under it " << under << ": at " << g1.x << " facing " << g1.dir
                                                  << ", not " << want_x << " facing " << want_dir;
                            }
    EXPECT_EQ(wrong, 0);
}

// When a bot starts and stops chasing: every distance to the hero on either
// side, on his row and one row off, after its step on an open floor.
TEST_F(Tobbin, ABotChasesFromThreeColumnsOnHisRowAndStopsFromFour) {
    // An open floor 20 wide, with brick in row 1.
    TestWorld tw({"....................", "####################"});
    for (int attack : {0, 1})
        for (int dy : {-1, 0, 1})
            for (int dist = -7; dist <= 7; ++dist)
                for (int dir : {1, 2}) {
                    reset_state();
                    // Off his row: the hero a row above or below the bot's.
                    p.x = 10;
                    p.y = dy;
                    g1.x = 10 + dist;
                    g1.y = 0;
                    g1.dir = dir;
                    g1.attack = attack;
                    g1.move(tw.def);
                    // The distance after the step decides chasing, not the distance before it.
                    const int after = std::abs(g1.x - p.x);
                    int want = attack;
                    // A patroller starts chasing within 3 columns on his row; a chaser stops only
                    // at 4 or more, on any row. Example: patrolling at dist 4 facing left, it
                    // steps from 14 to 13, 3 from the hero on his row, and chases; facing right it
                    // steps to 15, 5 away, and does not. At dist 0 it is expected to keep its
                    // flag.
                    if (dist != 0) want = attack == 0 ? (after <= 3 && dy == 0) : !(after >= 4);
                    EXPECT_EQ(g1.attack, want) << (attack ? "chasing" : "patrolling") << " at " << dist
                                               << " columns, row offset " << dy << ", facing " << dir;
                }
}

// The kill test for every bot at every cell around the hero and the
// fireball: the fireball kills on its cell, the hero's feet exactly one row
// above while he is not rising; each kind's points; only a stood-on kill
// takes one from the bot counter.
TEST_F(Tobbin, EveryBotDiesOnlyUnderTheFeetOrTheFireball) {
    // Points by slot: 750 for each g bot, 1500 for each t bot.
    const int points[5] = {750, 750, 750, 1500, 1500};
    for (int i = 0; i < 5; ++i)
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                for (bool rising : {false, true})
                    for (bool ball : {false, true}) {
                        reset_state();
                        for (bot* b : bots) b->dead = 1;
                        bot& b = *bots[i];
                        b.dead = 0;
                        p.x = 10;
                        p.y = 10;
                        p.jump = rising;
                        p.score = 100;
                        botc = 3;
                        b.x = 10 + dx;
                        b.y = 10 + dy;
                        // The fireball two cells left of the hero, or on the bot's cell.
                        bul.shot = 1;
                        bul.dir = 2;
                        // Away from the bot, the ball sits at (5,3), a cell none of the bots here
                        // reaches.
                        bul.x = ball ? b.x : 5;
                        bul.y = ball ? b.y : 3;
                        check_kill();
                        // The feet kill the bot only right under them (dx 0, dy 1) and only while
                        // the hero is not rising.
                        const bool feet = dx == 0 && dy == 1 && !rising;
                        const bool dies = ball || feet;
                        SCOPED_TRACE(::testing::Message() << "bot " << i << " at " << dx << "," << dy
                                                          << (rising ? " rising" : "") << (ball ? " fireball" : ""));
                        EXPECT_EQ(b.dead, dies ? 1 : 0);
                        EXPECT_EQ(p.score, 100 + (dies ? points[i] : 0));
                        // botc drops by one only for a feet kill without the ball; when the ball
                        // kills too, it stays at 3.
                        EXPECT_EQ(botc, 3 - (feet && !ball ? 1 : 0));
                        EXPECT_EQ(bul.shot, ball ? 0 : 1);
                    }
}

// The fireball passes over and under bots: it kills only on its own row, on
// its cell or the cell it steps to.
TEST_F(Tobbin, TheFireballKillsOnlyOnItsRow) {
    // The ball flies along row 1 from column 5; only g2 is alive, placed in the cells around it.
    TestWorld tw({"..........", "..........", "..........", "##########"});
    for (int dir : {1, 2})
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                reset_state();
                for (bot* b : bots) b->dead = 1;
                g2.dead = 0;
                bul.shot = 1;
                bul.dir = dir;
                bul.x = 5;
                bul.y = 1;
                g2.x = 5 + dx;
                g2.y = 1 + dy;
                bul.update(tw.def);
                const int s = dir == 1 ? -1 : 1;
                // It kills only on its own row, on its cell or on the one it steps to.
                EXPECT_EQ(g2.dead, dy == 0 && (dx == 0 || dx == s) ? 1 : 0)
                    << "bot at " << dx << "," << dy << " flying " << dir;
            }
}

// Every set of the keys read in play, held in one frame on open floor and
// against a brick, facing either way: right wins over left, the jump and the
// throw start from where the walk left him, facing as it left him.
TEST_F(Tobbin, EveryKeySetHeldInPlay) {
    // Bit k of set holds keys[k]: bit 0 right, bit 1 left, bit 2 space, bit 3 M.
    const int keys[4] = {KEY_RIGHT, KEY_LEFT, KEY_SPACE, KEY_M};
    for (bool wall : {false, true})
        for (int dir : {1, 2})
            for (int set = 0; set < 16; ++set) {
                // A brick on each side of the hero when `wall`.
                TestWorld tw({"......", wall ? "..#.#." : "......", "######"});
                reset_state();
                for (bot* b : bots) b->dead = 1;
                p.x = 3;
                p.y = 1;
                p.dir = dir;
                release_all();
                for (int k = 0; k < 4; ++k)
                    if (set & (1 << k)) press(keys[k]);
                const bool r = set & 1, l = set & 2, sp = set & 4, m = set & 8;
                move_hero(tw.def);
                release_all();
                int want_x = 3, want_dir = dir;
                // Right wins when both are held. Facing away only turns him; facing the way of the
                // key he walks unless the brick stops him.
                if (r) {
                    if (dir == 1)
                        want_dir = 2;
                    else if (!wall)
                        want_x = 4;
                } else if (l) {
                    if (dir == 2)
                        want_dir = 1;
                    else if (!wall)
                        want_x = 2;
                }
                SCOPED_TRACE(::testing::Message() << "keys " << set << " facing " << dir << (wall ? " walled" : ""));
                EXPECT_EQ(p.x, want_x);
                EXPECT_EQ(p.dir, want_dir);
                EXPECT_EQ(p.draw, r || l ? 1 : 0);
                EXPECT_EQ(p.jump, sp ? 1 : 0);
                if (sp) {
                    // A jump that starts sets ty to 1.
                    EXPECT_EQ(p.ty, 1);
                }
                EXPECT_EQ(bul.shot, m ? 1 : 0);
                if (m) {
                    // The fireball starts on his cell after the walk, facing as the walk left him.
                    EXPECT_EQ(bul.x, want_x);
                    EXPECT_EQ(bul.y, 1);
                    EXPECT_EQ(bul.dir, want_dir);
                }
            }
}

// Every set of 1, 2 and 3 held at the pause and at the retry screen: 1 wins
// over 2, 2 over 3; leaving stops the world's music on the pause only (the
// retry screen has stopped it already).
TEST_F(Tobbin, EveryKeySetAtThePauseAndRetryScreens) {
    std::vector<std::string> heard;
    on_stop = [&](SAMPLE*) { heard.push_back("stop"); };
    // A small sample stands in the world's music, so stopping it can be heard through on_stop.
    gmus = create_sample(8, 0, 1000, 4);
    for (bool retry : {false, true})
        for (int set = 1; set < 8; ++set) {
            reset_state();
            heard.clear();
            release_all();
            if (set & 1) press(KEY_1);
            if (set & 2) press(KEY_2);
            if (set & 4) press(KEY_3);
            // tobbin::pause names the game's pause screen.
            const int got = retry ? retry_screen() : tobbin::pause();
            release_all();
            // 1 wins over 2, and 2 over 3: 1 gives 0 (play on), 2 gives 10 (save and leave), 3
            // alone gives -1 (leave without saving).
            const int want = (set & 1) ? 0 : (set & 2) ? 10 : -1;
            SCOPED_TRACE(::testing::Message() << (retry ? "retry screen" : "pause") << ", keys " << set);
            EXPECT_EQ(got, want);
            // The retry screen stops the music on showing; the pause only on leaving.
            EXPECT_EQ(heard.size(), size_t(retry ? 1 : want != 0 ? 1 : 0));
        }
    on_stop = nullptr;
}

// Each box of the menu answers only strictly inside its four edges: just
// inside each edge, on it, and just outside it. The instructions page's
// Back answers on its edges too, and nowhere beside them.
TEST_F(Files, EveryBoxTheMouseClicksAnswersInsideItsFourEdges) {
    // The box edges in screen pixels; edges marks Back on the instructions page, which answers on
    // its edges too.
    struct Box {
        const char* what;
        int l, t, r, b;
        bool edges;  // the edges themselves answer
    } const boxes[] = {{"Continue", 300, 40, 420, 100, false},      {"New Game", 300, 150, 420, 210, false},
                       {"Instructions", 300, 230, 420, 290, false}, {"Credits", 300, 310, 420, 370, false},
                       {"sound switch", 300, 390, 420, 450, false}, {"Quit", 10, 10, 130, 70, false},
                       {"Back", 400, 400, 520, 460, true}};
    credscrn = create_bitmap(640, 700);
    for (const Box& bx : boxes) {
        // The middle of the box: for Back, (460,430).
        const int mx = (bx.l + bx.r) / 2, my = (bx.t + bx.b) / 2;
        const struct {
            int x, y;
            const char* where;
        } points[] = {{mx, my, "middle"},          {bx.l, my, "left edge"},       {bx.l + 1, my, "inside the left edge"},
                      {bx.l - 1, my, "left of it"}, {bx.r, my, "right edge"},      {bx.r - 1, my, "inside the right edge"},
                      {bx.r + 1, my, "right of it"}, {mx, bx.t, "top edge"},       {mx, bx.t + 1, "inside the top edge"},
                      {mx, bx.t - 1, "above it"},    {mx, bx.b, "bottom edge"},    {mx, bx.b - 1, "inside the bottom edge"},
                      {mx, bx.b + 1, "below it"},    {bx.l + 1, bx.t + 1, "inside the top left corner"},
                      {bx.r - 1, bx.b - 1, "inside the bottom right corner"}};
        for (const auto& pt : points) {
            SCOPED_TRACE(std::string(bx.what) + ", " + pt.where);
            // strictly is inside all four edges, within is on or inside them.
            const bool strictly = pt.x > bx.l && pt.x < bx.r && pt.y > bx.t && pt.y < bx.b;
            const bool within = pt.x >= bx.l && pt.x <= bx.r && pt.y >= bx.t && pt.y <= bx.b;
            const bool want = bx.edges ? within : strictly;
            reset_state();
            mute = 1;
            drawmen = 0;
            int polls = 0;
            bool left_page = false;
            // Back is tested on the instructions page itself.
            if (bx.edges) {
                // The page polls: the click at the point in the first poll, then
                // the button up in Back's middle; the page must end on the click or not at all.
                on_wait = [&](int) {
                    ++polls;
                    if (polls == 1) {
                        mouse_x = pt.x, mouse_y = pt.y, mouse_b = 1;
                    } else if (polls == 2) {
                        mouse_b = 0;
                    } else if (polls == 3) {
                        mouse_x = mx, mouse_y = my, mouse_b = 1;
                    }
                };
                instructions();
                left_page = true;
                // A click that answers ends the page on the first poll. One that does not needs
                // the button up on the second poll and Back's middle on the third, so 3.
                EXPECT_EQ(polls, want ? 1 : 3);
            } else {
                // Pages opened by the menu are left at once: the credits scroll alone, Back is clicked.
                on_wait = [&](int) {
                    ++polls;
                    // Each poll clicks (460,430), Back's middle, so a page the menu opens is left
                    // at once and main_menu returns.
                    mouse_x = 460, mouse_y = 430, mouse_b = 1;
                };
                mouse_x = pt.x;
                mouse_y = pt.y;
                mouse_b = 1;
                main_menu();
                const std::string w = bx.what;
                const bool answered = w == "Continue"       ? menu == 7
                                      : w == "New Game"     ? menu == 6
                                      : w == "Quit"         ? menu == 0
                                      : w == "sound switch" ? mute == -1
                                                            : drawmen == 1 && polls > 0;
                EXPECT_EQ(answered, want);
            }
            (void)left_page;
            on_wait = nullptr;
            mouse_b = 0;
        }
    }
}

// Every combination of the load test's failures: the code left on the
// corrupt-save screen is the last one written, in the order world, cell,
// facing, score, and world and facing both 0 over them all.
TEST_F(Files, EveryCombinationOfFailedLoadTestsShowsItsCode) {
    const int red = makecol(220, 0, 0), blue = makecol(10, 10, 255);
    for (int set = 1; set < 16; ++set)
        for (bool zeros : {false, true}) {
            const bool bad_world = set & 1, bad_dir = set & 2, bad_cell = set & 4, bad_score = set & 8;
            // World and facing both 0 exist only when both are bad, so the zero variant skips
            // every other set.
            if (zeros && !(bad_world && bad_dir)) continue;
            reset_state();
            // A bad value is 5 for the world, 3 for facing, one past MAX_COLUMN for the column and
            // -1 for the score.
            world = bad_world ? (zeros ? 0 : 5) : 2;
            p.dir = bad_dir ? (zeros ? 0 : 3) : 1;
            p.x = bad_cell ? MAX_COLUMN + 1 : 10;
            p.y = 10;
            p.score = bad_score ? -1 : 500;
            make_save();
            world = p.x = p.y = p.dir = p.score = 77;
            load_save();
            // The code shown is the last one written in the order world, cell, facing, score, so
            // the score wins over all, then facing, then the cell. Both zero wins over everything.
            const char* want = zeros       ? "ERROR: 50000"
                               : bad_score ? "ERROR: 59384"
                               : bad_dir   ? "ERROR: 56345"
                               : bad_cell  ? "ERROR: 52635"
                                           : "ERROR: 59273";
            SCOPED_TRACE(::testing::Message() << "failures " << set << (zeros ? ", world and facing 0" : ""));
            EXPECT_NE(save_faults(), 0u);
            press(KEY_ESC);
            EXPECT_EQ(cgs(), 0);
            release_all();
            EXPECT_TRUE(bc_test::shows_text(want, 200, 100, red, blue)) << want;
        }
    // World 0 alone, facing right: the world's code, not the one for both.
    reset_state();
    world = 0;
    p.dir = 2;
    p.x = p.y = 5;
    make_save();
    load_save();
    press(KEY_ESC);
    cgs();
    release_all();
    EXPECT_TRUE(bc_test::shows_text("ERROR: 59273", 200, 100, red, blue));
}

using tobbin_test::Flow;
using tobbin_test::Save;
using tobbin_test::Stuck;

// Every end screen of a world with every key that leaves it, in each of the
// four worlds, through the world's own routine: the pause's and the retry
// screen's 1, 2 and 3. 1 plays on (the pause) or plays the world again (the
// retry screen); 2 saves and leaves; 3 leaves without saving.
TEST_F(Flow, EveryWorldsEndScreensWithEachKeyThatLeavesThem) {
    const world_def* ws[5] = {nullptr, &world1_def(), &world2_def(), &world3_def(), &world4_def()};
    int (*const init[5])() = {nullptr, world1_init, world2_init, world3_init, world4_init};
    // A cell to stand on and one above a spike, in each world.
    const int stand[5][2] = {{}, {29, 16}, {6, 23}, {8, 20}, {22, 18}};
    const int spike[5][2] = {{}, {45, 19}, {29, 31}, {25, 31}, {40, 22}};
    // The save file starts with this text, so a key that must not save can be shown to have left
    // it.
    const std::string before = "The game before\n";
    for (int w = 1; w <= 4; ++w)
        for (bool retry : {false, true})
            for (int k : {KEY_1, KEY_2, KEY_3}) {
                SCOPED_TRACE(::testing::Message() << "world " << w << (retry ? ", retry screen" : ", pause") << ", key "
                                                  << (k == KEY_1 ? 1 : k == KEY_2 ? 2 : 3));
                p = player{};
                bul = projectile{};
                for (bot* b : bots) *b = bot{};
                setup_bots();
                // The worlds' state counters are cleared, since reset_state does not touch them.
                w1c = w2c = w3c = w4c = 0;
                world = w;
                menu = 1;
                mute = -1;
                botc = 0;
                std::ofstream("Settings/savegame.svg") << before;
                const int* at = retry ? spike[w] : stand[w];
                int attempts = 0, frame = 0, screens = 0, frames_after = 0;
                waits.clear();
                frames = 0;
                // The script drives the game through its waits: 2000 starts an attempt, 40 and 80
                // end a frame, 10 is a poll of the pause or retry screen.
                script = [&](int ms) {
                    if (ms == 2000) {
                        release_all();
                        frame = 0;
                        // The hero is put at the chosen cell on the first attempt only; a replay
                        // starts where the world puts him.
                        if (++attempts == 1) put_hero(at[0], at[1]);
                    } else if (ms == 40 || ms == 80) {
                        bots_away();
                        ++frame;
                        if (screens >= 1) ++frames_after;
                        release_all();
                        // The pause in the first frame; after the first answer, the pause and 3.
                        if (!retry && screens == 0) press(KEY_ENTER);
                        // After the first answer, the next frame pauses again and leaves with 3,
                        // so a key that plays on still ends the world.
                        if (screens == 1) {
                            press(KEY_ENTER);
                            press(KEY_3);
                            screens = 2;
                        }
                    } else if (ms == 10 && screens == 0) {
                        release_all();
                        // The key under test is pressed at the first poll of the screen.
                        press(k);
                        screens = 1;
                    }
                };
                int result = -99;
                try {
                    result = init[w]();
                } catch (Stuck&) {
                    ADD_FAILURE() << "the world never ended";
                }
                script = nullptr;
                release_all();
                EXPECT_EQ(result, 5);
                EXPECT_EQ(screens >= 1, true) << "the screen was never shown";
                // Frames ended after the answer: the pause's own frame still ends; 1 then
                // plays one frame more (the pause) or a new attempt's first (the retry).
                EXPECT_EQ(attempts, k == KEY_1 && retry ? 2 : 1);
                // After 1: one frame more (the pause) or the new attempt's first frame, plus the
                // frame with the second pause, so 2.
                EXPECT_EQ(frames_after, k == KEY_1 ? 2 : retry ? 0 : 1);
                if (k == KEY_2) {
                    // A save from the pause holds the cell he stood on; from the retry screen the
                    // cell is not checked.
                    const Save s = saved(save_text());
                    EXPECT_EQ(s.world, w);
                    if (!retry) {
                        EXPECT_EQ(std::make_pair(s.x, s.y), std::make_pair(at[0], at[1]));
                    }
                    EXPECT_EQ(save_faults(), 0u);
                } else {
                    EXPECT_EQ(save_text(), before);
                }
                // The world's state is 10 after saving and -1 after leaving without saving.
                EXPECT_EQ(*ws[w]->state, k == KEY_2 ? 10 : -1);
            }
}

// The winner page and the corrupt-save screen are left by Esc alone: every
// other key the game reads leaves them showing.
TEST_F(Flow, TheWinnerPageAndTheCorruptSaveScreenAnswerEscAlone) {
    const int others[] = {KEY_1, KEY_2, KEY_3, KEY_ENTER, KEY_SPACE, KEY_M, KEY_LEFT, KEY_RIGHT};
    for (bool corrupt : {false, true})
        for (int k : others) {
            SCOPED_TRACE(::testing::Message() << (corrupt ? "corrupt-save screen" : "winner page") << ", key " << k);
            scrnh = 480;
            int polls = 0;
            // The corrupt-save screen polls with 5 ms waits, the winner page with 10 ms.
            const int poll_ms = corrupt ? 5 : 10;
            script = [&](int ms) {
                if (ms != poll_ms) return;
                ++polls;
                release_all();
                // Polls 1 to 4 hold the other key; only the fifth holds Esc, so leaving at any
                // other poll fails the count.
                press(polls < 5 ? k : KEY_ESC);
            };
            world = 0;
            p = player{};
            try {
                if (corrupt)
                    cgs();
                else
                    winner();
            } catch (Stuck&) {
                ADD_FAILURE() << "never left";
            }
            script = nullptr;
            release_all();
            EXPECT_EQ(polls, 5) << "left before Esc, or not on it";
        }
}

// Every line of the two files, as each way of writing them leaves it,
// against what the line may hold: its characters, its length, its ending.
TEST_F(Flow, EveryLineOfBothFilesAsEachWayOfWritingLeavesIt) {
    enum Chars { CODE, NUMBER, LETTERS, LETTERS_AND_SPACES, TEXT };
    struct Line {
        Chars chars;
        // len is checked only for LETTERS and LETTERS_AND_SPACES, and text only for TEXT.
        int len;            // LETTERS, LETTERS_AND_SPACES
        const char* text;   // TEXT
        bool newline = true;
    };
    // The setting file: a 4-digit code, then lowercase lines of 29, 29 and 32 characters.
    const std::vector<Line> cfg = {{CODE, 4, ""}, {LETTERS, 29, ""}, {LETTERS, 29, ""}, {LETTERS, 32, ""}};
    // The save: five number lines, then twelve lines of lowercase letters and spaces with fixed
    // lengths.
    std::vector<Line> save(5, Line{NUMBER, 0, ""});
    for (int len : {52, 54, 58, 56, 53, 55, 56, 57, 53, 52, 56, 57}) save.push_back({LETTERS_AND_SPACES, len, ""});
    // The notice's last line ends with no newline.
    const std::vector<Line> notice = {{TEXT, 0, "The gamesave was corrupt!"},
                                      {TEXT, 0, "Your data has been deleted!", false}};

    auto fresh = [&] {
        next_run();
        p = player{};
        for (bot* b : bots) *b = bot{};
        setup_bots();
        botc = 0;
        world = menu = drawmen = 1;
        script = nullptr;
    };
    // The program from the menu until `until` holds at a wait, there left.
    auto run_until = [&](std::function<void(int)> steps, std::function<bool(int)> until) {
        // The script runs the steps at each wait and throws Stuck when until holds, which leaves
        // run() at that wait.
        script = [&, steps, until](int ms) {
            steps(ms);
            if (until(ms)) throw Stuck{};
        };
        try {
            run();
            // run() returning means the program ended before until held.
            ADD_FAILURE() << "the program ended";
        } catch (Stuck&) {
        }
        script = nullptr;
    };
    auto switch_sound = [&](int before) {
        mute = before;
        // (360,420) is inside the sound switch's box.
        hold_mouse(360, 420);
        main_menu();
        lift_mouse();
    };
    const struct Way {
        const char* what;
        const char* file;
        const std::vector<Line>& lines;
        std::function<void()> write;
    } ways[] = {
        {"the sound switch turned off", "Settings/Tobbin.cfg", cfg, [&] { switch_sound(1); }},
        {"the sound switch turned on", "Settings/Tobbin.cfg", cfg, [&] { switch_sound(-1); }},
        {"a game started from the menu", "Settings/Tobbin.cfg", cfg,
         [&] {
             sound(false);
             // The game stops at the world's first 2000 ms wait, after New Game has written the
             // setting file.
             run_until([&](int ms) { if (ms == 50) new_game(); }, [](int ms) { return ms == 2000; });
         }},
        {"the automatic save after a won world", "Settings/savegame.svg", save,
         [&] {
             run_until(
                 [&](int ms) {
                     if (ms == 50) new_game();
                     if (ms == 2000) lift_mouse();
                     if ((ms == 40 || ms == 80) && world == 1) {
                         bots_away();
                         // Each frame of world 1 puts the hero on its finish, so the world is won
                         // and the save written before world 2 starts.
                         put_hero(tobbin_test::FINISH[1][0], tobbin_test::FINISH[1][1]);
                     }
                 },
                 [](int ms) { return ms == 2000 && world == 2; });
         }},
        {"save and quit from the pause", "Settings/savegame.svg", save,
         [&] {
             put_hero(29, 16);
             press(KEY_ENTER);
             press(KEY_2);
             EXPECT_EQ(world1_init(), 5);
         }},
        {"save and quit from the retry screen", "Settings/savegame.svg", save,
         [&] {
             // With the hero above the spikes, he dies at once and 2 answers the retry screen.
             put_hero(45, 19);  // above the spikes of row 20
             press(KEY_2);
             EXPECT_EQ(world1_init(), 5);
             EXPECT_EQ(w1c, 10);
         }},
        {"the corrupt-save notice", "Settings/savegame.svg", notice,
         [&] {
             // World 0 is rejected, so cgs shows the corrupt-save screen, which writes the notice.
             world = 0;
             press(KEY_ESC);
             EXPECT_EQ(cgs(), 0);
         }},
    };
    std::set<std::string> codes;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        fresh();
        // The file is removed first, so it exists afterwards only if this way wrote it.
        fs::remove(w.file);
        w.write();
        ASSERT_TRUE(fs::exists(w.file)) << "not written";
        const std::string text = tobbin_test::slurp(w.file);
        // Only the setting file has as many lines as cfg; its first line, the code, is collected.
        if (w.lines.size() == cfg.size()) codes.insert(text.substr(0, text.find('\n')));
        size_t at = 0;
        // A lambda run at once, so an ASSERT that fails leaves only this way's checks and the loop
        // goes on to the next way.
        [&] {
            for (size_t i = 0; i < w.lines.size(); ++i) {
                SCOPED_TRACE(::testing::Message() << "line " << i + 1);
                const Line& l = w.lines[i];
                const size_t end = text.find('\n', at);
                std::string line;
                // A line that must end in a newline fails when none follows; the last notice line
                // must have none after it.
                if (l.newline) {
                    ASSERT_NE(end, std::string::npos) << "no newline after it: \"" << text.substr(at) << "\"";
                    line = text.substr(at, end - at);
                    at = end + 1;
                } else {
                    EXPECT_EQ(end, std::string::npos) << "a newline after it";
                    line = text.substr(at, end == std::string::npos ? end : end - at);
                    at = text.size();
                }
                auto all = [&](const char* set) { return line.find_first_not_of(set) == std::string::npos; };
                const char* lower = "abcdefghijklmnopqrstuvwxyz";
                switch (l.chars) {
                case CODE:
                    EXPECT_TRUE(line.size() == 4 && all("0123456789") && line[0] != '0') << "\"" << line << "\"";
                    break;
                case NUMBER: {
                    // A leading '-' is allowed. The rest must be digits with no leading zero
                    // unless it is "0", and the number must fit in int32: "-12" passes, while
                    // "007" and "--1" do not.
                    const std::string digits = line.substr(!line.empty() && line[0] == '-');
                    EXPECT_TRUE(!digits.empty() && all("-0123456789") &&
                                digits.find('-') == std::string::npos && (digits == "0" || digits[0] != '0') &&
                                std::stoll(line) == int32_t(std::stoll(line)))
                        << "\"" << line << "\"";
                    break;
                }
                case LETTERS:
                    EXPECT_EQ(int(line.size()), l.len) << "\"" << line << "\"";
                    EXPECT_TRUE(all(lower)) << "\"" << line << "\"";
                    break;
                case LETTERS_AND_SPACES:
                    EXPECT_EQ(int(line.size()), l.len) << "\"" << line << "\"";
                    EXPECT_TRUE(all((std::string(lower) + " ").c_str())) << "\"" << line << "\"";
                    break;
                case TEXT:
                    EXPECT_EQ(line, l.text);
                    break;
                }
            }
            // Nothing may follow the last expected line.
            EXPECT_EQ(text.substr(at), "") << "more after the last line";
        }();
    }
    // The three setting writes leave two different codes: the on and the off code differ.
    EXPECT_EQ(codes.size(), 2u) << "the sound on and off codes are alike";
}

}  // namespace
