// Tobbin's standing rules, checked after every tick of long seeded play: the
// program's own main runs headless (the scene harness takes its waits, sounds
// and device calls) from a sound setting and a saved game that the script
// chooses, and plays the script's keys and clicks through its menu, worlds,
// pauses, retries and end screens. After every wait the whole game state is
// compared with the one before, by the rules of the game:
//
// - the hero is never inside a brick; he walks one cell a frame only with the
//   key for that side (right wins over left), turns only by a walk key, falls
//   only where no brick is below and he is not rising, rises at most three
//   rows above the take-off row, starts a jump only from a brick with no
//   brick above;
// - a bot walks one cell a frame: patrolling, only onto a cell with a brick
//   under it; chasing, never into a brick nor onto a cell over a spike, grass,
//   a checkpoint, a cloud of worlds 2 to 4, the finish or code 9, away from
//   the hero only into sky, turning toward him only over such a safe cell;
//   it chases only from three columns on his row and gives up from four;
// - a bot dies only by the fireball on its cell, by the hero standing on it
//   from exactly one row above while not rising, or below row 45; it comes
//   back only when left more than 16 columns behind within its world's limit,
//   at its slot's place 8 rows above the hero;
// - the fireball flies along its row one cell a frame and ends only on a bot,
//   on a brick right ahead (a burst held 40 ms) or off the map; it is never
//   inside a brick, but for one still flying from the game before an attempt,
//   which keeps its cell until its first step in the new map;
// - the score moves only by a killed bot's points (750 or 1500; nothing for a
//   fall), a won world's bonus, back to the attempt's first score on a retry;
//   the bot counter only by one per bot placed or stood on;
// - at every frame's end: a hero on a spike, on a live bot's cell or below
//   the map's last row has died, one on the finish has won, and nothing else
//   ends a world but the pause; no live bot lies under his feet or 17 columns behind
//   him within the limit or below row 45; the frame waits 40 ms while bots
//   are counted and 80 ms otherwise;
// - no sound plays while the sound is off; the pointer is hidden from a
//   world's start screen to its end and shown on the menu;
// - every save the game writes passes its own load test, stands on no brick
//   and holds the game as it was left; the setting file holds the sound as it
//   is; the game's folder gains no file but those two;
// - at the first wait of every attempt, the pieces of the game are as the
//   transition table (tobbin_transitions.h) says the way in left them (New
//   Game, Continue, a won world, a retry), and the first frame moves on from
//   there by the rules above; at its start screen the game music plays once
//   and nothing else but what a retry carries (the first frame may already
//   win the world and change it).
//
// Every script leaves the menu by a click held until the menu reads it; back
// on the menu after play only its clicks count. The test prints how many
// scripts got into a world and what share of the waits were spent in one.
//
// A failing script is shrunk by RapidCheck and printed as C++ that replays it
// when pasted into kReplays below; BC_SCENE_TRACE=1 prints the state at each
// wait, TOBBIN_SCRIPTS=n plays n scripts instead of the usual few.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scene.h"
#include "property.h"
#include "tobbin_transitions.h"
#include "tobbinlib.h"
#include "world1.h"
#include "world2.h"
#include "world3.h"
#include "world4.h"

int tobbin_main();  // main.cpp's main, renamed for this binary

namespace {

namespace fs = std::filesystem;
using namespace tobbin;
using namespace tobbin_transitions;

// ---- scripts ----

// Keys a step holds.
enum : unsigned { R = 1, L = 2, SP = 4, M = 8, ENTER = 16, K1 = 32, K2 = 64, K3 = 128, ESC = 256 };
const std::pair<unsigned, int> KEYS[] = {{R, KEY_RIGHT}, {L, KEY_LEFT}, {SP, KEY_SPACE}, {M, KEY_M},   {ENTER, KEY_ENTER},
                                         {K1, KEY_1},    {K2, KEY_2},   {K3, KEY_3},     {ESC, KEY_ESC}};
const char* const KEY_NAMES[] = {"R", "L", "SP", "M", "ENTER", "K1", "K2", "K3", "ESC"};

// Held for `ticks` waits; with `click`, the left button is down at (mx, my)
// in the step's first wait, or in every one of them with `hold`.
struct Step {
    unsigned keys = 0;
    int ticks = 1;
    bool click = false;
    int mx = 0, my = 0;
    bool hold = false;
};

// A bot put near the hero in the first frame of the first world played:
// bots reach every cell by walking and falling, and this brings them beside
// the cells and to the rows where their rules differ, facing either way,
// patrolling or chasing.
struct Place {
    int bot = 0;  // g1, g2, g3, t1, t2
    int dx = 0, dy = 0, dir = 1, attack = 0;
};

struct Script {
    bool sound_on = true;
    bool has_save = false;
    Saved save;
    std::vector<Step> steps;
    std::vector<Place> bots = {};
};

void show_keys(unsigned k, std::ostream& os) {
    if (k == 0) {
        os << "0";
        return;
    }
    bool first = true;
    for (size_t i = 0; i < std::size(KEYS); ++i)
        if (k & KEYS[i].first) {
            os << (first ? "" : "|") << KEY_NAMES[i];
            first = false;
        }
}

std::ostream& operator<<(std::ostream& os, const Script& s) {
    os << "{" << (s.sound_on ? "true" : "false") << ", " << (s.has_save ? "true" : "false") << ", {"
       << s.save.world << ", " << s.save.x << ", " << s.save.y << ", " << s.save.dir << ", " << s.save.score
       << "}, {";
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const Step& st = s.steps[i];
        os << (i ? ", " : "") << "{";
        show_keys(st.keys, os);
        os << ", " << st.ticks;
        if (st.click) os << ", true, " << st.mx << ", " << st.my << (st.hold ? ", true" : "");
        os << "}";
    }
    os << "}, {";
    for (size_t i = 0; i < s.bots.size(); ++i) {
        const Place& b = s.bots[i];
        os << (i ? ", " : "") << "{" << b.bot << ", " << b.dx << ", " << b.dy << ", " << b.dir << ", " << b.attack << "}";
    }
    return os << "}}";
}

