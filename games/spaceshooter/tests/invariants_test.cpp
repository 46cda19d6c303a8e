// Corvahl's standing rules, checked after every tick of long seeded play.
//
// RapidCheck makes scripts of menu visits and games (every mode, both
// players, the heading's wrap, ships far apart, a player shooting itself
// down while the other plays on, short and 50-second pauses, Quit from the
// pause, every end screen); each script is played by the program itself,
// from run() (what main calls) in a fresh process with the collection's
// pictures and sounds, and after every tick the state is held against the
// rules that hold at all times. A failing script is shrunk and printed as
// the script that replays it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "allegro_headless.h"
#include "globals.h"
#include "scene.h"
#include "property.h"

namespace cv = corvahl;

namespace {

// ------------------------------------------------------------ scripts

// Each player's keys: turn counter-clockwise, turn clockwise, thrust, turbo, fire.
enum { LEFT, RIGHT, THRUST, TURBO, FIRE };
const int kKeys[2][5] = {{KEY_X, KEY_C, KEY_SPACE, KEY_N, KEY_B},
                         {KEY_LEFT, KEY_RIGHT, KEY_RCONTROL, KEY_RSHIFT, KEY_SLASH}};
const char* const kKeyNames[2][5] = {{"X", "C", "SPACE", "N", "B"}, {"LEFT", "RIGHT", "RCTRL", "RSHIFT", "SLASH"}};

// What one player does through an act: nothing; hold some of its keys;
// steer toward a heading (thrusting, turbo, firing or not); or turn its
// heading past straight up while firing, so that its shots stay where they
// are fired and hit it, until it is destroyed; or turn toward the other
// ship (or its wreck) and fire, flying at it or not; or fly into the
// nearest bot.
struct Plan {
    enum Kind { idle, hold, steer, self_shot, attack, ram } kind = idle;
    int mask = 0;  // hold: bits of LEFT..FIRE
    int heading = 0;
    bool thrust = false, turbo = false, fire = false;
};

// Some ticks of play, then maybe a pause of `pause_rests` waits left with
// 1 (continue), 2 (quit) or both together.
struct Act {
    int ticks = 1;
    Plan plan[2];
    int pause_rests = 0;
    enum Resume { resume, quit, both_keys } leave = resume;
};

enum Mode { one_player, two_players, duel };
const char* const kModeNames[] = {"one player", "two players", "duel"};

// A game ends when a ship's destruction ends it, or when its acts run out
// (through the pause's Quit); on the end screen keys that do not leave it
// are held for `end_noise` waits before Esc.
struct Game {
    Mode mode = one_player;
    std::vector<Act> acts;
    int end_noise = 0;
};

// One visit from the menu: a game, the sound switch, or the help page left
// by a click at (x, y) on its Back button.
struct Visit {
    enum Kind { play, mute, help } kind = play;
    Game game;
    int x = 0, y = 0;
};

struct Script {
    std::vector<Visit> visits;
};

// Heading masks of hold plans are printed as key names; the bit order is
// LEFT..FIRE.
std::string mask_keys(int player, int mask) {
    std::string s;
    for (int k = 0; k < 5; ++k)
        if (mask & (1 << k)) s += std::string(s.empty() ? "" : "+") + kKeyNames[player][k];
    return s.empty() ? "nothing" : s;
}

std::string describe(int player, const Plan& p) {
    std::ostringstream os;
    os << "player " << player + 1 << " ";
    switch (p.kind) {
        case Plan::idle: os << "idle"; break;
        case Plan::self_shot: os << "shoots itself down"; break;
        case Plan::attack: os << (p.thrust ? "flies at the other ship firing" : "fires at the other ship"); break;
        case Plan::ram: os << "rams the nearest bot"; break;
        case Plan::hold: os << "holds " << mask_keys(player, p.mask); break;
        case Plan::steer:
            os << "steers to " << p.heading;
            if (p.thrust) os << " thrusting";
            if (p.turbo) os << " with turbo";
            if (p.fire) os << " firing";
            break;
    }
    return os.str();
}

std::ostream& operator<<(std::ostream& os, const Script& s) {
    os << "\n";
    for (const Visit& v : s.visits) {
        if (v.kind == Visit::mute) os << "menu: sound switch\n";
        if (v.kind == Visit::help) os << "menu: help page, Back clicked at (" << v.x << ", " << v.y << ")\n";
        if (v.kind != Visit::play) continue;
        os << "menu: " << kModeNames[v.game.mode] << "\n";
        for (const Act& a : v.game.acts) {
            os << "  " << a.ticks << " ticks: " << describe(0, a.plan[0]) << "; " << describe(1, a.plan[1]);
            if (a.pause_rests)
                os << "; then pause for " << a.pause_rests << " waits, "
                   << (a.leave == Act::resume ? "1" : a.leave == Act::quit ? "2" : "1 and 2 together");
            os << "\n";
        }
        os << "  end screen: other keys for " << v.game.end_noise << " waits, then Esc\n";
    }
    return os << "menu: Quit\n";
}

// Numbers drawn whole, whatever the size of the case (which sets how many
// visits and acts a script has).
template <class T>
rc::Gen<T> whole(rc::Gen<T> g) {
    return rc::gen::resize(rc::kNominalSize, std::move(g));
}

rc::Gen<int> heading() {
    // Straight up (both 0 and 32) and the quarter turns, where the bands
    // and the wrap of the heading change, come often.
    return whole(
        rc::gen::weightedOneOf<int>({{3, rc::gen::element(0, 8, 16, 24, 32)}, {2, rc::gen::inRange(0, 33)}}));
}

rc::Gen<Plan> plan() {
    using namespace rc;
    return whole(gen::weightedOneOf<Plan>(
        {{1, gen::just(Plan{})},
         {2, gen::map(gen::inRange(0, 32),
                      [](int m) {
                          Plan p;
                          p.kind = Plan::hold;
                          p.mask = m;
                          return p;
                      })},
         {4, gen::apply(
                 [](int h, bool thrust, bool turbo, bool fire) {
                     Plan p;
                     p.kind = Plan::steer;
                     p.heading = h;
                     p.thrust = thrust;
                     p.turbo = turbo;
                     p.fire = fire;
                     return p;
                 },
                 heading(), gen::weightedOneOf<bool>({{3, gen::just(true)}, {1, gen::just(false)}}),
                 gen::arbitrary<bool>(), gen::arbitrary<bool>())},
         {2, gen::just([] {
              Plan p;
              p.kind = Plan::self_shot;
              return p;
          }())},
         {2, gen::just([] {
              Plan p;
              p.kind = Plan::ram;
              return p;
          }())},
         {2, gen::map(gen::arbitrary<bool>(), [](bool thrust) {
              Plan p;
              p.kind = Plan::attack;
              p.thrust = thrust;
              return p;
          })}}));
}

rc::Gen<Act> act() {
    using namespace rc;
    return whole(gen::apply(
        [](int ticks, Plan a, Plan b, int rests, int leave) {
            Act x;
            x.ticks = ticks;
            x.plan[0] = a;
            x.plan[1] = b;
            x.pause_rests = rests;
            x.leave = Act::Resume(leave);
            return x;
        },
        gen::weightedOneOf<int>({{3, gen::inRange(1, 40)}, {2, gen::inRange(40, 300)}}), plan(), plan(),
        // Most acts go on without a pause; a long one passes the duel's
        // fiftieth second.
        gen::weightedOneOf<int>({{6, gen::just(0)}, {2, gen::inRange(1, 30)}, {1, gen::inRange(4800, 5200)}}),
        gen::weightedOneOf<int>({{6, gen::just(0)}, {1, gen::just(1)}, {1, gen::just(2)}})));
}

rc::Gen<Visit> visit() {
    using namespace rc;
    return gen::weightedOneOf<Visit>(
        {{8, gen::apply(
                 [](int mode, bool fifty, std::vector<Act> acts, int noise) {
                     Visit v;
                     v.game.mode = Mode(mode);
                     // Often a game begins with a pause past its fiftieth
                     // second: the duel's killers come at once.
                     if (fifty) {
                         Act a;
                         a.pause_rests = 5000;
                         acts.insert(acts.begin(), a);
                     }
                     v.game.acts = std::move(acts);
                     v.game.end_noise = noise;
                     return v;
                 },
                 whole(gen::inRange(0, 3)), whole(gen::arbitrary<bool>()),
                 gen::container<std::vector<Act>>(act()),
                 whole(gen::inRange(0, 4)))},
         {1, gen::just([] {
              Visit v;
              v.kind = Visit::mute;
              return v;
          }())},
         {1, gen::apply(
                 [](int x, int y) {
                     Visit v;
                     v.kind = Visit::help;
                     v.x = x;
                     v.y = y;
                     return v;
                 },
                 whole(gen::element(500, 560, 620)), whole(gen::element(400, 435, 470)))}});
}

rc::Gen<Script> script() {
    return rc::gen::map(rc::gen::container<std::vector<Visit>>(visit()), [](std::vector<Visit> v) {
        Script s;
        s.visits = std::move(v);
        return s;
    });
}

// ------------------------------------------------------------ the rules

// The most ticks a game of a script runs before its pause's Quit.
constexpr long kMaxTicks = 1200;

const int kFullHealth[6] = {0, 10, 20, 40, 70, 100};
const int kRadius[6] = {0, 11, 17, 28, 50, 55};

// The start place's type, from the count of bots before it.
int type_by_count(int c) { return c == 1 ? 5 : c <= 3 ? 4 : c <= 6 ? 3 : c <= 12 ? 2 : 1; }

struct Pos {
    int x, y;
};

Pos step_of(int dir, int times) {
    if (dir < 0 || dir > 32) return {0, 0};
    return {times * cv::dir_step[dir][0], times * cv::dir_step[dir][1]};
}

struct Snap {
    cv::playership p[2];
    std::vector<cv::botship> bots;
    std::vector<cv::particle> parts;
    int botc = 0, kb = 0, secs1 = 0, secs2 = 0;
    long score[2] = {0, 0};
};

Snap take() {
    Snap s;
    s.p[0] = cv::p1;
    s.p[1] = cv::p2;
    s.bots = cv::bots;
    s.parts = cv::parts;
    s.botc = cv::botc;
    s.kb = cv::kb;
    s.secs1 = cv::secs1;
    s.secs2 = cv::secs2;
    s.score[0] = cv::p1.score;
    s.score[1] = cv::p2.score;
    return s;
}

enum class At { menu, idle, page, tick, countdown, pause, end };

// A rule held; its message is made only when it is broken.
#define RULE(ok, what)         \
    do {                       \
        if (!(ok)) fail(what); \
    } while (0)

class Player {
public:
    explicit Player(const Script& s) : script_(s) {}

