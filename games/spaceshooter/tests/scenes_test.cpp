// Corvahl's scenes: the program runs from its own start-up (run(), what main
// calls) with the collection's pictures and sounds, driven by a script of
// mouse clicks and keys; whole screens are compared with the pictures in
// scenes/ and every sound call with the logs there.
//
// A tick is one logic tick of a game (one count of the 29 ms clock): every
// wait of the tick loop moves the clocks on by exactly one count, so the
// game runs one tick per wait whatever the machine. Other waits (menu,
// pages, countdown, pause, end screens) move the clocks on by what they ask.
// Pages outside a game are looked at as tick 0, the credits by scroll step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "globals.h"
#include "scene.h"

namespace cv = corvahl;

namespace {

// Where the program waits: the menu just drawn, the menu's idle loop, the
// help page, the credits' scroll and halt, between ticks, inside the first
// tick (the countdown), inside a later tick (the pause), the end screen.
enum class At { menu, idle, help, credits, halt, tick, countdown, pause, end };

const char* name_of(At a) {
    const char* names[] = {"menu", "menu",      "help page", "credits",   "credits halt",
                           "play", "countdown", "pause",     "end screen"};
    return names[int(a)];
}

class Driver;
using Act = std::function<void(Driver&)>;

// One step of a script: done at the n-th wait of its kind after the step
// before (for ticks: when the game has run n ticks; for the credits and
// their halt: when the page is drawn at row n).
struct Step {
    At at;
    long n;
    std::vector<Act> acts;
};

class Driver {
public:
    explicit Driver(std::string scene, std::vector<Step> script)
        : scene_(std::move(scene)), script_(std::move(script)) {}

    void on_rest(unsigned ms) {
        const At at = where(ms);
        // No scene plays a game this long or waits this often: a step that
        // should have come did not.
        if (++rests_ > 400000 || ticks_ > 2000) {
            ADD_FAILURE() << scene_ << ": the program still waits in the " << name_of(at) << " after step " << next_
                          << " of " << script_.size();
            throw bc_scene::Stop{};
        }
        if (at != last_ || at == At::menu) {
            last_ = at;
            kind_count_ = 0;
            if (at == At::menu) bc_scene::log_tick(0);
            if (at != At::tick && at != At::idle) bc_scene::log_note(std::string("== ") + name_of(at));
        }
        const long n = at == At::tick ? ticks_ : at == At::credits || at == At::halt ? credits_row_ : kind_count_;
        ++kind_count_;
        // A click is held through the menu's idle waits, until the program
        // has taken it and gone on.
        if (mouse_down_ && rests_ > mouse_rest_ && ms != 50) {
            mouse_b = 0;
            mouse_down_ = false;
        }
        while (next_ < script_.size() && script_[next_].at == at && script_[next_].n == n) {
            look_tick_ = at == At::credits || at == At::halt ? 480 - n : ticks_;
            for (Act& a : script_[next_].acts) a(*this);
            ++next_;
            if (at == At::menu) break;  // each menu step waits for its own showing
        }
        bc_scene::fire_timers(at == At::tick ? 29 : long(ms));
        if (at == At::tick) bc_scene::log_tick(ticks_ + 1);
        if (ms == 15) --credits_row_;
    }

    bool finished() const { return next_ == script_.size(); }
    size_t next() const { return next_; }
    const std::string& scene() const { return scene_; }
    long look_tick() const { return look_tick_; }

    void click(int x, int y) {
        bc_scene::set_mouse(x, y, 1);
        mouse_down_ = true;
        mouse_rest_ = rests_;
    }

    std::vector<const char*> steps;  // the program's step log

private:
    // Told from how long the program waits and from its own state.
    At where(unsigned ms) {
        // Ticks run: each begins with player 1's input.
        for (; seen_ < steps.size(); ++seen_)
            if (std::strcmp(steps[seen_], "get_p1_input") == 0) ++ticks_;
        if (ms == 500) {  // the menu has just been drawn
            in_game_ = duel_ = false;
            ticks_ = 0;
            credits_row_ = 480;
            for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
            return At::menu;
        }
        if (ms == 50) {
            if (cv::menu == 7 || cv::menu == 6 || cv::menu == 9) in_game_ = true;
            if (cv::menu == 9) duel_ = true;
            return At::idle;
        }
        if (!in_game_) return ms == 15 ? At::credits : ms == 2500 ? At::halt : At::help;
        if (!cv::con || (duel_ && !cv::ovom)) return At::end;
        if (cv::exec_loop == cv::te) return At::tick;  // between ticks
        if (ms == 1000) return At::countdown;          // inside the first tick
        return At::pause;                              // inside a later tick
    }

