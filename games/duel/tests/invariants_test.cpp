// Rizuriz played long: RapidCheck makes scripts of held keys, some of them
// steered by the state (hunt the bot, walk into its fire, trade shots), and the
// program's own main plays each from its start-up through as many games as
// the script's answers at the prompt allow. After every frame the state is
// held to the game's rules: each frame must be what the rules make of the
// frame before and the keys held, each side stays on the field with its
// clip, reserve, cooldown and health in range, a winner is declared exactly
// when a side's health is gone, and the game's folder gains no file.
//
// A failing script is shrunk and printed as a brace list of Script that
// replays it when put into kFound below.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "classes.h"
#include "scene.h"
#include "property.h"

int duel_main();  // main.cpp's main, renamed for this binary

namespace {

// ---- what the program holds inside main ---------------------------------

// main's player and bot, found where draw_frame draws them (the bot first,
// then the player), and the back buffer they are drawn into.
character* g_drawn[2];
int g_draws;  // character::draw calls in the current frame
BITMAP* g_buffer;

// Only the prompt's line of the screen is looked at here (pictures are the
// scenes' business), so the screen and the back buffer are clipped to it:
// copying whole frames would take most of the time of long play.
const int kLineX = 300, kLineY = 230, kLineW = 240, kLineH = 8;

}  // namespace

extern "C" {
void __real__ZN9character4drawEP6BITMAP(character* self, BITMAP* target);

void __wrap__ZN9character4drawEP6BITMAP(character* self, BITMAP* target) {
    if (g_draws < 2 && !g_drawn[g_draws]) g_drawn[g_draws] = self;
    if (!g_buffer) {
        g_buffer = target;
        set_clip_rect(target, kLineX, kLineY, kLineX + kLineW - 1, kLineY + kLineH - 1);
        set_clip_rect(screen, kLineX, kLineY, kLineX + kLineW - 1, kLineY + kLineH - 1);
    }
    ++g_draws;
    __real__ZN9character4drawEP6BITMAP(self, target);
}
}