    void on_rest(unsigned ms) {
        ++rests_;
        if (rests_ > 3000000) fail("the program still waits after " + std::to_string(rests_) + " waits");
        const long ticks = count_ticks();
        // A tick that saw Enter ends in the pause (over a frame that may
        // have ended the game), until 1 or 2 answers it.
        if (ticks > 0 && enter_held_) pausing_ = true;
        const At at = where(ms);
        read_log(at);
        if (at == At::end && !end_seen_) end_screen(ticks);
        if (in_game_ && ticks > 0) after_ticks(at, ticks);
        if (in_game_ && ticks == 0 && !prev_ && at == At::tick) prev_ = take();  // a game's start
        if (at == At::pause) in_pause();
        if (mouse_down_ && rests_ > mouse_rest_ && ms != 50) {
            mouse_b = 0;
            mouse_down_ = false;
        }
        act(at);
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 5; ++k) held_[p][k] = key[kKeys[p][k]] != 0;
        enter_held_ = in_game_ && key[KEY_ENTER] != 0;
        bc_scene::fire_timers(at == At::tick ? 29 : long(ms));
    }

    bool finished() const { return quit_clicked_; }
    std::vector<const char*> steps;

private:
    [[noreturn]] void fail(const std::string& what) {
        std::ostringstream s;
        s << what;
        if (in_game_)
            s << " (visit " << visit_ + 1 << ", " << kModeNames[mode_] << ", tick " << game_ticks_ << ")";
        ADD_FAILURE() << s.str();
        throw bc_scene::Stop{};
    }

