// Scene tests: a game runs headless from its own start-up with its real
// pictures and sounds, and what it shows and plays is compared whole with
// references kept beside the game's tests.
//
// Linked through bc_scene_test() (cmake/Brightcourt.cmake). Every sound call
// of the binary (load_sample, play_sample, stop_sample, adjust_sample,
// destroy_sample) is taken by the harness: it is logged, with the file the
// sample was loaded from, and never reaches a device. With DEVICES, the
// program's own device opening runs unchanged too (see "Devices" below).
//
// BC_UPDATE_SCENES=1 in the environment writes the references anew instead
// of comparing (scripts/update-scenes does that for every game).
#pragma once
#include <allegro.h>

#include <functional>
#include <string>
#include <vector>

namespace bc_scene {

// True when the references are being written anew.
bool updating();

// Changes into the built collection's folder of `game` ("Tobbin", "Rallix
// War"), where the program finds its pictures and sounds. Fails the test
// when that folder is missing.
void enter_game_folder(const std::string& game);

// Watches the current folder for the rest of the scene: when the scene ends,
// a file added, changed or removed there fails it, but for the `writable`
// ones (paths relative to the folder, e.g. "Settings/savegame.svg").
// enter_game_folder watches the game's folder with no file writable.
void watch_folder(const std::vector<std::string>& writable);

// Runs `body` in a child process, so that each scene starts from the
// program's own initial globals; the calling test fails when the child
// fails a check, crashes, exits, or changes a watched folder.
void fresh_process(const std::function<void()>& body);

// Runs `body` as fresh_process does, but quietly, for property tests that
// report a failure themselves once it is shrunk: what the child printed on
// stderr and the failures are gathered, and the calling test does not fail.
struct Quiet {
    bool failed = false;
    std::string said;      // the child's stderr (its failures' reports among it)
    std::string failures;  // the failures' messages, one a line
};
Quiet quiet_process(const std::function<void()>& body);

// --- Pictures ---
// Compares the whole of `bmp` (the screen by default) with the reference
// "<scene>-<tick>.png". On a mismatch the test fails naming the scene, the
// tick and the number of differing pixels, and the picture got and a
// difference picture (reference greyed, differing pixels red) are written
// to the build folder. Scene names use letters, digits, '_', '.' and '-'.
void check_screen(const std::string& scene, long tick, BITMAP* bmp = nullptr);

// PNG files through libpng, 8-bit RGB.
bool write_png(const std::string& path, BITMAP* bmp);
bool read_png(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb);

// True when both pictures exist and are alike pixel for pixel (start-up
// tests: a global holds the picture of its own file).
bool same_pixels(BITMAP* a, BITMAP* b);
// True when both samples exist and hold the same sound data.
bool same_sound(const SAMPLE* a, const SAMPLE* b);

// --- Sounds ---
// Every line is stamped "@<tick>" with the tick last given to log_tick.
void log_clear();
void log_tick(long tick);
void log_note(const std::string& line);  // a line of the test's own
const std::vector<std::string>& log();
// Compares the whole log with the reference "<scene>.sound.txt".
void check_log(const std::string& scene);

// --- Devices (bc_scene_test ... DEVICES) ---
// The program's device calls are logged with their arguments: allegro_init,
// allegro_exit, each install_* and remove_*, set_color_depth, set_gfx_mode,
// show_mouse (the pointer shown on the screen, another bitmap, or hidden),
// scare_mouse and unscare_mouse, clear_keybuf, poll_keyboard, poll_mouse,
// and timers installed and removed with their periods.
// allegro_init and install_allegro install Allegro headless (once);
// set_gfx_mode points `screen` at a black 640 x 480 memory bitmap and
// succeeds; install_keyboard, install_mouse (3 buttons), install_timer and
// install_sound succeed without a device; allegro_exit does nothing (the
// harness ends Allegro at exit); show_mouse does nothing; time() returns
// kFixedTime, so srand(time(0)) always seeds alike. rest, readkey and
// keypressed go to the hooks below; install_int and install_int_ex only
// record their callbacks, which fire_timers runs. allegro_message shows no
// box: its text goes into the log ("allegro_message <text>").
constexpr long kFixedTime = 1000000;
// A device the scene cannot open: "install_keyboard", "install_sound" or
// "set_gfx_mode" then fails (logged with " fails"; `screen` stays as it
// was). Empty, the default: every device opens.
extern std::string failing_device;
struct Stop {};  // thrown by a hook to end the program's run at a chosen point
extern std::function<void(unsigned ms)> on_rest;  // default: returns at once
extern std::function<int()> on_readkey;           // default: fails the test and throws Stop
extern std::function<int()> on_keypressed;        // default: returns 0
// Runs each recorded timer callback once for every full period in `ms`.
void fire_timers(long ms);
// Mouse state as the program reads it.
void set_mouse(int x, int y, int buttons);

}  // namespace bc_scene
