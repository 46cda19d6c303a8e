// Hedgewander's scenes: the program's own start-up and flow, with the built
// pictures and tunes, looked at whole and heard whole.
//
// A tick is one wait of the program: each rest() (the opening cards, a
// round's card, the 95 ms at the end of a frame, the wall sound's 50 ms, a
// ghost-mode step, a step of the closing walk) and each readkey() (the
// instruction page, a win text). The screen is looked at as the program
// enters the wait; keys held change only during waits, as a player's would.
// The sound logs also note each readkey and each change of rest length, so
// the pacing is pinned with the sounds, and the library start-up calls of
// main (screen mode, colour depth, drivers), which the harness logs.
//
// References (tests/scenes): scripts/update-scenes maze_scenes writes them
// anew; look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "maze.h"
#include "scene.h"

int hedgewander_main();

using namespace maze;

namespace {

constexpr int SPACE = (KEY_SPACE << 8) | ' ';
constexpr int ESC = (KEY_ESC << 8) | 27;
const int CONTROLS[] = {KEY_DOWN, KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_A, KEY_ESC};
const int ARROWS[] = {KEY_DOWN, KEY_UP, KEY_LEFT, KEY_RIGHT};  // in the order the game tests them

int dx_of(int k) { return k == KEY_LEFT ? -1 : k == KEY_RIGHT ? 1 : 0; }
int dy_of(int k) { return k == KEY_UP ? -1 : k == KEY_DOWN ? 1 : 0; }

using Pos = std::pair<int, int>;

// A look: the screen at `tick` against the reference picture of `scene` at
// `ref_tick` (another scene's, where a screen must equal one already pinned).
struct Look {
    long tick;
    std::string scene;
    long ref_tick;
};

// A scene's inputs and looks, written wait by wait. `t` counts the waits
// scripted so far; the last one is t - 1. The helpers steer Vuz by the
// program's own tables, so a script reads as what the player does.
struct Script {
    std::string name;
    std::map<long, std::vector<int>> hold;  // keys held from this wait on (all others up)
    std::map<long, int> press;              // what readkey returns at this wait
    std::vector<Look> looks;
    long t = 0;
    long stop_at = -1;      // the run is stopped at this wait
    long exits_after = -1;  // or the program returns after this wait
    std::vector<Look> at_exit;  // what the screen shows when it has returned

    int round = 0;  // 0-2, 3 in the closing walk
    Pos at{1, 1};   // where Vuz stands
    bool ghost = false;
    int steps = 0;  // steps of normal play in the round

    explicit Script(std::string n) : name(std::move(n)) {}

    int code(Pos p) const { return cell(rounds[round], p.first, p.second); }

    Script& wait(int n = 1) {
        t += n;
        return *this;
    }
    // A readkey, answered with `k`.
    Script& key(int k = SPACE) {
        press[t++] = k;
        return *this;
    }
    Script& look() {
        looks.push_back({t - 1, name, t - 1});
        return *this;
    }
    // The last wait shows what an earlier look of this scene showed.
    Script& look_as(long ref_tick) {
        looks.push_back({t - 1, name, ref_tick});
        return *this;
    }
    // The last wait shows what `scene` showed at its wait `ref_tick`.
    Script& look_like(const std::string& scene, long ref_tick) {
        looks.push_back({t - 1, scene, ref_tick});
        return *this;
    }
    // The last wait shows round n's card: one picture, card-<n>, for every
    // scene that passes it.
    Script& look_card(int n) {
        looks.push_back({t - 1, "card", n});
        return *this;
    }
    // Keys held from the last wait on; they stay until the next change.
    Script& held(std::vector<int> keys) {
        hold[t - 1] = std::move(keys);
        return *this;
    }
    Script& stop() {
        stop_at = t - 1;
        return *this;
    }
    Script& exits() {
        exits_after = t - 1;
        return *this;
    }
    // After the program has returned, the screen shows this scene's
    // picture, or one that `scene` already pins.
    Script& look_at_exit(const std::string& scene = "", long ref_tick = -1) {
        if (scene.empty()) at_exit.push_back({t, name, t});
        else at_exit.push_back({t, scene, ref_tick});
        return *this;
    }

