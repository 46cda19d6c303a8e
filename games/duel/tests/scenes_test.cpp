// Rizuriz as a player sees and hears it: the program's own main runs
// headless in the built game folder, with its real pictures and tune, under
// a script of held keys; the screen and the log of sound calls (and of the
// pictures read) are compared whole with the references in scenes/.
//
// A tick is one frame. Every frame ends with main's rest(5), and frame n's
// picture is on the screen at the n-th of those rests. Keys held at tick n
// are held while frame n is worked out. The play-again prompt polls with
// rest(10); its picture is looked at on its first poll and named
// "<scene>.prompt-<n>", n being the frame that found the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "scene.h"

int duel_main();  // main.cpp's main, renamed for this binary

extern "C" {
BITMAP* __real_load_bitmap(const char* name, RGB* pal);

// The pictures the program reads go into the log beside its sounds.
BITMAP* __wrap_load_bitmap(const char* name, RGB* pal) {
    BITMAP* b = __real_load_bitmap(name, pal);
    bc_scene::log_note(std::string("picture ") + name +
                       (b ? " " + std::to_string(b->w) + "x" + std::to_string(b->h) : std::string(" (missing)")));
    return b;
}
}

namespace {

struct Hold {
    int key;
    long from, to;  // ticks, both held
};

struct Scene {
    const char* name;
    std::vector<Hold> holds;
    std::vector<long> looks;
    // For each prompt in turn, the key held at each poll (0: none); the
    // last one must end it.
    std::vector<std::vector<int>> answers;
    long frames;  // frames shown before main returns
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

const int kKeys[] = {KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_SPACE, KEY_ESC, KEY_Y, KEY_N};

// The player walks down and right towards the bot's row, turns right there
// and fires: its tenth hit comes in frame 831.
const std::vector<Hold> kPlayerWins = {
    {KEY_DOWN, 1, 375}, {KEY_RIGHT, 1, 200}, {KEY_RIGHT, 376, 376}, {KEY_SPACE, 377, 830}};

const Scene kScenes[] = {
    // Start-up and the first frames: the bot steps in frame 1 and 3, not 2.
    {"start", {{KEY_ESC, 4, 4}}, {1, 2, 3}, {}, 3},
    // Each facing: up to the top edge and held there, left to the left
    // edge, down, right, then up and right together (a diagonal step that
    // ends facing right).
    {"walk",
     {{KEY_UP, 1, 30},
      {KEY_LEFT, 31, 60},
      {KEY_DOWN, 61, 100},
      {KEY_RIGHT, 101, 140},
      {KEY_UP, 141, 170},
      {KEY_RIGHT, 141, 170},
      {KEY_ESC, 171, 171}},
     {20, 30, 60, 100, 140, 170},
     {},
     170},
    // One shot each way, 50 frames apart; the clip counts down.
    {"shots",
     {{KEY_SPACE, 1, 1},
      {KEY_DOWN, 51, 51},
      {KEY_SPACE, 51, 51},
      {KEY_LEFT, 101, 101},
      {KEY_SPACE, 101, 101},
      {KEY_UP, 151, 151},
      {KEY_SPACE, 151, 151},
      {KEY_ESC, 200, 200}},
     {1, 30, 51, 80, 101, 151, 160},
     {},
     199},
    // The player walks right past the bot's column, then down below it:
    // the bot turns left, up, right, up and down, and fires up and down.
    {"bot_turns",
     {{KEY_RIGHT, 1, 400}, {KEY_DOWN, 401, 900}, {KEY_ESC, 901, 901}},
     {300, 388, 400, 450, 460, 745, 850, 900},
     {},
     900},
    // The player goes under the display: up to the top edge and right
    // under the clip and the reserve, down to the bottom and right under the bot's
    // health, then on off the field at the right and the bottom edges,
    // where it is seen no more.
    {"under_the_display",
     {{KEY_UP, 1, 20},
      {KEY_RIGHT, 21, 230},
      {KEY_DOWN, 231, 690},
      {KEY_RIGHT, 691, 1100},
      {KEY_DOWN, 1101, 1120},
      {KEY_ESC, 1121, 1121}},
     {205, 230, 690, 990, 1100, 1120},
     {},
     1120},
    // The player walks down and right onto the bot, which has stopped
    // within 60 of it and fires at point blank: the player is drawn over it.
    {"overlap", {{KEY_DOWN, 1, 385}, {KEY_RIGHT, 1, 385}, {KEY_ESC, 391, 391}}, {367, 368, 390}, {}, 390},
    // The player's shots and the bot's cross; the tenth hit wins, N ends.
    {"player_wins", kPlayerWins, {377, 390, 405, 411, 830}, {{KEY_N}}, 830},
    // The same game, then Y: a new game at once from the reset places.
    {"player_wins_y", [] {
         auto h = kPlayerWins;
         h.push_back({KEY_ESC, 836, 836});
         return h;
     }(),
     {831, 832, 835}, {{0, KEY_Y}}, 835},
    // The player stands and holds Space: 35 shots empty the clip and the
    // last reloads it from the reserve, then a wait of 700 frames; the bot
    // comes up the player's column firing and wins. Esc does nothing at the
    // prompt, Y starts a new game.
    {"bot_wins",
     {{KEY_SPACE, 1, 2163}, {KEY_ESC, 2170, 2170}},
     {1, 51, 1161, 1244, 1651, 1701, 1751, 2164, 2165},
     {{KEY_ESC, KEY_ESC, KEY_Y}},
     2169},
    // The same end with the player's shots still in flight, Space held on
    // through Y: the shots fly on in the new game, the clip and the wait
    // after the last shot carry over, the reserve is full again.
    {"bot_wins_in_flight",
     {{KEY_SPACE, 501, 2260}, {KEY_ESC, 2261, 2261}},
     {2163, 2165, 2200, 2201, 2260},
     {{KEY_Y}},
     2260},
};

// Runs the program's main under a script: `holds` by tick, `answers` at
// the prompts. on_frame(n) sees frame n on the screen; on_prompt(n) sees
// the prompt found in frame n at its first poll. A run past `last_frame`
// frames, or a prompt the script does not answer, fails and is stopped.
struct Script {
    const std::vector<Hold>& holds;
    const std::vector<std::vector<int>>& answers;
    long last_frame;
    std::function<void(long)> on_frame = [](long) {};
    std::function<void(long)> on_prompt = [](long) {};