namespace {

// ---- scripts ------------------------------------------------------------

enum Keys : unsigned { UP = 1, RIGHT = 2, DOWN = 4, LEFT = 8, SPACE = 16, ESC = 32, Y = 64, N = 128 };
const struct {
    unsigned bit;
    int key;
    const char* name;
} kKeys[] = {
    {UP, KEY_UP, "UP"},          {RIGHT, KEY_RIGHT, "RIGHT"}, {DOWN, KEY_DOWN, "DOWN"}, {LEFT, KEY_LEFT, "LEFT"},
    {SPACE, KEY_SPACE, "SPACE"}, {ESC, KEY_ESC, "ESC"},       {Y, KEY_Y, "Y"},          {N, KEY_N, "N"}};

// hold: the keys as given. hunt: the player goes to `aim` rows off the
// bot's row, turns to it and fires. offer: the player walks into the bot's
// column, so that the bot comes up it facing the player, then steps `aim`
// columns aside and waits there unarmed.
// trade: placed as in hunt, the player fires only as the bot does, and
// only while it has no more hits left in it than the bot, so that both may
// fall in one frame.
enum class Act { hold, hunt, offer, trade };

struct Step {
    Act act;
    unsigned keys;  // hold
    int ticks;
    int aim = 0;  // hunt, offer and trade
};

struct Script {
    std::vector<Step> steps;  // then Esc
    // The keys held at each poll of each prompt in turn; a prompt beyond
    // these is answered N.
    std::vector<std::vector<unsigned>> answers;
};

std::string key_names(unsigned keys) {
    std::string s;
    for (const auto& k : kKeys)
        if (keys & k.bit) s += (s.empty() ? "" : "|") + std::string(k.name);
    return s.empty() ? "0" : s;
}

std::ostream& operator<<(std::ostream& os, const Script& s) {
    static const char* acts[] = {"Act::hold", "Act::hunt", "Act::offer", "Act::trade"};
    os << "Script{{";
    for (size_t i = 0; i < s.steps.size(); ++i)
        os << (i ? ", " : "") << "{" << acts[int(s.steps[i].act)] << ", " << key_names(s.steps[i].keys) << ", "
           << s.steps[i].ticks << ", " << s.steps[i].aim << "}";
    os << "}, {";
    for (size_t i = 0; i < s.answers.size(); ++i) {
        os << (i ? ", " : "") << "{";
        for (size_t j = 0; j < s.answers[i].size(); ++j) os << (j ? ", " : "") << key_names(s.answers[i][j]);
        os << "}";
    }
    return os << "}}";
}

void showValue(const Script& s, std::ostream& os) { os << s; }

// Scripts that once found a fault, replayed before the random ones: a
// printed failure goes here as it is.
const std::vector<Script> kFound = {};

// ---- the state and the rules ---------------------------------------------

struct Side {
    int x, y, dir, health, ammo, clip, clipsize, cooldown;
};
struct Shot {
    int x, y, dir;
};
struct State {
    Side p, b;
    std::vector<Shot> shots;
};

// The starting values of each side, as the game begins.
const Side kPlayerStart{20, 20, 1, 51, 1000, 35, 35, 0};
const Side kBotStart{600, 400, 3, 50, 500, 15, 15, 0};

const int kDx[4] = {0, 1, 0, -1}, kDy[4] = {-1, 0, 1, 0};

Side side_of(const character& c) { return {c.x, c.y, c.dir, c.health, c.ammo, c.clip, c.clipsize, c.cooldown}; }

State observe() {
    State s{side_of(*g_drawn[1]), side_of(*g_drawn[0]), {}};
    for (const bullet& b : bullets) s.shots.push_back({b.x, b.y, b.dir});
    return s;
}

// A bullet hits a character when its centre is within 24, Manhattan, of
// the centre of the character's sprite; each takes 5 and is gone.
void take_hits(Side& c, std::vector<Shot>& shots) {
    for (size_t i = 0; i < shots.size();) {
        if (std::abs(c.x + 16 - shots[i].x) + std::abs(c.y + 16 - shots[i].y) <= 24) {
            shots.erase(shots.begin() + i);
            c.health -= 5;
        } else {
            ++i;
        }
    }
}

void fire(Side& c, std::vector<Shot>& shots) {
    if (c.cooldown > 0 || c.clip <= 0) return;
    c.clip -= 1;
    c.cooldown = 50;
    shots.push_back({c.x + 16 + 24 * kDx[c.dir], c.y + 16 + 24 * kDy[c.dir], c.dir});
    if (c.clip == 0 && c.ammo > 0) {
        c.cooldown = 700;
        const int load = std::min(c.ammo, c.clipsize);
        c.ammo -= load;
        c.clip = load;
    }
}

// One frame of play as the rules have it, up to the test for a winner.
State rules_frame(const State& s0, unsigned keys, bool bot_turn) {
    State s = s0;
    Side& p = s.p;
    p.cooldown -= 1;
    take_hits(p, s.shots);
    if ((keys & UP) && p.y > 0) p.y -= 1, p.dir = 0;
    if ((keys & RIGHT) && p.x <= 639) p.x += 1, p.dir = 1;
    if ((keys & DOWN) && p.y <= 479) p.y += 1, p.dir = 2;
    if ((keys & LEFT) && p.x > 0) p.x -= 1, p.dir = 3;
    if (keys & SPACE) fire(p, s.shots);
    if (bot_turn) {
        Side& b = s.b;
        b.cooldown -= 1;
        take_hits(b, s.shots);
        if (std::abs(b.x - p.x) + std::abs(b.y - p.y) > 60) {
            if (b.x < p.x)
                b.x += 1, b.dir = 1;
            else if (b.x > p.x)
                b.x -= 1, b.dir = 3;
            else if (b.y < p.y)
                b.y += 1, b.dir = 2;
            else
                b.y -= 1, b.dir = 0;
        }
        if (std::abs(b.x - p.x) <= 14 && ((p.y > b.y && b.dir == 2) || (p.y < b.y && b.dir == 0))) fire(b, s.shots);
        if (std::abs(b.y - p.y) <= 14 && ((p.x > b.x && b.dir == 1) || (p.x < b.x && b.dir == 3))) fire(b, s.shots);
    }
    for (Shot& sh : s.shots) sh.x += 4 * kDx[sh.dir], sh.y += 4 * kDy[sh.dir];
    return s;
}

bool beaten(const State& s) { return s.p.health <= 0 || s.b.health <= 0; }

// Y at the prompt: the places, facings and health of both and the player's
// reserve start again; clips, cooldowns, the bot's reserve and the bullets
// in flight carry over.
void play_again(State& s) {
    s.p.x = 10, s.p.y = 10, s.p.dir = 1, s.p.health = 51, s.p.ammo = 1000;
    s.b.x = 600, s.b.y = 400, s.b.dir = 3, s.b.health = 50;
}

// A bullet that can reach no place a character's centre can be (16..656
// across, 16..496 down) and moves away may be forgotten.
bool out_of_reach(const Shot& s) {
    return (s.x < -8 && s.dir != 1) || (s.x > 680 && s.dir != 3) || (s.y < -8 && s.dir != 2) ||
           (s.y > 520 && s.dir != 0);
}

std::string show(const Side& c) {
    std::ostringstream os;
    os << "(" << c.x << "," << c.y << ") facing " << c.dir << ", health " << c.health << ", clip " << c.clip << "/"
       << c.clipsize << ", reserve " << c.ammo << ", cooldown " << c.cooldown;
    return os.str();
}

// What is wrong with `got` against the rules' `want`, or "".
std::string compare(const State& want, const State& got) {
    for (auto [who, w, g] : {std::tuple{"player", want.p, got.p}, std::tuple{"bot", want.b, got.b}}) {
        if (std::tie(w.x, w.y, w.dir) != std::tie(g.x, g.y, g.dir))
            return std::string("the ") + who + "'s place or facing: want " + show(w) + ", got " + show(g);
        if (w.health != g.health) return std::string("the ") + who + "'s health: want " + show(w) + ", got " + show(g);
        if (std::tie(w.clip, w.ammo, w.clipsize, w.cooldown) != std::tie(g.clip, g.ammo, g.clipsize, g.cooldown))
            return std::string("the ") + who + "'s gun: want " + show(w) + ", got " + show(g);
    }
    // The bullets in the order fired; one may be missing only out of reach.
    size_t j = 0;
    for (const Shot& w : want.shots) {
        if (j < got.shots.size() && got.shots[j].x == w.x && got.shots[j].y == w.y && got.shots[j].dir == w.dir) {
            ++j;
        } else if (!out_of_reach(w)) {
            std::ostringstream os;
            os << "the bullet at (" << w.x << "," << w.y << ") going " << w.dir << " is not where it should be";
            return os.str();
        }
    }
    if (j != got.shots.size()) {
        std::ostringstream os;
        os << "a bullet at (" << got.shots[j].x << "," << got.shots[j].y << ") going " << got.shots[j].dir
           << " that no shot made";
        return os.str();
    }
    return "";
}

// What holds of every side at any moment of play.
std::string in_range(const Side& c, const Side& start, const char* who) {
    std::string w = std::string("the ") + who + " ";
    if (c.x < 0 || c.x > 640 || c.y < 0 || c.y > 480) return w + "left the field: " + show(c);
    if (c.dir < 0 || c.dir > 3) return w + "faces no direction: " + show(c);
    if (c.clip < 0 || c.clip > start.clipsize || c.clipsize != start.clipsize) return w + "'s clip: " + show(c);
    if (c.ammo < 0 || c.ammo > start.ammo) return w + "'s reserve: " + show(c);
    if (c.cooldown > 700) return w + "'s cooldown: " + show(c);
    if (c.health > start.health || (start.health - c.health) % 5 != 0) return w + "'s health: " + show(c);
    return "";
}

// The pixels of `text` as font draws it, relative to its corner.
std::vector<std::pair<int, int>> glyph_pixels(const char* text) {
    BITMAP* b = create_bitmap_ex(32, kLineW, kLineH);
    clear_to_color(b, 0);
    textout_ex(b, font, text, 0, 0, makecol(255, 255, 255), -1);
    std::vector<std::pair<int, int>> px;
    for (int y = 0; y < kLineH; ++y)
        for (int x = 0; x < kLineW; ++x)
            if (getpixel(b, x, y) != 0) px.push_back({x, y});
    destroy_bitmap(b);
    return px;
}

bool screen_says(const char* text, int colour) {
    static std::map<std::string, std::vector<std::pair<int, int>>> cache;
    auto it = cache.find(text);
    if (it == cache.end()) it = cache.emplace(text, glyph_pixels(text)).first;
    for (auto [x, y] : it->second)
        if (getpixel(screen, kLineX + x, kLineY + y) != colour) return false;
    return true;
}

// Every file of the folder with its size and time of change.
std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> folder_files() {
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator("."))
        if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
    return files;
}

