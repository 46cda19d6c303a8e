// Hedgewander's rounds on the headless screen: tables, routes, moves,
// ghost mode, the reveal, round 3's hints and the screens.
#include <map>
#include <queue>
#include <utility>
#include <vector>

#include "allegro_headless.h"
#include "maze.h"

using namespace maze;

namespace {

using Cells = const int (*)[MAZE_COLS];
const Cells MAPS[3] = {map1, map2, map3};

// Game state lives in globals that every test shares, so each case starts here: Vuz and his
// previous cell on (cx, cy), no steps, no round won, round 3's hint countdowns at their full 125
// and 250, and the wall sound count cleared.
void reset_state(int cx, int cy) {
    x = cx;
    y = cy;
    tx = cx;
    ty = cy;
    face = 0;
    r1 = r2 = r3 = 0;
    r3h1 = 125;
    r3h2 = 250;
    wall_sounds = 0;
}

// Maps a one-cell step to its arrow with dy tested first; route_keys only passes steps between
// neighbouring cells, so the (0, 0) case that would give KEY_RIGHT never arises.
int arrow_for(int dx, int dy) {
    if (dy > 0) return KEY_DOWN;
    if (dy < 0) return KEY_UP;
    return dx < 0 ? KEY_LEFT : KEY_RIGHT;
}

// The solution route from (1, 1) over route cells to the first cell holding
// `goal`, as the arrow keys that walk it.
std::vector<int> route_keys(Cells m, int goal) {
    using P = std::pair<int, int>;
    // Breadth-first search, so the route found is a shortest one; each reached cell maps to the
    // cell it was reached from, and the start's (-1, -1) entry stops the walk back.
    std::map<P, P> from;
    std::queue<P> q;
    q.push({1, 1});
    from[{1, 1}] = {-1, -1};
    P end{-1, -1};
    // Neighbours are tried down, up, left, right; among routes of equal length this order decides
    // which one is returned.
    const int d[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    while (!q.empty()) {
        P c = q.front();
        q.pop();
        // The goal test runs when a cell leaves the queue, so the first goal cell dequeued is a
        // nearest one; if none is reachable, end stays (-1, -1).
        if (m[c.second][c.first] == goal) {
            end = c;
            break;
        }
        for (auto& s : d) {
            P n{c.first + s[0], c.second + s[1]};
            if (n.first < 0 || n.first >= MAZE_COLS || n.second < 0 || n.second >= MAZE_ROWS) continue;
            int code = m[n.second][n.first];
            // Only route cells and goal cells are entered, so the route never crosses any other
            // cell; the from check queues each cell once.
            if ((code == ROUTE || code == goal) && !from.count(n)) {
                from[n] = c;
                q.push(n);
            }
        }
    }
    std::vector<int> keys;
    // Walks back from the goal and prepends each step's arrow, so the keys come out start first;
    // with no goal found the loop never runs and the result is empty. Example: (1, 1) to (2, 1)
    // gives dx = 1, dy = 0, so KEY_RIGHT.
    for (P c = end; c.first >= 0 && from[c].first >= 0; c = from[c])
        keys.insert(keys.begin(), arrow_for(c.first - from[c].first, c.second - from[c].second));
    return keys;
}

// One frame of a round with exactly these arrows held.
void frame_with(int round, std::initializer_list<int> held) {
    // The keys are cleared after the frame, so nothing stays held into the next call.
    for (int k : held) key[k] = 1;
    play_frame(rounds[round]);
    for (int k : held) key[k] = 0;
}

bool cell_painted(int cx, int cy, int r, int g, int b) {
    // Samples one pixel inside the cell, 10 across and 3 down from its corner, against the packed
    // colour.
    return getpixel(screen, cx * CELL + 10, cy * CELL + 3) == makecol(r, g, b);
}

}  // namespace

// Each test starts on a fresh headless screen with Vuz reset to (1, 1).
class Maze : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        reset_state(1, 1);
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
    // Each table's five counts sum to 768, the cells of the 32 by 24 grid whose edges the probes
    // below test: for round 1, 340 + 313 + 4 + 1 + 110.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        int counts[5] = {0, 0, 0, 0, 0};
        for (int row = 0; row < MAZE_ROWS; ++row)
            for (int col = 0; col < MAZE_COLS; ++col) {
                int c = MAPS[i][row][col];
                // The assertion stops the test before an out-of-range code could index past
                // counts.
                ASSERT_TRUE(c >= 0 && c <= 4) << col << "," << row;
                ++counts[c];
            }
        for (int c = 0; c < 5; ++c) EXPECT_EQ(counts[c], expect[i].counts[c]) << "code " << c;
        const Expect& e = expect[i];
        // The exit is a 2 by 2 block whose top-left corner is (exit_col, exit_row).
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(MAPS[i][e.exit_row + dy][e.exit_col + dx], EXIT);
        EXPECT_EQ(MAPS[i][e.ghost_row][e.ghost_col], GHOST);
        EXPECT_EQ(MAPS[i][1][1], ROUTE);
        EXPECT_NE(MAPS[i][1][0], WALL);
        EXPECT_EQ(cell(rounds[i], e.ghost_col, e.ghost_row), GHOST);
        // cell() answers -1 for positions off the grid, probed here one past the left, right and
        // bottom edges.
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
        // 109 and 127 are the route lengths, and the step count face must track each key walked.
        ASSERT_EQ(keys.size(), c.steps);
        for (size_t i = 0; i < keys.size(); ++i) {
            frame_with(c.round, {keys[i]});
            // The last step is the winning one and the win resets face, so flag and count are only
            // checked before it.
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
    // Starting away from (1, 1) shows that setup_round3 places Vuz itself, with his previous cell
    // set off the grid at x = -5.
    reset_state(20, 20);
    setup_round3();
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(tx, -5);
    std::vector<int> keys = route_keys(map3, GHOST);
    ASSERT_EQ(keys.size(), 99u);
    // Every frame but the last; the last one would start ghost mode.
    for (size_t i = 0; i + 1 < keys.size(); ++i) frame_with(2, {keys[i]});
    // The final arrow goes to move_vuz alone, so the step onto the ghost node happens without the
    // rest of the frame.
    key[keys.back()] = 1;
    EXPECT_EQ(move_vuz(rounds[2]), MOVE_STEP);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(cell(rounds[2], x, y), GHOST);
    EXPECT_EQ(face, 99);
    // Each of the 99 steps counts both hint countdowns down by one: 125 - 99 = 26 and 250 - 99 =
    // 151.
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
    // Arrows are tried down, up, left, right, and the first allowed one moves Vuz; only a refused
    // step right in round 1, at a wall or at column 31, plays the wall sound, once per frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state(c.x0, c.y0);
        // Every case must start on a cell that is not a wall.
        ASSERT_NE(cell(rounds[c.round], c.x0, c.y0), WALL);
        for (int k : c.held) press(k);
        for (int f = 0; f < c.frames; ++f) play_frame(rounds[c.round]);
        release_all();
        EXPECT_EQ(x, c.x1);
        EXPECT_EQ(y, c.y1);
        bool moved = c.x1 != c.x0 || c.y1 != c.y0;
        // A frame moves Vuz at most one cell, so face is 1 after a move and 0 otherwise, even over
        // several refused frames.
        EXPECT_EQ(face, moved ? 1 : 0);
        if (moved) {
            EXPECT_EQ(tx, c.x0);
            EXPECT_EQ(ty, c.y0);
        }
        EXPECT_EQ(wall_sounds, c.sounds);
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
    // Counts up to 80 smile, 81 to 180 are straight, and 181 on frown; the pairs 80/81 and 180/181
    // pin both thresholds.
    auto smile = mouth(0), straight = mouth(81), frown = mouth(181);
    EXPECT_EQ(mouth(80), smile);
    EXPECT_EQ(mouth(180), straight);
    EXPECT_EQ(mouth(5000), frown);
    EXPECT_NE(smile, straight);
    EXPECT_NE(smile, frown);
    EXPECT_NE(straight, frown);
    // Count 100 lies in the straight band; its 11 by 4 rectangle is filled whole, 11 * 4 = 44
    // pixels.
    mouth(100);
    EXPECT_EQ(count_colour(5, 12, 11, 4, 255, 20, 20), 44);  // the straight mouth's rectangle
    EXPECT_TRUE(pixel_is(10, 3, 20, 255, 20));                // body
    EXPECT_TRUE(pixel_is(6, 7, 0, 0, 0));                     // an eye
}

TEST_F(Maze, SetupDrawsTheMazeWithTheGhostNodeGreyOnlyInRoundOne) {
    setup_round1();
    // Round 1 shows its ghost node at (31, 23) grey; walls are near black and the exit is (20, 20,
    // 240).
    EXPECT_TRUE(cell_painted(31, 23, 185, 185, 185));
    EXPECT_TRUE(cell_painted(0, 0, 10, 10, 10));
    EXPECT_TRUE(cell_painted(14, 11, 20, 20, 240));
    EXPECT_TRUE(cell_painted(0, 1, 230, 20, 20));  // route looks like path
    EXPECT_TRUE(cell_painted(6, 0, 230, 20, 20));
    setup_round2();
    // Round 2's ghost node at (2, 19) takes the path's red, so it does not show.
    EXPECT_TRUE(cell_painted(2, 19, 230, 20, 20));
    EXPECT_TRUE(cell_painted(15, 10, 20, 20, 240));
}

TEST_F(Maze, RevealPaintsExactlyTheRouteAndStaysAfterTheKey) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round + 1);
        reset_state(1, 1);
        setup_round(rounds[round]);
        // A held for one frame paints the route in (20, 20, 255), a blue apart from the exit's
        // (20, 20, 240), so exit cells never count as painted.
        frame_with(round, {KEY_A});
        int blue = 0;
        for (int row = 0; row < MAZE_ROWS; ++row)
            for (int col = 0; col < MAZE_COLS; ++col) {
                bool painted = cell_painted(col, row, 20, 20, 255);
                EXPECT_EQ(painted, MAPS[round][row][col] == ROUTE) << col << "," << row;
                blue += painted;
            }
        // These totals equal each table's route count in the table test.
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
    // With small countdowns both hints come within three steps: after each step they read 1/2,
    // 0/1, then -1/0, so each hint shows when its own countdown reaches 0.
    r3h1 = 2;
    r3h2 = 3;
    step_frame();
    EXPECT_EQ(hint_pixels(), 0);
    step_frame();  // the countdown's last step
    EXPECT_EQ(r3h1, 0);
    EXPECT_GT(hint_pixels(), 0);
    EXPECT_EQ(count_colour(153, 0, 90, 16, 185, 185, 185), 0);  // the first hint is shorter
    // Blanking the top strip lets the next check see only what the next frame writes.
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
    // Setting the second countdown back to 0 gives ghost mode a hint on screen to hide.
    r3h2 = 0;
    show_hints();
    ASSERT_GT(count_colour(81, 0, 159, 16, 185, 185, 185), 0);
    EXPECT_EQ(round3_ghost_mode(), 0);  // Esc alone leaves at once
    EXPECT_GT(count_colour(0, 0, 80, 9, 185, 185, 185), 0);     // "Ghost Mode"
    EXPECT_EQ(count_colour(81, 0, 159, 16, 185, 185, 185), 0);  // the hints are gone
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
        // While an arrow is held, ghost_step keeps returning true even at an edge, and Vuz never
        // leaves the grid.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(ghost_step(rounds[0]));
        release_all();
        EXPECT_EQ(x, e.x0);
        EXPECT_EQ(y, e.y0);
    }
    press(KEY_ESC);
    // Esc with no arrow held ends ghost mode.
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
    // A ghost-mode win in round 1 resets the step count, as an ordinary win does.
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
    // Unlike the wins of rounds 1 and 2, round 3's win keeps the step count.
    checkr3_win();
    EXPECT_EQ(r3, 1);
    EXPECT_EQ(face, 42);
    // The yellow is the win text's background, looked for in its 168 by 8 box at (300, 220).
    EXPECT_GT(count_colour(300, 220, 168, 8, 255, 255, 10), 0);
    reset_state(1, 1);
    checkr1_win();
    check_ghostr1_win();
    EXPECT_EQ(r1, 0);  // not on the exit
}

TEST_F(Maze, OpeningEndsOnTheInstructionPage) {
    open_screen();
    // The instruction page's three squares: the ghost node grey, the path red, the exit blue.
    EXPECT_TRUE(pixel_is(60, 260, 185, 185, 185));
    EXPECT_TRUE(pixel_is(60, 210, 230, 20, 20));
    EXPECT_TRUE(pixel_is(60, 310, 20, 20, 255));
    EXPECT_TRUE(pixel_is(250, 143, 20, 255, 20));  // Vuz's body
    EXPECT_GT(count_colour(150, 150, 72, 8, 20, 255, 20), 0);  // "Vuz here:" on its green
}

TEST_F(Maze, ClosingScreenEndsOnEsc) {
    // Esc is already held, so the closing walk ends without taking a step.
    press(KEY_ESC);
    end_animation();
    // The closing screen's background is blue and its text green.
    EXPECT_TRUE(pixel_is(5, 5, 20, 20, 255));
    EXPECT_GT(count_colour(290, 232, 168, 8, 30, 255, 30), 0);
}
