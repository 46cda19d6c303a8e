// The duel's rules, run frame by frame on Allegro's memory screen.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "allegro_headless.h"
#include "classes.h"

namespace {

// Thrown when the game waits far longer than a player would: a key that
// it should have seen was not.
struct runaway : std::runtime_error {
    runaway() : std::runtime_error("still waiting after 5000 waits") {}
};

class Duel : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        bullets.clear();
        saved_wait = wait_ms;
        // Every wait of the game becomes a step of a script that holds keys.
        wait_ms = [this](int ms) {
            waits.push_back(ms);
            if (waits.size() > 5000) throw runaway{};
            if (script) script(int(waits.size()));
        };
    }
    void TearDown() override {
        wait_ms = saved_wait;
        bullets.clear();
        AllegroHeadless::TearDown();
    }

    std::vector<int> waits;
    std::function<void(int n)> script;  // n counts the waits from 1
    std::function<void(int)> saved_wait;

    BITMAP* none[4] = {nullptr, nullptr, nullptr, nullptr};
    player p{20, 20, 1, 51, 1000, 35, none};
    bot b{600, 400, 3, 50, 500, 15, none};
};

int supply(const character& c) { return c.clip + c.ammo; }

// ---- firing ----------------------------------------------------------

struct Schedule {
    const char* what;
    bool bot_fires;  // else the player holds Space
    int clip, ammo, frames;
    std::vector<std::pair<int, int>> shot_at;  // (n-th shot from 0, frame from 1)
    int total;
    int cooldown = 0;  // at the start
    bool bot_steps_first = true;
};

void PrintTo(const Schedule& s, std::ostream* os) { *os << s.what; }

class FiringSchedule : public Duel, public ::testing::WithParamInterface<Schedule> {};

TEST_P(FiringSchedule, ShotsFallOnTheseFrames) {
    const Schedule& s = GetParam();
    character& c = s.bot_fires ? static_cast<character&>(b) : p;
    c.clip = s.clip;
    c.ammo = s.ammo;
    c.cooldown = s.cooldown;
    if (s.bot_fires) {
        p.y = 400;  // in the bot's row, in front of it
    } else {
        press(KEY_SPACE);
    }
    std::vector<int> shots;
    bool bot_turn = s.bot_steps_first;
    for (int f = 1; f <= s.frames; ++f) {
        int before = supply(c);
        step_frame(p, b, bot_turn);
        if (supply(c) < before) shots.push_back(f);
        ASSERT_LE(before - supply(c), 1) << "two shots in frame " << f;
    }
    for (auto [n, frame] : s.shot_at) {
        ASSERT_LT(n, int(shots.size())) << s.what;
        EXPECT_EQ(shots[n], frame) << s.what << ", shot " << n + 1;
    }
    EXPECT_EQ(int(shots.size()), s.total) << s.what;
}

