// The whole program after start-up, headless: every wait is a step of a
// script that holds keys like a player would, and every sound is recorded.
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "allegro_headless.h"
#include "paddle.h"

using namespace rallix;

namespace {

// Where the program is waiting, told from what it last played or drew.
enum class scene { credits, instructions, prompt, play, pause, disc, score_page };

// The names follow the order of the scene enum and appear in failure messages and traces.
const char* name_of(scene s) {
    const char* names[] = {"credits", "instructions", "prompt", "play", "pause", "disc", "score page"};
    return names[int(s)];
}
// GoogleTest finds these PrintTo overloads and uses them to print scenes and sound calls when an
// expectation fails.
void PrintTo(scene s, std::ostream* os) { *os << name_of(s); }

struct sound_call {
    sound_op op;
    SAMPLE* s;
    int vol, pan, freq, loop;
    // A stop carries no volume, pan, frequency or loop, so stops compare only the operation and
    // the sample.
    bool operator==(const sound_call& o) const {
        return op == o.op && s == o.s && (op == sound_op::stop ||
               (vol == o.vol && pan == o.pan && freq == o.freq && loop == o.loop));
    }
};

void PrintTo(const sound_call& c, std::ostream* os);

// Thrown by the script when the program waits far longer than any player
// would let it: a key that the program should have seen was not.
struct runaway : std::runtime_error {
    using std::runtime_error::runtime_error;
};

SAMPLE fake_samples[7];  // only their addresses are used

void PrintTo(const sound_call& c, std::ostream* os) {
    const char* ops[] = {"play", "adjust", "stop"};
    const char* names[] = {"back1", "start", "paused", "hitflag", "lose", "plsht", "powsound"};
    *os << ops[int(c.op)] << "(";
    // A sample from fake_samples is printed as the name of its global, found by its index; any
    // other pointer is printed as an address.
    if (c.s >= fake_samples && c.s < fake_samples + 7)
        *os << names[c.s - fake_samples];
    else
        *os << c.s;
    if (c.op != sound_op::stop) *os << ", " << c.vol << ", " << c.pan << ", " << c.freq << ", " << c.loop;
    *os << ")";
}

// Colours of the solid flag bitmaps SetUp builds, so pixel checks can tell which flag stands on
// which side.
const int USA[3] = {30, 50, 150};
const int USSR[3] = {210, 16, 16};

class Flow : public bc_test::AllegroHeadless {
protected:
    // Saves both hooks and gives the program solid-colour flags and missile. Points every sample
    // global into fake_samples and resets the game state. Then wait_ms drives the script, and
    // sound records each call and works out the scene from it.
    void SetUp() override {
        AllegroHeadless::SetUp();
        saved_wait = wait_ms;
        saved_sound = sound;
        if (!buffer) buffer = create_bitmap(640, 480);
        clear_to_color(buffer, makecol(0, 0, 0));
        usaflag = solid(15, 80, USA);
        ussrflag = solid(15, 80, USSR);
        const int grey[3] = {120, 120, 120};
        missle = solid(20, 20, grey);
        SAMPLE** samples[] = {&back1, &start, &paused, &hitflag, &lose, &plsht, &powsound};
        for (int i = 0; i < 7; ++i) *samples[i] = &fake_samples[i];
        p1 = player{};
        con = 0;
        script = nullptr;
        now = scene::credits;
        in_scene = 0;
        seen = {scene::credits};
        waits.clear();
        clock_ms = 0;
        sounds.clear();
        reset_game();
        plus1 = powerup{};

        wait_ms = [this](int ms) { on_wait(ms); };
        sound = [this](sound_op op, SAMPLE* s, int vol, int pan, int freq, int loop) {
            sounds.push_back({op, s, vol, pan, freq, loop});
            // Scene changes are marked by: the play music starting, the pause chime, the music
            // going back to 255 after a pause, the lose sound, and the opening sound played
            // without looping.
            if (op == sound_op::play && s == back1) enter(scene::play);
            if (op == sound_op::play && s == paused) enter(scene::pause);
            if (op == sound_op::adjust && s == back1 && vol == 255) enter(scene::play);
            if (op == sound_op::play && s == lose) enter(scene::disc);
            if (op == sound_op::play && s == start && loop == 0) enter(scene::score_page);
        };
    }