// ---- one run --------------------------------------------------------------

// How often the scripts met the places where the rules turn, told at the
// end so that a change of the scripts that stops reaching them shows.
struct Seen {
    long frames, player_won, bot_won, both_fell, yes, no, yes_with_no, esc_at_prompt, edges, corners, reloads, hits,
        bot_near, bot_shots;
} g_seen;

class Playthrough {
public:
    explicit Playthrough(const Script& s) : script(s) {}

    // The keys held in tick n (from 1), steered by the state before it.
    unsigned keys_for(long n) const {
        long t = n;
        for (const Step& st : script.steps) {
            if (t > st.ticks) {
                t -= st.ticks;
                continue;
            }
            const int dx = state.b.x - state.p.x, dy = state.b.y - state.p.y;
            // The bot steps in this tick with its cooldown run out.
            const bool bot_may_fire = n % 2 == 1 && state.b.cooldown <= 1;
            const auto lives = [](int health) { return (health + 4) / 5; };
            const bool trade = bot_may_fire && state.p.cooldown <= 1 && lives(state.p.health) <= lives(state.b.health);
            const unsigned fire = st.act == Act::hunt || trade ? unsigned(SPACE) : 0u;
            switch (st.act) {
                case Act::hold:
                    return st.keys;
                case Act::hunt:
                case Act::trade:
                    if (dy > st.aim) return DOWN | fire;
                    if (dy < st.aim) return UP | fire;
                    if (dx >= 0) return state.p.dir == 1 ? fire : RIGHT | fire;
                    return state.p.dir == 3 ? fire : LEFT | fire;
                case Act::offer:
                    if (std::abs(dy) > 40) {
                        if (dx) return dx > 0 ? RIGHT : LEFT;
                        return dy > 0 ? DOWN : UP;
                    }
                    if (dx > st.aim) return RIGHT;
                    if (dx < st.aim) return LEFT;
                    return 0;
            }
        }
        return ESC;
    }

