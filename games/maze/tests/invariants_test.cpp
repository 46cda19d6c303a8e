// Hedgewander played from its own start-up by long seeded scripts, with the
// game's rules checked at every wait of the program (a tick): where Vuz may
// stand and how he moves in every direction and mode, what the screen shows
// of him, which waits, sounds and tunes come when, how each round, win text
// and the closing walk is left, and that the game's folder gains no file.
//
// Scripts are made by RapidCheck with a fixed seed (RC_PARAMS in the test's
// environment). A failing script is shrunk and printed; the printed
// reproduce string (RC_PARAMS="reproduce=...") replays it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <iostream>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "maze.h"
#include "scene.h"
#include "property.h"

int hedgewander_main();

namespace maze_inv {

using maze::CELL;
using maze::MAZE_COLS;
using maze::MAZE_ROWS;

// Keys as bits, arrows in the order the game tries them.
enum : unsigned { DOWN = 1, UP = 2, LEFT = 4, RIGHT = 8, A = 16, ESC = 32 };
const unsigned ARROWS[4] = {DOWN, UP, LEFT, RIGHT};
const int DX[4] = {0, 0, -1, 1}, DY[4] = {1, -1, 0, 0};
const int KEYCODE[6] = {KEY_DOWN, KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_A, KEY_ESC};

std::string keys_text(unsigned k) {
    static const char* const names[6] = {"D", "U", "L", "R", "A", "Esc"};
    std::string s;
    for (int i = 0; i < 6; ++i)
        if (k & (1u << i)) s += (s.empty() ? "" : "+") + std::string(names[i]);
    return s.empty() ? "-" : s;
}

// --- Scripts --------------------------------------------------------------

// Where a seeking act steers Vuz.
enum Goal { NONE, EXIT, GHOST_NODE, EDGE_DOWN, EDGE_UP, EDGE_LEFT, EDGE_RIGHT, ROUTE_CELL };
const char* const GOAL_NAMES[] = {"none", "exit", "ghost", "edge-down", "edge-up", "edge-left", "edge-right", "route"};

// One act: for `ticks` waits, hold `keys`, plus the arrow that leads one
// step nearer `goal` (a border goal pushes on past the edge once there).
struct Act {
    Goal goal;
    unsigned keys;
    int ticks;
};

// What each readkey is answered with, in turn; the key stays held until the
// next wait, as a pressed key does.
enum Answer { SPACE_KEY, ESC_KEY, A_KEY, DOWN_KEY, RIGHT_KEY };
const char* const ANSWER_NAMES[] = {"Space", "Esc", "A", "Down", "Right"};

struct Script {
    std::vector<Act> acts;
    std::vector<Answer> answers;  // then Space
};

std::ostream& operator<<(std::ostream& os, const Script& s) {
    os << "acts:";
    for (const Act& a : s.acts) os << " " << GOAL_NAMES[a.goal] << "/" << keys_text(a.keys) << "x" << a.ticks;
    os << "; answers:";
    for (Answer a : s.answers) os << " " << ANSWER_NAMES[a];
    return os;
}
void showValue(const Script& s, std::ostream& os) { os << s; }

// --- The rules ------------------------------------------------------------

int code(int round, int cx, int cy) {
    const int(*m)[MAZE_COLS] = round == 0 ? maze::map1 : round == 1 ? maze::map2 : maze::map3;
    if (cx < 0 || cx >= MAZE_COLS || cy < 0 || cy >= MAZE_ROWS) return -1;
    return m[cy][cx];
}
bool on_grid(int cx, int cy) { return cx >= 0 && cx < MAZE_COLS && cy >= 0 && cy < MAZE_ROWS; }

// What comes next: a rest of some length, a readkey, or the program's end.
struct Wait {
    enum Kind { REST, READKEY, END } kind;
    int ms;
    bool operator==(const Wait& o) const { return kind == o.kind && (kind != REST || ms == o.ms); }
};
std::string wait_text(const Wait& w) {
    return w.kind == Wait::REST ? "rest " + std::to_string(w.ms) : w.kind == Wait::READKEY ? "readkey" : "the end";
}

const char* const TUNES[5] = {"music/manger6.wav", "music/eastjesus.wav", "music/brainstew.wav", "music/sarajevo.wav",
                              "music/holiday.wav"};

// The game as its rules describe it, stepped from one wait to the next with
// the keys held in between. Where Vuz stands, the counts and flags are
// compared with the program's at every wait.
struct Rules {
    enum Phase { OPENING, PAGE, CARD, FRAME, AFTER_BUMP, GHOST_WAITED, GHOST_WON, WON, ROUND_DONE, CLOSING, ENDED };
    Phase phase = OPENING;
    int opening = 0;  // cards shown
    int round = 0;    // 0-2
    bool fresh = false;  // the round's card is over: its start applies at its first frame
    int x = 1, y = 1, tx = 1, ty = 1;
    int face = 0, h1 = 125, h2 = 250;
    int flags[3] = {0, 0, 0};
    bool ghost = false;
    int lap = 0;  // steps of the closing walk
    // What the screen shows of Vuz.
    bool drawn = false;     // in this round (or the closing walk)
    int fx = 0, fy = 0;     // his figure's cell
    int drawn_face = 0;     // its mouth's count
    bool covered = false;   // the reveal painted over him since
    bool bump = false;      // the wall sound is due before the next wait
    int tune = 0;           // the looped tune that should be playing (index in TUNES)