void showValue(const Script& s, std::ostream& os) { os << s; }

// Scripts found once and kept: each replays first.
const Script kReplays[] = {
    // A fireball thrown onto a bot in the hero's own cell: the kill, then its step on.
    {false, true, {1, 1, 0, 1, 2500}, {{0, 2, true, 360, 70}, {R | K1, 1, true, 330, 160}, {R | K1, 1}, {R | L | SP | K1, 4},
      {R, 1}, {R | K1, 8}, {R, 1, true, 330, 50}, {R | SP | K1, 4}, {R, 4}, {R | M, 4}}},
    // World 1 won in mid-jump: world 2's start screen comes before he is placed standing, and
    // his first frame there starts a jump of its own.
    {false, true, {1, 64, 7, 1, 2500}, {{0, 2, true, 360, 70}, {R | K1, 1, true, 330, 50}, {R, 2}, {R, 1}, {R, 1},
      {R | K1, 1}, {R, 2}, {R | K1, 2}, {R, 1}, {R, 1}, {R | K1, 2}, {R | K1, 1}, {SP, 4}, {R | SP | K1, 16},
      {SP, 2}}},
    // A game left from the pause in mid-jump, with its bonus still to come, then New Game with Space
    // held: the first frame starts a jump of its own from the start cell, and the attempt begins at 0.
    {false, false, {}, {{0, 3, true, 360, 180, true}, {SP, 1}, {ENTER, 3}, {ENTER | K3, 1},
      {0, 2, true, 360, 180, true}, {SP, 4}}},
    // Continue onto world 3's finish: the first frame wins, stops the game music and plays the win.
    {true, true, {3, 152, 26, 1, 2500}, {{0, 3, true, 360, 70, true}, {R, 4, true, 330, 50}}},
    // The same onto world 4's finish: the win's music loops from the first frame on.
    {true, true, {4, 25, 25, 2, 2500}, {{0, 3, true, 360, 70, true}, {R, 4}}},
    // There, Enter in that frame and "1. Continue" take the win away, and its music loops on
    // through a death into the retry, beside the game music started anew.
    {true, true, {4, 26, 25, 2, 2500}, {{0, 3, true, 360, 70, true}, {ENTER | K1, 2}, {R | SP, 8}, {R | K1, 4}}},
    // A fireball thrown in world 1, the game left, then Continue into world 2: the ball flies
    // on from a cell that is a brick of world 2's map until its first step there.
    {false, true, {2, 79, 5, 1, 1}, {{0, 3, true, 360, 180, true}, {M, 2}, {ENTER | K3, 16},
      {R | K1, 2, true, 330, 50}, {R, 4, true, 330, 50}, {R | SP, 1, true, 330, 50}, {R, 1}}},
};

const world_def* const WORLDS[5] = {nullptr, &world1_def(), &world2_def(), &world3_def(), &world4_def()};

// Menu boxes, their corners and just beside them; the instructions' Back.
const int BOXES[][4] = {{300, 40, 420, 100}, {300, 150, 420, 210}, {300, 230, 420, 290},
                        {300, 390, 420, 450}, {10, 10, 130, 70},    {400, 400, 520, 460}};

// Cells worth standing on: a brick below, beside any code but sky and brick
// or at a map's edges.
std::vector<std::array<int, 2>> hot_cells(const world_def& d) {
    std::vector<std::array<int, 2>> out;
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            // Standing on a brick, where bots patrol and chase on his row.
            if (cell(d, x, y) == 1 || cell(d, x, y + 1) != 1) continue;
            bool hot = x <= 1 || x >= d.w - 2 || y <= 1 || y >= d.h - 2;
            for (int dy = -2; dy <= 2 && !hot; ++dy)
                for (int dx = -3; dx <= 3 && !hot; ++dx) hot = cell(d, x + dx, y + dy) >= 2;
            if (hot) out.push_back({x, y});
        }
    return out;
}

const std::vector<std::array<int, 2>>& hot(int w) {
    static const std::vector<std::array<int, 2>> h[5] = {
        {}, hot_cells(world1_def()), hot_cells(world2_def()), hot_cells(world3_def()), hot_cells(world4_def())};
    return h[w];
}

rc::Gen<Step> gen_step() {
    // Walks and jumps most, the fireball often, the pause now and then with
    // one of its answers, and the answers and Esc alone for the end screens.
    const std::vector<unsigned> keys = {R,      R,      L,      R | SP, L | SP,     SP,         M,
                                        R | M,  L | M,  R | L,  R | L | SP, R | SP | M, 0,
                                        ENTER | K1, ENTER | K2, ENTER | K3, ENTER, K1, K2, K3, ESC};
    return rc::gen::apply(
        [keys](size_t k, bool with1, int ticks, int click_kind, size_t box, int side, int dx, int dy) {
            Step s;
            s.keys = keys[k % keys.size()];
            // 1 held in the background answers the retry screen at once.
            if (with1) s.keys |= K1;
            s.ticks = ticks;
            if (click_kind == 0) {
                s.click = true;
                const int* b = BOXES[box % std::size(BOXES)];
                // Inside, on an edge or just outside one of the four sides.
                int x = (b[0] + b[2]) / 2 + dx, y = (b[1] + b[3]) / 2 + dy;
                if (side == 1) x = b[0] + dx % 2;
                if (side == 2) x = b[2] + dx % 2;
                if (side == 3) y = b[1] + dy % 2;
                if (side == 4) y = b[3] + dy % 2;
                s.mx = x;
                s.my = y;
            }
            return s;
        },
        rc::gen::inRange<size_t>(0, 21), rc::gen::weightedElement<bool>({{3, false}, {2, true}}),
        rc::gen::weightedElement<int>({{6, 1}, {4, 2}, {3, 4}, {2, 8}, {1, 16}}),
        rc::gen::weightedElement<int>({{1, 0}, {9, 1}}), rc::gen::inRange<size_t>(0, std::size(BOXES)),
        rc::gen::inRange(0, 5), rc::gen::inRange(-30, 31), rc::gen::inRange(-20, 21));
}

