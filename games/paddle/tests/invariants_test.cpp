// Rallix War played long from its own start-up by scripts that RapidCheck
// makes, with the game's rules held after every tick (one rest() of the
// program): where the program must be after the keys it saw, what each
// frame may do to the flags, the missile, the laser, the score, the
// power-up and the field's colour, the pace of the frames, every sound it
// plays, and a game folder that gains no file.
//
// A script is a list of acts: keys held for some ticks, a player who follows
// the missile or lines the laser up with a power-up for some ticks (and at a
// prompt or an end screen presses what leads on), or a jump of the score to
// just short of a power-up or a change of pace. The program seeds its dice
// with the clock in every frame; the scene harness stops the clock, so the
// script carries a clock of its own that srand() is given (linked with
// --wrap=srand). A failure is shrunk by RapidCheck and printed as the script
// with the rule it broke; RapidCheck's RC_PARAMS="reproduce=..." line replays
// it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "paddle.h"
#include "scene.h"
#include "property.h"

int rallix_main();

using namespace rallix;

namespace {

// The script's clock in seconds; a frame lasts about 3 ms.
unsigned g_clock = 0;

}  // namespace

extern "C" {
void __real_srand(unsigned seed);
void __wrap_srand(unsigned seed) { __real_srand(seed + g_clock); }
}

