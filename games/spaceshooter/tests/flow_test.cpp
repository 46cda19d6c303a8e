// Corvahl after start-up, headless: the menu, the pages, the games and their
// end screens run on a clock of the test's own. Every wait moves that clock
// on and lets a plan press the mouse and keys like a player; every sound and
// every start and stop of a clock goes through the test.
#include <allegro_headless.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "globals.h"

using namespace corvahl;

namespace {

// Where the program is waiting, told from what it shows and how it waits.
enum class scene { menu, help, credits, countdown, play, pause, end_page };

const char* name_of(scene s) {
    const char* names[] = {"menu", "help", "credits", "countdown", "play", "pause", "end page"};
    return names[int(s)];
}

struct sound_call {
    bool stop;
    SAMPLE* s;
    int vol, pan, freq, loop;
};

// Thrown when the program waits far longer than any player would let it:
// a press that it should have seen was not.
struct runaway : std::runtime_error {
    using std::runtime_error::runtime_error;
};

SAMPLE fake_samples[9];  // only their addresses are used
SAMPLE** const all_samples[] = {&menback, &gback, &lassfx, &turbofx, &expd, &corvahl::pause, &col, &lashit, &screwed};

// One step of a player's plan: done once the program has waited `after` ms
// in the scene (counted from the step before, if that was in the same scene).
struct act {
    scene at;
    int after;
    std::function<void()> what;
};

int red() { return makecol(255, 0, 0); }
int green() { return makecol(0, 255, 0); }
int black() { return makecol(0, 0, 0); }
int grey() { return makecol(60, 60, 60); }

class Flow;
Flow* flow = nullptr;  // the seams are plain function pointers

class Flow : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        if (!buffer) {
            ASSERT_TRUE(load_media());  // no files here: every picture stays null
        }
        flow = this;
        saved = {sfx, stop_sfx, start_clock, stop_clock, wait_ms};
        for (int i = 0; i < 9; ++i) *all_samples[i] = &fake_samples[i];
        sfx = [](SAMPLE* s, int vol, int pan, int freq, int loop) {
            flow->sounds.push_back({false, s, vol, pan, freq, loop});
        };
        stop_sfx = [](SAMPLE* s) { flow->sounds.push_back({true, s, 0, 0, 0, 0}); };
        start_clock = [](void (*tick)(), int ms) { flow->start(tick, ms); };
        stop_clock = [](void (*tick)()) { flow->stop(tick); };
        wait_ms = [](int ms) { flow->on_wait(ms); };
        step_log = &steps;
        reset();
    }

    void TearDown() override {
        sfx = saved.sfx;
        stop_sfx = saved.stop_sfx;
        start_clock = saved.start_clock;
        stop_clock = saved.stop_clock;
        wait_ms = saved.wait;
        step_log = nullptr;
        for (SAMPLE** s : all_samples) *s = nullptr;
        mouse_b = 0;
        ovom = false;
        flow = nullptr;
        AllegroHeadless::TearDown();
    }

    // The program as start-up leaves it, and a test that has not begun.
    void reset() {
        drawmen = menu = fps = tsecs = 1;
        secs = 1;
        con = true;
        mute = 1;
        mode = 0;
        ovom = false;
        botc = kb = te = cycles = 0;
        secs1 = secs2 = exec_loop = 0;
        p1 = playership();
        p2 = playership();
        bots.clear();
        las.clear();
        parts.clear();
        p1_stars.clear();
        p2_stars.clear();
        mouse_x = mouse_y = mouse_b = 0;
        release_all();
        clocks.clear();
        sounds.clear();
        steps.clear();
        steps_seen = 0;
        now_ms = 0;
        plan.clear();
        next_act = 0;
        last_act_ms = 0;
        watch = nullptr;
        now = scene::menu;
        scene_ms = 0;
        seen = {scene::menu};
        waits = 0;
        keys_held.clear();
        mouse_held = false;
    }

    // Runs the menu and its games until the plan's Quit.
    void run_program() {
        try {
            EXPECT_EQ(main_loop(), 0);
        } catch (const runaway& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(next_act, plan.size()) << "the plan was not played to its end";
    }

    // A press of the left button: held until the menu has redrawn after it
    // (its 500 ms wait) or the program has gone on to another scene.
    static void click(int x, int y) {
        mouse_x = x;
        mouse_y = y;
        mouse_b = 1;
        flow->mouse_held = true;
    }
    // A key held until the program goes on to another scene.
    static void hold(int k) {
        key[k] = 1;
        flow->keys_held.push_back(k);
    }

    // The index of the first sound like `c` (a stop matches any values) at
    // or after `from` and before `to`, or -1.
    int find_sound(const sound_call& c, int from = 0, int to = -1) const {
        if (to < 0) to = int(sounds.size());
        for (int i = from; i < to; ++i) {
            const sound_call& o = sounds[i];
            if (o.stop == c.stop && o.s == c.s &&
                (c.stop || (o.vol == c.vol && o.pan == c.pan && o.freq == c.freq && o.loop == c.loop)))
                return i;
        }
        return -1;
    }
    int count_plays(SAMPLE* s, int from = 0, int to = -1) const {
        if (to < 0) to = int(sounds.size());
        int n = 0;
        for (int i = from; i < to; ++i) n += !sounds[i].stop && sounds[i].s == s;
        return n;
    }

    static int count_steps(const std::vector<const char*>& log, const std::string& name) {
        int n = 0;
        for (const char* s : log) n += name == s;
        return n;
    }

    std::vector<act> plan;
    // Called at every wait, before time passes: the screen is what a
    // player sees for the next `ms` milliseconds.
    std::function<void(scene, int ms)> watch;
    std::vector<sound_call> sounds;
    std::vector<const char*> steps;  // the steps of every tick so far
    std::vector<scene> seen;
    long now_ms = 0;
    long scene_ms = 0;  // time spent in the current scene so far

private:
    struct fake_clock {
        void (*tick)();
        int period;
        long next;
    };

    void start(void (*tick)(), int ms) {
        for (fake_clock& c : clocks) {
            if (c.tick == tick) {
                c.period = ms;  // installing it again only sets its period
                return;
            }
        }
        clocks.push_back({tick, ms, now_ms + ms});
    }
    void stop(void (*tick)()) {
        for (size_t i = 0; i < clocks.size(); ++i)
            if (clocks[i].tick == tick) clocks.erase(clocks.begin() + long(i));
    }
    void pass(int ms) {
        const long until = now_ms + ms;
        for (;;) {
            fake_clock* due = nullptr;
            for (fake_clock& c : clocks)
                if (c.next <= until && (!due || c.next < due->next)) due = &c;
            if (!due) break;
            now_ms = due->next;
            due->next += due->period;
            due->tick();
        }
        now_ms = until;
    }

    static bool menu_drawn() { return pixel_is(310, 80, 255, 0, 0) && pixel_is(20, 60, 200, 0, 0); }

    scene where(int ms) {
        const bool ticked = steps.size() != steps_seen;
        steps_seen = steps.size();
        if (bc_test::shows_text("PAUSED:", 280, 110, red(), grey()) ||
            bc_test::shows_text("PAUSED:", 310, 200, red(), grey()))
            return scene::pause;
        if (pixel_is(5, 5, 60, 60, 60) &&
            (bc_test::shows_text("Press ESC to go back to the menu", 100, 400, red(), grey()) ||
             bc_test::shows_text("Press ESC to go back to the menu", 100, 300, red(), grey())))
            return scene::end_page;
        if (ms == 1000 && (ticked || now == scene::countdown)) return scene::countdown;
        if (ticked || now == scene::countdown || now == scene::play || now == scene::pause) return scene::play;
        if ((ms == 15 || ms == 2500) && !menu_drawn()) return scene::credits;
        if (ms == 10 && bc_test::shows_text("Back", 550, 430, makecol(0, 0, 255), red())) return scene::help;
        if (ms == 50 || ms == 500) return scene::menu;
        return now;
    }

    void on_wait(int ms) {
        const scene s = where(ms);
        if (s != now) {
            now = s;
            scene_ms = 0;
            seen.push_back(s);
            for (int k : keys_held) key[k] = 0;
            keys_held.clear();
            if (mouse_held) mouse_b = 0;
            mouse_held = false;
        } else if (ms == 500 && mouse_held) {
            mouse_b = 0;
            mouse_held = false;
        }
        if (++waits > 300000 || now_ms > 20L * 60 * 1000)
            throw runaway(std::string("still waiting in the ") + name_of(now) + " after " +
                          std::to_string(scene_ms) + " ms there");
        if (watch) watch(now, ms);
        if (next_act < plan.size() && plan[next_act].at == now &&
            scene_ms - std::max(0L, last_act_ms - (now_ms - scene_ms)) >= plan[next_act].after) {
            last_act_ms = now_ms;
            plan[next_act++].what();
        }
        pass(ms);
        scene_ms += ms;
    }

    struct {
        void (*sfx)(SAMPLE*, int, int, int, int);
        void (*stop_sfx)(SAMPLE*);
        void (*start_clock)(void (*)(), int);
        void (*stop_clock)(void (*)());
        void (*wait)(int);
    } saved{};
    std::vector<fake_clock> clocks;
    size_t steps_seen = 0;
    size_t next_act = 0;
    long last_act_ms = 0;
    scene now = scene::menu;
    long waits = 0;
    std::vector<int> keys_held;
    bool mouse_held = false;
};

