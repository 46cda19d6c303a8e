// Tobbin's rules by family: each table holds every member of one family, so
// that a slip in any one of them (one bot kind, one side, one screen, one
// sound, one choice) fails its table.
#include <allegro.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "allegro_headless.h"
#include "tobbin_fixture.h"
#include "tobbinlib.h"
#include "world1.h"
#include "world2.h"
#include "world3.h"
#include "world4.h"

namespace {

using namespace tobbin;
using namespace tobbin_test;

struct RGB {
    int r, g, b;
    int col() const { return makecol(r, g, b); }
};
const RGB RED{255, 0, 0}, GREEN{0, 255, 0}, DIM_GREEN{0, 200, 0}, BLUE{0, 0, 255}, BLACK{0, 0, 0},
    YELLOW{230, 230, 40}, GREY{100, 100, 100};

const world_def* const WORLDS[5] = {nullptr, &world1_def(), &world2_def(), &world3_def(), &world4_def()};

// The whole program's pictures and sounds from a copy of its folder, every
// wait and sound recorded; each row starts again from the program's start values.
class Families : public Flow {
protected:
    void SetUp() override {
        Flow::SetUp();
        load_media();
        fresh();
    }

    void fresh() {
        start_values();
        setup_bots();
        // World 1 under way, without sound.
        world = 1;
        mute = -1;
        release_all();
        waits.clear();
        sounds.clear();
        frames = 0;
        budget = 200000;
        script = nullptr;
        clear_to_color(screen, makecol(0, 0, 0));
    }

    // Runs a piece of the program; one that never gets where its script leads fails the row.
    static void runs(const std::function<void()>& fn) {
        try {
            fn();
        } catch (Stuck&) {
            ADD_FAILURE() << "the program never got where the script expected";
        }
    }

    static void only_alive(bot* b) {
        for (bot* o : bots) o->dead = o == b ? 0 : 1;
    }
    static void no_bots_near() {
        for (bot* b : bots) {
            b->dead = 1;
            b->x = p.x;  // never left far enough behind to be brought back
        }
    }

    // The world's own frame loop with these keys held in each frame and `held`
    // throughout; after(frame) runs at the end of each. After the last listed
    // frame the loop is left by the pause's "3. Quit w/o Saving", unless it
    // ended first.
    void loop_frames(const world_def& d, const std::vector<std::vector<int>>& keys, int watch,
                     const std::vector<int>& held, const std::function<void(int)>& after) {
        int f = 0;
        auto press_for = [&](int frame) {
            release_all();
            for (int k : held) press(k);
            if (frame < int(keys.size()))
                for (int k : keys[frame]) press(k);
            if (frame >= watch) {
                press(KEY_ENTER);
                press(KEY_3);
            }
        };
        // A frame ends on 80 ms or on 40 (a lone 40 when the bots were counted
        // only after the drawing). A burst also waits 40, before the drawing:
        // a 40 not after the bots' 35 is the burst when the fireball flew at the
        // frame's start or M was held and, for the first time in the frame, it
        // flies no more. (A kill with no burst, then a lone 40, would be taken
        // for a burst: no row has both in one frame.)
        int last = 0;
        bool may_burst = false;
        auto begin = [&](int frame) {
            press_for(frame);
            may_burst = bul.shot == 1 || key[KEY_M];
        };
        script = [&](int ms) {
            bool end = ms == 80 || ms == 40;
            if (ms == 40 && last != 35 && may_burst && bul.shot == 0) {
                may_burst = false;
                end = false;
            }
            last = ms;
            if (!end) return;
            if (f < watch) after(f);
            begin(++f);
        };
        begin(0);
        runs([&] { world_loop(d); });
        script = nullptr;
        release_all();
    }

    // World 1's own routine: the first attempt puts the hero at (x, y) with
    // 1234 points, and its first frame earns him 750 more; Enter is pressed at
    // the end of every frame (and from the start when asked), and each choice
    // screen gets the next of `choices`. Returns the routine's result.
    int play_world1(int x, int y, bool enter_at_once, const std::vector<int>& choices) {
        int attempt = 0, frame = 0;
        size_t next = 0;
        script = [&](int ms) {
            if (ms == 2000) {
                release_all();
                frame = 0;
                if (++attempt == 1) {
                    put_hero(x, y);
                    p.score = 1234;
                    if (enter_at_once) press(KEY_ENTER);
                }
            } else if (ms == 40 || ms == 80) {
                if (attempt == 1 && ++frame == 1) p.score += 750;
                release_all();
                press(KEY_ENTER);
            } else if (ms == 10 && next < choices.size()) {
                press(choices[next++]);
            }
        };
        int r = -99;
        runs([&] { r = world1_init(); });
        EXPECT_EQ(next, choices.size()) << "not every choice screen was shown";
        script = nullptr;
        release_all();
        return r;
    }

    // A world's own routine from its start cell, left in its first frame by the
    // pause's "3. Quit w/o Saving"; at_start runs while the start screen shows.
    void start_world(const world_def& d, const std::function<void()>& at_start) {
        put_hero(d.start_x, d.start_y);
        script = [&](int ms) {
            if (ms == 2000) at_start();
            if (ms == 40 || ms == 80) {
                no_bots_near();
                press(KEY_ENTER);
                press(KEY_3);
            }
        };
        runs([&] { world_init(d); });
        script = nullptr;
        release_all();
    }

