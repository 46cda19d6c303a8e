// Hedgewander on the headless screen: tables, routes, moves, ghost mode, the
// reveal, round 3's hints, the screens, the program flow and its loading,
// with every wait, sound and key wait recorded.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <queue>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "allegro_headless.h"
#include "maze.h"

using namespace maze;

namespace {

using Cells = const int (*)[MAZE_COLS];
const Cells MAPS[3] = {map1, map2, map3};

void reset_state(int cx, int cy) {
    x = cx;
    y = cy;
    tx = cx;
    ty = cy;
    face = 0;
    r1 = r2 = r3 = 0;
    r3h1 = 125;
    r3h2 = 250;
}

int arrow_for(int dx, int dy) {
    if (dy > 0) return KEY_DOWN;
    if (dy < 0) return KEY_UP;
    return dx < 0 ? KEY_LEFT : KEY_RIGHT;
}

using Pos = std::pair<int, int>;

// The solution route from (1, 1) over route cells to the first cell holding
// `goal`: the cells in order, the start first and the goal last.
std::vector<Pos> route_cells(Cells m, int goal) {
    std::map<Pos, Pos> from;
    std::queue<Pos> q;
    q.push({1, 1});
    from[{1, 1}] = {-1, -1};
    Pos end{-1, -1};
    const int d[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    while (!q.empty()) {
        Pos c = q.front();
        q.pop();
        if (m[c.second][c.first] == goal) {
            end = c;
            break;
        }
        for (auto& s : d) {
            Pos n{c.first + s[0], c.second + s[1]};
            if (n.first < 0 || n.first >= MAZE_COLS || n.second < 0 || n.second >= MAZE_ROWS) continue;
            int code = m[n.second][n.first];
            if ((code == ROUTE || code == goal) && !from.count(n)) {
                from[n] = c;
                q.push(n);
            }
        }
    }
    std::vector<Pos> cells;
    for (Pos c = end; c.first >= 0; c = from[c]) cells.insert(cells.begin(), c);
    return cells;
}

// The same route as the arrow keys that walk it.
std::vector<int> route_keys(Cells m, int goal) {
    std::vector<Pos> c = route_cells(m, goal);
    std::vector<int> keys;
    for (size_t i = 1; i < c.size(); ++i)
        keys.push_back(arrow_for(c[i].first - c[i - 1].first, c[i].second - c[i - 1].second));
    return keys;
}

// One frame of a round with exactly these arrows held.
void frame_with(int round, std::initializer_list<int> held) {
    for (int k : held) key[k] = 1;
    play_frame(rounds[round]);
    for (int k : held) key[k] = 0;
}

bool cell_painted(int cx, int cy, int r, int g, int b) {
    return getpixel(screen, cx * CELL + 10, cy * CELL + 3) == makecol(r, g, b);
}

using bc_test::shows_text;

// The pixels of one cell, to compare what is drawn there.
std::vector<int> cell_pixels(int cx, int cy) {
    std::vector<int> px;
    for (int j = 0; j < CELL; ++j)
        for (int i = 0; i < CELL; ++i) px.push_back(getpixel(screen, cx * CELL + i, cy * CELL + j));
    return px;
}

// What the game asked of the clock, the speaker and the key buffer.
struct Recorder {
    std::vector<int> waits;
    struct Play {
        SAMPLE* s;
        int vol, pan, freq, loop;
    };
    std::vector<Play> plays;
    std::vector<SAMPLE*> stops;
    std::vector<std::string> log;  // the same, in order, for the program flow
    std::map<SAMPLE*, std::string> names;
    std::deque<int> keys;  // the key buffer
    bool auto_key = true;  // a key arrives while the game polls the buffer
    std::function<void(int)> on_wait;
    std::function<void()> on_key;  // a key is taken: the game is waiting at a text

    std::string name(SAMPLE* s) const {
        auto it = names.find(s);
        return it == names.end() ? "?" : it->second;
    }
};
Recorder* rec = nullptr;

void fake_wait(int ms) {
    rec->waits.push_back(ms);
    rec->log.push_back("wait " + std::to_string(ms));
    // A run that has lost its way ends here rather than hang the test.
    if (rec->waits.size() > 50000) throw std::runtime_error("50000 waits without the end");
    if (ms == 10 && rec->auto_key) rec->keys.push_back(KEY_SPACE);
    if (rec->on_wait) rec->on_wait(ms);
}
void fake_sound(SAMPLE* s, int vol, int pan, int freq, int loop) {
    rec->plays.push_back({s, vol, pan, freq, loop});
    rec->log.push_back("play " + rec->name(s) + " " + std::to_string(vol) + " " + std::to_string(pan) + " " +
                       std::to_string(freq) + " " + std::to_string(loop));
}
void fake_stop(SAMPLE* s) {
    rec->stops.push_back(s);
    rec->log.push_back("stop " + rec->name(s));
}
bool fake_key_waiting() { return !rec->keys.empty(); }
int fake_take_key() {
    int k = rec->keys.front();
    rec->keys.pop_front();
    rec->log.push_back("key");
    if (rec->on_key) rec->on_key();
    return k;
}

// Runs of the same entry folded into one: "wait 95 x108".
std::vector<std::string> folded(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (size_t i = 0; i < log.size();) {
        size_t j = i;
        while (j < log.size() && log[j] == log[i]) ++j;
        out.push_back(j - i > 1 ? log[i] + " x" + std::to_string(j - i) : log[i]);
        i = j;
    }
    return out;
}

SAMPLE* new_sample() { return create_sample(16, 0, 22050, 64); }

// The globals as the program's own initialisers leave them, taken once before
// the first test changes them.
struct StartValues {
    int x, y, tx, ty, r1, r2, r3, face, r3h1, r3h2, mx, my;
} at_start;
class TakeStartValues : public ::testing::Environment {
    void SetUp() override {
        static bool taken = false;
        if (!taken) at_start = {x, y, tx, ty, r1, r2, r3, face, r3h1, r3h2, mx, my};
        taken = true;
    }
};
::testing::Environment* const start_values [[maybe_unused]] = ::testing::AddGlobalTestEnvironment(new TakeStartValues);

// True when the screen shows the whole text: the pixels textout_ex draws, and
// none of its background just past its end, so that a text that runs on does
// not read as its first words.
bool shows_whole(const char* text, int px, int py, int fg, int bg) {
    if (!shows_text(text, px, py, fg, bg)) return false;
    const int end = px + text_length(font, text);
    for (int j = 0; j < text_height(font); ++j)
        if (getpixel(screen, end, py + j) == bg) return false;
    return true;
}

// Every text a round writes, at its place and in its colours.
struct Placed {
    const char* text;
    int x, y;
    bool win;  // the win colours, else those of "Ghost Mode" and the hints
};
const Placed ROUND_TEXTS[] = {
    {"Ghost Mode", 0, 0, false},
    {"Look for ghost mode", 1, 1, false},
    {"It is towards the bottom left", 1, 1, false},
    {"You got past Level 1!", 300, 220, true},
    {"You got past Level 2!", 300, 220, true},
    {"You got past Level 3!", 300, 220, true},
    {"You got past Level 1!!!", 300, 220, true},
    {"You got past Level 2!!!", 300, 220, true},
    {"You got past Level 3!!!", 300, 220, true},
};

// The round texts that the screen shows whole, joined by " + ".
std::string round_texts_shown() {
    std::string shown;
    for (const Placed& t : ROUND_TEXTS) {
        const int fg = t.win ? makecol(20, 125, 170) : makecol(185, 185, 185);
        const int bg = t.win ? makecol(255, 255, 10) : makecol(10, 10, 10);
        if (shows_whole(t.text, t.x, t.y, fg, bg)) shown += (shown.empty() ? "" : " + ") + std::string(t.text);
    }
    return shown.empty() ? "no text" : shown;
}

}  // namespace

class Maze : public bc_test::AllegroHeadless {
protected:
    Recorder r;
    SAMPLE* thump = new_sample();

