// Tobbin's scenes: the program's own main runs headless with the built
// collection's pictures and sounds, in a folder of its own (its settings and
// saved game are never the collection's), driven by a script of keys and
// mouse by tick; whole screens and the whole sound log are compared with the
// references in tests/scenes/.
//
// A tick is one of the program's waits (each rest()): a menu pass (50 ms) or
// redraw (500 ms), a world's start screen (2000 ms), the waits inside a frame
// (20 + 20 ms for a walking hero, 70 ms at a jump start, 35 ms between the
// bots' two pictures, 40 or 80 ms at the frame's end), the polls of the
// pages (5 or 10 ms) and each credits step (15 ms). A look at tick t sees the
// screen as the player sees it during that wait; inputs given at tick t are
// read when that wait is over.
//
// For writing scripts: BC_SCENE_TRACE=1 prints every tick with the game's
// state, and BC_SCENE_SHOTS=<folder> also saves every tick's screen there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scene.h"
#include "tobbin_save.h"
#include "tobbinlib.h"
#include "world1.h"
#include "world2.h"
#include "world3.h"
#include "world4.h"

int tobbin_main();  // main.cpp's main, renamed for this binary

namespace {

namespace fs = std::filesystem;
using namespace tobbin;
using tobbin_test::scrambled_save;

// ---- scripts ----

struct Input {
    long tick;
    enum Kind { KEY, MOUSE } kind;
    int a, b, c;  // KEY: key, down; MOUSE: x, y, buttons
};

using Script = std::vector<Input>;

Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Key held from tick `from` until tick `to` (released then).
Script hold(int k, long from, long to) { return {{from, Input::KEY, k, 1, 0}, {to, Input::KEY, k, 0, 0}}; }
// Key down for one wait.
Script tap(int k, long t) { return hold(k, t, t + 1); }
// Left button down at (x, y) for one wait, then up.
Script click(long t, int x, int y) { return {{t, Input::MOUSE, x, y, 1}, {t + 1, Input::MOUSE, x, y, 0}}; }
Script move_mouse(long t, int x, int y) { return {{t, Input::MOUSE, x, y, 0}}; }

// Menu boxes, clicked inside.
const int CONTINUE[2] = {360, 70}, NEW_GAME[2] = {360, 180}, INSTRUCTIONS[2] = {360, 260},
          CREDITS[2] = {360, 340}, SOUND[2] = {360, 420}, QUIT[2] = {70, 40}, BACK[2] = {460, 430};
Script click(long t, const int (&at)[2]) { return click(t, at[0], at[1]); }

// A look at the screen; `as`/`as_tick` compare it with another scene's
// reference (the same screen reached another way).
struct Look {
    long tick;
    std::string as = "";
    long as_tick = 0;
};

struct Scene {
    std::string name;
    Script script;
    std::vector<Look> looks;
    long end;               // the tick at which the scene has seen enough; 0: the program ends by itself
    bool sound_on = true;   // the settings file the player left
    std::string save = "";  // the save file's text; empty: none
};

std::string slurp(const fs::path& f) {
    std::ifstream in(f);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first `n` lines of a file on one line, for the log.
std::string head(const fs::path& f, int n) {
    if (!fs::exists(f)) return "(none)";
    std::istringstream in(slurp(f));
    std::string line, out;
    for (int i = 0; i < n && std::getline(in, line); ++i) out += (i ? " | " : "") + line;
    return out;
}

// ---- running a scene ----

// A folder that looks like the game's own: its pictures and sounds, and a
// Settings folder of its own.
struct GameFolder {
    fs::path dir;
    explicit GameFolder(const Scene& s) {
        char tmpl[] = "/tmp/tobbin_scene_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        const fs::path game = fs::path(BC_SCENE_COLLECTION) / "Resources/Games/Tobbin";
        fs::create_directory_symlink(game / "Graphics", dir / "Graphics");
        fs::create_directory_symlink(game / "Sound_FX", dir / "Sound_FX");
        fs::create_directory(dir / "Settings");
        if (s.sound_on)
            fs::copy_file(game / "Settings/Tobbin.cfg", dir / "Settings/Tobbin.cfg");
        else
            std::ofstream(dir / "Settings/Tobbin.cfg") << "3958\n";  // the sound-off code
        if (!s.save.empty()) std::ofstream(dir / "Settings/savegame.svg") << s.save;
    }
    ~GameFolder() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

void run_scene(const Scene& s) {
    GameFolder folder(s);
    ASSERT_FALSE(folder.dir.empty()) << "no temporary folder";
    bc_scene::fresh_process([&] {
        ASSERT_EQ(chdir(folder.dir.c_str()), 0);
        // The game writes its two files and nothing else.
        bc_scene::watch_folder({"Settings/Tobbin.cfg", "Settings/savegame.svg"});
        const bool trace = std::getenv("BC_SCENE_TRACE") != nullptr;
        long tick = 0;
        bool reached = false;
        bc_scene::log_clear();
        bc_scene::on_rest = [&](unsigned ms) {
            ++tick;
            bc_scene::log_tick(tick);
            if (trace)
                std::fprintf(stderr,
                             "%s %ld: %ums world %d menu %d hero %d,%d dir %d jump %d draw %d score %d shot %d "
                             "@%d,%d botc %d w %d/%d/%d/%d\n",
                             s.name.c_str(), tick, ms, world, menu, p.x, p.y, p.dir, p.jump, p.draw, p.score,
                             bul.shot, bul.x, bul.y, botc, w1c, w2c, w3c, w4c);
            if (trace)
                for (bot* b : bots)
                    std::fprintf(stderr, "    bot %d,%d dir %d dead %d attack %d\n", b->x, b->y, b->dir, b->dead,
                                 b->attack);
            if (const char* shots = std::getenv("BC_SCENE_SHOTS"))
                bc_scene::write_png(std::string(shots) + "/" + s.name + "-" + std::to_string(tick) + ".png", screen);
            for (const Look& l : s.looks) {
                if (l.tick != tick) continue;
                if (l.as.empty())
                    bc_scene::check_screen(s.name, tick);
                else if (!bc_scene::updating())  // another scene's reference, written by that scene
                    bc_scene::check_screen(l.as, l.as_tick);
            }
            for (const Input& in : s.script) {
                if (in.tick != tick) continue;
                if (in.kind == Input::KEY)
                    key[in.a] = char(in.b);
                else
                    bc_scene::set_mouse(in.a, in.b, in.c);
            }
            if (tick == s.end) {
                reached = true;
                throw bc_scene::Stop{};
            }
            if (tick > 100000) {
                ADD_FAILURE() << "scene " << s.name << " never ended";
                throw bc_scene::Stop{};
            }
        };
        int rc = -1;
        try {
            rc = tobbin_main();
        } catch (const bc_scene::Stop&) {
        }
        if (s.end == 0) {
            EXPECT_EQ(rc, 0) << "the program ended with " << rc;
            reached = rc == 0;
        }
        EXPECT_TRUE(reached) << "scene " << s.name << " ended at tick " << tick << " before its last tick " << s.end;
        for (const Look& l : s.looks)
            EXPECT_LE(l.tick, tick) << "scene " << s.name << " never reached its look at tick " << l.tick;
        // What the program left in its two files.
        bc_scene::log_note("file Settings/Tobbin.cfg: " + head("Settings/Tobbin.cfg", 1));
        bc_scene::log_note("file Settings/savegame.svg: " + head("Settings/savegame.svg", 5));
        bc_scene::check_log(s.name);
    });
}

// ---- the table ----

// A saved game continued: its first frame; with `paused`, Enter in the
// second frame shows the pause screen.
Scene view(const std::string& name, const tobbin_test::Saved& s, bool paused = false) {
    if (paused) return {name, click(3, CONTINUE) + hold(KEY_ENTER, 7, 9), {{7}, {9}}, 9, true, scrambled_save(s)};
    return {name, click(3, CONTINUE), {{7}}, 7, true, scrambled_save(s)};
}

std::vector<Scene> scenes() {
    return {
        // The menu, each box, the sound switch both ways, and its pages.
        {"menu_quit", click(3, QUIT), {{1}}, 0},
        {"menu_sound", click(3, SOUND) + click(7, SOUND) + click(11, QUIT), {{4}, {8}}, 0},
        {"menu_sound_off", click(3, NEW_GAME) + hold(KEY_SPACE, 7, 9) + tap(KEY_M, 14),
         {{1}, {5, "w1_new", 5}, {6, "w1_new", 6}}, 16, false},
        // Mouse moves and clicks beside "Back" are ignored; "Back" clicked where
        // the sound switch lies too switches the sound off.
        {"instructions",
         click(3, INSTRUCTIONS) + move_mouse(6, BACK[0], BACK[1]) + click(8, 600, 440) + click(10, 399, 430) +
             click(12, 410, 430) + click(18, QUIT),
         {{4}, {13}}, 0},
        // Two runs of the credits scroll alike.
        {"credits", click(3, CREDITS) + click(1187, CREDITS) + click(2371, QUIT),
         {{284}, {484}, {983}, {1184}, {1185}, {1468, "credits", 284}, {2167, "credits", 983}, {2369, "credits", 1185}}, 0},

        // A new game: the hero at the map's left edge, standing, walking and
        // jumping each way, a fireball thrown, flying and bursting on a brick.
        {"w1_new",
         click(3, NEW_GAME) + hold(KEY_RIGHT, 9, 14) + hold(KEY_SPACE, 21, 22) + hold(KEY_LEFT, 40, 42) +
             hold(KEY_LEFT, 50, 54) + hold(KEY_SPACE, 60, 61) + tap(KEY_M, 91),
         {{5}, {6}, {7}, {10}, {12}, {13}, {22}, {23}, {41}, {43}, {51}, {53}, {61}, {93}, {94}, {96}}, 97},

        // Each world won from a saved game beside its finish, into the next
        // world's start screen and play; each pause and retry choice; a new
        // game after each end starts as the first one did.
        {"w1_win",
         click(3, CONTINUE) + hold(KEY_RIGHT, 9, 29) + hold(KEY_SPACE, 9, 29) + hold(KEY_RIGHT, 41, 50) +
             hold(KEY_ENTER, 61, 63) + tap(KEY_3, 64) + click(67, NEW_GAME),
         {{5, "w1_new", 5}, {7}, {10}, {30}, {31}, {33}, {49}, {63}, {66, "menu_quit", 1}, {69, "w1_new", 5},
          {70, "w1_new", 6}, {71, "w1_new", 7}},
         71, true, scrambled_save({1, 66, 15, 2, 4321})},
        {"w2_win", click(3, CONTINUE) + hold(KEY_RIGHT, 9, 16) + hold(KEY_RIGHT, 30, 60) + tap(KEY_1, 75),
         {{7}, {17}, {18}, {20}, {58}, {72}, {74}, {76, "w2_win", 18}, {78}}, 78, true,
         scrambled_save({2, 114, 23, 2, 4321})},
        {"w3_win",
         click(3, CONTINUE) + hold(KEY_LEFT, 9, 12) + hold(KEY_RIGHT, 30, 60) + tap(KEY_2, 61) + click(64, NEW_GAME),
         {{7}, {10}, {13}, {14}, {16}, {38}, {58}, {60}, {62, "menu_quit", 1}, {66, "w1_new", 5}, {67, "w1_new", 6},
          {68, "w1_new", 7}},
         68, true,
         scrambled_save({3, 155, 26, 1, 4321})},
        {"w4_win", click(3, CONTINUE) + hold(KEY_LEFT, 9, 12) + hold(KEY_ESC, 1196, 1198) + click(1199, NEW_GAME),
         {{7}, {13}, {993}, {1194}, {1195}, {1197, "menu_quit", 1}, {1201, "w1_new", 5}, {1202, "w1_new", 6},
          {1203, "w1_new", 7}},
         1203, true, scrambled_save({4, 27, 25, 1, 4321})},

        // Bots of both kinds facing both ways, killed by the fireball and by
        // standing on them; deaths on a bot and on a spike.
        {"w2_fireball",
         click(3, CONTINUE) + tap(KEY_M, 21) + hold(KEY_ENTER, 30, 32) + tap(KEY_1, 32) + hold(KEY_ENTER, 35, 37) +
             tap(KEY_2, 37) + click(41, NEW_GAME),
         {{23}, {28}, {30}, {32}, {37, "w2_fireball", 32}, {39, "menu_quit", 1}, {43, "w1_new", 5},
          {44, "w1_new", 6}, {45, "w1_new", 7}},
         45, true,
         scrambled_save({2, 39, 20, 2, 1000})},
        {"w2_bots",
         click(3, CONTINUE) + hold(KEY_RIGHT, 9, 56) + hold(KEY_SPACE, 9, 56) + tap(KEY_M, 56) + tap(KEY_3, 75) +
             click(78, NEW_GAME),
         {{39}, {43}, {47}, {51}, {52}, {59}, {72}, {75}, {76, "menu_quit", 1}, {80, "w1_new", 5}, {81, "w1_new", 6},
          {82, "w1_new", 7}},
         82, true, scrambled_save({2, 27, 26, 2, 0})},
        {"w1_spike", click(3, CONTINUE) + tap(KEY_1, 16), {{13}, {15}, {17, "w1_new", 5}, {18}, {19}}, 19, true,
         scrambled_save({1, 7, 16, 2, 1000})},
        // Deaths on the spikes of worlds 3 and 4, the second with the sound
        // off: no dying sounds and no wait before the retry screen.
        {"w3_spike", click(3, CONTINUE), {{7}, {9}}, 9, true, scrambled_save({3, 15, 31, 2, 2500})},
        {"w4_spike_mute", click(3, CONTINUE), {{7}, {8}}, 8, false,
         scrambled_save({4, 15, 22, 2, 2500})},

        // A jump started in column 7 and in column 8, where the jump picture
        // moves from x 280 to x 320.
        {"w1_jump_edge", click(3, CONTINUE) + hold(KEY_SPACE, 5, 6) + hold(KEY_RIGHT, 12, 13) + hold(KEY_RIGHT, 22, 23) +
             hold(KEY_SPACE, 28, 29),
         {{6}, {29}}, 29, true, scrambled_save({1, 7, 12, 1, 0})},

        // Each world's sky with its clouds and its ground with its grass,
        // the hero facing left in one and right in the other; the pause
        // screens of worlds 3 and 4 (1 and 2 are paused above).
        view("w1_sky", {1, 52, 8, 1, 2500}),
        view("w2_sky", {2, 74, 9, 1, 2500}),
        view("w2_ground", {2, 20, 27, 2, 2500}),
        view("w3_sky", {3, 92, 8, 1, 2500}, true),
        view("w3_ground", {3, 100, 28, 2, 2500}),
        view("w4_sky", {4, 58, 8, 1, 2500}, true),
        view("w4_ground", {4, 42, 31, 2, 2500}),
        // A game with points left from the pause, then a new game paused at
        // once: its score is back to 0.
        {"new_score", click(3, CONTINUE) + hold(KEY_ENTER, 5, 7) + tap(KEY_3, 8) + click(12, NEW_GAME) +
                          hold(KEY_ENTER, 14, 16),
         {{8}, {10, "menu_quit", 1}, {14, "w1_new", 5}, {16}}, 17, true, scrambled_save({1, 7, 16, 2, 4321})},

        // The corrupt-save screen for each failed test, and for the notice an
        // earlier one left.
        {"cgs_none", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0},
        {"cgs_notice", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5, "cgs_none", 5}}, 0, true,
         "The gamesave was corrupt!\nYour data has been deleted!"},
        {"cgs_world", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0, true, scrambled_save({5, 10, 10, 2, 0})},
        {"cgs_cell", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0, true, scrambled_save({2, 500, 10, 2, 0})},
        {"cgs_dir", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0, true, scrambled_save({2, 10, 10, 3, 0})},
        {"cgs_score", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0, true, scrambled_save({2, 10, 10, 2, -5})},
        {"cgs_zero", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0, true, scrambled_save({0, 10, 10, 0, 0})},
        // Two failed tests at once: the later code is written over the earlier.
        {"cgs_world_cell", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0, true, scrambled_save({5, 500, 10, 2, 0})},
        {"cgs_cell_dir", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0, true, scrambled_save({2, 500, 10, 3, 0})},
        {"cgs_dir_score", click(3, CONTINUE) + tap(KEY_ESC, 6), {{5}}, 0, true, scrambled_save({2, 10, 10, 3, -5})},
    };
}

// ---- start-up, said outright ----

const char* const PICTURES[] = {"title", "tobbin1", "tobbin2", "tobbinj", "go1", "go2",  "tt1",   "tt2",
                                "fz",    "sky",     "brick",   "spike",   "grass", "cloud", "fball", "fball2"};
BITMAP** const PICTURE_GLOBALS[] = {&title, &tob1, &tob2, &jump,  &gm1,   &gm2,    &tt1,   &tt2,
                                    &finzon, &sky, &brick, &spike, &grass, &cloud, &fballi, &fbex};

// The program's own main up to a world's start screen, from New Game with
// the sound on and off: each sound file loaded in its order, the menu tune
// and then the game tune looping (only with the sound on), and each picture
// and sound global holding its own file.
TEST(TobbinStartUp, LoadsEachFileIntoItsGlobalAndLoopsTheTunes) {
    const std::vector<std::string> loads = {
        "allegro_init", "install_timer", "install_keyboard", "install_mouse",
        "install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL", "set_color_depth 32",
        "set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0", "show_mouse screen",
        "load Sound_FX/ouch.wav", "load Sound_FX/gback.wav", "load Sound_FX/bkill.wav", "load Sound_FX/die.wav",
        "load Sound_FX/die2.wav", "load Sound_FX/mback.wav", "load Sound_FX/wback.wav", "load Sound_FX/wl.wav",
        "load Sound_FX/jump.wav", "load Sound_FX/fball.wav", "load Sound_FX/fbhw.wav"};
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        Scene s{"startup", click(3, NEW_GAME), {}, 5, on};
        GameFolder folder(s);
        ASSERT_FALSE(folder.dir.empty());
        bc_scene::fresh_process([&] {
            ASSERT_EQ(chdir(folder.dir.c_str()), 0);
            long tick = 0;
            bc_scene::log_clear();
            bc_scene::on_rest = [&](unsigned) {
                bc_scene::log_tick(++tick);
                if (tick == 3) bc_scene::set_mouse(NEW_GAME[0], NEW_GAME[1], 1);
                if (tick == 4) bc_scene::set_mouse(NEW_GAME[0], NEW_GAME[1], 0);
                if (tick == 5) throw bc_scene::Stop{};
            };
            try {
                tobbin_main();
            } catch (const bc_scene::Stop&) {
            }
            ASSERT_EQ(tick, 5) << "the program ended early";
            EXPECT_EQ(world, 1);
            std::vector<std::string> heard;
            for (const std::string& l : bc_scene::log()) heard.push_back(l.substr(l.find(' ') + 1));
            std::vector<std::string> want = loads;
            if (on) want.push_back("play Sound_FX/mback.wav vol=255 pan=128 freq=1000 loop=1");
            want.push_back("stop Sound_FX/mback.wav");
            want.push_back("show_mouse NULL (hidden)");  // no pointer over the world
            if (on) want.push_back("play Sound_FX/gback.wav vol=255 pan=128 freq=1000 loop=1");
            EXPECT_EQ(heard, want);
            // The screen the program opened, and every picture from its own file.
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(SCREEN_W, 640);
            EXPECT_EQ(SCREEN_H, 480);
            EXPECT_EQ(bitmap_color_depth(screen), 32);
            for (size_t i = 0; i < std::size(PICTURES); ++i) {
                SCOPED_TRACE(PICTURES[i]);
                for (size_t k = 0; k < std::size(PICTURES); ++k) {
                    BITMAP* file = load_bitmap(("Graphics/" + std::string(PICTURES[k]) + ".bmp").c_str(), nullptr);
                    ASSERT_NE(file, nullptr);
                    // Its own file, and no other file's picture.
                    EXPECT_EQ(bc_scene::same_pixels(*PICTURE_GLOBALS[i], file), i == k) << "against " << PICTURES[k];
                    destroy_bitmap(file);
                }
            }
            // Each sound global is its own file's sample.
            const std::pair<SAMPLE**, const char*> sounds[] = {
                {&ouch, "ouch"}, {&gmus, "gback"}, {&bkill, "bkill"}, {&die1, "die"},   {&die2, "die2"},
                {&mmus, "mback"}, {&gwin, "wback"}, {&levwin, "wl"}, {&j, "jump"},      {&fballs, "fball"},
                {&fbhw, "fbhw"}};
            for (const auto& [global, file] : sounds) {
                ASSERT_NE(*global, nullptr) << file;
                bc_scene::log_clear();
                play_sample(*global, 255, 128, 1000, 0);
                ASSERT_EQ(bc_scene::log().size(), 1u) << file;
                EXPECT_NE(bc_scene::log()[0].find("play Sound_FX/" + std::string(file) + ".wav "), std::string::npos)
                    << bc_scene::log()[0];
            }
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->w, 640);
            EXPECT_EQ(buffer->h, 480);
            ASSERT_NE(credscrn, nullptr);
            EXPECT_EQ(credscrn->w, 640);
            EXPECT_EQ(credscrn->h, 700);
        });
    }
}

