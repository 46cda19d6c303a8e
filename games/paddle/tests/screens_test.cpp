// The pages around play, read as drawn: the instruction page, the end
// screens' disc and texts, and the score wherever it is shown.
#include <functional>
#include <string>
#include <vector>

#include "allegro_headless.h"
#include "paddle.h"

using namespace rallix;
using bc_test::shows_text;

namespace {

// Each test here records waits instead of sleeping and drops sound calls; a test may call SetUp
// again to start a fresh case, and TearDown restores both hooks.
class Screens : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        // The hooks are saved so TearDown can put them back, because the replacements capture this
        // fixture and must not outlive it.
        saved_wait = wait_ms;
        saved_sound = sound;
        // Every wait length is logged in order, and on_wait lets a test read the screen at that
        // exact moment of the drawing.
        wait_ms = [this](int ms) {
            waits.push_back(ms);
            if (on_wait) on_wait(ms);
        };
        sound = [](sound_op, SAMPLE*, int, int, int, int) {};
        // The buffer is made only the first time, so the repeated SetUp calls in the case loops
        // reuse one bitmap, which is still cleared to black each time.
        if (!buffer) buffer = create_bitmap(640, 480);
        clear_to_color(buffer, makecol(0, 0, 0));
        // Game state, the player, con and the wait log start afresh, so one case's values cannot
        // leak into the next.
        reset_game();
        p1 = player{};
        con = 0;
        waits.clear();
        on_wait = nullptr;
    }
    void TearDown() override {
        wait_ms = saved_wait;
        sound = saved_sound;
        AllegroHeadless::TearDown();
    }

    static int yellow() { return makecol(223, 238, 45); }

    std::vector<int> waits;
    std::function<void(int)> on_wait;

private:
    std::function<void(int)> saved_wait;
    std::function<void(sound_op, SAMPLE*, int, int, int, int)> saved_sound;
};