    // Restores the hooks so later code sees Allegro's own, and frees only the three bitmaps SetUp
    // made.
    void TearDown() override {
        wait_ms = saved_wait;
        sound = saved_sound;
        for (BITMAP** bmp : {&usaflag, &ussrflag, &missle}) {
            destroy_bitmap(*bmp);
            *bmp = nullptr;
        }
        for (SAMPLE** s : {&back1, &start, &paused, &hitflag, &lose, &plsht, &powsound}) *s = nullptr;
        AllegroHeadless::TearDown();
    }

    static BITMAP* solid(int w, int h, const int rgb[3]) {
        BITMAP* bmp = create_bitmap(w, h);
        clear_to_color(bmp, makecol(rgb[0], rgb[1], rgb[2]));
        return bmp;
    }

    // Runs the program from its opening music; the script is called at
    // every wait with the scene and how many waits it has lasted so far.
    int run_program() {
        // A runaway becomes a test failure and a return of -1, instead of escaping the test.
        try {
            return play_all();
        } catch (const runaway& e) {
            ADD_FAILURE() << e.what();
            return -1;
        }
    }

    // Waits of 10 ms occur on the instruction page, the prompt and the score page. No flag yet
    // means the page; the prompt text on screen means the prompt. Every other scene is known from
    // sounds.
    void on_wait(int ms) {
        waits.push_back(ms);
        clock_ms += ms;
        if (ms == 10 && p1.flag == 0) enter(scene::instructions);
        else if (ms == 10 && shows("Press P to play", 250, 205, makecol(255, 0, 0), makecol(0, 0, 0)))
            enter(scene::prompt);
        ++in_scene;
        // After 100000 waits or 30 simulated minutes the run is stopped, naming the scene it is
        // stuck in.
        if (waits.size() > 100000 || clock_ms > 30 * 60 * 1000)
            throw runaway(std::string("still waiting in the ") + name_of(now) + " after " +
                          std::to_string(in_scene) + " waits");
        // The script sees the count after this wait is added, so n == 1 is the first wait in a
        // scene.
        if (script) script(now, in_scene);
    }

    void enter(scene s) {
        // Only a real change resets the count and is recorded, so a scene's repeated sounds do not
        // restart it.
        if (s == now) return;
        now = s;
        in_scene = 0;
        seen.push_back(s);
    }

    bool saw(scene s) const {
        for (scene x : seen)
            if (x == s) return true;
        return false;
    }

    // True when the screen shows exactly this text at (x, y) in these colours.
    static bool shows(const char* text, int x, int y, int fg, int bg) {
        // Renders the expected text on a bitmap of the text's size and compares it with the screen
        // pixel by pixel.
        int w = text_length(font, text), h = text_height(font);
        BITMAP* want = create_bitmap(w, h);
        clear_to_color(want, bg);
        textout_ex(want, font, text, 0, 0, fg, bg);
        bool same = true;
        for (int j = 0; j < h && same; ++j)
            for (int i = 0; i < w && same; ++i) same = getpixel(screen, x + i, y + j) == getpixel(want, i, j);
        destroy_bitmap(want);
        return same;
    }

    static bool flag_colour(int x, int y, const int rgb[3]) { return pixel_is(x, y, rgb[0], rgb[1], rgb[2]); }

    // The index of the first recorded sound equal to `c` at or after `from`, or -1.
    int find_sound(const sound_call& c, int from = 0) const {
        for (int i = from; i < int(sounds.size()); ++i)
            if (sounds[i] == c) return i;
        return -1;
    }