// Each device that cannot be opened: its code in the message box, and the
// program ends there, with 1, since it did not run: no device call after
// it, no menu, no sound, nothing written in its folder.
TEST(TobbinStartUp, EachDeviceThatCannotBeOpenedEndsTheProgramWithItsCode) {
    const std::vector<std::string> opening = {"allegro_init", "install_timer", "install_keyboard", "install_mouse",
                                              "install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL",
                                              "set_color_depth 32", "set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0"};
    const struct {
        const char* device;
        size_t call;  // its place in the opening
        const char* message;
    } cases[] = {
        {"install_keyboard", 2, "ERROR: 09374"},
        {"install_sound", 4, "ERROR: 05843"},
        {"set_gfx_mode", 6, "ERROR: 00435"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Scene s{"startup_failure", {}, {}, 0};
        GameFolder folder(s);
        ASSERT_FALSE(folder.dir.empty());
        bc_scene::fresh_process([&] {
            ASSERT_EQ(chdir(folder.dir.c_str()), 0);
            bc_scene::watch_folder({});
            bc_scene::failing_device = c.device;
            long waits = 0;
            bc_scene::on_rest = [&](unsigned) {
                if (++waits == 1) ADD_FAILURE() << "the program went on after the failure";
                throw bc_scene::Stop{};
            };
            bc_scene::log_clear();
            int rc = -1;
            try {
                rc = tobbin_main();
            } catch (const bc_scene::Stop&) {
            }
            EXPECT_EQ(rc, 1);
            std::vector<std::string> want(opening.begin(), opening.begin() + c.call + 1);
            want.back() += " fails";
            want.push_back(std::string("allegro_message ") + c.message);
            std::vector<std::string> heard;
            for (const std::string& l : bc_scene::log()) heard.push_back(l.substr(l.find(' ') + 1));
            EXPECT_EQ(heard, want);
            EXPECT_EQ(screen, nullptr) << "a screen was made";
        });
    }
}

// ---- each world whole ----

// Every cell of a world as its own painter draws it in the camera's window,
// stitched into one picture of the map: map cell (x, y) at (x * 10, y * 10).
// Column 0 and row 0 are left black: the camera draws column 1 and row 1
// over them. The finish's five unpainted cells show its picture, as they do
// while its corner is in the window.
TEST(TobbinWorlds, EachWorldWholeAsTheCameraPaintsIt) {
    struct W {
        const char* name;
        const world_def& d;
        void (*paint)();
    } const worlds[] = {{"world1_whole", world1_def(), draw_map_w1},
                        {"world2_whole", world2_def(), draw_map_w2},
                        {"world3_whole", world3_def(), draw_map_w3},
                        {"world4_whole", world4_def(), draw_map_w4}};
    Scene s{"whole", {}, {}, 1};
    GameFolder folder(s);
    ASSERT_FALSE(folder.dir.empty());
    bc_scene::fresh_process([&] {
        ASSERT_EQ(chdir(folder.dir.c_str()), 0);
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
        // The painter's tiles from the game's own files, and its buffer.
        for (auto [pic, file] : {std::pair{&sky, "sky"}, {&brick, "brick"}, {&cloud, "cloud"}, {&spike, "spike"},
                                 {&grass, "grass"}, {&finzon, "fz"}}) {
            *pic = load_bitmap(("Graphics/" + std::string(file) + ".bmp").c_str(), nullptr);
            ASSERT_NE(*pic, nullptr) << file;
        }
        buffer = create_bitmap(640, 480);
        for (const W& w : worlds) {
            SCOPED_TRACE(w.name);
            const world_def& d = w.d;
            // Kept at a quarter of its size: ten pixels a cell still tell every tile apart.
            const int Q = TILE / 4;
            BITMAP* whole = create_bitmap(d.w * Q, d.h * Q);
            clear_to_color(whole, makecol(0, 0, 0));
            // A window of 16 x 12 cells (the 17th column and 13th row fall off the
            // screen) from (left, top), its view cell (vc, vr) being map cell
            // (left + vc, top + vr) while left and top are 1 or more.
            auto window = [&](int left, int top, int from_x, int from_y, int cols, int rows) {
                p.x = left + 8;
                p.y = top + 6;
                w.paint();
                stretch_blit(buffer, whole, (from_x - left) * TILE, (from_y - top) * TILE, cols * TILE, rows * TILE,
                             from_x * Q, from_y * Q, cols * Q, rows * Q);
            };
            clear_to_color(buffer, makecol(0, 0, 0));
            for (int top = 1; top < d.h; top += 12)
                for (int left = 1; left < d.w; left += 16)
                    window(left, top, left, top, std::min(16, d.w - left), std::min(12, d.h - top));
            // The finish block from a window that holds its corner.
            for (int i = 0; i < d.w * d.h; ++i)
                if (d.map[i] == 5) window(i % d.w - 4, i / d.w - 4, i % d.w, i / d.w, 3, 2);
            bc_scene::check_screen(w.name, 0, whole);
            destroy_bitmap(whole);
        }
    });
}

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class TobbinScene : public ::testing::TestWithParam<Scene> {};

TEST_P(TobbinScene, LooksAndSoundsAsBefore) { run_scene(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Tobbin, TobbinScene, ::testing::ValuesIn(scenes()),
                         [](const ::testing::TestParamInfo<Scene>& i) { return i.param.name; });

}  // namespace