    std::string scene_;
    std::vector<Step> script_;
    size_t next_ = 0;
    long rests_ = 0;
    At last_ = At::menu;
    long kind_count_ = 0;
    size_t seen_ = 0;
    long ticks_ = 0;
    long credits_row_ = 480;
    long look_tick_ = 0;
    bool in_game_ = false, duel_ = false;
    bool mouse_down_ = false;
    long mouse_rest_ = 0;
};

// --- What a step does ---
// A name looked at twice in a scene must show the same both times (a new
// game's first frames): while references are written anew, the second look
// would silently replace the first's picture, so it is compared here.
Act look(const std::string& name) {
    return [name](Driver& d) {
        bc_scene::check_screen(name, d.look_tick());
        if (!bc_scene::updating()) return;
        std::vector<int> pixels;
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x) pixels.push_back(getpixel(screen, x, y));
        static std::map<std::string, std::vector<int>> seen;
        const std::string key = name + "-" + std::to_string(d.look_tick());
        auto it = seen.emplace(key, pixels).first;
        EXPECT_TRUE(it->second == pixels) << d.scene() << ": " << key << " differs from its first look";
    };
}
Act press(int k) {
    return [k](Driver&) { key[k] = 1; };
}
Act release(int k) {
    return [k](Driver&) { key[k] = 0; };
}
Act click(int x, int y) {
    return [x, y](Driver& d) { d.click(x, y); };
}

// The menu's buttons, at their middles; Back on the help page at its corner
// (its edges count).
const int ONE_PLAYER[2] = {360, 70}, TWO_PLAYERS[2] = {360, 180}, DUEL[2] = {510, 180};
const int HELP[2] = {360, 260}, CREDITS[2] = {360, 340}, MUTE[2] = {360, 420}, QUIT[2] = {70, 40};
const int BACK[2] = {500, 400};

Step on(At at, long n, std::vector<Act> acts) { return {at, n, std::move(acts)}; }
Step menu(std::vector<Act> acts) { return on(At::menu, 0, std::move(acts)); }
Step menu_click(const int b[2]) { return menu({click(b[0], b[1])}); }
Step tick(long t, std::vector<Act> acts) { return on(At::tick, t, std::move(acts)); }

using Script = std::vector<Step>;

Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- Parts of scripts ---

// A game's first frame under its countdown: "3", "2", "1", "GO!!".
Script countdown(const std::string& mode) {
    Script s;
    const char* shown[] = {"3", "2", "1", "go"};
    for (int k = 0; k < 4; ++k) s.push_back(on(At::countdown, k, {look(mode + "_count" + shown[k])}));
    return s;
}

// Keys held over ticks [from, to): pressed after tick from - 1, let go after
// tick to - 1.
Script hold(int k, long from, long to) { return {tick(from - 1, {press(k)}), tick(to - 1, {release(k)})}; }

// A player shooting itself `count` times, one shot every eighth tick from
// tick `from`: fired while a turn takes the heading past straight up (-1 or
// 33), the shot does not move. The ship must head straight up, `first` the
// key that turns it over (counter-clockwise from 0, clockwise from 32), and
// its fire key must be free before `from`.
Script self_shots(int fire, int first, int second, long from, int count) {
    Script s = hold(fire, from, from + 8 * (count - 1) + 1);
    for (int k = 0; k < count; ++k) s = s + hold(k % 2 ? second : first, from + 8 * k, from + 8 * k + 1);
    return s;
}

// The steps of one game, put in the order of their ticks; a game that ends
// in tick `ends_in` has no wait after it, so steps from then on are dropped
// (the end screen's reference names that tick).
Script game(std::initializer_list<Script> parts, long ends_in = 1L << 30) {
    Script s;
    for (const Script& p : parts)
        for (const Step& step : p)
            if (step.n < ends_in) s.push_back(step);
    std::stable_sort(s.begin(), s.end(), [](const Step& a, const Step& b) { return a.n < b.n; });
    return s;
}

