// Corvahl after start-up, headless: the menu, the pages, the games and their
// end screens run on a clock of the test's own. Every wait moves that clock
// on and lets a plan press the mouse and keys like a player; every sound and
// every start and stop of a clock goes through the test.
#include <allegro_headless.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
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

// The program's state as its own start-up leaves it, taken once, before
// any test has run a step: every test begins from it.
struct start_state {
    int drawmen, menu, fps, tsecs, secs, mute, mode, botc, kb, te, cycles, secs1, secs2, exec_loop;
    bool con, ovom;
    playership p1, p2;
    size_t things;  // bots, shots, particles and stars
};
start_state at_start;

start_state take_state() {
    return {drawmen, menu, fps, tsecs, secs, mute, mode, botc, kb, te, cycles, secs1, secs2, exec_loop, con, ovom,
            p1, p2, bots.size() + las.size() + parts.size() + p1_stars.size() + p2_stars.size()};
}

class Flow : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        if (!buffer) {
            // The headless fixture has opened the library and its screen.
            // No files here: every picture stays null.
            bool (*devices)() = open_devices;
            open_devices = [] { return true; };
            const bool started = start_up();
            open_devices = devices;
            ASSERT_TRUE(started);
            at_start = take_state();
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
        const start_state& s = at_start;
        drawmen = s.drawmen;
        menu = s.menu;
        fps = s.fps;
        tsecs = s.tsecs;
        secs = s.secs;
        mute = s.mute;
        mode = s.mode;
        botc = s.botc;
        kb = s.kb;
        te = s.te;
        cycles = s.cycles;
        secs1 = s.secs1;
        secs2 = s.secs2;
        exec_loop = s.exec_loop;
        con = s.con;
        ovom = s.ovom;
        p1 = s.p1;
        p2 = s.p2;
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

    bool plan_played() const { return next_act == plan.size(); }