    void SetUp() override {
        AllegroHeadless::SetUp();
        reset_state(1, 1);
        rec = &r;
        wait_ms = fake_wait;
        sound = fake_sound;
        stop_sound = fake_stop;
        key_waiting = fake_key_waiting;
        take_key = fake_take_key;
        hitwall = thump;
        r.names[thump] = "hitwall";
    }
    void TearDown() override {
        hitwall = nullptr;
        destroy_sample(thump);
        rec = nullptr;
        AllegroHeadless::TearDown();
    }

    int wall_sounds() const {
        int n = 0;
        for (auto& p : r.plays) n += p.s == thump && p.vol == 255 && p.pan == 128 && p.freq == 1000 && p.loop == 0;
        return n;
    }
};

TEST_F(Maze, TablesHoldTheGivenCellCountsExitsAndGhostNodes) {
    struct Expect {
        int counts[5];
        int exit_col, exit_row, ghost_col, ghost_row;
    } const expect[3] = {
        {{340, 313, 4, 1, 110}, 14, 11, 31, 23},
        {{331, 304, 4, 1, 128}, 14, 10, 2, 19},
        {{319, 342, 4, 1, 102}, 14, 10, 3, 20},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        int counts[5] = {0, 0, 0, 0, 0};
        for (int row = 0; row < MAZE_ROWS; ++row)
            for (int col = 0; col < MAZE_COLS; ++col) {
                int c = MAPS[i][row][col];
                ASSERT_TRUE(c >= 0 && c <= 4) << col << "," << row;
                ++counts[c];
            }
        for (int c = 0; c < 5; ++c) EXPECT_EQ(counts[c], expect[i].counts[c]) << "code " << c;
        const Expect& e = expect[i];
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(MAPS[i][e.exit_row + dy][e.exit_col + dx], EXIT);
        EXPECT_EQ(MAPS[i][e.ghost_row][e.ghost_col], GHOST);
        EXPECT_EQ(MAPS[i][1][1], ROUTE);
        EXPECT_NE(MAPS[i][1][0], WALL);
        EXPECT_EQ(cell(rounds[i], e.ghost_col, e.ghost_row), GHOST);
        EXPECT_EQ(cell(rounds[i], -1, 0), -1);
        EXPECT_EQ(cell(rounds[i], 32, 0), -1);
        EXPECT_EQ(cell(rounds[i], 0, 24), -1);
    }
}

TEST_F(Maze, WalkingTheRouteWinsRoundsOneAndTwo) {
    struct Case {
        int round;
        void (*setup)();
        int* flag;
        size_t steps;
    } const cases[] = {{0, setup_round1, &r1, 109}, {1, setup_round2, &r2, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round + 1);
        reset_state(1, 1);
        c.setup();
        std::vector<int> keys = route_keys(MAPS[c.round], EXIT);
        ASSERT_EQ(keys.size(), c.steps);
        for (size_t i = 0; i < keys.size(); ++i) {
            frame_with(c.round, {keys[i]});
            if (i + 1 < keys.size()) {
                ASSERT_EQ(*c.flag, 0) << "won early, step " << i + 1;
                ASSERT_EQ(face, int(i + 1));
            }
        }
        EXPECT_EQ(*c.flag, 1);
        EXPECT_EQ(face, 0);  // the next round starts with a smile
        EXPECT_EQ(MAPS[c.round][y][x], EXIT);
        EXPECT_EQ(r3h1, 125);  // the hint countdowns are round 3's alone
        EXPECT_EQ(r3h2, 250);
    }
}

TEST_F(Maze, RoundThreeRouteLeadsToTheGhostNode) {
    reset_state(20, 20);
    setup_round3();
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(tx, -5);
    std::vector<int> keys = route_keys(map3, GHOST);
    ASSERT_EQ(keys.size(), 99u);
    // Every frame but the last; the last one would start ghost mode.
    for (size_t i = 0; i + 1 < keys.size(); ++i) frame_with(2, {keys[i]});
    key[keys.back()] = 1;
    EXPECT_EQ(move_vuz(rounds[2]), MOVE_STEP);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(cell(rounds[2], x, y), GHOST);
    EXPECT_EQ(face, 99);
    EXPECT_EQ(r3h1, 125 - 99);
    EXPECT_EQ(r3h2, 250 - 99);
    EXPECT_EQ(r3, 0);
}

TEST_F(Maze, MovesFollowOrderBoundsAndTheWallSound) {
    struct Case {
        const char* what;
        int round, x0, y0;
        std::vector<int> held;
        int frames, x1, y1, sounds;
    } const cases[] = {
        {"down wins over right", 0, 4, 1, {KEY_DOWN, KEY_RIGHT}, 1, 4, 2, 0},
        {"refused down passes to right", 0, 1, 1, {KEY_DOWN, KEY_RIGHT}, 1, 2, 1, 0},
        {"up before left", 0, 4, 3, {KEY_UP, KEY_LEFT}, 1, 4, 2, 0},
        {"left edge, no sound", 0, 0, 1, {KEY_LEFT}, 1, 0, 1, 0},
        {"top edge", 0, 6, 0, {KEY_UP}, 1, 6, 0, 0},
        {"bottom edge", 0, 0, 23, {KEY_DOWN}, 1, 0, 23, 0},
        {"column 31 sounds in round 1", 0, 31, 1, {KEY_RIGHT}, 1, 31, 1, 1},
        {"wall on the right sounds every frame", 0, 4, 1, {KEY_RIGHT}, 3, 4, 1, 3},
        {"left before right", 0, 4, 1, {KEY_LEFT, KEY_RIGHT}, 1, 3, 1, 0},
        {"wall below is silent", 0, 1, 1, {KEY_DOWN}, 1, 1, 1, 0},
        {"column 31 silent in round 2", 1, 31, 1, {KEY_RIGHT}, 1, 31, 1, 0},
        {"wall on the right silent in round 2", 1, 5, 1, {KEY_RIGHT}, 2, 5, 1, 0},
        {"wall on the right silent in round 3", 2, 8, 1, {KEY_RIGHT}, 1, 8, 1, 0},
        {"bottom edge of round 3", 2, 0, 23, {KEY_DOWN}, 1, 0, 23, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state(c.x0, c.y0);
        ASSERT_NE(cell(rounds[c.round], c.x0, c.y0), WALL);
        for (int k : c.held) press(k);
        for (int f = 0; f < c.frames; ++f) play_frame(rounds[c.round]);
        release_all();
        EXPECT_EQ(x, c.x1);
        EXPECT_EQ(y, c.y1);
        bool moved = c.x1 != c.x0 || c.y1 != c.y0;
        EXPECT_EQ(face, moved ? 1 : 0);
        if (moved) {
            EXPECT_EQ(tx, c.x0);
            EXPECT_EQ(ty, c.y0);
        }
        EXPECT_EQ(wall_sounds(), c.sounds);
        EXPECT_EQ(r.plays.size(), size_t(c.sounds)) << "no other sound";
        // Each refused step right that is heard holds the frame 50 ms longer.
        EXPECT_EQ(r.waits, std::vector<int>(c.sounds, 50));
        r.plays.clear();
        r.waits.clear();
    }
}

TEST_F(Maze, MouthFollowsTheStepCount) {
    // The mouth region of a figure drawn for each count, as raw pixels.
    auto mouth = [](int f) {
        clear_to_color(screen, makecol(0, 0, 0));
        draw_figure(0, 0, f);
        std::vector<int> px;
        for (int j = 10; j < 20; ++j)
            for (int i = 2; i < 19; ++i) px.push_back(getpixel(screen, i, j));
        return px;
    };
    auto smile = mouth(0), straight = mouth(81), frown = mouth(181);
    EXPECT_EQ(mouth(80), smile);
    EXPECT_EQ(mouth(180), straight);
    EXPECT_EQ(mouth(5000), frown);
    EXPECT_NE(smile, straight);
    EXPECT_NE(smile, frown);
    EXPECT_NE(straight, frown);
    mouth(100);
    EXPECT_EQ(count_colour(5, 12, 11, 4, 255, 20, 20), 44);  // the straight mouth's rectangle
    EXPECT_TRUE(pixel_is(10, 3, 20, 255, 20));                // body
    EXPECT_TRUE(pixel_is(6, 7, 0, 0, 0));                     // an eye
}

// In play the figure wears the mouth of the round's step count; in ghost mode
// it always smiles.
TEST_F(Maze, FigureInPlayWearsTheMouthOfItsStepCount) {
    struct Case {
        const char* what;
        int face0;
        bool ghost;
        int mouth;  // the count whose mouth is drawn
    } const cases[] = {
        {"80th step smiles", 79, false, 0},
        {"81st step is straight", 80, false, 81},
        {"181st step frowns", 180, false, 181},
        {"ghost mode smiles at any count", 200, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state(1, 1);
        face = c.face0;
        press(KEY_RIGHT);  // (1, 1) to (2, 1) in round 2
        if (c.ghost)
            ghost_step(rounds[1]);
        else
            play_frame(rounds[1]);
        release_all();
        ASSERT_EQ(x, 2);
        EXPECT_EQ(face, c.ghost ? c.face0 : c.face0 + 1);
        std::vector<int> drawn = cell_pixels(2, 1);
        draw_figure(2 * CELL, CELL, c.mouth);
        EXPECT_EQ(drawn, cell_pixels(2, 1));
    }
}

TEST_F(Maze, SetupDrawsTheMazeWithTheGhostNodeGreyOnlyInRoundOne) {
    setup_round1();
    EXPECT_TRUE(cell_painted(31, 23, 185, 185, 185));
    EXPECT_TRUE(cell_painted(0, 0, 10, 10, 10));
    EXPECT_TRUE(cell_painted(14, 11, 20, 20, 240));
    EXPECT_TRUE(cell_painted(0, 1, 230, 20, 20));  // route looks like path
    EXPECT_TRUE(cell_painted(6, 0, 230, 20, 20));
    setup_round2();
    EXPECT_TRUE(cell_painted(2, 19, 230, 20, 20));
    EXPECT_TRUE(cell_painted(15, 10, 20, 20, 240));
}

TEST_F(Maze, RevealPaintsExactlyTheRouteAndStaysAfterTheKey) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round + 1);
        reset_state(1, 1);
        setup_round(rounds[round]);
        frame_with(round, {KEY_A});
        int blue = 0;
        for (int row = 0; row < MAZE_ROWS; ++row)
            for (int col = 0; col < MAZE_COLS; ++col) {
                bool painted = cell_painted(col, row, 20, 20, 255);
                EXPECT_EQ(painted, MAPS[round][row][col] == ROUTE) << col << "," << row;
                blue += painted;
            }
        EXPECT_EQ(blue, round == 0 ? 110 : round == 1 ? 128 : 102);
        EXPECT_EQ(r3h1, 125);  // the reveal is no step
        frame_with(round, {KEY_RIGHT});
        EXPECT_TRUE(cell_painted(4, 1, 20, 20, 255));  // still blue after release
        EXPECT_TRUE(cell_painted(1, 1, 230, 20, 20));  // erased behind Vuz
    }
}