    // The four opening cards and the instruction page (ticks 0-4), then
    // round 1's card (tick 5).
    Script& opening() { return wait(4).key().wait(); }

    // One frame with `keys` held from the last wait on. Vuz moves as the
    // round lets him; a refused step right in round 1 adds the wall sound's
    // wait. A frame that reaches the exit ends on its win text (in ghost
    // mode: on the ghost win text; the round's own follows with key()).
    Script& frame(std::vector<int> keys) {
        held(keys);
        auto down = [&](int k) {
            for (int h : keys)
                if (h == k) return true;
            return false;
        };
        bool moved = false;
        for (int k : ARROWS) {
            if (!down(k)) continue;
            Pos p{at.first + dx_of(k), at.second + dy_of(k)};
            if (code(p) < 0 || (!ghost && code(p) == WALL)) continue;
            at = p, moved = true;
            if (!ghost) ++steps;
            break;
        }
        if (!moved && !ghost && rounds[round].wall_sound && down(KEY_RIGHT)) wait();  // the wall sound's 50 ms
        if (!ghost && code(at) == GHOST) {
            // Ghost mode takes the same keys at once, before any wait.
            ghost = true;
            for (int k : ARROWS) {
                Pos p{at.first + dx_of(k), at.second + dy_of(k)};
                if (down(k) && code(p) >= 0) {
                    at = p;
                    break;
                }
            }
        }
        if (code(at) == EXIT) {
            if (ghost) wait();  // the ghost step's wait, then its win text
            return key();
        }
        return wait();
    }
    Script& walk(const std::vector<int>& keys) {
        for (int k : keys) frame({k});
        return *this;
    }
    // The same walk, looking at the first step of each direction.
    Script& walk_looking(const std::vector<int>& keys) {
        std::vector<int> seen;
        for (int k : keys) {
            frame({k});
            if (std::find(seen.begin(), seen.end(), k) == seen.end()) {
                seen.push_back(k);
                look();
            }
        }
        return *this;
    }
    // Back and forth between two open cells, `n` steps.
    Script& shuttle(int n, int there, int back) {
        for (int i = 0; i < n; ++i) frame({i % 2 ? back : there});
        return *this;
    }
    // After a win text: the program body's 95 ms, then the next round's card
    // (or the closing walk's first step).
    Script& next_round() {
        held({});
        wait();
        ++round;
        at = {1, 1};
        ghost = false;
        steps = 0;
        return wait();
    }