    // The period a clock runs at, 0 while it is stopped.
    int period_of(void (*tick)()) const {
        for (const fake_clock& c : clocks)
            if (c.tick == tick) return c.period;
        return 0;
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


// ---- families: every member of each of the rules below has a row

// The menu's other buttons and the help page's way back.
const int INSTRUCTIONS[2] = {360, 260}, BACK[2] = {560, 430};

int blue() { return makecol(0, 0, 255); }
int yellow() { return makecol(223, 238, 45); }
int gold() { return makecol(230, 230, 40); }

// A text and where and how a screen shows it (or must not show it).
struct text_at {
    std::string text;
    int x, y, fg, bg;
    bool shown = true;
};

// The texts of `want` that the screen does not show as said, one a line.
std::string texts_amiss(const std::vector<text_at>& want) {
    std::string out;
    for (const text_at& t : want)
        if (bc_test::shows_text(t.text.c_str(), t.x, t.y, t.fg, t.bg) != t.shown)
            out += (t.shown ? "missing \"" : "unwanted \"") + t.text + "\" at " + std::to_string(t.x) + "," +
                   std::to_string(t.y) + "\n";
    return out;
}

// The menu as mendraw leaves it, its sound button saying what a click does.
std::vector<text_at> menu_texts() {
    const int grey100 = makecol(100, 100, 100);
    return {{"1-Player Game", 305, 55, blue(), red()},   {"2-Player Game", 305, 165, red(), green()},
            {"P. vs P.", 485, 165, red(), green()},       {"Instructions", 310, 245, blue(), red()},
            {"Credits", 340, 325, blue(), red()},         {"Quit", 50, 30, black(), makecol(200, 0, 0)},
            {"Mute", 350, 405, red(), grey100, mute == 1}, {"unMute", 340, 405, red(), grey100, mute != 1}};
}

TEST_F(Flow, StartUpLeavesTheMenuDueWithTheSoundOn) {
    // at_start was taken right after the program's own start_up.
    const start_state& s = at_start;
    struct Row {
        const char* what;
        long value, want;
    } rows[] = {
        {"sound on", s.mute, 1},
        {"menu to be drawn", s.drawmen, 1},
        {"menu running", s.menu, 1},
        {"frame rate shown", s.fps, 1},
        {"last rate count", s.tsecs, 1},
        {"game seconds", s.secs, 1},
        {"game goes on", s.con, 1},
        {"no mode yet", s.mode, 0},
        {"not a duel", s.ovom, 0},
        {"bots alive", s.botc, 0},
        {"bots killed", s.kb, 0},
        {"player 1 survived", s.secs1, 0},
        {"player 2 survived", s.secs2, 0},
        {"logic clock", s.exec_loop, 0},
        {"last tick", s.te, 0},
        {"ticks counted", s.cycles, 0},
        {"player 1 never placed", s.p1.x, 0},
        {"nothing in the lists", long(s.things), 0},
        {"back buffer width", buffer ? buffer->w : 0, 640},
        {"back buffer height", buffer ? buffer->h : 0, 480},
        {"credits page width", credscrn ? credscrn->w : 0, 640},
        {"credits page height", credscrn ? credscrn->h : 0, 720},
    };
    for (const Row& r : rows) EXPECT_EQ(r.value, r.want) << r.what;
}

// Each clock, told by the counter it raises: over a stretch of the program,
// the clocks whose counters moved, each at its own pace and each installed
// with its own period.
TEST_F(Flow, EachClockRunsAndStopsWithItsGameItsPauseAndItsPlayer) {
    struct stretch {
        const char* name;
        const char* running;
    };
    struct Row {
        const char* name;
        const int* button;
        std::vector<int> downs;  // the players shot down, in turn
        bool quit_in_pause;
        std::vector<stretch> want;
    };
    const char* all2 = "timer logic p1 p2";
    const Row rows[] = {
        {"one player", ONE_PLAYER, {1}, false,
         {{"play", "timer logic p1"}, {"pause", "timer logic"}, {"continued", "timer logic p1"},
          {"end page", "timer logic"}, {"menu", "timer logic"}}},
        {"two players, player 2 down first", TWO_PLAYERS, {2, 1}, false,
         {{"play", all2}, {"pause", "timer logic"}, {"continued", all2}, {"one down", "timer logic p1"},
          {"end page", "timer logic"}, {"menu", "timer logic"}}},
        {"two players, player 1 down first", TWO_PLAYERS, {1, 2}, false,
         {{"play", all2}, {"one down", "timer logic p2"}, {"end page", "timer logic"}}},
        {"two players, quit in the pause", TWO_PLAYERS, {}, true,
         {{"play", all2}, {"pause", "timer logic"}, {"end page", "timer logic"}, {"menu", "timer logic"}}},
        {"duel won by player 1", DUEL, {2}, false,
         {{"play", all2}, {"pause", "timer logic"}, {"continued", all2}, {"end page", "timer logic p1"},
          {"menu", "timer logic p1"}}},
        {"duel won by player 2", DUEL, {1}, false,
         {{"play", all2}, {"continued", all2}, {"end page", "timer logic p2"}}},
    };
    struct sample {
        long ms;
        int secs, exec, s1, s2;
        int periods[4];
    };
    void (*const ticks[4])() = {inc_timer, inc_exec, inc_ptim1, inc_ptim2};
    // Two seconds tell a clock of one second from one of half a second.
    const int span = 2000;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        reset();
        std::map<std::string, sample> at;
        auto take = [&](const std::string& name) {
            at[name] = {now_ms, secs, exec_loop, secs1, secs2, {}};
            for (int i = 0; i < 4; ++i) at[name].periods[i] = period_of(ticks[i]);
        };
        auto down = [](int p) {
            playership& s = p == 1 ? p1 : p2;
            s.health = 0;
            s.htim = 5;
        };
        plan = {{scene::menu, 0, [&] { click(r.button[0], r.button[1]); }},
                {scene::play, 0, [&] { take("play"); }},
                {scene::play, span, [&] { take("/play"); hold(KEY_ENTER); }},
                {scene::pause, 0, [&] { take("pause"); }},
                {scene::pause, span, [&] { take("/pause"); hold(r.quit_in_pause ? KEY_2 : KEY_1); }}};
        if (!r.quit_in_pause) {
            plan.push_back({scene::play, 0, [&] { take("continued"); }});
            plan.push_back({scene::play, span, [&] { take("/continued"); down(r.downs[0]); }});
        }
        if (r.downs.size() > 1) {
            plan.push_back({scene::play, 100, [&] { take("one down"); }});
            plan.push_back({scene::play, span, [&] { take("/one down"); down(r.downs[1]); }});
        }
        plan.push_back({scene::end_page, 0, [&] { take("end page"); }});
        plan.push_back({scene::end_page, span, [&] { take("/end page"); hold(KEY_ESC); }});
        plan.push_back({scene::menu, 0, [&] { take("menu"); }});
        plan.push_back({scene::menu, span, [&] { take("/menu"); click(QUIT[0], QUIT[1]); }});
        run_program();
        for (const stretch& w : r.want) {
            ASSERT_TRUE(at.count(w.name) && at.count(std::string("/") + w.name)) << w.name;
            const sample &a = at[w.name], &b = at[std::string("/") + w.name];
            const long len = b.ms - a.ms;
            struct {
                const char* name;
                int moved, period;
            } clocks[] = {{"timer", b.secs - a.secs, 1000},
                          {"logic", b.exec - a.exec, 29},
                          {"p1", b.s1 - a.s1, 1000},
                          {"p2", b.s2 - a.s2, 1000}};
            std::string running;
            for (int i = 0; i < 4; ++i) {
                const auto& c = clocks[i];
                if (c.moved == 0) continue;
                running += std::string(running.empty() ? "" : " ") + c.name;
                if (c.moved < len / c.period || c.moved > len / c.period + 1)
                    running += "(" + std::to_string(c.moved) + " in " + std::to_string(len) + " ms)";
                if (a.periods[i] != c.period) running += "(every " + std::to_string(a.periods[i]) + " ms)";
            }
            EXPECT_EQ(running, w.running) << "in the " << w.name;
        }
    }
}

// Every sound and music cue: where it starts (once, at its volume and pan,
// looping or not), where it stops, and what the sound setting does to it.
TEST_F(Flow, EachSoundStartsAndStopsWhereItsCueSays) {
    std::map<std::string, int> mark;
    auto at = [&](const char* name, std::function<void()> f) {
        return [&mark, this, name, f] {
            mark[name] = int(sounds.size());
            f();
        };
    };
    auto off = [](std::initializer_list<int> ks) {
        for (int k : ks) key[k] = 0;
    };
    // One program run: the three modes, each cue set off in a stretch of
    // its own. The muted run clicks Mute first.
    auto script = [&](bool muted) {
        plan.clear();
        if (muted) plan.push_back({scene::menu, 0, [] { click(MUTE[0], MUTE[1]); }});
        std::vector<act> rest = {
            {scene::menu, muted ? 1000 : 0, at("menu", [] { click(ONE_PLAYER[0], ONE_PLAYER[1]); })},
            {scene::play, 300, at("1p play", [] { hold(KEY_B); hold(KEY_N); })},
            {scene::play, 100, at("p1 keys", [&] {
                 off({KEY_B, KEY_N});
                 las.push_back(laser(p1.x, p1.y + 10, 16));  // a shot about to reach player 1
             })},
            {scene::play, 100, at("p1 hit", [] {
                 bots.push_back(botship(p1.x, p1.y + 40, 2));  // a bot touching player 1
                 botship& b = bots.back();
                 b.type = 2;
                 b.rad = 17;
                 b.health = 20;
                 b.tim = 1000;
             })},
            {scene::play, 100, at("bump", [] { bots[0].health = 0; })},
            {scene::play, 100, at("explosion", [] {
                 bots.push_back(botship(p1.x, p1.y - 150, 5));  // a big bot above, facing player 1
                 botship& b = bots.back();
                 b.type = 5;
                 b.rad = 55;
                 b.health = 100;
                 b.dir = 16;
                 b.tim = 1;
             })},
            {scene::play, 100, at("bot fire", [] { hold(KEY_ENTER); })},
            {scene::pause, 0, at("1p pause", [] { hold(KEY_1); })},
            {scene::play, 100, at("1p dead", [] {
                 p1.health = 0;
                 p1.htim = 5;
             })},
            {scene::end_page, 0, at("1p end", [] { hold(KEY_ESC); })},
            {scene::menu, 0, at("menu 2", [] { click(TWO_PLAYERS[0], TWO_PLAYERS[1]); })},
            {scene::play, 300, at("coop play", [] { hold(KEY_SLASH); hold(KEY_RSHIFT); })},
            {scene::play, 100, at("p2 keys", [&] {
                 off({KEY_SLASH, KEY_RSHIFT});
                 p2.x = p1.x + 40;  // the players touch
                 p2.y = p1.y;
             })},
            {scene::play, 100, at("players bump", [] { hold(KEY_ENTER); })},
            {scene::pause, 0, at("coop pause", [] { hold(KEY_1); })},
            {scene::play, 0, at("coop continued", [] {
                 p2.health = 0;
                 p2.htim = 5;
             })},
            {scene::play, 100, at("p2 down", [] {
                 p1.health = 0;
                 p1.htim = 5;
             })},
            {scene::end_page, 0, at("coop end", [] { hold(KEY_ESC); })},
            {scene::menu, 0, at("menu 3", [] { click(DUEL[0], DUEL[1]); })},
            {scene::play, 300, at("duel play", [] { secs = 51; })},
            {scene::play, 200, at("alarm", [] {
                 p2.health = 0;
                 p2.htim = 5;
             })},
            {scene::end_page, 0, at("duel end", [] { hold(KEY_ESC); })},
            {scene::menu, 0, at("menu 4", [] { click(QUIT[0], QUIT[1]); })},
        };
        plan.insert(plan.end(), rest.begin(), rest.end());
    };
    enum { PLAY, STOP };
    struct Row {
        const char* cue;
        SAMPLE** s;
        int kind, vol, pan, loop;
        const char *from, *to;
        int on, muted;  // how many in the stretch, with the sound on and off
    };
    const Row rows[] = {
        {"menu music at start-up", &menback, PLAY, 255, 128, 1, "", "menu", 1, 1},
        {"Mute stops the menu music", &menback, STOP, 0, 0, 0, "", "menu", 0, 1},
        {"a game's start stops the menu music", &menback, STOP, 0, 0, 0, "menu", "1p play", 1, 1},
        {"no menu music in a game", &menback, PLAY, 255, 128, 1, "menu", "1p dead", 0, 0},
        {"game music with a game", &gback, PLAY, 255, 128, 1, "menu", "1p play", 1, 0},
        {"game music only at a game's start", &gback, PLAY, 255, 128, 1, "1p play", "menu 2", 0, 0},
        {"player 1's shot", &lassfx, PLAY, 255, 128, 0, "1p play", "p1 keys", 1, 0},
        {"player 1's turbo", &turbofx, PLAY, 255, 128, 0, "1p play", "p1 keys", 1, 0},
        {"a shot hits a ship", &lashit, PLAY, 190, 128, 0, "p1 keys", "p1 hit", 1, 0},
        {"a ship bounces off", &col, PLAY, 140, 128, 0, "p1 hit", "bump", 1, 0},
        {"a bot explodes", &expd, PLAY, 125, 128, 0, "bump", "explosion", 1, 0},
        {"a bot's shot", &lassfx, PLAY, 225, 128, 0, "explosion", "bot fire", 1, 0},
        {"the one-player pause", &corvahl::pause, PLAY, 255, 128, 0, "bot fire", "1p pause", 1, 0},
        {"one-player end page stops the game music", &gback, STOP, 0, 0, 0, "1p dead", "1p end", 1, 1},
        {"one-player end page: menu music, once", &menback, PLAY, 255, 128, 1, "1p dead", "menu 2", 1, 0},
        {"the menu stops the game music", &gback, STOP, 0, 0, 0, "1p end", "menu 2", 1, 1},
        {"the menu stops the shots", &lassfx, STOP, 0, 0, 0, "1p end", "menu 2", 1, 1},
        {"the menu stops the turbo", &turbofx, STOP, 0, 0, 0, "1p end", "menu 2", 1, 1},
        {"the menu stops the explosions", &expd, STOP, 0, 0, 0, "1p end", "menu 2", 1, 1},
        {"the menu stops the alarm", &screwed, STOP, 0, 0, 0, "1p end", "menu 2", 1, 1},
        {"player 2's shot", &lassfx, PLAY, 225, 128, 0, "coop play", "p2 keys", 1, 0},
        {"player 2's turbo", &turbofx, PLAY, 225, 128, 0, "coop play", "p2 keys", 1, 0},
        {"the players touch", &col, PLAY, 215, 128, 0, "p2 keys", "players bump", 1, 0},
        {"the two-player pause", &corvahl::pause, PLAY, 255, 128, 0, "players bump", "coop pause", 1, 0},
        {"player 2's wreck explodes once", &expd, PLAY, 125, 128, 0, "coop continued", "p2 down", 1, 0},
        {"player 1's wreck explodes once", &expd, PLAY, 125, 128, 0, "p2 down", "coop end", 1, 0},
        {"two-player end page stops the game music", &gback, STOP, 0, 0, 0, "p2 down", "coop end", 1, 1},
        {"two-player end page: menu music, once", &menback, PLAY, 255, 128, 1, "p2 down", "menu 3", 1, 0},
        {"the alarm after 50 s, once, muted too", &screwed, PLAY, 255, 120, 1, "duel play", "duel end", 1, 1},
        {"no alarm before", &screwed, PLAY, 255, 120, 1, "", "duel play", 0, 0},
        {"duel end page stops the game music", &gback, STOP, 0, 0, 0, "alarm", "duel end", 1, 1},
        {"duel end page: menu music, once", &menback, PLAY, 255, 128, 1, "alarm", "menu 4", 1, 0},
        {"the menu after a duel stops the alarm", &screwed, STOP, 0, 0, 0, "duel end", "menu 4", 1, 1},
    };
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "sound on");
        reset();
        mark.clear();
        script(muted);
        run_program();
        mark[""] = 0;
        for (const Row& r : rows) {
            ASSERT_TRUE(mark.count(r.from) && mark.count(r.to)) << r.cue;
            int n = 0;
            for (int i = mark[r.from]; i < mark[r.to]; ++i) {
                const sound_call& c = sounds[size_t(i)];
                n += c.s == *r.s && c.stop == (r.kind == STOP) &&
                     (c.stop || (c.vol == r.vol && c.pan == r.pan && c.freq == 1000 && c.loop == r.loop));
            }
            EXPECT_EQ(n, muted ? r.muted : r.on) << r.cue;
        }
    }
}