TEST_F(Maze, RoundThreeHintsShowOnTheirStepAndGhostModeHidesThem) {
    auto hint_pixels = [] { return count_colour(0, 0, 240, 16, 185, 185, 185); };
    setup_round3();
    // Back and forth between (1, 1) and (2, 1).
    auto step_frame = [&] { frame_with(2, {x == 1 ? KEY_RIGHT : KEY_LEFT}); };
    r3h1 = 2;
    r3h2 = 3;
    step_frame();
    EXPECT_EQ(hint_pixels(), 0);
    step_frame();  // the countdown's last step
    EXPECT_EQ(r3h1, 0);
    EXPECT_GT(hint_pixels(), 0);
    EXPECT_EQ(count_colour(153, 0, 90, 16, 185, 185, 185), 0);  // the first hint is shorter
    rectfill(screen, 0, 0, 300, 20, makecol(0, 0, 0));
    step_frame();
    EXPECT_EQ(r3h1, -1);
    EXPECT_EQ(r3h2, 0);
    EXPECT_GT(count_colour(153, 0, 90, 16, 185, 185, 185), 0);  // the second one reaches further
    rectfill(screen, 0, 0, 300, 20, makecol(0, 0, 0));
    frame_with(2, {});  // no step yet: still written
    EXPECT_GT(hint_pixels(), 0);
    rectfill(screen, 0, 0, 300, 20, makecol(0, 0, 0));
    step_frame();  // the next step ends it
    EXPECT_EQ(r3h2, -1);
    EXPECT_EQ(hint_pixels(), 0);

    press(KEY_ESC);
    rectfill(screen, 0, 0, 300, 20, makecol(0, 0, 0));
    r3h2 = 0;
    show_hints();
    ASSERT_GT(count_colour(81, 0, 159, 16, 185, 185, 185), 0);
    EXPECT_EQ(round3_ghost_mode(), 0);  // Esc alone leaves at once
    EXPECT_GT(count_colour(0, 0, 80, 9, 185, 185, 185), 0);     // "Ghost Mode"
    EXPECT_EQ(count_colour(81, 0, 159, 16, 185, 185, 185), 0);  // the hints are gone
}