    void hold(unsigned keys) {
        for (const auto& k : kKeys) key[k.key] = (keys & k.bit) ? 1 : 0;
    }

    [[noreturn]] void fail(const std::string& why) {
        std::ostringstream os;
        os << "frame " << frame + 1 << ", keys " << key_names(keys) << ": " << why
           << "\n  player before: " << show(state.p) << "\n  bot before:    " << show(state.b);
        failure = os.str();
        throw bc_scene::Stop{};
    }

    // The sets of keys the prompt of this frame reads in turn: the frame's
    // own, then those held at each poll.
    const std::vector<unsigned>& answer() const {
        static const std::vector<unsigned> no = {N};
        return prompts < script.answers.size() && !script.answers[prompts].empty() ? script.answers[prompts] : no;
    }
    // How many polls the prompt waits, and whether it ends in Y.
    std::pair<size_t, bool> decision() const {
        std::vector<unsigned> seen = {keys};
        for (unsigned a : answer()) seen.push_back(a);
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i] & Y) return {i, true};
            if (seen[i] & N) return {i, false};
        }
        return {seen.size(), false};  // never answered
    }

    // The frame worked out in full, found at its first rest or poll.
    void expect_frame() {
        if (have_want) return;
        if (keys & ESC) fail("a frame was played with Esc held");
        want = rules_frame(state, keys, frame % 2 == 0);
        have_want = true;
    }

    void on_poll() {
        expect_frame();
        if (!g_drawn[0] || !g_drawn[1]) fail("the prompt came before both sides were drawn");
        if (polls == 0) {
            if (!beaten(want)) fail("a prompt with both sides standing: " + show(want.p) + " / " + show(want.b));
            const bool lost = want.p.health <= 0;
            if (!screen_says(lost ? "You lost!!! Play again(y/n)?" : "You won!!! Play again(y/n)?",
                             lost ? makecol(255, 0, 0) : makecol(0, 180, 0)))
                fail(std::string("the prompt does not say ") +
                     (lost ? "\"You lost!!!\" in red" : "\"You won!!!\" in green"));
            const std::string bad = compare(want, observe());
            if (!bad.empty()) fail("at the prompt, " + bad);
        }
        const std::vector<unsigned>& a = answer();
        if (polls >= a.size()) fail("the prompt went on after its answer");
        const unsigned play = keys & ~(Y | N | ESC);
        hold(play | a[polls]);
        ++polls;
    }

    // End of frame n: its picture is shown and the state can be looked at.
    void on_frame() {
        expect_frame();
        if (g_draws != 2 || !g_drawn[0] || !g_drawn[1]) fail("a frame that did not draw the bot, then the player");
        g_draws = 0;
        State got = observe();
        if (beaten(want)) {
            count_ending();
            auto [wait, again] = decision();
            if (polls != wait)
                fail("the prompt polled " + std::to_string(polls) + " times, not " + std::to_string(wait));
            if (!again) fail("play went on after the prompt was answered N");
            play_again(want);
            ++prompts;
        } else if (polls) {
            fail("a prompt with both sides standing");
        }
        for (const std::string& bad :
             {in_range(got.p, kPlayerStart, "player"), in_range(got.b, kBotStart, "bot"), compare(want, got)})
            if (!bad.empty()) fail(bad);
        if (beaten(got)) fail("a frame shown with a side beaten");
        count_frame(got);
        state = got;
        ++frame;
        have_want = false;
        polls = 0;
        bc_scene::log_tick(frame + 1);
        keys = keys_for(frame + 1);
        hold(keys);
    }

    void count_ending() {
        g_seen.both_fell += want.p.health <= 0 && want.b.health <= 0;
        g_seen.player_won += want.p.health > 0;
        g_seen.bot_won += want.b.health > 0;
        const unsigned last = decision().first < 1 ? keys : answer()[decision().first - 1];
        g_seen.yes += (last & Y) != 0;
        g_seen.no += (last & (Y | N)) == N;
        g_seen.yes_with_no += (last & (Y | N)) == (Y | N);
        const auto& a = answer();
        g_seen.esc_at_prompt +=
            std::any_of(a.begin(), a.begin() + std::min(polls, a.size()), [](unsigned k) { return k & ESC; });
    }

    void count_frame(const State& got) {
        ++g_seen.frames;
        const bool edge_x = got.p.x == 0 || got.p.x == 640, edge_y = got.p.y == 0 || got.p.y == 480;
        g_seen.edges += edge_x || edge_y;
        g_seen.corners += edge_x && edge_y;
        for (auto [now, was] : {std::pair{got.p, state.p}, std::pair{got.b, state.b}}) {
            g_seen.reloads += now.clip > was.clip;
            g_seen.hits += now.health < was.health;
        }
        g_seen.bot_near += std::abs(got.b.x - got.p.x) + std::abs(got.b.y - got.p.y) <= 60;
        g_seen.bot_shots += got.b.clip + got.b.ammo < state.b.clip + state.b.ammo;
    }

    // main returned after `frame` frames: by Esc, or by N at a prompt. Its
    // sides are gone with it; the prompt's first poll looked at them.
    void on_return(int rc) {
        if (rc != 0) fail("main returned " + std::to_string(rc));
        if (keys & ESC) {
            if (have_want || polls) fail("a frame was played with Esc held");
            return;
        }
        expect_frame();
        if (!beaten(want)) fail("main returned with no Esc held and both sides standing");
        count_ending();
        auto [wait, again] = decision();
        if (polls != wait || again) fail("main returned without N ending the prompt");
    }

    void go() {
        bullets.clear();  // as in a fresh process
        g_drawn[0] = g_drawn[1] = nullptr;
        g_draws = 0;
        g_buffer = nullptr;
        bc_scene::log_clear();
        state = {kPlayerStart, kBotStart, {}};
        keys = keys_for(1);
        hold(keys);
        bc_scene::on_rest = [this](unsigned ms) {
            if (ms == 10)
                on_poll();
            else if (ms == 5)
                on_frame();
            else
                fail("a rest of " + std::to_string(ms) + " ms");
        };
        const auto files = folder_files();
        try {
            on_return(duel_main());
        } catch (const bc_scene::Stop&) {
        }
        bc_scene::on_rest = nullptr;
        if (screen) set_clip_rect(screen, 0, 0, screen->w - 1, screen->h - 1);
        hold(0);
        if (!failure.empty()) return;
        if (folder_files() != files) failure = "the game's folder changed";
        // The music plays from the start, through every prompt, to the end.
        const std::string end = "@" + std::to_string(frame ? frame + 1 : 0) + " ";
        std::vector<std::string> later;  // from the music's start on
        int plays = 0;
        for (const std::string& l : bc_scene::log()) {
            if (plays) later.push_back(l);
            if (l.rfind("@0 play bgnd.wav", 0) == 0) ++plays;
            if (l.find("show_mouse") != std::string::npos) failure = "the pointer is shown: " + l;
        }
        if (plays != 1 || later != std::vector<std::string>{end + "stop bgnd.wav", end + "destroy bgnd.wav"}) {
            failure = "the music is not played once from the start and stopped at the end:";
            for (const std::string& l : bc_scene::log()) failure += "\n  " + l;
        }
    }

    const Script& script;
    State state;  // after the last frame shown
    State want;   // the current frame as the rules make it
    bool have_want = false;
    unsigned keys = 0;  // held in the current frame
    long frame = 0;     // frames shown
    size_t polls = 0;   // of the current prompt
    size_t prompts = 0;
    std::string failure;
};