TEST_F(Flow, EachPlayersKeysWorkItsOwnShipOnly) {
    enum effect { CCW, CW, THRUST, TURBO, FIRE };
    struct Row {
        int player, key;
        effect does;
        int volume;  // of its sound, if any
    } rows[] = {
        {1, KEY_X, CCW, 0},      {1, KEY_C, CW, 0},         {1, KEY_SPACE, THRUST, 0},
        {1, KEY_N, TURBO, 255},  {1, KEY_B, FIRE, 255},     {2, KEY_LEFT, CCW, 0},
        {2, KEY_RIGHT, CW, 0},   {2, KEY_RCONTROL, THRUST, 0}, {2, KEY_RSHIFT, TURBO, 225},
        {2, KEY_SLASH, FIRE, 225},
    };
    const char* names[] = {"turn counter-clockwise", "turn clockwise", "thrust", "turbo", "fire"};
    for (const Row& r : rows) {
        reset();
        mode = 2;
        p1.playership_init(1);
        p2.playership_init(2);
        p1.htim = p2.htim = p1.shooting = p2.shooting = 0;
        const playership before1 = p1, before2 = p2;
        press(r.key);
        get_p1_input();
        get_p2_input();
        release_all();
        const playership& was = r.player == 1 ? before1 : before2;
        const playership& is = r.player == 1 ? p1 : p2;
        const playership& other = r.player == 1 ? p2 : p1;
        const playership& other_was = r.player == 1 ? before2 : before1;
        std::string what = "player " + std::to_string(r.player) + ": " + names[r.does];
        thing ahead = was;
        ahead.change_xy(was.dir, 1);
        EXPECT_EQ(is.dir, was.dir + (r.does == CW) - (r.does == CCW)) << what;
        EXPECT_EQ(std::make_pair(is.x, is.y), r.does == THRUST ? std::make_pair(ahead.x, ahead.y)
                                                                 : std::make_pair(was.x, was.y)) << what;
        EXPECT_EQ(is.speed, r.does == TURBO ? 2 : 1) << what;
        EXPECT_EQ(las.size(), r.does == FIRE ? 1u : 0u) << what;
        if (!las.empty()) {
            EXPECT_EQ(las[0].dir, was.dir) << what << ": the shot leaves along the shooter's heading";
            EXPECT_EQ(las[0].tx, was.x) << what;
        }
        EXPECT_EQ(std::make_tuple(other.x, other.y, other.dir, other.speed),
                  std::make_tuple(other_was.x, other_was.y, other_was.dir, other_was.speed))
            << what << ": the other ship moved";
        std::vector<std::string> heard;
        for (const sound_call& c : sounds)
            heard.push_back(std::string(c.s == turbofx ? "turbo" : c.s == lassfx ? "shot" : "other") + " " +
                            std::to_string(c.vol));
        std::vector<std::string> want;
        if (r.volume) want.push_back(std::string(r.does == TURBO ? "turbo " : "shot ") + std::to_string(r.volume));
        EXPECT_EQ(heard, want) << what;
    }
}