// The hints lie over the maze's top row, where route cells 8 to 11 lie among
// walls. Hiding them puts back what they covered and paints nothing where no
// hint was written; what was drawn over a hint since stays.
TEST_F(Maze, HidingTheHintsLeavesTheTopRowAsTheMazeShowsIt) {
    struct Case {
        const char* what;
        int h1, h2;   // the countdowns before the first step
        bool reveal;  // A is held after the steps
    } const cases[] = {
        {"no hint was written", 125, 250, false},
        {"the first hint", 1, 250, false},
        {"the second hint, over Vuz on (8, 0)", 125, 1, false},
        {"both hints, one step apart", 1, 2, false},
        {"the route revealed over the second hint", 125, 1, true},
    };
    const int text = makecol(185, 185, 185), back = makecol(10, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setup_round3();
        x = 8, y = 1;  // below the route cell (8, 0)
        r3h1 = c.h1;
        r3h2 = c.h2;
        frame_with(2, {KEY_UP});
        frame_with(2, {KEY_DOWN});
        if (c.reveal) frame_with(2, {KEY_A});
        ASSERT_EQ(y, 1);
        bool hint_on_screen = count_colour(0, 0, 240, 10, 185, 185, 185) > 0;
        EXPECT_EQ(hint_on_screen, c.h1 < 125 || c.h2 < 250);

        press(KEY_ESC);
        EXPECT_EQ(round3_ghost_mode(), 0);
        release_all();
        EXPECT_TRUE(shows_text("Ghost Mode", 0, 0, text, back));
        int wrong = 0;
        for (int py = 0; py < CELL; ++py)
            for (int px = 0; px < 640; ++px) {
                if (px < 80 && py < 8) continue;  // "Ghost Mode"
                // A revealed cell's square also covers the first column of the next.
                auto revealed = [&](int col) { return c.reveal && col >= 0 && map3[0][col] == ROUTE; };
                int code = map3[0][px / CELL];
                int want = revealed(px / CELL) || (px % CELL == 0 && revealed(px / CELL - 1)) ? makecol(20, 20, 255)
                           : code == WALL                                                   ? makecol(10, 10, 10)
                                                                                            : makecol(230, 20, 20);
                if (getpixel(screen, px, py) != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << px << "," << py << " of cell " << px / CELL << ",0";
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Round 1 tests for the win before it reveals the route; rounds 2 and 3
// reveal first, and round 3 writes its hints before its win text waits.
TEST_F(Maze, FrameTestsTheWinAndRevealsInTheRoundsOrder) {
    struct Case {
        int round, exit_x, exit_y;
        bool blue_at_win, hint_at_win;
    } const cases[] = {{0, 14, 11, false, false}, {1, 14, 10, true, false}, {2, 14, 10, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round + 1);
        setup_round(rounds[c.round]);
        reset_state(c.exit_x, c.exit_y);
        r3h1 = 0;  // round 3's first hint is due in this frame
        int keys = 0;
        bool blue = false, hint = false;
        r.on_key = [&] {
            if (keys++) return;
            blue = cell_painted(1, 1, 20, 20, 255);
            hint = shows_text("Look for ghost mode", 1, 1, makecol(185, 185, 185), makecol(10, 10, 10));
        };
        frame_with(c.round, {KEY_A});
        r.on_key = nullptr;
        EXPECT_EQ(keys, 1);
        EXPECT_EQ(*rounds[c.round].flag, 1);
        EXPECT_EQ(blue, c.blue_at_win);
        EXPECT_EQ(hint, c.hint_at_win);
        EXPECT_TRUE(cell_painted(1, 1, 20, 20, 255)) << "revealed by the end of the frame";
    }
}

TEST_F(Maze, GhostModeCrossesWallsButStaysOnTheGrid) {
    // Through the wall below (1, 1); no step is counted.
    face = 7;
    press(KEY_DOWN);
    EXPECT_TRUE(ghost_step(rounds[2]));
    release_all();
    EXPECT_EQ(map3[y][x], WALL);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(face, 7);
    EXPECT_EQ(r3h1, 125);
    EXPECT_TRUE(cell_painted(1, 1, 230, 20, 20));

    struct Edge {
        int x0, y0, held;
    } const edges[] = {{31, 5, KEY_RIGHT}, {0, 5, KEY_LEFT}, {5, 0, KEY_UP}, {5, 23, KEY_DOWN}, {31, 23, KEY_DOWN}};
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.held);
        reset_state(e.x0, e.y0);
        press(e.held);
        press(KEY_ESC);  // Esc is not seen while an arrow is held
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(ghost_step(rounds[0]));
        release_all();
        EXPECT_EQ(x, e.x0);
        EXPECT_EQ(y, e.y0);
    }
    press(KEY_ESC);
    EXPECT_FALSE(ghost_step(rounds[0]));
}

TEST_F(Maze, GhostModeReachesTheExit) {
    // From round 1's ghost node: left along the bottom row, then up to the exit.
    reset_state(31, 23);
    face = 90;
    press(KEY_LEFT);
    while (x > 15) ASSERT_TRUE(ghost_step(rounds[0]));
    release_all();
    press(KEY_UP);
    int guard = 0;
    while (r1 == 0 && guard++ < 30) ghost_step(rounds[0]);
    release_all();
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(face, 0);

    // The whole ghost mode returns 1 on a win: round 2 from next to its exit.
    reset_state(13, 10);
    press(KEY_RIGHT);
    EXPECT_EQ(round2_ghost_mode(), 1);
    EXPECT_EQ(r2, 1);
    EXPECT_GT(count_colour(0, 0, 80, 9, 185, 185, 185), 0);  // "Ghost Mode"
}

TEST_F(Maze, WinTextsSetTheFlagAndRoundThreeKeepsTheCount) {
    reset_state(14, 10);
    face = 42;
    checkr3_win();
    EXPECT_EQ(r3, 1);
    EXPECT_EQ(face, 42);
    EXPECT_GT(count_colour(300, 220, 168, 8, 255, 255, 10), 0);
    reset_state(1, 1);
    checkr1_win();
    check_ghostr1_win();
    EXPECT_EQ(r1, 0);  // not on the exit
}

// Each situation of a round writes its own text, read off the screen at every
// wait for a key and at the end of the last frame, on a black screen so that
// the end of each text's box shows. A ghost-mode win waits twice: for its own
// text, then for the ordinary one written over it, which leaves the same
// pixels. The hints come on their step counted from the program's start values.
TEST_F(Maze, EachRoundSituationWritesItsOwnText) {
    struct Row {
        const char* what;
        int round;
        Pos from;
        int key;  // held for each step; 0: back and forth along row 1
        int steps, keys;
        std::string shows;
        int face_after;
    } const rows[] = {
        {"round 1 won", 0, {14, 10}, KEY_DOWN, 1, 1, "You got past Level 1!", 0},
        {"round 2 won", 1, {16, 10}, KEY_LEFT, 1, 1, "You got past Level 2!", 0},
        {"round 3 won", 2, {15, 12}, KEY_UP, 1, 1, "You got past Level 3!", 1},
        {"round 1 won in ghost mode", 0, {31, 22}, KEY_DOWN, 1, 2, "Ghost Mode + You got past Level 1!!!", 0},
        {"round 2 won in ghost mode", 1, {3, 19}, KEY_LEFT, 1, 2, "Ghost Mode + You got past Level 2!!!", 0},
        {"round 3 won in ghost mode", 2, {3, 19}, KEY_DOWN, 1, 2, "Ghost Mode + You got past Level 3!!!", 1},
        {"round 3, step 124: no hint yet", 2, {1, 1}, 0, 124, 0, "no text", 124},
        {"round 3, step 125: the first hint", 2, {1, 1}, 0, 125, 0, "Look for ghost mode", 125},
        {"round 3, step 249: the first hint stays", 2, {1, 1}, 0, 249, 0, "Look for ghost mode", 249},
        {"round 3, step 250: the second hint", 2, {1, 1}, 0, 250, 0, "It is towards the bottom left", 250},
    };
    void (*const frame[3])() = {round_1, round_2, round_3};
    const int exit_row[3] = {11, 10, 10};
    for (const Row& c : rows) {
        SCOPED_TRACE(c.what);
        setup_round(rounds[c.round]);  // forgets the last row's hints
        clear_to_color(screen, makecol(0, 0, 0));
        reset_state(c.from.first, c.from.second);
        r3h1 = at_start.r3h1;
        r3h2 = at_start.r3h2;
        std::vector<std::string> read;
        r.on_key = [&] { read.push_back(round_texts_shown()); };
        r.on_wait = [&](int ms) {  // ghost mode: up or down to the exit's row, then along it
            if (ms != 95) return;
            release_all();
            const int ey = exit_row[c.round];
            press(y > ey ? KEY_UP : y < ey ? KEY_DOWN : x > 14 ? KEY_LEFT : KEY_RIGHT);
        };
        for (int i = 0; i < c.steps; ++i) {
            press(c.key ? c.key : x == 1 ? KEY_RIGHT : KEY_LEFT);
            frame[c.round]();
            release_all();
        }
        read.push_back(round_texts_shown());
        r.on_key = nullptr;
        r.on_wait = nullptr;
        EXPECT_EQ(read, std::vector<std::string>(c.keys + 1, c.shows));
        EXPECT_EQ(*rounds[c.round].flag, c.keys > 0 ? 1 : 0);
        EXPECT_EQ(face, c.face_after);
    }
}

// A step follows one rule on all four sides: a wall refuses it, a free cell
// takes it (up to the grid's last row or column), and ghost mode passes onto
// the wall. In round 1 only a refused step right is heard.
TEST_F(Maze, EverySideRefusesAWallTakesAFreeCellAndLetsAGhostThrough) {
    struct Side {
        const char* name;
        int key, dx, dy;
        Pos walled, open;  // round 1's cells with a wall, and a free cell on the edge, on this side
        int heard;
    } const sides[] = {
        {"down", KEY_DOWN, 0, 1, {1, 1}, {0, 22}, 0},
        {"up", KEY_UP, 0, -1, {1, 1}, {6, 1}, 0},
        {"left", KEY_LEFT, -1, 0, {6, 1}, {1, 1}, 0},
        {"right", KEY_RIGHT, 1, 0, {4, 1}, {30, 1}, 1},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.name);
        const Pos wall{s.walled.first + s.dx, s.walled.second + s.dy};
        const Pos past{s.open.first + s.dx, s.open.second + s.dy};
        ASSERT_EQ(cell(rounds[0], wall.first, wall.second), WALL);
        ASSERT_NE(cell(rounds[0], past.first, past.second), WALL);
        struct Try {
            const char* how;
            Pos from;
            bool ghost;
            Pos to;
            int face, sounds;
        } const tries[] = {
            {"refused by the wall", s.walled, false, s.walled, 0, s.heard},
            {"onto the free cell", s.open, false, past, 1, 0},
            {"through the wall in ghost mode", s.walled, true, wall, 0, 0},
        };
        for (const Try& t : tries) {
            SCOPED_TRACE(t.how);
            reset_state(t.from.first, t.from.second);
            r.plays.clear();
            press(s.key);
            if (t.ghost)
                EXPECT_TRUE(ghost_step(rounds[0]));
            else
                play_frame(rounds[0]);
            release_all();
            EXPECT_EQ(Pos(x, y), t.to);
            EXPECT_EQ(Pos(tx, ty), t.from);
            EXPECT_EQ(face, t.face);
            EXPECT_EQ(wall_sounds(), t.sounds);
        }
    }
}

// Every cell of every round behaves as that round's own table says: drawn in
// its code's colour (the ghost node grey in round 1 only), a step onto it
// refused only for a wall or the grid's edge, a win only on the exit, ghost
// mode only on the ghost node.
TEST_F(Maze, EveryCellOfEachRoundFollowsItsOwnTable) {
    const int ghost_mode_ink = makecol(185, 185, 185), ghost_mode_paper = makecol(10, 10, 10);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round + 1);
        const Round& rd = rounds[round];
        const int colour[5] = {makecol(10, 10, 10), makecol(230, 20, 20), makecol(20, 20, 240),
                               round == 0 ? makecol(185, 185, 185) : makecol(230, 20, 20), makecol(230, 20, 20)};
        setup_round(rd);
        int off = 0;
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px) off += getpixel(screen, px, py) != colour[rd.map[py / CELL][px / CELL]];
        EXPECT_EQ(off, 0) << "pixels not in their cell's colour";

        for (int row = 0; row < MAZE_ROWS; ++row)
            for (int col = 0; col < MAZE_COLS; ++col) {
                SCOPED_TRACE(testing::Message() << "cell " << col << "," << row);
                const int code = rd.map[row][col];
                for (int k : {KEY_DOWN, KEY_UP, KEY_LEFT, KEY_RIGHT}) {
                    const int nx = col + (k == KEY_RIGHT) - (k == KEY_LEFT), ny = row + (k == KEY_DOWN) - (k == KEY_UP);
                    const bool open = nx >= 0 && nx < MAZE_COLS && ny >= 0 && ny < MAZE_ROWS && rd.map[ny][nx] != WALL;
                    reset_state(col, row);
                    press(k);
                    const Move m = move_vuz(rd);
                    release_all();
                    ASSERT_EQ(m == MOVE_STEP, open) << "arrow " << k;
                    ASSERT_EQ(Pos(x, y), open ? Pos(nx, ny) : Pos(col, row));
                }
                reset_state(col, row);
                check_win(rd);
                EXPECT_EQ(*rd.flag, code == EXIT);
                reset_state(col, row);
                check_ghost_win(rd);
                EXPECT_EQ(*rd.flag, code == EXIT);
                if (code == WALL) continue;
                // Esc alone leaves ghost mode at once, so its first words show.
                reset_state(col, row);
                clear_to_color(screen, makecol(0, 0, 0));
                press(KEY_ESC);
                play_frame(rd);
                release_all();
                EXPECT_EQ(shows_text("Ghost Mode", 0, 0, ghost_mode_ink, ghost_mode_paper), code == GHOST);
            }
        reset_state(1, 1);
    }
}

