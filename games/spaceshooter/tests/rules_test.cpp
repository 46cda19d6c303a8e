// Corvahl's tick logic, driven one step at a time without a display or
// timer: motion, ships, bots, shots, collisions, stars, cameras, frames.
#include <allegro_headless.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "globals.h"

using namespace corvahl;

namespace {

class Corvahl : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        if (!buffer) {
            ASSERT_TRUE(load_media());  // no files here: every picture stays null
        }
        mute = 1;
        con = true;
        ovom = false;
        las.clear();
        parts.clear();
        bots.clear();
        p1_stars.clear();
        p2_stars.clear();
        botc = kb = 0;
        p1 = playership();
        p2 = playership();
    }
    void TearDown() override {
        wait_ms = real_wait;
        step_log = nullptr;
        AllegroHeadless::TearDown();
    }
    void (*const real_wait)(int) = wait_ms;

    // Puts one player in a quiet corner of the plane with the given mode.
    static void solo(int m, int health = 70) {
        mode = m;
        p1.playership_init(1);
        p1.health = health;
        p1.htim = 0;
        p1.shooting = 0;
    }

    static botship make_bot(int x, int y, int type) {
        int keep = p1.x;
        p1.x = 1;  // off the start place, so the asked type is kept
        botship b(x, y, type);
        p1.x = keep;
        return b;
    }
};

// ---------------------------------------------------------------- motion

TEST_F(Corvahl, DirectionTableStepsAndRangeGuard) {
    struct Case {
        int dir, sp, dx, dy;
    } cases[] = {{0, 1, 0, -8},   {32, 1, 0, -8}, {6, 3, 21, -6}, {2, 1, 3, -7},  {8, 1, 8, 0},
                 {16, 2, 0, 16},  {24, 1, -8, 0}, {14, 1, 2, 7},  {30, 1, -2, -7}, {33, 5, 0, 0},
                 {-1, 5, 0, 0},   {12, 0, 0, 0}};
    for (const Case& c : cases) {
        thing t;
        t.x = 100;
        t.y = -50;
        t.change_xy(c.dir, c.sp);
        EXPECT_EQ(t.x, 100 + c.dx) << "dir " << c.dir;
        EXPECT_EQ(t.y, -50 + c.dy) << "dir " << c.dir;
    }
}

TEST_F(Corvahl, EachQuarterTurnIsTheLastRotatedClockwise) {
    for (int d = 0; d < 24; ++d) {
        EXPECT_EQ(dir_step[d + 8][0], -dir_step[d][1]) << d;
        EXPECT_EQ(dir_step[d + 8][1], dir_step[d][0]) << d;
    }
    for (int d = 0; d <= 32; ++d) {
        double len = std::hypot(dir_step[d][0], dir_step[d][1]);
        EXPECT_GT(len, 7.2);
        EXPECT_LT(len, 8.6);
    }
}

TEST_F(Corvahl, DistanceTruncatesAndIsNeverNegative) {
    EXPECT_EQ(distance(0, 0, 3, 10), 10);  // 10.44
    EXPECT_EQ(distance(3, 10, 0, 0), 10);
    EXPECT_EQ(distance(-5, -5, -5, -5), 0);
    EXPECT_EQ(distance(-100, 0, 100, 0), 200);
    EXPECT_EQ(distance(0, 0, 7, 7), 9);  // 9.899
    EXPECT_DOUBLE_EQ(sqrd(-3), 9);
}

TEST_F(Corvahl, NewObjectsStartWithScreenPositionsAtZero) {
    laser l(5, 6, 7);
    particle q(1, 2, 3, 4);
    star s(8, 9);
    botship b = make_bot(10, 20, 2);
    EXPECT_EQ(l.tx, 5);
    EXPECT_EQ(l.ty, 6);
    EXPECT_EQ(l.sx1 | l.sy1 | l.sx2 | l.sy2, 0);
    EXPECT_EQ(q.dist, 4);
    EXPECT_EQ(q.sx1 | q.sy1 | q.sx2 | q.sy2, 0);
    EXPECT_EQ(s.sx1 | s.sy1 | s.sx2 | s.sy2, 0);
    EXPECT_EQ(b.shooting, 0);
    EXPECT_EQ(b.htim, 0);
    EXPECT_EQ(b.sx1 | b.sy1 | b.sx2 | b.sy2, 0);
}

// ---------------------------------------------------------------- players

TEST_F(Corvahl, PlayerStartValuesByMode) {
    struct Case {
        int mode, p, x, dir, health;
    } cases[] = {{1, 1, -500, 0, 70}, {2, 1, -500, 8, 50}, {2, 2, -400, 24, 50}, {1, 2, -400, 24, 50}};
    for (const Case& c : cases) {
        mode = c.mode;
        playership s;
        s.score = 99;
        s.isdead = s.turbo = true;
        s.htim = 7;
        s.playership_init(c.p);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, -500);
        EXPECT_EQ(s.dir, c.dir);
        EXPECT_EQ(s.health, c.health);
        EXPECT_EQ(s.rad, 27);
        EXPECT_EQ(s.speed, 1);
        EXPECT_EQ(s.score, 0);
        EXPECT_FALSE(s.isdead || s.turbo);
        EXPECT_EQ(s.htim, 7);  // kept from the last game
    }
}

TEST_F(Corvahl, TurningWrapsAtTheEndOfTheTickAndBothKeysCancel) {
    solo(1);
    press(KEY_X);
    get_p1_input();
    EXPECT_EQ(p1.dir, 32);
    press(KEY_C);
    get_p1_input();
    EXPECT_EQ(p1.dir, 32);
    release(KEY_X);
    get_p1_input();
    EXPECT_EQ(p1.dir, 0);
    get_p1_input();
    EXPECT_EQ(p1.dir, 1);
}

TEST_F(Corvahl, ShotFiredWhileTurningPastUpStaysAndHitsItsShooter) {
    solo(1);
    press(KEY_X);
    press(KEY_SPACE);
    press(KEY_B);
    get_p1_input();
    EXPECT_EQ(p1.x, -500);  // thrust at heading -1 does not move
    EXPECT_EQ(p1.y, -500);
    ASSERT_EQ(las.size(), 1u);
    EXPECT_EQ(las[0].x, -500);
    handle_las();
    handle_col();
    EXPECT_TRUE(las.empty());
    EXPECT_EQ(p1.health, 67);
    EXPECT_EQ(p1.htim, 150);
}

TEST_F(Corvahl, ThrustTurboAndItsRecharge) {
    solo(1);
    p1.dir = 8;  // to the right
    press(KEY_SPACE);
    press(KEY_N);
    get_p1_input();  // tick T: the thrust comes before the turbo key
    EXPECT_EQ(p1.x, -492);
    release(KEY_N);
    for (int t = 1; t <= 58; ++t) {
        int before = p1.x;
        get_p1_input();
        ASSERT_EQ(p1.x - before, 16) << "tick T+" << t;
    }
    int before = p1.x;
    get_p1_input();
    EXPECT_EQ(p1.x - before, 8);
    EXPECT_TRUE(p1.turbo);
    release(KEY_SPACE);
    for (int t = 60; t < 358; ++t) {
        press(KEY_N);
        get_p1_input();
        ASSERT_EQ(p1.speed, 1) << "turbo pressed again at tick T+" << t;
    }
    press(KEY_N);
    get_p1_input();  // T+358
    EXPECT_EQ(p1.speed, 2);
}

TEST_F(Corvahl, HeldFireShootsEveryEighthTickFourStepsAhead) {
    solo(1);
    press(KEY_B);
    for (int t = 0; t < 24; ++t) get_p1_input();
    ASSERT_EQ(las.size(), 3u);
    EXPECT_EQ(las[0].x, -500);
    EXPECT_EQ(las[0].y, -500 - 32);
}

TEST_F(Corvahl, RegenerationCapsAndWaitAfterAHit) {
    struct Case {
        int mode;
        bool ovom;
        int player, start, after;
    } cases[] = {{1, false, 1, 69, 70}, {1, false, 1, 70, 70}, {2, false, 1, 49, 50}, {2, false, 1, 50, 50},
                 {2, true, 1, 99, 100}, {2, true, 1, 100, 100}, {2, false, 2, 49, 50}, {2, true, 2, 99, 100},
                 {2, true, 2, 100, 100}};
    for (const Case& c : cases) {
        mode = c.mode;
        ovom = c.ovom;
        playership& p = c.player == 1 ? p1 : p2;
        p1.health = p2.health = 30;
        p.health = c.start;
        p.htim = 0;
        c.player == 1 ? get_p1_input() : get_p2_input();
        EXPECT_EQ(p.health, c.after) << "mode " << c.mode << " ovom " << c.ovom << " player " << c.player;
    }
    ovom = false;
    solo(1, 40);
    p1.htim = 150;
    for (int t = 0; t < 150; ++t) get_p1_input();
    EXPECT_EQ(p1.health, 41);  // the 150th tick brings htim to 0 and heals once
}

TEST_F(Corvahl, DestroyedShipTakesNoInputAndEndsTheGame) {
    solo(1, 0);
    p1.dir = 4;
    press(KEY_C);
    press(KEY_SPACE);
    press(KEY_B);
    get_p1_input();
    EXPECT_EQ(p1.dir, 4);
    EXPECT_EQ(p1.x, -500);
    EXPECT_TRUE(las.empty());
    EXPECT_FALSE(con);

    con = true;
    mode = 2;
    p1.health = 0;
    p2.health = 5;
    get_p2_input();
    EXPECT_TRUE(con);  // one of two players left: the game goes on
    p2.health = 0;
    get_p2_input();
    EXPECT_FALSE(con);
}

// ---------------------------------------------------------------- bots

TEST_F(Corvahl, EachModesStartClearsWhatTheLastGameCounted) {
    struct Case {
        const char* name;
        int mode;
        bool ovom;
        void (*init)();
        int bots;
    } cases[] = {{"one player", 1, false, opmode_init, 18},
                 {"two players", 2, false, tpmode_init, 20},
                 {"duel", 2, true, pvpmode_init, 0}};
    for (const Case& c : cases) {
        mode = c.mode;
        ovom = c.ovom;
        // What a long last game leaves behind.
        secs = 95;
        tsecs = 94;
        secs1 = 93;
        secs2 = 41;
        kb = 37;
        botc = 12;
        p1.score = 123400;
        p2.score = 5600;
        bots.assign(3, make_bot(10, 10, 2));
        parts.push_back(particle(1, 1, 1, 1));
        las.assign(1, laser(7, 7, 3));
        c.init();
        EXPECT_EQ(secs1, 0) << c.name;
        EXPECT_EQ(kb, 0) << c.name;
        EXPECT_EQ(secs, 0) << c.name;
        EXPECT_EQ(tsecs, 0) << c.name;
        if (c.mode == 2) {
            EXPECT_EQ(secs2, 0) << c.name;
            EXPECT_EQ(p2.score, 0) << c.name;
        }
        EXPECT_EQ(p1.score, 0) << c.name;
        EXPECT_EQ(botc, c.bots) << c.name;
        EXPECT_EQ(int(bots.size()), c.bots) << c.name;
        EXPECT_TRUE(parts.empty()) << c.name;
        EXPECT_EQ(las.size(), 1u) << c.name << ": shots in flight fly on";
    }
    ovom = false;
}