    // True when (x, y) of `on` shows these pictures drawn in turn over `bg`.
    static bool cell_shows(BITMAP* on, int x, int y, int bg, const std::vector<BITMAP*>& layers) {
        BITMAP* want = create_bitmap(TILE, TILE);
        clear_to_color(want, bg);
        for (BITMAP* l : layers) draw_sprite(want, l, 0, 0);
        bool same = true;
        for (int j = 0; j < TILE && same; ++j)
            for (int i = 0; i < TILE && same; ++i) same = getpixel(want, i, j) == getpixel(on, x + i, y + j);
        destroy_bitmap(want);
        return same;
    }
};

// Each bot alone: its kind's points, by the fireball and by being stood on,
// and its kind's two walk pictures.
TEST_F(Families, EachBotScoresAndShowsItsOwnKind) {
    struct Case {
        bot* b;
        const char* name;
        int points;
        BITMAP** first;   // drawn before the screen is shown
        BITMAP** second;  // drawn over it afterwards
    } cases[] = {
        {&g1, "g1", 750, &gm1, &gm2},  {&g2, "g2", 750, &gm1, &gm2},  {&g3, "g3", 750, &gm1, &gm2},
        {&t1, "t1", 1500, &tt2, &tt1}, {&t2, "t2", 1500, &tt2, &tt1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fireball : {true, false}) {
            SCOPED_TRACE(fireball ? "by the fireball" : "stood on");
            fresh();
            only_alive(c.b);
            p.x = 4;
            p.y = 3;
            p.score = 100;
            c.b->x = fireball ? 6 : 4;
            c.b->y = fireball ? 3 : 4;
            if (fireball) {
                bul.shot = 1;
                bul.x = 6;
                bul.y = 3;
                bul.dir = 2;
            }
            check_kill();
            EXPECT_EQ(c.b->dead, 1);
            EXPECT_EQ(p.score, 100 + c.points);
        }

        fresh();
        only_alive(c.b);
        c.b->dir = 1;
        c.b->dx = 3;
        c.b->dy = 2;
        const int bg = makecol(10, 20, 30);
        clear_to_color(buffer, bg);
        ASSERT_TRUE(*c.first && *c.second);
        draw_bots();
        EXPECT_TRUE(cell_shows(screen, 3 * TILE, 2 * TILE, bg, {*c.first})) << "first picture";
        EXPECT_TRUE(cell_shows(buffer, 3 * TILE, 2 * TILE, bg, {*c.first, *c.second})) << "second picture";
    }
}

// The fireball in the world's own frame loop while M is held, tapped or held
// again: one throw while one flies, a new one as soon as it has ended.
TEST_F(Families, TheFireballUnderHeldKeys) {
    const int M = KEY_M, R = KEY_RIGHT;
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int hero_x, dir;
        std::vector<std::vector<int>> keys;     // held in each frame
        std::vector<std::array<int, 2>> ball;  // its column and flight after each frame
        int throws;
    } cases[] = {
        {"M held: one throw, one cell a frame", {"............", "############"}, 2, 2,
         {{M}, {M}, {M}, {M}}, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}, 1},
        {"M held facing left", {"............", "############"}, 8, 1,
         {{M}, {M}, {M}}, {{7, 1}, {6, 1}, {5, 1}}, 1},
        {"M tapped: it flies on alone", {"............", "############"}, 2, 2,
         {{M}, {}, {}}, {{3, 1}, {4, 1}, {5, 1}}, 1},
        {"M let go and held again in flight: no second throw", {"............", "############"}, 2, 2,
         {{M}, {}, {M}, {M}}, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}, 1},
        {"M held as it bursts: a new throw the next frame", {"....#.......", "############"}, 1, 2,
         {{M}, {M}, {M}, {M}}, {{2, 1}, {3, 1}, {3, 0}, {2, 1}}, 2},
        {"M held while walking: he keeps pace with it", {"............", "############"}, 2, 2,
         {{M, R}, {M, R}, {M, R}}, {{4, 1}, {5, 1}, {6, 1}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        mute = 1;
        TestWorld tw(c.rows);
        put_hero(c.hero_x, 0, c.dir);
        no_bots_near();
        std::vector<std::array<int, 2>> got;
        loop_frames(tw.def, c.keys, int(c.ball.size()), {}, [&](int) { got.push_back({bul.x, bul.shot}); });
        EXPECT_EQ(got, c.ball);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play fball"), c.throws);
    }
}