// The program's start values, as its own initialisers left them.
TEST_F(Maze, GlobalsStartAtTheProgramsStartValues) {
    struct Row {
        const char* name;
        int got, want;
    } const rows[] = {
        {"x", at_start.x, 1},         {"y", at_start.y, 1},         {"tx", at_start.tx, 1}, {"ty", at_start.ty, 1},
        {"r1", at_start.r1, 0},       {"r2", at_start.r2, 0},       {"r3", at_start.r3, 0}, {"face", at_start.face, 0},
        {"r3h1", at_start.r3h1, 125}, {"r3h2", at_start.r3h2, 250}, {"mx", at_start.mx, 5}, {"my", at_start.my, 5},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.name;
}

namespace {

BITMAP* solid(int r, int g, int b) {
    BITMAP* bmp = create_bitmap_ex(32, 40, 40);
    clear_to_color(bmp, makecol(r, g, b));
    return bmp;
}

}  // namespace

// The cards in turn, each for its time, then the instruction page, which
// looks for a key every 10 ms.
TEST_F(Maze, OpeningCardsThenTheInstructionPageWaitsForAKey) {
    aSprite = solid(200, 120, 0);
    tSprite = solid(0, 120, 200);
    const int ink = makecol(30, 30, 255), paper = makecol(20, 255, 20);
    struct Text {
        const char* text;
        int x, y;
    };
    const Text cards[] = {{"Developed by ", 315, 10}, {"In the Allegro game library", 315, 236}, {"Using Forgebench", 315, 236}};
    std::vector<std::string> seen;
    int polls = 0;
    r.auto_key = false;
    r.on_wait = [&](int ms) {
        std::string what = std::to_string(ms) + ":";
        if (pixel_is(20, 20, 200, 120, 0)) what += " credit picture";
        if (pixel_is(20, 20, 0, 120, 200)) what += " title picture";
        if (pixel_is(20, 20, 0, 0, 0)) what += " black";
        for (const Text& t : cards)
            if (shows_text(t.text, t.x, t.y, ink, paper)) what += std::string(" \"") + t.text + "\"";
        if (ms != 10 || polls++ == 0) seen.push_back(what);
        if (ms == 10 && polls == 3) r.keys.push_back(KEY_SPACE);
    };
    open_screen();
    EXPECT_EQ(seen, (std::vector<std::string>{"4000: credit picture \"Developed by \"",
                                              "3000: black \"In the Allegro game library\"",
                                              "3000: black \"Using Forgebench\"", "4000: title picture", "10: black"}));
    EXPECT_EQ(r.waits, (std::vector<int>{4000, 3000, 3000, 4000, 10, 10, 10}));
    EXPECT_TRUE(r.keys.empty()) << "the key was taken";

    const Text page[] = {
        {"Vuz here:", 150, 150},
        {"Has wondered into some mazes and needs your help to get out", 150, 165},
        {"You can press ESC at any time to quit", 150, 20},
        {"This color Square puts you in ghost mode(you can go through walls)", 80, 255},
        {"(After Level 1, ghost mode nodes will become invisible", 90, 270},
        {"Use the arrow keys to move Vuz around", 140, 185},
        {"This color square is the path", 80, 205},
        {"This color square will take you to the next level", 80, 305},
        {"There are 3 levels, each one progressively getting harder", 150, 335},
        {"Press any key to continue to Level 1", 175, 400},
        {"Press A to reveal the solution if you are stuck", 175, 360},
    };
    for (const Text& t : page) EXPECT_TRUE(shows_text(t.text, t.x, t.y, ink, paper)) << t.text;
    EXPECT_EQ(count_colour(50, 250, 21, 21, 185, 185, 185), 21 * 21) << "the ghost node square";
    EXPECT_EQ(count_colour(50, 200, 21, 21, 230, 20, 20), 21 * 21) << "the path square";
    EXPECT_EQ(count_colour(50, 300, 21, 21, 20, 20, 255), 21 * 21) << "the exit square";
    EXPECT_TRUE(pixel_is(250, 143, 20, 255, 20));  // Vuz's body

    // A key pressed during the cards is still in the buffer: the page takes it at once.
    r.waits.clear();
    r.on_wait = [&](int ms) {
        if (ms == 4000 && r.keys.empty()) r.keys.push_back(KEY_SPACE);
    };
    open_screen();
    EXPECT_EQ(r.waits, (std::vector<int>{4000, 3000, 3000, 4000}));

    destroy_bitmap(aSprite);
    destroy_bitmap(tSprite);
    aSprite = tSprite = nullptr;
}

// Vuz walks round the text, erasing behind him in the background colour,
// until Esc, which ends the walk within one step.
TEST_F(Maze, ClosingAnimationWalksRoundTheTextUntilEsc) {
    x = y = 5;
    tx = 20, ty = 15;  // where round 3 left the previous cell
    clear_to_color(screen, makecol(230, 20, 20));
    std::vector<Pos> drawn;
    std::vector<Pos> not_erased, not_drawn;
    Pos before{20, 15};
    r.on_wait = [&](int ms) {
        ASSERT_EQ(ms, 120);
        drawn.push_back({tx, ty});  // the cell of this step
        // The figures next door reach one pixel into the cell's first row or column.
        if (count_colour(before.first * CELL + 1, before.second * CELL + 1, CELL - 1, CELL - 1, 20, 20, 255) !=
            (CELL - 1) * (CELL - 1))
            not_erased.push_back(before);
        if (!pixel_is(tx * CELL + 10, ty * CELL + 3, 20, 255, 20)) not_drawn.push_back({tx, ty});
        before = {tx, ty};
        if (drawn.size() == 81) press(KEY_ESC);
    };
    end_animation();

    // Down the left side, along the bottom, up the right side, back along the top.
    std::vector<Pos> lap;
    Pos p{5, 5};
    const struct {
        int dx, dy, n;
    } legs[] = {{0, 1, 15}, {1, 0, 25}, {0, -1, 15}, {-1, 0, 25}};
    for (auto& leg : legs)
        for (int i = 0; i < leg.n; ++i, p.first += leg.dx, p.second += leg.dy) lap.push_back(p);
    lap.push_back({5, 5});  // and round again
    EXPECT_EQ(drawn, lap);
    EXPECT_EQ(r.waits.size(), 81u) << "Esc ends the walk within one step";
    EXPECT_TRUE(not_erased.empty()) << not_erased.size() << " cells not erased, first " << not_erased[0].first
                                    << "," << not_erased[0].second;
    EXPECT_TRUE(not_drawn.empty());
    EXPECT_TRUE(shows_text("Thanks for playing!!!", 290, 232, makecol(255, 30, 30), makecol(30, 255, 30)));
    EXPECT_EQ(count_colour(121, 121, 479, 279, 20, 20, 255), 479 * 279 - 168 * 8) << "inside the walk: background";
}

// The program body with its five tunes and three round cards. A steering hook
// walks each route from inside the waits; ghost mode goes up, then right.
class MazeProgram : public Maze {
public:
    Tunes tunes{new_sample(), new_sample(), new_sample(), new_sample(), new_sample()};
    std::map<Pos, int> next_key[3];
    bool ghost = false;
    std::function<bool()> esc_when = [] { return false; };
    std::function<void(int)> also;  // more for a test to do at each wait

    void SetUp() override {
        Maze::SetUp();
        r.names[tunes.opening] = "manger6";
        r.names[tunes.round1] = "eastjesus";
        r.names[tunes.round2] = "brainstew";
        r.names[tunes.round3] = "sarajevo";
        r.names[tunes.closing] = "holiday";
        oneSprite = solid(1, 100, 0);
        twoSprite = solid(2, 100, 0);
        threeSprite = solid(3, 100, 0);
        for (int i = 0; i < 3; ++i) {
            std::vector<Pos> c = route_cells(MAPS[i], i < 2 ? EXIT : GHOST);
            for (size_t j = 0; j + 1 < c.size(); ++j)
                next_key[i][c[j]] = arrow_for(c[j + 1].first - c[j].first, c[j + 1].second - c[j].second);
        }
        r.on_wait = [this](int ms) { steer(ms); };
    }
    void TearDown() override {
        for (BITMAP** b : {&oneSprite, &twoSprite, &threeSprite}) {
            destroy_bitmap(*b);
            *b = nullptr;
        }
        for (SAMPLE* s : {tunes.opening, tunes.round1, tunes.round2, tunes.round3, tunes.closing}) destroy_sample(s);
        Maze::TearDown();
    }

    int round_now() const { return r1 == 0 ? 0 : r2 == 0 ? 1 : 2; }

    void steer(int ms) {
        if (ms == 2500 || ms == 95) {
            release_all();
            const int round = round_now();
            const Pos at = ms == 2500 ? Pos{1, 1} : Pos{x, y};  // the card comes before the start
            if (round == 2 && Pos{tx, ty} == Pos{3, 20}) ghost = true;
            if (!ghost) {
                auto k = next_key[round].find(at);
                if (k != next_key[round].end()) press(k->second);
            } else if (y > 11) {
                press(KEY_UP);
            } else if (x < 14) {
                press(KEY_RIGHT);
            }
        }
        if (also) also(ms);
        if (esc_when()) {
            release_all();
            press(KEY_ESC);
        }
    }
    int waits_of(int ms) const { return int(std::count(r.waits.begin(), r.waits.end(), ms)); }
};

TEST_F(MazeProgram, PlaysTheThreeRoundsWithTheirMusicAndEndsOnEscInTheClosingWalk) {
    std::vector<std::string> cards;
    std::vector<Pos> walk_from;
    also = [&](int ms) {
        if (ms == 120 && walk_from.empty()) walk_from.push_back({tx, ty});
        if (ms != 2500) return;
        int g = getr(getpixel(screen, 20, 20));
        cards.push_back(pixel_is(20, 20, g, 100, 0) ? "round " + std::to_string(g) + " picture" : "?");
    };
    esc_when = [&] { return waits_of(120) >= 80; };  // one lap of the closing walk
    EXPECT_EQ(run(tunes), 0);
    EXPECT_EQ(r1 + r2 + r3, 3);
    EXPECT_EQ(cards, (std::vector<std::string>{"round 1 picture", "round 2 picture", "round 3 picture"}));
    const std::vector<std::string> want = {
        "play manger6 255 128 1000 1",
        "wait 4000",
        "wait 3000 x2",
        "wait 4000",
        "wait 10",
        "key",
        "stop manger6",
        // Round 1: 109 steps along the route, a frame each and 95 ms after it.
        "play eastjesus 255 128 1000 1",
        "wait 2500",
        "wait 95 x108",
        "wait 10",
        "key",
        "wait 95",
        "stop eastjesus",
        "play brainstew 255 128 1000 1",
        "wait 2500",
        "wait 95 x126",
        "wait 10",
        "key",
        "wait 95",
        "stop brainstew",
        // Round 3: 99 steps to the ghost node, 22 steps through the walls (the
        // first with the key that led onto the node, down),
        // the ghost win text and the ordinary one over it.
        "play sarajevo 255 128 1000 1",
        "wait 2500",
        "wait 95 x120",
        "wait 10",
        "key",
        "wait 10",
        "key",
        "wait 95",
        "stop sarajevo",
        "play holiday 255 128 1000 1",
        "wait 120 x80",
    };
    EXPECT_EQ(folded(r.log), want);
    EXPECT_EQ(walk_from, std::vector<Pos>{Pos(5, 5)}) << "the closing walk starts on (5, 5)";
}

// Esc ends the program at the end of a round's frame, with that round's music
// still on; it is not read during the cards, and on the instruction page it
// only counts as a key.
TEST_F(MazeProgram, EscEndsTheProgramAtTheEndOfAFrame) {
    struct Case {
        const char* what;
        int won;  // rounds already won
        std::function<bool(MazeProgram&)> esc;
        std::vector<std::string> tail;  // the log's last entries
    };
    const Case cases[] = {
        {"held from the first card on", 0, [](MazeProgram&) { return true; },
         {"wait 10", "key", "stop manger6", "play eastjesus 255 128 1000 1", "wait 2500"}},
        {"pressed on the page, let go before round 1", 0,
         [](MazeProgram& t) { return t.waits_of(2500) == 0 || t.waits_of(95) >= 3; },
         {"stop manger6", "play eastjesus 255 128 1000 1", "wait 2500", "wait 95 x3"}},
        {"during round 2's card", 1, [](MazeProgram& t) { return t.waits_of(2500) == 2; },
         {"stop eastjesus", "play brainstew 255 128 1000 1", "wait 2500"}},
        {"in ghost mode", 2, [](MazeProgram& t) { return t.ghost; },
         {"play sarajevo 255 128 1000 1", "wait 2500", "wait 95 x99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state(1, 1);
        r1 = c.won >= 1;
        r2 = c.won >= 2;
        r.log.clear();
        r.waits.clear();
        ghost = false;
        esc_when = [&] { return c.esc(*this); };
        EXPECT_EQ(run(tunes), 0);
        std::vector<std::string> log = folded(r.log);
        ASSERT_GE(log.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(log.end() - c.tail.size(), log.end()), c.tail);
        release_all();
    }
}

// What each round has of its own. Through the program body, entered with the
// rounds before it won and left with Esc on its first frame: its tune, its
// card, where Vuz starts and how its ghost node looks (grey in round 1 only).
// Then its named functions, each on the exit cell (14, 11) that all three
// mazes share, each winning its own round only, and its reveal painting its
// own maze's route.
TEST_F(MazeProgram, EachRoundHasItsOwnTuneCardStartGhostNodeAndFunctions) {
    struct Row {
        const char* tune;
        Pos from, prev_from;  // Vuz at the round's card
        Pos start, prev;      // and on its first frame
        Pos ghost;
        bool grey;
        int route;  // cells the reveal paints
        void (*frame)();
        int (*ghost_mode)();
        void (*win)();
        void (*ghost_win)();
        void (*reveal)();
    };
    const Pos s{at_start.x, at_start.y}, st{at_start.tx, at_start.ty};
    const Row rows[] = {
        {"eastjesus", s, st, {1, 1}, {1, 1}, {31, 23}, true, 110, round_1, round1_ghost_mode, checkr1_win,
         check_ghostr1_win, reveal_answer_r1},
        {"brainstew", {15, 12}, {15, 11}, {1, 1}, {-5, -5}, {2, 19}, false, 128, round_2, round2_ghost_mode,
         checkr2_win, check_ghostr2_win, reveal_answer_r2},
        {"sarajevo", {15, 11}, {15, 10}, {1, 1}, {-5, -5}, {3, 20}, false, 102, round_3, round3_ghost_mode,
         checkr3_win, check_ghostr3_win, reveal_answer_r3},
    };
    for (int round = 0; round < 3; ++round) {
        const Row& c = rows[round];
        SCOPED_TRACE(round + 1);
        reset_state(1, 1);
        r1 = round >= 1;
        r2 = round >= 2;
        r.log.clear();
        r.waits.clear();
        std::string card;
        also = [&](int ms) {
            if (ms != 2500) return;
            int g = getr(getpixel(screen, 20, 20));
            card = pixel_is(20, 20, g, 100, 0) ? "round " + std::to_string(g) + " picture" : "?";
            if (waits_of(2500) < round + 1) return;
            // The round's own card: Vuz still where the round before left him.
            x = c.from.first, y = c.from.second;
            tx = c.prev_from.first, ty = c.prev_from.second;
        };
        esc_when = [&] { return waits_of(2500) == round + 1; };
        EXPECT_EQ(run(tunes), 0);
        release_all();
        auto play = std::find_if(r.log.rbegin(), r.log.rend(),
                                 [](const std::string& e) { return e.rfind("play ", 0) == 0; });
        ASSERT_NE(play, r.log.rend());
        EXPECT_EQ(*play, "play " + std::string(c.tune) + " 255 128 1000 1");
        EXPECT_EQ(card, "round " + std::to_string(round + 1) + " picture");
        EXPECT_EQ(Pos(x, y), c.start);
        EXPECT_EQ(Pos(tx, ty), c.prev);
        EXPECT_EQ(count_colour(c.ghost.first * CELL, c.ghost.second * CELL, CELL, CELL, c.grey ? 185 : 230,
                               c.grey ? 185 : 20, c.grey ? 185 : 20),
                  CELL * CELL)
            << (c.grey ? "the ghost node, grey" : "the ghost node, hidden as path");

        r.on_wait = nullptr;
        const std::pair<const char*, std::function<void()>> named[] = {
            {"frame", c.frame},
            {"ghost mode", [&] { EXPECT_EQ(c.ghost_mode(), 1); }},
            {"win test", c.win},
            {"ghost win test", c.ghost_win},
        };
        for (const auto& f : named) {
            SCOPED_TRACE(f.first);
            reset_state(14, 11);
            f.second();
            EXPECT_EQ((std::vector<int>{r1, r2, r3}), (std::vector<int>{round == 0, round == 1, round == 2}));
        }
        clear_to_color(screen, makecol(0, 0, 0));
        c.reveal();
        int painted = 0;
        for (int row = 0; row < MAZE_ROWS; ++row)
            for (int col = 0; col < MAZE_COLS; ++col) painted += cell_painted(col, row, 20, 20, 255);
        EXPECT_EQ(painted, c.route) << "the reveal";
        r.on_wait = [this](int ms) { steer(ms); };
    }
}

// Each screen that follows a page, a card or a win text is drawn whole: each
// round's card on black, its maze cell for cell (but round Vuz), and the
// closing screen in its blue (but its text and Vuz).
TEST_F(MazeProgram, EachScreenAfterAPageOrTextIsDrawnWhole) {
    // Pixels that differ from want(px, py); -1 leaves a pixel out.
    auto stray = [](const std::function<int(int, int)>& want) {
        int n = 0;
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px) {
                const int w = want(px, py);
                n += w != -1 && getpixel(screen, px, py) != w;
            }
        return std::to_string(n) + " stray pixels";
    };
    const int black = makecol(0, 0, 0), blue = makecol(20, 20, 255);
    const int colour[5] = {makecol(10, 10, 10), makecol(230, 20, 20), makecol(20, 20, 240), makecol(185, 185, 185),
                           makecol(230, 20, 20)};
    std::vector<std::string> seen;
    int cards = 0;
    bool maze_due = false, closing_due = true;
    also = [&](int ms) {
        if (ms == 2500) {
            const int card = getpixel(screen, 0, 0);
            ++cards;
            seen.push_back("round " + std::to_string(cards) + "'s card: " +
                           stray([&](int px, int py) { return px < 40 && py < 40 ? card : black; }));
            maze_due = true;
        } else if (ms == 95 && maze_due) {
            maze_due = false;
            const int round = cards - 1;
            seen.push_back("round " + std::to_string(cards) + "'s maze: " + stray([&](int px, int py) {
                               const int cx = px / CELL, cy = py / CELL;
                               if (std::max(std::abs(cx - x), std::abs(cy - y)) <= 1 ||
                                   std::max(std::abs(cx - tx), std::abs(cy - ty)) <= 1)
                                   return -1;  // Vuz and his erase disc
                               const int code = MAPS[round][cy][cx];
                               return code == GHOST && round > 0 ? colour[PATH] : colour[code];
                           }));
        } else if (ms == 120 && closing_due) {
            closing_due = false;
            seen.push_back("the closing screen: " + stray([&](int px, int py) {
                               if (px >= 290 && px < 290 + 168 && py >= 232 && py < 240) return -1;  // the text
                               if (px >= 5 * CELL && px <= 6 * CELL && py >= 5 * CELL && py <= 6 * CELL) return -1;
                               return blue;
                           }));
        }
    };
    esc_when = [&] { return waits_of(120) >= 1; };
    EXPECT_EQ(run(tunes), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "round 1's card: 0 stray pixels",
                        "round 1's maze: 0 stray pixels",
                        "round 2's card: 0 stray pixels",
                        "round 2's maze: 0 stray pixels",
                        "round 3's card: 0 stray pixels",
                        "round 3's maze: 0 stray pixels",
                        "the closing screen: 0 stray pixels",
                    }));
}