// Looks at the screen after each of `ticks` of a game.
Script looks(const std::string& name, std::initializer_list<long> ticks) {
    Script s;
    for (long t : ticks) s.push_back(tick(t, {look(name)}));
    return s;
}

// Quitting a game from the pause right after its countdown; its end screen.
Script quit_at_start(const std::string& end) {
    return {tick(2, {press(KEY_ENTER)}), on(At::pause, 0, {release(KEY_ENTER), press(KEY_2)}),
            on(At::end, 0, {look(end), press(KEY_ESC)})};
}

struct Scene {
    const char* name;
    Script script;
};

std::vector<Scene> scenes() {
    std::vector<Scene> all;
    const Script quit = {menu({look("menu"), click(QUIT[0], QUIT[1])})};

    // Clicks on a button's very edge (its left side, then its top) do
    // nothing; the help page, left by Back's very corner (its edges count).
    // Shown again, it is drawn the same; clicks just outside Back's four
    // sides leave it on screen, and its opposite corner leaves it.
    all.push_back(
        {"help", Script{menu({look("menu"), click(300, ONE_PLAYER[1])}), on(At::idle, 2, {click(ONE_PLAYER[0], 40)}),
                        on(At::idle, 4, {click(HELP[0], HELP[1])}), on(At::help, 0, {look("help")}),
                        on(At::help, 3, {click(BACK[0], BACK[1])}), menu_click(HELP), on(At::help, 0, {look("help")}),
                        on(At::help, 3, {click(499, 435)}), on(At::help, 5, {click(560, 399)}),
                        on(At::help, 7, {click(621, 435)}), on(At::help, 9, {click(560, 471)}),
                        on(At::help, 11, {look("help"), click(620, 470)})} +
                     quit});
    // The credits rising, their lower half (its last thanks), their halt,
    // the smear of their end; the menu after.
    all.push_back({"credits", Script{menu_click(CREDITS), on(At::credits, 240, {look("credits")}),
                                     on(At::credits, 0, {look("credits")}), on(At::credits, -240, {look("credits")}),
                                     on(At::halt, -519, {look("credits")}),
                                     on(At::credits, -719, {look("credits")})} +
                                  quit});
    // One player: the countdown over the first frame; turning both ways,
    // thrust, turbo, shots in flight and hitting; every bot size, a wreck's
    // explosion, the HUD's numbers moving; a death and its end screen.
    // Then a new game, whose first frame equals the first game's, the pause
    // and its Quit, and that end screen; and a new game after that one too.
    // Looked at: 2 the first frame in play; 5 turned counter-clockwise; 9
    // and 20 clockwise; 26 under turbo; 31 and 33 a shot in flight; 60 bots
    // of sizes 4 and 5; 64 hit, two wrecks counted; 100 after the refill; 140
    // sizes 2 to 4; 143 and 145 an explosion; 180 and 188 size 1, the last
    // frame before the death.
    const Script first_1p = countdown("1p");
    all.push_back(
        {"1p", Script{menu({look("menu"), click(ONE_PLAYER[0], ONE_PLAYER[1])})} + first_1p +
                   game({looks("1p", {2, 5, 9, 20, 26, 31, 33, 60, 64, 100, 140, 143, 145, 180, 188}),
                         hold(KEY_X, 3, 6), hold(KEY_C, 6, 21), hold(KEY_SPACE, 21, 189), hold(KEY_N, 25, 26),
                         hold(KEY_B, 30, 189), hold(KEY_X, 130, 133), hold(KEY_C, 160, 163)}) +
                   Script{on(At::end, 0, {look("1p_over"), press(KEY_ESC)}),
                          menu({look("menu"), click(ONE_PLAYER[0], ONE_PLAYER[1])})} +
                   first_1p + Script{tick(2, {press(KEY_ENTER)})} +
                   Script{on(At::pause, 0, {look("1p_pause"), release(KEY_ENTER)}), on(At::pause, 2, {press(KEY_1)}),
                          tick(3, {release(KEY_1)}), tick(4, {look("1p_resumed"), press(KEY_ENTER)}),
                          on(At::pause, 0, {release(KEY_ENTER), press(KEY_2)}),
                          on(At::end, 0, {look("1p_quit"), press(KEY_ESC)}), menu_click(ONE_PLAYER)} +
                   first_1p + quit_at_start("1p_quit") + quit});
    // Two players on the split screen: each view with its ship, the other
    // ship, frames and bars; the ships colliding; player 1 shooting itself
    // down ("DEAD", its explosion in both views) while player 2 flies on and
    // heals, then player 2 too; the end screen. A new game's first frame
    // equals the first's; the two-player pause, its Continue and its Quit; a
    // new game after that end screen too.
    const Script first_2p = countdown("2p");
    all.push_back(
        {"2p", Script{menu_click(TWO_PLAYERS)} + first_2p +
                   game({looks("2p", {2, 5, 6, 7, 8, 21, 27, 33, 60, 134, 135, 137, 170, 240, 307}),
                         hold(KEY_RSHIFT, 3, 4), hold(KEY_RCONTROL, 3, 12), hold(KEY_X, 3, 11), hold(KEY_RIGHT, 14, 22),
                         self_shots(KEY_B, KEY_X, KEY_C, 20, 17), hold(KEY_SLASH, 25, 60), hold(KEY_RCONTROL, 30, 34),
                         self_shots(KEY_SLASH, KEY_RIGHT, KEY_LEFT, 180, 17)}) +
                   Script{on(At::end, 0, {look("2p_over"), press(KEY_ESC)}), menu_click(TWO_PLAYERS)} + first_2p +
                   Script{tick(2, {press(KEY_ENTER)})} +
                   Script{on(At::pause, 0, {look("2p_pause"), release(KEY_ENTER)}), on(At::pause, 2, {press(KEY_1)}),
                          tick(3, {release(KEY_1)}), tick(4, {look("2p_resumed"), press(KEY_ENTER)}),
                          on(At::pause, 0, {release(KEY_ENTER), press(KEY_2)}),
                          on(At::end, 0, {look("2p_quit"), press(KEY_ESC)}), menu_click(TWO_PLAYERS)} +
                   first_2p + quit_at_start("2p_quit") + quit});
    // Player 2 down first: "DEAD" in the lower view, its explosion in both,
    // while player 1 lives on; then player 1 too.
    all.push_back({"2p_p2first", Script{menu_click(TWO_PLAYERS)} + first_2p +
                                     game({looks("2p_p2first", {148, 149, 151, 200}), hold(KEY_RIGHT, 3, 11),
                                           self_shots(KEY_SLASH, KEY_RIGHT, KEY_LEFT, 20, 17), hold(KEY_X, 3, 11),
                                           self_shots(KEY_B, KEY_X, KEY_C, 180, 17)}) +
                                     Script{on(At::end, 0, {look("2p_over_p2first"), press(KEY_ESC)})} + quit});
    // Player 2 shot down while player 1 plays on: "DEAD" in the lower view,
    // which stays on the wreck, and player 2's clock stopped; player 1's
    // shots fly on across the wreck (150 its explosion, 156 a shot past it)
    // and player 1 flies over it untouched (182), shown in the lower view
    // where it is; the refill lines up from player 1 (230). Quit from the
    // pause; its end screen with each player's own time and bonus.
    all.push_back({"2p_p2down_p1on",
                   Script{menu_click(TWO_PLAYERS)} + first_2p +
                       game({looks("2p_p2down_p1on", {150, 156, 182, 230}), hold(KEY_RIGHT, 3, 11),
                             self_shots(KEY_SLASH, KEY_RIGHT, KEY_LEFT, 20, 17), hold(KEY_B, 150, 200),
                             hold(KEY_SPACE, 170, 190), Script{tick(230, {press(KEY_ENTER)})}}) +
                       Script{on(At::pause, 0, {release(KEY_ENTER), press(KEY_2)}),
                              on(At::end, 0, {look("2p_p2down_p1on_quit"), press(KEY_ESC)})} +
                       quit});
    // The two ships 99 and then 100 rows apart: player 2 turns down and
    // flies away from player 1 in steps of 8, 7, 4 and 1 rows; at 99 each
    // shows in the other's view, at 100 neither does.
    all.push_back({"2p_apart", Script{menu_click(TWO_PLAYERS)} + first_2p +
                                   game({looks("2p_apart", {28, 31}), hold(KEY_LEFT, 3, 11),
                                         hold(KEY_RCONTROL, 11, 22), hold(KEY_LEFT, 22, 25), hold(KEY_RCONTROL, 25, 26),
                                         hold(KEY_LEFT, 26, 28), hold(KEY_RCONTROL, 28, 29), hold(KEY_LEFT, 29, 31),
                                         hold(KEY_RCONTROL, 31, 32), Script{tick(33, {press(KEY_ENTER)})}}) +
                                   Script{on(At::pause, 0, {release(KEY_ENTER), press(KEY_2)}),
                                          on(At::end, 0, {press(KEY_ESC)})} +
                                   quit});
    // Player against player: each player flying at the other under turbo
    // and firing while the other shoots itself; each player winning, each
    // end screen; a new game after each, whose first frame equals the
    // first's; the pause and its Quit, with no winner, and a game after it.
    const Script first_pvp = countdown("pvp");
    all.push_back(
        {"pvp",
         Script{menu_click(DUEL)} + first_pvp +
             game({looks("pvp", {2, 6, 12, 21, 24, 30, 40, 100, 219}), hold(KEY_N, 3, 4), hold(KEY_SPACE, 3, 40),
                   hold(KEY_B, 20, 100), hold(KEY_RIGHT, 3, 11), self_shots(KEY_SLASH, KEY_RIGHT, KEY_LEFT, 20, 26)},
                  220) +
             Script{on(At::end, 0, {look("pvp_p1wins"), press(KEY_ESC)}), menu_click(DUEL)} + first_pvp +
             game({looks("pvp_back", {30, 100, 210}), hold(KEY_RSHIFT, 3, 4), hold(KEY_RCONTROL, 3, 40),
                   hold(KEY_SLASH, 20, 100), hold(KEY_X, 3, 11), self_shots(KEY_B, KEY_X, KEY_C, 20, 26)},
                  220) +
             Script{on(At::end, 0, {look("pvp_p2wins"), press(KEY_ESC)}), menu_click(DUEL)} + first_pvp +
             Script{tick(2, {press(KEY_ENTER)}),
                    on(At::pause, 0, {look("pvp_pause"), release(KEY_ENTER), press(KEY_2)}),
                    on(At::end, 0, {look("pvp_nowinner"), press(KEY_ESC)}), menu_click(DUEL)} +
             first_pvp + quit_at_start("pvp_nowinner") + quit});
    // The duel's 50th second, passed in a long pause: the looping alarm and
    // the killer bots, drawn with their bars in both views; both players turn
    // and fire down their lines, and the killers explode.
    all.push_back({"pvp_killers", Script{menu_click(DUEL)} + first_pvp +
                                      Script{tick(2, {press(KEY_ENTER)}), on(At::pause, 0, {release(KEY_ENTER)}),
                                             on(At::pause, 4700, {press(KEY_1)}), tick(3, {release(KEY_1)})} +
                                      game({looks("pvp_killers", {4, 6, 10, 20, 39, 40, 49, 57, 79}), hold(KEY_C, 4, 8),
                                            hold(KEY_B, 8, 80), hold(KEY_LEFT, 4, 16), hold(KEY_SLASH, 16, 80),
                                            Script{tick(80, {press(KEY_ENTER)})}}) +
                                      Script{on(At::pause, 0, {release(KEY_ENTER), press(KEY_2)}),
                                             on(At::end, 0, {look("pvp_nowinner"), press(KEY_ESC)})} +
                                      quit});
    // Sound off from the menu ("unMute"): a game plays nothing, not even its
    // pause or end screen, and the menu after it starts no music; sound on
    // again starts the menu's.
    all.push_back({"mute", Script{menu_click(MUTE), menu({look("menu_unmute"), click(ONE_PLAYER[0], ONE_PLAYER[1])})} +
                               first_1p +
                               game({hold(KEY_N, 2, 3), hold(KEY_B, 2, 10), Script{tick(10, {press(KEY_ENTER)})}}) +
                               Script{on(At::pause, 0, {release(KEY_ENTER), press(KEY_2)}),
                                      on(At::end, 0, {look("mute_quit"), press(KEY_ESC)}),
                                      menu({look("menu_unmute"), click(MUTE[0], MUTE[1])})} +
                               quit});
    return all;
}