INSTANTIATE_TEST_SUITE_P(
    Duel, FiringSchedule,
    ::testing::Values(
        // 50 frames apart; the 35th shot reloads and waits 700.
        Schedule{"player, full supply", false, 35, 1000, 2500,
                 {{0, 1}, {1, 51}, {2, 101}, {33, 1651}, {34, 1701}, {35, 2401}, {36, 2451}}, 37},
        // The bot steps every second frame: 100 apart, 1400 after a reload.
        Schedule{"bot, full supply", true, 15, 500, 3000,
                 {{0, 1}, {1, 101}, {14, 1401}, {15, 2801}, {16, 2901}}, 17},
        // The last clip holds what was left, then nothing more.
        Schedule{"player, last 20 in reserve", false, 1, 20, 4000, {{0, 1}, {1, 701}, {20, 1651}}, 21},
        Schedule{"bot, last 5 in reserve", true, 1, 5, 4000, {{0, 1}, {1, 1401}, {5, 1801}}, 6},
        // A reload happens only in the shot that empties the clip.
        Schedule{"player, empty clip with reserve", false, 0, 1000, 500, {}, 0},
        Schedule{"bot, empty clip with reserve", true, 0, 500, 500, {}, 0},
        // Each wait at its ends: it runs out in the step's own update, so
        // the frame in which it reaches 0 fires; a shot after a long idle
        // waits the whole 50 again; the bot's wait runs out only on its step.
        Schedule{"player, cooldown 1", false, 35, 1000, 60, {{0, 1}, {1, 51}}, 2, 1},
        Schedule{"player, cooldown 2", false, 35, 1000, 60, {{0, 2}, {1, 52}}, 2, 2},
        Schedule{"player, fired in the frame before", false, 35, 1000, 110, {{0, 50}, {1, 100}}, 2, 50},
        Schedule{"player, long idle", false, 35, 1000, 60, {{0, 1}, {1, 51}}, 2, -5000},
        Schedule{"bot, cooldown 1 in a frame it does not step", true, 15, 500, 110, {{0, 2}, {1, 102}}, 2, 1,
                 false},
        Schedule{"bot, cooldown 2 on its step", true, 15, 500, 110, {{0, 3}, {1, 103}}, 2, 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The shot that empties the clip reloads it from the reserve, for either
// side: a full clip while the reserve holds one, else what is left.
TEST_F(Duel, ReloadFillsTheClipFromTheReserve) {
    struct {
        bool bot;
        int clip, ammo;
        int eclip, eammo, ecooldown;
    } cases[] = {
        {false, 1, 1000, 35, 965, 700}, {false, 1, 36, 35, 1, 700}, {false, 1, 35, 35, 0, 700},
        {false, 1, 34, 34, 0, 700},     {false, 1, 0, 0, 0, 50},    {false, 2, 100, 1, 100, 50},
        {true, 1, 500, 15, 485, 700},   {true, 1, 15, 15, 0, 700},  {true, 1, 14, 14, 0, 700},
        {true, 1, 5, 5, 0, 700},        {true, 1, 0, 0, 0, 50},     {true, 2, 100, 1, 100, 50},
    };
    for (const auto& c : cases) {
        character& who = c.bot ? static_cast<character&>(b) : p;
        who.clip = c.clip;
        who.ammo = c.ammo;
        who.cooldown = 0;
        who.shoot();
        EXPECT_EQ(std::tie(who.clip, who.ammo, who.cooldown), std::tie(c.eclip, c.eammo, c.ecooldown))
            << (c.bot ? "bot" : "player") << " with " << c.clip << " in the clip, " << c.ammo << " in reserve";
    }
}

TEST_F(Duel, IdleCooldownNeverWraps) {
    p.cooldown = INT_MIN + 2;
    for (int i = 0; i < 5; ++i) p.update();
    EXPECT_EQ(p.cooldown, INT_MIN);
    p.shoot();
    EXPECT_EQ(bullets.size(), 1u);
    EXPECT_EQ(p.cooldown, 50);
}

// Either side, each facing.
TEST_F(Duel, NewBulletStartsTwentyFourAheadOfTheCentre) {
    struct {
        int dir, x, y;
    } cases[] = {{0, 116, 92}, {1, 140, 116}, {2, 116, 140}, {3, 92, 116}};
    for (character* c : {static_cast<character*>(&p), static_cast<character*>(&b)}) {
        const char* who = c == &p ? "player" : "bot";
        for (auto want : cases) {
            bullets.clear();
            c->x = c->y = 100;
            c->dir = want.dir;
            c->cooldown = 0;
            c->shoot();
            ASSERT_EQ(bullets.size(), 1u) << who;
            EXPECT_EQ(bullets[0].x, want.x) << who << ", dir " << want.dir;
            EXPECT_EQ(bullets[0].y, want.y) << who << ", dir " << want.dir;
            EXPECT_EQ(bullets[0].dir, want.dir) << who;
        }
    }
}

// Walking behind one's own shots never costs health, in any direction.
TEST_F(Duel, NoOneIsHitByTheShotJustFired) {
    for (int k : {KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_LEFT}) {
        bullets.clear();
        release_all();
        p.x = p.y = 200;
        p.health = 51;
        p.cooldown = 0;
        int before = supply(p);
        press(k);
        press(KEY_SPACE);
        for (int f = 0; f < 150; ++f) {
            p.move();
            move_bullets();
        }
        EXPECT_EQ(p.health, 51) << "key " << k;
        EXPECT_EQ(before - supply(p), 3);
    }
}

// ---- hits ------------------------------------------------------------

// Either side, from every side of it, moving any way.
TEST_F(Duel, HitsReachTwentyFourFromTheSpriteCentre) {
    struct {
        int dx, dy;
        bool hits;
    } cases[] = {{0, 0, true},    {24, 0, true},   {-24, 0, true}, {0, -24, true}, {0, 24, true},
                 {-12, 12, true}, {13, -11, true}, {25, 0, false}, {-25, 0, false}, {0, 25, false},
                 {0, -25, false}, {-13, 12, false}, {20, -5, false}};
    for (character* c : {static_cast<character*>(&p), static_cast<character*>(&b)}) {
        const char* who = c == &p ? "player" : "bot";
        for (auto want : cases)
            for (int dir = 0; dir < 4; ++dir) {
                bullets.assign({bullet(116 + want.dx, 116 + want.dy, dir)});
                c->x = c->y = 100;
                c->health = 40;
                c->update();
                EXPECT_EQ(c->health, want.hits ? 35 : 40) << who << " " << want.dx << "," << want.dy << " dir " << dir;
                EXPECT_EQ(bullets.empty(), want.hits) << who << " " << want.dx << "," << want.dy << " dir " << dir;
            }
    }
}

TEST_F(Duel, EveryBulletOnTargetInOneStepCounts) {
    p.x = p.y = 100;
    bullets = {bullet(116, 116, 0), bullet(130, 116, 1), bullet(300, 300, 2), bullet(116, 95, 3)};
    p.update();
    EXPECT_EQ(p.health, 51 - 15);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0].x, 300);
}

// A whole frame: the player's shot crosses the field and reaches the bot.
TEST_F(Duel, ShotsCrossTheFieldAndHitTheOther) {
    p.x = 100;
    p.y = 400;
    p.dir = 1;
    press(KEY_SPACE);
    bool bot_turn = true;
    int frames = 0;
    while (b.health == 50 && frames < 500) {
        step_frame(p, b, bot_turn);
        ++frames;
    }
    EXPECT_EQ(b.health, 45);
    EXPECT_LT(frames, 200);
}

// ---- steps that meet in one frame -------------------------------------

// Where two steps of a frame write the same state: each case with both due
// in one frame, in the order the frame takes them (the player's step, the
// bot's on its turn, the bullets' moves). `frames` frames run from the
// arrangement, the bot stepping in the first unless said otherwise.
TEST_F(Duel, StepsThatMeetInOneFrame) {
    const struct {
        const char* what;
        std::function<void(player&, bot&)> arrange;
        bool bot_steps_first;
        int frames;
        std::function<void(player&, bot&)> check;
    } cases[] = {
        {"the player steps into the bot's row: the bot fires in the same frame",
         [](player& p, bot& b) {
             b.x = 300, b.y = 240, b.dir = 3;
             p.x = 260, p.y = 255;  // 15 below the row, then 14 after Up
             press(KEY_UP);
         },
         true, 1,
         [](player& p, bot& b) {
             EXPECT_EQ(p.y, 254);
             EXPECT_EQ(b.clip, 14);
             ASSERT_EQ(bullets.size(), 1u);
             EXPECT_EQ(bullets[0].dir, 3);
         }},
        {"the player's new shot lands on the bot: it is hit in that frame, before the shot moves",
         [](player& p, bot& b) {
             p.x = 100, p.y = 100, p.dir = 1;
             b.x = 140, b.y = 100, b.dir = 0;  // near enough to stand, not facing the player
             press(KEY_SPACE);
         },
         true, 1,
         [](player& p, bot& b) {
             EXPECT_EQ(p.clip, 34);
             EXPECT_EQ(b.health, 45);
             EXPECT_TRUE(bullets.empty());
         }},
        {"the same in a frame the bot does not step: the shot moves on and hits on its next step",
         [](player& p, bot& b) {
             p.x = 100, p.y = 100, p.dir = 1;
             b.x = 140, b.y = 100, b.dir = 0;
             press(KEY_SPACE);
         },
         false, 2,
         [](player&, bot& b) {
             EXPECT_EQ(b.health, 45);
             EXPECT_TRUE(bullets.empty());
         }},
        {"a bullet within reach of both: the player, stepping first, takes it",
         [](player& p, bot& b) {
             p.x = 100, p.y = 100;
             b.x = 130, b.y = 100, b.dir = 0;
             bullets = {bullet(131, 116, 0)};  // 15 from the player's centre, 15 from the bot's
         },
         true, 1,
         [](player& p, bot& b) {
             EXPECT_EQ(p.health, 46);
             EXPECT_EQ(b.health, 50);
             EXPECT_TRUE(bullets.empty());
         }},
        {"a bullet on each in the bot's frame: both are hit",
         [](player& p, bot& b) {
             p.health = 5, b.health = 5;
             bullets = {bullet(b.x + 16, b.y + 16, 0), bullet(p.x + 16, p.y + 16, 0)};
         },
         true, 1,
         [](player& p, bot& b) {
             EXPECT_EQ(p.health, 0);
             EXPECT_EQ(b.health, 0);
             EXPECT_TRUE(bullets.empty());
         }},
        {"a bullet on each in a frame the bot does not step: the bot's counts on its next step",
         [](player& p, bot& b) {
             bullets = {bullet(b.x + 16, b.y + 16, 0), bullet(p.x + 16, p.y + 16, 0)};
         },
         false, 1,
         [](player& p, bot& b) {
             EXPECT_EQ(p.health, 46);
             EXPECT_EQ(b.health, 50);
             ASSERT_EQ(bullets.size(), 1u);
             bool bot_turn = true;
             step_frame(p, b, bot_turn);
             EXPECT_EQ(b.health, 45);
         }},
        {"the bot fires at the player standing before it: no hit until the player's next step",
         [](player& p, bot& b) {
             b.x = 300, b.y = 240, b.dir = 3;
             p.x = 260, p.y = 240;
         },
         true, 1,
         [](player& p, bot& b) {
             EXPECT_EQ(p.health, 51);
             ASSERT_EQ(bullets.size(), 1u);
             bool bot_turn = false;
             step_frame(p, b, bot_turn);
             EXPECT_EQ(p.health, 46);
         }},
        {"both fire in one frame: the player's bullet first, each moved once",
         [](player& p, bot& b) {
             p.x = 100, p.y = 240, p.dir = 1;
             b.x = 300, b.y = 240, b.dir = 3;
             press(KEY_SPACE);
         },
         true, 1,
         [](player&, bot&) {
             ASSERT_EQ(bullets.size(), 2u);
             EXPECT_EQ(bullets[0].dir, 1);
             EXPECT_EQ(bullets[0].x, 116 + 28);
             EXPECT_EQ(bullets[1].dir, 3);
             EXPECT_EQ(bullets[1].x, 299 + 16 - 28) << "from where the bot stepped to";
         }},
        {"the player falls in the step it fires: the shot still goes",
         [](player& p, bot&) {
             p.health = 5;
             bullets = {bullet(p.x + 16, p.y + 16, 0)};
             press(KEY_SPACE);
         },
         true, 1,
         [](player& p, bot&) {
             EXPECT_EQ(p.health, 0);
             EXPECT_EQ(p.clip, 34);
             EXPECT_EQ(bullets.size(), 1u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        release_all();
        bullets.clear();
        player pl{20, 20, 1, 51, 1000, 35, none};
        bot bt{600, 400, 3, 50, 500, 15, none};
        c.arrange(pl, bt);
        bool bot_turn = c.bot_steps_first;
        for (int f = 0; f < c.frames; ++f) step_frame(pl, bt, bot_turn);
        release_all();
        c.check(pl, bt);
    }
}

// ---- moving ----------------------------------------------------------

TEST_F(Duel, PlayerWalksWithinItsLimits) {
    struct {
        int x, y, dir;
        std::vector<int> keys;
        int ex, ey, edir;
    } cases[] = {
        {639, 100, 3, {KEY_RIGHT}, 640, 100, 1}, {640, 100, 3, {KEY_RIGHT}, 640, 100, 3},
        {100, 1, 2, {KEY_UP}, 100, 0, 0},        {100, 0, 2, {KEY_UP}, 100, 0, 2},
        {100, 479, 0, {KEY_DOWN}, 100, 480, 2},  {100, 480, 0, {KEY_DOWN}, 100, 480, 0},
        {1, 100, 1, {KEY_LEFT}, 0, 100, 3},      {0, 100, 1, {KEY_LEFT}, 0, 100, 1},
        {100, 100, 3, {KEY_UP, KEY_RIGHT}, 101, 99, 1},
        {100, 100, 0, {KEY_DOWN, KEY_LEFT}, 99, 101, 3},
        {100, 100, 1, {KEY_UP, KEY_DOWN}, 100, 100, 2},
    };
    for (auto& c : cases) {
        release_all();
        for (int k : c.keys) press(k);
        p.x = c.x;
        p.y = c.y;
        p.dir = c.dir;
        p.move();
        EXPECT_EQ(p.x, c.ex) << "from " << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.ey) << "from " << c.x << "," << c.y;
        EXPECT_EQ(p.dir, c.edir) << "from " << c.x << "," << c.y;
    }
}

const char* key_name(int k) {
    switch (k) {
        case KEY_UP: return "Up";
        case KEY_RIGHT: return "Right";
        case KEY_DOWN: return "Down";
        case KEY_LEFT: return "Left";
        case KEY_SPACE: return "Space";
        case KEY_ESC: return "Esc";
        case KEY_Y: return "Y";
        case KEY_N: return "N";
    }
    return "?";
}

// Every two keys read in play, held together for one frame of the
// program's loop: in the middle of the field, and in the two corners where
// a limit stops an arrow. The arrows are read up, right, down, left, each
// acting if its limit allows, the last to act giving the facing; then
// Space fires that way. Esc is read before the frame: nothing happens.
TEST_F(Duel, EveryPairOfPlayKeysInOneFrame) {
    struct {
        int k1, k2;
        int x, y, dir;     // from
        int ex, ey, edir;  // after the frame
        int shot;          // the bullet's direction, -1 for none
    } cases[] = {
        {KEY_UP, KEY_RIGHT, 300, 200, 2, 301, 199, 1, -1},
        {KEY_UP, KEY_DOWN, 300, 200, 2, 300, 200, 2, -1},
        {KEY_UP, KEY_LEFT, 300, 200, 2, 299, 199, 3, -1},
        {KEY_RIGHT, KEY_DOWN, 300, 200, 0, 301, 201, 2, -1},
        {KEY_RIGHT, KEY_LEFT, 300, 200, 2, 300, 200, 3, -1},
        {KEY_DOWN, KEY_LEFT, 300, 200, 2, 299, 201, 3, -1},
        {KEY_UP, KEY_SPACE, 300, 200, 2, 300, 199, 0, 0},
        {KEY_RIGHT, KEY_SPACE, 300, 200, 2, 301, 200, 1, 1},
        {KEY_DOWN, KEY_SPACE, 300, 200, 0, 300, 201, 2, 2},
        {KEY_LEFT, KEY_SPACE, 300, 200, 2, 299, 200, 3, 3},
        {KEY_ESC, KEY_UP, 300, 200, 2, 300, 200, 2, -1},
        {KEY_ESC, KEY_RIGHT, 300, 200, 2, 300, 200, 2, -1},
        {KEY_ESC, KEY_DOWN, 300, 200, 0, 300, 200, 0, -1},
        {KEY_ESC, KEY_LEFT, 300, 200, 2, 300, 200, 2, -1},
        {KEY_ESC, KEY_SPACE, 300, 200, 2, 300, 200, 2, -1},
        // The top left corner.
        {KEY_UP, KEY_RIGHT, 0, 0, 2, 1, 0, 1, -1},
        {KEY_UP, KEY_DOWN, 0, 0, 3, 0, 1, 2, -1},
        {KEY_UP, KEY_LEFT, 0, 0, 2, 0, 0, 2, -1},
        {KEY_RIGHT, KEY_DOWN, 0, 0, 3, 1, 1, 2, -1},
        {KEY_RIGHT, KEY_LEFT, 0, 0, 2, 0, 0, 3, -1},
        {KEY_DOWN, KEY_LEFT, 0, 0, 3, 0, 1, 2, -1},
        {KEY_UP, KEY_SPACE, 0, 0, 2, 0, 0, 2, 2},
        {KEY_LEFT, KEY_SPACE, 0, 0, 1, 0, 0, 1, 1},
        // The bottom right corner.
        {KEY_UP, KEY_RIGHT, 640, 480, 3, 640, 479, 0, -1},
        {KEY_UP, KEY_DOWN, 640, 480, 3, 640, 480, 2, -1},
        {KEY_UP, KEY_LEFT, 640, 480, 1, 639, 479, 3, -1},
        {KEY_RIGHT, KEY_DOWN, 640, 480, 0, 640, 480, 0, -1},
        {KEY_RIGHT, KEY_LEFT, 640, 480, 0, 639, 480, 3, -1},
        {KEY_DOWN, KEY_LEFT, 640, 480, 0, 639, 480, 3, -1},
        {KEY_RIGHT, KEY_SPACE, 640, 480, 0, 640, 480, 0, 0},
        {KEY_DOWN, KEY_SPACE, 640, 480, 3, 640, 480, 3, 3},
    };
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    for (const auto& c : cases) {
        std::string what = std::string(key_name(c.k1)) + " and " + key_name(c.k2) + " from " + std::to_string(c.x) +
                           "," + std::to_string(c.y);
        release_all();
        waits.clear();
        bullets.clear();
        p.x = c.x, p.y = c.y, p.dir = c.dir, p.cooldown = 0;
        b.x = 600, b.y = 400, b.dir = 3;  // far off, out of line
        press(c.k1);
        press(c.k2);
        script = [&](int) { press(KEY_ESC); };
        play_duel(screen, p, b);
        const bool esc = c.k1 == KEY_ESC;
        EXPECT_EQ(waits.size(), esc ? 0u : 1u) << what << ": frames played";
        EXPECT_EQ(p.x, c.ex) << what;
        EXPECT_EQ(p.y, c.ey) << what;
        EXPECT_EQ(p.dir, c.edir) << what;
        EXPECT_EQ(b.x, esc ? 600 : c.ex > 600 ? 601 : 599) << what << ": the bot's step towards the player";
        if (c.shot < 0) {
            EXPECT_TRUE(bullets.empty()) << what;
            continue;
        }
        // 24 ahead of the centre, and one move on in the same frame.
        ASSERT_EQ(bullets.size(), 1u) << what;
        EXPECT_EQ(bullets[0].dir, c.shot) << what;
        EXPECT_EQ(bullets[0].x, c.ex + 16 + 28 * dx[c.shot]) << what;
        EXPECT_EQ(bullets[0].y, c.ey + 16 + 28 * dy[c.shot]) << what;
    }
    script = nullptr;
}

TEST_F(Duel, BotClosesInAndFiresOnlyWhenFacingThePlayer) {
    struct {
        const char* what;
        int bx, by, bdir, px, py;
        int ex, ey, edir;
        bool fires;
    } cases[] = {
        {"far, player to the right", 100, 100, 3, 300, 300, 101, 100, 1, false},
        {"far, player to the left", 400, 100, 1, 100, 300, 399, 100, 3, false},
        {"same column, player below", 100, 100, 3, 100, 300, 100, 101, 2, true},
        {"same column, player above", 100, 300, 2, 100, 100, 100, 299, 0, true},
        // At 61 the bot steps towards the player, each way; at 60 it stands.
        {"61 away still steps", 100, 100, 0, 161, 100, 101, 100, 1, true},
        {"61 to the left steps left", 100, 100, 1, 39, 100, 99, 100, 3, true},
        {"61 above steps up", 100, 100, 2, 100, 39, 100, 99, 0, true},
        {"61 below steps down", 100, 100, 0, 100, 161, 100, 101, 2, true},
        {"61 off both ways closes across first", 100, 100, 0, 70, 131, 99, 100, 3, false},
        {"60 away stands, facing away", 100, 100, 3, 160, 100, 100, 100, 3, false},
        {"60 to the left stands", 100, 100, 1, 40, 100, 100, 100, 1, false},
        {"60 above stands", 100, 100, 2, 100, 40, 100, 100, 2, false},
        {"60 below stands", 100, 100, 0, 100, 160, 100, 100, 0, false},
        {"near, in the row, facing it", 100, 100, 1, 140, 114, 100, 100, 1, true},
        {"near, 15 off the row", 100, 100, 1, 140, 115, 100, 100, 1, false},
        {"near, in the column, facing it", 100, 100, 0, 86, 60, 100, 100, 0, true},
        {"near, 15 off the column", 100, 100, 0, 85, 60, 100, 100, 0, false},
        // Straight in line but facing sideways: no shot.
        {"near, straight above, facing right", 100, 100, 1, 100, 50, 100, 100, 1, false},
        {"near, straight below, facing left", 100, 100, 3, 100, 150, 100, 100, 3, false},
        {"near, straight to the left, facing up", 100, 100, 0, 50, 100, 100, 100, 0, false},
    };
    for (auto& c : cases) {
        bullets.clear();
        b.x = c.bx;
        b.y = c.by;
        b.dir = c.bdir;
        b.cooldown = 0;
        p.x = c.px;
        p.y = c.py;
        b.move(p);
        EXPECT_EQ(b.x, c.ex) << c.what;
        EXPECT_EQ(b.y, c.ey) << c.what;
        EXPECT_EQ(b.dir, c.edir) << c.what;
        EXPECT_EQ(bullets.size(), c.fires ? 1u : 0u) << c.what;
    }
}

// Each side of the bot's firing rule. Near the player (within 60) it stands
// still: it fires when the player is within 14 px of its row or column on
// the side it faces, and holds fire 15 px off that line or facing away. Far
// off it first steps towards the player, turning to it, and then fires.
TEST_F(Duel, BotFiresAlongItsRowAndColumnOnEverySide) {
    struct {
        const char* where;
        int dx, dy;  // the player's place from the bot's
        int facing;
        int shot;  // the bullet's direction, -1 for none
    } cases[] = {
        {"left, in the row", -40, 0, 3, 3},
        {"left, 14 above the row", -40, -14, 3, 3},
        {"left, 14 below the row", -40, 14, 3, 3},
        {"left, 15 above the row", -40, -15, 3, -1},
        {"left, 15 below the row", -40, 15, 3, -1},
        {"left, facing right", -40, 0, 1, -1},
        {"right, in the row", 40, 0, 1, 1},
        {"right, 14 above the row", 40, -14, 1, 1},
        {"right, 14 below the row", 40, 14, 1, 1},
        {"right, 15 above the row", 40, -15, 1, -1},
        {"right, 15 below the row", 40, 15, 1, -1},
        {"right, facing left", 40, 0, 3, -1},
        {"above, in the column", 0, -40, 0, 0},
        {"above, 14 left of the column", -14, -40, 0, 0},
        {"above, 14 right of the column", 14, -40, 0, 0},
        {"above, 15 left of the column", -15, -40, 0, -1},
        {"above, 15 right of the column", 15, -40, 0, -1},
        {"above, facing down", 0, -40, 2, -1},
        {"below, in the column", 0, 40, 2, 2},
        {"below, 14 left of the column", -14, 40, 2, 2},
        {"below, 14 right of the column", 14, 40, 2, 2},
        {"below, 15 left of the column", -15, 40, 2, -1},
        {"below, 15 right of the column", 15, 40, 2, -1},
        {"below, facing up", 0, 40, 0, -1},
        {"far left, facing right", -200, 0, 1, 3},
        {"far right, facing left", 200, 0, 3, 1},
        {"far above, facing down", 0, -200, 2, 0},
        {"far below, facing up", 0, 200, 0, 2},
        // In the row but straight above or below, or in the column but
        // straight to a side, or on the bot itself: not in front of it.
        {"straight above, in the row band, facing right", 0, -10, 1, -1},
        {"straight below, in the row band, facing left", 0, 10, 3, -1},
        {"straight left, in the column band, facing up", -10, 0, 0, -1},
        {"straight right, in the column band, facing down", 10, 0, 2, -1},
        {"on it, facing up", 0, 0, 0, -1},
        {"on it, facing right", 0, 0, 1, -1},
        {"on it, facing down", 0, 0, 2, -1},
        {"on it, facing left", 0, 0, 3, -1},
    };
    for (const auto& c : cases) {
        bullets.clear();
        b.x = 300;
        b.y = 240;
        b.dir = c.facing;
        b.cooldown = 0;
        b.clip = 15;
        p.x = b.x + c.dx;
        p.y = b.y + c.dy;
        b.move(p);
        if (c.shot < 0) {
            EXPECT_TRUE(bullets.empty()) << c.where;
            EXPECT_EQ(b.clip, 15) << c.where;
        } else {
            ASSERT_EQ(bullets.size(), 1u) << c.where;
            EXPECT_EQ(bullets[0].dir, c.shot) << c.where;
            EXPECT_EQ(b.clip, 14) << c.where;
        }
    }
}

// ---- bullets leave ---------------------------------------------------

TEST_F(Duel, BulletsBeyondReachAreDropped) {
    struct {
        int x, y, dir;
        bool kept;  // after one more step
    } cases[] = {
        {-4, 100, 3, true},  {-8, 100, 3, false}, {676, 100, 1, true}, {680, 100, 1, false},
        {100, -4, 0, true},  {100, -8, 0, false}, {100, 516, 2, true}, {100, 520, 2, false},
        {-100, 100, 1, true},  // heading back in
        {-100, 100, 0, false}, {700, 100, 2, false},
    };
    for (auto c : cases) {
        bullets.assign({bullet(c.x, c.y, c.dir)});
        move_bullets();
        EXPECT_EQ(bullets.size(), c.kept ? 1u : 0u) << c.x << "," << c.y << " dir " << c.dir;
    }
    // The last place kept is still within a hit of a character at the edge.
    bullets.assign({bullet(-4, 32, 3)});
    move_bullets();
    p.x = 0;
    p.y = 16;
    p.update();
    EXPECT_EQ(p.health, 46);
}

TEST_F(Duel, NoBulletOutlivesTheField) {
    const int keys[] = {KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_UP};
    bool bot_turn = true;
    std::size_t most = 0;
    press(KEY_SPACE);
    for (int f = 0; f < 8000; ++f) {
        if (f % 500 == 0) {
            release_all();
            press(KEY_SPACE);
            press(keys[(f / 500) % 4]);
        }
        step_frame(p, b, bot_turn);
        b.health = 50;  // keep both firing
        p.health = 51;
        most = std::max(most, bullets.size());
    }
    EXPECT_LE(most, 20u);
    release_all();
    for (int f = 0; f < 400; ++f) step_frame(p, b, bot_turn);
    bullets.erase(std::remove_if(bullets.begin(), bullets.end(), [](const bullet& x) {
                      return x.x >= -8 && x.x <= 680 && x.y >= -8 && x.y <= 520;
                  }),
                  bullets.end());
    EXPECT_TRUE(bullets.empty());
}

// ---- the end of a game -----------------------------------------------

TEST_F(Duel, TenthHitBeatsTheBotEleventhThePlayer) {
    for (int i = 0; i < 10; ++i) {
        bullets.assign({bullet(b.x + 16, b.y + 16, 0), bullet(p.x + 16, p.y + 16, 0)});
        b.update();
        p.update();
    }
    EXPECT_EQ(b.health, 0);
    EXPECT_EQ(p.health, 1);
    bullets.assign({bullet(p.x + 16, p.y + 16, 0)});
    p.update();
    EXPECT_EQ(p.health, -4);
}

TEST_F(Duel, CheckwinOutcomes) {
    struct {
        const char* what;
        int ph, bh;
        std::vector<int> keys;
        bool goes_on;
        int r, g, bl;  // message colour; black for none
    } cases[] = {
        {"both standing", 51, 50, {}, true, 0, 0, 0},
        {"player beaten, N", 0, 50, {KEY_N}, false, 255, 0, 0},
        {"player beaten, Y", -4, 50, {KEY_Y}, true, 255, 0, 0},
        {"bot beaten, N", 51, 0, {KEY_N}, false, 0, 180, 0},
        {"bot beaten, Y", 1, -5, {KEY_Y}, true, 0, 180, 0},
        {"both beaten: lost", 0, 0, {KEY_N}, false, 255, 0, 0},
        {"Y is read before N", 0, 50, {KEY_Y, KEY_N}, true, 255, 0, 0},
        {"Esc does not end the prompt", 0, 50, {KEY_ESC, KEY_Y}, true, 255, 0, 0},
    };
    for (auto& c : cases) {
        clear_to_color(screen, makecol(0, 0, 0));
        release_all();
        for (int k : c.keys) press(k);
        p.health = c.ph;
        b.health = c.bh;
        EXPECT_EQ(checkwin(p, b), c.goes_on) << c.what;
        int red = count_colour(300, 230, 240, 8, 255, 0, 0);
        int green = count_colour(300, 230, 240, 8, 0, 180, 0);
        EXPECT_EQ(red > 0, c.r == 255) << c.what;
        EXPECT_EQ(green > 0, c.g == 180) << c.what;
        EXPECT_EQ(count_colour(0, 0, 640, 230, 255, 0, 0) + count_colour(0, 0, 640, 230, 0, 180, 0), 0)
            << c.what << ": the message stays on its line";
    }
}

// The pixels in which two 640 x 480 pictures differ.
int pixels_unlike(BITMAP* a, BITMAP* b) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) n += getpixel(a, x, y) != getpixel(b, x, y);
    return n;
}

// The whole message of each outcome, as drawn while the prompt waits for
// an answer, and both answers taken after it.
TEST_F(Duel, EndMessageTellsTheOutcomeAndAsksToPlayAgain) {
    struct {
        const char* what;
        int ph, bh;
        const char* text;
        int r, g, bl;
    } cases[] = {
        {"player beaten", 0, 50, "You lost!!! Play again(y/n)?", 255, 0, 0},
        {"bot beaten", 51, 0, "You won!!! Play again(y/n)?", 0, 180, 0},
        {"both beaten", -4, -5, "You lost!!! Play again(y/n)?", 255, 0, 0},
    };
    BITMAP* seen = create_bitmap(640, 480);
    BITMAP* want = create_bitmap(640, 480);
    for (const auto& c : cases) {
        clear_to_color(want, makecol(0, 0, 0));
        textout_ex(want, font, c.text, 300, 230, makecol(c.r, c.g, c.bl), -1);
        for (int answer : {KEY_Y, KEY_N}) {
            const char* with = answer == KEY_Y ? "Y" : "N";
            clear_to_color(screen, makecol(0, 0, 0));
            clear_to_color(seen, makecol(0, 0, 0));
            release_all();
            waits.clear();
            p.health = c.ph;
            b.health = c.bh;
            script = [&](int n) {
                if (n == 1) blit(screen, seen, 0, 0, 0, 0, 640, 480);
                if (n == 3) press(answer);
            };
            EXPECT_EQ(checkwin(p, b), answer == KEY_Y) << c.what << ", " << with;
            EXPECT_EQ(waits.size(), 3u) << c.what << ", " << with << ": the answer is waited for";
            EXPECT_EQ(pixels_unlike(seen, want), 0) << c.what << ", " << with << ": \"" << c.text << "\"";
        }
    }
    script = nullptr;
    destroy_bitmap(seen);
    destroy_bitmap(want);
}

TEST_F(Duel, PlayingAgainResetsOnlyPositionsHealthAndThePlayersReserve) {
    p.x = 300, p.y = 301, p.dir = 2, p.health = -4, p.ammo = 0, p.clip = 0, p.cooldown = 77;
    b.x = 40, b.y = 41, b.dir = 0, b.health = 20, b.ammo = 35, b.clip = 3, b.cooldown = -9;
    bullets = {bullet(5, 6, 1), bullet(7, 8, 2)};
    press(KEY_Y);
    ASSERT_TRUE(checkwin(p, b));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(p.dir, 1);
    EXPECT_EQ(p.health, 51);
    EXPECT_EQ(p.ammo, 1000);
    EXPECT_EQ(p.clip, 0);
    EXPECT_EQ(p.clipsize, 35);
    EXPECT_EQ(p.cooldown, 77);
    EXPECT_EQ(b.x, 600);
    EXPECT_EQ(b.y, 400);
    EXPECT_EQ(b.dir, 3);
    EXPECT_EQ(b.health, 50);
    EXPECT_EQ(b.ammo, 35);
    EXPECT_EQ(b.clip, 3);
    EXPECT_EQ(b.cooldown, -9);
    ASSERT_EQ(bullets.size(), 2u);
    EXPECT_EQ(bullets[1].x, 7);

    // With the clip spent, the refilled reserve cannot be reached.
    release_all();
    press(KEY_SPACE);
    bullets.clear();
    for (int f = 0; f < 200; ++f) p.move();
    EXPECT_TRUE(bullets.empty());
}

// ---- drawing ---------------------------------------------------------

BITMAP* solid_sprite(int r, int g, int b) {
    BITMAP* s = create_bitmap(32, 32);
    clear_to_color(s, makecol(r, g, b));
    putpixel(s, 0, 0, makecol(255, 0, 255));
    return s;
}

TEST_F(Duel, FrameShowsFieldBulletsBothCharactersAndTheDisplay) {
    BITMAP* pics[4] = {solid_sprite(0, 0, 200), solid_sprite(0, 200, 0), solid_sprite(200, 200, 0),
                       solid_sprite(0, 200, 200)};
    player pl(100, 100, 1, 51, 1000, 35, pics);
    bot bt(110, 100, 3, 50, 500, 15, pics);
    bullets = {bullet(300, 300, 0)};
    draw_frame(screen, pl, bt);
    EXPECT_TRUE(pixel_is(120, 110, 0, 200, 0)) << "the player is drawn over the bot";
    EXPECT_TRUE(pixel_is(137, 110, 0, 200, 200)) << "the bot faces left";
    EXPECT_TRUE(pixel_is(100, 100, 255, 255, 255)) << "magenta is see-through";
    EXPECT_TRUE(pixel_is(300, 300, 255, 0, 0));
    EXPECT_TRUE(pixel_is(303, 300, 255, 0, 0));
    EXPECT_TRUE(pixel_is(304, 300, 255, 255, 255));
    EXPECT_GT(count_colour(20, 0, 90, 8, 255, 0, 0), 20) << "Health";
    EXPECT_GT(count_colour(200, 0, 60, 8, 255, 0, 0), 20) << "clip/reserve";
    EXPECT_GT(count_colour(500, 460, 140, 8, 255, 0, 0), 20) << "Enemy health";
    EXPECT_EQ(count_colour(0, 20, 640, 60, 255, 255, 255), 640 * 60);

    // Pictures that did not load are left out, nothing else.
    player ghost(100, 100, 1, 51, 1000, 35, none);
    bot ghost_bot(400, 300, 3, 50, 500, 15, none);
    draw_frame(screen, ghost, ghost_bot);
    EXPECT_EQ(count_colour(100, 100, 32, 32, 255, 255, 255), 32 * 32);
    EXPECT_EQ(count_colour(400, 300, 32, 32, 255, 255, 255), 32 * 32);
    for (BITMAP* s : pics) destroy_bitmap(s);
}

// Every number of the display is its own: each set apart from the others
// and read back as drawn, and nothing else written (the bot's clip and
// reserve are not shown).
TEST_F(Duel, DisplayShowsEachNumberInItsOwnPlace) {
    struct {
        int ph, pclip, pammo, bh, bclip, bammo;
    } cases[] = {
        {51, 35, 1000, 50, 15, 500},
        {46, 12, 965, 25, 7, 470},
        {-4, 0, 20, -5, 3, 9},
    };
    const int red = makecol(255, 0, 0), white = makecol(255, 255, 255);
    for (const auto& c : cases) {
        p.health = c.ph, p.clip = c.pclip, p.ammo = c.pammo;
        b.health = c.bh, b.clip = c.bclip, b.ammo = c.bammo;
        draw_frame(screen, p, b);
        struct {
            const char* what;
            std::string text;
            int x, y;
        } shown[] = {
            {"the player's health", "Health: " + std::to_string(c.ph), 20, 0},
            {"the player's clip", std::to_string(c.pclip) + "/", 200, 0},
            {"the player's reserve", std::to_string(c.pammo), 230, 0},
            {"the bot's health", "Enemy health: " + std::to_string(c.bh), 500, 460},
        };
        for (const auto& s : shown) {
            EXPECT_TRUE(bc_test::shows_text(s.text.c_str(), s.x, s.y, red, white))
                << s.what << " should read \"" << s.text << "\"";
            rectfill(screen, s.x, s.y, s.x + text_length(font, s.text.c_str()) - 1, s.y + text_height(font) - 1,
                     white);
        }
        EXPECT_EQ(count_colour(0, 0, 640, 480, 255, 255, 255), 640 * 480)
            << "nothing else is written, with the bot's clip " << c.bclip << " and reserve " << c.bammo;
    }
}

// The display is written over the field with no box of its own: a figure
// under any of its numbers still shows between the letters.
TEST_F(Duel, DisplayLetsWhatIsUnderItShowThrough) {
    BITMAP* blue = create_bitmap(32, 32);
    clear_to_color(blue, makecol(0, 0, 200));
    BITMAP* pics[4] = {blue, blue, blue, blue};
    const struct {
        const char* what;
        int x, y;
    } places[] = {{"Health", 20, 0}, {"the clip", 200, 0}, {"the reserve", 230, 0}, {"Enemy health", 500, 460}};
    for (const auto& at : places) {
        player pl(at.x, at.y, 1, 51, 1000, 35, pics);
        bot bt(300, 200, 3, 50, 500, 15, none);
        draw_frame(screen, pl, bt);
        // The text's line across the figure: red letters on blue, no white.
        EXPECT_EQ(count_colour(at.x, at.y, 32, 8, 255, 255, 255), 0) << at.what;
        EXPECT_GT(count_colour(at.x, at.y, 32, 8, 0, 0, 200), 0) << at.what;
        EXPECT_GT(count_colour(at.x, at.y, 32, 8, 255, 0, 0), 0) << at.what;
    }
    destroy_bitmap(blue);
}

// ---- the program's waits --------------------------------------------

TEST_F(Duel, PromptRestsTenMsBetweenPollsAndOnlyYOrNEndIt) {
    struct {
        const char* what;
        std::vector<std::pair<int, int>> press_at;  // (wait, key)
        bool goes_on;
        size_t polls;
    } cases[] = {
        {"N after a while", {{5, KEY_N}}, false, 5},
        {"Y after a while", {{3, KEY_Y}}, true, 3},
        {"Esc held, then Y", {{1, KEY_ESC}, {40, KEY_Y}}, true, 40},
    };
    for (const auto& c : cases) {
        release_all();
        waits.clear();
        p.health = 0;
        script = [&](int n) {
            for (auto [at, k] : c.press_at)
                if (n == at) press(k);
        };
        EXPECT_EQ(checkwin(p, b), c.goes_on) << c.what;
        EXPECT_EQ(waits, std::vector<int>(c.polls, 10)) << c.what;
    }
}

TEST_F(Duel, FramesRestFiveMsUntilEscOrNAtThePrompt) {
    struct {
        const char* what;
        bool beat_the_bot;  // by a bullet on it in the first frame
        int key_at_first_wait;
        std::vector<int> want_waits;
        int want_px;
    } cases[] = {
        {"Esc after three frames", false, 0, {5, 5, 5}, 23},
        {"N at the prompt", true, KEY_N, {10}, 21},
        {"Y at the prompt, then Esc", true, KEY_Y, {10, 5, 5, 5}, 12},
    };
    for (const auto& c : cases) {
        release_all();
        waits.clear();
        bullets.clear();
        player pl{20, 20, 1, 51, 1000, 35, none};
        bot bt{600, 400, 3, c.beat_the_bot ? 5 : 50, 500, 15, none};
        if (c.beat_the_bot) bullets = {bullet(616, 416, 0)};
        press(KEY_RIGHT);
        script = [&](int n) {
            if (n == 1 && c.key_at_first_wait) press(c.key_at_first_wait);
            if (n == 2 && c.key_at_first_wait == KEY_Y) {
                // Play went on in the same frame, from the new places.
                EXPECT_EQ(pl.x, 10) << c.what;
                EXPECT_EQ(bt.x, 600) << c.what;
                release(KEY_Y);
            }
            if (n == int(c.want_waits.size())) press(KEY_ESC);
        };
        play_duel(screen, pl, bt);
        EXPECT_EQ(waits, c.want_waits) << c.what;
        EXPECT_EQ(pl.x, c.want_px) << c.what;
    }
}

// Each way a game ends, left by each answer the prompt can get, in the
// program's own loop: Y, alone or with N or Esc, starts the next game in
// the same frame; N, alone or with Esc, ends the program; Esc alone is no
// answer. The message is looked at while the prompt waits.
TEST_F(Duel, EveryEndingLeftByEveryAnswer) {
    const struct {
        const char* what;
        bool player_falls, bot_falls;
    } endings[] = {{"the player wins", false, true}, {"the bot wins", true, false}, {"both fall", true, true}};
    const struct {
        const char* what;
        std::vector<std::vector<int>> polls;  // keys held at each poll
        bool again;
    } answers[] = {
        {"Y", {{KEY_Y}}, true},
        {"N", {{KEY_N}}, false},
        {"Y and N", {{KEY_Y, KEY_N}}, true},
        {"Y and Esc", {{KEY_Y, KEY_ESC}}, true},
        {"N and Esc", {{KEY_N, KEY_ESC}}, false},
        {"Y, N and Esc", {{KEY_Y, KEY_N, KEY_ESC}}, true},
        {"Esc, then Y", {{KEY_ESC}, {KEY_ESC}, {KEY_Y}}, true},
        {"Esc, then N", {{KEY_ESC}, {}, {KEY_N}}, false},
    };
    for (const auto& e : endings)
        for (const auto& a : answers) {
            const std::string what = std::string(e.what) + ", " + a.what;
            release_all();
            waits.clear();
            clear_to_color(screen, makecol(0, 0, 0));
            player pl{100, 100, 1, e.player_falls ? 5 : 51, 1000, 35, none};
            bot bt{400, 300, 3, e.bot_falls ? 5 : 50, 500, 15, none};
            // A bullet on each side that falls, hitting in the first frame.
            bullets.clear();
            if (e.player_falls) bullets.push_back(bullet(116, 116, 0));
            if (e.bot_falls) bullets.push_back(bullet(416, 316, 0));
            int red = 0, green = 0;
            script = [&](int n) {
                if (waits.back() == 5) {  // a frame of the next game
                    press(KEY_ESC);
                    return;
                }
                if (n == 1) {
                    red = count_colour(300, 230, 240, 8, 255, 0, 0);
                    green = count_colour(300, 230, 240, 8, 0, 180, 0);
                }
                for (int k : {KEY_Y, KEY_N, KEY_ESC}) release(k);
                if (n > int(a.polls.size())) throw runaway{};
                for (int k : a.polls[n - 1]) press(k);
            };
            ASSERT_NO_THROW(play_duel(screen, pl, bt)) << what << ": the answer was not taken";
            std::vector<int> want(a.polls.size(), 10);
            if (a.again) want.push_back(5);
            EXPECT_EQ(waits, want) << what;
            EXPECT_EQ(red > 0, e.player_falls) << what << ": \"You lost!!!\" in red";
            EXPECT_EQ(green > 0, !e.player_falls) << what << ": \"You won!!!\" in green";
            if (a.again) {
                EXPECT_EQ(std::tie(pl.x, pl.y, pl.dir, pl.health), std::make_tuple(10, 10, 1, 51)) << what;
                EXPECT_EQ(std::tie(bt.x, bt.y, bt.dir, bt.health), std::make_tuple(600, 400, 3, 50)) << what;
            } else {
                EXPECT_EQ(pl.health, e.player_falls ? 0 : 51) << what;
                EXPECT_EQ(bt.health, e.bot_falls ? 0 : 50) << what;
                EXPECT_EQ(pl.x, 100) << what;
            }
        }
    script = nullptr;
}

// ---- the program's start -------------------------------------------

// An 8-bit mono PCM WAV of `n` silent samples.
void write_silent_wav(const char* path, int n) {
    auto u32 = [](unsigned v) {
        return std::string{char(v & 255), char(v >> 8 & 255), char(v >> 16 & 255), char(v >> 24 & 255)};
    };
    std::string wav = "RIFF" + u32(36 + n) + "WAVEfmt " + u32(16) + std::string("\x01\x00\x01\x00", 4) +
                      u32(11025) + u32(11025) + std::string("\x01\x00\x08\x00", 4) + "data" + u32(n) +
                      std::string(n, char(128));
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
}

// The program's own start-up, run in a folder of its files: four pictures
// of one colour each and a short tune.
class DuelStart : public Duel {
protected:
    void SetUp() override {
        Duel::SetUp();
        ASSERT_NE(getcwd(was, sizeof was), nullptr);
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        for (int i = 0; i < 4; ++i) {
            BITMAP* pic = create_bitmap(32, 32);
            clear_to_color(pic, makecol(colours[i][0], colours[i][1], colours[i][2]));
            char name[16];
            std::snprintf(name, sizeof name, "dir%d.bmp", i);
            ASSERT_EQ(save_bitmap(name, pic, nullptr), 0);
            destroy_bitmap(pic);
        }
        write_silent_wav("bgnd.wav", 321);
    }
    void TearDown() override {
        for (const char* f : {"dir0.bmp", "dir1.bmp", "dir2.bmp", "dir3.bmp", "bgnd.wav"}) std::remove(f);
        EXPECT_EQ(chdir(was), 0);
        rmdir(dir);
        Duel::TearDown();
    }

    const int colours[4][3] = {{0, 0, 200}, {0, 200, 0}, {200, 200, 0}, {0, 200, 200}};
    char was[4096];
    char dir[32] = "/tmp/duel-start-XXXXXX";
};

TEST_F(DuelStart, BothSidesStartWithTheirClipsReservesHealthAndPlaces) {
    duel_start game;
    struct {
        const char* who;
        const character& c;
        int x, y, dir, health, ammo, clip;
    } cases[] = {
        {"player", game.p, 20, 20, 1, 51, 1000, 35},
        {"bot", game.b, 600, 400, 3, 50, 500, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.c.x, c.x) << c.who;
        EXPECT_EQ(c.c.y, c.y) << c.who;
        EXPECT_EQ(c.c.dir, c.dir) << c.who;
        EXPECT_EQ(c.c.health, c.health) << c.who;
        EXPECT_EQ(c.c.ammo, c.ammo) << c.who << "'s reserve";
        EXPECT_EQ(c.c.clip, c.clip) << c.who << "'s clip";
        EXPECT_EQ(c.c.clipsize, c.clip) << c.who << "'s full clip";
        EXPECT_EQ(c.c.cooldown, 0) << c.who;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.c.sprites[i], game.sprites[i]) << c.who << ", facing " << i;
    }
    ASSERT_NE(game.buffer, nullptr);
    EXPECT_EQ(game.buffer->w, 640);
    EXPECT_EQ(game.buffer->h, 480);
    ASSERT_NE(game.music, nullptr);
    EXPECT_EQ(game.music->len, 321u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(game.sprites[i], nullptr) << "dir" << i << ".bmp";
        EXPECT_EQ(getpixel(game.sprites[i], 16, 16), makecol(colours[i][0], colours[i][1], colours[i][2]))
            << "the picture for facing " << i;
    }

    // The first frame: the bot takes its step in it, and both are drawn
    // facing as they start.
    script = [&](int n) {
        if (n == 1) press(KEY_ESC);
    };
    play_duel(game.buffer, game.p, game.b);
    EXPECT_EQ(waits, std::vector<int>{5});
    EXPECT_EQ(game.b.x, 599);
    EXPECT_TRUE(pixel_is(game.p.x + 16, game.p.y + 16, 0, 200, 0));
    EXPECT_TRUE(pixel_is(game.b.x + 16, game.b.y + 16, 0, 200, 200));
}

}  // namespace