TEST_F(Screens, InstructionPageShowsEveryLineAndPicture) {
    const struct {
        const char* text;
        int x, y;
    } lines[] = {
        {"Game Description:", 100, 50},
        {"The idea of the game is similar to Rallix", 50, 70},
        {"but there are flags in place of paddles and a missle instead of a ball", 15, 90},
        {"Try to survive as long as possible to get a high score", 15, 110},
        {"Sometimes, powerups will appear. Shoot them to activate them", 15, 130},
        {"As your score gets higher, the missle will get faster", 15, 150},
        {"The flag you choose will be on the right side of the screen", 15, 170},
        {"Powerups:", 40, 250},
        {"Other Objects:", 170, 235},
        {"Controls:", 320, 350},
        {"Use the arrow keys to move up and down", 290, 370},
        {"Press 1 to continue as USA or 2 to be USSR", 280, 390},
        {"You can press ENTER to pause at any time", 280, 410},
        {"Press SPACE to shoot", 280, 430},
        {"You can press ESC at any time to quit", 280, 450},
    };
    const struct {
        BITMAP** slot;
        const char* name;
        int x, y;
    } pictures[] = {
        {&pwup1, "pwup1", 44, 270},  {&pwup2, "pwup2", 44, 300},       {&pwup3, "pwup3", 44, 330},
        {&pwup4, "pwup4", 44, 360},  {&pwup5, "pwup5", 44, 390},       {&pwup6, "pwup6", 44, 420},
        {&pwup7, "pwup7", 44, 450},  {&pwup8, "pwup8", 74, 270},       {&usaflag, "usaflag", 165, 255},
        {&ussrflag, "ussrflag", 185, 255}, {&missle, "missle", 205, 255},
    };
    const struct {
        int x1, y1, x2, y2;
    } frames[] = {{10, 45, 600, 195}, {35, 245, 135, 475}, {160, 230, 285, 340}, {275, 345, 630, 475}};

    // Each picture a small square of its own colour.
    const int n = sizeof pictures / sizeof pictures[0];
    std::vector<int> colours;
    for (int i = 0; i < n; ++i) {
        colours.push_back(makecol(40 + 19 * i, 90 + 13 * i, 250 - 21 * i));
        *pictures[i].slot = create_bitmap(16, 16);
        clear_to_color(*pictures[i].slot, colours[i]);
    }
    // Esc is held before the page opens, and instructions() must still return true with it down.
    press(KEY_ESC);
    EXPECT_TRUE(instructions());

    for (const auto& l : lines) EXPECT_TRUE(shows_text(l.text, l.x, l.y, yellow(), makecol(0, 0, 0))) << l.text;
    for (int i = 0; i < n; ++i) {
        const auto& p = pictures[i];
        int seen = 0;
        // All 256 pixels of the 16 by 16 square must carry the picture's colour, so a picture
        // drawn even one pixel off its place fails.
        for (int y = p.y; y < p.y + 16; ++y)
            for (int x = p.x; x < p.x + 16; ++x) seen += getpixel(screen, x, y) == colours[i];
        EXPECT_EQ(seen, 16 * 16) << p.name << " at (" << p.x << ", " << p.y << ")";
    }
    for (const auto& f : frames) {
        // Each frame is checked at its four corners and four edge midpoints; for {10, 45, 600,
        // 195} these include (305, 45) and (10, 120), and (11, 120) must be black, which a filled
        // box would fail.
        const int mx = (f.x1 + f.x2) / 2, my = (f.y1 + f.y2) / 2;
        const int edge[][2] = {{f.x1, f.y1}, {f.x2, f.y1}, {f.x1, f.y2}, {f.x2, f.y2},
                               {mx, f.y1},   {mx, f.y2},   {f.x1, my},   {f.x2, my}};
        for (const auto& e : edge)
            EXPECT_TRUE(pixel_is(e[0], e[1], 255, 0, 0)) << "frame " << f.x1 << "," << f.y1 << " at " << e[0] << "," << e[1];
        EXPECT_TRUE(pixel_is(f.x1 + 1, my, 0, 0, 0)) << "a frame, not a filled box";
    }

    // The globals are nulled after freeing, so later code never reaches the freed bitmaps.
    for (const auto& p : pictures) {
        destroy_bitmap(*p.slot);
        *p.slot = nullptr;
    }
}

