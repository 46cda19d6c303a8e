// The game's rules over their whole domains, without a display: steps of a
// frame driven one by one, keys set by hand, the back buffer and screen in
// memory; and every key the program reads at each of its waits, with every
// other key held beside it, through the program's own loop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <vector>

#include "allegro_headless.h"
#include "paddle.h"

using namespace rallix;

// The game seeds its dice with the clock at every frame; here the clock is
// the test's (linked with --wrap=srand), so every run throws the same dice.
namespace {
unsigned g_clock = 0;
}
extern "C" {
void __real_srand(unsigned seed);
void __wrap_srand(unsigned) { __real_srand(g_clock); }
}

namespace {

// Every power-up type: what it announces, how long it lasts, and what one
// frame does with Up held and the missile coming at the computer's flag.
struct PowerUpRow {
    int type;
    const char* name;
    int ink[3];
    bool on_white;  // otherwise on the field's colour
    int frames;
    int player_dy, bot_dy, score_step, nap_ms;
    bool colours_field;
    int flag_hit;  // points for a hit of the player's flag
};

const PowerUpRow kPowerUps[] = {
    {1, "Mega Speed!!", {255, 0, 0}, false, 1500, -1, -1, 1, 0, false, 100},
    {2, "Double Player Speed!!", {0, 255, 0}, false, 1500, -2, -1, 1, 3, false, 100},
    {3, "Slow Motion!!", {223, 238, 45}, false, 1500, -1, -1, 1, 10, false, 100},
    {4, "Score Boost!!", {0, 255, 0}, false, 1500, -1, -1, 3, 3, false, 1000},
    {5, "Color Change!!", {30, 30, 255}, true, 1500, -1, -1, 1, 3, true, 100},
    {6, "Enemy Frozen!!", {10, 190, 255}, false, 400, -1, 0, 1, 3, false, 100},
    {7, "Player Frozen!!", {10, 190, 255}, false, 400, 0, -1, 1, 3, false, 100},
    {8, "Score Frozen!!", {10, 190, 255}, false, 1500, -1, -1, 0, 3, false, 100},
};

// ---- what the game plays and how long it waits ----

SAMPLE fake_samples[7];  // only their addresses matter
SAMPLE* const BACK = &fake_samples[0];
SAMPLE* const START = &fake_samples[1];
SAMPLE* const PAUSED = &fake_samples[2];
SAMPLE* const HITFLAG = &fake_samples[3];
SAMPLE* const LOSE = &fake_samples[4];
SAMPLE* const PLSHT = &fake_samples[5];
SAMPLE* const POWSOUND = &fake_samples[6];

struct heard {
    sound_op op;
    SAMPLE* s;
    int vol, pan, freq, loop;
    bool operator==(const heard& o) const {
        return op == o.op && s == o.s && vol == o.vol && pan == o.pan && freq == o.freq && loop == o.loop;
    }
};

void PrintTo(const heard& h, std::ostream* os) {
    const char* ops[] = {"play", "adjust", "stop"};
    const char* names[] = {"back1", "start", "paused", "hitflag", "lose", "plsht", "powsound"};
    *os << ops[int(h.op)] << "(";
    if (h.s >= fake_samples && h.s < fake_samples + 7)
        *os << names[h.s - fake_samples];
    else
        *os << h.s;
    *os << ", " << h.vol << ", " << h.pan << ", " << h.freq << ", " << h.loop << ")";
}

// While it lives, the samples are stand-ins and every sound and wait of
// the game is written down instead of played or slept.
struct Ears {
    std::vector<heard> sounds;
    std::vector<int> waits;
    std::function<void(int)> on_wait;

    Ears() : saved_wait(wait_ms), saved_sound(sound) {
        SAMPLE** slots[] = {&back1, &start, &paused, &hitflag, &lose, &plsht, &powsound};
        for (int i = 0; i < 7; ++i) *slots[i] = &fake_samples[i];
        wait_ms = [this](int ms) {
            waits.push_back(ms);
            if (on_wait) on_wait(ms);
        };
        sound = [this](sound_op op, SAMPLE* s, int vol, int pan, int freq, int loop) {
            sounds.push_back({op, s, vol, pan, freq, loop});
        };
    }
    ~Ears() {
        wait_ms = saved_wait;
        sound = saved_sound;
        for (SAMPLE** s : {&back1, &start, &paused, &hitflag, &lose, &plsht, &powsound}) *s = nullptr;
    }
    Ears(const Ears&) = delete;
    Ears& operator=(const Ears&) = delete;

private:
    std::function<void(int)> saved_wait;
    std::function<void(sound_op, SAMPLE*, int, int, int, int)> saved_sound;
};

class Field : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        if (!buffer) buffer = create_bitmap(640, 480);
        clear_to_color(buffer, makecol(0, 0, 0));
        reset_game();
        con = 0;
        p1.flag = 1;
        bul.y = 0;
        plus1 = powerup{};
    }

    // Puts a power-up of this type into its running state.
    static void running(int type, int timer = 1500) {
        plus1.visible = 0;
        plus1.active = 1;
        plus1.type = type;
        plus1.timer = timer;
    }
};

// ---- the missile against walls and flags ----

struct BallCase {
    const char* what;
    int x, y, dir;
    int p1y, b1y;
    int want_dir;
    int score_gain;
};

TEST_F(Field, MissileBouncesOffWallsAndFlags) {
    const BallCase cases[] = {
        // walls
        {"up-right meets the top", 300, 0, 1, 200, 200, 4, 0},
        {"up-left meets the top", 300, 0, 2, 200, 200, 3, 0},
        {"down-left meets the bottom", 300, 460, 3, 200, 200, 2, 0},
        {"down-right meets the bottom", 300, 460, 4, 200, 200, 1, 0},
        {"no wall one pixel short", 300, 1, 1, 200, 200, 1, 0},
        {"wall row is not tested in the wrong direction", 300, 460, 1, 200, 200, 1, 0},
        // the player's flag at x 605, top 200: met for 195 <= y <= 285
        {"right, player flag top edge", 605, 195, 1, 200, 200, 2, 100},
        {"right, just above player flag", 605, 194, 1, 200, 200, 1, 0},
        {"right, player flag bottom edge", 605, 285, 4, 200, 200, 3, 100},
        {"right, just below player flag", 605, 286, 4, 200, 200, 4, 0},
        {"right, one pixel before the line", 604, 240, 4, 200, 200, 4, 0},
        {"player flag not tested when flying left", 605, 240, 3, 200, 200, 3, 0},
        // the computer's flag at x 15, top 100: met for 95 <= y <= 185
        {"left, computer flag top edge", 15, 95, 2, 200, 100, 1, 0},
        {"left, just above computer flag", 15, 94, 2, 200, 100, 2, 0},
        {"left, computer flag bottom edge", 15, 185, 3, 200, 100, 4, 0},
        {"left, just below computer flag", 15, 186, 3, 200, 100, 3, 0},
        {"computer flag not tested when flying right", 15, 120, 1, 200, 100, 1, 0},
        // flags at their limits
        {"player flag at the top", 605, 5, 1, 1, 200, 2, 100},
        {"player flag at the bottom", 605, 455, 4, 399, 200, 3, 100},
        {"computer flag at the bottom", 15, 455, 3, 200, 399, 4, 0},
    };
    for (const auto& c : cases) {
        bl = ball{c.x, c.y, c.dir};
        p1.y = c.p1y;
        b1.y = c.b1y;
        p1.score = 0;
        check_ball();
        EXPECT_EQ(bl.dir, c.want_dir) << c.what;
        EXPECT_EQ(p1.score, c.score_gain) << c.what;
    }
}

TEST_F(Field, ScoreBoostMakesAFlagHitWorth1000) {
    running(4);
    bl = ball{605, 240, 4};
    check_ball();
    EXPECT_EQ(bl.dir, 3);
    EXPECT_EQ(p1.score, 1000);
}