    long frame = 0;      // frames shown so far
    size_t prompts = 0;  // prompts met so far
    int rc = -1;         // what main returned

    void hold_keys_for(long tick) {
        for (int k : kKeys) key[k] = 0;
        for (const Hold& h : holds)
            if (tick >= h.from && tick <= h.to) key[h.key] = 1;
    }

    void go() {
        size_t poll = 0;  // polls of the current prompt
        bc_scene::on_rest = [&](unsigned ms) {
            if (ms == 10) {  // a poll of the prompt
                if (poll == 0) {
                    ++prompts;
                    if (prompts > answers.size()) {
                        ADD_FAILURE() << "a prompt in frame " << frame + 1 << " that the script does not answer";
                        throw bc_scene::Stop{};
                    }
                    on_prompt(frame + 1);
                }
                const auto& keys = answers[prompts - 1];
                if (poll >= keys.size()) {
                    ADD_FAILURE() << "the prompt in frame " << frame + 1 << " was not ended by its answer";
                    throw bc_scene::Stop{};
                }
                for (int k : {KEY_Y, KEY_N, KEY_ESC}) key[k] = 0;
                if (keys[poll]) key[keys[poll]] = 1;
                ++poll;
                return;
            }
            ASSERT_EQ(ms, 5u) << "a frame's rest";
            ++frame;
            if (poll) {
                EXPECT_EQ(poll, answers[prompts - 1].size()) << "the prompt ended early";
                poll = 0;
            }
            on_frame(frame);
            if (frame > last_frame) {
                ADD_FAILURE() << "still playing after frame " << last_frame;
                throw bc_scene::Stop{};
            }
            bc_scene::log_tick(frame + 1);
            hold_keys_for(frame + 1);
        };
        hold_keys_for(1);
        rc = duel_main();
        bc_scene::on_rest = nullptr;
    }
};

class DuelScene : public ::testing::TestWithParam<Scene> {};

TEST_P(DuelScene, LooksAndSoundsAsBefore) {
    const Scene& s = GetParam();
    bc_scene::fresh_process([&s] {
        bc_scene::enter_game_folder("Rizuriz");
        bc_scene::log_clear();
        std::vector<long> looked;
        Script run{s.holds, s.answers, s.frames};
        run.on_frame = [&](long n) {
            if (std::find(s.looks.begin(), s.looks.end(), n) == s.looks.end()) return;
            bc_scene::check_screen(s.name, n);
            looked.push_back(n);
        };
        run.on_prompt = [&](long n) { bc_scene::check_screen(std::string(s.name) + ".prompt", n); };
        run.go();
        EXPECT_EQ(run.rc, 0) << s.name;
        EXPECT_EQ(run.frame, s.frames) << s.name << ": frames shown";
        EXPECT_EQ(run.prompts, s.answers.size()) << s.name << ": prompts met";
        EXPECT_EQ(looked, s.looks) << s.name << ": ticks looked at";
        bc_scene::check_log(s.name);
    });
}

INSTANTIATE_TEST_SUITE_P(Rizuriz, DuelScene, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });

// ---- the start-up, said outright -------------------------------------

// The devices are opened for a 640 x 480 window in 32-bit colour; the tune
// is loaded first, then the pictures by facing, and the tune is played
// whole, centred and looping before the first frame; Esc stops it.
TEST(DuelStartUp, OpensA32BitWindowLoadsTheTuneAndTheFourFacingsAndLoopsTheTune) {
    bc_scene::fresh_process([] {
        bc_scene::enter_game_folder("Rizuriz");
        bc_scene::log_clear();
        const std::vector<Hold> esc = {{KEY_ESC, 1, 1}};
        Script run{esc, {}, 0};
        run.go();
        EXPECT_EQ(run.rc, 0);
        EXPECT_EQ(run.frame, 0);
        const std::vector<std::string> want = {
            "@0 allegro_init",
            "@0 install_timer",
            "@0 install_keyboard",
            "@0 install_mouse",
            "@0 install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL",
            "@0 set_color_depth 32",
            "@0 set_gfx_mode GFX_AUTODETECT_WINDOWED 640x480 virtual 0x0",
            "@0 load bgnd.wav",
            "@0 picture dir0.bmp 32x32",
            "@0 picture dir1.bmp 32x32",
            "@0 picture dir2.bmp 32x32",
            "@0 picture dir3.bmp 32x32",
            "@0 play bgnd.wav vol=255 pan=128 freq=1000 loop=1",
            "@0 stop bgnd.wav",
            "@0 destroy bgnd.wav",
        };
        EXPECT_EQ(bc_scene::log(), want);
    });
}

// The pixels of a 32 x 32 box of the screen at (x, y) that differ from the
// picture `file` drawn masked on the white field.
int unlike_picture(int x, int y, const char* file) {
    BITMAP* pic = __real_load_bitmap(file, nullptr);
    if (!pic) {
        ADD_FAILURE() << "cannot read " << file;
        return -1;
    }
    BITMAP* want = create_bitmap(32, 32);
    clear_to_color(want, makecol(255, 255, 255));
    draw_sprite(want, pic, 0, 0);
    int n = 0;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) n += getpixel(screen, x + i, y + j) != getpixel(want, i, j);
    destroy_bitmap(want);
    destroy_bitmap(pic);
    return n;
}