    // What each cell shows since the round's maze was drawn: its code's
    // colour, the red of an erase disc, or the reveal's blue.
    enum Paint { MAZE, DISC, BLUE };
    Paint paint[MAZE_ROWS][MAZE_COLS] = {};

    void draw() {
        if (on_grid(tx, ty) && phase != CLOSING && tune != 4) paint[ty][tx] = DISC;
        drawn = true;
        fx = x, fy = y;
        drawn_face = ghost ? 0 : face;
        covered = false;
    }
    void reveal(unsigned k) {
        if (!(k & A)) return;
        for (int cy = 0; cy < MAZE_ROWS; ++cy)
            for (int cx = 0; cx < MAZE_COLS; ++cx)
                if (code(round, cx, cy) == maze::ROUTE) paint[cy][cx] = BLUE;
        if (drawn && code(round, fx, fy) == maze::ROUTE) covered = true;
    }

    // A step of normal play: the first held arrow whose cell is on the grid
    // and no wall.
    bool normal_step(unsigned k) {
        for (int d = 0; d < 4; ++d) {
            const int nx = x + DX[d], ny = y + DY[d];
            if (!(k & ARROWS[d]) || !on_grid(nx, ny) || code(round, nx, ny) == maze::WALL) continue;
            tx = x, ty = y, x = nx, y = ny;
            ++face;
            if (round == 2) --h1, --h2;
            return true;
        }
        return false;
    }
    // A ghost step: walls do not stop him; the grid's edge holds him (the
    // program's choice where the rules leave it open).
    Wait ghost_step(unsigned k) {
        bool any = false;
        for (int d = 0; d < 4; ++d) {
            if (!(k & ARROWS[d])) continue;
            any = true;
            const int nx = x + DX[d], ny = y + DY[d];
            if (!on_grid(nx, ny)) continue;
            tx = x, ty = y, x = nx, y = ny;
            break;
        }
        if (!any && (k & ESC)) return tail(k);  // ghost mode returns; the frame goes on
        draw();
        phase = GHOST_WAITED;
        return {Wait::REST, 95};
    }
    Wait end_of_frame(unsigned k) {
        if (k & ESC) return end();
        phase = flags[round] ? ROUND_DONE : FRAME;
        return {Wait::REST, 95};
    }
    Wait end() {
        phase = ENDED;
        return {Wait::END, 0};
    }
    bool on_exit() const { return code(round, x, y) == maze::EXIT; }
    // The frame's steps after the ghost-node test, in the round's order.
    Wait tail(unsigned k) {
        if (round == 0) {
            if (on_exit()) return phase = WON, Wait{Wait::READKEY, 0};
            reveal(k);
            return end_of_frame(k);
        }
        reveal(k);
        if (on_exit()) return phase = WON, Wait{Wait::READKEY, 0};
        return end_of_frame(k);
    }
    Wait closing_step(unsigned k) {
        static const int legs[4][3] = {{0, 1, 15}, {1, 0, 25}, {0, -1, 15}, {-1, 0, 25}};
        draw();
        drawn_face = 0;  // he smiles all the way
        tx = x, ty = y;
        int n = lap % 80, leg = 0;
        while (n >= legs[leg][2]) n -= legs[leg++][2];
        x += legs[leg][0], y += legs[leg][1];
        ++lap;
        if (k & ESC) return end();
        phase = CLOSING;
        return {Wait::REST, 120};
    }