namespace {

// ---- scripts ----

// The keys the game reads, as bits of a set.
enum : unsigned {
    kUp = 1u << 0,
    kDown = 1u << 1,
    kSpace = 1u << 2,
    kEnter = 1u << 3,
    kC = 1u << 4,
    kEsc = 1u << 5,
    kP = 1u << 6,
    k1 = 1u << 7,
    k2 = 1u << 8,
    kA = 1u << 9,
    kQ = 1u << 10,
};
const struct {
    unsigned bit;
    int code;
    const char* name;
} kKeys[] = {{kUp, KEY_UP, "UP"},   {kDown, KEY_DOWN, "DOWN"}, {kSpace, KEY_SPACE, "SPACE"}, {kEnter, KEY_ENTER, "ENTER"},
             {kC, KEY_C, "C"},      {kEsc, KEY_ESC, "ESC"},    {kP, KEY_P, "P"},             {k1, KEY_1, "1"},
             {k2, KEY_2, "2"},      {kA, KEY_A, "A"},          {kQ, KEY_Q, "Q"}};

struct Act {
    enum Kind { Keys, Track, Aim, Score, Press };
    Act() = default;
    Act(Kind k, int t, unsigned ks, int v) : kind(k), ticks(t), keys(ks), value(v) {}
    Kind kind = Keys;
    int ticks = 1;
    unsigned keys = 0;  // Keys: the keys held; Track: held besides the arrows;
                        // Aim: the power-up's type thrown (0: the program's
                        // own dice); Press: 1 when Esc may be one of the two
    int value = 0;  // Track/Aim: how far off the aim is, and the flag chosen
                    // (odd USA, even USSR); Aim also starts with the score
                    // that much short of the next power-up; Score: twice
                    // how short of the next change of pace; Press: which two
                    // of the keys read where the program waits
};

struct Script {
    Script() = default;
    Script(unsigned c, std::vector<Act> a) : clock(c), acts(std::move(a)) {}
    unsigned clock = 0;
    std::vector<Act> acts;
};

std::string key_names(unsigned keys) {
    std::string s;
    for (const auto& k : kKeys)
        if (keys & k.bit) s += (s.empty() ? "" : "+") + std::string(k.name);
    return s;
}

void showValue(const Script& s, std::ostream& os) {
    os << "clock " << s.clock << ":";
    for (const Act& a : s.acts) {
        switch (a.kind) {
            case Act::Keys: os << " keys[" << key_names(a.keys) << "]x" << a.ticks; break;
            case Act::Track: os << " track(" << a.value << ")[" << key_names(a.keys) << "]x" << a.ticks; break;
            case Act::Aim: os << " aim(" << a.value << ", type " << a.keys << ")x" << a.ticks; break;
            case Act::Press: os << " press(" << a.value << (a.keys ? ", Esc too" : "") << ")x" << a.ticks; break;
            case Act::Score: os << " score(next pace-" << a.value / 2 << ")"; break;
        }
        os << ";";
    }
}
std::ostream& operator<<(std::ostream& os, const Script& s) {
    showValue(s, os);
    return os;
}

// Keys picked one by one, the common ones of play more often; Esc and Q,
// which end the program, seldom.
rc::Gen<unsigned> gen_keys() {
    auto one = rc::gen::weightedElement<unsigned>({{8, kUp}, {8, kDown}, {6, kSpace}, {3, kEnter}, {3, kC},
                                                   {1, kEsc}, {4, kP}, {3, k1}, {3, k2}, {4, kA}, {2, kQ}});
    return rc::gen::mapcat(rc::gen::inRange(1, 4), [one](int n) {
        return rc::gen::map(rc::gen::container<std::vector<unsigned>>(n, one), [](const std::vector<unsigned>& v) {
            unsigned s = 0;
            for (unsigned k : v) s |= k;
            return s;
        });
    });
}

rc::Gen<Act> gen_act() {
    using namespace rc;
    auto keys = gen::construct<Act>(gen::just(Act::Keys), gen::inRange(1, 40), gen_keys(), gen::just(0));
    auto track = gen::construct<Act>(gen::just(Act::Track), gen::inRange(200, 3000),
                                     gen::weightedElement<unsigned>({{6, 0u}, {2, kSpace}, {1, kEnter}}),
                                     gen::weightedOneOf<int>({{5, gen::inRange(-20, 21)}, {2, gen::inRange(-60, 61)}}));
    auto aim = gen::construct<Act>(gen::just(Act::Aim), gen::inRange(100, 1500),
                                   gen::weightedElement<unsigned>({{6, 0u}, {1, 1u}, {1, 2u}, {1, 3u}, {1, 4u}, {1, 5u},
                                                                   {3, 6u}, {1, 7u}, {1, 8u}}),
                                   gen::inRange(-20, 21));
    // Two keys of those read where the program waits (Esc seldom: it ends
    // the program at most waits).
    auto press = gen::construct<Act>(gen::just(Act::Press), gen::inRange(1, 6),
                                     gen::weightedElement<unsigned>({{8, 0u}, {1, 1u}}), gen::inRange(0, 1000));
    auto score = gen::construct<Act>(gen::just(Act::Score), gen::just(1), gen::just(0u), gen::inRange(0, 60));
    return gen::weightedOneOf<Act>({{5, keys}, {4, track}, {3, aim}, {1, score}, {2, press}});
}

rc::Gen<Script> gen_script() {
    using namespace rc;
    return gen::construct<Script>(gen::inRange(0u, 100000u), gen::container<std::vector<Act>>(gen_act()));
}

// ---- what is watched ----

struct State {
    player p1;
    bot b1;
    ball bl;
    bullet bul;
    powerup pu;
    int con, r, g, b;
};

State snap() { return {p1, b1, bl, bul, plus1, con, r, g, b}; }

bool runs(const State& s, int type) { return s.pu.active == 1 && s.pu.type == type; }

// The frame's sleep as the score and the speed effects set it.
int pace(const State& s) {
    if (runs(s, 1) && s.pu.timer > 0) return 0;
    if (runs(s, 3) && s.pu.timer > 0) return 10;
    if (s.p1.score <= 30000) return 3;
    if (s.p1.score <= 70000) return 2;
    if (s.p1.score <= 100000) return 1;
    return 0;
}

// The state a new game starts from; the flag is kept.
State reset_of(State s) {
    s.bl = ball{320, 240, 3};
    s.b1.y = s.b1.oldy = 200;
    s.p1.y = s.p1.oldy = 200;
    s.p1.score = 0;
    s.bul.active = 0;
    s.bul.x = 0;
    s.pu.visible = s.pu.active = s.pu.timer = s.pu.lastspawn = 0;
    s.r = s.g = s.b = 0;
    s.con = 0;
    return s;
}

const std::string kHit = "play Sound_FX/hit_flag.wav vol=150 pan=128 freq=1000 loop=0";
const std::string kShot = "play Sound_FX/lazer.wav vol=255 pan=128 freq=1000 loop=0";
const std::string kClaim = "play Sound_FX/powerup.wav vol=255 pan=128 freq=1000 loop=0";
const std::string kQuieter = "adjust Sound_FX/back.wav vol=100 pan=128 freq=1000 loop=1";
const std::string kPauseCue = "play Sound_FX/pause.wav vol=255 pan=128 freq=1000 loop=0";
const std::string kLouder = "adjust Sound_FX/back.wav vol=255 pan=128 freq=1000 loop=1";
const std::vector<std::string> kPlayMusic = {"stop Sound_FX/start.wav", "stop Sound_FX/back.wav",
                                             "play Sound_FX/back.wav vol=255 pan=128 freq=1000 loop=1"};
const std::vector<std::string> kEnding = {"stop Sound_FX/back.wav",
                                          "play Sound_FX/lose.wav vol=255 pan=128 freq=1000 loop=0"};
const std::string kOpeningOnce = "play Sound_FX/start.wav vol=200 pan=128 freq=1000 loop=0";

enum class Phase { Credits, Page, Prompt, Play, Pause, Disc, ScorePage, End };
const char* name_of(Phase p) {
    const char* n[] = {"credits", "instruction page", "P prompt", "play", "pause", "end screen's disc", "score page",
                       "end of the program"};
    return n[int(p)];
}

// A rule broken: the first one ends the run.
struct Broken {
    std::string what;
};

// What the runs went through, to see that the scripts reach every corner.
struct Seen {
    int games, claims[9], ran_out[9], replaced, vanished, endings[3], pauses, paces[5], hits[2], shots;
    void add(const Seen& o) {
        games += o.games;
        for (int i = 0; i < 9; ++i) claims[i] += o.claims[i], ran_out[i] += o.ran_out[i];
        replaced += o.replaced;
        vanished += o.vanished;
        for (int i = 0; i < 3; ++i) endings[i] += o.endings[i];
        pauses += o.pauses;
        for (int i = 0; i < 5; ++i) paces[i] += o.paces[i];
        hits[0] += o.hits[0], hits[1] += o.hits[1];
        shots += o.shots;
    }
};

// One run of the program under a script, checked tick by tick.
class Run {
public:
    explicit Run(const Script& s) : script_(s) {}