TEST_F(Corvahl, StartPopulationTypesComeFromTheCount) {
    mode = 1;
    opmode_init();
    std::vector<int> types;
    for (const botship& b : bots) types.push_back(b.type);
    EXPECT_EQ(types, (std::vector<int>{4, 5, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(botc, 18);
    const int rad[6] = {0, 11, 17, 28, 50, 55}, health[6] = {0, 10, 20, 40, 70, 100};
    for (const botship& b : bots) {
        EXPECT_EQ(b.rad, rad[b.type]);
        EXPECT_EQ(b.health, health[b.type]);
        EXPECT_EQ(b.dir, 5);
    }
    mode = 2;
    tpmode_init();
    EXPECT_EQ(bots.size(), 20u);
    EXPECT_EQ(bots[19].type, 1);
    ovom = true;
    botc = 0;
    p1.x = -500;
    EXPECT_EQ(botship(0, 0, 5).type, 1);  // against each other: killers only
}

TEST_F(Corvahl, OnlyLargerBotsFireFromAfar) {
    struct Case {
        int type, dist;
        bool fires;
    } cases[] = {{1, 150, true}, {1, 250, false}, {2, 250, true}, {5, 390, true}, {5, 410, false}};
    for (const Case& c : cases) {
        las.clear();
        p1.rad = 27;
        botship b = make_bot(0, c.dist, c.type);
        b.y = -c.dist;  // the target straight below: bearing 180, heading 16
        b.dir = 16;
        b.action(0, 0);
        EXPECT_EQ(!las.empty(), c.fires) << "type " << c.type << " at " << c.dist;
    }
}

TEST_F(Corvahl, BotSteersTowardItsTarget) {
    botship b = make_bot(0, 0, 3);
    b.dir = 0;
    b.action(300, 0);  // target to the right: bearing 90, heading 0: turn clockwise
    EXPECT_EQ(b.dir, 1);
    botship c = make_bot(0, 0, 3);
    c.dir = 16;
    c.action(-300, -1);  // above and to the left: true bearing about 270
    EXPECT_EQ(c.dir, 17);
    botship d = make_bot(0, 0, 3);
    d.dir = 8;
    int x0 = d.x;
    d.action(1000, 0);  // on target and far: step forward, no turn
    EXPECT_EQ(d.dir, 8);
    EXPECT_EQ(d.x, x0 + 8);
}

TEST_F(Corvahl, BotScheduleByModeAndType) {
    // Acts in 24 ticks by type 1..5. Type 1 acts every tick; the others after
    // their first wait (3, 4, 6, 8), then every wait of the mode's table.
    struct Case {
        int mode;
        int acts[6];
    } cases[] = {{1, {0, 24, 8, 6, 4, 3}}, {2, {0, 24, 11, 6, 4, 3}}};
    for (const Case& c : cases) {
        mode = c.mode;
        bots.clear();
        p1.x = 100000;  // far away: bots step and turn but never fire
        p1.y = 100000;
        p1.rad = 27;
        p1.health = 50;
        p2.x = -100000;
        p2.y = 100000;
        p2.health = 50;
        for (int t = 1; t <= 5; ++t) bots.push_back(make_bot(1000 * t, 0, t));
        std::vector<int> acts(6, 0);
        for (int tick = 0; tick < 24; ++tick) {
            std::vector<std::pair<int, int>> before;
            for (const botship& b : bots) before.push_back({b.x, b.y});
            handle_bots();
            for (size_t i = 0; i < bots.size(); ++i)
                if (before[i] != std::make_pair(bots[i].x, bots[i].y)) acts[bots[i].type]++;
        }
        for (int t = 1; t <= 5; ++t) EXPECT_EQ(acts[t], c.acts[t]) << "mode " << c.mode << " type " << t;
    }
}

TEST_F(Corvahl, BotActionByBearingAndDistance) {
    // A type-3 bot (radius 28) at the origin acts once toward a target.
    // The bearing rule: atan2 of the absolute offsets, plus 270 above-left,
    // else plus 90; it is the true bearing only in some quarters.
    struct Case {
        int tx, ty, dir;
        int dir_after;
        bool moves, fires;
    } cases[] = {
        {0, -300, 16, 16, true, true},    // straight above counts as 180
        {0, -300, 0, 1, true, false},     // ... so a bot heading up turns
        {-300, 0, 8, 8, true, true},      // straight left counts as 90
        {200, -200, 12, 12, true, true},  // above-right: 90 + 45
        {200, -200, 4, 5, true, false},
        {-200, 200, 12, 12, true, true},  // below-left: 90 + 45
        {-200, -200, 28, 28, true, true}, // above-left: the true 315
        {200, 200, 12, 12, true, true},   // below-right: the true 135
        {-53, -300, 1, 2, true, false},   // 350: no wrap, the long way round
        {0, 60, 16, 16, false, true},     // 60 - 27 - 28 = 5: too near to step
        {0, 61, 16, 16, true, true},
        {0, 399, 16, 16, true, true},     // fires inside 400 only
        {0, 400, 16, 16, true, false},
        {300, 0, 9, 8, true, false},      // 11.25 off course: turns, holds fire
    };
    for (const Case& c : cases) {
        las.clear();
        p1.rad = 27;
        botship b = make_bot(0, 0, 3);
        b.dir = c.dir;
        b.action(c.tx, c.ty);
        std::string where = std::to_string(c.tx) + "," + std::to_string(c.ty) + " dir " + std::to_string(c.dir);
        EXPECT_EQ(b.dir, c.dir_after) << where;
        EXPECT_EQ(b.x != 0 || b.y != 0, c.moves) << where;
        EXPECT_EQ(!las.empty(), c.fires) << where;
    }
}

TEST_F(Corvahl, TypeOneBotFiresEveryThirdActionAtMost) {
    struct Case {
        int type, actions, shots;
    } cases[] = {{1, 3, 1}, {1, 4, 2}, {1, 7, 3}, {2, 4, 4}};
    for (const Case& c : cases) {
        las.clear();
        p1.rad = 27;
        botship b = make_bot(0, 0, c.type);
        b.dir = 16;  // the target just below, in reach
        for (int i = 0; i < c.actions; ++i) b.action(0, 40);
        EXPECT_EQ(int(las.size()), c.shots) << "type " << c.type << " after " << c.actions;
    }
}

TEST_F(Corvahl, TwoPlayerBotsActTowardTheNearerPlayer) {
    // Player 1 to the right (bearing 90), player 2 below (180); the bot heads
    // right, so it stays on course for player 1 and turns for player 2.
    struct Case {
        int d1, d2, h1, h2;
        int dir_after;
        bool acts;
    } cases[] = {{300, 350, 50, 50, 8, true},  {350, 300, 50, 50, 9, true}, {300, 350, 0, 50, 9, true},
                 {5000, 350, 50, 0, 8, true},  {300, 300, 50, 50, 8, false}};
    for (const Case& c : cases) {
        mode = 2;
        bots.clear();
        p1.x = c.d1;
        p1.y = 0;
        p2.x = 0;
        p2.y = c.d2;
        p1.rad = p2.rad = 27;
        p1.health = c.h1;
        p2.health = c.h2;
        bots.push_back(make_bot(0, 0, 3));
        bots[0].dir = 8;
        bots[0].tim = 1;
        handle_bots();
        EXPECT_EQ(bots[0].dir, c.dir_after) << c.d1 << " / " << c.d2;
        EXPECT_EQ(bots[0].x != 0, c.acts) << c.d1 << " / " << c.d2;
        EXPECT_EQ(bots[0].tim, 4);
    }
}

TEST_F(Corvahl, RefillLinesUpFromTheLivingPlayer) {
    struct Case {
        int mode, h2;
        bool near_p2;
    } cases[] = {{1, 50, false}, {2, 50, true}, {2, 0, false}};
    for (const Case& c : cases) {
        mode = c.mode;
        p1.x = 1000;
        p1.y = 0;
        p2.x = -3000;
        p2.y = 500;
        p1.health = 50;
        p2.health = c.h2;
        bots.clear();
        bots.push_back(make_bot(50, 50, 2));
        bots[0].health = 0;
        bots[0].isdead = true;
        botc = 14;
        respawn_dead_bots();
        EXPECT_EQ(botc, 30);
        const playership& p = c.near_p2 ? p2 : p1;
        ASSERT_EQ(bots.size(), 16u);
        EXPECT_EQ(bots[0].x, p.x + 1400) << "mode " << c.mode << " p2 health " << c.h2;
        EXPECT_EQ(bots[15].y, p.y + 2900) << "mode " << c.mode << " p2 health " << c.h2;
    }
}

TEST_F(Corvahl, TwoPlayerBotWithEqualDistancesWaitsWithoutActing) {
    mode = 2;
    p1.health = p2.health = 0;  // both count as 10000 away
    bots.push_back(make_bot(500, 500, 3));
    bots[0].tim = 1;
    handle_bots();
    EXPECT_EQ(bots[0].x, 500);
    EXPECT_EQ(bots[0].tim, 4);
}

TEST_F(Corvahl, DeadBotsScoreOnceForBothPlayers) {
    mode = 1;
    for (int t = 1; t <= 5; ++t) bots.push_back(make_bot(1000 * t, 0, t));
    bots[1].health = 0;
    bots[4].health = -3;
    pts_4_dead_bots();
    pts_4_dead_bots();
    EXPECT_EQ(kb, 2);
    EXPECT_EQ(botc, 3);
    EXPECT_EQ(p1.score, 700);
    EXPECT_EQ(p2.score, 700);
}

TEST_F(Corvahl, RefillAfterTheFourthLossBringsThirtyAndClearsWrecks) {
    mode = 1;
    opmode_init();
    p1.x = -499;  // moved off the start place
    for (int i = 0; i < 4; ++i) {
        respawn_dead_bots();
        EXPECT_EQ(bots.size(), 18u);
        bots[i * 2].health = 0;
        pts_4_dead_bots();
    }
    EXPECT_EQ(botc, 14);
    respawn_dead_bots();
    EXPECT_EQ(botc, 30);
    EXPECT_EQ(bots.size(), 30u);
    for (const botship& b : bots) EXPECT_FALSE(b.isdead);
    // the new ones on a diagonal from the player, 100 pixels further each
    EXPECT_EQ(bots[14].x, p1.x + 1400);
    EXPECT_EQ(bots[29].y, p1.y + 2900);

    ovom = true;
    bots[0].health = 0;
    pts_4_dead_bots();
    botc = 10;
    respawn_dead_bots();
    EXPECT_EQ(botc, 10);  // never in the duel
}

// ---------------------------------------------------------------- shots and collisions

TEST_F(Corvahl, ShotFliesTwoStepsAndExpiresPast500) {
    las.push_back(laser(10, 10, 8));
    int ticks = 0;
    while (!las.empty() && ticks < 100) {
        handle_las();
        ++ticks;
    }
    EXPECT_EQ(ticks, 33);  // 32 moves of 16 reach 512 > 500, removed on the next look
}

TEST_F(Corvahl, PlayersOwnShotIsOutOfReach) {
    solo(1);
    press(KEY_B);
    get_p1_input();
    handle_las();
    handle_col();
    EXPECT_EQ(las.size(), 1u);
    EXPECT_EQ(p1.health, 70);
}

TEST_F(Corvahl, ShotReachingBothPlayersHitsOnlyPlayerOne) {
    mode = 2;
    p1.x = p2.x = 100;
    p1.y = 100;
    p2.y = 156;  // 56 apart: not touching
    p1.rad = p2.rad = 27;
    p1.health = p2.health = 50;
    las.push_back(laser(100, 128, 0));  // within reach of both
    handle_col();
    EXPECT_EQ(p1.health, 47);
    EXPECT_EQ(p2.health, 50);
    EXPECT_TRUE(las.empty());
}

TEST_F(Corvahl, BumpsAndHits) {
    mode = 1;
    p1.x = 200;
    p1.y = 200;
    p1.rad = 27;
    p1.health = 70;
    bots.push_back(make_bot(200, 240, 2));  // 40 apart, radii 27 + 17
    bots[0].dir = 0;
    handle_col();
    EXPECT_EQ(p1.health, 67);
    EXPECT_EQ(p1.htim, 150);
    EXPECT_EQ(bots[0].health, 15);
    EXPECT_EQ(bots[0].y, 240 + 56);  // pushed back along its heading

    // two bots touching both bounce, each pair seen from both sides
    bots.clear();
    botc = 0;
    bots.push_back(make_bot(1000, 1000, 1));
    bots.push_back(make_bot(1010, 1000, 1));
    bots[0].dir = 8;
    bots[1].dir = 24;
    handle_col();
    EXPECT_EQ(bots[0].health, 5);
    EXPECT_EQ(bots[1].health, 5);

    // a shot hits a bot and is used up; a wreck and a bot at x = 0 are passed over
    las.clear();
    bots.clear();
    bots.push_back(make_bot(0, 500, 3));
    bots.push_back(make_bot(600, 500, 3));
    bots.push_back(make_bot(800, 500, 3));
    bots[1].health = 0;
    las.push_back(laser(1, 500, 0));
    las.push_back(laser(600, 500, 0));
    las.push_back(laser(800, 510, 0));
    handle_col();
    EXPECT_EQ(bots[0].health, 40);
    EXPECT_EQ(bots[2].health, 37);
    EXPECT_EQ(bots[2].htim, 150);
    ASSERT_EQ(las.size(), 2u);
    EXPECT_EQ(las[1].x, 600);
}

// A shot reaches a ship when its distance is at most the ship's radius
// plus 2: each player and each bot size, at that reach and a pixel past it.
TEST_F(Corvahl, ShotReachesEachShipAtTwoPastItsRadius) {
    struct Case {
        const char* target;
        int bot_type, rad;
    } cases[] = {{"player 1", 0, 27}, {"player 2", -1, 27}, {"bot of size 1", 1, 11}, {"bot of size 2", 2, 17},
                 {"bot of size 3", 3, 28}, {"bot of size 4", 4, 50}, {"bot of size 5", 5, 55}};
    for (const Case& c : cases) {
        for (int past : {2, 3}) {
            mode = 2;
            las.clear();
            bots.clear();
            botc = 0;
            p1 = playership();
            p2 = playership();
            p1.rad = p2.rad = 27;
            p1.health = p2.health = 50;
            p1.x = -5000;
            p2.x = 5000;
            const int x = 1000, y = 1000;
            if (c.bot_type == 0) {
                p1.x = x;
                p1.y = y;
            } else if (c.bot_type < 0) {
                p2.x = x;
                p2.y = y;
            } else {
                bots.push_back(make_bot(x, y, c.bot_type));
                ASSERT_EQ(bots[0].rad, c.rad) << c.target;
            }
            las.push_back(laser(x, y + c.rad + past, 0));
            handle_col();
            EXPECT_EQ(las.empty(), past == 2) << c.target << ", a shot " << c.rad + past << " away";
        }
    }
}

// Sounds of the collision pass, by name and volume.
std::vector<std::string> heard;
SAMPLE fake_col, fake_lashit;  // only their addresses are used

struct HearCollisionSounds {
    SAMPLE* const was_col = col;
    SAMPLE* const was_lashit = lashit;
    void (*const was_sfx)(SAMPLE*, int, int, int, int) = sfx;
    HearCollisionSounds() {
        heard.clear();
        col = &fake_col;
        lashit = &fake_lashit;
        sfx = [](SAMPLE* s, int vol, int, int, int) {
            heard.push_back(std::string(s == col ? "col " : s == lashit ? "lashit " : "other ") + std::to_string(vol));
        };
    }
    ~HearCollisionSounds() {
        col = was_col;
        lashit = was_lashit;
        sfx = was_sfx;
    }
};

// A bot at world x = 0 bumps no player and no bot and takes no shot, and a
// shot at x = 0 hits no bot; a player or a shot at x = 0 still meets the
// players. Each scene is run with its marked object at x = 0 and, the same
// otherwise, at x = 1, where everything in it takes part.
TEST_F(Corvahl, BotsPassOverAnObjectAtXZeroWhilePlayersStillMeetIt) {
    enum Kind { P1, P2, BOT1, BOT2, BOT3, SHOT };
    const int X = INT_MIN;     // the marked object's x: 0, then 1
    const int GONE = INT_MIN;  // a shot used up
    struct Piece {
        Kind kind;
        int x, y, dir;
        // when the scene takes part: health lost, the heal timer, and where
        // it ends (a bounce is 7 steps back along its own heading)
        int loss, htim, y_after;
    };
    struct Row {
        const char* what;
        int mode;
        bool skipped_at_zero;
        std::vector<Piece> pieces;
        std::vector<std::string> sounds;  // when the scene takes part
    } rows[] = {
        {"players touch, player 1 marked", 2, false,
         {{P1, X, 1000, 0, 3, 150, 1000}, {P2, 10, 1040, 0, 5, 150, 1096}}, {"col 215", "col 140"}},
        {"players touch, player 2 marked", 2, false,
         {{P1, 10, 1000, 0, 3, 150, 1000}, {P2, X, 1040, 0, 5, 150, 1096}}, {"col 215", "col 140"}},
        {"a marked bot on player 1, alone", 1, true,
         {{BOT2, X, 1000, 0, 5, 0, 1056}, {P1, 10, 970, 0, 3, 150, 970}}, {"col 140"}},
        {"a marked bot on player 1, two players", 2, true,
         {{BOT2, X, 1000, 0, 5, 0, 1056}, {P1, 10, 970, 0, 3, 150, 970}}, {"col 140"}},
        {"a marked bot on player 2", 2, true,
         {{BOT2, X, 1000, 0, 5, 0, 1056}, {P2, 10, 970, 0, 3, 150, 970}}, {"col 140"}},
        {"a marked shot on player 1", 1, false,
         {{SHOT, X, 1020, 0, 0, 0, GONE}, {P1, 10, 1000, 0, 3, 150, 1000}}, {"lashit 190"}},
        {"a shot on player 1, marked", 1, false,
         {{SHOT, 10, 1020, 0, 0, 0, GONE}, {P1, X, 1000, 0, 3, 150, 1000}}, {"lashit 190"}},
        {"a marked shot on player 2", 2, false,
         {{SHOT, X, 1020, 0, 0, 0, GONE}, {P2, 10, 1000, 0, 3, 150, 1000}}, {"lashit 190"}},
        {"a shot on player 2, marked", 2, false,
         {{SHOT, 10, 1020, 0, 0, 0, GONE}, {P2, X, 1000, 0, 3, 150, 1000}}, {"lashit 190"}},
        {"two bots touch, the first marked", 1, true,
         {{BOT1, X, 1000, 16, 5, 0, 944}, {BOT1, 10, 1018, 0, 5, 0, 1074}}, {"col 140", "col 140"}},
        {"two bots touch, the second marked", 1, true,
         {{BOT1, 10, 1000, 16, 5, 0, 944}, {BOT1, X, 1018, 0, 5, 0, 1074}}, {"col 140", "col 140"}},
        {"a shot on a marked bot", 1, true,
         {{BOT3, X, 1000, 0, 3, 150, 1000}, {SHOT, 10, 1020, 0, 0, 0, GONE}}, {"lashit 190"}},
        {"a marked shot on a bot", 1, true,
         {{BOT3, 10, 1000, 0, 3, 150, 1000}, {SHOT, X, 1020, 0, 0, 0, GONE}}, {"lashit 190"}},
    };
    HearCollisionSounds hear;
    for (const Row& r : rows) {
        for (int x : {0, 1}) {
            const std::string name = std::string(r.what) + ", marked at x = " + std::to_string(x);
            const bool takes_part = x == 1 || !r.skipped_at_zero;
            mode = r.mode;
            las.clear();
            bots.clear();
            botc = 0;
            for (playership* p : {&p1, &p2}) {  // out of everyone's reach unless placed
                *p = playership();
                p->rad = 27;
                p->health = 50;
                p->x = p->y = p == &p1 ? -5000 : 5000;
            }
            for (const Piece& q : r.pieces) {
                const int at = q.x == X ? x : q.x;
                if (q.kind == SHOT) {
                    las.push_back(laser(at, q.y, q.dir));
                } else if (q.kind == P1 || q.kind == P2) {
                    playership& p = q.kind == P1 ? p1 : p2;
                    p.x = at;
                    p.y = q.y;
                    p.dir = q.dir;
                } else {
                    bots.push_back(make_bot(at, q.y, q.kind - BOT1 + 1));
                    bots.back().dir = q.dir;
                }
            }
            const playership p1_was = p1, p2_was = p2;
            const std::vector<botship> bots_was = bots;
            heard.clear();
            handle_col();

            std::vector<std::pair<int, int>> shots_left, shots_want;
            for (const laser& l : las) shots_left.push_back({l.x, l.y});
            size_t bot = 0;
            for (const Piece& q : r.pieces) {
                const int at = q.x == X ? x : q.x;
                if (q.kind == SHOT) {
                    if (!takes_part || q.y_after != GONE) shots_want.push_back({at, q.y});
                    continue;
                }
                const bool is_bot = q.kind != P1 && q.kind != P2;
                const ship& now = is_bot ? static_cast<const ship&>(bots[bot])
                                         : q.kind == P1 ? static_cast<const ship&>(p1) : p2;
                const ship& was = is_bot ? static_cast<const ship&>(bots_was[bot])
                                         : q.kind == P1 ? static_cast<const ship&>(p1_was) : p2_was;
                const std::string who = is_bot ? "bot " + std::to_string(bot) : q.kind == P1 ? "player 1" : "player 2";
                bot += is_bot;
                EXPECT_EQ(now.x, at) << name << ": " << who;
                EXPECT_EQ(now.y, takes_part ? q.y_after : q.y) << name << ": " << who;
                EXPECT_EQ(now.health, was.health - (takes_part ? q.loss : 0)) << name << ": " << who;
                EXPECT_EQ(now.htim, takes_part ? q.htim : 0) << name << ": " << who;
            }
            EXPECT_EQ(shots_left, shots_want) << name;
            EXPECT_EQ(heard, takes_part ? r.sounds : std::vector<std::string>{}) << name;
            // a player left out of the scene is untouched
            for (const playership* p : {&p1, &p2}) {
                const Kind k = p == &p1 ? P1 : P2;
                if (std::any_of(r.pieces.begin(), r.pieces.end(), [k](const Piece& q) { return q.kind == k; }))
                    continue;
                const playership& was = p == &p1 ? p1_was : p2_was;
                EXPECT_EQ(std::make_tuple(p->x, p->y, p->health, p->htim),
                          std::make_tuple(was.x, was.y, was.health, was.htim))
                    << name << ": player " << (k == P1 ? 1 : 2) << ", out of the scene, changed";
            }
        }
    }
}

TEST_F(Corvahl, StuckShotOfABotThatDiedIsDropped) {
    mode = 1;
    p1.health = 70;
    p1.x = 5000;
    las.push_back(laser(100, 100, 33));
    handle_las();
    handle_col();
    EXPECT_TRUE(las.empty());
}

TEST_F(Corvahl, ExplosionParticlesLiveForTheWrecksRadius) {
    mode = 1;
    struct Case {
        int type, lo, hi;
    } cases[] = {{1, 2, 2}, {5, 7, 8}};
    for (const Case& c : cases) {
        parts.clear();
        bots.clear();
        bots.push_back(make_bot(300, 300, c.type));
        bots[0].health = 0;
        handle_parts();
        ASSERT_EQ(parts.size(), 33u);
        pts_4_dead_bots();
        std::vector<int> seen(33, 0);
        for (int t = 0; t < 20; ++t) {
            for (const particle& q : parts) seen[q.dir]++;
            handle_parts();
        }
        EXPECT_TRUE(parts.empty());
        for (int d = 0; d <= 32; ++d) {
            EXPECT_GE(seen[d], c.lo) << "type " << c.type << " dir " << d;
            EXPECT_LE(seen[d], c.hi) << "type " << c.type << " dir " << d;
        }
    }
}

// ---------------------------------------------------------------- stars and cameras

TEST_F(Corvahl, StarFieldIsMadeAroundTheShipAndThinnedFarBehind) {
    mode = 1;
    p1.x = 1000;
    p1.y = 2000;
    create_stars(1);
    ASSERT_EQ(p1_stars.size(), 301u);
    for (const star& s : p1_stars) {
        EXPECT_GE(s.x - p1.x, -499);
        EXPECT_LE(s.x - p1.x, 500);
        EXPECT_GE(s.y - p1.y, -349);
        EXPECT_LE(s.y - p1.y, 350);
    }
    p1_stars.push_back(star(p1.x + 750, p1.y));
    p1_stars.push_back(star(p1.x + 751, p1.y));
    p1.x -= 10000;  // jump away: everything but nothing is left
    p1.tx = p1.x;
    p1.ty = p1.y;
    handle_stars();
    EXPECT_TRUE(p1_stars.empty());
    p1.x += 10000;
    p1_stars.push_back(star(p1.x + 750, p1.y));
    p1_stars.push_back(star(p1.x + 751, p1.y));
    handle_stars();
    ASSERT_EQ(p1_stars.size(), 1u);
    EXPECT_EQ(p1_stars[0].x, p1.x + 750);
}

TEST_F(Corvahl, StarBandsFollowTheHeading) {
    struct Case {
        int dir, stars;
    } cases[] = {{0, 75}, {4, 75}, {8, 125}, {12, 75}, {16, 100}, {20, 75}, {24, 125}, {28, 75}, {32, 75}};
    for (const Case& c : cases) {
        mode = 1;
        p1_stars.clear();
        p1.x = 0;
        p1.y = 0;
        p1.cst = 10;
        p1.tx = 8;  // moved in this tick
        p1.ty = 0;
        p1.dir = c.dir;
        handle_stars();
        EXPECT_EQ(int(p1_stars.size()), c.stars) << "dir " << c.dir;
        EXPECT_EQ(p1.cst, 0);
    }
    p1_stars.clear();
    p1.cst = 10;
    p1.tx = p1.x;  // pushed, not flown: no stars
    p1.ty = p1.y;
    handle_stars();
    EXPECT_TRUE(p1_stars.empty());
}

TEST_F(Corvahl, CamerasPlaceAndHideByView) {
    mode = 2;
    p1.x = 1000;
    p1.y = 1000;
    p2.x = -300;
    p2.y = 400;
    p1.health = p2.health = 50;
    struct Case {
        int dy;
        bool shown;
    } cases[] = {{-100, false}, {-99, true}, {0, true}, {99, true}, {100, false}};
    for (const Case& c : cases) {
        bots.clear();
        las.clear();
        parts.clear();
        bots.push_back(make_bot(1010, 1000 + c.dy, 3));
        las.push_back(laser(990, 1000 + c.dy, 0));
        parts.push_back(particle(1005, 1000 + c.dy + (c.dy > 0 ? 20 : -20), 0, 10));
        p1.x = 1000;
        tpmode_cam1();
        EXPECT_EQ(bots[0].sx1, 330);
        EXPECT_EQ(bots[0].sy1, c.shown ? 120 + c.dy : -500) << c.dy;
        EXPECT_EQ(las[0].sy1, c.shown ? 120 + c.dy : -500) << c.dy;
        int pdy = c.dy + (c.dy > 0 ? 20 : -20);
        EXPECT_EQ(parts[0].sy1, std::abs(pdy) <= 119 ? 120 + pdy : -500) << pdy;
    }
    // the other player in each view
    p2.x = 1100;
    p2.y = 1050;
    tpmode_cam1();
    tpmode_cam2();
    EXPECT_EQ(p2.sx1, 420);
    EXPECT_EQ(p2.sy1, 170);
    EXPECT_EQ(p1.sx1, 220);
    EXPECT_EQ(p1.sy1, 310);
    // view 2 shows stars from row 240 to 470 only
    p2_stars.clear();
    for (int dy : {-121, -120, 110, 111}) p2_stars.push_back(star(p2.x + 5, p2.y + dy));
    tpmode_cam2();
    EXPECT_EQ(p2_stars[0].sy2, -500);
    EXPECT_EQ(p2_stars[1].sy2, 240);
    EXPECT_EQ(p2_stars[2].sy2, 470);
    EXPECT_EQ(p2_stars[3].sy2, -500);
    // an object at world x = 0 keeps its old screen place; stars above have no limit
    bots.clear();
    bots.push_back(make_bot(0, p1.y, 2));
    bots[0].sx1 = 77;
    p1_stars.clear();
    p1_stars.push_back(star(p1.x, p1.y - 400));
    tpmode_cam1();
    EXPECT_EQ(bots[0].sx1, 77);
    EXPECT_EQ(p1_stars[0].sy1, -280);
}

TEST_F(Corvahl, SingleViewCentresOnPlayerOne) {
    mode = 1;
    p1.x = -500;
    p1.y = -500;
    bots.push_back(make_bot(-400, -600, 2));
    las.push_back(laser(-510, -480, 0));
    p1_stars.push_back(star(-820, -740));
    opmode_cam();
    EXPECT_EQ(bots[0].sx1, 420);
    EXPECT_EQ(bots[0].sy1, 140);
    EXPECT_EQ(las[0].sx1, 310);
    EXPECT_EQ(las[0].sy1, 260);
    EXPECT_EQ(p1_stars[0].sx1, 0);
    EXPECT_EQ(p1_stars[0].sy1, 0);
}

// ---------------------------------------------------------------- frames

TEST_F(Corvahl, OnePlayerFrameShowsHealthStarsAndBars) {
    mode = 1;
    p1.health = 35;
    p1.x = p1.y = -500;
    bots.push_back(make_bot(-400, -500, 5));  // full bar: 200 pixels from sx - 55
    bots.push_back(make_bot(-300, -400, 3));
    bots[1].health = 0;  // a wreck: no bar
    p1_stars.push_back(star(-500 + 100, -500 + 150));
    opmode_cam();
    draw_1p_screen();
    EXPECT_TRUE(pixel_is(300, 35, 0, 255, 0));     // the health bar
    EXPECT_TRUE(pixel_is(400, 35, 0, 0, 0));       // past 35 points
    EXPECT_TRUE(pixel_is(269, 24, 255, 0, 0));     // its frame
    EXPECT_TRUE(pixel_is(420, 390, 255, 255, 255));  // the star
    EXPECT_EQ(count_colour(365, 185, 201, 9, 255, 0, 0), 201 * 9);
    EXPECT_EQ(count_colour(392, 312, 60, 9, 255, 0, 0), 0);
    EXPECT_GT(count_colour(138, 8, 53, 38, 230, 230, 40), 40);  // the score box
}

TEST_F(Corvahl, SplitScreenShowsDeadPlayerAndDivider) {
    mode = 2;
    ovom = false;
    p1.health = 0;
    p2.health = 50;
    tpmode_cam1();
    tpmode_cam2();
    draw_2p_screen();
    EXPECT_GT(count_colour(320, 120, 32, 8, 255, 0, 0), 20);  // "DEAD" in view 1
    EXPECT_EQ(count_colour(320, 360, 32, 8, 255, 0, 0), 0);
    EXPECT_EQ(count_colour(0, 237, 640, 7, 0, 0, 255), 640 * 7);
    EXPECT_EQ(count_colour(270, 25, 150, 26, 0, 255, 0), 0);  // no bar for the dead
    EXPECT_EQ(count_colour(270, 275, 150, 26, 0, 255, 0), 150 * 26);  // a full 50, up to the frame
    ovom = true;
    p1.health = 100;
    draw_pvp_screen();
    EXPECT_EQ(count_colour(140, 25, 301, 26, 0, 255, 0), 301 * 26);  // a full 100
    EXPECT_EQ(count_colour(138, 8, 53, 38, 230, 230, 40), 0);  // no score against each other
}

// ---------------------------------------------------------------- modes

TEST_F(Corvahl, DuelWinnerAndKillers) {
    struct Case {
        int h1, h2, winner;
        bool goes_on;
    } cases[] = {{10, 10, 0, true}, {0, 10, 2, false}, {10, -2, 1, false}, {0, 0, 2, false}};
    for (const Case& c : cases) {
        con = true;
        p1.health = c.h1;
        p2.health = c.h2;
        EXPECT_EQ(check_win(), c.winner);
        EXPECT_EQ(con, c.goes_on);
    }
    mode = 2;
    ovom = true;
    pvpmode_init();
    EXPECT_TRUE(bots.empty());
    EXPECT_EQ(p2.x, 500);
    EXPECT_EQ(p1.health, 100);
    spawn_killers();
    ASSERT_EQ(bots.size(), 2u);
    EXPECT_EQ(bots[0].x, -500);
    EXPECT_EQ(bots[1].x, 500 + 30);
    EXPECT_EQ(bots[1].type, 1);
    botc = 51;
    spawn_killers();
    EXPECT_EQ(bots.size(), 2u);

    // past 50 seconds each tick brings killers; their wrecks leave the list
    con = true;
    botc = 2;
    secs = 51;
    bool play = false;
    bots[0].health = 0;
    pvpmode_step(play);
    EXPECT_TRUE(play);
    for (const botship& b : bots) EXPECT_FALSE(b.isdead);
    EXPECT_EQ(kb, 1);
    secs = 0;
}

TEST_F(Corvahl, LongRandomPlayKeepsItsInvariants) {
    const int keys[] = {KEY_X, KEY_C, KEY_SPACE, KEY_N, KEY_B, KEY_LEFT, KEY_RIGHT, KEY_RCONTROL, KEY_RSHIFT, KEY_SLASH};
    std::mt19937 rng(1234);
    for (int m : {1, 2, 3}) {
        mode = m == 1 ? 1 : 2;
        ovom = m == 3;
        con = true;
        if (m == 1) opmode_init();
        if (m == 2) tpmode_init();
        if (m == 3) pvpmode_init();
        secs = m == 3 ? 51 : 0;  // the duel with its killers
        bool play = false;
        size_t most_bots = 0, most_las = 0, most_parts = 0, most_stars = 0;
        for (int tick = 0; tick < 3000 && con; ++tick) {
            if (tick % 5 == 0)
                for (int k : keys) key[k] = rng() % 3 == 0;
            if (m == 1) opmode_step();
            if (m == 2) tpmode_step();
            if (m == 3) pvpmode_step(play);
            for (playership* p : {&p1, &p2}) {
                ASSERT_GE(p->dir, 0);
                ASSERT_LE(p->dir, 32);
            }
            int alive = 0;
            for (const botship& b : bots) {
                alive += !b.isdead;
                if (b.health > 0) {
                    ASSERT_GE(b.dir, 0);
                    ASSERT_LE(b.dir, 32);
                }
            }
            ASSERT_EQ(alive, botc) << "mode " << m << " tick " << tick;
            for (const laser& l : las) ASSERT_LE(distance(l.x, l.y, l.tx, l.ty), 520);
            most_bots = std::max(most_bots, bots.size());
            most_las = std::max(most_las, las.size());
            most_parts = std::max(most_parts, parts.size());
            most_stars = std::max(most_stars, p1_stars.size() + p2_stars.size());
        }
        EXPECT_LE(most_bots, 60u) << "mode " << m;
        EXPECT_LE(most_las, 400u) << "mode " << m;
        EXPECT_LE(most_parts, 2000u) << "mode " << m;
        EXPECT_LE(most_stars, 2 * star_cap) << "mode " << m;
        release_all();
    }
    secs = 0;
    ovom = false;
}

// ---------------------------------------------------------------- rules added with the tick's order

TEST_F(Corvahl, BumpsBetweenShips) {
    // Players touching: player 1 loses 3, player 2 only the 5 of its bounce.
    mode = 2;
    p1.x = 0;
    p1.y = 0;
    p2.x = 40;
    p2.y = 0;
    p1.rad = p2.rad = 27;
    p1.health = p2.health = 50;
    p2.dir = 24;
    handle_col();
    EXPECT_EQ(p1.health, 47);
    EXPECT_EQ(p2.health, 45);
    EXPECT_EQ(p1.htim, 150);
    EXPECT_EQ(p2.htim, 150);
    EXPECT_EQ(p2.x, 40 + 56);

    // Two bots heading the same way bounce together and still touch: the
    // pair is looked at again from the other side and bounces a second time.
    struct Case {
        int dir_a, dir_b, health_after;
    } cases[] = {{8, 8, 0}, {8, 24, 5}};
    for (const Case& c : cases) {
        mode = 1;
        p1.x = 100000;
        bots.clear();
        bots.push_back(make_bot(1000, 1000, 1));
        bots.push_back(make_bot(1010, 1000, 1));
        bots[0].dir = c.dir_a;
        bots[1].dir = c.dir_b;
        handle_col();
        EXPECT_EQ(bots[0].health, c.health_after) << c.dir_a << "/" << c.dir_b;
        EXPECT_EQ(bots[1].health, c.health_after) << c.dir_a << "/" << c.dir_b;
    }
}

TEST_F(Corvahl, TickStepsRunInTheirOrderPerMode) {
    using steps = std::vector<std::string>;
    struct Case {
        const char* name;
        int mode;
        bool ovom;
        int secs, botc;
        steps order;
    } cases[] = {
        {"one player", 1, false, 0, 18,
         {"get_p1_input", "handle_bots", "handle_parts", "handle_stars", "pts_4_dead_bots", "respawn_dead_bots",
          "handle_las", "handle_col", "opmode_cam", "draw_1p_screen"}},
        {"two players", 2, false, 0, 20,
         {"get_p1_input", "get_p2_input", "handle_bots", "handle_parts", "handle_stars", "pts_4_dead_bots",
          "respawn_dead_bots", "handle_las", "handle_col", "tpmode_cam1", "tpmode_cam2", "draw_2p_screen"}},
        {"duel, no bots", 2, true, 10, 0,
         {"get_p1_input", "get_p2_input", "handle_parts", "handle_stars", "pts_4_dead_bots", "drop_wrecks",
          "handle_las", "handle_col", "check_win", "tpmode_cam1", "tpmode_cam2", "draw_pvp_screen"}},
        {"duel with killers", 2, true, 51, 2,
         {"get_p1_input", "get_p2_input", "handle_bots", "spawn_killers", "handle_parts", "handle_stars",
          "pts_4_dead_bots", "drop_wrecks", "handle_las", "handle_col", "check_win", "tpmode_cam1",
          "tpmode_cam2", "draw_pvp_screen"}},
    };
    for (const Case& c : cases) {
        mode = c.mode;
        ovom = c.ovom;
        if (c.mode == 1) opmode_init();
        else if (!c.ovom) tpmode_init();
        else pvpmode_init();
        if (c.botc == 2) {
            spawn_killers();
        }
        ASSERT_EQ(botc, c.botc) << c.name;
        secs = c.secs;
        std::vector<const char*> log;
        step_log = &log;
        bool play = true;  // the alarm is already on
        if (c.mode == 1) opmode_step();
        else if (!c.ovom) tpmode_step();
        else pvpmode_step(play);
        step_log = nullptr;
        EXPECT_EQ(steps(log.begin(), log.end()), c.order) << c.name;
    }
    secs = 0;
    ovom = false;
}

namespace scripted {
// A fake clock for the tick loop: each wait moves the logic clock on.
int waits, ticks, stop_at, first_ask_after_tick;
bool bump_secs_once;
void wait(int ms) {
    ++waits;
    if (ticks > 0 && first_ask_after_tick < 0) first_ask_after_tick = ms;
    if (bump_secs_once) {
        secs += 1;  // a second passes with no tick in it: the rate shown sinks
        bump_secs_once = false;
    }
    exec_loop += 1;
    if (waits > 5000) con = false;  // a loop that never ends
}
void step() {
    if (++ticks == stop_at) con = false;
}
int keep_on() { return 1; }
void no_countdown() {}
}  // namespace scripted

TEST_F(Corvahl, TickLoopSleepsUntilTheClockAndCatchesUpWhenSlow) {
    struct Case {
        const char* name;
        bool slow;
        int stop_at, most_waits;
    } cases[] = {{"on time: one tick per count", false, 50, 50}, {"slow: catch up past 150", true, 200, 152}};
    for (const Case& c : cases) {
        scripted::waits = scripted::ticks = 0;
        scripted::first_ask_after_tick = -1;
        scripted::stop_at = c.stop_at;
        scripted::bump_secs_once = c.slow;
        wait_ms = scripted::wait;
        con = true;
        te = exec_loop;
        tsecs = secs;
        cycles = 0;
        tick_loop(scripted::step, scripted::keep_on, scripted::no_countdown);
        EXPECT_EQ(scripted::ticks, c.stop_at) << c.name;
        EXPECT_LE(scripted::waits, c.most_waits) << c.name;
        if (!c.slow) {
            EXPECT_EQ(scripted::waits, c.stop_at) << c.name;
        }
        // After a quick tick the loop sleeps most of the 29 ms, not 1 ms at a time.
        EXPECT_GE(scripted::first_ask_after_tick, 20) << c.name;
        EXPECT_LE(scripted::first_ask_after_tick, 29) << c.name;
    }
    con = true;
    secs = 0;
}

TEST_F(Corvahl, GamesEndScoredAndShowTheirEndScreen) {
    struct Case {
        const char* name;
        int mode;
        bool ovom;
        int h1, h2, score1, score2;
        int x, y, r, g, b;  // a sign of the right end screen
    } cases[] = {
        {"one player", 1, false, 0, 50, 1500, 0, 320, 200, 255, 0, 0},
        {"two players", 2, false, 0, 0, 1500, 2000, 420, 230, 255, 0, 0},
        {"duel won by player 2", 2, true, 0, 100, 0, 0, 280, 150, 0, 255, 0},
        {"duel won by player 1", 2, true, 100, 0, 0, 0, 280, 150, 0, 0, 255},
    };
    for (const Case& c : cases) {
        mode = c.mode;
        ovom = c.ovom;
        con = true;
        if (c.mode == 1) opmode_init();
        else if (!c.ovom) tpmode_init();
        else pvpmode_init();
        p1.health = c.h1;
        p2.health = c.h2;
        p1.htim = p2.htim = 5;  // no regeneration before the check
        secs1 = 3;
        secs2 = 4;
        exec_loop = te + 1;  // one clock count is due
        press(KEY_ESC);      // leaves the end screen at once
        clear_to_color(screen, makecol(0, 0, 0));
        // A game that does not end fails here instead of spinning forever.
        static int waits;
        waits = 0;
        wait_ms = [](int) {
            if (++waits > 2000) throw std::runtime_error("the game never ends");
        };
        try {
            if (c.mode == 1) opmode_loop();
            else if (!c.ovom) tpmode_loop();
            else pvpmode_loop();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
            con = true;
        }
        EXPECT_TRUE(con) << c.name;
        EXPECT_EQ(drawmen, 1) << c.name;
        EXPECT_EQ(p1.score, c.score1) << c.name;
        EXPECT_EQ(p2.score, c.score2) << c.name;
        EXPECT_TRUE(pixel_is(5, 5, 60, 60, 60)) << c.name;
        EXPECT_GT(count_colour(c.x, c.y, 64, 8, c.r, c.g, c.b), 20) << c.name;
        release(KEY_ESC);
    }
    secs1 = secs2 = 0;
    ovom = false;
}

TEST_F(Corvahl, TurnedPicturesAtAndFarBeyondTheScreenEdges) {
    // Hidden objects sit at row -500 and far ones get huge screen places:
    // they must be passed over cleanly, while one partly on screen shows
    // exactly as it would further in.
    BITMAP* pic = create_bitmap(20, 30);
    clear_to_color(pic, makecol(0, 128, 255));
    rectfill(pic, 0, 0, 19, 9, makecol(255, 128, 0));  // the nose shows which way it is turned
    BITMAP* further_in = create_bitmap(640, 480);
    bship1 = pic;
    mode = 1;
    auto draw_at = [](int sx, int sy, BITMAP* to, int dir = 3) {
        bots.clear();
        bots.push_back(make_bot(5, 5, 1));
        bots[0].dir = dir;
        bots[0].sx1 = sx;
        bots[0].sy1 = sy;
        clear_to_color(buffer, makecol(40, 40, 40));  // not black: a stray box would show
        draw_bots();
        blit(buffer, to, 0, 0, 0, 0, 640, 480);
    };
    // The picture points up; each quarter turn of the heading turns it a
    // quarter clockwise about its pivot (10, 15).
    struct Turn {
        int dir, nose_x, nose_y;
    } turns[] = {{0, 0, -10}, {8, 10, 0}, {16, 0, 10}, {24, -10, 0}, {32, 0, -10}};
    for (const Turn& t : turns) {
        draw_at(300, 200, screen, t.dir);
        EXPECT_TRUE(pixel_is(300 + t.nose_x, 200 + t.nose_y, 255, 128, 0)) << "heading " << t.dir;
        EXPECT_TRUE(pixel_is(300 - t.nose_x, 200 - t.nose_y, 0, 128, 255)) << "heading " << t.dir;
    }
    struct Case {
        int sx, sy;
        bool seen;
    } cases[] = {{-5, 100, true},    {635, 100, true},   {300, -10, true},      {-5, -6, true},
                 {630, 475, true},   {-40, 100, false},  {100, -500, false},    {700, 100, false},
                 {-100000, 100, false}, {100000, 100000, false}, {40000, -40000, false}};
    for (const Case& c : cases) {
        draw_at(c.sx, c.sy, screen);
        const int shown = count_colour(0, 0, 640, 480, 0, 128, 255) + count_colour(0, 0, 640, 480, 255, 128, 0);
        EXPECT_EQ(shown > 0, c.seen) << c.sx << "," << c.sy;
        if (!c.seen) continue;
        const int ox = c.sx < 320 ? 100 : -100, oy = c.sy < 240 ? 100 : -100;
        draw_at(c.sx + ox, c.sy + oy, further_in);
        int differ = 0;
        for (int j = 0; j < 480; ++j)
            for (int i = 0; i < 640; ++i)
                if (i + ox >= 0 && i + ox < 640 && j + oy >= 0 && j + oy < 480)
                    differ += getpixel(screen, i, j) != getpixel(further_in, i + ox, j + oy);
        EXPECT_EQ(differ, 0) << c.sx << "," << c.sy;
    }
    bship1 = nullptr;
    destroy_bitmap(further_in);
    destroy_bitmap(pic);
}

// ---------------------------------------------------------------- star draws and bounds

namespace {
// The star bands of a ten-tick thrust, redrawn from the same seed in the
// order the rules give: each band's first draw, then its second.
struct band {
    bool holds(int dir) const { return lo_or ? (dir > 23 || dir <= 8) : (dir >= lo && dir <= hi); }
    bool lo_or;
    int lo, hi, n;
    bool x_first;
    int first_base, first_mod, second_mod, second_base;
    int sign;  // of the first draw
};
const band bands[] = {
    {true, 0, 0, 50, false, 350, 50, 1000, -499, -1},  // above: y first
    {false, 0, 16, 25, true, 500, 50, 700, -349, 1},   // right: x first
    {false, 8, 24, 50, false, 350, 50, 1000, -499, 1}, // below: y first
    {false, 16, 32, 25, true, 500, 50, 700, -349, -1}, // left: x first
};
std::vector<std::pair<int, int>> expected_bands(unsigned seed, int px, int py, int dir) {
    std::srand(seed);
    std::vector<std::pair<int, int>> out;
    for (const band& b : bands) {
        if (!b.holds(dir)) continue;
        for (int i = 0; i < b.n; ++i) {
            int first = b.sign * (std::rand() % b.first_mod + b.first_base);
            int second = std::rand() % b.second_mod + b.second_base;
            out.push_back(b.x_first ? std::make_pair(px + first, py + second) : std::make_pair(px + second, py + first));
        }
    }
    return out;
}
}  // namespace

TEST_F(Corvahl, StarsAreDrawnXThenYAsTheBandsSay) {
    for (int dir : {0, 8, 16, 24, 30}) {
        mode = 1;
        p1_stars.clear();
        p1.x = 300;
        p1.y = -200;
        p1.cst = 10;
        p1.tx = p1.x - 8;
        p1.ty = p1.y;
        p1.dir = dir;
        std::srand(77);
        handle_stars();
        std::vector<std::pair<int, int>> got;
        for (const star& s : p1_stars) got.push_back({s.x, s.y});
        EXPECT_EQ(got, expected_bands(77, 300, -200, dir)) << "dir " << dir;
    }
    // The field of a game's start: 301 stars, x drawn before y.
    for (int attempt = 0; attempt < 3; ++attempt) {
        p1_stars.clear();
        p1.x = -500;
        p1.y = -500;
        std::time_t t0 = std::time(nullptr);
        create_stars(1);
        if (std::time(nullptr) != t0) continue;  // the seed's second moved on
        std::srand(unsigned(t0));
        ASSERT_EQ(p1_stars.size(), 301u);
        for (const star& s : p1_stars) {
            int x = -500 + std::rand() % 1000 - 499;
            int y = -500 + std::rand() % 700 - 349;
            ASSERT_EQ(std::make_pair(s.x, s.y), std::make_pair(x, y));
        }
        break;
    }
}

TEST_F(Corvahl, StarFieldsStayBoundedWhileCirclingAndOverManyGames) {
    struct Case {
        int mode;
        bool ovom;
    } cases[] = {{1, false}, {2, false}, {2, true}};
    for (const Case& c : cases) {
        mode = c.mode;
        ovom = c.ovom;
        con = true;
        bool play = true;
        auto step = [&] {
            if (c.mode == 1) opmode_step();
            else if (!c.ovom) tpmode_step();
            else pvpmode_step(play);
        };
        // A game's start adds 301 stars around the start place and keeps the
        // old ones; its first tick drops those far from the ships, keeps
        // those near, and holds each field to the bound, game after game.
        p1_stars.assign({star(-500 + 740, -500), star(-500 + 760, -500)});
        p2_stars.clear();
        for (int game = 0; game < 12; ++game) {
            const size_t had1 = p1_stars.size(), had2 = p2_stars.size();
            if (c.mode == 1) opmode_init();
            else if (!c.ovom) tpmode_init();
            else pvpmode_init();
            ASSERT_EQ(p1_stars.size(), had1 + 301) << "game " << game;
            ASSERT_EQ(p2_stars.size(), had2 + (c.mode == 2 ? 301 : 0)) << "game " << game;
            step();
            ASSERT_LE(p1_stars.size(), star_cap) << "game " << game;
            ASSERT_LE(p2_stars.size(), star_cap) << "game " << game;
            if (game == 0) {
                auto at = [](int x) {
                    return std::count_if(p1_stars.begin(), p1_stars.end(),
                                         [x](const star& s) { return s.x == x && s.y == -500; });
                };
                EXPECT_EQ(at(-500 + 740), 1) << "a star near the start from before";
                EXPECT_EQ(at(-500 + 760), 0) << "a star far from the start from before";
            }
        }
        EXPECT_EQ(p1_stars.size(), star_cap);
        bots.clear();
        botc = 0;
        secs = 0;
        p1_stars.clear();
        p2_stars.clear();
        // Turning and thrusting together: the ship circles on the spot and
        // never leaves its own stars behind.
        for (int k : {KEY_X, KEY_SPACE, KEY_LEFT, KEY_RCONTROL}) press(k);
        size_t most = 0;
        for (int tick = 0; tick < 3000; ++tick) {
            p1.health = p2.health = 40;
            step();
            most = std::max({most, p1_stars.size(), p2_stars.size()});
        }
        EXPECT_LE(most, star_cap) << "mode " << c.mode << " ovom " << c.ovom;
        EXPECT_GT(most, 1000u) << "the circling must have added bands";
        release_all();
    }
    ovom = false;
}

TEST_F(Corvahl, BoundedFieldDropsTheFarthestStarsFirst) {
    mode = 1;
    p1.x = p1.y = 0;
    p1_stars.clear();
    for (int i = 0; i < 200; ++i) p1_stars.push_back(star(i - 100, (i * 7) % 400 - 200));  // on screen
    for (size_t i = 0; p1_stars.size() < star_cap; ++i) p1_stars.push_back(star(600 + int(i % 100), 0));
    p1.cst = 10;
    p1.tx = 8;
    p1.ty = 0;
    p1.dir = 8;  // three bands, 125 stars, 350 to 550 away
    handle_stars();
    ASSERT_EQ(p1_stars.size(), star_cap);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(p1_stars[i].x, i - 100) << "a star on screen was dropped";
        ASSERT_EQ(p1_stars[i].y, (i * 7) % 400 - 200);
    }
    int far = 0;
    for (const star& s : p1_stars) far += s.x >= 600 && s.y == 0;
    EXPECT_LT(far, int(star_cap) - 200);  // the far ones made room for the new bands
}

// ---------------------------------------------------------------- menu and loop

TEST_F(Corvahl, MenuButtonsAreHitInsideTheirEdgesOnly) {
    struct Case {
        int x, y, b, menu_after;
    } cases[] = {{360, 70, 1, 7},  {360, 70, 0, 1},  {300, 70, 1, 1},  {301, 41, 1, 7}, {360, 40, 1, 1},
                 {419, 99, 1, 7},  {420, 70, 1, 1},  {360, 180, 1, 6}, {500, 180, 1, 9}, {70, 40, 1, 0},
                 {10, 40, 1, 1},   {200, 200, 1, 1}};
    for (const Case& c : cases) {
        menu = 1;
        mouse_x = c.x;
        mouse_y = c.y;
        mouse_b = c.b;
        main_menu();
        EXPECT_EQ(menu, c.menu_after) << c.x << "," << c.y;
    }
    // Every choosing button, on all four sides: the pixel just inside each
    // edge chooses, the edge itself does not.
    struct Button {
        int l, t, r, b, choice;
    } buttons[] = {{300, 40, 420, 100, 7}, {300, 150, 420, 210, 6}, {450, 150, 570, 210, 9}, {10, 10, 130, 70, 0}};
    for (const Button& k : buttons) {
        const int mx = (k.l + k.r) / 2, my = (k.t + k.b) / 2;
        const Case sides[] = {{k.l + 1, my, 1, k.choice}, {k.r - 1, my, 1, k.choice}, {mx, k.t + 1, 1, k.choice},
                              {mx, k.b - 1, 1, k.choice}, {k.l, my, 1, 1},            {k.r, my, 1, 1},
                              {mx, k.t, 1, 1},            {mx, k.b, 1, 1}};
        for (const Case& c : sides) {
            menu = 1;
            mouse_x = c.x;
            mouse_y = c.y;
            mouse_b = c.b;
            main_menu();
            EXPECT_EQ(menu, c.menu_after) << "button " << k.choice << " clicked at " << c.x << "," << c.y;
        }
    }
    menu = 1;
    mute = 1;
    drawmen = 0;
    mouse_x = 360;
    mouse_y = 420;
    mouse_b = 1;
    main_menu();
    EXPECT_EQ(mute, -1);
    EXPECT_EQ(drawmen, 1);
    mendraw();
    EXPECT_EQ(drawmen, 0);
    EXPECT_TRUE(pixel_is(310, 420, 100, 100, 100));  // the sound button
    EXPECT_TRUE(pixel_is(310, 80, 255, 0, 0));
    EXPECT_TRUE(pixel_is(20, 60, 200, 0, 0));
    main_menu();
    EXPECT_EQ(mute, 1);
    mouse_b = 0;
}

namespace end_wait {
long ms = 0;
int looks = 0, esc_after = 0, longest = 0;
void wait(int m) {
    ms += m;
    longest = std::max(longest, m);
    if (++looks == esc_after) key[KEY_ESC] = 1;
}
}  // namespace end_wait

// With Esc already held, the one- and two-player end screens still stay a
// second; the duel's leaves at once.
TEST_F(Corvahl, EndScreensStayASecondExceptTheDuels) {
    struct Case {
        const char* name;
        void (*show)();
        long ms;
    } cases[] = {{"one player", [] { opmode_after_game(); }, 1000},
                 {"two players", [] { tpmode_after_game(); }, 1000},
                 {"duel won", [] { pvp_after_game(1); }, 0},
                 {"duel left", [] { pvp_after_game(0); }, 0}};
    for (const Case& c : cases) {
        end_wait::ms = 0;
        end_wait::looks = end_wait::esc_after = 0;
        wait_ms = end_wait::wait;
        press(KEY_ESC);
        c.show();
        EXPECT_EQ(end_wait::ms, c.ms) << c.name;
    }
    // The duel's screen looks for Esc every millisecond.
    for (int w : {0, 1, 2}) {
        release(KEY_ESC);
        end_wait::ms = end_wait::longest = 0;
        end_wait::looks = 0;
        end_wait::esc_after = 5;
        pvp_after_game(w);
        EXPECT_EQ(end_wait::ms, 5) << "winner " << w;
        EXPECT_EQ(end_wait::longest, 1) << "winner " << w;
    }
    release(KEY_ESC);
}

TEST_F(Corvahl, OnePlayerGameEndsWhenTheShipIsDestroyedAndScoresSurvival) {
    mode = 1;
    opmode_init();
    p1.health = 0;
    p1.htim = 5;  // no regeneration before the check
    secs1 = 3;
    exec_loop = te + 1;  // one clock count is due
    press(KEY_ESC);      // leaves the end screen at once
    opmode_loop();
    EXPECT_TRUE(con);
    EXPECT_EQ(drawmen, 1);
    EXPECT_EQ(p1.score, 1500);
    EXPECT_EQ(te, exec_loop.load());
    EXPECT_TRUE(pixel_is(5, 5, 60, 60, 60));  // the end screen
    EXPECT_GT(count_colour(320, 200, 72, 8, 255, 0, 0), 20);  // "GAME OVER"
    secs1 = 0;
}

// ---------------------------------------------------------------- each player, its keys and its view

// A player in a mode it plays. Player 2's rules are player 1's with its own
// keys, fields, clock and view (the lower half), so one table runs them for
// both players and both views, in every mode where they apply.
struct Side {
    int player;
    const char* name;
    int mode;
    bool ovom;
    int cap;  // the health that regeneration refills to
};
const Side kSides[] = {{1, "one_player", 1, false, 70}, {1, "two_players_p1", 2, false, 50},
                       {2, "two_players_p2", 2, false, 50}, {1, "duel_p1", 2, true, 100},
                       {2, "duel_p2", 2, true, 100}};

enum { TURN_CCW, TURN_CW, THRUST, TURBO, FIRE };
const int kPlayerKeys[2][5] = {{KEY_X, KEY_C, KEY_SPACE, KEY_N, KEY_B},
                               {KEY_LEFT, KEY_RIGHT, KEY_RCONTROL, KEY_RSHIFT, KEY_SLASH}};

std::vector<void (*)()> stopped_clocks;

class PerSide : public Corvahl, public ::testing::WithParamInterface<Side> {
protected:
    void SetUp() override {
        Corvahl::SetUp();
        mode = GetParam().mode;
        ovom = GetParam().ovom;
        stopped_clocks.clear();
        stop_clock = [](void (*tick)()) { stopped_clocks.push_back(tick); };
        place();
    }
    void TearDown() override {
        stop_clock = real_stop;
        ovom = false;
        Corvahl::TearDown();
    }
    void (*const real_stop)(void (*)()) = stop_clock;

    // This player at (1000, 1000) heading up, at full health, no timer
    // running; the other ship far off, out of reach and out of every view.
    void place() {
        for (playership* p : {&p1, &p2}) {
            *p = playership();
            p->rad = 27;
            p->speed = 1;
            p->health = cap();
        }
        me().x = me().y = 1000;
        other().x = other().y = -5000;
    }

    int n() const { return GetParam().player; }
    int cap() const { return GetParam().cap; }
    bool duo() const { return mode == 2; }
    static playership& ship(int player) { return player == 1 ? p1 : p2; }
    playership& me() { return ship(n()); }
    playership& other() { return ship(3 - n()); }
    int my_key(int k) const { return kPlayerKeys[n() - 1][k]; }
    int other_key(int k) const { return kPlayerKeys[2 - n()][k]; }
    void (*my_clock())() { return n() == 1 ? inc_ptim1 : inc_ptim2; }
    void my_input() { n() == 1 ? get_p1_input() : get_p2_input(); }
    // A tick's input steps: player 1, then player 2 in the two-player modes.
    void inputs() {
        get_p1_input();
        if (duo()) get_p2_input();
    }
    void cameras() {
        if (duo()) {
            tpmode_cam1();
            tpmode_cam2();
        } else {
            opmode_cam();
        }
    }
    // This player's view: the whole screen around row 240 with one player,
    // else its own half, around row 120 (player 1) or 360 (player 2).
    int centre() const { return !duo() ? 240 : n() == 1 ? 120 : 360; }
    template <class T>
    int sx(const T& o) const { return n() == 1 ? o.sx1 : o.sx2; }
    template <class T>
    int sy(const T& o) const { return n() == 1 ? o.sy1 : o.sy2; }
    std::vector<star>& my_stars() { return n() == 1 ? p1_stars : p2_stars; }
};

// Each of the five keys alone and every pair of them, from heading 0 (up):
// turning comes first (counter-clockwise, then clockwise), then thrust at
// the speed the tick began with, then turbo, then fire, which shoots along
// the heading of the moment from where the ship then stands. The other
// player's keys move nothing of this ship.
TEST_P(PerSide, EachKeyAndEveryPairOfKeysInTheirOrder) {
    const int none = -99;
    struct Case {
        std::vector<int> keys;
        int dir, dx, dy, speed;
        bool turbo;
        int shot_dir, shot_dx, shot_dy;  // the shot, from the ship's start
    } cases[] = {
        {{}, 0, 0, 0, 1, false, none, 0, 0},
        {{TURN_CCW}, 32, 0, 0, 1, false, none, 0, 0},
        {{TURN_CW}, 1, 0, 0, 1, false, none, 0, 0},
        {{THRUST}, 0, 0, -8, 1, false, none, 0, 0},
        {{TURBO}, 0, 0, 0, 2, true, none, 0, 0},
        {{FIRE}, 0, 0, 0, 1, false, 0, 0, -32},
        {{TURN_CCW, TURN_CW}, 0, 0, 0, 1, false, none, 0, 0},
        {{TURN_CCW, THRUST}, 32, 0, 0, 1, false, none, 0, 0},  // heading -1 for the tick: no step
        {{TURN_CCW, TURBO}, 32, 0, 0, 2, true, none, 0, 0},
        {{TURN_CCW, FIRE}, 32, 0, 0, 1, false, -1, 0, 0},      // a shot that stays on its ship
        {{TURN_CW, THRUST}, 1, 1, -8, 1, false, none, 0, 0},
        {{TURN_CW, TURBO}, 1, 0, 0, 2, true, none, 0, 0},
        {{TURN_CW, FIRE}, 1, 0, 0, 1, false, 1, 4, -32},
        {{THRUST, TURBO}, 0, 0, -8, 2, true, none, 0, 0},      // this tick's step still single
        {{THRUST, FIRE}, 0, 0, -8, 1, false, 0, 0, -40},
        {{TURBO, FIRE}, 0, 0, 0, 2, true, 0, 0, -32},
    };
    for (const Case& c : cases) {
        place();
        las.clear();
        release_all();
        std::string held;
        for (int k : c.keys) {
            press(my_key(k));
            held += std::to_string(k) + " ";
        }
        inputs();
        const playership& s = me();
        EXPECT_EQ(s.dir, c.dir) << "keys " << held;
        EXPECT_EQ(s.x - 1000, c.dx) << "keys " << held;
        EXPECT_EQ(s.y - 1000, c.dy) << "keys " << held;
        EXPECT_EQ(s.speed, c.speed) << "keys " << held;
        EXPECT_EQ(s.turbo, c.turbo) << "keys " << held;
        ASSERT_EQ(las.size(), c.shot_dir == none ? 0u : 1u) << "keys " << held;
        if (c.shot_dir != none) {
            EXPECT_EQ(las[0].dir, c.shot_dir) << "keys " << held;
            EXPECT_EQ(las[0].x - 1000, c.shot_dx) << "keys " << held;
            EXPECT_EQ(las[0].y - 1000, c.shot_dy) << "keys " << held;
            EXPECT_EQ(s.shooting, 7) << "keys " << held;
        }
        EXPECT_EQ(other().x, -5000) << "keys " << held;
        EXPECT_EQ(other().dir, 0) << "keys " << held;
    }
    place();
    las.clear();
    release_all();
    for (int k = 0; k < 5; ++k) press(other_key(k));
    inputs();
    EXPECT_EQ(me().x, 1000);
    EXPECT_EQ(me().y, 1000);
    EXPECT_EQ(me().dir, 0);
    EXPECT_FALSE(me().turbo);
    for (const laser& l : las) EXPECT_NE(l.x, 1000) << "a shot from this ship";
}

// A shot, a bot's bump and (with two players) the other ship's bump each
// cost health and restart the heal timer; health then holds for 149 ticks,
// grows a point a tick from the 150th, and stops at the mode's cap.
TEST_P(PerSide, EveryHitOrBumpRestartsTheHealTimerAndHealingWaitsForIt) {
    struct Event {
        const char* name;
        int loss;  // this player's: the other ship's bump costs player 1 3, player 2 its bounce's 5
    } events[] = {{"a shot", 3}, {"a bot's bump", 3}, {"the other ship's bump", n() == 1 ? 3 : 5}};
    for (const Event& e : events) {
        const std::string name = e.name;
        if (name == "the other ship's bump" && !duo()) continue;
        place();
        bots.clear();
        las.clear();
        botc = 0;
        me().health = cap() - 20;
        if (name == "a shot") las.push_back(laser(1000, 1000 + 27 + 2, 0));
        // 35 apart: within 27 + 11 of the smallest bot, the only kind of the duel
        if (name == "a bot's bump") bots.push_back(make_bot(1035, 1000, 2));
        if (name == "the other ship's bump") {
            other().x = 1040;
            other().y = 1000;
        }
        handle_col();
        EXPECT_EQ(me().health, cap() - 20 - e.loss) << e.name;
        EXPECT_EQ(me().htim, 150) << e.name;
        other().x = other().y = -5000;
        bots.clear();
        const int hit = me().health;
        for (int t = 1; t < 150; ++t) my_input();
        EXPECT_EQ(me().health, hit) << e.name << ": healed before the timer ran out";
        my_input();
        EXPECT_EQ(me().health, hit + 1) << e.name;
        for (int t = 0; t < 40; ++t) my_input();
        EXPECT_EQ(me().health, cap()) << e.name;
    }
}

// A destroyed ship takes no input, keeps its place and timers, stops its
// survival clock, and meets nothing: a shot on it flies on, a bot on it and
// the other ship on it do not bounce. With one player the game ends; with
// two the cooperative game goes on, and the duel is the other's.
TEST_P(PerSide, DestroyedShipTakesNoInputAndMeetsNothing) {
    for (int health : {0, -2}) {
        place();
        bots.clear();
        las.clear();
        botc = 0;
        con = true;
        me().health = health;
        me().htim = 40;
        me().dir = 4;
        for (int k = 0; k < 5; ++k) press(my_key(k));
        las.push_back(laser(1000, 980, 0));            // on it, out of the others' reach
        bots.push_back(make_bot(1000, 1035, 2));       // touching it
        const int bot_health = bots[0].health;
        if (duo()) {
            other().x = 1040;                          // touching it
            other().y = 1000;
        }
        stopped_clocks.clear();
        inputs();
        handle_col();
        EXPECT_EQ(me().x, 1000) << health;
        EXPECT_EQ(me().y, 1000) << health;
        EXPECT_EQ(me().dir, 4) << health;
        EXPECT_EQ(me().health, health) << health;
        EXPECT_EQ(me().htim, 40) << health;
        EXPECT_EQ(las.size(), 1u) << "the shot hit the wreck";
        EXPECT_EQ(bots[0].health, bot_health) << "the bot bounced off the wreck";
        EXPECT_EQ(bots[0].y, 1035) << "the bot bounced off the wreck";
        if (duo()) {
            EXPECT_EQ(other().health, cap()) << "the other ship bumped the wreck";
            EXPECT_EQ(other().htim, 0) << "the other ship bumped the wreck";
        }
        EXPECT_NE(std::find(stopped_clocks.begin(), stopped_clocks.end(), my_clock()), stopped_clocks.end());
        if (ovom) {
            EXPECT_EQ(check_win(), 3 - n());
        } else {
            EXPECT_EQ(con, duo()) << "with the other player alive the cooperative game goes on";
        }
        release_all();
    }
}

// This player's view shows a bot, a shot and the other ship up to 99 rows
// above or below the ship, a fragment up to 119, on all four sides, placed
// around the view's centre; one more row hides it (row -500). Stars: none
// more than 119 rows below in either half, and the lower half shows them
// only from row 240 to 470. The single view has no limits.
TEST_P(PerSide, ItsViewShowsWhatIsWithinItsRows) {
    const int far = 1 << 20;
    const int lim99 = duo() ? 99 : far, lim119 = duo() ? 119 : far;
    auto row = [&](int dy, int lim) { return std::abs(dy) <= lim ? centre() + dy : -500; };
    for (int dx : {-300, 0, 300})
        for (int dy : {-300, -121, -120, -119, -100, -99, 0, 99, 100, 110, 111, 119, 120, 300}) {
            place();
            bots.clear();
            las.clear();
            parts.clear();
            p1_stars.clear();
            p2_stars.clear();
            const int x = 1000 + dx, y = 1000 + dy;
            bots.push_back(make_bot(x, y, 2));
            las.push_back(laser(x, y, 0));
            parts.push_back(particle(x, y, 0, 10));
            my_stars().push_back(star(x, y));
            if (duo()) {
                other().x = x;
                other().y = y;
            }
            cameras();
            const std::string at = std::to_string(dx) + ", " + std::to_string(dy);
            EXPECT_EQ(sx(bots[0]), 320 + dx) << at;
            EXPECT_EQ(sy(bots[0]), row(dy, lim99)) << "a bot at " << at;
            EXPECT_EQ(sx(las[0]), 320 + dx) << at;
            EXPECT_EQ(sy(las[0]), row(dy, lim99)) << "a shot at " << at;
            EXPECT_EQ(sx(parts[0]), 320 + dx) << at;
            EXPECT_EQ(sy(parts[0]), row(dy, lim119)) << "a fragment at " << at;
            if (duo()) {
                EXPECT_EQ(other().sx1, 320 + dx) << at;
                EXPECT_EQ(other().sy1, row(dy, lim99)) << "the other ship at " << at;
            }
            int star_row = !duo() || dy <= 119 ? centre() + dy : -500;
            if (duo() && n() == 2 && (star_row < 240 || star_row > 470)) star_row = -500;
            EXPECT_EQ(sy(my_stars()[0]), star_row) << "a star at " << at;
            if (star_row != -500) EXPECT_EQ(sx(my_stars()[0]), 320 + dx) << "a star at " << at;
        }
}

// Ten ticks of thrust in any of the 33 headings extend this player's field
// by the bands the heading faces, each band's stars in its own strip.
TEST_P(PerSide, StarBandsAheadOfEachHeading) {
    for (int dir = 0; dir <= 32; ++dir) {
        place();
        p1_stars.clear();
        p2_stars.clear();
        me().dir = dir;
        me().cst = 10;
        me().tx = 999;  // moved in this tick
        me().ty = 1000;
        handle_stars();
        // The strips meet at their corners, where a star may lie in two.
        struct Band {
            const char* name;
            bool faced;
            int stars, x0, x1, y0, y1;
        } bands[] = {{"above", dir > 23 || dir <= 8, 50, -499, 500, -399, -350},
                     {"right", dir <= 16, 25, 500, 549, -349, 350},
                     {"below", dir >= 8 && dir <= 24, 50, -499, 500, 350, 399},
                     {"left", dir >= 16, 25, -549, -500, -349, 350}};
        int want = 0;
        for (const Band& b : bands) want += b.faced ? b.stars : 0;
        EXPECT_EQ(int(my_stars().size()), want) << "heading " << dir;
        int in_band[4] = {0, 0, 0, 0};
        for (const star& s : my_stars()) {
            const int dx = s.x - 1000, dy = s.y - 1000;
            bool placed = false;
            for (int k = 0; k < 4; ++k) {
                const Band& b = bands[k];
                if (b.faced && dx >= b.x0 && dx <= b.x1 && dy >= b.y0 && dy <= b.y1) {
                    ++in_band[k];
                    placed = true;
                }
            }
            EXPECT_TRUE(placed) << "heading " << dir << ": a star at " << dx << ", " << dy << " in no faced strip";
        }
        for (int k = 0; k < 4; ++k)
            if (bands[k].faced) EXPECT_GE(in_band[k], bands[k].stars) << "heading " << dir << ", " << bands[k].name;
        EXPECT_EQ(me().cst, 0);
        EXPECT_TRUE((n() == 1 ? p2_stars : p1_stars).empty()) << "the other field grew";
    }
}

// New bots line up from this player: the duel's killers, one down and right
// of each player by 30 per bot counted; the refill, 100 per bot counted from
// player 2 while it lives in the cooperative game, else from player 1.
TEST_P(PerSide, NewBotsLineUpFromTheirPlayer) {
    place();
    bots.clear();
    if (ovom) {
        botc = 7;
        spawn_killers();
        ASSERT_EQ(bots.size(), 2u);
        const botship& mine = bots[n() - 1];
        const int step = 30 * (7 + n() - 1);
        EXPECT_EQ(mine.x, me().x + step);
        EXPECT_EQ(mine.y, me().y + step);
        return;
    }
    if (n() == 1 && duo()) other().health = 0;  // player 2 down: the line comes from player 1
    bots.push_back(make_bot(0, 0, 1));
    bots[0].health = 0;
    bots[0].isdead = true;
    botc = 14;
    respawn_dead_bots();
    ASSERT_EQ(botc, 30);
    ASSERT_EQ(bots.size(), 16u);
    for (size_t k = 0; k < bots.size(); ++k) {
        const int step = 100 * (14 + int(k));
        EXPECT_EQ(bots[k].x, me().x + step) << k;
        EXPECT_EQ(bots[k].y, me().y + step) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Corvahl, PerSide, ::testing::ValuesIn(kSides),
                         [](const ::testing::TestParamInfo<Side>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- prompts and end screens

namespace prompt {
int polls = 0, answer_after = 0;
std::vector<int> answer;
std::vector<void (*)()> started;
void wait(int) {
    if (++polls == answer_after)
        for (int k : answer) key[k] = 1;
    if (polls > 1000) throw std::runtime_error("the pause is never answered");
}
}  // namespace prompt

// The pause reads 1 and 2, 1 first: 1 (alone or with 2) goes on and starts
// the stopped survival clocks again, 2 alone quits with them stopped; any
// other key leaves it waiting.
TEST_F(Corvahl, PauseAnswersOneBeforeTwo) {
    struct Case {
        std::vector<int> keys;
        int result;
    } cases[] = {{{KEY_1}, 1}, {{KEY_2}, 0}, {{KEY_1, KEY_2}, 1}, {{KEY_2, KEY_1}, 1}};
    struct Pause {
        const char* name;
        int (*fn)();
        size_t clocks;
    } pauses[] = {{"one player", opmode_pause, 1}, {"two players", tpmode_pause, 2}};
    auto real_start = start_clock;
    start_clock = [](void (*tick)(), int) { prompt::started.push_back(tick); };
    wait_ms = prompt::wait;
    for (const Pause& p : pauses)
        for (const Case& c : cases) {
            release_all();
            // Keys that do not answer, held from the start.
            for (int k : {KEY_ENTER, KEY_ESC, KEY_3, KEY_SPACE, KEY_B, KEY_SLASH}) press(k);
            prompt::polls = 0;
            prompt::answer_after = 5;
            prompt::answer = c.keys;
            prompt::started.clear();
            EXPECT_EQ(p.fn(), c.result) << p.name;
            EXPECT_EQ(prompt::polls, 5) << p.name << ": answered before its keys";
            EXPECT_EQ(prompt::started.size(), c.result ? p.clocks : 0u) << p.name;
        }
    start_clock = real_start;
    release_all();
}

namespace ending {
// The program's own loop from the menu to an end screen and back: each wait
// moves the logic clock on; the script below clicks, ends the game and
// presses keys at the end screen.
enum class Ends { p1_down, both_down, p2_down, quit };
struct Row {
    const char* name;
    int button_x, button_y;
    Ends how;
    const char* text;  // what the end screen says, at (x, y) in its colour
    int x, y, r, g, b;
};
const Row* row = nullptr;
int ticks_seen = 0, end_waits = 0, menus = 0, stage = 0;
size_t steps_seen = 0;
std::vector<const char*> steps;
std::string trouble;
bool at_end = false, left_by_esc = false;

bool end_screen() {
    return getpixel(screen, 5, 5) == makecol(60, 60, 60) &&
           (bc_test::shows_text("Press ESC to go back to the menu", 100, 400, makecol(255, 0, 0), makecol(60, 60, 60)) ||
            bc_test::shows_text("Press ESC to go back to the menu", 100, 300, makecol(255, 0, 0), makecol(60, 60, 60)));
}

// The keys each game reads elsewhere: none of them leaves an end screen.
const int kOtherKeys[] = {KEY_ENTER, KEY_1, KEY_2, KEY_X, KEY_C, KEY_SPACE, KEY_N, KEY_B,
                          KEY_LEFT, KEY_RIGHT, KEY_RCONTROL, KEY_RSHIFT, KEY_SLASH};

void wait(int ms) {
    exec_loop += 1;
    for (; steps_seen < steps.size(); ++steps_seen)
        if (std::string(steps[steps_seen]) == "get_p1_input") ++ticks_seen;
    if (ms == 500) {  // the menu, just drawn
        ++menus;
        if (at_end) left_by_esc = key[KEY_ESC] != 0;
        at_end = false;
        std::memset(const_cast<char*>(key), 0, KEY_MAX);
        mouse_x = menus == 1 ? row->button_x : 70;  // the game, then Quit
        mouse_y = menus == 1 ? row->button_y : 40;
        mouse_b = 1;
        return;
    }
    if (ms == 50) {
        if (menu != 1) mouse_b = 0;
        return;
    }
    mouse_b = 0;
    if (menus > 2) throw std::runtime_error("the menu came back more often than asked");
    if (end_screen()) {
        at_end = true;
        ++end_waits;
        // First every other key, held for a while; then Esc.
        for (int k : kOtherKeys) key[k] = end_waits <= 30;
        key[KEY_ESC] = end_waits > 30;
        if (end_waits == 1 && !bc_test::shows_text(row->text, row->x, row->y, makecol(row->r, row->g, row->b),
                                                   makecol(60, 60, 60)))
            trouble += std::string("no \"") + row->text + "\"; ";
        if (end_waits > 200) throw std::runtime_error("the end screen is never left");
        return;
    }
    if (end_waits > 0) trouble += "the end screen went before Esc; ";
    // In play: after the countdown, end the game as the row says.
    if (ticks_seen >= 2 && stage == 0) {
        stage = 1;
        switch (row->how) {
            case Ends::p1_down: p1.health = 0; break;
            case Ends::both_down: p1.health = p2.health = 0; break;
            case Ends::p2_down: p2.health = 0; break;
            case Ends::quit: key[KEY_ENTER] = 1; break;
        }
        return;
    }
    if (row->how == Ends::quit && stage == 1 && ms == 10) {  // the pause
        key[KEY_ENTER] = 0;
        key[KEY_2] = 1;
    }
    if (ticks_seen > 20) throw std::runtime_error("the game did not end");
}
}  // namespace ending

// Every end screen (each mode's, each duel winner, none after Quit), reached
// and left through the program's own loop: every key that the games read
// elsewhere, held together, leaves it on screen; Esc leaves it for the menu.
TEST_F(Corvahl, EveryEndScreenLeavesOnlyByEscForTheMenu) {
    using ending::Ends;
    const ending::Row rows[] = {
        {"one player down", 360, 70, Ends::p1_down, "GAME OVER", 320, 200, 255, 0, 0},
        {"one player quit", 360, 70, Ends::quit, "GAME OVER", 320, 200, 255, 0, 0},
        {"two players down", 360, 180, Ends::both_down, "GAME OVER", 320, 100, 255, 0, 0},
        {"two players quit", 360, 180, Ends::quit, "PLAYER 2", 420, 230, 255, 0, 0},
        {"duel won by player 1", 510, 180, Ends::p2_down, "Player 1 WINS!!", 280, 150, 0, 0, 255},
        {"duel won by player 2", 510, 180, Ends::p1_down, "Player 2 WINS!!", 280, 150, 0, 255, 0},
        {"duel with both down", 510, 180, Ends::both_down, "Player 2 WINS!!", 280, 150, 0, 255, 0},
        {"duel quit", 510, 180, Ends::quit, "Press ESC to go back to the menu", 100, 300, 255, 0, 0},
    };
    auto real_start = start_clock;
    auto real_stop = stop_clock;
    start_clock = [](void (*)(), int) {};
    stop_clock = [](void (*)()) {};
    wait_ms = ending::wait;
    step_log = &ending::steps;
    for (const ending::Row& r : rows) {
        ending::row = &r;
        ending::ticks_seen = ending::end_waits = ending::menus = ending::stage = 0;
        ending::steps.clear();
        ending::steps_seen = 0;
        ending::trouble.clear();
        ending::at_end = ending::left_by_esc = false;
        menu = 1;
        drawmen = 1;
        con = true;
        ovom = false;
        int result = -1;
        try {
            result = main_loop();
        } catch (const std::exception& e) {
            ADD_FAILURE() << r.name << ": " << e.what();
        }
        EXPECT_EQ(result, 0) << r.name;
        EXPECT_TRUE(ending::trouble.empty()) << r.name << ": " << ending::trouble;
        EXPECT_GT(ending::end_waits, 30) << r.name << ": the end screen was left before Esc";
        EXPECT_TRUE(ending::left_by_esc) << r.name;
        EXPECT_EQ(ending::menus, 2) << r.name << ": the menu did not come back";
    }
    start_clock = real_start;
    stop_clock = real_stop;
    mouse_b = 0;
    ovom = false;
    release_all();
}

// ---------------------------------------------------------------- steps that meet, timers at their ends

namespace meet {
// A script for a whole game's loop: every wait moves the logic clock on;
// the pause is answered with `answer` (Enter let go), the end screen with Esc.
int waits = 0, pauses = 0, answer = 0;
void wait(int) {
    exec_loop += 1;
    if (++waits > 20000) throw std::runtime_error("the game never ends");
    if (bc_test::shows_text("PAUSED:", 280, 110, makecol(255, 0, 0), makecol(60, 60, 60)) && !key[answer]) {
        ++pauses;
        key[KEY_ENTER] = 0;
        key[answer] = 1;
    }
    if (getpixel(screen, 5, 5) == makecol(60, 60, 60)) key[KEY_ESC] = 1;
}
}  // namespace meet

// Two steps of one tick, or of one frame, that write the same state or the
// same pixels, both due at once: the tick's order (and the collision pass's
// and the frame's) decides. Each row plays its scene through the game's own
// steps and says what came of it.
TEST_F(Corvahl, StepsDueInTheSameTickActInTheirOrder) {
    // Both players placed, far from each other and from everything.
    auto world = [](int m, bool duel) {
        mode = m;
        ovom = duel;
        con = true;
        las.clear();
        parts.clear();
        bots.clear();
        p1_stars.clear();
        p2_stars.clear();
        botc = kb = 0;
        for (playership* p : {&p1, &p2}) {
            *p = playership();
            p->rad = 27;
            p->speed = 1;
            p->health = 50;
            p->htim = 100;  // no healing in these few ticks
        }
        p1.x = p1.y = 1000;
        p2.x = p2.y = -5000;
    };
    auto n = [](int v) { return std::to_string(v); };
    struct Row {
        const char* name;
        std::function<std::string()> play;
        std::string want;
    };
    // Frames: a picture of one colour standing in for a missing one.
    auto picture = [](int w, int h, int r, int g, int b) {
        BITMAP* pic = create_bitmap(w, h);
        clear_to_color(pic, makecol(r, g, b));
        return pic;
    };
    auto colour_at = [](int x, int y) -> std::string {
        const int c = getpixel(screen, x, y);
        return c == makecol(255, 0, 0) ? "red" : c == makecol(0, 255, 255) ? "cyan" : c == makecol(0, 0, 255) ? "blue"
               : c == makecol(255, 128, 0) ? "orange" : c == makecol(0, 0, 0) ? "black" : "other";
    };
    auto bar_and_shot = [&](int m, bool duel) {
        world(m, duel);
        BITMAP* const was = lasim;
        lasim = picture(8, 8, 0, 255, 255);
        // A bot of the one type every mode has: its bar runs 20 pixels from
        // 11 left of it and 11 above it; the shot lies across the bar.
        bots.push_back(make_bot(1100, 1000, 1));
        las.push_back(laser(1095, 992, 0));
        if (m == 1) {
            opmode_cam();
            draw_1p_screen();
        } else {
            tpmode_cam1();
            tpmode_cam2();
            duel ? draw_pvp_screen() : draw_2p_screen();
        }
        const int row = m == 1 ? 234 : 114;
        destroy_bitmap(lasim);
        lasim = was;
        return colour_at(418, row);
    };
    auto fragment_at = [&](int m, bool duel, int dx, int dy, bool p1_down = false) {
        world(m, duel);
        if (p1_down) p1.health = 0;
        BITMAP* const was = part;
        part = picture(30, 15, 255, 128, 0);
        parts.push_back(particle(p1.x + dx, p1.y + dy, 0, 100));
        tpmode_cam1();
        tpmode_cam2();
        duel ? draw_pvp_screen() : draw_2p_screen();
        destroy_bitmap(part);
        part = was;
    };
    // A one-player game's loop, its ship destroyed before its first tick:
    // the ticks played and the pauses shown, Enter held (then let go for
    // the answer) or not.
    auto loop_row = [&](int answer) {
        world(1, false);
        p1.health = 0;
        auto real_start = start_clock;
        auto real_stop = stop_clock;
        start_clock = [](void (*)(), int) {};
        stop_clock = [](void (*)()) {};
        wait_ms = meet::wait;
        meet::waits = meet::pauses = 0;
        meet::answer = answer ? answer : KEY_1;
        if (answer) press(KEY_ENTER);
        exec_loop = te + 1;
        std::vector<const char*> log;
        step_log = &log;
        std::string out;
        try {
            opmode_loop();
        } catch (const std::exception& e) {
            out = e.what();
        }
        step_log = nullptr;
        start_clock = real_start;
        stop_clock = real_stop;
        wait_ms = real_wait;
        release_all();
        int ticks = 0;
        for (const char* s : log) ticks += std::string(s) == "get_p1_input";
        return out + "ticks " + n(ticks) + ", pauses " + n(meet::pauses);
    };
    const Row rows[] = {
        // The tick: the one in which a game ends is played to its end.
        {"one player: one bump destroys the ship and a bot, leaving 14 alive; the next tick ends the game, "
         "yet explodes and counts the bot and refills",
         [&] {
             world(1, false);
             p1.health = 3;
             for (int i = 0; i < 14; ++i) bots.push_back(make_bot(90000 + 1000 * i, 90000, 2));
             bots.push_back(make_bot(1000, 1035, 1));  // touching
             bots.back().health = 5;
             std::vector<const char*> log;
             step_log = &log;
             std::string out;
             for (int t = 1; t <= 2; ++t) {
                 log.clear();
                 opmode_step();
                 out += "tick " + n(t) + ": con " + n(con) + ", health " + n(p1.health) + ", kb " + n(kb) +
                        ", score " + n(p1.score) + ", alive " + n(botc) + ", fragments " + n(int(parts.size())) +
                        ", steps " + n(int(log.size())) + "; ";
             }
             step_log = nullptr;
             return out;
         },
         "tick 1: con 1, health 0, kb 0, score 0, alive 15, fragments 0, steps 10; "
         "tick 2: con 0, health 0, kb 1, score 100, alive 30, fragments 33, steps 10; "},
        {"one player: the ship destroyed, Enter not held", [&] { return loop_row(0); }, "ticks 1, pauses 0"},
        {"one player: the ship destroyed with Enter held, 2.Quit", [&] { return loop_row(KEY_2); },
         "ticks 1, pauses 1"},
        {"one player: the ship destroyed with Enter held, 1.Continue: one tick more", [&] { return loop_row(KEY_1); },
         "ticks 2, pauses 1"},
        {"two players: their bump destroys both; the next tick ends the game and explodes both",
         [&] {
             world(2, false);
             p1.health = 3;
             p2.health = 5;
             p2.x = 1040;
             p2.y = 1000;
             p2.dir = 24;
             std::string out;
             for (int t = 1; t <= 2; ++t) {
                 tpmode_step();
                 out += "tick " + n(t) + ": con " + n(con) + ", health " + n(p1.health) + " " + n(p2.health) +
                        ", fragments " + n(int(parts.size())) + "; ";
             }
             return out;
         },
         "tick 1: con 1, health 0 0, fragments 0; tick 2: con 0, health 0 0, fragments 66; "},
        {"duel: their bump destroys both; player 2 wins in that tick",
         [&] {
             world(2, true);
             p1.health = 3;
             p2.health = 5;
             p2.x = 1040;
             p2.y = 1000;
             p2.dir = 24;
             bool alarm = false;
             const int w = pvpmode_step(alarm);
             return "winner " + n(w) + ", con " + n(con);
         },
         "winner 2, con 0"},
        {"duel, the first tick past 50 seconds: the first killer appears on player 1 and bumps it at once",
         [&] {
             world(2, true);
             p1.health = p2.health = 100;
             secs = 51;
             bool alarm = true;
             pvpmode_step(alarm);
             secs = 0;
             return "killers " + n(int(bots.size())) + ", health " + n(p1.health) + " " + n(p2.health) +
                    ", killers' health " + n(bots[0].health) + " " + n(bots[1].health);
         },
         "killers 2, health 97 100, killers' health 5 10"},
        // A player's tick: healing in the input step, a hit in the collisions.
        {"the heal timer runs out in the tick a shot lands: a point healed, then the hit restarts the timer",
         [&] {
             world(1, false);
             p1.health = 40;
             p1.htim = 1;
             las.push_back(laser(1000, 1013, 16));  // within reach once it has flown
             std::string out;
             for (int t = 1; t <= 2; ++t) {
                 opmode_step();
                 out += "tick " + n(t) + ": health " + n(p1.health) + ", timer " + n(p1.htim) + "; ";
             }
             return out;
         },
         "tick 1: health 38, timer 150; tick 2: health 38, timer 149; "},
        // The collision pass: players, bots on players, shots on players,
        // bots on bots, shots on bots.
        {"the players' bump destroys player 1 (3 health) while a bot touches it: the bot meets a wreck",
         [&] {
             world(2, false);
             p1.health = 3;
             p2.x = 1040;
             p2.y = 1000;
             p2.dir = 24;
             bots.push_back(make_bot(1000, 960, 2));
             handle_col();
             return "health " + n(p1.health) + " " + n(p2.health) + ", bot " + n(bots[0].health);
         },
         "health 0 45, bot 20"},
        {"a bot's bump destroys player 1 (3 health) while a shot reaches it: the shot flies on",
         [&] {
             world(1, false);
             p1.health = 3;
             bots.push_back(make_bot(1000, 960, 2));
             bots[0].dir = 16;  // its bounce takes it up, away from the shot
             las.push_back(laser(1000, 1029, 16));
             handle_col();
             return "health " + n(p1.health) + ", bot " + n(bots[0].health) + ", shots " + n(int(las.size()));
         },
         "health 0, bot 15, shots 1"},
        {"a bot of 5 health on both players: its bounce off player 1 destroys it, player 2 is not bumped",
         [&] {
             world(2, false);
             p2.x = 1000;
             p2.y = 1070;
             bots.push_back(make_bot(1000, 1035, 1));
             bots[0].health = 5;
             bots[0].dir = 0;  // its bounce takes it down, still on player 2
             handle_col();
             return "health " + n(p1.health) + " " + n(p2.health) + ", bot " + n(bots[0].health);
         },
         "health 47 50, bot 0"},
        {"a shot within reach of player 1 and of a bot: player 1 takes it",
         [&] {
             world(1, false);
             bots.push_back(make_bot(1000, 1057, 3));
             las.push_back(laser(1000, 1028, 0));
             handle_col();
             return "health " + n(p1.health) + ", bot " + n(bots[0].health) + ", shots " + n(int(las.size()));
         },
         "health 47, bot 40, shots 0"},
        {"two bots touch where a shot stands: they bounce apart before the shot is tested",
         [&] {
             world(1, false);
             p1.x = p1.y = 90000;
             bots.push_back(make_bot(1000, 1000, 3));
             bots.push_back(make_bot(1030, 1000, 1));
             bots[0].dir = 0;  // bounces down, off the shot
             bots[1].dir = 8;  // bounces left, clear of both
             las.push_back(laser(1000, 1000, 0));
             handle_col();
             return "bots " + n(bots[0].health) + " " + n(bots[1].health) + ", shots " + n(int(las.size()));
         },
         "bots 35 5, shots 1"},
        {"two shots on a bot of 3 health: the first destroys it, the second flies on",
         [&] {
             world(1, false);
             p1.x = p1.y = 90000;
             bots.push_back(make_bot(1000, 1000, 3));
             bots[0].health = 3;
             las.push_back(laser(1000, 1010, 0));
             las.push_back(laser(1000, 990, 0));
             handle_col();
             return "bot " + n(bots[0].health) + ", shots " + n(int(las.size()));
         },
         "bot 0, shots 1"},
        // The frame: what is drawn later covers what was drawn before.
        {"one player: a bot's bar over a shot", [&] { return bar_and_shot(1, false); }, "red"},
        {"two players: a bot's bar over a shot", [&] { return bar_and_shot(2, false); }, "red"},
        {"duel: a shot over a bot's bar", [&] { return bar_and_shot(2, true); }, "cyan"},
        {"two players: the divider over a fragment at its view's lowest row",
         [&] {
             fragment_at(2, false, 50, 119);
             return colour_at(370, 234) + " above, " + colour_at(370, 240) + " on the divider";
         },
         "orange above, blue on the divider"},
        {"duel: the divider over a fragment at its view's lowest row",
         [&] {
             fragment_at(2, true, 50, 119);
             return colour_at(370, 234) + " above, " + colour_at(370, 240) + " on the divider";
         },
         "orange above, blue on the divider"},
        {"two players: \"DEAD\" over a fragment at the wreck's place",
         [&] {
             fragment_at(2, false, 10, 0, true);
             return std::string(bc_test::shows_text("DEAD", 320, 120, makecol(255, 0, 0), makecol(0, 0, 0))
                                    ? "DEAD whole" : "DEAD covered");
         },
         "DEAD whole"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        clear_to_color(screen, makecol(0, 0, 0));
        EXPECT_EQ(r.play(), r.want);
    }
    ovom = false;
    con = true;
}

// Every effect that runs for a count of ticks (or of steps), at its first
// tick, at its last and where its count has run out in the tick that still
// shows it.
TEST_F(Corvahl, EveryTimerAtItsEnds) {
    auto n = [](int v) { return std::to_string(v); };
    auto list = [](const std::vector<int>& v) {
        std::string s;
        for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
        return s;
    };
    struct Row {
        const char* name;
        std::function<std::string()> play;
        std::string want;
    };
    // The ticks, from 1, in which a shot leaves player 1's ship.
    auto shots_in = [&](int ticks) {
        std::vector<int> at;
        press(KEY_B);
        for (int t = 1; t <= ticks; ++t) {
            const size_t before = las.size();
            get_p1_input();
            if (las.size() > before) at.push_back(t);
        }
        release(KEY_B);
        return list(at);
    };
    // The first two ticks, from 1, in which a new bot of the type acts
    // (steps toward a player far away).
    auto acts_of = [&](int m, int type) {
        mode = m;
        bots.clear();
        p1.x = p1.y = 100000;
        p2.x = -100000;
        p2.y = 120000;
        p1.health = p2.health = 50;
        bots.push_back(make_bot(0, 0, type));
        std::vector<int> at;
        for (int t = 1; t <= 20 && at.size() < 2; ++t) {
            const int x = bots[0].x, y = bots[0].y;
            handle_bots();
            if (bots[0].x != x || bots[0].y != y) at.push_back(t);
        }
        return list(at);
    };
    // How many frames a wreck's fragment of each heading is seen.
    auto fragment_frames = [&](int type, std::vector<int> headings) {
        mode = 1;
        parts.clear();
        bots.clear();
        bots.push_back(make_bot(300, 300, type));
        bots[0].health = 0;
        handle_parts();
        pts_4_dead_bots();
        std::vector<int> seen(33, 0);
        for (int t = 0; t < 20; ++t) {
            for (const particle& q : parts) seen[q.dir]++;
            handle_parts();
        }
        std::string s;
        for (int d : headings) s += (s.empty() ? "" : ", ") + std::string("heading ") + n(d) + ": " + n(seen[d]);
        return s;
    };
    const Row rows[] = {
        {"fire held: a shot in the first tick, none while the cool-down runs out, one in the ninth",
         [&] {
             solo(1);
             p1.x = p1.y = 1000;
             return shots_in(17);
         },
         "1 9 17"},
        {"a shot in the last tick of a game: the next game's cool-down goes on from it",
         [&] {
             solo(1);
             shots_in(1);
             opmode_init();  // the next game
             las.clear();
             return shots_in(9);
         },
         "8"},
        {"one player, bot of type 1", [&] { return acts_of(1, 1); }, "1 2"},
        {"one player, bot of type 2", [&] { return acts_of(1, 2); }, "3 6"},
        {"one player, bot of type 3", [&] { return acts_of(1, 3); }, "4 8"},
        {"one player, bot of type 4", [&] { return acts_of(1, 4); }, "6 12"},
        {"one player, bot of type 5", [&] { return acts_of(1, 5); }, "8 16"},
        {"two players, bot of type 1", [&] { return acts_of(2, 1); }, "1 2"},
        {"two players, bot of type 2", [&] { return acts_of(2, 2); }, "3 5"},
        {"two players, bot of type 3", [&] { return acts_of(2, 3); }, "4 8"},
        {"two players, bot of type 4", [&] { return acts_of(2, 4); }, "6 12"},
        {"two players, bot of type 5", [&] { return acts_of(2, 5); }, "8 16"},
        {"a shot 500 from where it was fired flies on; 501 from it, it is gone",
         [&] {
             std::string s;
             for (int d : {500, 501}) {
                 las.clear();
                 las.push_back(laser(1000, 1000, 8));
                 las[0].tx = 1000 - d;
                 handle_las();
                 s += n(d) + ": " + (las.empty() ? "gone" : "at " + n(las[0].x)) + "; ";
             }
             return s;
         },
         "500: at 1016; 501: gone; "},
        {"a type-4 wreck's fragments (radius 50): one reaching exactly 50 is gone",
         [&] { return fragment_frames(4, {0, 4, 6, 8}); },
         "heading 0: 7, heading 4: 6, heading 6: 7, heading 8: 7"},
        {"thrust: the field grows at the tenth tick of it, not the ninth",
         [&] {
             solo(1);
             p1.x = p1.y = 0;
             press(KEY_SPACE);
             std::string s;
             for (int t = 1; t <= 10; ++t) {
                 get_p1_input();
                 handle_stars();
                 if (t >= 9) s += "tick " + n(t) + ": " + n(int(p1_stars.size())) + " stars, count " + n(p1.cst) + "; ";
             }
             release(KEY_SPACE);
             return s;
         },
         "tick 9: 0 stars, count 9; tick 10: 75 stars, count 0; "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        las.clear();
        bots.clear();
        parts.clear();
        p1_stars.clear();
        p2_stars.clear();
        botc = 0;
        EXPECT_EQ(r.play(), r.want);
    }
}

}  // namespace