// What lands in the save file for each choice of the retry and pause screens
// in world 1: the file before holds another game, which only a save replaces.
TEST_F(Families, WhatEachChoiceOfTheRetryAndPauseScreensSaves) {
    const std::string before = "20\n1033\n755\n16\n3029\n";  // world 1 at (29, 16) facing left, 1000 points
    const int DIES_X = 45, DIES_Y = 19;                    // falls onto the spikes of row 20
    const int STANDS_X = 29, STANDS_Y = 16;
    struct Case {
        const char* what;
        int x, y;
        bool enter_at_once;
        std::vector<int> choices;  // the key given at each choice screen in turn
        bool saves;
        Save want;
    } cases[] = {
        {"retry, 2.Save and Quit: the checkpoint behind him and the attempt's first score", DIES_X, DIES_Y,
         false, {KEY_2}, true, {1, 36, 17, 2, 1234}},
        {"retry, 3.Quit w/o Saving", DIES_X, DIES_Y, false, {KEY_3}, false, {}},
        {"retry, 1.Retry, then the pause's quit", DIES_X, DIES_Y, false, {KEY_1, KEY_3}, false, {}},
        {"pause, 2. Save and Quit: where he stands, with his points", STANDS_X, STANDS_Y, false, {KEY_2},
         true, {1, 29, 16, 2, 1984}},
        {"pause, 3. Quit w/o Saving", STANDS_X, STANDS_Y, false, {KEY_3}, false, {}},
        {"pause, 1. Continue, then quit", STANDS_X, STANDS_Y, false, {KEY_1, KEY_3}, false, {}},
        {"pause in the frame he dies, 2. Save and Quit: the cell he died on", DIES_X, DIES_Y, true, {KEY_2},
         true, {1, 45, 20, 2, 1984}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        std::ofstream("Settings/savegame.svg") << before;
        EXPECT_EQ(play_world1(c.x, c.y, c.enter_at_once, c.choices), 5);
        if (c.saves)
            EXPECT_EQ(saved(save_text()), c.want);
        else
            EXPECT_EQ(save_text(), before);
    }
}

// The bots' walking and falling, frame by frame, and where a bot left behind
// comes back. Frames are the walking steps then gravity, as the world loop
// runs them; the hero stands still on his floor.
TEST_F(Families, TheBotsMotion) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int hx, hy;
        bot* b;
        int bx, by, dir, attack;
        std::vector<std::array<int, 4>> trace;  // x, y, dir, attack after each frame; one entry for a bring-back
        bool bring_back;
    } cases[] = {
        {"over a gap it falls a row a frame, then rests and patrols on the floor",
         {"..........", "..........", "..........", "..........", "##########"}, 0, 3, &g1, 5, 0, 1, 0,
         {{5, 1, 2, 0}, {5, 2, 1, 0}, {5, 3, 2, 0}, {6, 3, 2, 0}, {7, 3, 2, 0}}, false},
        {"patrols to each end of its platform and turns",
         {"..........", "..####....", "..........", "##########"}, 9, 2, &t2, 3, 0, 1, 0,
         {{2, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 2, 0}, {4, 0, 2, 0}, {5, 0, 2, 0}, {5, 0, 1, 0}}, false},
        {"chases from three columns right of the hero, not four",
         {"..........", "##########"}, 2, 0, &g2, 7, 0, 1, 0, {{6, 0, 1, 0}, {5, 0, 1, 1}, {4, 0, 1, 1}}, false},
        {"chases from three columns left of the hero, not four",
         {"..........", "##########"}, 7, 0, &t1, 2, 0, 2, 0, {{3, 0, 2, 0}, {4, 0, 2, 1}, {5, 0, 2, 1}}, false},
        {"a chaser walks off its platform toward the hero and falls",
         {"..........", "....######", "..........", "##########"}, 1, 2, &g3, 4, 0, 1, 1,
         {{3, 1, 1, 1}, {2, 2, 1, 1}, {1, 2, 1, 1}}, false},
        {"g1 brought back", {"..", "##"}, 40, 20, &g1, 20, 5, 2, 1, {{48, 12, 1, 0}}, true},
        {"g2 brought back", {"..", "##"}, 40, 20, &g2, 20, 5, 2, 1, {{55, 12, 1, 0}}, true},
        {"g3 brought back", {"..", "##"}, 40, 20, &g3, 20, 5, 2, 1, {{70, 12, 1, 0}}, true},
        {"t1 brought back", {"..", "##"}, 40, 20, &t1, 20, 5, 2, 1, {{62, 12, 1, 0}}, true},
        {"t2 brought back", {"..", "##"}, 40, 20, &t2, 20, 5, 2, 1, {{75, 12, 1, 0}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        TestWorld tw(c.rows);
        current = &tw.def;
        only_alive(c.b);
        put_hero(c.hx, c.hy);
        bot& b = *c.b;
        b.x = c.bx;
        b.y = c.by;
        b.dir = c.dir;
        b.attack = c.attack;
        std::vector<std::array<int, 4>> got;
        if (c.bring_back) {
            b.dead = 1;
            b.check_respawn();
            EXPECT_EQ(b.dead, 0);
            got.push_back({b.x, b.y, b.dir, b.attack});
        } else {
            for (size_t f = 0; f < c.trace.size(); ++f) {
                for (bot* o : bots) o->move(tw.def);
                gravity(tw.def);
                got.push_back({b.x, b.y, b.dir, b.attack});
            }
            EXPECT_EQ(p.x, c.hx);
            EXPECT_EQ(p.y, c.hy);
        }
        EXPECT_EQ(got, c.trace);
    }
}

// The world loop's own order, told by what one frame can show: who moves
// first, whether a fall is judged in the frame it lands, which of death and
// win wins, where the pause comes, and when the walk pictures are shown; and
// the steps that meet in one frame: which kill takes a bot, when a jump is
// over, when the counter is read, and what is drawn over the hero.
TEST_F(Families, TheWorldLoopTestsInItsOrder) {
    const std::vector<std::string> floor = {"..........", "##########"};
    const std::vector<std::string> spike = {"...", "...", ".3.", "###"};
    const std::vector<std::string> finish = {"......", "......", ".588..", "###..."};
    const std::vector<std::string> sky = {"...", "...", "...", "...", "...", "...", "###"};
    const std::vector<std::string> pit = {"....", "#.##", "#.##", "####"};
    const std::vector<std::string> wall = {"...#....", "########"};
    const std::vector<std::string> ledge = {"......", "......", "......", "######"};
    const std::vector<std::string> wide = {std::string(30, '.'), std::string(30, '#')};
    // A brick over a jump's rising frames (low) and over its top (top); a bot
    // beside his take-off that will not step over the code 9 cell (perch).
    const std::vector<std::string> low = {".....", ".....", "..#..", ".....", ".....", ".....", "#####"};
    const std::vector<std::string> top = {".....", "..#..", ".....", ".....", ".....", ".....", "#####"};
    const std::vector<std::string> perch = {"......", "......", "......", "......", ".9#...", "......", "######"};
    // Big enough that the window has no map column or row 0: what is drawn
    // on the hero's cell is drawn where he is.
    std::vector<std::string> room(9, std::string(12, '.'));
    room.push_back(std::string(12, '#'));
    BITMAP** const SKY = &tobbin::sky;
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int hx, hy;
        bool bot;  // a chasing g1 at (bx, by) facing left
        int bx, by;
        std::vector<std::vector<int>> keys;
        std::vector<int> held;
        int watch;
        std::vector<int> rows_by_frame;  // the hero's row after each frame the loop ran
        int end_state, dead;
        std::vector<std::vector<int>> frame_waits;  // checked when given
        int count = 0;         // the bot counter
        int ball_x = 0, ball_dir = 0;  // a fireball flying on the hero's row; 0: none
        std::vector<std::vector<std::string>> frame_sounds = {};  // with the sound on; checked when given
        int ball_dy = 0;                     // the fireball's row below the hero's
        std::vector<BITMAP**> hero_cell = {};  // drawn on his cell in turn by the first frame; checked when given
    } cases[] = {
        {"death and win in one frame: won", finish, 1, 2, true, 1, 2, {}, {KEY_3}, 3, {2}, 3, 0, {}},
        {"a fall onto spikes is a death in the frame he lands", spike, 1, 1, false, 0, 0, {}, {KEY_3}, 3, {2}, -1,
         1, {}},
        {"a fall onto the finish is won in the frame he lands", finish, 1, 1, false, 0, 0, {}, {KEY_3}, 3, {2}, 3,
         0, {}},
        {"a bot's step onto him is a death in that frame", floor, 2, 0, true, 3, 0, {}, {KEY_3}, 3, {0}, -1, 1, {}},
        {"he walks before the bots: into a bot's cell is a death", floor, 2, 0, true, 3, 0, {{KEY_RIGHT}}, {KEY_3},
         3, {0}, -1, 1, {}},
        {"a jump rises three rows, holds a frame, then falls", sky, 1, 5, false, 0, 0, {{KEY_SPACE}}, {}, 8,
         {4, 3, 2, 2, 3, 4, 5, 5}, -1, 0, {}},
        {"the walk pictures show in the frame of a walk key only", floor, 2, 0, false, 0, 0, {{KEY_RIGHT}, {}},
         {}, 2, {0, 0}, -1, 0, {{20, 20, 80}, {80}}},
        {"Enter in the frame he dies: the pause, not the retry screen", spike, 1, 1, false, 0, 0, {{KEY_ENTER}},
         {KEY_3}, 3, {2}, -1, 0, {}},
        {"Enter in the frame he wins: Continue, and the next frame wins", finish, 1, 2, false, 0, 0,
         {{KEY_ENTER, KEY_1}}, {}, 3, {2, 2}, 3, 0, {}},
        // The bot counter paces the frame: the bots' 35 ms and 40 at the end while it is above 0, else 80.
        {"no bot counted", floor, 2, 0, false, 0, 0, {}, {}, 2, {0, 0}, -1, 0, {{80}, {80}}, 0},
        {"one bot counted", floor, 2, 0, false, 0, 0, {}, {}, 2, {0, 0}, -1, 0, {{35, 40}, {35, 40}}, 1},
        {"more bots counted than there are", floor, 2, 0, false, 0, 0, {}, {}, 2, {0, 0}, -1, 0,
         {{35, 40}, {35, 40}}, 6},
        {"a count below zero, as kills by standing reach where it is not set to 5", floor, 2, 0, false, 0, 0, {},
         {}, 2, {0, 0}, -1, 0, {{80}, {80}}, -2},
        {"the last counted bot stood on: that very frame has no bot counted", pit, 1, 0, true, 1, 2, {}, {}, 2,
         {1, 2}, -1, 0, {{80}, {80}}, 1, 0, 0, {{"play bkill"}, {}}},
        {"a bot fallen below the map is heard once, in the frame it dies", floor, 2, 0, true, 5, 44, {}, {}, 4,
         {0, 0, 0, 0}, -1, 0, {{80}, {80}, {80}, {80}}, 0, 0, 0, {{}, {"play bkill"}, {}, {}}},
        {"the fireball kills a bot that stepped onto it, then bursts on the brick behind", wall, 1, 0, true, 5, 0,
         {}, {}, 2, {0, 0}, -1, 0, {{50, 40, 80}, {80}}, 0, 4, 1, {{"play fbhw", "play bkill", "play fbhw"}, {}}},
        // Steps that meet in one frame.
        {"a bot steps onto him in the frame he throws: the fireball's first kill test takes it there, he lives",
         floor, 2, 0, true, 3, 0, {{KEY_M}}, {}, 1, {0}, -1, 0, {{50, 80}}, 0, 0, 0,
         {{"play fball", "play fbhw", "play bkill"}}},
        {"the bot he lands on walks into the fireball: the fireball's kill, the counter kept", ledge, 3, 0, true, 4,
         2, {}, {}, 2, {1, 2}, -1, 0, {{50, 35, 40}, {35, 40}}, 1, 3, 2, {{"play fbhw", "play bkill"}, {}}, 2},
        {"a jump started as a bot steps onto his cell lifts him out of reach; he lands on it", sky, 1, 5, true, 2, 5,
         {{KEY_SPACE}}, {}, 7, {4, 3, 2, 2, 3, 4, 5}, -1, 0, {{70, 80}, {80}, {80}, {80}, {80}, {80}, {80}}, 0, 0, 0,
         {{"play jump"}, {}, {}, {}, {}, {"play bkill"}, {}}},
        {"a walk in a rising frame under a brick: the walk first, so the bump", low, 1, 5, false, 0, 0,
         {{KEY_SPACE}, {}, {KEY_RIGHT}}, {}, 6, {4, 3, 3, 4, 5, 5}, -1, 0, {}, 0, 0, 0,
         {{"play jump"}, {}, {"play ouch"}, {}, {}, {}}},
        {"a walk under a brick in the top's frame: a bump, though the rise is spent", top, 1, 5, false, 0, 0,
         {{KEY_SPACE}, {}, {}, {KEY_RIGHT}}, {}, 7, {4, 3, 2, 2, 3, 4, 5}, -1, 0, {}, 0, 0, 0,
         {{"play jump"}, {}, {}, {"play ouch"}, {}, {}, {}}},
        {"rising over a bot kills nothing; in the top's frame the jump is over and the bot dies", perch, 1, 5, true,
         2, 3, {{KEY_SPACE}, {}, {KEY_RIGHT}}, {}, 6, {4, 3, 2, 2, 3, 3}, -1, 0, {}, 0, 0, 0,
         {{"play jump"}, {}, {}, {"play bkill"}, {}, {}}},
        {"a bot brought back when none is counted: that frame waits the end's 40 only", wide, 20, 0, true, 3, 0, {},
         {}, 2, {0, 0}, -1, 0, {{40}, {35, 40}}},
        {"a bot below the map and far behind: brought back before it can die there, unheard", wide, 20, 0, true, 3,
         46, {}, {}, 2, {0, 0}, -1, 0, {{40}, {35, 40}}, 0, 0, 0, {{}, {}}},
        {"a bot steps onto his cell: drawn over him", room, 10, 8, true, 11, 8, {}, {KEY_3}, 1, {8}, -1, 1, {}, 0, 0,
         0, {}, 0, {SKY, &tob1, &gm1, &gm2}},
        {"the fireball meets him on his cell: drawn over him", room, 9, 8, false, 0, 0, {{KEY_RIGHT}}, {}, 1, {8}, -1,
         0, {}, 0, 11, 1, {}, 0, {SKY, &tob2, &fballi}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        TestWorld tw(c.rows);
        put_hero(c.hx, c.hy);
        no_bots_near();
        if (c.bot) {
            g1.dead = 0;
            g1.x = c.bx;
            g1.y = c.by;
            g1.dir = 1;
            g1.attack = 1;
        }
        botc = c.count;
        if (c.ball_dir != 0) {
            bul.shot = 1;
            bul.x = c.ball_x;
            bul.y = c.hy + c.ball_dy;
            bul.dir = c.ball_dir;
        }
        clear_to_color(buffer, makecol(0, 0, 0));
        bool hero_cell_shown = false;
        if (!c.frame_sounds.empty()) mute = 1;
        std::vector<int> got;
        std::vector<std::vector<int>> got_waits;
        std::vector<std::vector<std::string>> got_sounds;
        size_t from = 0, heard = 0;
        loop_frames(tw.def, c.keys, c.watch, c.held, [&](int frame) {
            if (frame == 0 && !c.hero_cell.empty()) {
                std::vector<BITMAP*> layers;
                for (BITMAP** b : c.hero_cell) layers.push_back(*b);
                hero_cell_shown = cell_shows(screen, 320, 240, makecol(0, 0, 0), layers);
            }
            got.push_back(p.y);
            got_waits.emplace_back(waits.begin() + from, waits.end());
            from = waits.size();
            got_sounds.emplace_back(sounds.begin() + heard, sounds.end());
            heard = sounds.size();
        });
        EXPECT_EQ(got, c.rows_by_frame);
        EXPECT_EQ(tw.state, c.end_state);
        EXPECT_EQ(p.dead, c.dead);
        if (!c.frame_waits.empty()) {
            EXPECT_EQ(got_waits, c.frame_waits);
        }
        if (!c.frame_sounds.empty()) {
            EXPECT_EQ(got_sounds, c.frame_sounds);
        }
        if (!c.hero_cell.empty()) {
            EXPECT_TRUE(hero_cell_shown);
        }
    }
}

// Every timed effect at its ends, through the waits: what the player sees
// while it runs, from its first wait to its last, and what follows it. The
// screen starts in a colour of its own, standing for the last frame shown.
TEST_F(Families, EachTimedEffectFromItsFirstWaitToItsLast) {
    std::vector<std::string> open(9, std::string(12, '.'));
    open.push_back(std::string(12, '#'));
    std::vector<std::string> wall = open;
    wall[8][11] = '#';
    std::vector<std::string> far(9, std::string(24, '.'));
    far.push_back(std::string(24, '#'));
    far[8][19] = '#';
    const RGB BEFORE{1, 2, 3};  // the frame before
    // The frame before everywhere, but for the cell at (x, y) when given.
    auto before_but = [BEFORE](int x = -TILE, int y = -TILE) {
        using H = bc_test::AllegroHeadless;
        const int all = H::count_colour(0, 0, 640, 480, BEFORE.r, BEFORE.g, BEFORE.b);
        const int in_cell = H::count_colour(x, y, TILE, TILE, BEFORE.r, BEFORE.g, BEFORE.b);
        return all - in_cell == 640 * 480 - (x < 0 ? 0 : TILE * TILE);
    };
    // On the last frame, with the rest of it untouched.
    auto over_before = [&](int x, BITMAP* pic) {
        return cell_shows(screen, x, 240, BEFORE.col(), {pic}) && before_but(x, 240);
    };
    // In the new frame, over the map's sky.
    auto in_frame = [](int x, BITMAP* pic) {
        std::vector<BITMAP*> layers{sky};
        if (pic) layers.push_back(pic);
        return cell_shows(screen, x, 240, BLACK.col(), layers);
    };
    BITMAP* jump_left = create_bitmap(TILE, TILE);
    clear_to_color(jump_left, bitmap_mask_color(jump_left));
    draw_sprite_h_flip(jump_left, tobbin::jump, 0, 0);
    auto retry_shown = [] {
        return bc_test::shows_text("YOU DIED!!", 200, 105, RED.col(), BLACK.col()) && p.dead == 1;
    };
    // A world's frames, each with its keys held; the pause's quit ends the frame after the last.
    auto frames_of = [](const std::vector<std::string>* rows) {
        return [rows] {
            TestWorld tw(*rows);
            world_loop(tw.def);
        };
    };
    BITMAP* kept = create_bitmap(640, 480);  // a screen as it was
    auto keep = [kept] {
        blit(screen, kept, 0, 0, 0, 0, 640, 480);
        return true;
    };
    auto as_kept = [kept] {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (getpixel(screen, x, y) != getpixel(kept, x, y)) return false;
        return true;
    };
    struct Mark {
        int ms, nth;  // the nth wait of ms (from 0), or -1: the last of them
        const char* what;
        std::function<bool()> holds;
    };
    struct Case {
        const char* what;
        std::function<void()> set, run;
        std::vector<Mark> marks;
        std::vector<std::vector<int>> keys = {};  // held in each frame of a world
        std::vector<int> never = {};              // waits that must not come
        std::function<bool()> after = [] { return true; };
    } cases[] = {
        {"the jump's start, facing right from column 8: his jump picture on the last frame, then the frame",
         [] { put_hero(8, 8, 2); }, frames_of(&open),
         {{70, 0, "the jump picture at 320", [&] { return over_before(320, tobbin::jump); }},
          {80, 0, "the frame drawn over it", [&] { return in_frame(320, tob1); }}},
         {{KEY_SPACE}}},
        {"the jump's start, facing left from column 7: mirrored, at 280", [] { put_hero(7, 8, 1); },
         frames_of(&open), {{70, 0, "the jump picture mirrored at 280", [&] { return over_before(280, jump_left); }}},
         {{KEY_SPACE}}},
        {"the fireball's burst: the explosion at its last view cell, then not drawn",
         [] {
             put_hero(9, 8, 2);
             bul.shot = 1, bul.x = 10, bul.y = 8, bul.dir = 2;
             bul.dx = 13, bul.dy = 6;  // where the frame before drew it, before the view moved
         },
         frames_of(&wall),
         {{40, 0, "the explosion", [&] { return over_before(13 * TILE, fbex); }},
          {80, 0, "the map alone on its cell", [&] { return in_frame(9 * TILE, nullptr); }}},
         {{}}, {}, [] { return bul.shot == 0 && bul.x == 10; }},
        {"the burst in the frame after the fireball left the window: nowhere on the screen",
         [] {
             put_hero(10, 8, 1);
             bul.shot = 1, bul.x = 16, bul.y = 8, bul.dir = 2;
         },
         frames_of(&far),
         {{80, 0, "drawn at its last view cell, 600", [&] { return in_frame(15 * TILE, fballi); }},
          {80, 1, "gone from the window as he walks away", keep},
          {40, 0, "the burst: the screen as it was", as_kept}},
         {{}, {KEY_LEFT}, {}}, {}, [] { return bul.shot == 0 && bul.x == 18; }},
        {"the walk: his first picture on the last frame for two waits, the second in the frame",
         [] { put_hero(10, 8, 2); }, frames_of(&open),
         {{20, 0, "the first picture", [&] { return over_before(320, tob1); }},
          {20, 1, "still only the first", [&] { return over_before(320, tob1); }},
          {80, 0, "the second picture in the frame", [&] { return in_frame(320, tob2); }}},
         {{KEY_RIGHT}}, {}, [] { return p.draw == 0 && p.x == 11; }},
        {"the death with the sound on: the last frame through die.wav's second, then the retry screen",
         [] { mute = 1; }, [] { retry_screen(); },
         {{1000, 0, "the last frame, no death yet", [&] { return before_but() && p.dead == 0; }},
          {10, 0, "the retry screen", retry_shown}},
         {}, {}, [this] { return sounds == std::vector<std::string>{"stop gback", "play die", "play die2"}; }},
        {"the death with the sound off: the retry screen at once", [] {}, [] { retry_screen(); },
         {{10, 0, "the retry screen", retry_shown}}, {}, {1000}},
        {"the credits: the page enters from below, stops with its last line at row 181, ends drawn at -699",
         [] {}, [] { credits(); },
         {{15, 0, "drawn at 480: nothing of it shows yet", [&] { return scrnh == 479 && before_but(); }},
          {15, 1, "drawn at 479: its top row at the bottom",
           [&] {
               using H = bc_test::AllegroHeadless;
               return scrnh == 478 && H::count_colour(0, 479, 640, 1, 0, 0, 0) == 640 &&
                      H::count_colour(0, 0, 640, 479, BEFORE.r, BEFORE.g, BEFORE.b) == 640 * 479;
           }},
          {2500, 0, "the stop, drawn at -499",
           [&] {
               return scrnh == -500 &&
                      bc_test::shows_text("Thanks for Playing!!!", 300, 181, RED.col(), BLACK.col());
           }},
          {15, -1, "the last step, drawn at -699", [&] { return scrnh == -700; }}},
         {}, {}, [] { return scrnh == 480; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        no_bots_near();
        clear_to_color(buffer, BLACK.col());
        clear_to_color(screen, BEFORE.col());
        c.set();
        std::map<int, int> seen;
        std::vector<int> held(c.marks.size(), -1);  // -1 never looked at, else whether it held
        size_t frame = 0;
        auto hold_keys = [&] {
            release_all();
            if (c.keys.empty()) return;  // not a world
            if (frame < c.keys.size()) {
                for (int k : c.keys[frame]) press(k);
            } else {
                press(KEY_ENTER);
                press(KEY_3);
            }
        };
        hold_keys();
        script = [&](int ms) {
            for (size_t i = 0; i < c.marks.size(); ++i)
                if (c.marks[i].ms == ms && (c.marks[i].nth == seen[ms] || c.marks[i].nth == -1))
                    held[i] = c.marks[i].holds() ? 1 : 0;
            ++seen[ms];
            if (ms == 10) press(KEY_1);  // the retry screen's 1.Retry, once looked at
            if (ms == 80) {  // a world's frame ends
                ++frame;
                hold_keys();
            }
        };
        runs(c.run);
        script = nullptr;
        release_all();
        for (size_t i = 0; i < c.marks.size(); ++i) EXPECT_EQ(held[i], 1) << c.marks[i].what;
        for (int ms : c.never) EXPECT_EQ(seen[ms], 0) << ms << " ms waited";
        EXPECT_TRUE(c.after());
    }
    destroy_bitmap(jump_left);
    destroy_bitmap(kept);
}

// Every sound cue, played only while the sound is on and stopped either way,
// and the menu's sound switch in both directions.
TEST_F(Families, EverySoundCueAndTheSoundSwitch) {
    TestWorld tw({
        ".#......",
        "........",
        "...#....",
        "########",
    });
    auto win = [](int n) {
        return [n] {
            const int fx[5] = {0, 70, 116, 152, 24}, fy[5] = {0, 13, 22, 25, 24};
            put_hero(fx[n], fy[n]);
            check_win(*WORLDS[n]);
        };
    };
    auto start = [this](int n) {
        return [this, n] { start_world(*WORLDS[n], [] {}); };
    };
    struct Case {
        const char* what;
        int only_from;  // 0: with the sound on and off; 1 or -1: only from that setting
        std::function<void()> act;
        std::vector<std::string> heard;  // with the sound on, or from `only_from`
        int mute_after;                  // 0: unchanged
    } cases[] = {
        {"jump", 0, [&] { put_hero(5, 2); press(KEY_SPACE); move_hero(tw.def); }, {"play jump"}, 0},
        {"bump under a brick", 0, [&] { put_hero(1, 1); p.jump = 1; p.ty = 1; jump_step(tw.def); }, {"play ouch"}, 0},
        {"throw", 0, [&] { put_hero(5, 2); press(KEY_M); move_hero(tw.def); }, {"play fball"}, 0},
        {"fireball on a brick", 0,
         [&] {
             bul.shot = 1, bul.x = 2, bul.y = 2, bul.dir = 2;
             bul.update(tw.def);
         },
         {"play fbhw"}, 0},
        {"fireball on a bot", 0,
         [&] {
             only_alive(&g2);
             g2.x = bul.x = 5;
             g2.y = bul.y = 2;
             bul.shot = 1;
             bul.dir = 1;
             check_kill();
         },
         {"play fbhw", "play bkill"}, 0},
        {"stood on a bot", 0,
         [&] {
             only_alive(&t1);
             put_hero(5, 1);
             t1.x = 5;
             t1.y = 2;
             check_kill();
         },
         {"play bkill"}, 0},
        {"a bot fallen below the map", 0, [&] { only_alive(&g3); g3.y = 46; g3.kill(); }, {"play bkill"}, 0},
        {"world 1 won", 0, win(1), {"play wl"}, 0},
        {"world 2 won", 0, win(2), {"play wl"}, 0},
        {"world 3 won", 0, win(3), {"stop gback", "play wl"}, 0},
        {"world 4 won", 0, win(4), {"stop gback", "loop wback"}, 0},
        {"world 1 starts", 0, start(1), {"loop gback", "stop gback"}, 0},
        {"world 2 starts", 0, start(2), {"stop gback", "loop gback", "stop gback"}, 0},
        {"world 3 starts", 0, start(3), {"stop gback", "loop gback", "stop gback"}, 0},
        {"world 4 starts", 0, start(4), {"stop gback", "loop gback", "stop gback"}, 0},
        {"death", 0, [&] { press(KEY_1); retry_screen(); }, {"stop gback", "play die", "play die2"}, 0},
        {"pause, 1. Continue", 0, [&] { press(KEY_1); tobbin::pause(); }, {}, 0},
        {"pause, 2. Save and Quit", 0, [&] { press(KEY_2); tobbin::pause(); }, {"stop gback"}, 0},
        {"pause, 3. Quit w/o Saving", 0, [&] { press(KEY_3); tobbin::pause(); }, {"stop gback"}, 0},
        {"the winner page's Esc", 0, [&] { press(KEY_ESC); winner(); }, {"stop wback"}, 0},
        {"the menu", 0,
         [&] {
             sound(mute == 1);
             script = [](int ms) {
                 if (ms == 50) quit();
             };
             EXPECT_EQ(play(), 0);
         },
         {"stop wback", "stop gback", "stop mback", "loop mback", "stop mback"}, 0},
        {"the switch turns the sound off", 1, [&] { hold_mouse(360, 420); main_menu(); }, {"stop mback"}, -1},
        {"the switch turns the sound on", -1, [&] { hold_mouse(360, 420); main_menu(); }, {"loop mback"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int setting : {1, -1}) {
            if (c.only_from != 0 && setting != c.only_from) continue;
            SCOPED_TRACE(setting == 1 ? "sound on" : "sound off");
            fresh();
            for (bot* b : bots) b->dead = 1;
            mute = setting;
            runs(c.act);
            std::vector<std::string> want = c.heard;
            if (c.only_from == 0 && setting != 1)
                want.erase(std::remove_if(want.begin(), want.end(),
                                          [](const std::string& s) { return s.rfind("stop ", 0) != 0; }),
                           want.end());
            EXPECT_EQ(sounds, want);
            EXPECT_EQ(mute, c.mute_after != 0 ? c.mute_after : setting);
        }
    }
}

// A save file written by hand, not by the code under test: each value comes
// back as it was meant, is written back the same way, and Continue starts
// the world there.
TEST_F(Families, AFixedSaveTextLoadsBackTheSameGame) {
    struct Case {
        const char* text;
        Save want;
    } cases[] = {
        {"20\n1033\n755\n16\n3029\n", {1, 29, 16, 1, 1000}},
        {"27\n1417\n611\n21\n37064\n", {2, 125, 0, 2, 12345}},
        {"34\n1217\n782\n21\n264029\n", {3, 75, 19, 2, 88000}},
        {"41\n1065\n764\n16\n29\n", {4, 37, 17, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fresh();
        std::ofstream("Settings/savegame.svg") << c.text << "abcdefgh ijkl\n";
        load_save();
        EXPECT_EQ((Save{world, p.x, p.y, p.dir, p.score}), c.want);
        EXPECT_EQ(save_faults(), 0u);
        make_save();
        EXPECT_EQ(save_text().substr(0, std::string(c.text).size()), c.text);

        fresh();
        std::ofstream("Settings/savegame.svg") << c.text;
        bool left = false;
        Save at_start{};
        script = [&](int ms) {
            if (ms == 50 && menu == 1) {
                if (!left)
                    continue_game();
                else
                    quit();
            } else if (ms == 2000) {
                lift_mouse();
                at_start = Save{world, p.x, p.y, p.dir, p.score};
            } else if (ms == 40 || ms == 80) {
                press(KEY_ENTER);
                press(KEY_3);
                left = true;
            }
        };
        EXPECT_EQ(play(), 0);
        EXPECT_EQ(at_start, c.want);
    }
}

// Every page that hands back to the menu has it drawn again.
TEST_F(Families, EveryPageBackToTheMenuRedrawsIt) {
    struct Case {
        const char* what;
        int start_mute;
        std::function<void()> act;
    } cases[] = {
        {"instructions, Back", -1,
         [&] {
             script = [](int ms) {
                 if (ms == 10) hold_mouse(450, 430);
             };
             hold_mouse(360, 260);
             main_menu();
         }},
        {"credits", -1,
         [&] {
             script = [](int) { lift_mouse(); };
             hold_mouse(360, 340);
             main_menu();
         }},
        {"the switch, to off", 1, [&] { hold_mouse(360, 420); main_menu(); }},
        {"the switch, to on", -1, [&] { hold_mouse(360, 420); main_menu(); }},
        {"a world left from the pause with its save", -1, [&] { play_world1(29, 16, false, {KEY_2}); }},
        {"a world left from the pause without", -1, [&] { play_world1(29, 16, false, {KEY_3}); }},
        {"a world left from the retry screen with its save", -1, [&] { play_world1(45, 19, false, {KEY_2}); }},
        {"a world left from the retry screen without", -1, [&] { play_world1(45, 19, false, {KEY_3}); }},
        {"the winner page", -1, [&] { press(KEY_ESC); winner(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        mute = c.start_mute;
        drawmen = 0;  // the menu was drawn before the page was opened
        runs(c.act);
        script = nullptr;
        lift_mouse();
        release_all();
        mendraw();
        EXPECT_EQ(drawmen, 0);
        EXPECT_TRUE(pixel_is(200, 20, YELLOW.r, YELLOW.g, YELLOW.b));
        EXPECT_TRUE(bc_test::shows_text("New Game", 320, 165, RED.col(), GREEN.col()));
        if (mute == 1)
            EXPECT_TRUE(bc_test::shows_text("Mute", 350, 405, RED.col(), GREY.col()));
        else
            EXPECT_TRUE(bc_test::shows_text("unMute", 340, 405, RED.col(), GREY.col()));
    }
}

// What each screen writes for its situation: which world, death or pause,
// the sound switch's state.
TEST_F(Families, EachScreenNamesItsSituation) {
    auto paused_in = [](int n) {
        return [n](const std::function<void()>& look) {
            world = n;
            press(KEY_1);
            tobbin::pause();
            look();
        };
    };
    auto died_in = [](int n) {
        return [n](const std::function<void()>& look) {
            world = n;
            press(KEY_1);
            retry_screen();
            look();
        };
    };
    auto starting = [this](int n) {
        return [this, n](const std::function<void()>& look) { start_world(*WORLDS[n], look); };
    };
    auto menu_with = [](int setting) {
        return [setting](const std::function<void()>& look) {
            mute = setting;
            mendraw();
            look();
        };
    };
    struct Case {
        const char* text;
        int x, y;
        RGB fg, bg;
        std::function<void(const std::function<void()>& look)> show;  // calls look while the screen shows
    } cases[] = {
        {"World 1", 320, 245, RED, BLACK, starting(1)},
        {"World 2", 320, 245, RED, BLACK, starting(2)},
        {"World 3", 320, 245, RED, BLACK, starting(3)},
        {"World 4 (designed by Saphine Vantrell)", 320, 245, RED, BLACK, starting(4)},
        {"World 1", 300, 20, BLUE, YELLOW, paused_in(1)},
        {"World 2", 300, 20, BLUE, YELLOW, paused_in(2)},
        {"World 3", 300, 20, BLUE, YELLOW, paused_in(3)},
        {"World 4", 300, 20, BLUE, YELLOW, paused_in(4)},
        {"PAUSED", 280, 305, RED, YELLOW, paused_in(2)},
        {"World 1", 280, 30, DIM_GREEN, BLACK, died_in(1)},
        {"World 2", 280, 30, DIM_GREEN, BLACK, died_in(2)},
        {"World 3", 280, 30, DIM_GREEN, BLACK, died_in(3)},
        {"World 4", 280, 30, DIM_GREEN, BLACK, died_in(4)},
        {"YOU DIED!!", 200, 105, RED, BLACK, died_in(3)},
        {"Mute", 350, 405, RED, GREY, menu_with(1)},
        {"unMute", 340, 405, RED, GREY, menu_with(-1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fresh();
        bool shown = false;
        runs([&] { c.show([&] { shown = bc_test::shows_text(c.text, c.x, c.y, c.fg.col(), c.bg.col()); }); });
        EXPECT_TRUE(shown) << "at " << c.x << "," << c.y;
    }
}

// Each score display shows the score itself, not the attempt's first score
// or the world.
TEST_F(Families, EachScoreDisplayShowsTheScore) {
    struct Case {
        const char* what;
        int score, x, y;
        RGB bg;
        std::function<void()> show;
    } cases[] = {
        {"pause", 1984, 80, 306, BLACK, [] { press(KEY_1); tobbin::pause(); }},
        {"retry screen", 20750, 250, 150, BLACK, [] { press(KEY_1); retry_screen(); }},
        {"winner page", 37000, 400, 200, BLACK, [] { press(KEY_ESC); winner(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        world = 3;
        p.score = c.score;
        p.tscore = 1234;
        runs(c.show);
        EXPECT_TRUE(bc_test::shows_text(std::to_string(c.score).c_str(), c.x, c.y, RED.col(), c.bg.col()));
    }
}


// Every cell of every world, painted by the world's own painter from its own
// table, shows the picture its code means in that world: clouds, grass and
// checkpoints swap codes between world 1 and the others, and a code that
// means nothing there leaves the buffer as it was.
TEST_F(Families, EachWorldPaintsEveryCodeWithItsOwnPicture) {
    enum Pic { NONE, SKY, BRICK, CLOUD, SPIKE, FINISH, GRASS };
    BITMAP* const pics[] = {nullptr, sky, brick, cloud, spike, finzon, grass};
    // A picture that looked like another would hide a swap.
    for (int a = SKY; a <= GRASS; ++a)
        for (int b = a + 1; b <= GRASS; ++b) {
            ASSERT_NE(pics[a], nullptr);
            EXPECT_FALSE(cell_shows(pics[a], 0, 0, makecol(1, 2, 3), {pics[b]})) << "pictures " << a << " and " << b;
        }
    const Pic shows[5][10] = {{},
                              {SKY, BRICK, CLOUD, SPIKE, SKY, FINISH, GRASS, NONE, NONE, SKY},
                              {SKY, BRICK, NONE, SPIKE, GRASS, FINISH, SKY, CLOUD, NONE, SKY},
                              {SKY, BRICK, NONE, SPIKE, GRASS, FINISH, SKY, CLOUD, NONE, SKY},
                              {SKY, BRICK, NONE, SPIKE, GRASS, FINISH, SKY, CLOUD, NONE, SKY}};
    struct W {
        const int32_t* map;
        int w, h;
        void (*paint)();
    } const ws[5] = {{},
                     {&world1map[0][0], 80, 24, draw_map_w1},
                     {&world2map[0][0], 126, 37, draw_map_w2},
                     {&world3map[0][0], 160, 37, draw_map_w3},
                     {&world4map[0][0], 80, 41, draw_map_w4}};
    const int marker = makecol(1, 2, 3);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("world " + std::to_string(n));
        const W& wd = ws[n];
        int fx = -1, fy = -1;
        std::array<bool, 10> present{}, checked{};
        for (int i = 0; i < wd.w * wd.h; ++i) {
            if (wd.map[i] == 5) fx = i % wd.w, fy = i / wd.w;
            // Column and row 0 are always painted over by column and row 1.
            if (i % wd.w != 0 && i / wd.w != 0) present[wd.map[i]] = true;
        }
        int wrong = 0;
        // Windows away from the map's first column and row: view cell (vc, vr)
        // is map cell (left + vc, top + vr); the 17th column and 13th row fall off the screen.
        for (int top = 1; top < wd.h; top += 12)
            for (int left = 1; left < wd.w; left += 16) {
                fresh();
                p.x = left + 8;
                p.y = top + 6;
                clear_to_color(buffer, marker);
                wd.paint();
                for (int vr = 0; vr < 12 && top + vr < wd.h; ++vr)
                    for (int vc = 0; vc < 16 && left + vc < wd.w; ++vc) {
                        int mx = left + vc, my = top + vr, code = wd.map[my * wd.w + mx];
                        checked[code] = true;
                        bool ok;
                        if (code == 8) {
                            // Part of the finish picture when its corner is painted too.
                            bool corner_in = fx >= left && fx < left + 17 && fy >= top && fy < top + 13;
                            BITMAP* part = create_sub_bitmap(finzon, (mx - fx) * TILE, (my - fy) * TILE, TILE, TILE);
                            ok = corner_in ? cell_shows(buffer, vc * TILE, vr * TILE, marker, {part})
                                           : cell_shows(buffer, vc * TILE, vr * TILE, marker, {});
                            destroy_bitmap(part);
                        } else {
                            Pic want = shows[n][code];
                            ok = want == NONE ? cell_shows(buffer, vc * TILE, vr * TILE, marker, {})
                                              : cell_shows(buffer, vc * TILE, vr * TILE, marker, {pics[want]});
                        }
                        if (!ok && ++wrong <= 5)
                            ADD_FAILURE() << "cell " << mx << "," << my << " (code " << code << ") painted wrong";
                    }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(checked, present) << "some code of the map was never looked at";
    }
}

}  // namespace