namespace {

void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A silent 8-bit mono WAV of n samples.
std::string silent_wav(int n) {
    auto u32 = [](unsigned v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    return "RIFF" + u32(36 + n) + "WAVEfmt " + u32(16) + std::string("\x01\x00\x01\x00", 4) + u32(11025) +
           u32(11025) + std::string("\x01\x00\x08\x00", 4) + "data" + u32(n) + std::string(n, char(128));
}

}  // namespace

// The program's own loading, in a folder of its files, each told apart from
// the others: a picture by its colour, a sound by its length.
class MazeStart : public Maze {
protected:
    static constexpr const char* FILES[] = {
        "images/Title.bmp",     "images/author.bmp",   "images/round1.bmp",  "images/round2.bmp",
        "images/round3.bmp",    "music/hit_wall.wav",  "music/manger6.wav",  "music/eastjesus.wav",
        "music/brainstew.wav",  "music/sarajevo.wav",  "music/holiday.wav",
    };
    static int mark(const std::string& file) {
        return int(std::find(std::begin(FILES), std::end(FILES), file) - std::begin(FILES));
    }
    static int picture_colour(int m) { return makecol(20 * m, 90, 200); }
    static int sound_length(int m) { return 100 + m; }

    char was[4096];
    char dir[32] = "/tmp/maze-start-XXXXXX";
    Tunes loaded{};