TEST_F(Field, MissileMovesOnePixelPerAxis) {
    const int want[5][2] = {{0, 0}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (int d = 1; d <= 4; ++d) {
        bl = ball{100, 100, d};
        move_ball();
        EXPECT_EQ(bl.x, 100 + want[d][0]) << "dir " << d;
        EXPECT_EQ(bl.y, 100 + want[d][1]) << "dir " << d;
    }
}

struct WinCase {
    const char* what;
    int x, y;
    int laser, lx, ly;
    int want_con, bonus;
};

TEST_F(Field, EndCodes) {
    const WinCase cases[] = {
        {"still in play at 627", 627, 200, 0, 0, 0, 0, 0},
        {"lost at 628", 628, 200, 0, 0, 0, 1, 0},
        {"still in play at 13", 13, 200, 0, 0, 0, 0, 0},
        {"won at 12", 12, 200, 0, 0, 0, 5, 50000},
        // the 12 x 12 laser box wholly inside the 20 x 20 missile box
        {"laser at missile's top-left", 400, 200, 1, 400, 200, -1, 0},
        {"laser at missile's bottom-right", 400, 200, 1, 408, 208, -1, 0},
        {"laser one pixel left of the missile", 400, 200, 1, 399, 204, 0, 0},
        {"laser one pixel past the right", 400, 200, 1, 409, 204, 0, 0},
        {"laser one pixel above", 400, 200, 1, 404, 199, 0, 0},
        {"laser one pixel below", 400, 200, 1, 404, 209, 0, 0},
        {"idle laser never explodes", 400, 200, 0, 404, 204, 0, 0},
        // later tests overwrite earlier ones
        {"laser hit beats a loss", 628, 200, 1, 630, 204, -1, 0},
        {"laser hit beats a win, bonus kept", 12, 200, 1, 14, 204, -1, 50000},
    };
    for (const auto& c : cases) {
        con = 0;
        p1.score = 0;
        bl = ball{c.x, c.y, 3};
        bul = bullet{c.lx, c.ly, c.lx, c.ly, c.laser};
        check_win();
        EXPECT_EQ(con, c.want_con) << c.what;
        EXPECT_EQ(p1.score, c.bonus) << c.what;
    }
}

TEST_F(Field, ExplosionIsCentredWhereTheLaserHit) {
    // A laser that meets the missile at the middle of the field is reset
    // later in the same frame; the explosion must not move to (0, y).
    bl = ball{320, 236, 2};
    bul = bullet{325, 240, 330, 240, 1};
    ASSERT_FALSE(frame());
    ASSERT_EQ(con, -1);
    EXPECT_EQ(bul.x, 0);
    EXPECT_EQ(boomx, 325);
    EXPECT_EQ(boomy, 240);
}

TEST_F(Field, ExplodeScreenWaitsForAOrQ) {
    struct {
        int a, q;
        int want_con;
    } cases[] = {{1, 0, 0}, {0, 1, -1}, {1, 1, 0}};
    for (const auto& c : cases) {
        con = -1;
        p1.score = 4321;
        key[KEY_A] = char(c.a);
        key[KEY_Q] = char(c.q);
        explode();
        EXPECT_EQ(con, c.want_con) << "A " << c.a << " Q " << c.q;
        // The score page: red with the score on black.
        EXPECT_TRUE(pixel_is(5, 5, 255, 0, 0));
        EXPECT_GT(count_colour(400, 240, 40, 8, 223, 238, 45), 0);
    }
}

// ---- the flags ----

struct MoveCase {
    const char* what;
    int y;
    bool up, down, fast;
    int want_y;
};

TEST_F(Field, PlayerFlagMovesAndStopsAtItsLimits) {
    const MoveCase cases[] = {
        {"up", 200, true, false, false, 199},
        {"down", 200, false, true, false, 201},
        {"both held: up wins", 200, true, true, false, 199},
        {"both held at the top: down", 1, true, true, false, 2},
        {"up stops at 1", 1, true, false, false, 1},
        {"down stops at 399", 399, false, true, false, 399},
        {"fast up", 200, true, false, true, 198},
        {"fast down", 200, false, true, true, 202},
        {"fast up from 3 lands on 1", 3, true, false, true, 1},
        {"fast up from 2 lands on 1", 2, true, false, true, 1},
        {"fast down from 397 lands on 399", 397, false, true, true, 399},
        {"fast down from 398 lands on 399", 398, false, true, true, 399},
        {"fast stays at 399", 399, false, true, true, 399},
        {"nothing held", 200, false, false, false, 200},
    };
    for (const auto& c : cases) {
        plus1 = powerup{};
        if (c.fast) running(2);
        p1.y = p1.oldy = c.y;
        key[KEY_UP] = c.up;
        key[KEY_DOWN] = c.down;
        move_player();
        EXPECT_EQ(p1.y, c.want_y) << c.what;
        EXPECT_EQ(p1.oldy, c.y) << c.what;
    }
}

TEST_F(Field, DoubleSpeedReachesBothEndsExactlyFromAnyStart) {
    running(2);
    for (int start : {1, 2, 3, 100, 201, 398, 399}) {
        p1.y = start;
        key[KEY_UP] = 0;
        key[KEY_DOWN] = 1;
        for (int i = 0; i < 300; ++i) move_player();
        EXPECT_EQ(p1.y, 399) << "from " << start;
        key[KEY_DOWN] = 0;
        key[KEY_UP] = 1;
        for (int i = 0; i < 300; ++i) move_player();
        EXPECT_EQ(p1.y, 1) << "from " << start;
    }
}

TEST_F(Field, ComputerFlagFollowsOnlyAMissileComingAtIt) {
    struct {
        const char* what;
        int bx, by, dir, b1y, want;
    } cases[] = {
        {"left and near: up", 275, 100, 3, 200, 199},
        {"left and near: down", 200, 300, 2, 200, 201},
        {"aligned: stays", 200, 240, 3, 200, 200},
        {"left but right of 275", 276, 100, 3, 200, 200},
        {"flying right", 100, 100, 1, 200, 200},
        {"flying right (down)", 100, 400, 4, 200, 200},
        {"stops at 1", 100, 0, 2, 1, 1},
        {"stops at 399", 100, 460, 3, 399, 399},
    };
    for (const auto& c : cases) {
        bl = ball{c.bx, c.by, c.dir};
        b1.y = b1.oldy = c.b1y;
        move_bot();
        EXPECT_EQ(b1.y, c.want) << c.what;
    }
}

TEST_F(Field, FrozenFlagsDoNotMove) {
    key[KEY_UP] = 1;
    bl = ball{200, 400, 3};
    running(7);
    frame();
    EXPECT_EQ(p1.y, 200);
    EXPECT_EQ(b1.y, 201);

    SetUp();
    key[KEY_UP] = 1;
    bl = ball{200, 400, 3};
    running(6);
    frame();
    EXPECT_EQ(p1.y, 199);
    EXPECT_EQ(b1.y, 200);
}

// ---- the laser ----

TEST_F(Field, OneLaserFliesToTheMiddleAndTheNextLeavesAfterIt) {
    key[KEY_SPACE] = 1;
    p1.y = 120;
    check_shoot();
    EXPECT_EQ(bul.active, 1);
    EXPECT_EQ(bul.x, 605);
    EXPECT_EQ(bul.y, 160);
    int frames = 0;
    while (bul.active) {
        check_shoot();  // held SPACE fires nothing while one flies
        update_shot();
        ++frames;
        ASSERT_LT(frames, 100);
        if (bul.active) {
            EXPECT_GT(bul.x, 320);
        }
    }
    EXPECT_EQ(frames, 57);  // 605 down to 320 in steps of 5
    EXPECT_EQ(bul.x, 0);
    EXPECT_EQ(bul.oldx, 0);
    check_shoot();
    EXPECT_EQ(bul.active, 1);
    EXPECT_EQ(bul.x, 605);
}

// ---- nap ----

TEST_F(Field, NapFollowsScoreAndSpeedEffects) {
    struct {
        int score, type, timer, want;
    } cases[] = {
        {0, 0, 0, 3},          {30000, 0, 0, 3},      {30001, 0, 0, 2},     {70000, 0, 0, 2},
        {70001, 0, 0, 1},      {100000, 0, 0, 1},     {100001, 0, 0, 0},    {5000, 1, 10, 0},
        {5000, 1, 0, 3},       {5000, 3, 10, 10},     {200000, 3, 1, 10},   {5000, 3, 0, 3},
        {5000, 2, 100, 3},     {150000, 8, 100, 0},
    };
    for (const auto& c : cases) {
        plus1 = powerup{};
        if (c.type) running(c.type, c.timer);
        p1.score = c.score;
        EXPECT_EQ(nap_ms(), c.want) << "score " << c.score << " type " << c.type << " timer " << c.timer;
    }
}

TEST_F(Field, EnterPausesUntilCOrEsc) {
    key[KEY_ENTER] = 1;
    key[KEY_C] = 1;
    EXPECT_FALSE(nap());
    key[KEY_C] = 0;
    key[KEY_ESC] = 1;
    EXPECT_TRUE(nap());
    key[KEY_ENTER] = 0;
    EXPECT_FALSE(nap());
}

TEST_F(Field, PauseShowsItsTextOnTheScreen) {
    key[KEY_ESC] = 1;
    ASSERT_TRUE(rallix::pause());
    EXPECT_GT(count_colour(300, 230, 56, 8, 223, 238, 45), 0);
    EXPECT_GT(count_colour(300, 265, 100, 8, 223, 238, 45), 0);
}

// On a coloured field the pause's lines stand on the field's colour, and C
// leaves the whole screen in it for the next frame's copy.
TEST_F(Field, PauseKeepsToTheFieldsColour) {
    r = 40, g = 90, b = 160;
    const int field = makecol(r, g, b), ink = makecol(223, 238, 45);
    key[KEY_ESC] = 1;
    ASSERT_TRUE(rallix::pause());
    EXPECT_TRUE(bc_test::shows_text("PAUSED:", 300, 230, ink, field));
    EXPECT_TRUE(bc_test::shows_text("Press C to continue", 300, 245, ink, field));
    EXPECT_TRUE(bc_test::shows_text("Press ESC to quit", 300, 265, ink, field));
    key[KEY_ESC] = 0;
    key[KEY_C] = 1;
    ASSERT_FALSE(rallix::pause());
    EXPECT_EQ(count_colour(0, 0, 640, 480, 40, 90, 160), 640 * 480);
}

TEST_F(Field, EscEndsPlayAtTheEndOfTheFrame) {
    key[KEY_ESC] = 1;
    EXPECT_TRUE(frame());
    EXPECT_EQ(p1.score, 1);
}

// ---- power-ups ----

TEST_F(Field, PowerUpAppearsEvery5000Points) {
    p1.score = 4999;
    check_powerups();
    EXPECT_EQ(plus1.visible, 0);
    p1.score = 5000;
    check_powerups();
    EXPECT_EQ(plus1.visible, 1);
    EXPECT_EQ(plus1.timer, 2000);
    EXPECT_EQ(plus1.lastspawn, 5000);
    EXPECT_EQ(plus1.x, 350);
    EXPECT_GE(plus1.y, 40);
    EXPECT_LE(plus1.y, 439);
    EXPECT_GE(plus1.type, 1);
    EXPECT_LE(plus1.type, 8);
    // A flag hit jumps over the mark: the next one counts from here.
    p1.score = 10150;
    check_powerups();
    EXPECT_EQ(plus1.lastspawn, 10150);
    p1.score = 15149;
    plus1.visible = 0;
    check_powerups();
    EXPECT_EQ(plus1.visible, 0);
}

TEST_F(Field, UnclaimedPowerUpVanishesAndIsPaintedOver) {
    bl = ball{100, 100, 3};
    p1.score = 5000;
    check_powerups();
    plus1.type = 1;
    int frames = 0;
    while (plus1.visible) {
        draw_screen();
        update_powerups();
        ++frames;
        ASSERT_LT(frames, 3000);
    }
    EXPECT_EQ(frames, 1998);
    EXPECT_EQ(plus1.active, 0);
    // Two frames later the icon's square is black again.
    draw_screen();
    update_powerups();
    draw_screen();
    EXPECT_EQ(count_colour(350, plus1.y, 21, 21, 0, 0, 0), 21 * 21);
}

TEST_F(Field, ClaimedByLaserOrMissile) {
    struct {
        const char* what;
        int py, bx, by, lx, ly;
        bool claimed;
    } cases[] = {
        {"missile over it", 200, 360, 195, 0, 0, true},
        {"missile at 348", 200, 348, 200, 0, 0, true},
        {"missile at 347", 200, 347, 200, 0, 0, false},
        {"missile at 372", 200, 372, 205, 0, 0, true},
        {"missile at 373", 200, 373, 205, 0, 0, false},
        {"missile too high", 200, 360, 206, 0, 0, false},
        {"missile too low", 200, 360, 194, 0, 0, false},
        {"laser at 350", 200, 100, 100, 350, 200, true},
        {"laser at its top reach", 200, 100, 100, 370, 195, true},
        {"laser just above", 200, 100, 100, 370, 194, false},
        {"laser at its bottom reach", 200, 100, 100, 355, 225, true},
        {"laser just below", 200, 100, 100, 355, 226, false},
        {"laser right of it", 200, 100, 100, 375, 210, false},
    };
    for (const auto& c : cases) {
        plus1 = powerup{350, c.py, 1, 0, 3, 1500, 5000};
        bl = ball{c.bx, c.by, 3};
        bul = bullet{c.lx, c.ly, c.lx, c.ly, c.lx ? 1 : 0};
        update_powerups();
        EXPECT_EQ(plus1.active == 1, c.claimed) << c.what;
        EXPECT_EQ(plus1.visible == 0, c.claimed) << c.what;
    }
}

TEST_F(Field, EachEffectLastsItsFramesAndEnds) {
    for (int type = 1; type <= 8; ++type) {
        SetUp();
        plus1 = powerup{350, 200, 1, 0, type, 1800, 5000};
        bl = ball{360, 200, 3};  // the missile claims it
        update_powerups();
        ASSERT_EQ(plus1.active, 1) << type;
        bl = ball{100, 100, 3};
        int want = kPowerUps[type - 1].frames;
        int frames = 1;
        // Each frame's copy goes to a tiny screen; the last frame's is looked
        // at below.
        BITMAP* tiny = create_bitmap(8, 8);
        screen = tiny;
        while (plus1.active) {
            EXPECT_TRUE(runs(type));
            draw_screen();
            update_powerups();
            if (type == 5 && plus1.active) {
                // Its colour until the timer reaches 2, then black.
                EXPECT_EQ(r == 0 && g == 0 && b == 0, plus1.timer <= 2) << "timer " << plus1.timer;
            }
            ++frames;
            ASSERT_LT(frames, 2000);
        }
        screen = bc_test::headless_screen();
        destroy_bitmap(tiny);
        draw_sprite(screen, buffer, 0, 0);
        EXPECT_EQ(frames, want + 1) << "type " << type;
        EXPECT_EQ(plus1.type, 0);
        EXPECT_EQ(plus1.timer, 0);
        EXPECT_FALSE(runs(type));
        EXPECT_EQ(r + g + b, 0) << "background back to black after type " << type;
        // The text strip is painted over.
        EXPECT_EQ(count_colour(280, 15, 200, 8, 0, 0, 0), 200 * 8) << type;
    }
}

TEST_F(Field, EffectTextShowsWhileItRuns) {
    running(2);
    draw_screen();
    EXPECT_GT(count_colour(280, 15, 200, 8, 0, 255, 0), 0);
    running(5);
    draw_screen();
    EXPECT_GT(count_colour(280, 15, 200, 8, 255, 255, 255), 0);
}

TEST_F(Field, ColorChangePaintsTheFieldAndANewPowerUpEndsIt) {
    plus1 = powerup{350, 200, 1, 0, 5, 1800, 5000};
    bl = ball{360, 200, 3};
    update_powerups();
    ASSERT_TRUE(runs(5));
    EXPECT_GT(r + g + b, 0);
    EXPECT_GE(r, 1);
    int colour = makecol(r, g, b);
    EXPECT_EQ(getpixel(buffer, 5, 5), colour);
    // A new power-up replaces the running one; the colour stays.
    p1.score = 10000;
    check_powerups();
    EXPECT_EQ(plus1.active, 0);
    EXPECT_EQ(plus1.visible, 1);
    EXPECT_EQ(plus1.timer, 2000);
    EXPECT_EQ(makecol(r, g, b), colour);
}

TEST_F(Field, ScoreStepFollowsTheEffects) {
    struct {
        int type, want;
    } cases[] = {{0, 1}, {4, 3}, {8, 0}, {1, 1}};
    for (const auto& c : cases) {
        SetUp();
        if (c.type) running(c.type);
        bl = ball{300, 240, 3};
        frame();
        EXPECT_EQ(p1.score, c.want) << "type " << c.type;
    }
}

TEST_F(Field, EachPowerUpHasItsIconNameEffectAndTime) {
    const int icon_rgb[8][3] = {{200, 40, 40}, {40, 200, 40},  {40, 40, 200},  {200, 200, 40},
                                {200, 40, 200}, {40, 200, 200}, {120, 60, 20}, {250, 140, 0}};
    BITMAP** slots[] = {&pwup1, &pwup2, &pwup3, &pwup4, &pwup5, &pwup6, &pwup7, &pwup8};
    BITMAP* icons[8];
    for (int i = 0; i < 8; ++i) {
        icons[i] = create_bitmap(20, 20);
        clear_to_color(icons[i], makecol(icon_rgb[i][0], icon_rgb[i][1], icon_rgb[i][2]));
    }
    for (const auto& p : kPowerUps) {
        SCOPED_TRACE(p.name);
        SetUp();
        for (int i = 0; i < 8; ++i) *slots[i] = icons[i];
        const int* icon = icon_rgb[p.type - 1];

        // Waiting on the field: its own icon, no text yet.
        p1.score = 5000;
        plus1 = powerup{350, 200, 1, 0, p.type, 2000, 5000};
        bl = ball{100, 100, 3};
        draw_screen();
        EXPECT_EQ(count_colour(350, 200, 20, 20, icon[0], icon[1], icon[2]), 20 * 20) << "icon";
        EXPECT_EQ(count_colour(280, 15, 200, 8, 0, 0, 0), 200 * 8) << "text before the claim";

        // Shot: the icon goes from the field and the name shows.
        bul = bullet{355, 205, 360, 205, 1};
        update_powerups();
        ASSERT_TRUE(runs(p.type));
        EXPECT_EQ(plus1.timer, p.frames - 1) << "its running time, one frame gone";
        EXPECT_EQ(r + g + b > 0, p.colours_field);
        bul = bullet{};
        draw_screen();
        EXPECT_EQ(count_colour(350, 200, 21, 21, r, g, b), 21 * 21) << "icon left on the field";
        EXPECT_EQ(getpixel(screen, 5, 100), makecol(r, g, b)) << "the field's colour";
        int back = p.on_white ? makecol(255, 255, 255) : makecol(r, g, b);
        EXPECT_TRUE(bc_test::shows_text(p.name, 280, 15, makecol(p.ink[0], p.ink[1], p.ink[2]), back)) << "its name";
        EXPECT_EQ(count_colour(280 + text_length(font, p.name), 15, 8, 8, r, g, b), 8 * 8) << "nothing after the name";
        if (!p.colours_field) {
            // A Color Change that a new power-up replaced leaves its colour:
            // the name stands on it.
            r = 40, g = 90, b = 160;
            draw_screen();
            EXPECT_TRUE(bc_test::shows_text(p.name, 280, 15, makecol(p.ink[0], p.ink[1], p.ink[2]), makecol(r, g, b)))
                << "its name on a coloured field";
            r = g = b = 0;
        }

        // Its effect on one frame.
        {
            Ears ears;
            p1.y = p1.oldy = 200;
            b1.y = b1.oldy = 200;
            bl = ball{200, 100, 3};
            press(KEY_UP);
            ASSERT_FALSE(frame());
            release(KEY_UP);
            EXPECT_EQ(p1.y - 200, p.player_dy) << "player's flag";
            EXPECT_EQ(b1.y - 200, p.bot_dy) << "computer's flag";
            EXPECT_EQ(p1.score - 5000, p.score_step) << "score step";
            EXPECT_EQ(ears.waits, std::vector<int>{p.nap_ms}) << "the frame's sleep";
        }
        int before = p1.score;
        bl = ball{605, 240, 4};
        check_ball();
        EXPECT_EQ(p1.score - before, p.flag_hit) << "a hit of the player's flag";
    }
    for (int i = 0; i < 8; ++i) {
        *slots[i] = nullptr;
        destroy_bitmap(icons[i]);
    }
}

// ---- sounds ----

TEST_F(Field, EverySoundCue) {
    const heard hit = {sound_op::play, HITFLAG, 150, 128, 1000, 0};
    const heard powerup_claimed = {sound_op::play, POWSOUND, 255, 128, 1000, 0};
    const heard lowered = {sound_op::adjust, BACK, 100, 128, 1000, 1};
    const heard pause_cue = {sound_op::play, PAUSED, 255, 128, 1000, 0};
    const heard raised = {sound_op::adjust, BACK, 255, 128, 1000, 1};
    const std::vector<heard> ending = {{sound_op::stop, BACK, 0, 0, 0, 0},
                                       {sound_op::play, LOSE, 255, 128, 1000, 0},
                                       {sound_op::play, START, 200, 128, 1000, 0}};
    const struct {
        const char* what;
        std::function<void(Ears&)> act;
        std::vector<heard> want;
    } cases[] = {
        {"player's flag returns the missile flying up", [](Ears&) { bl = ball{605, 240, 1}; check_ball(); }, {hit}},
        {"player's flag returns the missile flying down", [](Ears&) { bl = ball{605, 240, 4}; check_ball(); }, {hit}},
        {"computer's flag returns the missile flying up", [](Ears&) { bl = ball{15, 240, 2}; check_ball(); }, {hit}},
        {"computer's flag returns the missile flying down", [](Ears&) { bl = ball{15, 240, 3}; check_ball(); }, {hit}},
        {"the walls are silent", [](Ears&) { bl = ball{300, 0, 2}; check_ball(); bl = ball{300, 460, 4}; check_ball(); }, {}},
        {"a laser fired", [](Ears&) { press(KEY_SPACE); check_shoot(); }, {{sound_op::play, PLSHT, 255, 128, 1000, 0}}},
        {"SPACE while a laser flies",
         [](Ears&) { bul = bullet{500, 240, 505, 240, 1}; press(KEY_SPACE); check_shoot(); }, {}},
        {"a power-up shot",
         [](Ears&) {
             plus1 = powerup{350, 200, 1, 0, 3, 1500, 5000};
             bul = bullet{355, 205, 360, 205, 1};
             update_powerups();
         },
         {powerup_claimed}},
        {"a power-up met by the missile",
         [](Ears&) {
             plus1 = powerup{350, 200, 1, 0, 3, 1500, 5000};
             bl = ball{360, 200, 3};
             update_powerups();
         },
         {powerup_claimed}},
        {"pause, then C", [](Ears&) { press(KEY_ENTER); press(KEY_C); nap(); }, {lowered, pause_cue, raised}},
        {"pause, then Esc", [](Ears&) { press(KEY_ENTER); press(KEY_ESC); nap(); }, {lowered, pause_cue}},
        {"laser hit the missile", [](Ears&) { con = -1; press(KEY_Q); explode(); }, ending},
        {"won", [](Ears&) { con = 5; press(KEY_Q); win(); }, ending},
        {"lost", [](Ears&) { con = 1; press(KEY_Q); after_game(); }, ending},
        {"opening music, then P starts the play music",
         [](Ears& ears) {
             press(KEY_P);
             ears.on_wait = [](int ms) {
                 if (ms == 3) press(KEY_ESC);  // the first frame's sleep
             };
             play_all();
         },
         {{sound_op::play, START, 200, 128, 1000, 1},
          {sound_op::stop, START, 0, 0, 0, 0},
          {sound_op::stop, BACK, 0, 0, 0, 0},
          {sound_op::play, BACK, 255, 128, 1000, 1}}},
    };
    for (const auto& c : cases) {
        SetUp();
        Ears ears;
        c.act(ears);
        EXPECT_EQ(ears.sounds, c.want) << c.what;
    }
}

// ---- the laser's picture ----

TEST_F(Field, LaserLeavesNoPictureBehind) {
    const int green[3] = {40, 220, 60};
    BITMAP* pic = create_bitmap(12, 12);
    clear_to_color(pic, makecol(green[0], green[1], green[2]));
    const struct {
        const char* what;
        int p1y;
        int field[3];
        bool through_powerup;
    } cases[] = {
        {"from the top", 1, {0, 0, 0}, false},
        {"from the middle", 200, {0, 0, 0}, false},
        {"from the bottom", 399, {0, 0, 0}, false},
        {"on a coloured field", 200, {90, 40, 160}, false},
        {"through a power-up it claims", 200, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        las = pic;
        if (c.field[0] + c.field[1] + c.field[2]) {
            running(5, 1400);
            r = c.field[0], g = c.field[1], b = c.field[2];
            clear_to_color(buffer, makecol(r, g, b));
        }
        if (c.through_powerup) plus1 = powerup{350, 230, 1, 0, 2, 2000, 0};
        p1.y = p1.oldy = c.p1y;
        bl = ball{100, 300, 2};
        press(KEY_SPACE);
        ASSERT_FALSE(frame());
        release(KEY_SPACE);
        ASSERT_EQ(bul.active, 1);
        const int y = bul.y;
        int frames = 0;
        while (bul.active) {
            ASSERT_FALSE(frame());
            ASSERT_LT(++frames, 100);
            // What the frame showed: the one picture where the laser was drawn.
            EXPECT_EQ(count_colour(300, y - 20, 340, 40, green[0], green[1], green[2]), 12 * 12) << "frame " << frames;
        }
        if (c.through_powerup) {
            EXPECT_TRUE(runs(2)) << "claimed on the way";
        }
        ASSERT_FALSE(frame());  // shows the field after it vanished
        EXPECT_EQ(count_colour(0, 0, 640, 480, green[0], green[1], green[2]), 0);
        EXPECT_EQ(count_colour(305, y - 9, 31, 19, r, g, b), 31 * 19) << "the middle in the field's colour";
    }
    las = nullptr;
    destroy_bitmap(pic);
}

// ---- drawing ----

TEST_F(Field, StartingFieldShowsBothFlagsAndTheScore) {
    BITMAP* mine = create_bitmap(15, 80);
    BITMAP* theirs = create_bitmap(15, 80);
    clear_to_color(mine, makecol(0, 0, 200));
    clear_to_color(theirs, makecol(200, 0, 0));
    usaflag = mine;
    ussrflag = theirs;
    p1.flag = 2;  // USSR on the right
    draw_screen();
    EXPECT_TRUE(pixel_is(630, 240, 200, 0, 0));
    EXPECT_TRUE(pixel_is(5, 240, 0, 0, 200));
    EXPECT_GT(count_colour(20, 470, 50, 8, 223, 238, 45), 0);
    usaflag = ussrflag = nullptr;
    destroy_bitmap(mine);
    destroy_bitmap(theirs);
}

// Both choices of flag (and none yet), each flag at both limits of its
// travel after a move of 2: the chosen flag stands on the right, the other
// on the left, and each flag's old place is painted over; with no choice
// neither flag is drawn and the computer's old place is left as it was.
TEST_F(Field, BothFlagsOnBothSidesAtBothLimits) {
    const int usa_rgb[3] = {0, 0, 200}, ussr_rgb[3] = {200, 0, 0}, marker[3] = {90, 90, 90};
    BITMAP* usa = create_bitmap(15, 80);
    BITMAP* ussr = create_bitmap(15, 80);
    clear_to_color(usa, makecol(usa_rgb[0], usa_rgb[1], usa_rgb[2]));
    clear_to_color(ussr, makecol(ussr_rgb[0], ussr_rgb[1], ussr_rgb[2]));
    for (int flag : {0, 1, 2})
        for (int py : {1, 399})
            for (int by : {1, 399}) {
                SCOPED_TRACE(::testing::Message() << "flag " << flag << " player at " << py << " computer at " << by);
                SetUp();
                usaflag = usa;
                ussrflag = ussr;
                clear_to_color(buffer, makecol(marker[0], marker[1], marker[2]));
                p1.flag = flag;
                p1.y = py;
                p1.oldy = py == 1 ? 3 : 397;
                b1.y = by;
                b1.oldy = by == 1 ? 3 : 397;
                bl = ball{300, 200, 1};
                draw_screen();
                const int* right = flag == 1 ? usa_rgb : ussr_rgb;
                const int* left = flag == 1 ? ussr_rgb : usa_rgb;
                if (flag) {
                    for (int y : {py, py + 79}) EXPECT_TRUE(pixel_is(632, y, right[0], right[1], right[2])) << "right, row " << y;
                    for (int y : {by, by + 79}) EXPECT_TRUE(pixel_is(7, y, left[0], left[1], left[2])) << "left, row " << y;
                } else {
                    for (const int* c : {usa_rgb, ussr_rgb}) {
                        EXPECT_EQ(count_colour(0, 0, 16, 480, c[0], c[1], c[2]), 0);
                        EXPECT_EQ(count_colour(625, 0, 15, 480, c[0], c[1], c[2]), 0);
                    }
                }
                // The row of the old place that the flag no longer covers.
                const int p_old = py == 1 ? 83 : 397, b_old = by == 1 ? 83 : 397;
                EXPECT_TRUE(pixel_is(632, p_old, 0, 0, 0)) << "the player's old place painted over";
                if (flag) {
                    EXPECT_TRUE(pixel_is(7, b_old, 0, 0, 0)) << "the computer's old place painted over";
                } else {
                    EXPECT_TRUE(pixel_is(7, b_old, marker[0], marker[1], marker[2])) << "left alone with no flag";
                }
            }
    usaflag = ussrflag = nullptr;
    destroy_bitmap(usa);
    destroy_bitmap(ussr);
}

TEST_F(Field, MissileIsFlippedToFaceItsDirection) {
    // A picture with one marked corner: the nose, top-right when unflipped.
    BITMAP* m = create_bitmap(20, 20);
    clear_to_color(m, makecol(100, 100, 100));
    putpixel(m, 19, 0, makecol(255, 0, 0));
    missle = m;
    const int nose[5][2] = {{0, 0}, {19, 0}, {0, 0}, {0, 19}, {19, 19}};
    for (int d = 1; d <= 4; ++d) {
        bl = ball{300, 200, d};
        draw_screen();
        EXPECT_TRUE(pixel_is(300 + nose[d][0], 200 + nose[d][1], 255, 0, 0)) << "dir " << d;
    }
    missle = nullptr;
    destroy_bitmap(m);
}

// ---- a long random game ----

// The missile's y when it next reaches the player's flag, bounces included.
int where_missile_meets_player() {
    bool right = bl.dir == 1 || bl.dir == 4;
    bool down = bl.dir == 3 || bl.dir == 4;
    int dist = right ? 605 - bl.x : (bl.x - 15) + 590;
    int y = bl.y + (down ? dist : -dist);
    y = ((y % 920) + 920) % 920;  // fold into one bounce period
    return y > 460 ? 920 - y : y;
}

TEST_F(Field, LongRandomRunKeepsEverythingInBounds) {
    std::mt19937 rng(12345);
    const int keys[] = {KEY_UP, KEY_DOWN, KEY_SPACE};
    long frames = 0;
    int games = 0, claimed = 0, best = 0;
    // Nothing here reads the screen: a tiny one keeps each frame's copy of
    // the field cheap.
    BITMAP* tiny = create_bitmap(8, 8);
    while (frames < 45000) {
        SetUp();
        screen = tiny;
        p1.flag = 1 + games % 2;
        ++games;
        for (int n = 0; con == 0 && n < 12000; ++n) {
            // Mostly steer toward the missile so games last long enough
            // for power-ups; otherwise press at random.
            if (rng() % (games % 2 ? 10 : 3)) {
                int aim = where_missile_meets_player() - 30;
                bool time_to_spare = (bl.dir == 2 || bl.dir == 3) && bl.x < 250;
                if (plus1.visible && time_to_spare) {
                    aim = plus1.y - 30;  // line the laser up with the icon
                    key[KEY_SPACE] = p1.y == aim;
                }
                key[KEY_UP] = p1.y > aim;
                key[KEY_DOWN] = p1.y < aim;
            } else {
                for (int k : keys) key[k] = char(rng() % 3 == 0);
            }
            // Mostly fire only when the laser cannot reach the missile.
            if (bl.x >= 250 && rng() % 500) key[KEY_SPACE] = 0;
            g_clock = unsigned(frames / 300);  // a frame lasts about 3 ms
            ASSERT_FALSE(frame());
            ++frames;
            ASSERT_GE(p1.y, 1);
            ASSERT_LE(p1.y, 399);
            ASSERT_GE(b1.y, 1);
            ASSERT_LE(b1.y, 399);
            ASSERT_GE(bl.x, 12);
            ASSERT_LE(bl.x, 628);
            ASSERT_GE(bl.y, 0);
            ASSERT_LE(bl.y, 460);
            ASSERT_GE(bl.dir, 1);
            ASSERT_LE(bl.dir, 4);
            ASSERT_TRUE(con == 0 || con == 1 || con == 5 || con == -1) << con;
            ASSERT_TRUE(bul.active == 0 || (bul.x > 320 && bul.x <= 605)) << bul.x;
            if (!bul.active) {
                ASSERT_EQ(bul.x, 0);
            }
            ASSERT_GE(plus1.type, 0);
            ASSERT_LE(plus1.type, 8);
            ASSERT_FALSE(plus1.visible && plus1.active);
            ASSERT_GE(plus1.timer, 0);
            ASSERT_LE(plus1.timer, 2000);
            if (plus1.visible) {
                ASSERT_EQ(plus1.x, 350);
                ASSERT_GE(plus1.y, 40);
                ASSERT_LE(plus1.y, 439);
            }
            ASSERT_GE(p1.score, 0);
            if (plus1.active && plus1.timer == 1499 && plus1.type) ++claimed;
            best = std::max(best, p1.score);
        }
    }
    screen = bc_test::headless_screen();
    destroy_bitmap(tiny);
    EXPECT_GT(games, 1);
    std::printf("%d games, %d power-ups claimed, best score %d\n", games, claimed, best);
    EXPECT_GT(claimed, 0);
}

// ---- the missile: every direction at every edge of both flags ----

// Each direction at each flag's line and one pixel either side, with the
// missile's top at every row around both edges of the flag: the flag it
// flies at returns it exactly while bl.y - 5 <= top + 80 and bl.y + 5 >= top;
// the other flag, and any other column, never. The player's flag is tried at
// both limits of its travel too.
TEST_F(Field, EveryDirectionAtEveryEdgeOfBothFlags) {
    const int away[5] = {0, 2, 1, 4, 3};  // the flag's return of each direction
    for (int dir = 1; dir <= 4; ++dir)
        for (bool player : {true, false})
            for (int top : {1, 150, 399})
                for (int dx : {-1, 0, 1})
                    for (int y : {top - 6, top - 5, top - 4, top + 84, top + 85, top + 86}) {
                        if (y <= 0 || y >= 460) continue;  // the walls: below
                        const bool toward = player ? (dir == 1 || dir == 4) : (dir == 2 || dir == 3);
                        const bool meets = y - 5 <= top + 80 && y + 5 >= top;
                        const int line = player ? 605 : 15;
                        SetUp();
                        p1.y = player ? top : 200;
                        b1.y = player ? 200 : top;
                        bl = ball{line + dx, y, dir};
                        {
                            Ears ears;
                            check_ball();
                            const bool hit = toward && dx == 0 && meets;
                            SCOPED_TRACE(::testing::Message() << "dir " << dir << (player ? " player" : " computer")
                                                              << " top " << top << " x " << line + dx << " y " << y);
                            EXPECT_EQ(bl.dir, hit ? away[dir] : dir);
                            EXPECT_EQ(p1.score, hit && player ? 100 : 0);
                            EXPECT_EQ(ears.sounds.size(), hit ? 1u : 0u);
                        }
                    }
}

// Each direction on each wall row, away from the flags and on a flag's
// line: a wall turns only a missile flying into it; a flag hit on the same
// row sets the direction whatever the wall did.
TEST_F(Field, EveryDirectionOnBothWalls) {
    struct Row {
        int dir, y;
        int want;  // away from the flags
        int want_at_flag;  // on the line of the flag it flies at, the flag there
    } rows[] = {
        {1, 0, 4, 2},   {2, 0, 3, 1},     {3, 0, 3, 4},     {4, 0, 4, 3},
        {1, 460, 1, 2}, {2, 460, 2, 1},   {3, 460, 2, 4},   {4, 460, 1, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "dir " << r.dir << " y " << r.y);
        SetUp();
        bl = ball{300, r.y, r.dir};
        check_ball();
        EXPECT_EQ(bl.dir, r.want);
        SetUp();
        const bool right = r.dir == 1 || r.dir == 4;
        p1.y = b1.y = r.y == 0 ? 1 : 399;
        bl = ball{right ? 605 : 15, r.y, r.dir};
        check_ball();
        EXPECT_EQ(bl.dir, r.want_at_flag);
    }
}

// ---- steps that meet in one frame ----

// While it lives, frames draw into a scratch field and show on a scratch
// screen; when it goes, the play state is put back as it was when it was
// made. A frame can thus be tried on a copy without touching what the real
// frames draw.
class OnACopy {
public:
    OnACopy()
        : p(p1), bo(b1), ba(bl), bu(bul), pu(plus1), end(con), red(r), green(g), blue(b), field(buffer),
          shown(screen) {
        buffer = create_bitmap(8, 8);  // everything drawn is clipped to it
        screen = create_bitmap(8, 8);
    }
    ~OnACopy() {
        destroy_bitmap(buffer);
        destroy_bitmap(screen);
        buffer = field, screen = shown;
        p1 = p, b1 = bo, bl = ba, bul = bu, plus1 = pu;
        con = end, r = red, g = green, b = blue;
    }
    OnACopy(const OnACopy&) = delete;
    OnACopy& operator=(const OnACopy&) = delete;

private:
    player p;
    bot bo;
    ball ba;
    bullet bu;
    powerup pu;
    int end, red, green, blue;
    BITMAP *field, *shown;
};

// Where two steps of a frame write the same state or the same pixels, each
// with both due in one frame, in the order the frame takes its steps. Each
// case is arranged, one frame runs, and `check` looks at what it left.
TEST_F(Field, StepsThatMeetInOneFrame) {
    const int grey = makecol(120, 120, 120), icon_colour = makecol(200, 40, 200);
    BITMAP* missile_pic = create_bitmap(20, 20);
    BITMAP* icon_pic = create_bitmap(20, 20);
    clear_to_color(missile_pic, grey);
    clear_to_color(icon_pic, icon_colour);
    // How often a sample was heard.
    auto times = [](const Ears& e, SAMPLE* s) {
        return std::count_if(e.sounds.begin(), e.sounds.end(), [s](const heard& h) { return h.s == s; });
    };
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::function<void(const Ears&, bool quit)> check;
    } cases[] = {
        {"the player's flag steps into the missile's line as it arrives: the hit counts",
         [] {
             press(KEY_UP);
             p1.y = p1.oldy = 201;  // one below the last row that meets it
             bl = ball{605, 195, 4};
         },
         [](const Ears&, bool) {
             EXPECT_EQ(p1.y, 200);
             EXPECT_EQ(bl.dir, 3);
             EXPECT_EQ(p1.score, 101);
         }},
        {"the computer's flag follows the missile where it stood at the frame's start",
         [] {
             b1.y = b1.oldy = 200;
             bl = ball{100, 239, 3};  // one row above the flag's middle, moving down onto it
         },
         [](const Ears&, bool) { EXPECT_EQ(b1.y, 199); }},
        {"won with a score on the board: the bonus, then the frame's point, then a power-up",
         [] {
             p1.score = 1234;
             b1.y = b1.oldy = 100;
             bl = ball{13, 300, 3};
         },
         [](const Ears&, bool quit) {
             EXPECT_FALSE(quit);
             EXPECT_EQ(con, 5);
             EXPECT_EQ(p1.score, 51235);
             EXPECT_EQ(plus1.visible, 1) << "the score passed the next mark";
             EXPECT_EQ(plus1.lastspawn, 51235);
         }},
        {"the frame's point reaches the mark: the power-up appears in that frame",
         [] {
             p1.score = 4999;
             bl = ball{100, 100, 3};
         },
         [](const Ears&, bool) {
             EXPECT_EQ(plus1.visible, 1);
             EXPECT_EQ(plus1.lastspawn, 5000);
             EXPECT_EQ(plus1.timer, 1999) << "and its wait began";
         }},
        {"a flag hit and the frame's point pass the mark together: the next counts from both",
         [] {
             p1.score = 4900;
             bl = ball{605, 240, 4};
         },
         [](const Ears&, bool) {
             EXPECT_EQ(plus1.visible, 1);
             EXPECT_EQ(plus1.lastspawn, 5001);
         }},
        {"SPACE held as the laser vanishes at the middle: the next one leaves a frame later",
         [] {
             press(KEY_SPACE);
             bul = bullet{325, 240, 330, 240, 1};
             bl = ball{100, 100, 3};
         },
         [&](const Ears& ears, bool) {
             EXPECT_EQ(bul.active, 0);
             EXPECT_EQ(bul.x, 0);
             EXPECT_EQ(times(ears, PLSHT), 0);
             Ears next;
             ASSERT_FALSE(frame());
             EXPECT_EQ(bul.active, 1);
             EXPECT_EQ(bul.x, 600) << "fired and moved on in the same frame";
             EXPECT_EQ(times(next, PLSHT), 1);
         }},
        {"a laser entering the icon's columns claims it in that frame",
         [] {
             plus1 = powerup{350, 200, 1, 0, 3, 1800, 5000};
             bul = bullet{377, 205, 382, 205, 1};  // 372 after this frame's move
             bl = ball{100, 100, 3};
         },
         [&](const Ears& ears, bool) {
             EXPECT_TRUE(runs(3));
             EXPECT_EQ(plus1.timer, 1499);
             EXPECT_EQ(times(ears, POWSOUND), 1);
         }},
        {"a new icon appearing under the missile is claimed in its own frame",
         [] {
             p1.score = 4999;
             bl = ball{100, 100, 3};
             // Where this frame puts the icon (the dice are the test's).
             int y = 0;
             {
                 const OnACopy copy;
                 ASSERT_FALSE(frame());
                 y = plus1.y;
             }
             bl = ball{359, y + 1, 1};  // over it after this frame's move
         },
         [&](const Ears& ears, bool) {
             EXPECT_EQ(plus1.active, 1);
             EXPECT_EQ(plus1.visible, 0);
             EXPECT_EQ(plus1.timer, plus1.type == 6 || plus1.type == 7 ? 399 : 1499);
             EXPECT_EQ(times(ears, POWSOUND), 1);
         }},
        {"a new icon due in the last frame of a Score Boost: that frame still runs it, then the icon waits",
         [] {
             running(4, 0);
             p1.score = 9999;
             plus1.lastspawn = 5000;
             bl = ball{100, 100, 3};
         },
         [](const Ears&, bool) {
             EXPECT_EQ(p1.score, 10000) << "one point: its timer was 0";
             EXPECT_EQ(plus1.visible, 1);
             EXPECT_EQ(plus1.active, 0);
             EXPECT_EQ(plus1.timer, 1999);
             EXPECT_GE(plus1.type, 1) << "the new icon keeps its type";
         }},
        {"a new icon due as Color Change would restore black: the colour stays",
         [] {
             running(5, 3);
             r = 40, g = 90, b = 160;
             clear_to_color(buffer, makecol(r, g, b));
             p1.score = 9999;
             plus1.lastspawn = 5000;
             bl = ball{100, 100, 3};
         },
         [](const Ears&, bool) {
             EXPECT_EQ(plus1.visible, 1);
             EXPECT_EQ(makecol(r, g, b), makecol(40, 90, 160));
             EXPECT_EQ(getpixel(buffer, 100, 400), makecol(40, 90, 160));
         }},
        {"a waiting Color Change icon vanishing on a field left coloured: the colour stays",
         [] {
             plus1 = powerup{350, 200, 1, 0, 5, 3, 5000};  // it vanishes in this frame
             r = 40, g = 90, b = 160;
             clear_to_color(buffer, makecol(r, g, b));
             bl = ball{100, 100, 3};
         },
         [](const Ears&, bool) {
             EXPECT_EQ(plus1.visible, 0);
             EXPECT_EQ(makecol(r, g, b), makecol(40, 90, 160));
             EXPECT_EQ(getpixel(buffer, 100, 400), makecol(40, 90, 160));
         }},
        {"the missile and a laser over the icon together: one claim",
         [] {
             plus1 = powerup{350, 200, 1, 0, 2, 1800, 5000};
             bl = ball{359, 201, 1};
             bul = bullet{360, 205, 365, 205, 1};
         },
         [&](const Ears& ears, bool) {
             EXPECT_TRUE(runs(2));
             EXPECT_EQ(plus1.timer, 1499);
             EXPECT_EQ(times(ears, POWSOUND), 1);
         }},
        {"the missile over a waiting icon it does not claim: the icon is drawn over it",
         [&] {
             missle = missile_pic;
             pwup2 = icon_pic;
             plus1 = powerup{350, 200, 1, 0, 2, 1800, 5000};
             bl = ball{341, 214, 4};  // at (342, 215): rows 215 to 219 over the icon
         },
         [&](const Ears& ears, bool) {
             EXPECT_EQ(times(ears, POWSOUND), 0);
             EXPECT_EQ(getpixel(screen, 355, 217), icon_colour);
             EXPECT_EQ(getpixel(screen, 345, 217), grey);
             missle = nullptr;
             pwup2 = nullptr;
         }},
        {"the frame that paints over the effect's strip paints over a missile in it too",
         [&] {
             missle = missile_pic;
             running(3, 1);
             bl = ball{100, 5, 1};
         },
         [&](const Ears&, bool) {
             EXPECT_EQ(count_colour(99, 2, 25, 25, 120, 120, 120), 0);
             missle = nullptr;
         }},
        {"Enter and C held in the frame the game is lost: the pause comes first",
         [] {
             press(KEY_ENTER);
             press(KEY_C);
             p1.y = p1.oldy = 1;
             bl = ball{627, 300, 4};
         },
         [&](const Ears& ears, bool quit) {
             EXPECT_FALSE(quit);
             EXPECT_EQ(con, 1);
             EXPECT_EQ(times(ears, PAUSED), 1);
         }},
        {"Esc held in the frame the game is lost: the program ends, with no end screen",
         [] {
             press(KEY_ESC);
             p1.y = p1.oldy = 1;
             bl = ball{627, 300, 4};
         },
         [](const Ears& ears, bool quit) {
             EXPECT_TRUE(quit);
             EXPECT_EQ(con, 1);
             EXPECT_TRUE(ears.waits.empty());
         }},
        {"the frame's point passes 30000: that frame already sleeps 2 ms",
         [] {
             p1.score = 30000;
             plus1.lastspawn = 30000;
             bl = ball{100, 100, 3};
         },
         [](const Ears& ears, bool) { EXPECT_EQ(ears.waits, std::vector<int>{2}); }},
        {"a flag hit passes 70000: that frame already sleeps 1 ms",
         [] {
             p1.score = 69900;
             plus1.lastspawn = 69900;
             bl = ball{605, 240, 4};
         },
         [](const Ears& ears, bool) {
             EXPECT_EQ(p1.score, 70001);
             EXPECT_EQ(ears.waits, std::vector<int>{1});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.arrange();
        if (HasFatalFailure()) continue;
        Ears ears;
        const bool quit = frame();
        c.check(ears, quit);
    }
    destroy_bitmap(missile_pic);
    destroy_bitmap(icon_pic);
}

// ---- every timer at its ends ----

// What a frame shows of the timed rules.
enum Probe {
    PlayerStep,  // the player's flag with Up held, from 200
    BotStep,     // the computer's flag with the missile coming at it, from 200
    ScoreStep,   // the frame's point
    Sleep,       // the frame's pause in ms
    Name,        // the effect's name: 1 shown, 0 its strip in the field's colour
    Coloured,    // the field is not black
    FlagHit,     // what a hit of the player's flag adds in this frame
    IconShown,   // the waiting icon on the screen: 1 whole, 0 painted over
    Claimable,   // a laser at the icon claims it in this frame
    kProbes
};
const char* const kProbeNames[] = {"player's flag", "computer's flag", "score step", "sleep", "name",
                                   "coloured field", "flag hit", "icon shown", "claimable"};
const int kUsual[kProbes] = {-1, -1, 1, 3, 0, 0, 100, 0, 0};

// The frames, counted from the one in which an icon appears (for the
// waiting icon) or is claimed (for the effects), in which a probe reads
// `on`; in every other frame up to the one after the end it reads as usual.
struct Span {
    int type;  // 0: the icon waiting
    Probe probe;
    int on, first, last;
};
const Span kSpans[] = {
    {0, IconShown, 1, 1, 1998},  // drawn while waiting, left until its square is painted at timer 1
    {0, Claimable, 1, 0, 1997},  // claimed before it vanishes at timer 2
    {1, Sleep, 0, 0, 1498},      // while the timer is above 0 at the frame's end
    {1, Name, 1, 1, 1498},       // while the timer is above 1 at the drawing
    {2, PlayerStep, -2, 1, 1500},
    {2, Name, 1, 1, 1498},
    {3, Sleep, 10, 0, 1498},
    {3, Name, 1, 1, 1498},
    {4, ScoreStep, 3, 1, 1499},  // not in its last frame: the timer is 0 there
    {4, FlagHit, 1000, 1, 1500},
    {4, Name, 1, 1, 1498},
    {5, Coloured, 1, 1, 1497},  // black again from the frame after the timer reached 2
    {5, Name, 1, 1, 1498},
    {6, BotStep, 0, 1, 400},
    {6, Name, 1, 1, 398},
    {7, PlayerStep, 0, 1, 400},
    {7, Name, 1, 1, 398},
    {8, ScoreStep, 0, 1, 1500},  // in its last frame too
    {8, Name, 1, 1, 1498},
};

// Each waiting icon and each effect played frame by frame from its first
// frame to the one after its end, every probe read in every frame.
TEST_F(Field, EveryTimerFromItsFirstFrameToItsLast) {
    BITMAP* icon_pic = create_bitmap(20, 20);
    clear_to_color(icon_pic, makecol(200, 40, 200));
    for (int type = 0; type <= 8; ++type) {
        SCOPED_TRACE(type ? kPowerUps[type - 1].name : "the icon waiting");
        SetUp();
        pwup1 = pwup2 = pwup3 = pwup4 = pwup5 = pwup6 = pwup7 = pwup8 = icon_pic;
        const int end = type ? kPowerUps[type - 1].frames : 2000;
        if (type == 0)
            plus1.lastspawn = 0;
        else
            plus1 = powerup{350, 300, 1, 0, type, 1800, 5000};
        int misses = 0;
        for (int k = 0; k <= end + 1 && misses < 5; ++k) {
            // Sets the field for one frame: the flags at 200, the missile
            // high on the left coming down at the computer, no keys.
            auto field = [&] {
                release_all();
                p1.y = p1.oldy = 200;
                b1.y = b1.oldy = 200;
                bl = ball{200, 100, 3};
                p1.score = type == 0 && k == 0 ? 4999 : 5000;  // the icon appears in frame 0
                bul = bullet{};
                if (type && k == 0) bul = bullet{360, 305, 365, 305, 1};  // claims it
            };
            int look[kProbes];
            std::fill(look, look + kProbes, 0);
            int with_hit = 0;
            {
                // A hit of the player's flag, on a copy.
                const OnACopy copy;
                field();
                bl = ball{605, 240, 4};
                ASSERT_FALSE(frame());
                with_hit = p1.score - 5000;
            }
            if (type == 0) {
                // A laser at the icon, on a copy; where it stands is seen
                // on another copy first (it appears in frame 0).
                int y = 0;
                {
                    const OnACopy copy;
                    field();
                    ASSERT_FALSE(frame());
                    y = plus1.y;
                }
                const OnACopy copy;
                field();
                bul = bullet{360, y + 5, 365, y + 5, 1};
                ASSERT_FALSE(frame());
                look[Claimable] = plus1.active;
            }
            // The frame itself, with Up held.
            field();
            press(KEY_UP);
            {
                Ears ears;
                ASSERT_FALSE(frame());
                look[Sleep] = ears.waits.size() == 1 ? ears.waits[0] : -1;
            }
            look[PlayerStep] = p1.y - 200;
            look[BotStep] = b1.y - 200;
            look[ScoreStep] = p1.score - (type == 0 && k == 0 ? 4999 : 5000);
            look[FlagHit] = with_hit - look[ScoreStep];
            const int field_colour = getpixel(screen, 100, 400);
            look[Coloured] = field_colour != makecol(0, 0, 0);
            if (type) {
                const PowerUpRow& p = kPowerUps[type - 1];
                const int back = p.on_white ? makecol(255, 255, 255) : field_colour;
                look[Name] = bc_test::shows_text(p.name, 280, 15, makecol(p.ink[0], p.ink[1], p.ink[2]), back) ? 1
                             : count_colour(280, 15, 200, 8, getr(field_colour), getg(field_colour),
                                            getb(field_colour)) == 200 * 8
                                 ? 0
                                 : -1;
            } else {
                const int icon = count_colour(350, plus1.y, 20, 20, 200, 40, 200);
                look[IconShown] = icon == 400 ? 1 : icon == 0 ? 0 : -1;
            }
            for (int probe = 0; probe < kProbes; ++probe) {
                if ((type == 0) != (probe == IconShown || probe == Claimable)) continue;
                int want = kUsual[probe];
                for (const Span& s : kSpans)
                    if (s.type == type && s.probe == probe && s.first <= k && k <= s.last) want = s.on;
                if (look[probe] != want) {
                    ADD_FAILURE() << kProbeNames[probe] << " in frame " << k << " (timer " << plus1.timer
                                  << " after it): " << look[probe] << ", not " << want;
                    ++misses;
                }
            }
        }
        EXPECT_EQ(plus1.active + plus1.visible + plus1.timer, 0) << "all over";
        if (type) {
            EXPECT_EQ(plus1.type, 0);
        }
    }
    pwup1 = pwup2 = pwup3 = pwup4 = pwup5 = pwup6 = pwup7 = pwup8 = nullptr;
    destroy_bitmap(icon_pic);
}

// ---- keys together, at every wait, through the program's own loop ----

// The program from its opening music with a script at every wait; where it
// waits is told by its sounds, its pace and the prompt on the screen.
class Loop : public Field {
protected:
    enum Where { Credits, Page, Prompt, Play, Pause, Disc, ScorePage };

    void SetUp() override {
        Field::SetUp();
        p1.flag = 0;
        where = Credits;
        waits_here = 0;
        total = 0;
    }

    // Runs play_all; `script` is called at every wait with where it is and
    // how many waits it has been there.
    int run(const std::function<void(Where, int)>& script) {
        Ears ears;
        size_t heard = 0;
        Where by_sound = Credits;
        ears.on_wait = [&](int ms) {
            for (; heard < ears.sounds.size(); ++heard) {
                const auto& h = ears.sounds[heard];
                if (h.op == sound_op::play && h.s == BACK) by_sound = Play;
                if (h.op == sound_op::play && h.s == PAUSED) by_sound = Pause;
                if (h.op == sound_op::adjust && h.s == BACK && h.vol == 255) by_sound = Play;
                if (h.op == sound_op::play && h.s == LOSE) by_sound = Disc;
                if (h.op == sound_op::play && h.s == START && h.loop == 0) by_sound = ScorePage;
            }
            Where w = by_sound;
            if (ms == 3500 || ms == 2500)
                w = Credits;
            else if (ms == 10 && p1.flag == 0)
                w = Page;
            else if (ms == 10 && bc_test::shows_text("Press P to play", 250, 205, makecol(255, 0, 0), makecol(0, 0, 0)))
                w = Prompt;
            else if (ms == 10 && by_sound != ScorePage)
                w = Page;  // the flag was chosen in this poll
            waits_here = w == where ? waits_here + 1 : 1;
            where = w;
            if (++total > 20000) throw Runaway{};
            script(w, waits_here);
        };
        try {
            return play_all();
        } catch (const Runaway&) {
            ADD_FAILURE() << "the program never leaves the wait at " << int(where);
            return -1;
        }
    }
    struct Runaway {};

    // Holds exactly these keys.
    static void hold(std::initializer_list<int> keys) {
        release_all();
        for (int k : keys)
            if (k) press(k);
    }

    Where where = Credits;
    int waits_here = 0, total = 0;
};

// Every key of the page and the prompt, alone and in pairs: Esc ends the
// program on the page, 2 chooses USSR over 1, P at the page does nothing;
// at the prompt P starts play even with Esc held (which then ends it after
// one frame), Esc alone ends the program there, any other key waits.
TEST_F(Loop, EveryPairOfKeysOnThePageAndAtThePrompt) {
    const int keys[] = {0, KEY_1, KEY_2, KEY_ESC, KEY_P, KEY_ENTER};
    const char* names[] = {"-", "1", "2", "Esc", "P", "Enter"};
    for (int i = 0; i < 6; ++i)
        for (int j = i; j < 6; ++j) {
            const int a = keys[i], b = keys[j];
            auto held = [&](int k) { return a == k || b == k; };
            SCOPED_TRACE(::testing::Message() << names[i] << " + " << names[j]);

            // On the page.
            SetUp();
            Where ended = Credits;
            int flag_seen = -1;
            run([&](Where w, int n) {
                ended = w;
                if (w == Page && n == 2) hold({a, b});
                if (w == Page && n == 40) hold({KEY_ESC});  // nothing chosen: leave
                if (w != Page && w != Credits) {  // P held on: play at once
                    flag_seen = p1.flag;
                    hold({KEY_ESC});
                }
            });
            if (held(KEY_ESC)) {
                EXPECT_EQ(ended, Page);
                EXPECT_EQ(p1.flag, 0);
            } else if (held(KEY_1) || held(KEY_2)) {
                EXPECT_EQ(flag_seen, held(KEY_2) ? 2 : 1);
            } else {
                EXPECT_EQ(ended, Page);
                EXPECT_EQ(flag_seen, -1) << "no key but a digit leaves the page";
            }

            // At the prompt, the flag chosen already.
            SetUp();
            ended = Credits;
            int frames = 0, prompt_waits = 0;
            run([&](Where w, int n) {
                ended = w;
                if (w == Page) hold({KEY_2});
                if (w == Prompt) {
                    prompt_waits = n;
                    if (n == 1) hold({a, b});
                    if (n == 30) hold({KEY_ESC});
                }
                if (w == Play || w == Pause) {
                    ++frames;
                    hold({KEY_ESC});
                }
            });
            EXPECT_EQ(p1.flag, 2) << "the choice stands";
            if (held(KEY_P)) {
                // Esc with P: the first frame runs and ends the program
                // before its sleep; Enter with P: the first frame pauses.
                EXPECT_EQ(frames, held(KEY_ESC) ? 0 : 1);
                EXPECT_EQ(p1.score, held(KEY_ESC) || held(KEY_ENTER) ? 1 : 2) << "the frames played";
                if (held(KEY_ENTER)) {
                    EXPECT_EQ(ended, Pause);
                }
            } else if (held(KEY_ESC)) {
                EXPECT_EQ(ended, Prompt);
                EXPECT_EQ(prompt_waits, 1);
            } else {
                EXPECT_EQ(ended, Prompt);
                EXPECT_EQ(prompt_waits, 30) << "the prompt waits";
                EXPECT_EQ(p1.score, 0);
            }
        }
}

// Every key read in play and in the pause, alone and in pairs, held in one
// wait of play from a flag in the middle: the arrows move the flag (Up
// first), SPACE sends a laser from the moved flag, Enter pauses at the end
// of the frame and C there resumes at once, Esc ends the program at the
// end of the frame whatever else is held. In the pause, Esc is seen before
// C; any other key leaves it waiting.
TEST_F(Loop, EveryPairOfKeysInPlayAndInThePause) {
    const int keys[] = {0, KEY_UP, KEY_DOWN, KEY_SPACE, KEY_ENTER, KEY_C, KEY_ESC};
    const char* names[] = {"-", "Up", "Down", "Space", "Enter", "C", "Esc"};
    for (int i = 0; i < 7; ++i)
        for (int j = i; j < 7; ++j) {
            const int a = keys[i], b = keys[j];
            auto held = [&](int k) { return a == k || b == k; };
            SCOPED_TRACE(::testing::Message() << names[i] << " + " << names[j]);

            // In play.
            SetUp();
            Where ended = Credits;
            int y0 = 0, play_waits = 0, pause_waits = 0, score0 = 0;
            bool resumed = false;
            run([&](Where w, int) {
                ended = w;
                if (w == Page) hold({KEY_1});
                if (w == Prompt) hold({KEY_P});
                if (w == Play) {
                    ++play_waits;
                    if (play_waits == 1) release_all();
                    if (play_waits == 5) {
                        y0 = p1.y;
                        score0 = p1.score;
                        hold({a, b});
                    }
                    if (play_waits == 6) {
                        resumed = true;
                        EXPECT_EQ(p1.y - y0, held(KEY_UP) ? -1 : held(KEY_DOWN) ? 1 : 0) << "the flag";
                        EXPECT_EQ(bul.active, held(KEY_SPACE) ? 1 : 0) << "a laser";
                        if (held(KEY_SPACE)) {
                            EXPECT_EQ(bul.y, p1.y + 40) << "from the moved flag's middle";
                        }
                        hold({KEY_ESC});
                    }
                }
                if (w == Pause) {
                    ++pause_waits;
                    EXPECT_EQ(play_waits, 5) << "paused in the frame after Enter";
                    hold({KEY_ESC});
                }
            });
            if (held(KEY_ESC)) {
                EXPECT_EQ(play_waits, 5) << "Esc ends the program before the frame's sleep";
                EXPECT_EQ(pause_waits, 0);
                EXPECT_EQ(p1.score, score0 + 1) << "the frame was played";
            } else if (held(KEY_ENTER) && !held(KEY_C)) {
                EXPECT_EQ(ended, Pause);
                EXPECT_FALSE(resumed);
            } else {
                EXPECT_TRUE(resumed);
                EXPECT_EQ(pause_waits, 0);
            }

            // In the pause.
            SetUp();
            ended = Credits;
            int frames_after = 0;
            pause_waits = 0;
            play_waits = 0;
            run([&](Where w, int n) {
                ended = w;
                if (w == Page) hold({KEY_1});
                if (w == Prompt) hold({KEY_P});
                if (w == Play && ++play_waits == 5) hold({KEY_ENTER});
                if (w == Play && play_waits > 5) {
                    ++frames_after;
                    hold({KEY_ESC});
                }
                if (w == Pause) {
                    pause_waits = n;
                    if (n == 1) release_all();
                    if (n == 3) hold({a, b});
                    if (n == 40) hold({KEY_ESC});
                }
            });
            if (held(KEY_ESC)) {
                EXPECT_EQ(ended, Pause);
                EXPECT_EQ(pause_waits, 3) << "Esc quits from the pause, even with C";
            } else if (held(KEY_C)) {
                EXPECT_EQ(pause_waits, 3);
                EXPECT_EQ(frames_after, 1) << "C resumes play";
            } else {
                EXPECT_EQ(pause_waits, 40) << "the pause waits";
                EXPECT_EQ(frames_after, 0);
            }
        }
}

// Every end screen with every key and pair of A, Q, Esc and P, held from the
// disc on: A starts another game with the same flag (with Q too; its prompt
// then reads the other key: P plays at once, Esc ends the program), Q alone
// ends the program, Esc and P do nothing there.
TEST_F(Loop, EveryEndScreenWithEveryKeyThatLeavesItOrNot) {
    struct Ending {
        const char* name;
        void (*arrange)();
        int con;
    } endings[] = {
        // The missile near the player's flag, which is far from it.
        {"lost", [] { bl = ball{600, 100, 4}; p1.y = p1.oldy = 300; }, 1},
        // Near the computer's flag, out of its reach.
        {"won", [] { bl = ball{30, 300, 3}; b1.y = b1.oldy = 100; }, 5},
        // A laser inside the missile.
        {"laser hit", [] { bl = ball{505, 200, 4}; bul = bullet{510, 204, 515, 204, 1}; }, -1},
    };
    const int keys[] = {0, KEY_A, KEY_Q, KEY_ESC, KEY_P};
    const char* names[] = {"-", "A", "Q", "Esc", "P"};
    for (const auto& e : endings)
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j) {
                const int a = keys[i], b = keys[j];
                auto held = [&](int k) { return a == k || b == k; };
                SCOPED_TRACE(::testing::Message() << e.name << ": " << names[i] << " + " << names[j]);
                SetUp();
                Where ended = Credits;
                int con_seen = 0, page_waits = 0, flag_again = 0, score_again = -1;
                bool ended_once = false, again = false;
                run([&](Where w, int n) {
                    ended = w;
                    if (w == Page) hold({KEY_2});
                    if (!ended_once && w == Prompt) hold({KEY_P});
                    if (!ended_once && w == Play && n == 1) {
                        release_all();
                        e.arrange();
                    }
                    if (w == Disc && n == 1) {
                        ended_once = true;
                        con_seen = con;
                        hold({a, b});
                    }
                    if (w == ScorePage) {
                        page_waits = n;
                        if (n == 30) hold({KEY_Q});
                    }
                    if (ended_once && (w == Prompt || w == Play)) {
                        again = true;
                        flag_again = p1.flag;
                        score_again = p1.score;
                        hold({KEY_ESC});
                    }
                });
                EXPECT_EQ(con_seen, e.con);
                if (held(KEY_A)) {
                    EXPECT_LE(page_waits, 1);
                    EXPECT_EQ(con, 0);
                    if (held(KEY_P)) {
                        EXPECT_TRUE(again && score_again == 1) << "the next game plays at once";
                    } else if (held(KEY_ESC)) {
                        EXPECT_FALSE(again) << "the next game's prompt reads Esc";
                        EXPECT_EQ(p1.score, 0) << "the next game was set up";
                    } else {
                        EXPECT_TRUE(again && score_again == 0) << "another game, at its prompt";
                    }
                    if (again) {
                        EXPECT_EQ(flag_again, 2) << "with the same flag";
                    }
                } else if (held(KEY_Q)) {
                    EXPECT_EQ(ended, Disc) << "Q ends the program on the score page's first look";
                    EXPECT_EQ(page_waits, 0);
                    EXPECT_FALSE(again);
                } else {
                    EXPECT_EQ(page_waits, 30) << "the score page waits";
                    EXPECT_FALSE(again);
                    EXPECT_NE(con, 0);
                }
            }
}

}  // namespace