    // From one wait to the next, with keys k held.
    Wait next(unsigned k) {
        bump = false;
        switch (phase) {
            case OPENING: {
                static const int cards[4] = {4000, 3000, 3000, 4000};
                const int ms = cards[opening++];
                if (opening == 4) phase = PAGE;
                return {Wait::REST, ms};
            }
            case PAGE:
                phase = CARD;
                return {Wait::READKEY, 0};
            case CARD:
                std::memset(paint, 0, sizeof paint);
                tune = round + 1;
                phase = FRAME;
                fresh = true;
                drawn = false;
                return {Wait::REST, 2500};
            case FRAME: {
                if (fresh && round > 0) x = y = 1, tx = ty = -5;
                fresh = false;
                const bool stepped = normal_step(k);
                if (!stepped && round == 0 && (k & RIGHT)) {
                    bump = true;
                    phase = AFTER_BUMP;
                    return {Wait::REST, 50};
                }
            }
                [[fallthrough]];
            case AFTER_BUMP:
                draw();
                if (code(round, x, y) == maze::GHOST) {
                    ghost = true;
                    return ghost_step(k);
                }
                return tail(k);
            case GHOST_WAITED:
                if (on_exit()) {
                    phase = GHOST_WON;
                    return {Wait::READKEY, 0};
                }
                return ghost_step(k);
            case GHOST_WON:
                flags[round] = 1;
                if (round < 2) face = 0;
                return tail(k);
            case WON:
                flags[round] = 1;
                if (round < 2) face = 0;
                if (round == 0) reveal(k);
                return end_of_frame(k);
            case ROUND_DONE:
                ghost = false;
                if (round < 2) {
                    ++round;
                    phase = CARD;
                    return next(k);
                }
                x = y = 5;
                tune = 4;
                drawn = false;
                if (k & ESC) return end();
                return closing_step(k);
            case CLOSING:
                return closing_step(k);
            case ENDED:
                break;
        }
        return end();
    }
};

// --- The screen -----------------------------------------------------------

int rgb(int r, int g, int b) { return makecol(r, g, b); }

// Vuz's figure as the rules draw it, for each mouth: 0 smile, 1 straight, 2 frown.
struct Figures {
    BITMAP* fig[3];
    Figures() {
        static const int smile[9][2] = {{6, 13}, {7, 14}, {8, 14}, {9, 15}, {10, 15},
                                        {11, 15}, {12, 14}, {13, 14}, {14, 13}};
        static const int frown[9][2] = {{6, 15}, {7, 14}, {8, 13}, {9, 13}, {10, 12},
                                        {11, 13}, {12, 13}, {13, 14}, {14, 15}};
        for (int m = 0; m < 3; ++m) {
            BITMAP* b = fig[m] = create_bitmap_ex(32, 21, 21);
            clear_to_color(b, rgb(1, 2, 3));
            circlefill(b, 10, 10, 10, rgb(20, 255, 20));
            circlefill(b, 6, 7, 2, rgb(0, 0, 0));
            circlefill(b, 14, 7, 2, rgb(0, 0, 0));
            if (m == 1) rectfill(b, 5, 12, 15, 15, rgb(255, 20, 20));
            for (int i = 0; i < 9 && m != 1; ++i)
                circlefill(b, (m ? frown : smile)[i][0], (m ? frown : smile)[i][1], 2, rgb(255, 20, 20));
        }
    }
    static int mouth(int face) { return face <= 80 ? 0 : face <= 180 ? 1 : 2; }
};

// Texts that may lie over Vuz: the hints and "Ghost Mode" at the top left,
// the win texts in the middle.
bool under_text(int px, int py) {
    return (px <= 240 && py <= 16) || (px >= 300 && px < 300 + 23 * 8 && py >= 220 && py < 228);
}

inline int pix(BITMAP* b, int px, int py) { return reinterpret_cast<int32_t*>(b->line[py])[px]; }

// Checks the screen against the rules; returns what is wrong, or "".
// Vuz's colour is looked for over the whole screen when `whole`, else
// around his figure and the cells he stood on lately, where a figure left
// behind would be.
std::string check_screen(const Rules& m, const Figures& f, bool whole, const std::vector<std::pair<int, int>>& near) {
    BITMAP* s = screen;
    const int body = rgb(20, 255, 20);
    const int sx = m.fx * CELL, sy = m.fy * CELL;
    auto in_square = [&](int px, int py) { return px >= sx && px <= sx + CELL && py >= sy && py <= sy + CELL; };
    std::ostringstream why;
    std::vector<std::pair<int, int>> rows;  // [first row, last row] with columns below
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    if (whole) {
        boxes.push_back({0, 0, 639, 479});
    } else {
        for (auto [cx, cy] : near)
            boxes.push_back({std::max(0, (cx - 1) * CELL), std::max(0, (cy - 1) * CELL),
                             std::min(639, (cx + 2) * CELL), std::min(479, (cy + 2) * CELL)});
    }
    // One Vuz: his body's colour nowhere but on his figure's cell.
    for (const Box& b : boxes)
    for (int py = b.y0; py <= b.y1; ++py) {
        const int32_t* row = reinterpret_cast<int32_t*>(s->line[py]);
        for (int px = b.x0; px <= b.x1; ++px)
            if (row[px] == body && !(m.drawn && in_square(px, py))) {
                why << "Vuz's colour at " << px << "," << py << " (cell " << px / CELL << "," << py / CELL
                    << "), away from his cell " << m.fx << "," << m.fy;
                return why.str();
            }
    }
    if (!m.drawn) return "";
    // At his cell, his figure with the mouth of his count, but where the
    // reveal or a text has painted over him.
    if (!m.covered) {
        BITMAP* want = f.fig[Figures::mouth(m.drawn_face)];
        for (int j = 1; j < CELL; ++j)
            for (int i = 1; i < CELL; ++i) {
                if ((i - 10) * (i - 10) + (j - 10) * (j - 10) > 81) continue;
                const int px = sx + i, py = sy + j;
                if (px < 0 || py < 0 || px >= 640 || py >= 480 || under_text(px, py)) continue;
                if (pix(s, px, py) != pix(want, i, j)) {
                    why << "Vuz's figure on " << m.fx << "," << m.fy << " is not the "
                        << (const char*[]){"smile", "straight mouth", "frown"}[Figures::mouth(m.drawn_face)]
                        << " of count " << m.drawn_face << " (pixel " << i << "," << j << ")";
                    return why.str();
                }
            }
    }
    return "";
}

// In the closing walk the screen is its blue but for the text and Vuz: over
// the whole screen when `whole`, else around the cells he stood on lately.
std::string check_closing(const Rules& m, bool whole) {
    const int blue = rgb(20, 20, 255);
    const int sx = m.fx * CELL, sy = m.fy * CELL;
    int x0 = 0, y0 = 0, x1 = 639, y1 = 479;
    if (!whole) {
        x0 = std::max(0, (std::min(m.fx, m.x) - 1) * CELL), x1 = std::min(639, (std::max(m.fx, m.x) + 2) * CELL);
        y0 = std::max(0, (std::min(m.fy, m.y) - 1) * CELL), y1 = std::min(479, (std::max(m.fy, m.y) + 2) * CELL);
    }
    for (int py = y0; py <= y1; ++py) {
        const int32_t* row = reinterpret_cast<int32_t*>(screen->line[py]);
        for (int px = x0; px <= x1; ++px) {
            if (row[px] == blue) continue;
            if (px >= sx && px <= sx + CELL && py >= sy && py <= sy + CELL) continue;
            if (px >= 290 && px < 290 + 21 * 8 && py >= 232 && py < 240) continue;
            return "the closing screen is not its blue at " + std::to_string(px) + "," + std::to_string(py) +
                   " (Vuz's figure on " + std::to_string(m.fx) + "," + std::to_string(m.fy) + ")";
        }
    }
    return "";
}

// --- Playing a script -----------------------------------------------------

// The arrow of the first step of a shortest way over open cells from (x, y)
// to a cell that `goal` accepts; 0 when there is none.
unsigned steer_normal(int round, int x, int y, const std::function<bool(int, int)>& goal) {
    unsigned first[MAZE_ROWS][MAZE_COLS];
    bool seen[MAZE_ROWS][MAZE_COLS] = {};
    int queue[MAZE_ROWS * MAZE_COLS], head = 0, tail = 0;
    if (!on_grid(x, y)) return 0;
    seen[y][x] = true;
    first[y][x] = 0;
    queue[tail++] = y * MAZE_COLS + x;
    while (head < tail) {
        const int cx = queue[head] % MAZE_COLS, cy = queue[head++] / MAZE_COLS;
        if ((cx != x || cy != y) && goal(cx, cy)) return first[cy][cx];
        for (int d = 0; d < 4; ++d) {
            const int nx = cx + DX[d], ny = cy + DY[d];
            const int cc = code(round, nx, ny);
            if (cc < 0 || cc == maze::WALL || seen[ny][nx]) continue;
            seen[ny][nx] = true;
            first[ny][nx] = cx == x && cy == y ? ARROWS[d] : first[cy][cx];
            queue[tail++] = ny * MAZE_COLS + nx;
        }
    }
    return 0;
}

unsigned steer(const Rules& m, Goal g) {
    const int r = m.round, x = m.x, y = m.y;
    auto toward = [&](int gx, int gy) -> unsigned {
        if (gx > x) return RIGHT;
        if (gx < x) return LEFT;
        return gy > y ? DOWN : gy < y ? UP : 0;
    };
    if (m.phase != Rules::FRAME && m.phase != Rules::GHOST_WAITED && m.phase != Rules::AFTER_BUMP) return 0;
    switch (g) {
        case NONE: return 0;
        case EXIT:
            if (m.ghost) return toward(14, 11);
            if (unsigned k = steer_normal(r, x, y, [&](int cx, int cy) { return code(r, cx, cy) == maze::EXIT; })) return k;
            [[fallthrough]];  // round 3: by the ghost node
        case GHOST_NODE:
            return steer_normal(r, x, y, [&](int cx, int cy) { return code(r, cx, cy) == maze::GHOST; });
        case ROUTE_CELL:
            return steer_normal(r, x, y, [&](int cx, int cy) { return code(r, cx, cy) == maze::ROUTE && (cx + cy) % 7 == 0; });
        default: {
            const int d = g - EDGE_DOWN;  // 0 down, 1 up, 2 left, 3 right
            auto at_edge = [&](int cx, int cy) { return !on_grid(cx + DX[d], cy + DY[d]); };
            if (at_edge(x, y)) return ARROWS[d];
            if (m.ghost) return ARROWS[d];
            return steer_normal(r, x, y, at_edge);
        }
    }
}

// Plays `s` from the program's start; returns the first rule broken, or "".
std::string play(const Script& s) {
    Rules m;
    std::unique_ptr<Figures> made;  // once the program has started the library
    std::string broken;
    long tick = 0;
    size_t act = 0, answer = 0;
    int act_tick = 0;
    unsigned held = 0;
    size_t log_seen = 0;
    std::vector<std::string> playing;  // looped tunes playing, from the sound log
    std::vector<std::pair<int, int>> lately;  // the cells of his last figures
    Wait due = m.next(held);

    auto state = [&] {
        std::ostringstream os;
        os << " (tick " << tick << ", round " << m.round + 1 << ", keys " << keys_text(held) << ", Vuz at " << maze::x
           << "," << maze::y << ")";
        return os.str();
    };
    auto fail = [&](const std::string& what) {
        if (broken.empty()) broken = what + state();
        throw bc_scene::Stop{};
    };
    auto set_keys = [&](unsigned k) {
        held = k;
        for (int i = 0; i < 6; ++i) key[KEYCODE[i]] = (k >> i) & 1;
    };
    auto check = [&](const Wait& got) {
        if (!(got == due)) fail("the program comes to " + wait_text(got) + " where " + wait_text(due) + " is due");
        // The sounds since the last wait: the wall sound only where due, and
        // the looped tunes.
        int walls = 0;
        const auto& log = bc_scene::log();
        for (; log_seen < log.size(); ++log_seen) {
            const std::string& l = log[log_seen];
            const std::string line = l.substr(l.find(' ') + 1);
            if (line == "play music/hit_wall.wav vol=255 pan=128 freq=1000 loop=0") {
                ++walls;
            } else if (line.rfind("play ", 0) == 0 && line.find("loop=1") != std::string::npos) {
                if (line.find(" vol=255 pan=128 freq=1000 loop=1") == std::string::npos) fail("a tune played as " + line);
                playing.push_back(line.substr(5, line.find(' ', 5) - 5));
            } else if (line.rfind("stop ", 0) == 0) {
                playing.erase(std::remove(playing.begin(), playing.end(), line.substr(5)), playing.end());
            } else if (line.rfind("play ", 0) == 0) {
                fail("an unlooked-for sound: " + line);
            }
        }
        if (walls != (m.bump ? 1 : 0))
            fail(std::to_string(walls) + " wall sounds where " + (m.bump ? "one is" : "none is") + " due");
        if (got.kind != Wait::END && playing != std::vector<std::string>{TUNES[m.tune]}) {
            std::string p;
            for (auto& t : playing) p += " " + t;
            fail("tunes playing:" + p + "; due: " + TUNES[m.tune]);
        }
        if (got.kind == Wait::END) return;
        const bool in_round = m.phase != Rules::OPENING && m.phase != Rules::PAGE && m.phase != Rules::CARD &&
                              !(m.phase == Rules::FRAME && m.fresh);
        if (m.phase == Rules::CLOSING) {
            if (maze::x != m.x || maze::y != m.y || maze::tx != m.tx || maze::ty != m.ty)
                fail("the closing walk's step " + std::to_string(m.lap) + " puts Vuz on " + std::to_string(maze::x) +
                     "," + std::to_string(maze::y) + ", not " + std::to_string(m.x) + "," + std::to_string(m.y));
            if (!made) made.reset(new Figures);
            std::string w = check_screen(m, *made, false, {{m.fx, m.fy}, {m.tx, m.ty}});
            if (w.empty()) w = check_closing(m, m.lap % 40 == 1);
            if (!w.empty()) fail(w);
            return;
        }
        if (!in_round) return;
        // Where Vuz stands and how far he has come.
        if (maze::x != m.x || maze::y != m.y)
            fail("Vuz on " + std::to_string(maze::x) + "," + std::to_string(maze::y) + ", where the rules put him on " +
                 std::to_string(m.x) + "," + std::to_string(m.y));
        if (maze::tx != m.tx || maze::ty != m.ty)
            fail("the previous cell is " + std::to_string(maze::tx) + "," + std::to_string(maze::ty) + ", not " +
                 std::to_string(m.tx) + "," + std::to_string(m.ty));
        if (!m.ghost && code(m.round, maze::x, maze::y) == maze::WALL) fail("Vuz in a wall outside ghost mode");
        if (!on_grid(maze::x, maze::y)) fail("Vuz off the grid");
        if (maze::face != m.face) fail("step count " + std::to_string(maze::face) + ", not " + std::to_string(m.face));
        if (maze::r3h1 != m.h1 || maze::r3h2 != m.h2)
            fail("hint countdowns " + std::to_string(maze::r3h1) + "/" + std::to_string(maze::r3h2) + ", not " +
                 std::to_string(m.h1) + "/" + std::to_string(m.h2));
        if (maze::r1 != m.flags[0] || maze::r2 != m.flags[1] || maze::r3 != m.flags[2])
            fail("round flags " + std::to_string(maze::r1) + std::to_string(maze::r2) + std::to_string(maze::r3));
        if (!made) made.reset(new Figures);
        if (lately.empty() || lately.back() != std::make_pair(m.fx, m.fy)) lately.push_back({m.fx, m.fy});
        if (lately.size() > 3) lately.erase(lately.begin());
        const bool whole = tick % 64 == 0 || got.kind == Wait::READKEY || m.phase == Rules::ROUND_DONE;
        const std::string w = check_screen(m, *made, whole, lately);
        if (!w.empty()) fail(w);
        // Every other cell shows its code's colour (the ghost node grey in
        // round 1 only), or the red of the disc that erased Vuz there, or the
        // reveal's blue, which stays until a disc paints over it.
        if (!(m.phase == Rules::FRAME && m.fresh))
            for (int cy = 0; cy < MAZE_ROWS; ++cy)
                for (int cx = 0; cx < MAZE_COLS; ++cx) {
                    const int px = cx * CELL + 10, py = cy * CELL + 10;
                    if ((m.drawn && cx == m.fx && cy == m.fy) || under_text(px, py)) continue;
                    static const int base[5][3] = {{10, 10, 10}, {230, 20, 20}, {20, 20, 240}, {185, 185, 185}, {230, 20, 20}};
                    const int c = code(m.round, cx, cy);
                    const int* want = m.paint[cy][cx] == Rules::DISC   ? base[1]
                                      : m.paint[cy][cx] == Rules::BLUE ? (const int[]){20, 20, 255}
                                      : c == maze::GHOST && m.round > 0 ? base[1]
                                                                        : base[c];
                    if (pix(screen, px, py) != rgb(want[0], want[1], want[2]))
                        fail("cell " + std::to_string(cx) + "," + std::to_string(cy) + " (code " + std::to_string(c) +
                             ") is not " + (m.paint[cy][cx] == Rules::DISC ? "the erase disc's red" : m.paint[cy][cx] == Rules::BLUE ? "the reveal's blue" : "its code's colour"));
                }
        // The previous cell shows the path colour of the erase disc (or the
        // reveal's blue on a route cell).
        if (m.drawn && on_grid(m.tx, m.ty) && (m.tx != m.fx || m.ty != m.fy)) {
            const int px = m.tx * CELL + 10, py = m.ty * CELL + 10;
            const int c = pix(screen, px, py);
            const bool route = code(m.round, m.tx, m.ty) == maze::ROUTE;
            if (!under_text(px, py) && c != rgb(230, 20, 20) && !(route && c == rgb(20, 20, 255)))
                fail("the cell Vuz left, " + std::to_string(m.tx) + "," + std::to_string(m.ty) +
                     ", is not erased in the path colour");
        }
    };
    auto at_wait = [&](Wait got) -> int {
        check(got);
        ++tick;
        if (tick > 6000) throw bc_scene::Stop{};
        if (got.kind == Wait::READKEY) {
            const Answer a = answer < s.answers.size() ? s.answers[answer++] : SPACE_KEY;
            static const int codes[] = {(KEY_SPACE << 8) | ' ', (KEY_ESC << 8) | 27, (KEY_A << 8) | 'a', KEY_DOWN << 8,
                                        KEY_RIGHT << 8};
            static const unsigned bits[] = {0, ESC, A, DOWN, RIGHT};
            set_keys(bits[a]);
            due = m.next(held);
            return codes[a];
        }
        if (act >= s.acts.size()) throw bc_scene::Stop{};
        const Act& a = s.acts[act];
        set_keys(a.keys | steer(m, a.goal));
        if (++act_tick >= a.ticks) ++act, act_tick = 0;
        due = m.next(held);
        return 0;
    };

    bc_scene::enter_game_folder("Hedgewander");
    bc_scene::log_clear();
    bc_scene::on_rest = [&](unsigned ms) { at_wait({Wait::REST, int(ms)}); };
    bc_scene::on_readkey = [&] { return at_wait({Wait::READKEY, 0}); };
    try {
        const int status = hedgewander_main();
        if (status != 0) fail("the program returns " + std::to_string(status));
        check({Wait::END, 0});
    } catch (const bc_scene::Stop&) {
    }
    // How far the script went, for the distribution RapidCheck prints.
    static const char* const reached[] = {"round 1", "round 2", "round 3", "closing walk"};
    std::fprintf(stderr, "reached: %s%s, %ld ticks\n", reached[m.tune == 4 ? 3 : m.round],
                 m.ghost ? " (ghost)" : "", tick);
    return broken;
}

// --- The scripts' shapes --------------------------------------------------

rc::Gen<Act> gen_act() {
    using namespace rc;
    const auto act = [](Goal g, Gen<unsigned> keys, int lo, int hi) {
        return gen::apply([g](unsigned k, int t) { return Act{g, k, t}; }, keys, gen::inRange(lo, hi + 1));
    };
    // Keys held beside the steering arrow: mostly none, or the reveal, or
    // another arrow that the order may let win.
    const auto beside = gen::weightedElement<unsigned>(
        {{8, 0u}, {2, A}, {1, DOWN}, {1, UP}, {1, LEFT}, {1, RIGHT}, {1, DOWN | RIGHT}, {1, UP | LEFT}});
    const auto edge = gen::element(EDGE_DOWN, EDGE_UP, EDGE_LEFT, EDGE_RIGHT);
    return gen::weightedOneOf<Act>({
        {6, act(EXIT, beside, 20, 300)},
        {2, act(GHOST_NODE, beside, 10, 150)},
        {3, gen::apply([](Goal g, unsigned k, int t) { return Act{g, k, t}; }, edge, beside, gen::inRange(5, 90))},
        {2, act(ROUTE_CELL, beside, 5, 60)},
        // Any keys together, the reveal among them.
        {4, act(NONE, gen::inRange(0u, 32u), 1, 6)},
        // Esc, alone or with arrows.
        {1, gen::weightedOneOf<Act>({{1, act(NONE, gen::map(gen::inRange(0u, 16u), [](unsigned k) { return k | ESC; }), 1, 2)},
                                     {4, act(NONE, gen::inRange(0u, 32u), 1, 6)}})},
    });
}

// A script plays each round: some acts anywhere in it, then the way out
// (through the ghost node where there is no other); then the closing walk
// for one to three laps with keys held, and maybe Esc.
rc::Gen<Script> gen_script() {
    using namespace rc;
    const auto answer = gen::weightedElement<Answer>(
        {{8, SPACE_KEY}, {1, ESC_KEY}, {2, A_KEY}, {1, DOWN_KEY}, {1, RIGHT_KEY}});
    const auto way_out = gen::apply([](unsigned k) { return Act{EXIT, k, 400}; },
                                    gen::weightedElement<unsigned>({{6, 0u}, {1, A}, {1, RIGHT}, {1, LEFT | UP}}));
    const auto closing = gen::apply([](unsigned k, int t) { return Act{NONE, k, t}; }, gen::inRange(0u, 32u),
                                    gen::inRange(60, 200));
    const auto last = gen::weightedElement<unsigned>({{1, 0u}, {2, ESC}, {1, ESC | DOWN}});
    // A stage's acts: single acts, or a tour of ghost mode: onto the node,
    // then to two of the grid's edges through the walls.
    const auto edge = gen::element(EDGE_DOWN, EDGE_UP, EDGE_LEFT, EDGE_RIGHT);
    const auto tour = gen::apply(
        [](Goal a, Goal b) { return std::vector<Act>{{GHOST_NODE, 0, 150}, {a, 0, 30}, {b, 0, 30}}; }, edge, edge);
    const auto chunk = gen::weightedOneOf<std::vector<Act>>(
        {{12, gen::map(gen_act(), [](Act a) { return std::vector<Act>{a}; })}, {1, tour}});
    const auto stage = gen::map(gen::container<std::vector<std::vector<Act>>>(chunk), [](std::vector<std::vector<Act>> cs) {
        std::vector<Act> acts;
        for (auto& c : cs) acts.insert(acts.end(), c.begin(), c.end());
        return acts;
    });
    return gen::apply(
        [](std::vector<std::vector<Act>> stages, std::vector<Act> outs, Act walk, unsigned end,
           std::vector<Answer> answers) {
            Script s;
            for (size_t i = 0; i < stages.size(); ++i) {
                s.acts.insert(s.acts.end(), stages[i].begin(), stages[i].end());
                s.acts.push_back(outs[i]);
            }
            s.acts.push_back(walk);
            if (end) s.acts.push_back({NONE, end, 2});
            s.answers = answers;
            return s;
        },
        gen::container<std::vector<std::vector<Act>>>(3, stage), gen::container<std::vector<Act>>(3, way_out), closing,
        last, gen::container<std::vector<Answer>>(answer));
}

TEST(MazeInvariants, EveryTickOfLongSeededPlayKeepsTheRules) {
    bc_prop::check(20, 60, [] {
        const Script s = *gen_script();
        const bc_prop::Outcome o = bc_prop::play_quietly([&] { return play(s); });
        RC_TAG(o.reached);
        RC_ASSERT(o.broken == "");
    });
}

}  // namespace maze_inv
