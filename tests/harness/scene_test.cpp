// The scene harness itself: a one-pixel change fails a scene, the sound log
// names each sample's file and arguments, and the devices answer as the
// games' start-ups expect.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <sys/stat.h>

#include "allegro_headless.h"
#include "scene.h"

namespace {

// Fills the screen with a dark background, a yellow rectangle and white text; the bottom-right
// corner pixel (639, 479) lies outside both, so it keeps the background colour (10, 20, 30).
void draw_pattern() {
    clear_to_color(screen, makecol(10, 20, 30));
    rectfill(screen, 100, 100, 300, 200, makecol(250, 200, 0));
    textout_ex(screen, font, "Scene", 320, 240, makecol(255, 255, 255), -1);
}

// True when stat finds anything at `path`, file or folder alike.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Counts the calls of count_tick made by fire_timers; a fresh_process child starts it from 0.
int g_ticks = 0;
void count_tick() { ++g_ticks; }

}  // namespace

// The first check compares the pattern with pattern-0.png, or writes that reference when updating.
TEST(Scene, OnePixelOffFailsAndLeavesThePictures) {
    screen = bc_test::headless_screen();
    draw_pattern();
    bc_scene::check_screen("pattern", 0);
    // When updating, check_screen writes instead of comparing, so the failures expected below
    // could not happen.
    if (bc_scene::updating()) GTEST_SKIP() << "writing references";
    // Raises the blue of one background pixel by one, the smallest change, which must still count
    // as one differing pixel.
    putpixel(screen, 639, 479, makecol(10, 20, 31));
    EXPECT_NONFATAL_FAILURE(bc_scene::check_screen("pattern", 0), "1 pixels differ");
    EXPECT_TRUE(exists(std::string(BC_SCENE_OUT) + "/pattern-0.got.png"));
    EXPECT_TRUE(exists(std::string(BC_SCENE_OUT) + "/pattern-0.diff.png"));
    // Tick 1 has no reference file, so the same picture fails for that reason alone.
    EXPECT_NONFATAL_FAILURE(bc_scene::check_screen("pattern", 1), "no reference");
}

// Each child ends one way: a failed check, a signal, or exit(); the message the parent reports
// names which.
TEST(Scene, AFailedOrCrashedChildFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(bc_scene::fresh_process([] { ADD_FAILURE() << "in the child"; }), "failed a check");
    EXPECT_NONFATAL_FAILURE(bc_scene::fresh_process([] { std::raise(SIGSEGV); }), "signal");
    EXPECT_NONFATAL_FAILURE(bc_scene::fresh_process([] { std::exit(0); }), "exit() inside the scene");
    // Stop ends a run at a chosen point and is not a failure, so this call stands unwrapped.
    bc_scene::fresh_process([] { throw bc_scene::Stop{}; });
}

// A property test's run: the child's report comes back, the calling test
// does not fail.
TEST(Scene, AQuietChildTellsItsFailuresWithoutFailingTheTest) {
    // `said` holds exactly what the child wrote to stderr, nothing added when it passes.
    const bc_scene::Quiet ok = bc_scene::quiet_process([] { std::fprintf(stderr, "reached: level 2\n"); });
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(ok.said, "reached: level 2\n");
    const bc_scene::Quiet broken = bc_scene::quiet_process([] { ADD_FAILURE() << "the piece in a wall"; });
    EXPECT_TRUE(broken.failed);
    EXPECT_NE(broken.said.find("the piece in a wall"), std::string::npos) << broken.said;
    // The child's own message is in `said`, while `failures` holds the harness's summary line.
    EXPECT_NE(broken.failures.find("failed a check"), std::string::npos) << broken.failures;
    const bc_scene::Quiet died = bc_scene::quiet_process([] { std::raise(SIGSEGV); });
    EXPECT_TRUE(died.failed);
    EXPECT_NE(died.failures.find("signal"), std::string::npos) << died.failures;
}