// ---- the generators ------------------------------------------------------

// RapidCheck narrows inRange with its size; ticks and keys keep their
// whole ranges, the size bounds only how many steps and answers there are.
rc::Gen<int> inRange(int from, int to) { return rc::gen::resize(100, rc::gen::inRange(from, to)); }

rc::Gen<unsigned> play_keys() {
    // Each arrow and Space half the time; Esc, Y and N seldom.
    return rc::gen::apply(
        [](unsigned arrows, bool space, int rare) {
            return arrows | (space ? SPACE : 0u) | (rare == 0 ? ESC : rare == 1 ? Y : rare == 2 ? N : 0u);
        },
        rc::gen::resize(100, rc::gen::inRange(0u, 16u)), rc::gen::arbitrary<bool>(), inRange(0, 40));
}

rc::Gen<Step> step() {
    auto ticks = rc::gen::weightedOneOf<int>({{6, inRange(1, 30)}, {3, inRange(30, 300)}, {1, inRange(300, 900)}});
    // Rows or columns off the bot's line: both sides of the 14 that it
    // fires within.
    auto aim = inRange(-16, 17);
    auto steered = [&](Act act, int most) {
        return rc::gen::apply([act](int t, int a) { return Step{act, 0, t, a}; }, inRange(50, most), aim);
    };
    auto held = rc::gen::apply([](unsigned k, int t) { return Step{Act::hold, k, t}; }, play_keys(), ticks);
    return rc::gen::weightedOneOf<Step>(
        {{5, held}, {3, steered(Act::hunt, 1200)}, {2, steered(Act::offer, 1800)}, {2, steered(Act::trade, 2500)}});
}