// A saved game, and whether it fails the load test.
rc::Gen<std::pair<Saved, bool>> gen_save() {
    return rc::gen::apply(
        [](int w, bool near, size_t i, int ax, int ay, int dir, int score, int bad) {
            Saved s;
            s.world = w;
            const world_def& d = *WORLDS[w];
            if (near) {
                const auto& h = hot(w);
                s.x = h[i % h.size()][0];
                s.y = h[i % h.size()][1];
            } else {
                // Any cell but a brick, searched from (ax, ay) row by row.
                int i = (ay % d.h) * d.w + ax % d.w;
                while (d.map[i] == 1) i = (i + 1) % (d.w * d.h);
                s.x = i % d.w;
                s.y = i / d.w;
            }
            s.dir = dir;
            s.score = score;
            // Now and then a save that fails the load test, one field or two.
            if (bad == 1) s.world = 0;
            if (bad == 2) s.dir = 0;
            if (bad == 3) s.world = s.dir = 0;
            if (bad == 4) s.score = -1;
            if (bad == 5) s.x = 400;
            return std::make_pair(s, bad != 0);
        },
        rc::gen::inRange(1, 5), rc::gen::weightedElement<bool>({{4, true}, {1, false}}),
        rc::gen::inRange<size_t>(0, 100000), rc::gen::inRange(0, 1000), rc::gen::inRange(0, 1000),
        rc::gen::inRange(1, 3), rc::gen::weightedElement<int>({{1, 0}, {3, 2500}, {1, 1}}),
        rc::gen::weightedElement<int>({{30, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}));
}

rc::Gen<Place> gen_place() {
    return rc::gen::apply(
        [](int b, int dx, int dy, int dir, int attack) { return Place{b, dx, dy, dir, attack}; },
        rc::gen::inRange(0, 5), rc::gen::inRange(-5, 6),
        rc::gen::weightedElement<int>({{6, 0}, {2, 1}, {2, -1}, {1, 2}, {1, -2}, {1, 3}}), rc::gen::inRange(1, 3),
        rc::gen::weightedElement<int>({{1, 0}, {2, 1}}));
}

rc::Gen<Script> gen_script() {
    return rc::gen::apply(
        [](bool sound, int start, std::pair<Saved, bool> save, std::vector<Step> steps, std::vector<Place> places) {
            Script s;
            s.sound_on = sound;
            s.has_save = start != 2;
            s.save = save.first;
            // A save that fails the load test is left for a Continue in play,
            // but for the sound switch's scripts, which Continue onto it.
            if (save.second && start == 0) start = 1;
            // The menu is left first: Continue, New Game (also with no save
            // at all), now and then the sound switch before Continue. Each
            // click is held through the menu's redraw (500 ms) and its next
            // wait (50), when the menu reads it; the one that leaves the menu
            // through the menu's last wait, so that the first frame reads the
            // keys of the first step.
            Step first;
            first.click = true;
            first.hold = true;
            first.mx = 360;
            first.my = start == 1 || start == 2 ? 180 : 70;
            if (start == 3) first.my = 420;
            first.ticks = start == 3 ? 2 : 3;
            s.steps.push_back(first);
            if (start == 3) {
                Step again = first;
                again.my = 70;
                again.ticks = 3;
                s.steps.push_back(again);
            }
            s.steps.insert(s.steps.end(), steps.begin(), steps.end());
            s.bots = places;
            return s;
        },
        rc::gen::arbitrary<bool>(), rc::gen::weightedElement<int>({{12, 0}, {3, 1}, {1, 2}, {1, 3}}), gen_save(),
        rc::gen::nonEmpty(rc::gen::container<std::vector<Step>>(gen_step())),
        rc::gen::resize(5, rc::gen::container<std::vector<Place>>(gen_place())));
}

// ---- the game's state after each wait ----

struct Snap : State {
    unsigned ms = 0;
    long tick = 0;
    int menu = 0, mute = 0;
    int state[5] = {};
    unsigned keys = 0;  // held from this wait on
};

Snap snap(unsigned ms, long tick) {
    Snap s;
    static_cast<State&>(s) = game_state();
    s.ms = ms;
    s.tick = tick;
    s.menu = menu;
    s.mute = mute;
    s.state[1] = w1c;
    s.state[2] = w2c;
    s.state[3] = w3c;
    s.state[4] = w4c;
    return s;
}

const int POINTS[5] = {750, 750, 750, 1500, 1500};  // g1, g2, g3, t1, t2
const int BACK_OFFSET[6] = {0, 8, 15, 22, 30, 35};   // by slot
const int LIMIT[5] = {0, 55, 95, 130, -1};
const int WIN_CODE[5] = {0, 2, 3, 3, 3};
const char* const GAME_MUSIC = "Sound_FX/gback.wav";

// What the program does between two waits, judged by the rules above. Each
// broken rule is one line of `faults`.
class Judge {
public:
    Judge() = default;

    std::string faults;

    void fault(const std::string& what) {
        if (faults.size() < 4000) faults += "tick " + std::to_string(now_.tick) + " (" + std::to_string(now_.ms) +
                                            " ms): " + what + "\n";
    }

    // Called at every wait with the keys the script holds from now on.
    // The state was changed by the script between two waits: judge from it.
    void rebase() {
        const unsigned k = prev_.keys, ms = prev_.ms;
        const long t = prev_.tick;
        prev_ = snap(ms, t);
        prev_.keys = k;
    }

    void at_wait(unsigned ms, long tick, unsigned keys) {
        now_ = snap(ms, tick);
        now_.keys = keys;
        if (std::getenv("BC_SCENE_TRACE"))
            std::fprintf(stderr, "%ld: %ums world %d hero %d,%d dir %d jump %d ty %d score %d ball %d %d,%d dir %d botc %d keys %x\n",
                         tick, ms, world, p.x, p.y, p.dir, p.jump, p.ty, p.score, bul.shot, bul.x, bul.y, bul.dir, botc, keys);
        read_log();
        // A save is judged against the world just played, before the phase moves on.
        left_world_ = ms == 2000 && phase_ == WORLD && played_ != 0 && now_.world != played_ ? played_ : 0;
        check_files();
        if (ms == 2000 && have_prev_) {
            // Between worlds only the bonus of the world won; a retry brings back the attempt's first score.
            if (left_world_ != 0 && now_.p.score - prev_.p.score != BONUS[left_world_])
                fault("world " + std::to_string(left_world_) + " won gave " +
                      std::to_string(now_.p.score - prev_.p.score) + " points");
            if (prev_.p.dead == 1 && now_.p.score != now_.p.tscore)
                fault("a retry begins with " + std::to_string(now_.p.score) + " points, not the attempt's " +
                      std::to_string(now_.p.tscore));
        }
        if (entered_menu_) {
            phase_ = MENU;
            played_ = 0;
        }
        if (ms == 2000) {
            // A way into a world begins here; the game before it is the one of the last wait.
            const bool from_menu = phase_ == MENU;
            if (phase_ == MENU) way_ = now_.menu == 6 ? NEW_GAME : CONTINUE;
            if (phase_ == WORLD) way_ = now_.world != played_ ? WON : RETRY;
            before_ = prev_;
            if (way_ == CONTINUE) loaded_ = read_save();
            phase_ = WORLD;
            played_ = now_.world;
            // A fireball still flying from the game before keeps its cell, which may be a
            // brick of this map, until its first step here.
            ball_in_ = now_.bul.shot == 1;
            ball_in_x_ = now_.bul.x;
            ball_in_y_ = now_.bul.y;
            // The music the attempt starts, judged before the first frame, whose win may change it.
            check_start_music(from_menu ? std::map<std::string, int>{} : carried_music_);
        }
        if (phase_ == WORLD && ms == 15) phase_ = WINNER;
        if (phase_ == MENU && ms == 5) phase_ = CORRUPT;
        ++waits_;
        if (phase_ == WORLD && ms != 2000) {
            ++world_waits_;
            highest_ = std::max(highest_, now_.world);
            carried_music_ = music_;
            carried_music_.erase(GAME_MUSIC);
        }

        check_pointer_and_sound();
        if (phase_ == WORLD && have_prev_ && prev_.ms == 2000 && ms != 2000)
            check_transition();
        else if (phase_ == WORLD && have_prev_ && prev_phase_ == WORLD)
            check_world(prev_, now_);
        keys_before_ = prev_.keys;
        prev_ = now_;
        prev_phase_ = phase_;
        have_prev_ = true;
        entered_menu_ = false;
        new_plays_ = 0;
    }

    bool in_menu() const { return phase_ == MENU; }

    // How far the script went: the highest world played and the waits spent in one.
    int highest_ = 0;
    long waits_ = 0, world_waits_ = 0;

private:
    enum Phase { START_UP, MENU, WORLD, WINNER, CORRUPT };

    void read_log() {
        const auto& log = bc_scene::log();
        for (; log_seen_ < log.size(); ++log_seen_) {
            const std::string& l = log[log_seen_];
            const std::string what = l.substr(l.find(' ') + 1);
            if (what == "show_mouse screen") pointer_shown_ = true;
            if (what.rfind("show_mouse NULL", 0) == 0) pointer_shown_ = false;
            if (what == "load Sound_FX/ouch.wav") entered_menu_ = true;
            if (what.rfind("play ", 0) == 0) ++new_plays_;
            // The music that plays: looped sounds until they are stopped.
            const std::string file = what.substr(what.find(' ') + 1, what.find(' ', 5) - what.find(' ') - 1);
            if (what.rfind("play ", 0) == 0 && what.size() > 7 && what.compare(what.size() - 7, 7, " loop=1") == 0)
                ++music_[file];
            if (what.rfind("stop ", 0) == 0) music_.erase(file);
        }
    }

    void check_pointer_and_sound() {
        if (new_plays_ > 0 && now_.mute != 1 && (!have_prev_ || prev_.mute != 1))
            fault("a sound played with the sound off");
        if (phase_ == WORLD && pointer_shown_) fault("the pointer is shown in play");
        if (phase_ == MENU && (now_.ms == 50 || now_.ms == 500) && !pointer_shown_)
            fault("the pointer is hidden on the menu");
    }

    static bool stat_of(const char* path, long long& mark) {
        struct stat st;
        if (stat(path, &st) != 0) {
            mark = -1;
            return false;
        }
        mark = st.st_size * 1000003LL + st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL;
        return true;
    }

    void check_files() {
        long long m;
        stat_of("Settings/Tobbin.cfg", m);
        if (m != cfg_mark_) {
            cfg_mark_ = m;
            if (have_prev_) {
                std::ifstream f("Settings/Tobbin.cfg");
                int code = 0;
                f >> code;
                if (code != (now_.mute == 1 ? 4721 : 3958))
                    fault("the setting file holds " + std::to_string(code) + " with the sound " +
                          (now_.mute == 1 ? "on" : "off"));
            }
        }
        stat_of("Settings/savegame.svg", m);
        if (m != save_mark_) {
            save_mark_ = m;
            if (have_prev_) check_save();
        }
    }

    // The saved game read back through the program's own unscramble, the
    // game's state left as it was.
    static Saved read_save(unsigned* faults_of_save = nullptr) {
        const Snap keep = snap(0, 0);
        const int bufs[5] = {wbuf, xbuf, ybuf, dirbuf, sbuf};
        load_save();
        Saved s{world, p.x, p.y, p.dir, p.score};
        if (faults_of_save) *faults_of_save = save_faults();
        world = keep.world;
        p = keep.p;
        wbuf = bufs[0], xbuf = bufs[1], ybuf = bufs[2], dirbuf = bufs[3], sbuf = bufs[4];
        return s;
    }

    void check_save() {
        std::ifstream f("Settings/savegame.svg");
        std::string first;
        std::getline(f, first);
        if (first == "The gamesave was corrupt!") return;
        unsigned faults_of_save = 0;
        const Saved s = read_save(&faults_of_save);
        std::ostringstream what;
        what << "world " << s.world << " at " << s.x << "," << s.y << " facing " << s.dir << " score " << s.score;
        if (faults_of_save != 0) fault("a save its own load test refuses: " + what.str());
        if (s.world >= 1 && s.world <= 4 && cell(*WORLDS[s.world], s.x, s.y) == 1)
            fault("a save inside a brick: " + what.str());
        // Left from a world: where he stood, with the score before the world's bonus.
        // Between worlds: the next world's start, or what Continue loaded.
        Saved want;
        if (now_.world == 5 && played_ >= 1)
            want = {played_, now_.p.x, now_.p.y, now_.p.dir, now_.p.score - BONUS[played_]};
        else
            want = {now_.world, now_.p.x, now_.p.y, now_.p.dir, now_.p.score};
        if (s.world != want.world || s.x != want.x || s.y != want.y || s.dir != want.dir || s.score != want.score)
            fault("saved " + what.str() + ", not the game as it was: world " + std::to_string(want.world) + " at " +
                  std::to_string(want.x) + "," + std::to_string(want.y) + " facing " + std::to_string(want.dir) +
                  " score " + std::to_string(want.score));
        if (now_.world != 5 && now_.ms == 2000 && s.world >= 2 && left_world_ == s.world - 1 &&
            (s.x != START[s.world][0] || s.y != START[s.world][1] || s.dir != 2))
            fault("the save after a won world is not the next world's start: " + what.str());
    }

    // The first wait of a world's attempt, by the transition table: the way in
    // leaves the game as the table says, and the first frame moves on from there
    // by the rules of every frame.
    void check_transition() {
        const int w = now_.world;
        if (w < 1 || w > 4) return;
        Snap a = prev_;  // the start screen's wait, with the keys the first frame reads
        static_cast<State&>(a) = after(way_, before_, w, loaded_);
        // A frame never changes these; at a jump start's 70 ms nothing but the walk has moved yet.
        unsigned long mask = pieces({HERO_DEAD, TSCORE});
        if (now_.ms == 70) {
            mask |= pieces({HERO_JUMP, SCORE, BALL_SHOT, BALL_PLACE, BALL_DIR, BOT_PLACE, BOT_DIR, BOT_MODE,
                            BOT_DEAD, BOTC});
            if (!(a.keys & (R | L))) mask |= pieces({HERO_PLACE, HERO_DIR});
        }
        const std::string broken = differences(a, now_, mask);
        if (!broken.empty()) fault(std::string(WAY_NAMES[way_]) + " into world " + std::to_string(w) + ":\n" + broken);
        check_world(a, now_);
    }

    // At the start screen's wait: the way in has stopped the game music and
    // started it once. The menu has stopped every other music; between worlds
    // and on a retry the rest plays on (world 4's win music, when the pause
    // took its win away): `carried`, as the last wait of play left it.
    void check_start_music(std::map<std::string, int> want) {
        const int w = now_.world;
        if (w < 1 || w > 4 || rule(MUSIC, way_) != WORLD_MUSIC) return;
        if (now_.mute == 1) want[GAME_MUSIC] = 1;
        if (music_ != want) {
            std::string playing;
            for (const auto& [f, n] : music_) playing += " " + f + " x" + std::to_string(n);
            fault(std::string(WAY_NAMES[way_]) + " into world " + std::to_string(w) + ": the music is" +
                  (playing.empty() ? " none" : playing));
        }
    }

    // From one wait to the next inside a world's attempt.
    void check_world(const Snap& a, const Snap& b) {
        const int w = b.world;
        if (w < 1 || w > 4) return;
        const world_def& d = *WORLDS[w];
        auto at = [&](int x, int y) { return cell(d, x, y); };

        // Every wait of a world: never inside a brick.
        if (at(b.p.x, b.p.y) == 1) fault("the hero is inside a brick at " + cell_name(b.p.x, b.p.y));
        // (On a start screen a jump left from the world before is not yet cleared.)
        if (b.ms != 2000 && b.p.jump == 1 && (b.p.ty - b.p.y < 0 || b.p.ty - b.p.y > 3))
            fault("the hero rose " + std::to_string(b.p.ty - b.p.y) + " rows above his take-off row");
        // A new attempt begins at the start screen: placement and bots come after it.
        if (b.ms == 2000 || a.world != b.world) return;
        if (a.p.dead == 1 || b.p.dead == 1) return;  // the retry screen and the respawn

        const unsigned k = a.keys;  // what the program read between the two waits
        check_hero(a, b, k, at);
        const int newly_dead_points = check_bots(a, b, d, at);
        check_fireball(a, b, k, d, at);
        if (b.p.score - a.p.score != newly_dead_points)
            fault("the score moved by " + std::to_string(b.p.score - a.p.score) + " where the bots killed give " +
                  std::to_string(newly_dead_points));
        check_pacing_and_frame_end(a, b, d, at);
    }

    template <class At>
    void check_hero(const Snap& a, const Snap& b, unsigned k, At at) {
        const int dx = b.p.x - a.p.x, dy = b.p.y - a.p.y;
        if (dx < -1 || dx > 1 || dy < -1 || dy > 1)
            fault("the hero jumped from " + cell_name(a.p.x, a.p.y) + " to " + cell_name(b.p.x, b.p.y));
        if (dx == 1 && !((k & R) && a.p.dir == 2 && at(a.p.x + 1, a.p.y) != 1))
            fault("the hero stepped right without Right held facing right, or into a brick");
        if (dx == -1 && !((k & L) && !(k & R) && a.p.dir == 1 && at(a.p.x - 1, a.p.y) != 1))
            fault("the hero stepped left without Left alone held facing left, or into a brick");
        if (b.p.dir != a.p.dir) {
            if (dx != 0) fault("the hero turned and stepped in one frame");
            if (!((b.p.dir == 2 && (k & R)) || (b.p.dir == 1 && (k & L) && !(k & R))))
                fault("the hero turned to face " + std::to_string(b.p.dir) + " without that walk key alone");
        }
        if (dy == 1 && (a.p.jump == 1 || b.p.jump == 1 || at(b.p.x, a.p.y + 1) == 1))
            fault("the hero fell while rising or through a brick");
        if (dy == -1 && (b.p.jump != 1 || at(b.p.x, b.p.y) == 1))
            fault("the hero rose without a jump");
        if (a.p.jump == 0 && b.p.jump == 1) {
            // The jump starts after its 70 ms: Space was read before them.
            if (a.ms != 70) fault("a jump start not held 70 ms");
            if (!(keys_before_ & SP) || at(b.p.x, a.p.y + 1) != 1 || at(b.p.x, a.p.y - 1) == 1 || b.p.ty != a.p.y)
                fault("a jump started without Space, a brick below and room above, at " + cell_name(b.p.x, a.p.y));
        }
        if (b.ms == 20 && b.p.draw != 1) fault("the walk pictures' wait in a frame without a walk key");
    }

    // Returns the points the bots newly killed give.
    template <class At>
    int check_bots(const Snap& a, const Snap& b, const world_def& d, At at) {
        int points = 0, placed = 0, stood = 0;
        for (int i = 0; i < 5; ++i) {
            const bot &x = a.b[i], &y = b.b[i];
            const std::string name = std::string(i < 3 ? "g" : "t") + std::to_string(i < 3 ? i + 1 : i - 2);
            const bool moved_far = std::abs(y.x - x.x) > 1 || y.y < x.y || y.y > x.y + 1;
            if (moved_far || (x.dead && !y.dead)) {
                // Brought back: only from more than 16 columns behind, within the world's limit.
                ++placed;
                const int hx = b.p.x;
                if (!(hx - x.x >= 16 && LIMIT[d.number] >= 0 && hx <= LIMIT[d.number]))
                    fault(name + " brought back from " + cell_name(x.x, x.y) + " with the hero at " +
                          cell_name(hx, b.p.y));
                if (y.x != hx + BACK_OFFSET[SLOT[i]] || y.y != b.p.y - 8 || y.dir != 1 || y.attack != 0 ||
                    (y.dead && y.y <= 45))
                    fault(name + " brought back to " + cell_name(y.x, y.y) + " facing " + std::to_string(y.dir) +
                          ", not its slot's place ahead of the hero");
                continue;
            }
            if (x.dead) {
                if (y.x != x.x || y.y != x.y) fault(name + " moved while dead");
                continue;
            }
            if (y.dead) {
                const bool by_ball = b.ms == 50 && b.bul.shot == 0 && b.bul.x == y.x && b.bul.y == y.y;
                const bool by_feet = y.x == b.p.x && y.y == b.p.y + 1 && b.p.jump == 0;
                const bool by_fall = y.y > 45;
                if (!by_ball && !by_feet && !by_fall)
                    fault(name + " died at " + cell_name(y.x, y.y) + " with the hero at " + cell_name(b.p.x, b.p.y) +
                          " and the fireball at " + cell_name(b.bul.x, b.bul.y));
                if (!by_fall) points += POINTS[i];
                if (by_feet && !by_ball) ++stood;
            }
            check_bot_step(name, x, y, a, b, at);
        }
        if (b.botc - a.botc != placed - stood)
            fault("the bot counter moved by " + std::to_string(b.botc - a.botc) + " with " + std::to_string(placed) +
                  " bots placed and " + std::to_string(stood) + " stood on");
        return points;
    }

    template <class At>
    void check_bot_step(const std::string& name, const bot& x, const bot& y, const Snap& a, const Snap& b, At at) {
        const int dx = y.x - x.x;
        const int hx = b.p.x;  // the hero has walked before the bots
        const int s = x.dir == 1 ? -1 : 1;
        const int ahead = at(x.x + s, x.y), below = at(x.x + s, x.y + 1);
        const std::string where = " at " + cell_name(x.x, x.y) + " facing " + std::to_string(x.dir) +
                                  " (ahead " + std::to_string(ahead) + ", below it " + std::to_string(below) +
                                  ") with the hero at " + cell_name(hx, a.p.y);
        if (x.x == hx && (dx != 0 || y.dir != x.dir || y.attack != x.attack))
            fault(name + " moved, turned or changed mode in the hero's column" + where);
        if (y.y == x.y + 1 && at(y.x, x.y + 1) == 1) fault(name + " fell through a brick" + where);
        if (x.attack == 0) {
            if (dx != 0 && !(dx == s && below == 1 && ahead != 1))
                fault(name + " patrolling stepped " + std::to_string(dx) + where);
            if (y.dir != x.dir && !(dx == 0 && (ahead == 1) == (below == 1)))
                fault(name + " patrolling turned" + where);
            if (y.attack == 1 && !(std::abs(y.x - hx) <= 3 && x.y == a.p.y))
                fault(name + " started chasing from " + cell_name(y.x, x.y) + where);
        } else {
            const int side = hx < x.x ? 1 : 2;
            if (dx != 0 && !(dx == s && ahead != 1 && below < 3 && (x.dir == side || ahead == 0)))
                fault(name + " chasing stepped " + std::to_string(dx) + where);
            if (y.dir != x.dir) {
                const int sx = x.x + (side == 1 ? -1 : 1);
                if (!(dx == 0 && x.dir != side && y.dir == side && at(sx, x.y) == 0 && at(sx, x.y + 1) < 3))
                    fault(name + " chasing turned" + where);
            }
            if (y.attack == 0 && std::abs(y.x - hx) < 4) fault(name + " gave up the chase within 3 columns" + where);
        }
    }

    template <class At>
    void check_fireball(const Snap& a, const Snap& b, unsigned k, const world_def& d, At at) {
        const projectile &x = a.bul, &y = b.bul;
        const bool off_map = y.x < 0 || y.x >= d.w || y.y < 0 || y.y >= d.h;
        const int s = y.dir == 1 ? -1 : 1;
        // After a kill (its 50 ms) the ball still takes its step along its row.
        const bool step_after_kill = a.ms == 50 && y.x == x.x + s && y.y == x.y && y.dir == x.dir;
        const bool thrown =
            x.shot == 0 && (y.shot == 1 || y.y != x.y || y.dir != x.dir || (y.x != x.x && !step_after_kill));
        auto killed_here = [&] {
            for (int i = 0; i < 5; ++i)
                if (!a.b[i].dead && b.b[i].dead && b.b[i].x == y.x && b.b[i].y == y.y) return true;
            return false;
        };
        if (thrown) {
            if (!(k & M)) fault("a fireball thrown without M");
            if (y.y != a.p.y || y.dir != b.p.dir) fault("a fireball thrown off the hero's row or facing");
        }
        if (x.shot == 1 && y.shot == 1 && (y.y != x.y || y.dir != x.dir || (y.x != x.x && y.x != x.x + s)))
            fault("the fireball went from " + cell_name(x.x, x.y) + " to " + cell_name(y.x, y.y));
        const bool not_stepped_here = ball_in_ && y.x == ball_in_x_ && y.y == ball_in_y_;
        if (y.shot == 1 && at(y.x, y.y) == 1 && !not_stepped_here)
            fault("the fireball is inside a brick at " + cell_name(y.x, y.y));
        if (y.shot == 0 || !not_stepped_here) ball_in_ = false;
        const bool ended = (x.shot == 1 || thrown) && y.shot == 0;
        if (ended) {
            const bool burst = at(y.x + s, y.y) == 1 && b.ms == 40;
            if (!burst && !killed_here() && !off_map)
                fault("the fireball ended at " + cell_name(y.x, y.y) + " with no brick ahead, no bot and in the map");
        }
    }

    template <class At>
    void check_pacing_and_frame_end(const Snap& a, const Snap& b, const world_def& d, At at) {
        if (b.ms == 35 && b.botc <= 0) fault("the bots' 35 ms with no bot counted");
        const bool end = b.ms == 80 || (b.ms == 40 && (a.ms == 35 || a.ms == 10));
        if (!end) return;
        if (b.ms == 80 && b.botc > 0) fault("an 80 ms frame with bots counted");
        if (b.p.draw != 0) fault("the walk flag left set at a frame's end");
        const int state = b.state[d.number];
        // Enter held at step 10 shows the pause, whose answer replaces the state.
        const bool paused = a.ms == 10 || (a.keys & ENTER);
        const int c = at(b.p.x, b.p.y);
        bool bot_on = false;
        for (const bot& o : b.b) bot_on |= !o.dead && o.x == b.p.x && o.y == b.p.y;
        if (!paused) {
            if (c == 5 || c == 8) {
                if (state != WIN_CODE[d.number]) fault("on the finish and not won");
            } else if (c == 3 || bot_on || b.p.y >= d.h) {
                if (state != 1) fault(std::string("not dead on ") + (c == 3 ? "a spike" : bot_on ? "a bot" : "leaving the map"));
            } else if (state != 0) {
                fault("the world ended (" + std::to_string(state) + ") with nothing under the hero at " +
                      cell_name(b.p.x, b.p.y));
            }
        }
        for (int i = 0; i < 5; ++i) {
            const bot& o = b.b[i];
            const bool placed_now = o.x != a.b[i].x && std::abs(o.x - a.b[i].x) > 1;
            if (b.p.x - o.x > 16 && LIMIT[d.number] >= 0 && b.p.x <= LIMIT[d.number])
                fault("a bot left 17 columns behind at " + cell_name(o.x, o.y) + " was not brought back");
            if (o.dead) continue;
            if (o.y > 45) fault("a live bot below row 45");
            if (o.x == b.p.x && o.y == b.p.y + 1 && b.p.jump == 0)
                fault("a live bot under the hero's feet at " + cell_name(o.x, o.y));
            if (b.bul.shot == 1 && o.x == b.bul.x && o.y == b.bul.y && !placed_now)
                fault("a live bot on the flying fireball's cell " + cell_name(o.x, o.y));
        }
    }

    static std::string cell_name(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

    Snap now_, prev_;
    unsigned keys_before_ = 0;  // held from the wait before prev_
    bool have_prev_ = false;
    Phase phase_ = START_UP, prev_phase_ = START_UP;
    int played_ = 0, left_world_ = 0;
    size_t log_seen_ = 0;
    bool pointer_shown_ = false, entered_menu_ = false;
    Way way_ = NEW_GAME;
    State before_;
    Saved loaded_;
    std::map<std::string, int> music_;
    std::map<std::string, int> carried_music_;  // but the game music, at the last wait of play
    int new_plays_ = 0;
    bool ball_in_ = false;  // flying in from before the attempt, not yet stepped
    int ball_in_x_ = 0, ball_in_y_ = 0;
    long long cfg_mark_ = -2, save_mark_ = -2;
};

// ---- running a script ----

// The folder the game is played in: in memory where the system has it, so
// that the game's synced writes cost nothing.
fs::path scratch_root() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// The game's sounds, each a few samples long: only their names reach the
// log, and the music would cost every menu entry its loading time.
fs::path short_sounds() {
    static const fs::path dir = [] {
        char tmpl[4096];
        std::snprintf(tmpl, sizeof tmpl, "%s/tobbin_sounds_XXXXXX", scratch_root().c_str());
        fs::path d = mkdtemp(tmpl) ? fs::path(tmpl) : fs::path();
        static const unsigned char wav[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                            16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x40, 0x1f, 0, 0, 1, 0, 8, 0,
                                            'd', 'a', 't', 'a', 4, 0, 0, 0, 128, 128, 128, 128};
        for (const char* name : {"ouch", "gback", "bkill", "die", "die2", "mback", "wback", "wl", "jump", "fball", "fbhw"})
            std::ofstream(d / (std::string(name) + ".wav"), std::ios::binary)
                .write(reinterpret_cast<const char*>(wav), sizeof wav);
        return d;
    }();
    // Gone when the tests end (the scripts' processes leave without it).
    static const struct Remove {
        ~Remove() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } remove;
    return dir;
}

std::string save_text(const Saved& s) {
    // Through the program's own scramble, in this process (before the game runs).
    world = s.world;
    p.x = s.x;
    p.y = s.y;
    p.dir = s.dir;
    p.score = s.score;
    encrypt();
    std::ostringstream t;
    for (int v : {wbuf, xbuf, ybuf, dirbuf, sbuf}) t << v << '\n';
    world = 0;
    p = player{};
    wbuf = xbuf = ybuf = dirbuf = sbuf = 0;
    return t.str();
}

// How far a script went.
struct Reach {
    int world = 0;  // the highest world whose frames it played; 0: none
    long waits = 0, world_waits = 0;
};

// Plays the script in a fresh process; returns the broken rules, one a line.
std::string play(const Script& s, Reach* reach = nullptr) {
    char tmpl[4096];
    std::snprintf(tmpl, sizeof tmpl, "%s/tobbin_rules_XXXXXX", scratch_root().c_str());
    if (!mkdtemp(tmpl)) return "no scratch folder\n";
    const fs::path dir = tmpl;
    const fs::path game = fs::path(BC_SCENE_COLLECTION) / "Resources/Games/Tobbin";
    fs::create_directory_symlink(game / "Graphics", dir / "Graphics");
    fs::create_directory_symlink(short_sounds(), dir / "Sound_FX");
    fs::create_directory(dir / "Settings");
    std::ofstream(dir / "Settings/Tobbin.cfg") << (s.sound_on ? "4721\n" : "3958\n");
    if (s.has_save) std::ofstream(dir / "Settings/savegame.svg") << save_text(s.save);

    int pipefd[2];
    if (pipe(pipefd) != 0) return "no pipe\n";
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter quiet(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        bc_scene::fresh_process([&] {
            close(pipefd[0]);
            ASSERT_EQ(chdir(dir.c_str()), 0);
            bc_scene::watch_folder({"Settings/Tobbin.cfg", "Settings/savegame.svg"});
            Judge judge;
            long tick = 0;
            size_t step = 0;
            bool started = false, placed = false;
            int left = s.steps.empty() ? 0 : s.steps[0].ticks;
            bc_scene::log_clear();
            bc_scene::on_rest = [&](unsigned ms) {
                bc_scene::log_tick(++tick);
                // The step that holds from this wait on.
                while (step < s.steps.size() && left == 0) {
                    ++step;
                    if (step < s.steps.size()) left = s.steps[step].ticks;
                }
                if (step >= s.steps.size()) throw bc_scene::Stop{};
                const Step& st = s.steps[step];
                const bool first_tick = left == st.ticks;
                --left;
                for (const auto& [bit, k] : KEYS) key[k] = (st.keys & bit) ? 1 : 0;
                if (st.click && (first_tick || st.hold))
                    bc_scene::set_mouse(st.mx, st.my, 1);
                else
                    bc_scene::set_mouse(mouse_x, mouse_y, 0);
                judge.at_wait(ms, tick, st.keys);
                // The script's bots, once, at the first frame's first wait.
                if (!placed && started && ms != 2000) {
                    placed = true;
                    const world_def& d = *WORLDS[world >= 1 && world <= 4 ? world : 1];
                    for (const Place& pl : s.bots) {
                        bot& b = *bots[pl.bot];
                        if (cell(d, p.x + pl.dx, p.y + pl.dy) == 1) continue;
                        b.dead = 0;
                        b.x = p.x + pl.dx;
                        b.y = p.y + pl.dy;
                        b.dir = pl.dir;
                        b.attack = pl.attack;
                    }
                    judge.rebase();
                }
                started |= ms == 2000;
                // Back on the menu after play only the script's clicks count: the
                // steps between them are passed over.
                if (started && judge.in_menu())
                    while (step < s.steps.size() &&
                           (!s.steps[step].click || (left != s.steps[step].ticks && !s.steps[step].hold))) {
                        ++step;
                        if (step < s.steps.size()) left = s.steps[step].ticks;
                    }
                if (judge.faults.size() > 2000) throw bc_scene::Stop{};
            };
            try {
                tobbin_main();
            } catch (const bc_scene::Stop&) {
            }
            bc_scene::on_rest = nullptr;
            // The reach on the first line, then the broken rules.
            const std::string f = "reach " + std::to_string(judge.highest_) + " " + std::to_string(judge.waits_) +
                                  " " + std::to_string(judge.world_waits_) + "\n" + judge.faults.substr(0, 4000);
            ssize_t n = write(pipefd[1], f.data(), f.size());
            (void)n;
            close(pipefd[1]);
        });
    }
    close(pipefd[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(pipefd[0]);
    if (out.rfind("reach ", 0) == 0) {
        Reach r;
        std::istringstream(out.substr(6)) >> r.world >> r.waits >> r.world_waits;
        if (reach) *reach = r;
        out.erase(0, out.find('\n') + 1);
    }
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult(i).failed()) out += results.GetTestPartResult(i).message() + std::string("\n");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return out;
}

// How many scripts a property plays: `usual`, or TOBBIN_SCRIPTS for a longer hunt.
int scripts(int usual) {
    const char* n = std::getenv("TOBBIN_SCRIPTS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : usual;
}

TEST(TobbinInvariants, KeptScriptsReplay) {
    for (const Script& s : kReplays) {
        SCOPED_TRACE(::testing::PrintToString(s));
        EXPECT_EQ(play(s), "");
    }
}

TEST(TobbinInvariants, EveryTickOfSeededPlayKeepsTheRules) {
    int played = 0, in_play = 0, by_world[5] = {};
    long waits = 0, world_waits = 0;
    const bool passed = bc_prop::check(scripts(40), 150, [&] {
        const Script s = *gen_script();
        Reach r;
        const std::string faults = play(s, &r);
        ++played;
        in_play += r.world > 0;
        ++by_world[r.world];
        waits += r.waits;
        world_waits += r.world_waits;
        if (!faults.empty()) RC_FAIL(faults);
    });
    // How far the scripts went: a long play that never reaches a world judges nothing of it.
    std::printf("reach: %d of %d scripts played in a world (highest world 1: %d, 2: %d, 3: %d, 4: %d); "
                "%.0f%% of %ld waits were spent in one\n",
                in_play, played, by_world[1], by_world[2], by_world[3], by_world[4],
                waits ? 100.0 * double(world_waits) / double(waits) : 0.0, waits);
    if (passed) {
        EXPECT_GE(in_play * 10, played * 9) << "fewer than 9 scripts in 10 got into play";
    }
}

}  // namespace