    void on_rest(unsigned ms) {
        ++tick_;
        g_clock = script_.clock + unsigned(tick_ / 300);
        const std::vector<std::string>& log = bc_scene::log();
        std::vector<std::string> heard;
        for (size_t i = seen_; i < log.size(); ++i) heard.push_back(log[i].substr(log[i].find(' ') + 1));
        seen_ = log.size();
        now_ = snap();
        if (tick_ == 1) {
            // What is shown is the scenes' concern; here the screen is made
            // tiny so that each frame's copy of the field costs nothing and
            // many more frames fit in the run. The field is read from the
            // back buffer.
            screen = create_bitmap(8, 8);
            // Start-up's own log ends with the opening music, looping.
            expect(!heard.empty() && heard.back() == "play Sound_FX/start.wav vol=200 pan=128 freq=1000 loop=1",
                   "the opening music loops from start-up");
            heard.clear();
        }
        check(ms, heard);
        prev_ = now_;
        hold(next_keys());
    }

    // The program has returned with this status.
    void ended(int status) {
        expect(status == 0, "the program returns 0");
        Phase want = next_phase();
        expect(want == Phase::End, std::string("the program ends where it should go on to the ") + name_of(want));
    }

    bool script_done() const { return done_; }
    long ticks() const { return tick_; }
    const Seen& seen() const { return seen_what_; }
    long frames() const { return frames_total_; }

private:
    void expect(bool ok, const std::string& what) {
        if (ok) return;
        std::ostringstream os;
        os << "tick " << tick_ << " (" << name_of(phase_) << ", keys held [" << key_names(held_)
           << "]): " << what << "\n  before: " << show(prev_) << "\n  after:  " << show(now_);
        throw Broken{os.str()};
    }

    static std::string show(const State& s) {
        std::ostringstream os;
        os << "flag " << s.p1.flag << " p1.y " << s.p1.y << " b1.y " << s.b1.y << " missile " << s.bl.x << ","
           << s.bl.y << " dir " << s.bl.dir << " laser " << s.bul.x << "," << s.bul.y << (s.bul.active ? " flying" : "")
           << " score " << s.p1.score << " power-up " << s.pu.x << "," << s.pu.y << " vis " << s.pu.visible << " act "
           << s.pu.active << " type " << s.pu.type << " timer " << s.pu.timer << " last " << s.pu.lastspawn
           << " con " << s.con << " rgb " << s.r << "," << s.g << "," << s.b;
        return os.str();
    }

    // Where the game goes with the keys held at the last tick; the
    // program must have gone there. Sets what the tick is checked against.
    Phase next_phase() {
        frame_ran_ = false;
        new_game_ = false;
        switch (phase_) {
            case Phase::Credits:
                return credit_ == 4 ? page_poll() : Phase::Credits;
            case Phase::Page:
                return prev_.p1.flag != 0 ? enter_prompt() : page_poll();
            case Phase::Prompt:
                return prompt_poll();
            case Phase::Play:
                return prev_.con != 0 ? Phase::Disc : frame_then();
            case Phase::Pause:
                if (held_ & kEsc) return Phase::End;
                return held_ & kC ? Phase::Play : Phase::Pause;
            case Phase::Disc:
                return disc_ < 292 ? Phase::Disc : score_poll();
            case Phase::ScorePage:
                return prev_.con == 0 ? enter_prompt() : score_poll();
            case Phase::End:
                return Phase::End;
        }
        return Phase::End;
    }
    Phase page_poll() {
        if (held_ & kEsc) return Phase::End;
        return Phase::Page;
    }
    Phase enter_prompt() {
        new_game_ = true;
        return prompt_poll();
    }
    Phase prompt_poll() {
        if (held_ & kP) return frame_then();
        return held_ & kEsc ? Phase::End : Phase::Prompt;
    }
    Phase frame_then() {
        frame_ran_ = true;
        if (held_ & kEsc) return Phase::End;
        return (held_ & kEnter) && !(held_ & kC) ? Phase::Pause : Phase::Play;
    }
    Phase score_poll() {
        if (held_ & kA) return held_ & kQ ? enter_prompt() : Phase::ScorePage;
        return held_ & kQ ? Phase::End : Phase::ScorePage;
    }