// A start-up as the games write it, run through the harness's devices.
TEST(Scene, StartUpSoundsAndClock) {
    // The whole start-up runs in a child, so allegro_init really installs Allegro here and the
    // hooks set below die with it.
    bc_scene::fresh_process([] {
        bc_scene::enter_game_folder("Rizuriz");
        bc_scene::log_clear();
        // The log is cleared after enter_game_folder, so the list below holds only the device
        // calls.
        ASSERT_EQ(allegro_init(), 0);
        EXPECT_EQ(install_keyboard(), 0);
        EXPECT_EQ(install_timer(), 0);
        EXPECT_EQ(install_mouse(), 3);
        EXPECT_EQ(install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr), 0);
        set_color_depth(16);
        // A wrong depth or size is reported as a failure, yet set_gfx_mode still logs the call and
        // succeeds.
        EXPECT_NONFATAL_FAILURE(set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0), "colour depth 16");
        set_color_depth(32);
        EXPECT_NONFATAL_FAILURE(set_gfx_mode(GFX_AUTODETECT, 800, 600, 0, 0), "800x600");
        ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0), 0);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(get_color_depth(), 32);
        // Every line is stamped @0 because log_tick has not yet been called in this child.
        const std::vector<std::string> devices = {
            "@0 allegro_init",
            "@0 install_keyboard",
            "@0 install_timer",
            "@0 install_mouse",
            "@0 install_sound DIGI_AUTODETECT MIDI_NONE NULL",
            "@0 set_color_depth 16",
            "@0 set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0",
            "@0 set_color_depth 32",
            "@0 set_gfx_mode GFX_AUTODETECT 800x600 virtual 0x0",
            "@0 set_gfx_mode GFX_AUTODETECT_WINDOWED 640x480 virtual 0x0",
        };
        EXPECT_EQ(bc_scene::log(), devices);
        EXPECT_EQ(SCREEN_W, 640);
        EXPECT_EQ(std::time(nullptr), bc_scene::kFixedTime);

        bc_scene::log_clear();
        SAMPLE* s = load_sample("bgnd.wav");
        ASSERT_NE(s, nullptr);
        // A missing file is logged with " (missing)" and returns NULL; nothing is remembered for
        // it.
        EXPECT_EQ(load_sample("none.wav"), nullptr);
        // Lines logged from here are stamped @7; the two load lines above stay @0.
        bc_scene::log_tick(7);
        play_sample(s, 255, 128, 1000, 1);
        adjust_sample(s, 100, 0, 2000, 0);
        stop_sample(s);
        // A NULL sample fails the check and leaves no line in the log, as `want` shows.
        EXPECT_NONFATAL_FAILURE(play_sample(nullptr, 1, 2, 3, 0), "no sample");
        destroy_sample(s);
        const std::vector<std::string> want = {
            "@0 load bgnd.wav",
            "@0 load none.wav (missing)",
            "@7 play bgnd.wav vol=255 pan=128 freq=1000 loop=1",
            "@7 adjust bgnd.wav vol=100 pan=0 freq=2000 loop=0",
            "@7 stop bgnd.wav",
            "@7 destroy bgnd.wav",
        };
        EXPECT_EQ(bc_scene::log(), want);

        // The hook adds up the time the program asks to rest, instead of sleeping.
        unsigned rested = 0;
        bc_scene::on_rest = [&](unsigned ms) { rested += ms; };
        rest(25);
        rest(5);
        EXPECT_EQ(rested, 30u);
        // Trace with a 29 ms period: 28 ms leaves 28 due, no call; 60 more makes 88, giving calls
        // at 29, 58 and 87, with 1 left over.
        install_int(count_tick, 29);
        bc_scene::fire_timers(28);
        EXPECT_EQ(g_ticks, 0);
        bc_scene::fire_timers(60);
        EXPECT_EQ(g_ticks, 3);
        // 1 + 20 = 21 ms due, below the period, so no call.
        bc_scene::fire_timers(20);
        // The 21 ms already due are kept, so only 10 more reach 31 and give the fourth call;
        // resetting the time due would give none.
        install_int(count_tick, 29);  // again: only the period is set
        bc_scene::fire_timers(10);
        EXPECT_EQ(g_ticks, 4);
        // Once removed, the callback runs no more, however long the timers are driven.
        remove_int(count_tick);
        bc_scene::fire_timers(100);
        EXPECT_EQ(g_ticks, 4);

        // The pointer's state and the timers are device calls too.
        bc_scene::log_clear();
        // Pointer calls are only logged, with a word telling whether the screen, another bitmap or
        // nothing was passed.
        show_mouse(screen);
        scare_mouse();
        unscare_mouse();
        show_mouse(nullptr);
        install_int(count_tick, 29);
        remove_int(count_tick);
        const std::vector<std::string> pointer = {
            "@0 show_mouse screen", "@0 scare_mouse",  "@0 unscare_mouse",
            "@0 show_mouse NULL (hidden)", "@0 install_int 29 ms", "@0 remove_int",
        };
        EXPECT_EQ(bc_scene::log(), pointer);
    });
}