TEST_F(Screens, EndScreensGrowTheirDiscAndShowTheirTexts) {
    const struct {
        const char* what;
        void (*show)();
        int con;
        int ball_x, ball_y, boom_x, boom_y;
        int cx, cy;  // where the disc must grow from
        const char* headline;
    } cases[] = {
        {"laser hit the missile", explode, -1, 500, 300, 150, 120, 150, 120, "You shot the missle dumbass!!!"},
        {"won", win, 5, 12, 200, 400, 400, 12, 200, "YOU WON!!!"},
        {"lost", after_game, 1, 628, 300, 400, 400, 628, 300, nullptr},
    };
    const struct {
        const char* text;
        int x, y;
    } headlines[] = {{"You shot the missle dumbass!!!", 230, 140}, {"YOU WON!!!", 240, 210}};
    const int blue = makecol(0, 0, 255), red = makecol(255, 0, 0);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp is rerun for each case to reset the game; only the globals that case needs are set
        // after it.
        SetUp();
        bl = ball{c.ball_x, c.ball_y, 3};
        boomx = c.boom_x;
        boomy = c.boom_y;
        con = c.con;
        p1.score = 4321;

        // Each step of the disc, read along the two axes into the screen:
        // its edge is yellow and two pixels further out is not yet.
        const int dx = c.cx < 320 ? 1 : -1, dy = c.cy < 240 ? 1 : -1;
        // True when the centre and the pixel at radius along each axis are yellow and the pixel at
        // radius + 2 is not; a point off the 640 by 480 screen is skipped.
        auto edge_at = [&](int radius) {
            bool ok = getpixel(screen, c.cx, c.cy) == yellow();
            for (int d : {radius, radius + 2}) {
                bool want = d == radius;
                int x = c.cx + dx * d, y = c.cy + dy * d;
                if (x >= 0 && x < 640) ok = ok && (getpixel(screen, x, c.cy) == yellow()) == want;
                if (y >= 0 && y < 480) ok = ok && (getpixel(screen, c.cx, y) == yellow()) == want;
            }
            return ok;
        };
        int radius = 10;
        std::vector<int> wrong_steps;
        bool full = false;
        // Each 6 ms wait counts as one growth step, with the radius expected to rise by one from
        // 10, and the 600 ms wait counts as the finished disc; ending at 301 means radii 10
        // through 300, 291 steps.
        on_wait = [&](int ms) {
            if (ms == 6 && !edge_at(radius++)) wrong_steps.push_back(radius - 1);
            if (ms == 600) full = edge_at(300);
        };
        // Q is held before the screen opens, so the page ends on Q, which must leave con at the
        // case's end code.
        press(KEY_Q);
        c.show();

        EXPECT_EQ(radius, 301) << "the disc's last radius";
        // The message is built only on failure, when wrong_steps holds at least one radius.
        EXPECT_TRUE(wrong_steps.empty()) << "first wrong radius " << wrong_steps.front();
        EXPECT_TRUE(full) << "the full disc, radius 300, before the score page";
        // Only the case's own headline may appear; the other headline's area, text length by 8
        // pixels, must stay all red, the page's background.
        for (const auto& h : headlines) {
            if (c.headline && std::string(c.headline) == h.text) {
                EXPECT_TRUE(shows_text(h.text, h.x, h.y, blue, red)) << h.text;
            } else {
                EXPECT_EQ(count_colour(h.x, h.y, text_length(font, h.text), 8, 255, 0, 0),
                          text_length(font, h.text) * 8)
                    << "no " << h.text;
            }
        }
        EXPECT_TRUE(shows_text("Your score was:", 280, 240, blue, red));
        EXPECT_TRUE(shows_text("Press Q to quit or A to play again", 280, 260, blue, red));
        EXPECT_EQ(con, c.con) << "Q keeps the end code: the program ends";
    }
}

TEST_F(Screens, ScoreShowsItsOwnValueWhereverItIsShown) {
    const struct {
        bool end_page;
        int score;
    } cases[] = {
        {false, 0}, {false, 7}, {false, 50001}, {false, 123456789},
        {true, 0},  {true, 4096}, {true, 123456789},
    };
    for (const auto& c : cases) {
        const char* where = c.end_page ? "end page" : "field";
        SCOPED_TRACE(std::string(where) + " " + std::to_string(c.score));
        SetUp();
        // Every other number of the game set apart from the score.
        p1 = player{111, 112, c.score, 1};
        b1 = bot{123, 124};
        bl = ball{444, 222, 3};
        plus1 = powerup{350, 77, 0, 0, 0, 333, 5555};
        con = 1;
        r = 90, g = 40, b = 160;
        // An unusual field colour makes the 8 by 8 block after the digits show that nothing
        // follows the score on the play field.
        const int field = makecol(r, g, b);
        clear_to_color(buffer, field);
        const std::string text = std::to_string(c.score);
        const int w = text_length(font, text.c_str());
        if (c.end_page) {
            press(KEY_Q);
            // With Q held, after_game draws its end page and returns; the score is read at (400,
            // 240), and the area after it must be the page's red.
            after_game();
            EXPECT_TRUE(shows_text(text.c_str(), 400, 240, yellow(), makecol(0, 0, 0)));
            EXPECT_EQ(count_colour(400 + w, 240, 8, 8, 255, 0, 0), 8 * 8) << "nothing after it";
        } else {
            draw_screen();
            EXPECT_TRUE(shows_text(text.c_str(), 80, 470, yellow(), makecol(0, 0, 0)));
            EXPECT_EQ(count_colour(80 + w, 470, 8, 8, r, g, b), 8 * 8) << "nothing after it";
            EXPECT_TRUE(shows_text("Score:", 20, 470, yellow(), field));
        }
    }
}

}  // namespace