    At where(unsigned ms) {
        if (ms == 500) return At::menu;
        if (ms == 50) {
            if (!in_game_ && (cv::menu == 7 || cv::menu == 6 || cv::menu == 9)) begin_game();
            return At::idle;
        }
        if (!in_game_) return At::page;
        if (pausing_) return At::pause;
        if (!cv::con || (mode_ == duel && !cv::ovom)) return At::end;
        if (cv::exec_loop == cv::te) return At::tick;
        if (ms == 1000) return At::countdown;
        return At::pause;
    }

    void begin_game() {
        in_game_ = true;
        mode_ = cv::menu == 7 ? one_player : cv::menu == 6 ? two_players : duel;
        RULE(mode_ == script_.visits[visit_].game.mode, "the menu started another mode than the one clicked");
        prev_.reset();
        act_ = 0;
        tick_in_act_ = 0;
        game_ticks_ = 0;
        end_seen_ = false;
        quitting_ = false;
        paused_before_ = false;
        quit_in_tick_ = false;
        pausing_ = false;
        dead_before_[0] = dead_before_[1] = false;
        end_rests_ = 0;
    }

    // The pointer and the sounds, from the device and sound log.
    void read_log(At at) {
        for (const std::string& line : bc_scene::log()) {
            if (line.find(" show_mouse screen") != std::string::npos) pointer_shown_ = true;
            if (line.find(" show_mouse NULL") != std::string::npos) pointer_shown_ = false;
            const size_t play = line.find(" play ");
            // With the sound off nothing plays but the duel's alarm, which
            // starts whatever the setting.
            if (play != std::string::npos && cv::mute != 1)
                RULE(line.find("Sound_FX/screwed.wav") != std::string::npos,
                       "a sound plays with the sound switched off: " + line.substr(play + 1));
        }
        bc_scene::log_clear();
        if (at == At::menu) RULE(pointer_shown_, "the menu shows no pointer");
        if (in_game_ && at != At::idle && at != At::menu) RULE(!pointer_shown_, "the pointer is left shown in play");
    }

    long count_ticks() {
        long n = 0;
        for (; seen_ < steps.size(); ++seen_)
            if (std::strcmp(steps[seen_], "get_p1_input") == 0) ++n;
        return n;
    }

    // ---- driving

    void click(int x, int y) {
        bc_scene::set_mouse(x, y, 1);
        mouse_down_ = true;
        mouse_rest_ = rests_;
    }

    void act(At at) {
        switch (at) {
            case At::menu: {
                if (in_game_ && !key[KEY_ESC]) fail("the end screen was left without Esc");
                in_game_ = false;
                for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
                if (visit_started_) ++visit_, visit_started_ = false;
                if (visit_ >= script_.visits.size()) {
                    click(70, 40);  // Quit
                    quit_clicked_ = true;
                    return;
                }
                const Visit& v = script_.visits[visit_];
                visit_started_ = true;
                if (v.kind == Visit::mute) click(360, 420);
                if (v.kind == Visit::help) click(360, 260);
                if (v.kind == Visit::play) {
                    const int at_x[] = {360, 360, 510}, at_y[] = {70, 180, 180};
                    click(at_x[v.game.mode], at_y[v.game.mode]);
                }
                return;
            }
            case At::page:
                if (!mouse_down_) click(script_.visits[visit_].x, script_.visits[visit_].y);
                return;
            case At::tick: next_tick(); return;
            case At::pause: return;
            case At::end: {
                const Game& g = script_.visits[visit_].game;
                for (int k : {KEY_ENTER, KEY_1, KEY_2, KEY_SPACE, KEY_SLASH}) key[k] = end_rests_ < g.end_noise;
                key[KEY_ESC] = end_rests_ >= g.end_noise;
                ++end_rests_;
                return;
            }
            default: return;
        }
    }