// The menu's buttons, at their middles.
const int ONE_PLAYER[2] = {360, 70}, TWO_PLAYERS[2] = {360, 180}, DUEL[2] = {510, 180};
const int CREDITS[2] = {360, 340}, MUTE[2] = {360, 420}, QUIT[2] = {70, 40};

// ---- the countdown, a screen shown for a fixed time

TEST_F(Flow, EachModeCountsDownOverItsFirstFrameThenPlays) {
    struct Case {
        const char* name;
        const int* button;
        const char* first_frame;  // the step that draws a frame
        int health_frame_x;       // where player 1's health frame begins
        std::vector<int> rows;    // where the countdown is written
        bool split;
    } cases[] = {
        {"one player", ONE_PLAYER, "draw_1p_screen", 269, {200}, false},
        {"two players", TWO_PLAYERS, "draw_2p_screen", 269, {80, 320}, true},
        {"duel", DUEL, "draw_pvp_screen", 139, {80, 320}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // What the countdown shows: the text written at every one of its
        // rows, "" for none, "?" for anything else.
        auto label = [&]() -> std::string {
            struct {
                const char *text, *name;
                int ink;
            } steps_of_it[] = {{"3", "3", red()}, {"2", "2", red()}, {"1", "1", red()}, {"GO!!", "GO", green()}};
            bool any = false;
            for (const auto& k : steps_of_it) {
                size_t n = 0;
                for (int y : c.rows) n += bc_test::shows_text(k.text, 320, y, k.ink, black());
                if (n == c.rows.size()) return k.name;
                any = any || n > 0;
            }
            return any ? "?" : "";
        };
        std::vector<std::string> shown;
        std::vector<int> waited;
        int frames_before = -1;
        bool frame_under_it = true, split_under_it = true;
        std::string first_play_frame = "none";
        watch = [&](scene s, int ms) {
            if (s == scene::countdown) {
                shown.push_back(label());
                waited.push_back(ms);
                if (frames_before < 0) frames_before = count_steps(steps, c.first_frame);
                frame_under_it = frame_under_it && pixel_is(c.health_frame_x, 24, 255, 0, 0);
                split_under_it = split_under_it && count_colour(0, 237, 640, 7, 0, 0, 255) == 640 * 7;
            }
            if (s == scene::play && !shown.empty() && first_play_frame == "none" &&
                count_steps(steps, c.first_frame) > frames_before)
                first_play_frame = label();
        };
        plan = {
            {scene::menu, 0, [&] { click(c.button[0], c.button[1]); }},
            {scene::play, 200, [] { hold(KEY_ENTER); }},
            {scene::pause, 0, [] { hold(KEY_2); }},
            {scene::end_page, 0, [] { hold(KEY_ESC); }},
            {scene::menu, 0, [] { click(QUIT[0], QUIT[1]); }},
        };
        run_program();
        EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO"}));
        EXPECT_EQ(waited, (std::vector<int>{1000, 1000, 1000, 1000}));
        EXPECT_EQ(frames_before, 1) << "the countdown follows the first frame";
        EXPECT_TRUE(frame_under_it) << "the first frame stays under the countdown";
        EXPECT_EQ(split_under_it, c.split);
        EXPECT_EQ(first_play_frame, "") << "the next frame covers the countdown";
    }
}

// ---- the survival clocks

TEST_F(Flow, PauseStopsTheSurvivalClocksAndContinueStartsThemAgain) {
    struct Case {
        const char* name;
        const int* button;
        bool two;
    } cases[] = {{"one player", ONE_PLAYER, false}, {"two players", TWO_PLAYERS, true}, {"duel", DUEL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        int pauses = 0, at_pause1 = 0, at_pause2 = 0, game_at_pause = 0;
        int still1 = 0, still2 = 0, game_during = 0, ran1 = -1, ran2 = -1;
        long paused_ms = 0;
        scene last = scene::menu;
        watch = [&](scene s, int) {
            if (s == scene::pause && last != scene::pause) {
                ++pauses;
                if (pauses == 1) {
                    at_pause1 = secs1;
                    at_pause2 = secs2;
                    game_at_pause = secs;
                }
                if (pauses == 2) {  // after three seconds of play since Continue
                    ran1 = secs1 - still1;
                    ran2 = secs2 - still2;
                }
            }
            if (s == scene::pause && pauses == 1) {
                still1 = secs1;
                still2 = secs2;
                game_during = secs - game_at_pause;
                paused_ms = scene_ms;
            }
            last = s;
        };
        plan = {
            {scene::menu, 0, [&] { click(c.button[0], c.button[1]); }},
            {scene::play, 2000, [] { hold(KEY_ENTER); }},
            {scene::pause, 3000, [] { hold(KEY_1); }},
            {scene::play, 3000, [] { hold(KEY_ENTER); }},
            {scene::pause, 0, [] { hold(KEY_2); }},
            {scene::end_page, 0, [] { hold(KEY_ESC); }},
            {scene::menu, 0, [] { click(QUIT[0], QUIT[1]); }},
        };
        run_program();
        ASSERT_EQ(pauses, 2);
        EXPECT_GE(paused_ms, 3000);
        EXPECT_EQ(still1, at_pause1) << "player 1's clock ran on in the pause";
        if (c.two) {
            EXPECT_EQ(still2, at_pause2) << "player 2's clock ran on in the pause";
        }
        EXPECT_GE(game_during, 3) << "the game's own seconds go on";
        EXPECT_GE(ran1, 2) << "player 1's clock did not start again";
        EXPECT_LE(ran1, 4);
        if (c.two) {
            EXPECT_GE(ran2, 2) << "player 2's clock did not start again";
            EXPECT_LE(ran2, 4);
        }
    }
}

// ---- sounds

TEST_F(Flow, MuteStopsTheMenuMusicAndEveryGameOverPageStopsTheGameMusic) {
    std::vector<int> mark;  // how many sounds had been made at each step of the plan
    auto note = [&](std::function<void()> f) {
        return [&mark, this, f] {
            mark.push_back(int(sounds.size()));
            f();
        };
    };
    plan = {
        {scene::menu, 0, note([] { click(MUTE[0], MUTE[1]); })},                      // 0
        {scene::menu, 1000, note([] { click(MUTE[0], MUTE[1]); })},                   // 1: sound on again
        {scene::menu, 1000, note([] { click(ONE_PLAYER[0], ONE_PLAYER[1]); })},       // 2
        {scene::play, 1000, note([] { p1.health = 0; p1.htim = 5; })},                // 3: shot down
        {scene::end_page, 0, note([] { hold(KEY_ESC); })},                            // 4
        {scene::menu, 0, note([] { click(TWO_PLAYERS[0], TWO_PLAYERS[1]); })},       // 5
        {scene::play, 1000, note([] { p1.health = p2.health = 0; p1.htim = p2.htim = 5; })},  // 6
        {scene::end_page, 0, note([] { hold(KEY_ESC); })},                            // 7
        {scene::menu, 0, note([] { click(DUEL[0], DUEL[1]); })},                      // 8
        {scene::play, 1000, note([] { p2.health = 0; p2.htim = 5; })},                // 9
        {scene::end_page, 0, note([] { hold(KEY_ESC); })},                            // 10
        {scene::menu, 0, note([] { click(MUTE[0], MUTE[1]); })},                      // 11: silence
        {scene::menu, 1000, note([] { click(ONE_PLAYER[0], ONE_PLAYER[1]); })},       // 12
        {scene::play, 1000, note([] { p1.health = 0; p1.htim = 5; })},                // 13
        {scene::end_page, 0, note([] { hold(KEY_ESC); })},                            // 14
        {scene::menu, 0, note([] { click(QUIT[0], QUIT[1]); })},                      // 15
    };
    run_program();
    ASSERT_EQ(mark.size(), 16u);
    const sound_call menu_music{false, menback, 255, 128, 1000, 1}, game_music{false, gback, 255, 128, 1000, 1};
    const sound_call stop_menu{true, menback, 0, 0, 0, 0}, stop_game{true, gback, 0, 0, 0, 0};

    EXPECT_NE(find_sound(menu_music, 0, mark[0]), -1) << "the menu music at start";
    EXPECT_NE(find_sound(stop_menu, mark[0], mark[1]), -1) << "Mute stops the menu music";
    EXPECT_EQ(count_plays(menback, mark[0], mark[1]), 0);
    EXPECT_NE(find_sound(menu_music, mark[1], mark[2]), -1) << "unMute plays it again";

    // Each game over page stops the game music and plays the menu music.
    for (int game : {2, 5, 8}) {
        SCOPED_TRACE("game from step " + std::to_string(game));
        const int music = find_sound(game_music, mark[game], mark[game + 1]);
        EXPECT_NE(music, -1) << "the game music while playing";
        const int stopped = find_sound(stop_game, mark[game + 1], mark[game + 2]);
        EXPECT_NE(stopped, -1) << "the game over page stops the game music";
        EXPECT_NE(find_sound(menu_music, stopped + 1, mark[game + 2]), -1) << "and plays the menu music";
        EXPECT_EQ(count_plays(gback, mark[game + 1], mark[game + 2]), 0);
    }

    // Muted: no music in the menu, the game or on its end page.
    EXPECT_NE(find_sound(stop_menu, mark[11], mark[12]), -1);
    EXPECT_EQ(count_plays(menback, mark[11]), 0);
    EXPECT_EQ(count_plays(gback, mark[11]), 0);
}

// ---- the duel's killers

TEST_F(Flow, KillersAndTheirAlarmComeOnlyAfterTheFiftiethSecond) {
    struct Case {
        int secs, mute;
        bool come;
    } cases[] = {{50, 1, false}, {51, 1, true}, {51, -1, true}};
    for (const Case& c : cases) {
        reset();
        mode = 2;
        ovom = true;
        mute = c.mute;
        pvpmode_init();
        secs = c.secs;
        bool play = false;
        pvpmode_step(play);
        const std::string at = "second " + std::to_string(c.secs) + " mute " + std::to_string(c.mute);
        EXPECT_EQ(botc, c.come ? 2 : 0) << at;
        const sound_call alarm{false, screwed, 255, 120, 1000, 1};
        EXPECT_EQ(find_sound(alarm) != -1, c.come) << at << ": the alarm plays whatever the sound setting";
        pvpmode_step(play);
        EXPECT_EQ(count_plays(screwed), c.come ? 1 : 0) << at << ": the alarm loops, started once";
    }
}

// ---- the credits, a page that halts for a fixed time

TEST_F(Flow, CreditsRiseHaltOnTheirLastLineAndGiveBackTheMenu) {
    long credits_ms = 0;
    std::vector<int> long_waits;
    bool last_line_at_halt = false, top_black_at_halt = false;
    int menu_music_stops = -1;
    watch = [&](scene s, int ms) {
        if (s != scene::credits) return;
        credits_ms += ms;
        if (ms > 15) {
            long_waits.push_back(ms);
            last_line_at_halt = bc_test::shows_text("Thanks for Playing!!!", 300, 181, red(), black());
            top_black_at_halt = count_colour(0, 0, 640, 28, 0, 0, 0) == 640 * 28;
        }
    };
    plan = {
        {scene::menu, 0, [] { click(CREDITS[0], CREDITS[1]); }},
        {scene::credits, 0, [] {}},
        {scene::menu, 0, [&] {
             menu_music_stops = int(std::count_if(sounds.begin(), sounds.end(), [](const sound_call& s) {
                 return s.stop && s.s == menback;
             }));
             click(QUIT[0], QUIT[1]);
         }},
    };
    run_program();
    EXPECT_EQ(long_waits, (std::vector<int>{2500}));
    EXPECT_TRUE(last_line_at_halt);
    EXPECT_TRUE(top_black_at_halt);
    EXPECT_EQ(credits_ms, 1200 * 15 + 2500);  // rows 480 to -719, one at a time
    EXPECT_EQ(menu_music_stops, 0) << "the menu music plays on through the credits";
    EXPECT_EQ(seen, (std::vector<scene>{scene::menu, scene::credits, scene::menu}));
}

}  // namespace