    void SetUp() override {
        Maze::SetUp();
        ASSERT_NE(getcwd(was, sizeof was), nullptr);
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        ASSERT_EQ(mkdir("images", 0755), 0);
        ASSERT_EQ(mkdir("music", 0755), 0);
        for (const std::string f : FILES) {
            if (f.rfind("images/", 0) == 0) {
                BITMAP* pic = create_bitmap(8, 8);
                clear_to_color(pic, picture_colour(mark(f)));
                ASSERT_EQ(save_bitmap(f.c_str(), pic, nullptr), 0);
                destroy_bitmap(pic);
            } else {
                write_file(f, silent_wav(sound_length(mark(f))));
            }
        }
    }
    void TearDown() override {
        for (BITMAP** b : {&tSprite, &aSprite, &oneSprite, &twoSprite, &threeSprite}) {
            if (*b) destroy_bitmap(*b);
            *b = nullptr;
        }
        for (SAMPLE* s : {hitwall == thump ? nullptr : hitwall, loaded.opening, loaded.round1, loaded.round2,
                          loaded.round3, loaded.closing})
            if (s) destroy_sample(s);
        for (const char* f : FILES) std::remove(f);
        rmdir("images");
        rmdir("music");
        EXPECT_EQ(chdir(was), 0);
        rmdir(dir);
        Maze::TearDown();
    }
};

TEST_F(MazeStart, LoadsEachFileIntoItsOwnPlace) {
    loaded = load_files();
    struct Row {
        const char* file;
        BITMAP* picture;
        SAMPLE* sound;
    } const rows[] = {
        {"images/Title.bmp", tSprite, nullptr},      {"images/author.bmp", aSprite, nullptr},
        {"images/round1.bmp", oneSprite, nullptr},   {"images/round2.bmp", twoSprite, nullptr},
        {"images/round3.bmp", threeSprite, nullptr}, {"music/hit_wall.wav", nullptr, hitwall},
        {"music/manger6.wav", nullptr, loaded.opening}, {"music/eastjesus.wav", nullptr, loaded.round1},
        {"music/brainstew.wav", nullptr, loaded.round2}, {"music/sarajevo.wav", nullptr, loaded.round3},
        {"music/holiday.wav", nullptr, loaded.closing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const int m = mark(row.file);
        if (std::string(row.file).rfind("images/", 0) == 0) {
            ASSERT_NE(row.picture, nullptr);
            EXPECT_EQ(getpixel(row.picture, 4, 4), picture_colour(m));
        } else {
            ASSERT_NE(row.sound, nullptr);
            EXPECT_EQ(int(row.sound->len), sound_length(m));
        }
    }
}

// Every pair of keys the game reads in play, at every cell of every round,
// in normal play and in ghost mode: the first held arrow in the order down,
// up, left, right whose step is allowed moves Vuz (in normal play onto no
// wall, in ghost mode through walls but not off the grid); A and Esc move
// him nowhere, and in ghost mode Esc alone ends it.
TEST_F(Maze, EveryPairOfKeysAtEveryCellInBothModes) {
    const int keys[] = {KEY_DOWN, KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_A, KEY_ESC};
    const int dx[] = {0, 0, -1, 1}, dy[] = {1, -1, 0, 0};
    int wrong = 0;
    for (bool ghost : {false, true})
        for (int round = 0; round < 3; ++round)
            for (int row = 0; row < MAZE_ROWS; ++row)
                for (int col = 0; col < MAZE_COLS; ++col) {
                    if (!ghost && MAPS[round][row][col] == WALL) continue;
                    for (int i = 0; i < 6; ++i)
                        for (int j = i; j < 6; ++j) {
                            Pos want{col, row};
                            bool arrow = false;
                            for (int d = 0; d < 4; ++d) {
                                if (d != i && d != j) continue;
                                arrow = true;
                                const int nx = col + dx[d], ny = row + dy[d];
                                const int c = cell(rounds[round], nx, ny);
                                if (c < 0 || (!ghost && c == WALL)) continue;
                                want = {nx, ny};
                                break;
                            }
                            const bool leaves = ghost && !arrow && (i == 5 || j == 5);
                            reset_state(col, row);
                            r1 = r2 = r3 = 1;  // no win text waits here
                            press(keys[i]);
                            press(keys[j]);
                            const bool stayed_in = ghost ? ghost_step(rounds[round]) : (move_vuz(rounds[round]), true);
                            release_all();
                            if ((Pos(x, y) != want || stayed_in == leaves) && wrong++ < 5)
                                ADD_FAILURE() << (ghost ? "ghost mode" : "normal play") << ", round " << round + 1
                                              << ", keys " << keys[i] << "+" << keys[j] << " at " << col << ","
                                              << row << ": Vuz on " << x << "," << y << ", want " << want.first
                                              << "," << want.second << (leaves ? " (ghost mode ends)" : "");
                        }
                }
    EXPECT_EQ(wrong, 0);
}

// Every ending of a round, answered with each key that leaves a win text,
// through the program's own loop: Esc (still held) ends the program with the
// round's tune playing; any other key goes on to the next round's card, or
// after round 3 to the closing walk. Round 3 ends through ghost mode, whose
// two win texts both take the key.
TEST_F(MazeProgram, EveryEndingIsLeftByEachKeyThroughTheProgramsLoop) {
    const char* const tunes_of[3] = {"eastjesus", "brainstew", "sarajevo"};
    for (int round = 0; round < 3; ++round)
        for (int k : {KEY_SPACE, KEY_A, KEY_DOWN, KEY_RIGHT, KEY_ESC}) {
            SCOPED_TRACE(testing::Message() << "round " << round + 1 << ", key " << k);
            reset_state(1, 1);
            r1 = round >= 1;
            r2 = round >= 2;
            r.log.clear();
            r.waits.clear();
            ghost = false;
            r.auto_key = false;
            int texts = 0;
            bool page_done = false;
            also = [&](int ms) {
                if (ms != 10) return;
                if (!page_done) {  // the instruction page
                    page_done = true;
                    r.keys.push_back(KEY_SPACE);
                    return;
                }
                ++texts;
                r.keys.push_back(k);
                press(k);  // the key that answers is held as the program goes on
            };
            // Once the next stage has begun, Esc ends the run.
            esc_when = [&] { return waits_of(2500) == round + 2 || waits_of(120) >= 1; };
            EXPECT_EQ(run(tunes), 0);
            release_all();
            also = nullptr;
            EXPECT_EQ(texts, round == 2 ? 2 : 1) << "win texts";
            const bool stopped = std::count(r.log.begin(), r.log.end(), "stop " + std::string(tunes_of[round])) == 1;
            const bool went_on = waits_of(2500) == round + 2 || waits_of(120) == 1;
            EXPECT_EQ(stopped, k != KEY_ESC) << "the round's tune stopped";
            EXPECT_EQ(went_on, k != KEY_ESC) << "the next stage began";
        }
}

// The closing walk is left by Esc alone, held with any other key or not;
// nothing else leaves it, and it goes on lap after lap.
TEST_F(Maze, ClosingWalkIsLeftByEscAloneWhateverIsHeldWithIt) {
    for (int k : {0, int(KEY_SPACE), int(KEY_A), int(KEY_DOWN), int(KEY_UP), int(KEY_LEFT), int(KEY_RIGHT)}) {
        for (bool esc : {false, true}) {
            SCOPED_TRACE(testing::Message() << "key " << k << (esc ? " with Esc" : ""));
            x = y = 5;
            tx = ty = 5;
            r.waits.clear();
            int steps = 0;
            std::vector<Pos> at;
            r.on_wait = [&](int) {
                at.push_back({x, y});
                if (++steps == 170) press(KEY_ESC);  // past two laps: end it
            };
            if (k) press(k);
            if (esc) press(KEY_ESC);
            end_animation();
            release_all();
            r.on_wait = nullptr;
            EXPECT_EQ(steps, esc ? 0 : 170);
            // Two laps and more, each the same way round.
            for (size_t i = 80; i < at.size(); ++i)
                if (at[i] != at[i - 80]) {
                    ADD_FAILURE() << "step " << i << " on " << at[i].first << "," << at[i].second << ", a lap before on "
                                  << at[i - 80].first << "," << at[i - 80].second;
                    break;
                }
        }
    }
}