    void check(unsigned ms, const std::vector<std::string>& heard) {
        const Phase from = phase_;
        Phase want = tick_ == 1 ? Phase::Credits : next_phase();
        expect(want != Phase::End, "the program goes on where the keys held end it");
        std::vector<std::string> want_heard;
        if (from == Phase::Disc && disc_ == 292) want_heard.push_back(kOpeningOnce);

        phase_waits_ = want == from && !new_game_ ? phase_waits_ + 1 : 1;
        if (want != from || new_game_) {
            phase_ = want;
            if (want == Phase::Disc) disc_ = 0;
        }
        State before = prev_;
        if (new_game_) {
            // A new game: the field reset, the flag kept.
            before = reset_of(prev_);
            ++seen_what_.games;
            frames_ = 0;
            claim_frame_ = spawn_frame_ = -1;
            if (!frame_ran_) expect(same(now_, before), "a new game starts from the reset field");
        }

        switch (want) {
            case Phase::Credits: {
                const unsigned card[] = {3500, 2500, 2500, 3500};
                expect(ms == card[credit_], "each credit card for its time");
                ++credit_;
                break;
            }
            case Phase::Page: {
                expect(ms == 10, "the instruction page polls every 10 ms");
                int flag = 0;
                if (held_ & k1) flag = 1;
                if (held_ & k2) flag = 2;  // both digits: USSR
                expect(now_.p1.flag == flag, "the flag chosen on the page is the digit held (2 over 1)");
                if (flag) flag_ = flag;
                break;
            }
            case Phase::Prompt:
                expect(ms == 10, "the P prompt polls every 10 ms");
                if (!new_game_) expect(same(now_, prev_), "nothing moves at the P prompt");
                break;
            case Phase::Play:
            case Phase::Pause:
                if (from == Phase::Prompt || new_game_) want_heard.insert(want_heard.end(), kPlayMusic.begin(), kPlayMusic.end());
                if (frame_ran_) {
                    frame(before, want_heard);
                    if (held_ & kEnter) {
                        want_heard.push_back(kQuieter);
                        want_heard.push_back(kPauseCue);
                        if (held_ & kC) want_heard.push_back(kLouder);
                    }
                } else {
                    expect(same(now_, prev_), "the pause changes nothing in play");
                    if (from == Phase::Pause && want == Phase::Play) want_heard.push_back(kLouder);
                }
                if (want == Phase::Pause) ++seen_what_.pauses;
                if (want == Phase::Play) {
                    ++seen_what_.paces[pace(now_) == 10 ? 4 : pace(now_)];
                    expect(int(ms) == pace(now_), "the frame's sleep follows the score and the speed effects, " +
                                                      std::to_string(pace(now_)) + " ms, not " + std::to_string(ms));
                    field_colour();
                } else {
                    expect(ms == 3, "the pause polls every 3 ms");
                }
                break;
            case Phase::Disc:
                ++disc_;
                if (disc_ == 1) want_heard = kEnding;
                expect(ms == (disc_ <= 291 ? 6u : 600u), "the disc grows one radius every 6 ms, then 600 ms");
                expect(same(now_, prev_), "the end screen's disc changes nothing");
                break;
            case Phase::ScorePage: {
                expect(ms == 10, "the score page polls every 10 ms");
                State s = prev_;
                if (held_ & kA) s.con = 0;
                expect(same(now_, s), "on the score page A alone sets the end code to 0; nothing else changes");
                break;
            }
            case Phase::End:
                break;
        }
        expect(heard == want_heard, "sounds heard: [" + join(heard) + "], wanted: [" + join(want_heard) + "]");
        expect(flag_ == 0 || now_.p1.flag == flag_, "the flag chosen is kept");
    }

    static std::string join(const std::vector<std::string>& v) {
        std::string s;
        for (const auto& x : v) s += (s.empty() ? "" : " | ") + x;
        return s;
    }