    std::function<void(scene, int)> script;
    scene now = scene::credits;
    int in_scene = 0;
    std::vector<scene> seen{scene::credits};
    std::vector<int> waits;
    long clock_ms = 0;
    std::vector<sound_call> sounds;

private:
    std::function<void(int)> saved_wait;
    std::function<void(sound_op, SAMPLE*, int, int, int, int)> saved_sound;
};

const int YELLOW[3] = {223, 238, 45};

// ---- the opening: credits, instructions, the flag ----

TEST_F(Flow, CreditsThenTheInstructionPageWithTheOpeningMusic) {
    // Small solid pictures whose colour at (20, 20) tells which one is on screen.
    const int credit_colour[3] = {200, 120, 0}, title_colour[3] = {0, 120, 200};
    author = solid(40, 40, credit_colour);
    title = solid(40, 40, title_colour);
    const int blue = makecol(0, 0, 255), red = makecol(255, 0, 0);
    const struct {
        const char* text;
        int x, y;
    } cards[] = {{"Developed by", 300, 50}, {"In the Allegro game library", 400, 300}, {"Using Forgebench", 200, 100}};
    std::vector<std::string> shown;
    // At each credits wait, records the wait's length and what the screen then shows.
    script = [&](scene s, int) {
        if (s != scene::credits) return;
        std::string what = std::to_string(waits.back()) + ":";
        if (flag_colour(20, 20, credit_colour)) what += " credit picture";
        if (flag_colour(20, 20, title_colour)) what += " title picture";
        if (pixel_is(20, 20, 155, 0, 0)) what += " dark red";
        for (const auto& c : cards)
            if (shows(c.text, c.x, c.y, blue, red)) what += std::string(" \"") + c.text + "\"";
        shown.push_back(what);
    };
    // Esc held from the start ends the program at the instruction page.
    press(KEY_ESC);
    EXPECT_EQ(run_program(), 0);
    destroy_bitmap(author);
    destroy_bitmap(title);
    author = title = nullptr;
    // Each card for its time; the title (here a small one) over the last card.
    // Esc is seen before the page's first poll.
    EXPECT_EQ(shown, (std::vector<std::string>{"3500: credit picture \"Developed by\"",
                                               "2500: dark red \"In the Allegro game library\"",
                                               "2500: dark red \"Using Forgebench\"",
                                               "3500: title picture \"Using Forgebench\""}));
    ASSERT_FALSE(sounds.empty());
    // The opening music is the very first sound, and it loops.
    EXPECT_TRUE(sounds[0] == (sound_call{sound_op::play, start, 200, 128, 1000, 1}));
    // (10, 100) lies on the left edge of the red frame around the description.
    EXPECT_TRUE(pixel_is(10, 100, 255, 0, 0)) << "the instruction page's frame";
    EXPECT_TRUE(shows("Press 1 to continue as USA or 2 to be USSR", 280, 390, makecol(YELLOW[0], YELLOW[1], YELLOW[2]),
                      makecol(0, 0, 0)));
}

// Esc ends the program wherever it waits for the player.
TEST_F(Flow, EscEndsTheProgramWhereverItWaits) {
    const scene places[] = {scene::instructions, scene::prompt, scene::play, scene::pause};
    for (scene where : places) {
        SCOPED_TRACE(name_of(where));
        // TearDown then SetUp gives each place a fresh fixture and fresh hooks.
        TearDown();
        SetUp();
        script = [&](scene s, int n) {
            // Keys that lead past earlier scenes are pressed only when that scene is not the place
            // under test; Esc comes on the third wait at the place.
            if (s == scene::instructions && where != scene::instructions && n == 2) press(KEY_1);
            if (s == scene::prompt && where != scene::prompt && n == 2) press(KEY_P);
            if (s == scene::play && where == scene::pause && n == 20) press(KEY_ENTER);
            if (s == where && n == 3) press(KEY_ESC);
        };
        EXPECT_EQ(run_program(), 0);
        // Esc returns at once, so no later scene is entered.
        EXPECT_EQ(now, where);
        EXPECT_EQ(saw(scene::play), where == scene::play || where == scene::pause);
        EXPECT_FALSE(saw(scene::disc));
    }
}

TEST_F(Flow, TheFlagChoice) {
    struct {
        const char* what;
        int keys[2];
        int want_flag;
        const int *right, *left;
    } cases[] = {
        {"1: USA on the right", {KEY_1, 0}, 1, USA, USSR},
        {"2: USSR on the right", {KEY_2, 0}, 2, USSR, USA},
        {"1 and 2 held together: USSR", {KEY_1, KEY_2}, 2, USSR, USA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        bool checked = false;
        script = [&](scene s, int n) {
            // All of the case's keys are pressed on the same wait; in the third case 2 wins
            // because it is checked after 1.
            if (s == scene::instructions && n == 3)
                for (int k : c.keys)
                    if (k) press(k);
            if (s == scene::prompt && n == 1) {
                // The choice is made once: other digits now change nothing.
                release_all();
                press(c.want_flag == 1 ? KEY_2 : KEY_1);
            }
            if (s == scene::prompt && n == 3) {
                EXPECT_EQ(p1.flag, c.want_flag);
                // Both flags at 200, the missile in the middle, the score 0.
                EXPECT_TRUE(flag_colour(630, 200, c.right));
                EXPECT_TRUE(flag_colour(630, 279, c.right));
                EXPECT_TRUE(flag_colour(5, 200, c.left));
                EXPECT_TRUE(flag_colour(5, 279, c.left));
                EXPECT_TRUE(pixel_is(330, 250, 120, 120, 120));
                EXPECT_TRUE(shows("0", 80, 470, makecol(YELLOW[0], YELLOW[1], YELLOW[2]), makecol(0, 0, 0)));
                checked = true;
                press(KEY_ESC);
            }
        };
        EXPECT_EQ(run_program(), 0);
        EXPECT_TRUE(checked);
    }
}

// ---- the pause ----

TEST_F(Flow, PauseLowersTheMusicAndCGoesOn) {
    int paused_at = -1;
    script = [&](scene s, int n) {
        if (s == scene::instructions && n == 1) press(KEY_2);
        if (s == scene::prompt && n == 1) press(KEY_P);
        // paused_at < 0 makes sure Enter is pressed only once.
        if (s == scene::play && n == 5 && paused_at < 0) {
            release_all();
            press(KEY_ENTER);
        }
        if (s == scene::pause && n == 1) {
            // The sound count at the pause, so later searches look only at what follows it.
            paused_at = int(sounds.size());
            EXPECT_NE(find_sound({sound_op::adjust, back1, 100, 128, 1000, 1}), -1) << "music lowered";
            EXPECT_NE(find_sound({sound_op::play, paused, 255, 128, 1000, 0}), -1);
            EXPECT_TRUE(shows("PAUSED:", 300, 230, makecol(YELLOW[0], YELLOW[1], YELLOW[2]), makecol(0, 0, 0)));
            EXPECT_TRUE(shows("Press C to continue", 300, 245, makecol(YELLOW[0], YELLOW[1], YELLOW[2]),
                              makecol(0, 0, 0)));
        }
        if (s == scene::pause && n == 50) {
            // Enter is released first, or nap would open the pause again right after C.
            release(KEY_ENTER);
            press(KEY_C);
        }
        // With paused_at set, n == 1 in play is the first wait after the pause.
        if (s == scene::play && paused_at >= 0 && n == 1) {
            EXPECT_EQ(find_sound({sound_op::adjust, back1, 100, 128, 1000, 1}, paused_at), -1);
            EXPECT_NE(find_sound({sound_op::adjust, back1, 255, 128, 1000, 1}, paused_at), -1) << "music back up";
            release(KEY_C);
        }
        if (s == scene::play && paused_at >= 0 && n == 10) press(KEY_ESC);
    };
    EXPECT_EQ(run_program(), 0);
    EXPECT_GE(paused_at, 0);
    // Play went on after the pause.
    EXPECT_EQ(seen, (std::vector<scene>{scene::credits, scene::instructions, scene::prompt, scene::play,
                                        scene::pause, scene::play}));
}

// ---- the end screens and another game ----

struct EndCase {
    const char* what;
    void (*arrange)();  // put into the first frame of play
    int want_con;
    const char* headline;  // or none
    bool again_a, again_q;  // keys held on the score page
    bool another_game;
};

// The missile misses the player's flag, held at the top.
void miss_the_player() {
    key[KEY_UP] = 1;
}
// The same while Color Change runs: the field keeps its colour to the end.
void miss_the_player_in_colour() {
    key[KEY_UP] = 1;
    // Fields in order: x, y, visible, active, type, timer, lastspawn. Color Change is active with
    // 1400 frames left: past the recolour at timer > 1498 and far from the reset at 2.
    plus1 = powerup{350, 200, 0, 1, 5, 1400, 0};
    r = 90, g = 40, b = 160;
}
// The computer's flag frozen while the missile flies at it.
void freeze_the_computer() {
    // With the computer's flag held at 200, the missile bounces off the bottom and reaches x 15
    // near y 375. That is outside the hit range 195..285, and the missile passes x 12 well within
    // the 400 frozen frames.
    plus1 = powerup{350, 200, 0, 1, 6, 400, 0};
}
// A laser right inside the missile's path.
void laser_in_the_missile() {
    // In the next frame the missile moves to (506, 201), and check_win finds the shot at (510,
    // 204) inside it.
    bl = ball{505, 200, 4};
    bul = bullet{510, 204, 515, 204, 1};
}

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class EndScreens : public Flow, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndScreens, DiscScorePageAndWhatComesNext) {
    const EndCase& c = GetParam();
    int game = 0, ended_con = 0, cx = -1, cy = -1, final_score = -1;
    bool page_checked = false;
    script = [&](scene s, int n) {
        if (s == scene::instructions && n == 1) press(KEY_1);
        // game counts the games started; the return keeps this first prompt wait from doing
        // anything else.
        if (s == scene::prompt && n == 1 && game == 0) {
            release_all();
            press(KEY_P);
            game = 1;
            return;
        }
        if (s == scene::play && n == 1) {
            release_all();
            // The case's arrangement applies only to the first game; a second game runs
            // unarranged.
            if (game == 1) c.arrange();
        }
        // 3000 play waits without an end fail the case.
        if (s == scene::play && n == 3000) throw runaway("the first game does not end");
        if (s == scene::disc && n == 1) {
            ended_con = con;
            final_score = p1.score;
            // The disc's centre is wherever end_screen puts it for this ending.
            cx = con == -1 ? boomx : bl.x;
            cy = con == -1 ? boomy : bl.y;
            // The first disc, radius 10, around its centre.
            int yellow = makecol(YELLOW[0], YELLOW[1], YELLOW[2]);
            EXPECT_EQ(getpixel(screen, cx, cy), yellow);
            // These guards keep the probes 10 and 12 pixels away on the screen.
            if (cx >= 12) {
                EXPECT_EQ(getpixel(screen, cx - 10, cy), yellow);
                EXPECT_NE(getpixel(screen, cx - 12, cy), yellow);
            }
            if (cy >= 12) {
                EXPECT_EQ(getpixel(screen, cx, cy - 10), yellow);
                EXPECT_NE(getpixel(screen, cx, cy - 12), yellow);
            }
            int music = find_sound({sound_op::play, back1, 255, 128, 1000, 1});
            ASSERT_NE(music, -1);
            // The play music must be stopped after it was started.
            EXPECT_NE(find_sound({sound_op::stop, back1, 0, 0, 0, 0}, music + 1), -1);
            EXPECT_NE(find_sound({sound_op::play, lose, 255, 128, 1000, 0}), -1);
        }
        if (s == scene::score_page && n == 1) {
            int blue = makecol(0, 0, 255), red = makecol(255, 0, 0);
            const struct {
                const char* text;
                int x, y;
            } headlines[] = {{"You shot the missle dumbass!!!", 230, 140}, {"YOU WON!!!", 240, 210}};
            for (const auto& h : headlines) {
                // The headline not expected must leave its area all red, a text-width by 8
                // rectangle.
                bool mine = c.headline && std::string(h.text) == c.headline;
                if (mine) {
                    EXPECT_TRUE(shows(h.text, h.x, h.y, blue, red)) << h.text;
                } else {
                    EXPECT_EQ(count_colour(h.x, h.y, text_length(font, h.text), 8, 255, 0, 0),
                              text_length(font, h.text) * 8)
                        << "no " << h.text;
                }
            }
            EXPECT_TRUE(shows("Your score was:", 280, 240, blue, red));
            EXPECT_TRUE(shows(std::to_string(final_score).c_str(), 400, 240,
                              makecol(YELLOW[0], YELLOW[1], YELLOW[2]), makecol(0, 0, 0)));
            EXPECT_TRUE(shows("Press Q to quit or A to play again", 280, 260, blue, red));
            page_checked = true;
        }
        // The case's keys are held from the fifth wait on the score page.
        if (s == scene::score_page && n == 5) {
            if (c.again_a) press(KEY_A);
            if (c.again_q) press(KEY_Q);
        }
        // game == 1 at a prompt means A led to a second game.
        if (s == scene::prompt && n == 1 && game == 1) {
            // The next game starts afresh with the same flag.
            EXPECT_EQ(p1.score, 0);
            EXPECT_EQ(p1.flag, 1);
            EXPECT_EQ(con, 0);
            EXPECT_EQ(bl.x, 320);
            EXPECT_EQ(bl.y, 240);
            EXPECT_EQ(bl.dir, 3);
            EXPECT_EQ(r + g + b, 0);
            EXPECT_EQ(plus1.visible + plus1.active, 0);
            EXPECT_TRUE(pixel_is(318, 238, 0, 0, 0)) << "black around the missile";
            EXPECT_TRUE(flag_colour(630, 200, USA));
            game = 2;
            release_all();
            press(KEY_ESC);
        }
    };
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(ended_con, c.want_con);
    EXPECT_TRUE(page_checked);
    if (c.want_con == 5) {
        // The win bonus alone is 50000.
        EXPECT_GE(final_score, 50000);
    }
    // game reaches 2 only at the second prompt.
    EXPECT_EQ(game == 2, c.another_game) << "game " << game;
    EXPECT_EQ(now, c.another_game ? scene::prompt : scene::score_page);
}

INSTANTIATE_TEST_SUITE_P(
    Paddle, EndScreens,
    ::testing::Values(
        EndCase{"lost, Q quits", miss_the_player, 1, nullptr, false, true, false},
        EndCase{"lost in colour, A plays again", miss_the_player_in_colour, 1, nullptr, true, false, true},
        EndCase{"won, A and Q together play again", freeze_the_computer, 5, "YOU WON!!!", true, true, true},
        EndCase{"laser hit, A plays again", laser_in_the_missile, -1, "You shot the missle dumbass!!!", true,
                false, true}),
    [](const ::testing::TestParamInfo<EndCase>& info) {
        // GoogleTest names allow only letters, digits and underscores, so the description keeps
        // its letters and digits.
        std::string s;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) s += *p;
        return s;
    });