// Every number of the heads-up displays and of the end pages, each value
// set apart from every other (none the start of another), read where it is
// printed; and each player's health bar at its own length.
TEST_F(Flow, EveryNumberShownIsItsOwnValue) {
    auto set_apart = [] {
        secs = 12;  // the game's own clock: shown nowhere
        secs1 = 23;
        secs2 = 34;
        botc = 45;
        kb = 56;
        fps = 67;
        p1.score = 7100;
        p2.score = 8200;
        p1.x = -91;
        p1.y = -82;
        p2.x = -73;
        p2.y = -64;
        p1.health = 37;
        p2.health = 23;
        press(KEY_ESC);  // the end pages return at once
    };
    struct bar {
        const char* whose;
        int x0, y, length;
    };
    struct Screen {
        const char* name;
        int mode;
        bool ovom;
        void (*draw)();
        std::vector<text_at> numbers;
        std::vector<bar> bars;
    };
    const int R = red(), Y = yellow(), G = green(), O = gold(), K = 0;
    const Screen screens[] = {
        {"one-player display", 1, false, draw_1p_screen,
         {{"23", 610, 10, Y, K}, {"45", 170, 460, R, K}, {"56", 465, 460, G, K}, {"67", 95, 27, Y, K},
          {"7100", 150, 27, O, K}, {"-91", 10, 25, Y, K}, {"-82", 42, 25, Y, K}},
         {{"player 1", 270, 37, 3 * 37 + 1}}},
        {"two-player display", 2, false, draw_2p_screen,
         {{"23", 610, 10, Y, K}, {"7100", 150, 27, O, K}, {"-91", 10, 25, Y, K}, {"-82", 42, 25, Y, K},
          {"34", 93, 262, Y, K}, {"8200", 150, 282, O, K}, {"-73", 10, 464, Y, K}, {"-64", 42, 464, Y, K},
          {"45", 570, 202, R, K}, {"56", 545, 282, G, K}, {"67", 17, 201, Y, K}},
         {{"player 1", 270, 37, 3 * 37 + 1}, {"player 2", 270, 287, 3 * 23 + 1}}},
        {"duel display", 2, true, draw_pvp_screen,
         {{"23", 610, 10, Y, K}, {"-91", 10, 25, Y, K}, {"-82", 42, 25, Y, K}, {"34", 93, 262, Y, K},
          {"-73", 10, 464, Y, K}, {"-64", 42, 464, Y, K}, {"67", 17, 201, Y, K}},
         {{"player 1", 140, 37, 3 * 37 + 1}, {"player 2", 140, 287, 3 * 23 + 1}}},
        {"one-player end page", 1, false, opmode_after_game,
         {{"7100", 370, 250, R, K}, {"56", 416, 280, R, K}, {"23", 432, 320, R, K}}, {}},
        {"two-player end page", 2, false, tpmode_after_game,
         {{"7100", 270, 250, R, K}, {"56", 316, 280, R, K}, {"23", 332, 320, R, K},
          {"8200", 470, 250, R, K}, {"56", 516, 280, R, K}, {"34", 532, 320, R, K}}, {}},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        reset();
        mode = s.mode;
        ovom = s.ovom;
        set_apart();
        s.draw();
        EXPECT_EQ(texts_amiss(s.numbers), "");
        for (const bar& b : s.bars) {
            int length = 0;
            while (b.x0 + length < 640 && pixel_is(b.x0 + length, b.y, 0, 255, 0)) ++length;
            EXPECT_EQ(length, b.length) << b.whose << "'s health bar";
        }
    }
}