    // The arrows that lead from where Vuz stands to the nearest cell that
    // `goal` accepts, over the maze's open cells, touching no exit or ghost
    // node on the way.
    std::vector<int> way(const std::function<bool(Pos)>& goal) const {
        std::map<Pos, std::pair<Pos, int>> from;
        std::queue<Pos> q;
        q.push(at);
        from[at] = {{-1, -1}, 0};
        Pos end{-1, -1};
        while (!q.empty() && end.first < 0) {
            const Pos c = q.front();
            q.pop();
            for (int k : ARROWS) {
                const Pos n{c.first + dx_of(k), c.second + dy_of(k)};
                const int cc = code(n);
                if (cc < 0 || cc == WALL || from.count(n)) continue;
                const bool reached = goal(n);
                if ((cc == EXIT || cc == GHOST) && !reached) continue;
                from[n] = {c, k};
                if (reached) {
                    end = n;
                    break;
                }
                q.push(n);
            }
        }
        std::vector<int> keys;
        if (end.first < 0) {
            ADD_FAILURE() << name << ": no way there from " << at.first << "," << at.second;
            return keys;
        }
        for (Pos c = end; c != at; c = from[c].first) keys.insert(keys.begin(), from[c].second);
        return keys;
    }
    std::vector<int> way_to(Pos goal) const {
        return way([&](Pos p) { return p == goal; });
    }
    std::vector<int> way_to_code(int c) const {
        return way([&](Pos p) { return code(p) == c; });
    }
    // Ghost mode's way to the exit: across to the exit's first column, then
    // up or down, through walls, up to the first exit cell met.
    std::vector<int> ghost_way_out() const {
        Pos goal{-1, -1};
        for (int row = 0; row < MAZE_ROWS && goal.first < 0; ++row)
            for (int col = 0; col < MAZE_COLS && goal.first < 0; ++col)
                if (rounds[round].map[row][col] == EXIT) goal = {col, row};
        std::vector<int> keys;
        for (Pos p = at; code(p) != EXIT;) {
            const int k = p.first != goal.first ? (p.first < goal.first ? KEY_RIGHT : KEY_LEFT)
                                                : (p.second < goal.second ? KEY_DOWN : KEY_UP);
            keys.push_back(k);
            p = {p.first + dx_of(k), p.second + dy_of(k)};
        }
        return keys;
    }
    // The round played to its exit over open cells, unlooked.
    Script& win_round() { return walk(way_to_code(EXIT)).next_round(); }
    // The round played through its ghost node, unlooked.
    Script& win_by_ghost() {
        walk(way_to_code(GHOST));
        return walk(ghost_way_out()).key().next_round();
    }
};

// Runs the program from its own main with the scene's script, looking and
// listening as the script says.
void play(const Script& s) {
    bc_scene::fresh_process([&] {
        bc_scene::enter_game_folder("Hedgewander");
        bc_scene::log_clear();
        long tick = 0;
        long last_rest = -1;
        bool stopped = false;
        auto at_wait = [&](bool reading, long ms) {
            const long now = tick++;
            if (now > s.stop_at && now > s.exits_after) {
                ADD_FAILURE() << s.name << ": the program waits at tick " << now << ", past the script's end";
                throw bc_scene::Stop{};
            }
            // Waits are logged too when their length changes: the pacing.
            if (reading)
                bc_scene::log_note("readkey"), last_rest = -1;
            else if (ms != last_rest)
                bc_scene::log_note("rest " + std::to_string(ms) + " ms"), last_rest = ms;
            for (const Look& l : s.looks)
                if (l.tick == now) bc_scene::check_screen(l.scene, l.ref_tick);
            if (now == s.stop_at) {
                stopped = true;
                throw bc_scene::Stop{};
            }
            auto h = s.hold.find(now);
            if (h != s.hold.end()) {
                for (int k : CONTROLS) key[k] = 0;
                for (int k : h->second) key[k] = 1;
            }
            auto p = s.press.find(now);
            if (reading != (p != s.press.end())) {
                ADD_FAILURE() << s.name << ": at tick " << now << " the program "
                              << (reading ? "waits for a key where the script rests" : "rests where the script gives a key");
                throw bc_scene::Stop{};
            }
            bc_scene::log_tick(now + 1);
            return reading ? p->second : 0;
        };
        bc_scene::on_rest = [&](unsigned ms) { at_wait(false, ms); };
        bc_scene::on_readkey = [&] { return int(at_wait(true, 0)); };
        try {
            EXPECT_EQ(hedgewander_main(), 0);
            bc_scene::log_note("exit");
        } catch (const bc_scene::Stop&) {
        }
        if (s.stop_at >= 0) {
            EXPECT_TRUE(stopped) << s.name << ": the program ended at tick " << tick << " before the script's end, "
                                 << s.stop_at;
        } else {
            EXPECT_EQ(tick, s.exits_after + 1) << s.name << ": the program did not end where the script ends";
            for (const Look& l : s.at_exit) bc_scene::check_screen(l.scene, l.ref_tick);
        }
        bc_scene::check_log(s.name);
    });
}

struct Scene {
    const char* name;
    std::function<Script()> script;
};

const Scene SCENES[] = {
    // The credit, the two library cards, the title, the instruction page and
    // round 1's card, with the opening tune and then round 1's.
    {"opening",
     [] {
         Script s("opening");
         s.wait().look().wait().look().wait().look().wait().look();
         s.key().look();
         return s.wait().look_card(1).stop();
     }},
    // Round 1: its start with the grey ghost node, a step each way, the
    // refused steps (only the one to the right is heard), the mouth at the
    // 81st and 181st step, the reveal held and let go, the win text, and
    // round 2 starting with a smile.
    {"round1",
     [] {
         Script s("round1");
         s.opening().look_card(1);
         s.frame({}).look();
         s.frame({KEY_UP});    // a wall: silent
         s.frame({KEY_LEFT}).look();
         s.frame({KEY_LEFT});  // the grid's edge: silent
         s.walk({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}).look();
         s.frame({KEY_RIGHT}).look();  // a wall: heard, and 50 ms more
         s.frame({KEY_RIGHT});         // and again, each frame it is held
         s.frame({KEY_DOWN}).look();
         s.frame({KEY_UP}).look();
         s.shuttle(81 - s.steps, KEY_DOWN, KEY_UP).look();
         s.shuttle(181 - s.steps, KEY_DOWN, KEY_UP).look();
         s.frame({KEY_A}).look();
         s.frame({}).look();
         s.walk(s.way_to_code(EXIT)).look();
         s.next_round().look_card(2);
         return s.frame({}).look().stop();
     }},
    // Round 1 won through ghost mode: the node, walls crossed, the ghost win
    // text and the round's own written over it, then round 2's card.
    {"round1_ghost",
     [] {
         Script s("round1_ghost");
         s.opening().walk(s.way_to_code(GHOST)).look();
         const std::vector<int> way = s.ghost_way_out();
         s.walk({way.begin(), way.begin() + 5}).look();
         s.walk({way.begin() + 5, way.end()}).look();
         s.key().look_as(s.t - 2);  // the round's own text over it: its first 21 letters
         return s.next_round().look_card(2).stop();
     }},
    // Round 2: start, a step each way on the way out, a silent refused step
    // right, the reveal, the win text, round 3's card and start.
    {"round2",
     [] {
         Script s("round2");
         s.opening().win_round().frame({}).look();
         s.frame({KEY_UP});
         s.walk_looking(s.way_to({5, 1}));
         s.frame({KEY_RIGHT}).look();
         s.frame({KEY_A}).look();
         s.frame({}).look();
         s.walk_looking(s.way_to_code(EXIT)).look();
         s.next_round().look_card(3);
         return s.frame({}).look().stop();
     }},
    // Round 2 through its unseen ghost node.
    {"round2_ghost",
     [] {
         Script s("round2_ghost");
         s.opening().win_round().walk(s.way_to_code(GHOST)).look();
         const std::vector<int> way = s.ghost_way_out();
         s.walk({way.begin(), way.begin() + 5}).look();
         s.walk({way.begin() + 5, way.end()}).look();
         s.key().look_as(s.t - 2);
         return s.next_round().look_card(3).stop();
     }},
    // Round 3: start, the first hint after the 125th step and kept after the
    // next, a silent refused step right, the reveal, a step each way, the
    // second hint after the 250th step, ghost mode hiding them, the ghost win and the win text,
    // and the closing walk's first step.
    {"round3",
     [] {
         Script s("round3");
         s.opening().win_round().win_round().frame({}).look();
         s.shuttle(125, KEY_RIGHT, KEY_LEFT).look();
         s.frame({}).look();
         s.frame({KEY_LEFT}).look();
         // Enough back and forth that the 250th step is the one before the
         // ghost node, on the way there from (8, 1).
         Script there = s;
         there.at = {8, 1};
         const int rest = int(s.way_to({8, 1}).size() + there.way_to_code(GHOST).size()) - 1;
         EXPECT_EQ((250 - s.steps - rest) % 2, 0);
         s.shuttle(250 - s.steps - rest, KEY_RIGHT, KEY_LEFT);
         s.walk_looking(s.way_to({8, 1}));
         s.frame({KEY_RIGHT}).look();
         s.frame({KEY_A}).look();
         std::vector<int> way = s.way_to_code(GHOST);
         s.walk_looking({way.begin(), way.end() - 1}).look();
         EXPECT_EQ(s.steps, 250);
         s.walk({way.end() - 1, way.end()}).look();
         way = s.ghost_way_out();
         s.walk({way.begin(), way.begin() + 6}).look();
         s.walk({way.begin() + 6, way.end()}).look();
         s.key().look_as(s.t - 2);
         return s.next_round().look().stop();
     }},
    // The closing walk: its first step, each corner, a whole lap back to
    // where it began, and Esc ending the program within a step.
    {"closing",
     [] {
         Script s("closing");
         s.opening().win_round().win_round().win_by_ghost();
         const long first = s.t - 1;
         s.look().wait(15).look().wait(25).look().wait(15).look().wait(25).look_as(first);
         return s.held({KEY_ESC}).exits().look_at_exit();
     }},
    // Esc pressed on the instruction page goes on to round 1 like any key and
    // ends the program at the end of its first frame, its tune still playing.
    {"esc_instructions",
     [] {
         Script s("esc_instructions");
         s.wait(4).key(ESC).held({KEY_ESC}).wait();
         return s.exits().look_at_exit("round1", 6);
     }},
    // Esc in ghost mode, with no arrow held, ends the program there.
    {"esc_ghost",
     [] {
         Script s("esc_ghost");
         s.opening().win_round().walk(s.way_to_code(GHOST));
         // Nothing is drawn after ghost mode's first step: round2_ghost's look there.
         return s.held({KEY_ESC}).exits().look_at_exit("round2_ghost", s.t - 1);
     }},
    // Esc dismissing a win text ends the program before the next round.
    {"esc_win_text",
     [] {
         Script s("esc_win_text");
         s.opening().walk(s.way_to_code(EXIT));
         s.press[s.t - 1] = ESC;
         return s.held({KEY_ESC}).exits();
     }},
};

// Round 3 from its card, after n steps of normal play back and forth along
// row 1: Vuz on (1, 1) after an even count, on (2, 1) after an odd one.
Script round3_after(const char* name, int n) {
    Script s(name);
    s.opening().win_round().win_round();
    return s.shuttle(n, KEY_RIGHT, KEY_LEFT);
}

// Steps of one frame that paint the same pixels, both due in the same frame,
// in the order a frame takes them: the figure, ghost mode, then the round's
// own order of the win test, the reveal and the hints. (The step onto the
// ghost node with its arrow still held, ghost mode's first step in the same
// frame, is round2_ghost's first look.)
const Scene MEETINGS[] = {
    // A held while Vuz steps along the route: the erase disc is painted, then
    // the reveal over it, so the cell he left is wholly blue; on a route cell
    // he is painted over too, and off the route he shows.
    {"meet_erase_then_reveal",
     [] {
         Script s("meet_erase_then_reveal");
         s.opening().walk({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_RIGHT});
         s.frame({KEY_RIGHT, KEY_A}).look();  // onto the route cell (6, 3)
         return s.frame({KEY_RIGHT, KEY_A}).look().stop();  // onto the path cell (7, 3)
     }},
    // Round 3's 250th step onto (8, 0), under the hint strip: Vuz is drawn,
    // then the second hint over him.
    {"meet_figure_then_hint",
     [] {
         Script s("meet_figure_then_hint");
         s.opening().win_round().win_round();
         const std::vector<int> there = s.way_to({8, 0});
         s.shuttle(250 - int(there.size()), KEY_RIGHT, KEY_LEFT).walk(there).look();
         EXPECT_EQ(s.steps, 250);
         return s.stop();
     }},
    // Esc and A held in ghost mode: Esc ends ghost mode, and the frame that
    // started it goes on with the reveal before the program ends.
    {"meet_ghost_esc_then_reveal",
     [] {
         Script s("meet_ghost_esc_then_reveal");
         s.opening().win_round().walk(s.way_to_code(GHOST));
         return s.held({KEY_ESC, KEY_A}).exits().look_at_exit();
     }},
    // The 125th step of round 3 lands on the ghost node: ghost mode hides the
    // hint strip and runs to its win; then the same frame goes on with A
    // held, the reveal, the first hint (its count is still 0) over "Ghost
    // Mode", and the round's own win text.
    {"meet_ghost_then_hint",
     [] {
         Script s("meet_ghost_then_hint");
         s.opening().win_round().win_round();
         const std::vector<int> there = s.way_to_code(GHOST);
         s.shuttle(125 - int(there.size()), KEY_RIGHT, KEY_LEFT).walk(there).look();
         EXPECT_EQ(s.steps, 125);
         std::vector<int> way = s.ghost_way_out();
         s.walk({way.begin(), way.end() - 1});
         s.frame({way.back(), KEY_A}).look();  // the ghost win text
         return s.key().look().stop();         // the round's own, after the reveal and the hint
     }},
    // A held in the frame of round 3's 250th step: the reveal paints the
    // route, then the second hint is written whole over it.
    {"meet_reveal_then_hint",
     [] {
         Script s = round3_after("meet_reveal_then_hint", 249);
         return s.frame({KEY_LEFT, KEY_A}).look().stop();
     }},
};

// Every counted effect at its first frame, at its last, and in a frame where
// its count stands at its mark while the effect is still on. (The opening
// cards, the round cards, the wall sound's 50 ms, the tunes and the closing
// walk's legs are looked at and heard in the scenes above; the first hint,
// which nothing in normal play paints over, is read at its steps in the
// rules tests.)
const Scene TIMERS[] = {
    // The mouth by the round's step count: the last smile (80th step), the
    // first straight mouth (81st), the last straight (180th), the first
    // frown (181st).
    {"timer_mouth",
     [] {
         Script s("timer_mouth");
         s.opening().walk({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT});
         s.shuttle(80 - s.steps, KEY_DOWN, KEY_UP).look();
         s.frame({KEY_DOWN}).look();
         s.shuttle(180 - s.steps, KEY_UP, KEY_DOWN).look();
         return s.frame({KEY_UP}).look().stop();
     }},
    // Round 3's second hint: not before the 250th step; written in its frame;
    // in a frame without a step (its count still 0) written again over the
    // route that A paints; from the 251st step on not written any more, so
    // the route painted with A covers its end.
    {"timer_hint2",
     [] {
         Script s = round3_after("timer_hint2", 249).look();
         s.frame({KEY_LEFT}).look();
         // What the frame of the 250th step with A held shows.
         s.frame({KEY_A}).look_like("meet_reveal_then_hint", s.t - 2);
         return s.frame({KEY_RIGHT, KEY_A}).look().stop();
     }},
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class MazeScene : public ::testing::TestWithParam<Scene> {};

TEST_P(MazeScene, LooksAndSoundsAsItsReferences) { play(GetParam().script()); }

INSTANTIATE_TEST_SUITE_P(Hedgewander, MazeScene, ::testing::ValuesIn(SCENES),
                         [](const ::testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Meetings, MazeScene, ::testing::ValuesIn(MEETINGS),
                         [](const ::testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Timers, MazeScene, ::testing::ValuesIn(TIMERS),
                         [](const ::testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });

}  // namespace