rc::Gen<std::vector<unsigned>> prompt_answer() {
    // A few polls with nothing or Esc held, then Y or N, alone or together
    // with the others; mostly Y, so that play goes on.
    auto idle = rc::gen::resize(3, rc::gen::container<std::vector<unsigned>>(rc::gen::element(0u, unsigned(ESC))));
    auto last =
        rc::gen::weightedElement<unsigned>({{4, Y}, {2, N}, {2, Y | N}, {2, Y | ESC}, {1, N | ESC}, {2, Y | N | ESC}});
    return rc::gen::apply(
        [](std::vector<unsigned> polls, unsigned a) {
            polls.push_back(a);
            return polls;
        },
        idle, last);
}

rc::Gen<Script> script() {
    return rc::gen::apply(
        [](std::vector<Step> s, std::vector<std::vector<unsigned>> a) {
            return Script{s, a};
        },
        rc::gen::resize(16, rc::gen::nonEmpty(rc::gen::container<std::vector<Step>>(step()))),
        rc::gen::resize(6, rc::gen::container<std::vector<std::vector<unsigned>>>(prompt_answer())));
}

// Scripts tried per run, unless RC_PARAMS asks for another number. Each
// starts the program anew, which reads its tune (about 20 ms); the frames
// themselves are quick.
const int kScripts = 60;

TEST(DuelInvariants, EveryFrameOfLongPlayKeepsTheRules) {
    bc_scene::fresh_process([] {
        bc_scene::enter_game_folder("Rizuriz");
        for (const Script& s : kFound) {
            Playthrough run(s);
            run.go();
            EXPECT_EQ(run.failure, "") << s;
        }
        bc_prop::check(kScripts, 100, [&] {
            const Script s = *script();
            Playthrough run(s);
            run.go();
            if (!run.failure.empty()) RC_FAIL(run.failure.c_str());
        });
        const Seen& n = g_seen;
        std::printf(
            "Seen in %ld frames: the player won %ld, the bot won %ld, both fell %ld; answered Y %ld, N %ld, "
            "Y with N %ld, with Esc held first %ld; the player at an edge %ld, in a corner %ld; reloads %ld, "
            "frames with hits %ld; the bot within 60 %ld, its shots %ld\n",
            n.frames, n.player_won, n.bot_won, n.both_fell, n.yes, n.no, n.yes_with_no, n.esc_at_prompt, n.edges,
            n.corners, n.reloads, n.hits, n.bot_near, n.bot_shots);
    });
}

}  // namespace