// The words each screen shows for its situation: which mode, which player,
// who won, whether the sound is on.
TEST_F(Flow, EachScreenSaysWhatItsSituationIs) {
    const int R = red(), K = black(), G60 = grey();
    auto shot_down = [](int p) { (p == 1 ? p1 : p2).health = 0; };
    struct Situation {
        const char* name;
        std::function<void()> draw;
        std::vector<text_at> texts;
    };
    const std::vector<text_at> no_winner = {{"Player 1 WINS!!", 280, 150, blue(), G60, false},
                                            {"Player 2 WINS!!", 280, 150, green(), G60, false}};
    const Situation situations[] = {
        {"the menu, sound on", [] { mute = 1; mendraw(); }, menu_texts()},
        {"the menu, sound off", [] { mute = -1; mendraw(); },
         {{"unMute", 340, 405, R, makecol(100, 100, 100)}, {"Mute", 350, 405, R, makecol(100, 100, 100), false}}},
        {"one-player pause", [] { press(KEY_1); opmode_pause(); },
         {{"PAUSED:", 280, 110, R, G60}, {"1.Continue", 250, 140, R, G60}, {"2.Quit", 250, 160, R, G60}}},
        {"two-player pause", [] { press(KEY_1); tpmode_pause(); },
         {{"PAUSED:", 310, 200, R, G60}, {"1.Continue", 310, 220, R, G60}, {"2.Quit", 310, 240, R, G60}}},
        {"one-player end page", [] { press(KEY_ESC); opmode_after_game(); },
         {{"GAME OVER", 320, 200, R, G60}, {"Score:", 320, 250, R, G60}, {"Bots killed:", 320, 280, R, G60},
          {"Time survived:", 320, 320, R, G60}, {"Press ESC to go back to the menu", 100, 400, R, G60}}},
        {"two-player end page", [] { press(KEY_ESC); tpmode_after_game(); },
         {{"GAME OVER", 320, 100, R, G60}, {"PLAYER 1", 220, 230, R, G60}, {"PLAYER 2", 420, 230, R, G60},
          {"Time survived:", 220, 320, R, G60}, {"Time survived:", 420, 320, R, G60},
          {"Press ESC to go back to the menu", 100, 400, R, G60}}},
        {"duel won by player 1", [] { press(KEY_ESC); pvp_after_game(1); },
         {{"Player 1 WINS!!", 280, 150, blue(), G60}, {"Press ESC to go back to the menu", 100, 300, R, G60}}},
        {"duel won by player 2", [] { press(KEY_ESC); pvp_after_game(2); },
         {{"Player 2 WINS!!", 280, 150, green(), G60}, {"Press ESC to go back to the menu", 100, 300, R, G60}}},
        {"duel left in the pause", [] { press(KEY_ESC); pvp_after_game(0); }, no_winner},
        {"two players, player 1 down", [&] { mode = 2; shot_down(1); draw_2p_screen(); },
         {{"DEAD", 320, 120, R, K}, {"DEAD", 320, 360, R, K, false}}},
        {"two players, player 2 down", [&] { mode = 2; shot_down(2); draw_2p_screen(); },
         {{"DEAD", 320, 120, R, K, false}, {"DEAD", 320, 360, R, K}}},
        {"duel, player 2 down", [&] { mode = 2; ovom = true; shot_down(2); draw_pvp_screen(); },
         {{"DEAD", 320, 120, R, K, false}, {"DEAD", 320, 360, R, K}}},
        {"one-player display", [] { mode = 1; draw_1p_screen(); },
         {{"Health", 345, 10, R, K}, {"Time alive:", 520, 10, R, K}, {"Bots Alive:", 150, 440, R, K},
          {"Bots killed:", 450, 440, green(), K}, {"FPS:", 90, 10, R, K}, {"Score:", 140, 10, gold(), K},
          {"Position", 10, 10, R, K}}},
        {"two-player display", [] { mode = 2; draw_2p_screen(); },
         {{"Health", 300, 10, R, K}, {"Health", 300, 260, R, K}, {"Time alive:", 3, 262, R, K},
          {"Score:", 140, 265, gold(), K}, {"Position", 10, 449, R, K}, {"Bots Alive:", 550, 182, R, K},
          {"Bots killed:", 530, 262, green(), K}, {"FPS:", 5, 181, R, K}}},
        {"duel display", [] { mode = 2; ovom = true; draw_pvp_screen(); },
         {{"Health", 270, 10, R, K}, {"Health", 270, 260, R, K}, {"Time alive:", 3, 262, R, K},
          {"Score:", 140, 10, gold(), K, false}, {"Score:", 140, 265, gold(), K, false},
          {"Bots Alive:", 550, 182, R, K, false}, {"FPS:", 5, 181, R, K}}},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        reset();
        p1.health = p2.health = 40;
        clear_to_color(screen, black());
        s.draw();
        EXPECT_EQ(texts_amiss(s.texts), "");
    }
}