// Start-up through the program's own code: each picture and sound global
// holds its own file, the sounds are loaded in their order, and the menu's
// tune starts looping.
TEST(StartUp, EachPictureAndSoundFromItsOwnFile) {
    bc_scene::fresh_process([] {
        bc_scene::enter_game_folder("Corvahl");
        bc_scene::log_clear();
        ASSERT_TRUE(cv::start_up());
        EXPECT_EQ(cv::mute, 1);
        ASSERT_TRUE(cv::credscrn && cv::buffer);
        EXPECT_EQ(std::make_pair(cv::credscrn->w, cv::credscrn->h), std::make_pair(640, 720));
        EXPECT_EQ(std::make_pair(cv::buffer->w, cv::buffer->h), std::make_pair(640, 480));
        const struct {
            BITMAP* got;
            const char* file;
        } pictures[] = {{cv::pship1, "Graphics/p1s.bmp"},  {cv::pship2, "Graphics/p2s.bmp"},
                        {cv::bship1, "Graphics/l1bt.bmp"}, {cv::bship2, "Graphics/l2bt.bmp"},
                        {cv::bship3, "Graphics/l3bt.bmp"}, {cv::bship4, "Graphics/l4bt.bmp"},
                        {cv::bship5, "Graphics/l5bt.bmp"}, {cv::title, "Graphics/title.bmp"},
                        {cv::lasim, "Graphics/las.bmp"},   {cv::part, "Graphics/particle.bmp"}};
        for (const auto& p : pictures) {
            BITMAP* want = load_bitmap(p.file, nullptr);
            ASSERT_NE(want, nullptr) << p.file;
            EXPECT_TRUE(bc_scene::same_pixels(p.got, want)) << "not the picture of " << p.file;
            destroy_bitmap(want);
        }
        // The sounds, in the order they are loaded; the log names each
        // sample's file when it plays.
        const struct {
            SAMPLE* got;
            const char* file;
        } sounds[] = {{cv::menback, "Sound_FX/menu.wav"},   {cv::gback, "Sound_FX/back.wav"},
                      {cv::lassfx, "Sound_FX/laser.wav"},   {cv::turbofx, "Sound_FX/turbo.wav"},
                      {cv::expd, "Sound_FX/exp.wav"},       {cv::pause, "Sound_FX/pause.wav"},
                      {cv::col, "Sound_FX/colship.wav"},    {cv::lashit, "Sound_FX/lascol.wav"},
                      {cv::screwed, "Sound_FX/screwed.wav"}};
        // The devices as the program opens them, then the sounds.
        std::vector<std::string> loads = {"@0 allegro_init",
                                          "@0 install_timer",
                                          "@0 install_keyboard",
                                          "@0 install_mouse",
                                          "@0 install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL",
                                          "@0 set_color_depth 32",
                                          "@0 set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0"},
                                 plays;
        for (const auto& s : sounds) {
            loads.push_back(std::string("@0 load ") + s.file);
            plays.push_back(std::string("@0 play ") + s.file + " vol=1 pan=2 freq=3 loop=0");
        }
        EXPECT_EQ(bc_scene::log(), loads);
        bc_scene::log_clear();
        for (const auto& s : sounds) play_sample(s.got, 1, 2, 3, 0);
        EXPECT_EQ(bc_scene::log(), plays);
    });
}

class Scenes : public ::testing::TestWithParam<Scene> {};

TEST_P(Scenes, LookAndListen) {
    const Scene& s = GetParam();
    bc_scene::fresh_process([&] {
        bc_scene::enter_game_folder("Corvahl");
        bc_scene::log_clear();
        Driver d(s.name, s.script);
        cv::step_log = &d.steps;
        bc_scene::on_rest = [&d](unsigned ms) { d.on_rest(ms); };
        EXPECT_EQ(cv::run(), 0);
        EXPECT_TRUE(d.finished()) << s.name << " ended at step " << d.next() << " of " << s.script.size();
        bc_scene::check_log(s.name);
    });
}

INSTANTIATE_TEST_SUITE_P(Corvahl, Scenes, ::testing::ValuesIn(scenes()),
                         [](const ::testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });

}  // namespace