// A device the scene makes fail fails alone, and the message box's text,
// formatted, goes into the log.
TEST(Scene, ADeviceMadeToFailAndTheMessageBox) {
    // Each device's name as failing_device takes it, and the log line its call below writes.
    const struct {
        const char* device;
        std::string logged;
    } devices[] = {
        {"install_keyboard", "@0 install_keyboard"},
        {"install_sound", "@0 install_sound DIGI_AUTODETECT MIDI_NONE NULL"},
        {"set_gfx_mode", "@0 set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0"},
    };
    for (size_t k = 0; k < std::size(devices); ++k) {
        SCOPED_TRACE(devices[k].device);
        // A child for each device, so failing_device and the headless install start anew every
        // time.
        bc_scene::fresh_process([&] {
            bc_scene::failing_device = devices[k].device;
            ASSERT_EQ(allegro_init(), 0);
            set_color_depth(32);
            // Kept to show that a failed set_gfx_mode leaves `screen` as it was.
            BITMAP* const before = screen;
            bc_scene::log_clear();
            const bool opened[] = {install_keyboard() == 0,
                                   install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0,
                                   set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) == 0};
            std::vector<std::string> want;
            for (size_t i = 0; i < std::size(devices); ++i) {
                // Only the device named in failing_device fails; the other two open, and its log
                // line alone ends in " fails".
                EXPECT_EQ(opened[i], i != k) << devices[i].device;
                want.push_back(devices[i].logged + (i == k ? " fails" : ""));
            }
            if (k == 2) {
                EXPECT_EQ(screen, before) << "a screen made by a failed set_gfx_mode";
            }
            // The format and its arguments are expanded as printf would, so 435 in %05d is logged
            // as 00435.
            allegro_message("ERROR: %05d", 435);
            want.push_back("@0 allegro_message ERROR: 00435");
            EXPECT_EQ(bc_scene::log(), want);
        });
    }
}

// A scene fails when the program adds, changes or removes a file in its
// folder, but for the files it is allowed to write.
TEST(Scene, AFileWrittenIntoTheGameFolderFailsTheScene) {
    // A throwaway folder holding one picture and one save the scene may rewrite.
    char dir[] = "/tmp/bc_watch_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    ASSERT_EQ(mkdir((d + "/Settings").c_str(), 0755), 0);
    auto write = [](const std::string& path, const char* text) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write(d + "/kept.bmp", "picture");
    write(d + "/Settings/save.svg", "old");
    struct Case {
        const char* what;
        std::function<void()> act;
        bool fails;
    };
    // Only rewriting the writable file passes; a new file, even one named after the writable file,
    // a changed picture and a removed one each fail.
    const std::vector<Case> cases = {
        {"nothing written", [] {}, false},
        {"the writable file rewritten", [&] { write("Settings/save.svg", "a new save"); }, false},
        {"a new file", [&] { write("log.txt", "x"); }, true},
        {"a new file beside the writable one", [&] { write("Settings/save.svg.tmp", "x"); }, true},
        {"a picture overwritten", [&] { write("kept.bmp", "another picture"); }, true},
        {"a picture removed", [] { std::remove("kept.bmp"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = [&] {
            bc_scene::fresh_process([&] {
                // Relative paths in the cases resolve inside the temporary folder, which
                // watch_folder then watches as the current folder.
                ASSERT_EQ(chdir(d.c_str()), 0);
                bc_scene::watch_folder({"Settings/save.svg"});
                c.act();
            });
        };
        if (c.fails) {
            EXPECT_NONFATAL_FAILURE(scene(), "failed a check");
        } else {
            scene();
        }
        // The child's writes stay on disk, so the folder is put back before the next case runs.
        write(d + "/kept.bmp", "picture");  // as it was for the next case
        std::remove((d + "/log.txt").c_str());
        std::remove((d + "/Settings/save.svg.tmp").c_str());
    }
    std::system(("rm -rf '" + d + "'").c_str());
}