    static int turn_toward(int dir, int want) {
        const int d = ((want - dir) % 33 + 33) % 33;  // 0..32 and back to 0 make a ring of 33
        return d == 0 ? -1 : d <= 16 ? RIGHT : LEFT;
    }

    void press_plan(int p, const Plan& plan) {
        const cv::playership& s = p == 0 ? cv::p1 : cv::p2;
        auto hold = [&](int k) { key[kKeys[p][k]] = 1; };
        switch (plan.kind) {
            case Plan::idle: return;
            case Plan::hold:
                for (int k = 0; k < 5; ++k)
                    if (plan.mask & (1 << k)) hold(k);
                return;
            case Plan::steer: {
                const int t = turn_toward(s.dir, plan.heading);
                if (t >= 0) hold(t);
                if (plan.thrust) hold(THRUST);
                if (plan.turbo) hold(TURBO);
                if (plan.fire) hold(FIRE);
                return;
            }
            case Plan::attack:
            case Plan::ram: {
                int tx = (p == 0 ? cv::p2 : cv::p1).x, ty = (p == 0 ? cv::p2 : cv::p1).y;
                if (plan.kind == Plan::ram) {
                    int best = -1;
                    for (const cv::botship& b : cv::bots) {
                        const int d = cv::distance(b.x, b.y, s.x, s.y);
                        if (b.health > 0 && (best < 0 || d < best)) best = d, tx = b.x, ty = b.y;
                    }
                    if (best < 0) return;
                }
                // The heading nearest the bearing, clockwise from up.
                const double deg = std::atan2(double(tx - s.x), double(s.y - ty)) * 180 / 3.14159265;
                const int t = turn_toward(s.dir, (int(std::lround((deg < 0 ? deg + 360 : deg) / 11.25)) % 32));
                if (t >= 0) hold(t);
                if (plan.thrust || plan.kind == Plan::ram) hold(THRUST);
                if (plan.kind == Plan::attack) hold(FIRE);
                return;
            }
            case Plan::self_shot:
                // Straight up, a turn past the wrap leaves the heading at -1
                // or 33 for the tick: the shot fired then does not move.
                if (s.dir == 0 || s.dir == 32) {
                    hold(s.dir == 0 ? LEFT : RIGHT);
                    if (s.shooting == 0) hold(FIRE);
                } else {
                    hold(turn_toward(s.dir, s.dir < 16 ? 0 : 32));
                }
                return;
        }
    }