// A ship or bot shot down explodes once: one sound, 33 fragments from its
// wreck, whatever the mode; a player's own ship only where the game goes
// on without it (in the one-player mode its loss ends the game instead).
TEST_F(Flow, EachWreckExplodesOnceInEachMode) {
    struct Row {
        const char* name;
        int mode;
        bool ovom;
        int victim;  // 0 a bot, else the player
        int explosions;
    } rows[] = {
        {"one player: a bot", 1, false, 0, 1},   {"one player: player 1", 1, false, 1, 0},
        {"two players: a bot", 2, false, 0, 1},  {"two players: player 1", 2, false, 1, 1},
        {"two players: player 2", 2, false, 2, 1}, {"duel: a killer", 2, true, 0, 1},
        {"duel: player 1", 2, true, 1, 1},        {"duel: player 2", 2, true, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        reset();
        mode = r.mode;
        ovom = r.ovom;
        bool alarm_on = true;
        auto tick = [&] {
            if (r.mode == 1) opmode_step();
            else if (!r.ovom) tpmode_step();
            else pvpmode_step(alarm_on);
        };
        if (r.mode == 1) opmode_init();
        else if (!r.ovom) tpmode_init();
        else pvpmode_init();
        if (r.ovom && r.victim == 0) {
            spawn_killers();
            bots.pop_back();  // one killer is enough, and none to bump into player 2
            botc = 1;
        }
        ship& v = r.victim == 0 ? static_cast<ship&>(bots[0]) : r.victim == 1 ? static_cast<ship&>(p1) : p2;
        v.health = 0;
        v.htim = 5;
        const int x = v.x, y = v.y, rad = v.rad;
        int fragments = 0;
        for (int t = 0; t < 6; ++t) {
            tick();
            for (const particle& q : parts)  // new ones have made their first step only
                fragments += q.tx == x && q.ty == y && q.dist == rad && distance(q.x, q.y, x, y) <= 9;
        }
        int bangs = 0, other = 0;
        for (const sound_call& c : sounds)
            if (c.s == expd && !c.stop) (c.vol == 125 && c.loop == 0 ? bangs : other) += 1;
        EXPECT_EQ(bangs, r.explosions);
        EXPECT_EQ(other, 0);
        EXPECT_EQ(fragments, 33 * r.explosions);
    }
}

// Each player's stars show in that player's own view only, right way round.
TEST_F(Flow, EachPlayersStarsShowInItsOwnHalf) {
    struct Row {
        const char* name;
        int mode;
        bool ovom;
        int player, dx, dy;  // the star, from its player
        int sx, sy;          // where it shows; sy -1: nowhere
    } rows[] = {
        {"one player: player 1's star", 1, false, 1, 37, -21, 357, 219},
        {"one player: player 2's star is not drawn", 1, false, 2, 37, -21, 0, -1},
        {"two players: player 1's star, top half", 2, false, 1, 37, -21, 357, 99},
        {"two players: player 2's star, bottom half", 2, false, 2, 37, -21, 357, 339},
        {"two players: player 2's star, down and left", 2, false, 2, -53, 67, 267, 427},
        {"two players: player 1's star below its half", 2, false, 1, 37, 125, 0, -1},
        {"two players: player 2's star above its half", 2, false, 2, 37, -125, 0, -1},
        {"duel: player 1's star", 2, true, 1, -53, 67, 267, 187},
        {"duel: player 2's star", 2, true, 2, 37, -21, 357, 339},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        reset();
        mode = r.mode;
        ovom = r.ovom;
        p1.x = 1000;
        p1.y = 1000;
        p2.x = -3000;
        p2.y = 500;
        p1.health = p2.health = 40;
        const playership& p = r.player == 1 ? p1 : p2;
        (r.player == 1 ? p1_stars : p2_stars).push_back(star(p.x + r.dx, p.y + r.dy));
        if (r.mode == 1) {
            opmode_cam();
            draw_1p_screen();
        } else {
            tpmode_cam1();
            tpmode_cam2();
            r.ovom ? draw_pvp_screen() : draw_2p_screen();
        }
        const int white = count_colour(0, 0, 640, 480, 255, 255, 255);
        if (r.sy < 0) {
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_EQ(white, 1);
            EXPECT_TRUE(pixel_is(r.sx, r.sy, 255, 255, 255)) << "not at " << r.sx << "," << r.sy;
        }
    }
}

// Every page that gives the menu back draws it again, all of it, its sound
// button saying what a click would do.
TEST_F(Flow, EveryPageThatReturnsToTheMenuRedrawsIt) {
    auto down = [](int p) {
        playership& s = p == 1 ? p1 : p2;
        s.health = 0;
        s.htim = 5;
    };
    struct Row {
        const char* page;
        std::vector<act> there_and_back;
    };
    const Row rows[] = {
        {"help", {{scene::menu, 0, [] { click(INSTRUCTIONS[0], INSTRUCTIONS[1]); }},
                  {scene::help, 0, [] { click(BACK[0], BACK[1]); }}}},
        {"credits", {{scene::menu, 0, [] { click(CREDITS[0], CREDITS[1]); }}, {scene::credits, 0, [] {}}}},
        {"Mute", {{scene::menu, 0, [] { click(MUTE[0], MUTE[1]); }}}},
        {"unMute", {{scene::menu, 1000, [] { click(MUTE[0], MUTE[1]); }}}},
        {"one-player end page", {{scene::menu, 0, [] { click(ONE_PLAYER[0], ONE_PLAYER[1]); }},
                                 {scene::play, 100, [&] { down(1); }},
                                 {scene::end_page, 0, [] { hold(KEY_ESC); }}}},
        {"two-player end page", {{scene::menu, 0, [] { click(TWO_PLAYERS[0], TWO_PLAYERS[1]); }},
                                 {scene::play, 100, [&] { down(1); down(2); }},
                                 {scene::end_page, 0, [] { hold(KEY_ESC); }}}},
        {"duel end page", {{scene::menu, 0, [] { click(DUEL[0], DUEL[1]); }},
                           {scene::play, 100, [&] { down(2); }},
                           {scene::end_page, 0, [] { hold(KEY_ESC); }}}},
    };
    std::vector<std::string> amiss;
    for (const Row& r : rows) {
        plan.insert(plan.end(), r.there_and_back.begin(), r.there_and_back.end());
        // At the menu's first wait after the page: its redraw's, if it made one.
        plan.push_back(
            {scene::menu, 0, [&] { amiss.push_back(std::string(r.page) + ": " + texts_amiss(menu_texts())); }});
    }
    plan.push_back({scene::menu, 0, [] { click(QUIT[0], QUIT[1]); }});
    run_program();
    ASSERT_EQ(amiss.size(), std::size(rows));
    for (size_t i = 0; i < amiss.size(); ++i) EXPECT_EQ(amiss[i], std::string(rows[i].page) + ": ");
}

// ---- the menu and the mouse's buttons

// The menu's boxes in the order it looks at them, and what a click on each
// does in that look.
struct menu_box {
    const char* name;
    int l, t, r, b;
    const char* does;
};
const menu_box kMenuBoxes[] = {
    {"1-Player Game", 300, 40, 420, 100, "one player"},
    {"2-Player Game", 300, 150, 420, 210, "two players"},
    {"P. vs P.", 450, 150, 570, 210, "duel"},
    {"Instructions", 300, 230, 420, 290, "help, redrawn"},
    {"Credits", 300, 310, 420, 370, "credits, redrawn"},
    {"Mute", 300, 390, 420, 450, "sound off, redrawn"},
    {"Quit", 10, 10, 130, 70, "quit"},
};

// The game or the end that a choice of the menu leaves for, "" for none.
std::string choice_of(int m) {
    return m == 7 ? "one player" : m == 6 ? "two players" : m == 9 ? "duel" : m == 0 ? "quit" : "";
}

bool all_black() {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (getpixel(screen, x, y) != makecol(0, 0, 0)) return false;
    return true;
}

namespace one_look {
bool help = false, credits = false, cleared = false;
// The pages a look opens wait here: the help page is left by its Back
// button, the credits run to their end.
void wait(int ms) {
    if (ms == 10 && bc_test::shows_text("Back", 550, 430, makecol(0, 0, 255), makecol(255, 0, 0))) {
        help = true;
        mouse_x = BACK[0];
        mouse_y = BACK[1];
        mouse_b = 1;
    }
    if (ms == 15 && !credits) {
        credits = true;
        cleared = all_black();  // the page's first row is still below the screen
    }
}
}  // namespace one_look

// One look of the menu with the pointer inside each box (its middle and
// the pixel just inside each edge) or on each edge, and each set of
// buttons down: a box answers only from inside, and only while the left
// button is down, whatever else is held with it.
TEST_F(Flow, EveryMenuBoxAnswersTheLeftButtonFromInsideItsEdges) {
    struct Buttons {
        const char* name;
        int bits;
    } buttons[] = {{"left", 1},           {"right", 2},           {"middle", 4},
                   {"left and right", 3}, {"left and middle", 5}, {"all three", 7}};
    for (const menu_box& k : kMenuBoxes) {
        const int mx = (k.l + k.r) / 2, my = (k.t + k.b) / 2;
        struct Spot {
            const char* name;
            int x, y;
            bool inside;
        } spots[] = {{"middle", mx, my, true},          {"inside the left edge", k.l + 1, my, true},
                     {"inside the right edge", k.r - 1, my, true}, {"inside the top edge", mx, k.t + 1, true},
                     {"inside the bottom edge", mx, k.b - 1, true}, {"on the left edge", k.l, my, false},
                     {"on the right edge", k.r, my, false},      {"on the top edge", mx, k.t, false},
                     {"on the bottom edge", mx, k.b, false}};
        for (const Spot& at : spots)
            for (const Buttons& with : buttons) {
                SCOPED_TRACE(std::string(k.name) + ", " + at.name + ", " + with.name + " button");
                reset();
                wait_ms = one_look::wait;
                one_look::help = one_look::credits = one_look::cleared = false;
                menu = 1;
                mute = 1;
                drawmen = 0;
                clear_to_color(screen, makecol(100, 100, 100));
                mouse_x = at.x;
                mouse_y = at.y;
                mouse_b = with.bits;
                main_menu();
                std::vector<std::string> did;
                if (menu != 1) did.push_back(choice_of(menu));
                if (one_look::help) did.push_back("help");
                if (one_look::credits) did.push_back(one_look::cleared ? "credits" : "credits on an uncleared screen");
                if (mute != 1)
                    did.push_back(find_sound({true, menback, 0, 0, 0, 0}) != -1 ? "sound off" : "sound off, music on");
                if (count_plays(menback) > 0) did.push_back("music played");
                if (drawmen == 1) did.push_back("redrawn");
                std::string seen_did;
                for (const std::string& d : did) seen_did += (seen_did.empty() ? "" : ", ") + d;
                EXPECT_EQ(seen_did, at.inside && (with.bits & 1) ? k.does : "");
            }
    }
}

// Thrown when a run has shown what it was run for.
struct seen_enough {};

// The menu coming back with the left button still down, by each way back:
// from each game's end page (the game over or left by the pause's Quit),
// after the help page, after the credits (the pointer moved meanwhile) and
// after Mute's own redraw. From what the menu does next: "menu" for a
// redraw (and its half-second wait), a game or "quit" for a choice, "help"
// and "credits" for a page, "sound off" and "sound on" for the sound
// button. The menu looks before it draws, and one look tests every box
// afresh, so a box under the pointer acts at once, unless the menu tested
// it before the page now ending and so must draw first.
TEST_F(Flow, MenuComingBackWithTheLeftButtonDownActsByItsOrder) {
    auto down = [](int p) {
        playership& s = p == 1 ? p1 : p2;
        s.health = 0;
        s.htim = 5;
    };
    bool armed = false;
    const int* held = nullptr;
    // The press, already down as the way back is taken.
    auto press_on = [&](const int* at) {
        mouse_x = at[0];
        mouse_y = at[1];
        mouse_b = 1;
        armed = true;
    };
    auto by_esc = [&] {
        hold(KEY_ESC);
        press_on(held);
    };
    struct Way {
        const char* name;
        std::vector<act> there;  // the last act takes the way back
        bool from_a_page;        // else from the credits, whose look goes on
    };
    const std::vector<Way> ways = {
        {"one-player game over",
         {{scene::menu, 0, [] { click(ONE_PLAYER[0], ONE_PLAYER[1]); }}, {scene::play, 100, [&] { down(1); }},
          {scene::end_page, 0, by_esc}}, true},
        {"one-player pause, 2.Quit",
         {{scene::menu, 0, [] { click(ONE_PLAYER[0], ONE_PLAYER[1]); }}, {scene::play, 100, [] { hold(KEY_ENTER); }},
          {scene::pause, 0, [] { hold(KEY_2); }}, {scene::end_page, 0, by_esc}}, true},
        {"two-player game over",
         {{scene::menu, 0, [] { click(TWO_PLAYERS[0], TWO_PLAYERS[1]); }},
          {scene::play, 100, [&] { down(1); down(2); }}, {scene::end_page, 0, by_esc}}, true},
        {"two-player pause, 2.Quit",
         {{scene::menu, 0, [] { click(TWO_PLAYERS[0], TWO_PLAYERS[1]); }},
          {scene::play, 100, [] { hold(KEY_ENTER); }}, {scene::pause, 0, [] { hold(KEY_2); }},
          {scene::end_page, 0, by_esc}}, true},
        {"duel won",
         {{scene::menu, 0, [] { click(DUEL[0], DUEL[1]); }}, {scene::play, 100, [&] { down(2); }},
          {scene::end_page, 0, by_esc}}, true},
        {"duel, pause, 2.Quit",
         {{scene::menu, 0, [] { click(DUEL[0], DUEL[1]); }}, {scene::play, 100, [] { hold(KEY_ENTER); }},
          {scene::pause, 0, [] { hold(KEY_2); }}, {scene::end_page, 0, by_esc}}, true},
        {"the credits' end",
         {{scene::menu, 0, [] { click(CREDITS[0], CREDITS[1]); }}, {scene::credits, 0, [&] { press_on(held); }}},
         false},
    };
    using seq = std::vector<std::string>;
    const int NONE[2] = {200, 200};  // in no box
    struct Held {
        const char* name;
        const int* at;
        seq from_a_page, from_the_credits;
    };
    const seq mute_twice = {"sound off", "menu", "sound on", "menu"};
    const Held helds[] = {
        {"1-Player Game", ONE_PLAYER, {"one player"}, {"menu", "one player"}},
        {"2-Player Game", TWO_PLAYERS, {"two players"}, {"menu", "two players"}},
        {"P. vs P.", DUEL, {"duel"}, {"menu", "duel"}},
        {"Instructions", INSTRUCTIONS, {"help"}, {"menu", "help"}},
        {"Credits", CREDITS, {"credits"}, {"menu", "credits"}},
        {"Mute", MUTE, mute_twice, mute_twice},
        {"Quit", QUIT, {"quit"}, {"quit"}},
        {"no box", NONE, {"menu"}, {"menu"}},
    };
    struct Row {
        std::string name;
        std::vector<act> there;
        const int* held;
        seq want;
    };
    std::vector<Row> rows;
    for (const Way& w : ways)
        for (const Held& h : helds)
            rows.push_back({std::string(w.name) + ", " + h.name + " held", w.there, h.at,
                            w.from_a_page ? h.from_a_page : h.from_the_credits});
    // The help page is left only from its Back button, and Mute is pressed
    // where it stands.
    rows.push_back({"the help page's Back held",
                    {{scene::menu, 0, [] { click(INSTRUCTIONS[0], INSTRUCTIONS[1]); }},
                     {scene::help, 0, [&] { press_on(BACK); }}},
                    BACK,
                    {"menu"}});
    rows.push_back({"Mute's redraw, Mute held", {{scene::menu, 500, [&] { press_on(MUTE); }}}, MUTE, mute_twice});

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        reset();
        armed = false;
        held = r.held;
        seq did;
        int was_mute = 0, prev_ms = 0, looks = 0;
        watch = [&](scene, int ms) {
            const int before = prev_ms;
            prev_ms = ms;
            if (!armed) {
                was_mute = mute;
                return;
            }
            if (mute != was_mute) did.push_back(mute == 1 ? "sound on" : "sound off");
            was_mute = mute;
            if (ms == 500 && texts_amiss(menu_texts()).empty()) did.push_back("menu");
            if (ms == 10 && bc_test::shows_text("Back", 550, 430, blue(), red())) did.push_back("help");
            if (ms == 15 && before != 15 && before != 2500) did.push_back("credits");
            if (ms == 50 && menu != 1) did.push_back(choice_of(menu));
            if (ms == 50) ++looks;
            const bool left = !did.empty() && did.back() != "menu" && did.back() != "sound on" &&
                              did.back() != "sound off";
            if (left || looks == 2) throw seen_enough();
        };
        plan = r.there;
        try {
            main_loop();
        } catch (const seen_enough&) {
        } catch (const runaway& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(plan_played()) << "the way back was not taken";
        EXPECT_EQ(did, r.want);
    }
}

}  // namespace