    static bool same(const State& a, const State& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    // One frame of play from `a` to now_, with held_ the keys it read.
    void frame(const State& a, std::vector<std::string>& heard) {
        const State& b = now_;
        ++frames_;
        ++frames_total_;
        expect(a.con == 0, "a frame runs only while the end code is 0");

        // The flags: 1 to 399; the player's moves with an arrow, Up first
        // but at the top, 2 pixels with Double Player Speed, not at all
        // when frozen; the computer's toward the missile's top edge, one
        // pixel, only while it flies left at x 275 or less.
        expect(b.p1.y >= 1 && b.p1.y <= 399 && b.b1.y >= 1 && b.b1.y <= 399, "the flags stay within 1 to 399");
        int py = a.p1.y;
        if (!runs(a, 7)) {
            const bool fast = runs(a, 2);
            if ((held_ & kUp) && a.p1.y != 1)
                py -= fast && a.p1.y != 2 ? 2 : 1;
            else if ((held_ & kDown) && a.p1.y != 399)
                py += fast && a.p1.y != 398 ? 2 : 1;
        }
        expect(b.p1.y == py, "the player's flag moves to " + std::to_string(py));
        int by = a.b1.y;
        if (!runs(a, 6) && (a.bl.dir == 2 || a.bl.dir == 3) && a.bl.x <= 275) {
            if (a.bl.y < a.b1.y + 40 && a.b1.y != 1)
                by -= 1;
            else if (a.bl.y > a.b1.y + 40 && a.b1.y != 399)
                by += 1;
        }
        expect(b.b1.y == by, "the computer's flag moves to " + std::to_string(by));
        expect(b.p1.oldy == (b.p1.y != a.p1.y ? a.p1.y : a.p1.oldy) && b.b1.oldy == (b.b1.y != a.b1.y ? a.b1.y : a.b1.oldy),
               "each flag's old top is where it stood before its last move");

        // The missile: bounced by the walls at 0 and 460 and by a flag on its
        // line (a flag hit wins), then one pixel per axis.
        const int x = a.bl.x, y = a.bl.y;
        auto meets = [&](int f) { return y - 5 <= f + 80 && y + 5 >= f; };
        int dir = a.bl.dir;
        bool hit_player = false, hit_bot = false;
        switch (a.bl.dir) {
            case 1:
                if (y == 0) dir = 4;
                if (x == 605 && meets(b.p1.y)) dir = 2, hit_player = true;
                break;
            case 2:
                if (y == 0) dir = 3;
                if (x == 15 && meets(b.b1.y)) dir = 1, hit_bot = true;
                break;
            case 3:
                if (y == 460) dir = 2;
                if (x == 15 && meets(b.b1.y)) dir = 4, hit_bot = true;
                break;
            case 4:
                if (y == 460) dir = 1;
                if (x == 605 && meets(b.p1.y)) dir = 3, hit_player = true;
                break;
            default:
                expect(false, "the missile flies in one of the four directions");
        }
        const int dx = dir == 1 || dir == 4 ? 1 : -1, dy = dir == 3 || dir == 4 ? 1 : -1;
        expect(b.bl.dir == dir && b.bl.x == x + dx && b.bl.y == y + dy,
               "the missile goes on in direction " + std::to_string(dir) + ", one pixel per axis");
        expect(b.bl.x >= 12 && b.bl.x <= 628 && b.bl.y >= 0 && b.bl.y <= 460,
               "the missile stays between the walls and ends the game at x 628 or 12");
        if (hit_player || hit_bot) heard.push_back(kHit);

        // The end code: lost past the player's flag, won past the
        // computer's, the laser in the missile over both.
        const bool in_missile = a.bul.active && b.bl.x <= a.bul.x && a.bul.x + 12 <= b.bl.x + 20 &&
                                b.bl.y <= a.bul.y && a.bul.y + 12 <= b.bl.y + 20;
        const int con = in_missile ? -1 : b.bl.x <= 12 ? 5 : b.bl.x > 627 ? 1 : 0;
        expect(b.con == con, "the end code is " + std::to_string(con));

        // The score: the frame's step (3 with Score Boost, 0 with Score
        // Frozen), a hit of the player's flag (1000 with Score Boost) and
        // the win bonus.
        const int step = runs(a, 4) && a.pu.timer > 0 ? 3 : runs(a, 8) ? 0 : 1;
        const int score = a.p1.score + step + (hit_player ? (runs(a, 4) ? 1000 : 100) : 0) + (b.bl.x <= 12 ? 50000 : 0);
        expect(b.p1.score == score, "the score becomes " + std::to_string(score));

        // The laser: one at a time, from the player's flag's middle at 605,
        // 5 pixels a frame, gone at the middle.
        bullet shot = a.bul;
        const bool fired = (held_ & kSpace) && !a.bul.active;
        if (fired) {
            heard.push_back(kShot);
            shot = bullet{605, b.p1.y + 40, 605, b.p1.y + 40, 1};
        }
        if (shot.active) shot.x -= 5;
        if (shot.x <= 320) shot.x = 0, shot.active = 0;
        expect(b.bul.active == shot.active && b.bul.x == shot.x && (!shot.active || b.bul.y == shot.y),
               "the laser is at " + std::to_string(shot.x) + (shot.active ? " flying" : " idle"));
        expect(b.bul.active ? b.bul.oldx == b.bul.x + 5 && b.bul.oldy == b.bul.y : b.bul.oldx == 0,
               "a flying laser's old place is where the last frame drew it");
        expect(b.bul.active ? b.bul.x > 320 && b.bul.x <= 600 && b.bul.y >= 41 && b.bul.y <= 439 : b.bul.x == 0,
               "a laser flies between the flag and the middle; an idle one is at 0");

        // The power-up: one every 5000 points, waiting from 2000 frames down
        // until claimed by the missile or the laser, then running its time.
        const bool spawn = b.p1.score >= a.pu.lastspawn + 5000;
        expect(b.p1.score - b.pu.lastspawn < 5000, "a power-up comes at every 5000 points");
        powerup pu = a.pu;
        if (spawn) {
            expect(b.pu.lastspawn == b.p1.score && b.pu.x == 350 && b.pu.y >= 40 && b.pu.y <= 439 &&
                       b.pu.type >= 1 && b.pu.type <= 8,
                   "a new power-up of type 1 to 8 at x 350, y 40 to 439");
            pu = powerup{350, b.pu.y, 1, 0, b.pu.type, 2000, b.p1.score};
            spawn_frame_ = frames_;
        }
        const bool by_missile = pu.y >= b.bl.y - 5 && pu.y + 20 <= b.bl.y + 25 && b.bl.x > 347 && b.bl.x <= 372;
        const bool by_laser = pu.y + 25 >= b.bul.y && pu.y <= b.bul.y + 5 && b.bul.x > 347 && b.bul.x <= 372;
        const bool claim = pu.visible == 1 && (by_missile || by_laser);
        const bool was_running = a.pu.active == 1;
        if (claim) {
            heard.push_back(kClaim);
            pu.visible = 0;
            pu.active = 1;
            pu.timer = pu.type == 6 || pu.type == 7 ? 400 : 1500;
            claim_frame_ = frames_;
            ++seen_what_.claims[pu.type];
        }
        if (pu.timer == 0 && pu.active == 1) pu.visible = pu.active = pu.type = 0;
        if (pu.timer != 0) pu.timer -= 1;
        if (pu.visible == 1 && pu.timer == 2) pu.visible = 0;
        expect(std::memcmp(&pu, &b.pu, sizeof pu) == 0,
               "the power-up becomes vis " + std::to_string(pu.visible) + " act " + std::to_string(pu.active) +
                   " type " + std::to_string(pu.type) + " timer " + std::to_string(pu.timer));
        expect(!(b.pu.visible && b.pu.active), "a power-up waits or runs, not both");
        // How long each lasts, counted in frames.
        if (was_running && !b.pu.active) ++(spawn ? seen_what_.replaced : seen_what_.ran_out[a.pu.type]);
        if (a.pu.visible && !b.pu.visible && !claim && !spawn) ++seen_what_.vanished;
        if (hit_player || hit_bot) ++seen_what_.hits[hit_player ? 0 : 1];
        if (fired) ++seen_what_.shots;
        if (b.con) ++seen_what_.endings[b.con == -1 ? 0 : b.con == 1 ? 1 : 2];
        if (was_running && !b.pu.active && !spawn)
            expect(frames_ - claim_frame_ == (a.pu.type == 6 || a.pu.type == 7 ? 400 : 1500),
                   "the effect ran " + std::to_string(frames_ - claim_frame_) + " frames");
        if (a.pu.visible && !b.pu.visible && !claim && !spawn)
            expect(frames_ - spawn_frame_ == 1997, "an unclaimed icon vanishes when its timer reaches 2");

        // The field's colour: random (1 to 255 each) from the frame Color
        // Change is claimed, black again when it runs out.
        if (runs(b, 5) && b.pu.timer > 1498)
            expect(std::min({b.r, b.g, b.b}) >= 1 && std::max({b.r, b.g, b.b}) <= 255,
                   "Color Change paints the field a colour of 1 to 255 each");
        else if (runs(b, 5) && b.pu.timer == 2)
            expect(b.r == 0 && b.g == 0 && b.b == 0, "Color Change run out leaves the field black");
        else
            expect(b.r == a.r && b.g == a.g && b.b == a.b, "the field's colour changes only with Color Change");
    }

    // Where nothing is drawn the field shows its colour: the back buffer is
    // painted whole when the colour changes.
    void field_colour() {
        const int sy = std::abs(now_.bl.y + 10 - 60) > 40 ? 60 : 420;
        expect(getpixel(buffer, 160, sy) == makecol(now_.r, now_.g, now_.b),
               "the empty field at (160, " + std::to_string(sy) + ") is in the field's colour");
    }

    // The keys to hold from this tick on, by the script's act.
    unsigned next_keys() {
        while (act_ < script_.acts.size() && act_tick_ >= script_.acts[act_].ticks) ++act_, act_tick_ = 0;
        if (act_ >= script_.acts.size() || tick_ >= kMaxTicks) {
            done_ = true;
            throw bc_scene::Stop{};
        }
        const Act& a = script_.acts[act_];
        ++act_tick_;
        switch (a.kind) {
            case Act::Keys:
                return a.keys;
            case Act::Press:
                return pair_of(a.value, a.keys != 0);
            case Act::Score:
                if (phase_ == Phase::Play && now_.con == 0) jump(a.value, true);
                return 0;
            case Act::Track:
            case Act::Aim:
                break;
        }
        // Where the program waits for a key, the player first holds keys
        // that do nothing there, then the one that leads on.
        const bool first = phase_waits_ == 1;
        switch (phase_) {
            case Phase::Page: return first ? kP | kEnter : a.value % 2 ? k1 : k2;
            case Phase::Prompt: return first ? k1 | k2 | kEnter : kP;
            case Phase::Pause: return first ? kEnter | kP : kC;
            case Phase::ScorePage: return first ? kEsc | kP : kA;
            case Phase::Play: break;
            default: return 0;
        }
        // Aiming starts with the score just short of the next power-up,
        // unless one waits or runs.
        if (a.kind == Act::Aim && act_tick_ == 1 && !plus1.visible && !plus1.active && now_.con == 0)
            jump(std::abs(a.value), false);
        int aim = meeting_y() - 30 + a.value;
        unsigned extra = a.kind == Act::Track ? a.keys : 0;
        if (a.kind == Act::Aim && a.keys && plus1.visible && plus1.timer == 1999 && now_.con == 0) {
            // The dice thrown by the script in the frame the icon came.
            plus1.type = int(a.keys);
            prev_.pu.type = plus1.type;
        }
        if (a.kind == Act::Aim && plus1.visible) {
            aim = std::min(399, std::max(1, plus1.y - 30 + a.value / 4));
            if (std::abs(p1.y - aim) <= 2) extra |= kSpace;
        }
        return extra | (p1.y > aim ? unsigned(kUp) : 0u) | (p1.y < aim ? unsigned(kDown) : 0u);
    }

    // Two of the keys the program reads where it waits.
    unsigned pair_of(int value, bool esc) const {
        std::vector<unsigned> read;
        switch (phase_) {
            case Phase::Credits:
            case Phase::Page: read = {k1, k2, kP}; break;
            case Phase::Prompt: read = {kP, k1, kEnter}; break;
            case Phase::Play: read = {kUp, kDown, kSpace, kEnter, kC}; break;
            case Phase::Pause: read = {kC, kEnter, kP}; break;
            case Phase::Disc:
            case Phase::ScorePage: read = {kA, kQ, kP}; break;
            case Phase::End: break;
        }
        if (esc || phase_ == Phase::Disc || phase_ == Phase::ScorePage) read.push_back(kEsc);
        const int n = int(read.size());
        return read[value % n] | read[(value / n) % n];
    }

    // The missile's y when it next reaches the player's flag, bounces
    // included.
    static int meeting_y() {
        const bool right = bl.dir == 1 || bl.dir == 4, down = bl.dir == 3 || bl.dir == 4;
        const int dist = right ? 605 - bl.x : (bl.x - 15) + 590;
        int y = bl.y + (down ? dist : -dist);
        y = ((y % 920) + 920) % 920;
        return y > 460 ? 920 - y : y;
    }

    // The score set just short of the next power-up or of the next change
    // of pace.
    void jump(int value, bool to_pace) {
        const int short_by = value / 2;
        int target = plus1.lastspawn + 5000 - short_by;
        if (to_pace)
            for (int edge : {30000, 70000, 100000})
                if (edge - short_by > p1.score) {
                    target = edge - short_by;
                    break;
                }
        if (target <= p1.score) return;
        p1.score = target;
        prev_.p1.score = target;
    }

    void hold(unsigned keys) {
        for (const auto& k : kKeys) key[k.code] = (keys & k.bit) ? 1 : 0;
        held_ = keys;
    }

    static constexpr long kMaxTicks = 60000;
    const Script& script_;
    size_t act_ = 0;
    int act_tick_ = 0;
    long tick_ = 0;
    size_t seen_ = 0;
    Phase phase_ = Phase::Credits;
    int credit_ = 0, disc_ = 0, flag_ = 0, phase_waits_ = 0;
    unsigned held_ = 0;
    bool frame_ran_ = false, new_game_ = false, done_ = false;
    State prev_{}, now_{};
    long frames_ = 0, frames_total_ = 0, claim_frame_ = -1, spawn_frame_ = -1;
    Seen seen_what_{};
};

// What the child process tells the parent: the first rule broken, and a
// little of what the run went through.
struct Report {
    char broken[4000];
    long ticks, frames;
    Seen seen;
};

// Plays one script from the program's start-up in a fresh process; returns
// what it broke, or an empty string.
std::string play(const Script& s, Report* out) {
    std::memset(out, 0, sizeof *out);
    ::testing::TestPartResultArray parent;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &parent);
        bc_scene::fresh_process([&] {
            bc_scene::enter_game_folder("Rallix War");
            bc_scene::log_clear();
            g_clock = s.clock;
            Run run(s);
            bc_scene::on_rest = [&](unsigned ms) { run.on_rest(ms); };
            std::string broken;
            try {
                int status = rallix_main();
                run.ended(status);
            } catch (const Broken& b) {
                broken = b.what;
            } catch (const bc_scene::Stop&) {
                if (!run.script_done()) broken = "the run was stopped before the script ended";
            }
            bc_scene::on_rest = nullptr;
            std::snprintf(out->broken, sizeof out->broken, "%s", broken.c_str());
            out->ticks = run.ticks();
            out->frames = run.frames();
            out->seen = run.seen();
            // A rule broken fails the child too (the folder is still checked).
            if (!broken.empty()) ADD_FAILURE() << "a rule broken (reported by the parent)";
        });
    }
    // Else what the harness found (a crash, a file written: its lines are
    // above, from the child).
    std::string what = out->broken;
    if (what.empty())
        for (int i = 0; i < parent.size(); ++i)
            if (parent.GetTestPartResult(i).failed()) what += std::string(parent.GetTestPartResult(i).message()) + "\n";
    return what;
}