    // Between ticks: the keys of the tick to come.
    void next_tick() {
        for (int k : {KEY_ENTER, KEY_1, KEY_2}) key[k] = 0;
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 5; ++k) key[kKeys[p][k]] = 0;
        const Game& g = script_.visits[visit_].game;
        if (quitting_) return;
        if (act_ >= g.acts.size() || game_ticks_ >= kMaxTicks) {
            key[KEY_ENTER] = 1;  // the pause, and its Quit
            pause_ = Act{};
            pause_.pause_rests = 1;
            pause_.leave = Act::quit;
            quitting_ = true;
            return;
        }
        const Act& a = g.acts[act_];
        for (int p = 0; p < 2; ++p) press_plan(p, a.plan[p]);
        // An act in which a player shoots itself lasts until it is down.
        bool shooting_down = false;
        for (int p = 0; p < players(); ++p)
            shooting_down |= a.plan[p].kind == Plan::self_shot && ship(p).health > 0;
        if (++tick_in_act_ >= a.ticks && !shooting_down) {
            if (a.pause_rests > 0) {
                key[KEY_ENTER] = 1;
                pause_ = a;
            }
            ++act_;
            tick_in_act_ = 0;
        }
    }

    void in_pause() {
        if (pause_rests_ == 0) {
            key[KEY_ENTER] = 0;
            pause_secs_[0] = cv::secs1;
            pause_secs_[1] = cv::secs2;
        }
        // The pause stops the survival clocks of the game's players.
        RULE(cv::secs1 == pause_secs_[0] && (mode_ == one_player || cv::secs2 == pause_secs_[1]),
             "a survival clock runs in the pause");
        if (++pause_rests_ >= pause_.pause_rests) {
            if (pause_.leave != Act::quit) key[KEY_1] = 1, paused_before_ = true;
            if (pause_.leave != Act::resume) key[KEY_2] = 1;
            pausing_ = false;
            if (pause_.leave == Act::quit) quit_in_tick_ = true;
        }
    }

    // ---- the rules after each tick

    const cv::playership& ship(int p) const { return p == 0 ? cv::p1 : cv::p2; }
    int cap() const { return mode_ == one_player ? 70 : mode_ == two_players ? 50 : 100; }
    int players() const { return mode_ == one_player ? 1 : 2; }

    void after_ticks(At at, long ticks) {
        game_ticks_ += ticks;
        // A game's first tick after an earlier game runs at once; a tick
        // with no wait before it shares its keys with the one before.
        if (ticks > 1) prev_.reset();
        const bool ended = at == At::end;
        // The survival bonus is added once the loop has ended.
        long bonus[2] = {0, 0};
        if (ended && mode_ != duel) {
            bonus[0] = 500L * cv::secs1;
            if (mode_ == two_players) bonus[1] = 500L * cv::secs2;
        }
        const bool was_dead[2] = {prev_ && prev_->p[0].health <= 0, prev_ && prev_->p[1].health <= 0};
        positions_after_input();
        check_players(bonus);
        check_bots();
        check_shots_and_fragments();
        check_views();
        check_end(ended);
        prev_ = take();
        prev_->score[0] -= bonus[0];
        prev_->score[1] -= bonus[1];
        last_score_[0] = prev_->score[0];
        last_score_[1] = prev_->score[1];
        // The clock of a ship destroyed at a tick's start was stopped in
        // that tick.
        dead_before_[0] = was_dead[0];
        dead_before_[1] = was_dead[1];
        paused_before_ = false;
        if (at != At::pause) quit_in_tick_ = false;
        pause_rests_ = 0;
    }

    // Where each ship stands after its input, before the collisions.
    void positions_after_input() {
        for (int p = 0; p < 2; ++p) {
            const cv::playership& s = ship(p);
            after_input_[p] = {s.x, s.y};
            if (!prev_ || p >= players()) continue;
            const cv::playership& was = prev_->p[p];
            if (was.health <= 0) continue;
            const int d = was.dir - held_[p][LEFT] + held_[p][RIGHT];
            const Pos m = held_[p][THRUST] ? step_of(d, was.speed) : Pos{0, 0};
            after_input_[p] = {was.x + m.x, was.y + m.y};
        }
    }

    void check_players(const long bonus[2]) {
        for (int p = 0; p < players(); ++p) {
            const cv::playership& s = ship(p);
            const std::string who = "player " + std::to_string(p + 1);
            RULE(s.dir >= 0 && s.dir <= 32, who + "'s heading is " + std::to_string(s.dir));
            RULE(s.health <= cap(), who + "'s health " + std::to_string(s.health) + " passes its cap");
            RULE(s.speed == 1 || s.speed == 2, who + "'s speed is " + std::to_string(s.speed));
            RULE(s.htim >= 0 && s.htim <= 150, who + "'s heal timer is " + std::to_string(s.htim));
            if (!prev_) continue;
            const cv::playership& was = prev_->p[p];
            if (was.health <= 0) {
                // A destroyed ship takes no input, keeps its place and its
                // timers, and meets nothing: no bump, no shot.
                RULE(s.x == was.x && s.y == was.y && s.dir == was.dir, who + "'s wreck moved");
                RULE(s.health == was.health, who + "'s wreck was hit or bumped (health " +
                                                   std::to_string(was.health) + " to " + std::to_string(s.health) +
                                                   ")");
                RULE(s.htim == was.htim && s.ttim == was.ttim && s.rtim == was.rtim && s.shooting == was.shooting &&
                           s.speed == was.speed && s.turbo == was.turbo,
                       who + "'s wreck's timers changed");
                // Its survival clock stays stopped (a pause's Continue starts
                // it for the one tick before it is stopped again).
                const int secs = p == 0 ? cv::secs1 : cv::secs2;
                const int before = p == 0 ? prev_->secs1 : prev_->secs2;
                if (dead_before_[p] && !paused_before_)
                    RULE(secs == before, who + "'s survival clock runs while it is destroyed");
                continue;
            }
            // Alive at the tick's start: its keys turned it and fired; a hit
            // or a bump, and nothing else, lowers its health and restarts
            // its heal timer; without one it heals a point a tick once the
            // timer has run out, up to the cap.
            const int turned = was.dir - held_[p][LEFT] + held_[p][RIGHT];
            const int want_dir = turned > 32 ? 0 : turned < 0 ? 32 : turned;
            RULE(s.dir == want_dir, who + "'s heading " + std::to_string(was.dir) + " became " +
                                          std::to_string(s.dir) + ", not " + std::to_string(want_dir) +
                                          " by its keys");
            const int want_shooting =
                held_[p][FIRE] && was.shooting == 0 ? 7 : std::max(was.shooting - 1, 0);
            RULE(s.shooting == want_shooting, who + "'s fire cool-down is " + std::to_string(s.shooting) +
                                                    ", not " + std::to_string(want_shooting));
            if (held_[p][TURBO] && !was.turbo)
                RULE(s.turbo && s.speed == 2 && s.ttim == 59, who + "'s turbo did not start");
            const bool hit = s.health < was.health;
            const int htim_mid = std::max(was.htim - 1, 0);
            if (hit) {
                RULE(s.htim == 150, who + " was hit or bumped (health " + std::to_string(was.health) + " to " +
                                          std::to_string(s.health) + ") and its heal timer is " +
                                          std::to_string(s.htim) + ", not 150");
            } else {
                const int heal = htim_mid == 0 && was.health < cap() ? 1 : 0;
                RULE(s.htim == htim_mid, who + "'s heal timer went from " + std::to_string(was.htim) + " to " +
                                               std::to_string(s.htim) + " with no hit");
                RULE(s.health == was.health + heal, who + "'s health went from " + std::to_string(was.health) +
                                                          " to " + std::to_string(s.health) + " with no hit");
            }
            // Only its thrust moves it, but for player 2 bouncing off player 1.
            const Pos at = after_input_[p];
            bool placed = s.x == at.x && s.y == at.y;
            if (!placed && p == 1 && hit) {
                const Pos back = step_of(s.dir > 15 ? s.dir - 16 : s.dir + 16, 7);
                placed = s.x == at.x + back.x && s.y == at.y + back.y;
            }
            RULE(placed, who + " stands at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + "), not at (" +
                               std::to_string(at.x) + ", " + std::to_string(at.y) + ") where its keys took it");
        }
        if (!prev_) return;
        // Scores: both players gain the points of every bot counted as
        // destroyed, 100 per size, and nothing else but the survival bonus.
        long points = 0;
        int counted = 0;
        for (const cv::botship& b : prev_->bots)
            if (b.health <= 0 && !b.isdead) points += 100L * b.type, ++counted;
        RULE(cv::kb - prev_->kb == counted, "bots killed went from " + std::to_string(prev_->kb) + " to " +
                                                  std::to_string(cv::kb) + " with " + std::to_string(counted) +
                                                  " wrecks to count");
        for (int p = 0; p < 2; ++p) {
            const long got = ship(p).score - bonus[p] - prev_->score[p];
            RULE(got == points, "player " + std::to_string(p + 1) + "'s score grew by " + std::to_string(got) +
                                      ", not the " + std::to_string(points) + " of the bots counted");
        }
    }

    void check_bots() {
        int alive = 0;
        for (const cv::botship& b : cv::bots) {
            alive += !b.isdead;
            RULE(b.type >= 1 && b.type <= 5, "a bot of type " + std::to_string(b.type));
            RULE(b.rad == kRadius[b.type] && b.health <= kFullHealth[b.type], "a bot's radius or health is off its type's");
            RULE(!b.isdead || b.health <= 0, "a bot counted as destroyed has health left");
            if (mode_ == duel) RULE(b.type == 1, "a duel's bot is not of type 1");
            if (b.health > 0) RULE(b.dir >= 0 && b.dir <= 32, "a bot's heading is " + std::to_string(b.dir));
        }
        RULE(alive == cv::botc, "bots alive " + std::to_string(cv::botc) + " but " + std::to_string(alive) +
                                      " in the list");
        if (!prev_) return;
        // The bots of the last tick, in their order: the living stay, a wreck
        // stays unchanged (not moving, not bumped, not hit, not drawn anew)
        // or leaves; new ones come at the end.
        size_t j = 0;
        for (const cv::botship& o : prev_->bots) {
            if (o.health > 0) {
                RULE(j < cv::bots.size() && cv::bots[j].type == o.type, "a living bot left the list");
                ++j;
                continue;
            }
            if (j >= cv::bots.size()) continue;
            const cv::botship& n = cv::bots[j];
            if (n.health > 0 || n.type != o.type || n.x != o.x || n.y != o.y) continue;  // removed
            RULE(n.health == o.health && n.dir == o.dir && n.htim == o.htim && n.shooting == o.shooting,
                   "a destroyed bot was hit, bumped or acted");
            RULE(n.sx1 == o.sx1 && n.sy1 == o.sy1 && n.sx2 == o.sx2 && n.sy2 == o.sy2,
                   "a destroyed bot was placed on screen anew");
            RULE(n.isdead, "a destroyed bot was not counted in the tick after its destruction");
            ++j;
        }
        const size_t added = cv::bots.size() - j;
        if (mode_ == duel) {
            // Past the fiftieth second, two killers a tick while no more than
            // 50 live: one down-right of each player by 30 per bot counted.
            const size_t want = cv::secs > 50 && prev_->botc <= 50 ? 2 : 0;
            RULE(added == want, std::to_string(added) + " killers came, not " + std::to_string(want));
            for (size_t k = 0; k < added; ++k) {
                const cv::botship& b = cv::bots[j + k];
                const int c = prev_->botc + int(k);
                const Pos& by = after_input_[k];
                if (b.health == kFullHealth[1])
                    RULE(b.x == by.x + 30 * c && b.y == by.y + 30 * c,
                           "a killer of player " + std::to_string(k + 1) + " stands at (" + std::to_string(b.x) +
                               ", " + std::to_string(b.y) + "), not " + std::to_string(30 * c) +
                               " down and right of it");
            }
            return;
        }
        // The refill: when a destroyed bot is there and 14 or fewer live, the
        // count goes back to 30 on a diagonal from player 2 while it lives in
        // the two-player game, else from player 1; all of one type.
        bool wrecks = false;
        for (const cv::botship& o : prev_->bots) wrecks |= o.health <= 0;
        const int counted_before = prev_->botc - (cv::kb - prev_->kb);
        const size_t want = wrecks && counted_before <= 14 ? size_t(30 - counted_before) : 0;
        RULE(added == want, std::to_string(added) + " bots came, not " + std::to_string(want));
        const int from = mode_ == two_players && prev_->p[1].health > 0 ? 1 : 0;
        for (size_t k = 0; k < added; ++k) {
            const cv::botship& b = cv::bots[j + k];
            const int c = counted_before + int(k);
            const Pos& by = after_input_[from];
            if (b.health == kFullHealth[b.type])
                RULE(b.x == by.x + 100 * c && b.y == by.y + 100 * c,
                       "a new bot stands at (" + std::to_string(b.x) + ", " + std::to_string(b.y) + "), not " +
                           std::to_string(100 * c) + " down and right of player " + std::to_string(from + 1));
            if (after_input_[0].x == -500)
                RULE(b.type == type_by_count(c), "a new bot's type is not its count's while player 1 is at x = -500");
            else
                RULE(b.type == cv::bots[j].type, "the bots of one refill are not all of one type");
        }
    }

    void check_shots_and_fragments() {
        for (const cv::laser& l : cv::las)
            RULE(cv::distance(l.x, l.y, l.tx, l.ty) <= 500 + 17, "a shot flies on past 500 pixels");
        // A shot within reach of a living ship has hit it and is gone.
        for (const cv::laser& l : cv::las) {
            for (int p = 0; p < players(); ++p) {
                const cv::playership& s = ship(p);
                if (s.health > 0)
                    RULE(cv::distance(l.x, l.y, s.x, s.y) - 2 - s.rad > 0,
                           "a shot stays within reach of player " + std::to_string(p + 1));
            }
            if (l.x == 0) continue;
            for (const cv::botship& b : cv::bots)
                if (b.health > 0 && b.x != 0)
                    RULE(cv::distance(l.x, l.y, b.x, b.y) - 2 - b.rad > 0, "a shot stays within reach of a bot");
        }
        for (const cv::particle& q : cv::parts)
            RULE(cv::distance(q.x, q.y, q.tx, q.ty) < q.dist + 9, "a fragment flies past its wreck's radius");
        for (int p = 0; p < 2; ++p) {
            const std::vector<cv::star>& field = p == 0 ? cv::p1_stars : cv::p2_stars;
            for (const cv::star& st : field)
                RULE(cv::distance(st.x, st.y, after_input_[p].x, after_input_[p].y) <= 750,
                       "a star of player " + std::to_string(p + 1) + " lies more than 750 pixels away");
        }
        if (!prev_) return;
        // Each wreck explodes once, in the tick after its destruction, into
        // 33 fragments; in the two-player modes each destroyed player too.
        int explosions = 0;
        for (const cv::botship& b : prev_->bots) explosions += b.health < 1 && !b.isdead;
        if (mode_ != one_player)
            for (int p = 0; p < 2; ++p) {
                const cv::playership& was = prev_->p[p];
                explosions += was.health < 1 && !was.isdead;
                if (was.health < 1) RULE(ship(p).isdead, "a destroyed player has not exploded");
            }
        size_t expired = 0;
        for (const cv::particle& q : prev_->parts) expired += cv::distance(q.x, q.y, q.tx, q.ty) >= q.dist;
        RULE(cv::parts.size() == prev_->parts.size() - expired + 33 * size_t(explosions),
               std::to_string(cv::parts.size()) + " fragments after " + std::to_string(explosions) +
                   " explosions, " + std::to_string(expired) + " expired from " +
                   std::to_string(prev_->parts.size()));
    }

    // ---- the views: nothing shows outside a view's rows

    static int view_row(int dy, int limit, int centre) { return dy >= -limit && dy <= limit ? dy + centre : -500; }

    void check_views() {
        if (mode_ == one_player) {
            auto placed = [&](int x, int y, int sx, int sy, const char* what) {
                RULE(sx == x - cv::p1.x + 320 && sy == y - cv::p1.y + 240,
                       std::string(what) + " is not placed around player 1");
            };
            for (const cv::botship& b : cv::bots)
                if (b.health > 0 && b.x != 0) placed(b.x, b.y, b.sx1, b.sy1, "a bot");
            for (const cv::laser& l : cv::las)
                if (l.x != 0) placed(l.x, l.y, l.sx1, l.sy1, "a shot");
            for (const cv::particle& q : cv::parts)
                if (q.x != 0) placed(q.x, q.y, q.sx1, q.sy1, "a fragment");
            for (const cv::star& s : cv::p1_stars) placed(s.x, s.y, s.sx1, s.sy1, "a star");
            return;
        }
        // View 1 (top, player 1 at row 120) and view 2 (bottom, player 2 at
        // row 360); the other player shows in each from its own sx1, sy1.
        for (int v = 0; v < 2; ++v) {
            const cv::playership& own = ship(v);
            const cv::playership& other = ship(1 - v);
            const int centre = v == 0 ? 120 : 360;
            const std::string view = "view " + std::to_string(v + 1);
            auto placed = [&](int x, int y, int sx, int sy, int limit, const std::string& what) {
                const int dy = y - own.y;
                RULE(sx == x - own.x + 320 && sy == view_row(dy, limit, centre),
                       what + " " + std::to_string(dy) + " rows from player " + std::to_string(v + 1) +
                           " is at row " + std::to_string(sy) + " of " + view);
            };
            placed(other.x, other.y, other.sx1, other.sy1, 99, "player " + std::to_string(2 - v));
            for (const cv::botship& b : cv::bots)
                if (b.health > 0 && b.x != 0)
                    placed(b.x, b.y, v == 0 ? b.sx1 : b.sx2, v == 0 ? b.sy1 : b.sy2, 99, "a bot");
            for (const cv::laser& l : cv::las)
                if (l.x != 0) placed(l.x, l.y, v == 0 ? l.sx1 : l.sx2, v == 0 ? l.sy1 : l.sy2, 99, "a shot");
            for (const cv::particle& q : cv::parts)
                if (q.x != 0) placed(q.x, q.y, v == 0 ? q.sx1 : q.sx2, v == 0 ? q.sy1 : q.sy2, 119, "a fragment");
            // Stars: none more than 119 rows below the ship; view 2 shows
            // them only from row 240 to 470.
            for (const cv::star& s : v == 0 ? cv::p1_stars : cv::p2_stars) {
                const int dy = s.y - own.y;
                const int sx = v == 0 ? s.sx1 : s.sx2, sy = v == 0 ? s.sy1 : s.sy2;
                int want = dy > 119 ? -500 : dy + centre;
                if (v == 1 && (want < 240 || want > 470)) want = -500;
                RULE(sy == want, "a star " + std::to_string(dy) + " rows from player " + std::to_string(v + 1) +
                                       " is at row " + std::to_string(sy) + " of " + view);
                if (dy <= 119) RULE(sx == s.x - own.x + 320, "a star is off its column in " + view);
            }
        }
    }

    // ---- the end of a game

    // The one- and two-player games look at the ships' health with the
    // input, first in a tick; the duel after the collisions.
    bool destroyed() const {
        if (mode_ == duel) return cv::p1.health <= 0 || cv::p2.health <= 0;
        const int h1 = prev_->p[0].health, h2 = prev_->p[1].health;
        return mode_ == one_player ? h1 <= 0 : h1 < 1 && h2 < 1;
    }

    void check_end(bool ended) {
        if (!prev_ && mode_ != duel) return;
        if (ended) {
            if (!quit_in_tick_)
                RULE(destroyed(), "the game ended with no ship destroyed to end it and no Quit");
        } else {
            // The pause has not answered yet: con is still the tick's own.
            RULE(cv::con == !destroyed(),
                   destroyed() ? "the game goes on with the ships destroyed that end it"
                               : "the game is ending with no ship destroyed to end it");
        }
    }

    void end_screen(long ticks) {
        end_seen_ = true;
        // The duel's end screen names the winner: player 2 when player 1's
        // ship is destroyed (both destroyed included), player 1 when only
        // player 2's, nobody after Quit.
        if (mode_ == duel) {
            const int grey = makecol(60, 60, 60);
            const bool one = bc_test::shows_text("Player 1 WINS!!", 280, 150, makecol(0, 0, 255), grey);
            const bool two = bc_test::shows_text("Player 2 WINS!!", 280, 150, makecol(0, 255, 0), grey);
            const int want = cv::p1.health <= 0 ? 2 : cv::p2.health <= 0 ? 1 : 0;
            const int shown = one ? 1 : two ? 2 : 0;
            RULE(shown == want, "the duel's end screen names player " + std::to_string(shown) + ", not " +
                                      std::to_string(want) + " (0: nobody)");
        } else if (ticks == 0 && prev_) {
            // Ended by the pause's Quit: the bonus for the seconds survived.
            RULE(cv::p1.score == last_score_[0] + 500L * cv::secs1, "player 1's end score lacks its bonus");
            if (mode_ == two_players)
                RULE(cv::p2.score == last_score_[1] + 500L * cv::secs2, "player 2's end score lacks its bonus");
        }
    }

    const Script& script_;
    size_t visit_ = 0;
    bool visit_started_ = false;
    bool quit_clicked_ = false;
    long rests_ = 0;
    size_t seen_ = 0;
    bool mouse_down_ = false;
    long mouse_rest_ = 0;
    bool pointer_shown_ = false;

    bool in_game_ = false;
    Mode mode_ = one_player;
    size_t act_ = 0;
    int tick_in_act_ = 0;
    long game_ticks_ = 0;
    bool quitting_ = false;
    Act pause_;
    int pause_rests_ = 0;
    int pause_secs_[2] = {0, 0};
    bool paused_before_ = false;  // a pause's Continue restarted the clocks
    bool quit_in_tick_ = false;
    bool end_seen_ = false;
    int end_rests_ = 0;

    bool held_[2][5] = {};
    bool enter_held_ = false, pausing_ = false;
    Pos after_input_[2] = {};
    std::optional<Snap> prev_;
    long last_score_[2] = {0, 0};
    bool dead_before_[2] = {false, false};
};

// Plays a script in a fresh process; the failures it met, or "".
std::string play(const Script& s) {
    const bc_scene::Quiet q = bc_scene::quiet_process([&] {
        bc_scene::enter_game_folder("Corvahl");
        bc_scene::log_clear();
        Player player(s);
        cv::step_log = &player.steps;
        bc_scene::on_rest = [&player](unsigned ms) { player.on_rest(ms); };
        EXPECT_EQ(cv::run(), 0);
        EXPECT_TRUE(player.finished()) << "the program ended before the script's Quit";
    });
    return q.failed ? (q.said.empty() ? std::string("the scene failed") : q.said) : std::string();
}

TEST(Corvahl, EveryTickOfLongPlayKeepsTheStandingRules) {
    bc_prop::check(30, 8, [] {
        const Script s = *script();
        const std::string failure = play(s);
        RC_ASSERT(failure == std::string());
    });
}

}  // namespace