// Each facing is drawn with its own file: the player turned down, right,
// up and left in turn away from the edges, and the bot as it starts.
TEST(DuelStartUp, EachFacingShowsItsOwnPicture) {
    bc_scene::fresh_process([] {
        bc_scene::enter_game_folder("Rizuriz");
        const std::vector<Hold> walk = {
            {KEY_DOWN, 1, 10}, {KEY_RIGHT, 11, 20}, {KEY_UP, 21, 25}, {KEY_LEFT, 26, 35}, {KEY_ESC, 36, 36}};
        struct {
            long frame;
            const char* who;
            int x, y;
            const char* file;
        } cases[] = {
            {1, "bot facing left", 599, 400, "dir3.bmp"},    {10, "player facing down", 20, 30, "dir2.bmp"},
            {20, "player facing right", 30, 30, "dir1.bmp"}, {25, "player facing up", 30, 25, "dir0.bmp"},
            {35, "player facing left", 20, 25, "dir3.bmp"},
        };
        int seen = 0;
        Script run{walk, {}, 35};
        run.on_frame = [&](long n) {
            for (const auto& c : cases)
                if (c.frame == n) {
                    EXPECT_EQ(unlike_picture(c.x, c.y, c.file), 0) << c.who << " in frame " << n;
                    ++seen;
                }
        };
        run.go();
        EXPECT_EQ(seen, int(std::size(cases)));
    });
}

}  // namespace