TEST(Invariants, EveryTickOfLongSeededPlayKeepsTheRules) {
    Report* report = static_cast<Report*>(
        mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(report, MAP_FAILED);
    long ticks = 0, frames = 0;
    int runs_played = 0;
    Seen seen{};
    // Each run plays up to a minute of the game: shrinking a failure is
    // given a budget of runs, after which the shortest script found so far
    // is the one reported.
    int shrink_runs = -1;
    std::string last_broken;
    auto property = [&](const Script& s) {
        if (shrink_runs >= 0 && ++shrink_runs > 60) return;
        const std::string broken = play(s, report);
        ticks += report->ticks;
        frames += report->frames;
        seen.add(report->seen);
        // PADDLE_INVARIANTS_TRACE=1 prints every script with what it reached.
        if (std::getenv("PADDLE_INVARIANTS_TRACE")) {
            std::ostringstream os;
            showValue(s, os);
            std::printf("%ld ticks, %ld frames, %d games: %s\n", report->ticks, report->frames, report->seen.games,
                        os.str().c_str());
        }
        ++runs_played;
        if (!broken.empty()) {
            if (shrink_runs < 0) shrink_runs = 0;
            last_broken = broken;
            RC_FAIL(broken);
        }
    };
    // Few long runs: starting the program costs more than thousands of
    // frames. 14 scripts of up to 100 acts play about 100 000 frames.
    const bool passed = bc_prop::check(14, 100, [&] { property(*gen_script()); });
    std::printf("%d runs: %ld ticks, %ld frames of play, %d games (%d laser hits, %d lost, %d won), %d pauses\n",
                runs_played, ticks, frames, seen.games, seen.endings[0], seen.endings[1], seen.endings[2], seen.pauses);
    std::printf("power-ups claimed / run out, by type:");
    for (int t = 1; t <= 8; ++t) std::printf(" %d/%d", seen.claims[t], seen.ran_out[t]);
    std::printf("; replaced %d, vanished %d; frames at 0/1/2/3/10 ms %d/%d/%d/%d/%d; flag hits %d/%d, shots %d\n",
                seen.replaced, seen.vanished, seen.paces[0], seen.paces[1], seen.paces[2], seen.paces[3], seen.paces[4], seen.hits[0],
                seen.hits[1], seen.shots);
    if (!passed) ADD_FAILURE() << "What the shrunk script broke:\n" << last_broken;
    munmap(report, sizeof(Report));
}

}  // namespace

