// Tessmark played from its own start-up by long seeded scripts, with the
// game's rules checked at every wait of the program (a tick): the piece is
// never inside a wall, every slide stops at the first wall in its direction
// one cell a wait, only the target wins, the level-5 traps wall themselves
// in and send the piece home, Esc and P at the page and Esc and R after a
// frame are read as the rules order them, what the screen and the speakers
// give at each wait, and that the game's folder gains no file.
//
// Scripts are made by RapidCheck with a fixed seed (RC_PARAMS in the test's
// environment). A failing script is shrunk and printed; the printed
// reproduce string (RC_PARAMS="reproduce=...") replays it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ruzezi.h"
#include "scene.h"
#include "property.h"

namespace ruzezi_inv {

using ruzezi::CELL;
using ruzezi::COLS;
using ruzezi::ROWS;

// Keys as bits, arrows in the order the game tries them.
enum : unsigned { UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8, RST = 16, P = 32, ESC = 64 };
const unsigned ARROWS[4] = {UP, DOWN, LEFT, RIGHT};
const int DX[4] = {0, 0, -1, 1}, DY[4] = {-1, 1, 0, 0};
const int KEYCODE[7] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_R, KEY_P, KEY_ESC};

std::string keys_text(unsigned k) {
    static const char* const names[7] = {"U", "D", "L", "R", "Rst", "P", "Esc"};
    std::string s;
    for (int i = 0; i < 7; ++i)
        if (k & (1u << i)) s += (s.empty() ? "" : "+") + std::string(names[i]);
    return s.empty() ? "-" : s;
}

// --- Scripts --------------------------------------------------------------

// Where a steering act sends the piece: onto the target, or in level 5 onto
// a trap (elsewhere onto the target).
// TARGET_R and TARGET_ESC hold R or Esc beside the slide that ends on the target.
enum Goal { NONE, TARGET, TRAP, TARGET_R, TARGET_ESC };
const char* const GOAL_NAMES[] = {"none", "target", "trap", "target+Rst", "target+Esc"};

// For `ticks` waits hold `keys`, plus the arrow of the first slide of the
// fewest that reach `goal`.
struct Act {
    Goal goal;
    unsigned keys;
    int ticks;
};
struct Script {
    std::vector<Act> acts;
};
std::ostream& operator<<(std::ostream& os, const Script& s) {
    os << "acts:";
    for (const Act& a : s.acts) os << " " << GOAL_NAMES[a.goal] << "/" << keys_text(a.keys) << "x" << a.ticks;
    return os;
}
void showValue(const Script& s, std::ostream& os) { os << s; }

// --- The rules ------------------------------------------------------------

using Table = int[ROWS][COLS];

struct Wait {
    enum Kind { REST, END } kind;
    int ms;
    bool operator==(const Wait& o) const { return kind == o.kind && (kind != REST || ms == o.ms); }
};
std::string wait_text(const Wait& w) { return w.kind == Wait::REST ? "rest " + std::to_string(w.ms) : "the end"; }

// The game as its rules describe it, stepped from one wait to the next with
// the keys held in between.
struct Rules {
    enum Phase { OPENING, PAGE, CARD, FRAME, SLIDE, TRAP_CARD, GOT_YOU, ENDED };
    Phase phase = OPENING;
    int opening = 0;
    int level = 1;
    int x = 1, y = 1, tx = 1, ty = 1;
    int dir = -1;           // the slide under way
    Table tables[5];        // level 5's as its traps change it
    bool sound = false;     // the wall sound is due before the next wait
    int tune = -1;          // 0: levels 1 to 4, 1: level 5's
    bool grid = false;      // the grid is on the screen (no card, no text over it)

    Rules() {
        const Table* t[5] = {&ruzezi::level1, &ruzezi::level2, &ruzezi::level3, &ruzezi::level4, nullptr};
        for (int n = 0; n < 4; ++n) std::memcpy(tables[n], *t[n], sizeof(Table));
        std::memcpy(tables[4], ruzezi::level5, sizeof(Table));  // as compiled: taken before the program runs
    }
    const Table& table() const { return tables[std::min(level, 5) - 1]; }  // level 6: the game is over
    // The level on the screen: the one just won until the next card.
    const Table& played() const { return tables[level_started - 1]; }
    int code(int cx, int cy) const { return table()[cy][cx]; }
    bool wall(int cx, int cy) const {
        return cx < 0 || cy < 0 || cx >= COLS || cy >= ROWS || table()[cy][cx] == ruzezi::WALL;
    }