// ---- the music between games ----

// The opening music loops until P, which stops it before the play music
// starts: in the first game, and again after A, the score page having
// played it once more.
TEST_F(Flow, PStopsTheOpeningMusicBeforeThePlayMusic) {
    int games = 0;
    size_t at_prompt = 0;
    std::vector<std::vector<sound_call>> from_prompt_to_play;
    script = [&](scene s, int n) {
        if (s == scene::instructions && n == 1) press(KEY_1);
        if (s == scene::prompt && n == 1) {
            release_all();
            // The sound count when P is pressed, so each game's slice starts there.
            at_prompt = sounds.size();
            press(KEY_P);
        }
        if (s == scene::play && n == 1) {
            release_all();
            // The sounds from P up to the first play wait of this game.
            from_prompt_to_play.emplace_back(sounds.begin() + at_prompt, sounds.end());
            if (++games == 2)
                press(KEY_ESC);
            else
                miss_the_player();  // a short game
        }
        // A on the score page leads to the second game.
        if (s == scene::score_page && n == 1) press(KEY_A);
    };
    EXPECT_EQ(run_program(), 0);
    const std::vector<sound_call> want = {
        {sound_op::stop, start, 0, 0, 0, 0},
        {sound_op::stop, back1, 0, 0, 0, 0},
        {sound_op::play, back1, 255, 128, 1000, 1},
    };
    // Both games show the same three calls, in this order.
    EXPECT_EQ(from_prompt_to_play, (std::vector<std::vector<sound_call>>{want, want}));
}

}  // namespace