    Wait card() {
        phase = CARD;
        grid = false;
        left_target = false;
        return {Wait::REST, 2000};
    }
    // After the slide (or none): restart, trap, redraw, win test, Esc.
    Wait after_move(unsigned k) {
        if (k & RST) tx = x, ty = y, x = y = 1, leave();
        if (level == 5 && tables[4][y][x] == ruzezi::TRAP) {
            const int around[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
            for (auto& a : around) tables[4][y + a[1]][x + a[0]] = ruzezi::WALL;
            x = y = 1;
            phase = TRAP_CARD;
            grid = false;
            return {Wait::REST, 2000};
        }
        return finish(k);
    }
    Wait finish(unsigned k) {
        grid = true;
        if (code(x, y) == ruzezi::TARGET) ++level;
        if (k & ESC) return end();
        phase = FRAME;
        return {Wait::REST, 100};
    }
    Wait end() {
        phase = ENDED;
        return {Wait::END, 0};
    }
    Wait step() {
        tx = x, ty = y;
        leave();
        x += DX[dir], y += DY[dir];
        phase = SLIDE;
        grid = true;
        return {Wait::REST, 100};
    }

    Wait next(unsigned k) {
        sound = false;
        switch (phase) {
            case OPENING: {
                static const int cards[4] = {3750, 3000, 3000, 3750};
                const int ms = cards[opening++];
                if (opening == 4) phase = PAGE;
                return {Wait::REST, ms};
            }
            case PAGE:
                if (!(k & (P | ESC))) return {Wait::REST, 10};
                if (k & ESC) return end();
                tune = 0;
                return card();
            case CARD:
                tx = ty = 1;
                x = y = 1;
                phase = FRAME;
                [[fallthrough]];
            case FRAME: {
                // A level won at the end of the last frame starts here.
                if (level == 6) return end();
                if (phase == FRAME && grid && level_started != level) {
                    level_started = level;
                    if (level == 5) tune = 1;
                    return card();
                }
                for (int d = 0; d < 4; ++d)
                    if ((k & ARROWS[d]) && !wall(x + DX[d], y + DY[d])) {
                        dir = d;
                        return step();
                    }
                return after_move(k);
            }
            case SLIDE:
                if (!wall(x + DX[dir], y + DY[dir])) return step();
                sound = true;  // the slide has met its wall
                return after_move(k);
            case TRAP_CARD:
                tx = ty = 1;
                phase = GOT_YOU;
                return {Wait::REST, 1500};
            case GOT_YOU:
                return finish(k);
            case ENDED:
                break;
        }
        return end();
    }
    int level_started = 1;
    // The piece has left the target since the grid was drawn: the cell it
    // leaves is filled with the floor colour, whatever its code.
    bool left_target = false;
    void leave() {
        if (played()[ty][tx] == ruzezi::TARGET) left_target = true;
    }
};

// --- The screen -----------------------------------------------------------

int rgb(int r, int g, int b) { return makecol(r, g, b); }
inline int pix(BITMAP* b, int px, int py) { return reinterpret_cast<int32_t*>(b->line[py])[px]; }

// Every cell shows its code's colour but the piece's, which shows the
// piece's picture.
std::string check_grid(const Rules& m) {
    const int colour[5] = {rgb(188, 188, 188), rgb(255, 30, 30), rgb(30, 30, 255), 0, rgb(188, 188, 188)};
    for (int cy = 0; cy < ROWS; ++cy)
        for (int cx = 0; cx < COLS; ++cx) {
            if (cx == m.x && cy == m.y) continue;
            const int c = m.played()[cy][cx];
            if (c == ruzezi::TARGET && m.left_target && pix(screen, cx * CELL + 10, cy * CELL + 10) == colour[0])
                continue;
            if (pix(screen, cx * CELL + 10, cy * CELL + 10) != colour[c]) {
                const bool piece = ruzezi::player && pix(screen, cx * CELL + 10, cy * CELL + 10) ==
                                                         pix(ruzezi::player, 10, 10);
                return "cell " + std::to_string(cx) + "," + std::to_string(cy) + " (code " +
                       std::to_string(m.played()[cy][cx]) + ") does not show its colour" +
                       (piece ? ": a piece is drawn there" : "");
            }
        }
    BITMAP* p = ruzezi::player;
    if (!p) return "";
    const int magenta = rgb(255, 0, 255);
    for (int j = 0; j < p->h; ++j)
        for (int i = 0; i < p->w; ++i)
            if (pix(p, i, j) != magenta && pix(screen, m.x * CELL + i, m.y * CELL + j) != pix(p, i, j))
                return "the piece is not drawn on its cell " + std::to_string(m.x) + "," + std::to_string(m.y);
    return "";
}

// --- Playing a script -----------------------------------------------------

// The arrow of the first slide of the fewest from (x, y) that end on a cell
// `goal` accepts; 0 when none does. Slides that end on a trap lead nowhere
// else, as the trap sends the piece home.
template <typename G>
unsigned steer_slides(const Rules& m, G goal, bool* last = nullptr) {
    bool seen[ROWS][COLS] = {};
    unsigned first[ROWS][COLS] = {};
    int queue[ROWS * COLS], head = 0, tail = 0;
    seen[m.y][m.x] = true;
    queue[tail++] = m.y * COLS + m.x;
    while (head < tail) {
        const int cx = queue[head] % COLS, cy = queue[head++] / COLS;
        for (int d = 0; d < 4; ++d) {
            int ex = cx, ey = cy;
            while (!m.wall(ex + DX[d], ey + DY[d])) ex += DX[d], ey += DY[d];
            if (seen[ey][ex]) continue;
            seen[ey][ex] = true;
            first[ey][ex] = cx == m.x && cy == m.y ? ARROWS[d] : first[cy][cx];
            if (goal(m.code(ex, ey))) {
                if (last) *last = cx == m.x && cy == m.y;
                return first[ey][ex];
            }
            if (m.code(ex, ey) != ruzezi::TRAP) queue[tail++] = ey * COLS + ex;
        }
    }
    return 0;
}

unsigned steer(const Rules& m, Goal g) {
    if (m.phase == Rules::PAGE) return g == NONE ? 0 : P;
    if (m.phase == Rules::CARD) {  // the level starts on (1, 1)
        Rules start = m;
        start.x = start.y = 1;
        start.phase = Rules::FRAME;
        return steer(start, g);
    }
    if (m.phase != Rules::FRAME) return 0;
    if (g == TRAP && m.level == 5)
        if (unsigned k = steer_slides(m, [](int c) { return c == ruzezi::TRAP; })) return k;
    if (g == NONE) return 0;
    bool last = false;
    const unsigned k = steer_slides(m, [](int c) { return c == ruzezi::TARGET; }, &last);
    if (last && g == TARGET_R) return k | RST;
    if (last && g == TARGET_ESC) return k | ESC;
    return k;
}

std::string play(const Script& s) {
    Rules m;
    std::string broken;
    long tick = 0;
    size_t act = 0, log_seen = 0;
    int act_tick = 0;
    unsigned held = 0, steered = 0;
    std::vector<std::string> playing;
    Wait due = m.next(held);

    auto fail = [&](const std::string& what) {
        if (broken.empty()) {
            std::ostringstream os;
            os << what << " (tick " << tick << ", level " << m.level << ", keys " << keys_text(held) << ", piece at "
               << ruzezi::x << "," << ruzezi::y << ")";
            broken = os.str();
        }
        throw bc_scene::Stop{};
    };
    auto check = [&](const Wait& got) {
        if (!(got == due)) fail("the program comes to " + wait_text(got) + " where " + wait_text(due) + " is due");
        int walls = 0;
        const auto& log = bc_scene::log();
        for (; log_seen < log.size(); ++log_seen) {
            const std::string line = log[log_seen].substr(log[log_seen].find(' ') + 1);
            if (line == "play Sound_FX/hitwall.wav vol=255 pan=128 freq=1000 loop=0") {
                ++walls;
            } else if (line == "play Sound_FX/bgtlv9.wav vol=190 pan=128 freq=1000 loop=1" ||
                       line == "play Sound_FX/bglv10.wav vol=255 pan=128 freq=1000 loop=1") {
                playing.push_back(line.substr(5, line.find(' ', 5) - 5));
            } else if (line.rfind("stop ", 0) == 0) {
                playing.erase(std::remove(playing.begin(), playing.end(), line.substr(5)), playing.end());
            } else if (line.rfind("play ", 0) == 0) {
                fail("an unlooked-for sound: " + line);
            }
        }
        if (walls != (m.sound ? 1 : 0))
            fail(std::to_string(walls) + " wall sounds where " + (m.sound ? "one is" : "none is") + " due");
        std::vector<std::string> tunes;
        if (m.tune >= 0) tunes.push_back(m.tune == 0 ? "Sound_FX/bgtlv9.wav" : "Sound_FX/bglv10.wav");
        if (playing != tunes) fail(std::to_string(playing.size()) + " tunes playing, not the level's own");
        if (got.kind == Wait::END) return;
        if (m.phase == Rules::OPENING || m.phase == Rules::PAGE) return;
        if (ruzezi::level != m.level) fail("level " + std::to_string(ruzezi::level) + ", not " + std::to_string(m.level));
        if (std::memcmp(ruzezi::level5, m.tables[4], sizeof(Table)) != 0) fail("level 5's table is not as its traps left it");
        if (m.phase == Rules::CARD || m.phase == Rules::TRAP_CARD) return;
        if (ruzezi::x != m.x || ruzezi::y != m.y)
            fail("the piece on " + std::to_string(ruzezi::x) + "," + std::to_string(ruzezi::y) +
                 ", where the rules put it on " + std::to_string(m.x) + "," + std::to_string(m.y));
        if (m.played()[ruzezi::y][ruzezi::x] == ruzezi::WALL) fail("the piece inside a wall");
        if (m.phase == Rules::GOT_YOU) return;  // "Got You!!!" lies over the grid
        const std::string w = check_grid(m);
        if (!w.empty()) fail(w);
    };
    auto set_keys = [&](unsigned k) {
        held = k;
        for (int i = 0; i < 7; ++i) key[KEYCODE[i]] = (k >> i) & 1;
    };

    bc_scene::enter_game_folder("Tessmark");
    bc_scene::log_clear();
    bc_scene::on_rest = [&](unsigned ms) {
        check({Wait::REST, int(ms)});
        if (++tick > 8000 || act >= s.acts.size()) throw bc_scene::Stop{};
        const Act& a = s.acts[act];
        // Through a slide the steering keys stay held, as a player's would.
        if (m.phase != Rules::SLIDE) steered = steer(m, a.goal);
        set_keys(a.keys | steered);
        if (++act_tick >= a.ticks) ++act, act_tick = 0;
        due = m.next(held);
    };
    try {
        const int status = ruzezi::program();
        if (status != 0) fail("the program returns " + std::to_string(status));
        check({Wait::END, 0});
    } catch (const bc_scene::Stop&) {
    }
    std::fprintf(stderr, "reached: level %d, %ld ticks\n", std::min(m.level, 6), tick);
    return broken;
}

// --- The scripts' shapes --------------------------------------------------

// Each level: some acts anywhere (keys together, R, the traps), then the way
// to its target; the page is left with P, Esc or both.
rc::Gen<Script> gen_script() {
    using namespace rc;
    const auto act = [](Goal g, Gen<unsigned> keys, int lo, int hi) {
        return gen::apply([g](unsigned k, int t) { return Act{g, k, t}; }, keys, gen::inRange(lo, hi + 1));
    };
    const auto beside = gen::weightedElement<unsigned>({{8, 0u}, {1, RST}, {1, UP}, {1, RIGHT}, {1, UP | LEFT}});
    const auto any = gen::map(gen::inRange(0u, 32u), [](unsigned k) { return k; });
    const auto detour = gen::weightedOneOf<Act>({
        {4, act(NONE, any, 1, 4)},
        {2, act(TARGET, beside, 1, 20)},
        {3, act(TRAP, beside, 5, 60)},
    });
    // Esc now and then, alone or with other keys: it ends the run.
    const auto detour_or_esc = gen::weightedOneOf<Act>({
        {30, detour},
        {1, act(NONE, gen::map(gen::inRange(0u, 32u), [](unsigned k) { return k | ESC; }), 1, 1)},
    });
    const auto page = gen::weightedElement<unsigned>({{12, P}, {1, P | ESC}, {1, ESC}, {2, P | UP | RST}});
    const auto way = gen::apply([](Goal g, unsigned k) { return Act{g, k, 150}; },
                                gen::weightedElement<Goal>({{12, TARGET}, {1, TARGET_R}, {1, TARGET_ESC}}),
                                gen::weightedElement<unsigned>({{6, 0u}, {1, RST}, {1, LEFT}}));
    return gen::apply(
        [](int idle, unsigned p, std::vector<std::vector<Act>> stages, std::vector<Act> ways, unsigned end) {
            Script s;
            s.acts.push_back({NONE, 0, 4 + idle});  // the cards, and the page a while
            s.acts.push_back({NONE, p, 1});
            for (size_t i = 0; i < stages.size(); ++i) {
                s.acts.insert(s.acts.end(), stages[i].begin(), stages[i].end());
                s.acts.push_back(ways[i]);
            }
            if (end) s.acts.push_back({NONE, end, 1});
            return s;
        },
        gen::inRange(0, 4), page, gen::container<std::vector<std::vector<Act>>>(5, gen::container<std::vector<Act>>(detour_or_esc)),
        gen::container<std::vector<Act>>(5, way), gen::element(0u, ESC, ESC | DOWN | RST));
}

TEST(RuzeziInvariants, EveryTickOfLongSeededPlayKeepsTheRules) {
    bc_prop::check(25, 40, [] {
        const Script s = *gen_script();
        const bc_prop::Outcome o = bc_prop::play_quietly([&] { return play(s); });
        RC_TAG(o.reached);
        RC_ASSERT(o.broken == "");
    });
}

}  // namespace ruzezi_inv
