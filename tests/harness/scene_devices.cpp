// The program's own device opening, run headless (bc_scene_test ... DEVICES):
// the linker's --wrap sends these calls here instead of to Allegro's drivers.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <map>

#include "allegro_headless.h"
#include "scene.h"

extern "C" {
void __real_set_color_depth(int depth);
int __real__install_allegro_version_check(int system_id, int* errno_ptr, int (*atexit_ptr)(void (*)(void)),
                                          int version);
}

namespace bc_scene {

namespace {
std::string gfx_card(int c) {
    switch (c) {
        case GFX_AUTODETECT: return "GFX_AUTODETECT";
        case GFX_AUTODETECT_FULLSCREEN: return "GFX_AUTODETECT_FULLSCREEN";
        case GFX_AUTODETECT_WINDOWED: return "GFX_AUTODETECT_WINDOWED";
        case GFX_SAFE: return "GFX_SAFE";
        case GFX_TEXT: return "GFX_TEXT";
        default: return "card " + std::to_string(c);
    }
}

std::string driver(const char* kind, int d) {
    if (d == -1) return std::string(kind) + "_AUTODETECT";
    if (d == 0) return std::string(kind) + "_NONE";
    return std::string(kind) + " " + std::to_string(d);
}
}  // namespace

std::function<void(unsigned)> on_rest;
std::function<int()> on_readkey;
std::function<int()> on_keypressed;
std::string failing_device;

namespace {
struct Timer {
    long period_ms;
    long due_ms;
};
std::map<void (*)(), Timer>& timers() {
    static std::map<void (*)(), Timer> t;
    return t;
}
bool g_installed = false;
bool g_quiet = false;  // the harness's own calls are not the program's

void note(const std::string& line) {
    if (!g_quiet) log_note(line);
}

// Logs a device call; true when the scene makes that device fail.
bool opens(const std::string& call, const std::string& args = "") {
    const bool fails = call == failing_device;
    note(call + args + (fails ? " fails" : ""));
    return !fails;
}
}  // namespace

void fire_timers(long ms) {
    for (auto& [proc, t] : timers()) {
        t.due_ms += ms;
        while (t.period_ms > 0 && t.due_ms >= t.period_ms) {
            t.due_ms -= t.period_ms;
            proc();
        }
    }
}

void set_mouse(int x, int y, int buttons) {
    mouse_x = x;
    mouse_y = y;
    mouse_b = buttons;
}

}  // namespace bc_scene

extern "C" {

int __wrap__install_allegro_version_check(int, int* errno_ptr, int (*atexit_ptr)(void (*)(void)), int version) {
    bc_scene::note("allegro_init");
    if (bc_scene::g_installed) return 0;
    bc_scene::g_installed = true;
    return __real__install_allegro_version_check(SYSTEM_NONE, errno_ptr, atexit_ptr, version);
}

// Every game asks for a 640 x 480 screen in 32-bit colour; the memory
// screen would hide any other request.
int __wrap_set_gfx_mode(int card, int w, int h, int vw, int vh) {
    if (!bc_scene::opens("set_gfx_mode", " " + bc_scene::gfx_card(card) + " " + std::to_string(w) + "x" +
                                             std::to_string(h) + " virtual " + std::to_string(vw) + "x" +
                                             std::to_string(vh)))
        return -1;
    if (card == GFX_TEXT) return 0;
    if (w != 640 || h != 480) ADD_FAILURE() << "set_gfx_mode asks for " << w << "x" << h << ", not 640x480";
    if (get_color_depth() != 32) ADD_FAILURE() << "set_gfx_mode in colour depth " << get_color_depth() << ", not 32";
    // The program's colour depth stands: making the screen must not change it.
    const int depth = get_color_depth();
    bc_scene::g_quiet = true;
    screen = bc_test::headless_screen();
    __real_set_color_depth(depth);
    bc_scene::g_quiet = false;
    clear_to_color(screen, makecol(0, 0, 0));
    return 0;
}

void __wrap_set_color_depth(int depth) {
    bc_scene::note("set_color_depth " + std::to_string(depth));
    __real_set_color_depth(depth);
}

// Every device call goes into the log: a device never opened, opened
// another way, or a pointer left shown, shows there.
void __wrap_allegro_exit() { bc_scene::note("allegro_exit"); }
int __wrap_install_keyboard() { return bc_scene::opens("install_keyboard") ? 0 : -1; }
void __wrap_remove_keyboard() { bc_scene::note("remove_keyboard"); }
int __wrap_install_mouse() {
    bc_scene::note("install_mouse");
    return 3;
}
void __wrap_remove_mouse() { bc_scene::note("remove_mouse"); }
void __wrap_show_mouse(BITMAP* bmp) {
    bc_scene::note(std::string("show_mouse ") + (bmp == nullptr ? "NULL (hidden)" : bmp == screen ? "screen" : "a bitmap"));
}
void __wrap_scare_mouse() { bc_scene::note("scare_mouse"); }
void __wrap_unscare_mouse() { bc_scene::note("unscare_mouse"); }
int __wrap_install_timer() {
    bc_scene::note("install_timer");
    return 0;
}
void __wrap_remove_timer() { bc_scene::note("remove_timer"); }
int __wrap_install_sound(int digi, int midi, const char* cfg) {
    return bc_scene::opens("install_sound", " " + bc_scene::driver("DIGI", digi) + " " +
                                                bc_scene::driver("MIDI", midi) + " " +
                                                (cfg ? std::string("\"") + cfg + "\"" : std::string("NULL")))
               ? 0
               : -1;
}
void __wrap_remove_sound() { bc_scene::note("remove_sound"); }
int __wrap_poll_keyboard() {
    bc_scene::note("poll_keyboard");
    return 0;
}
int __wrap_poll_mouse() {
    bc_scene::note("poll_mouse");
    return 0;
}
void __wrap_clear_keybuf() { bc_scene::note("clear_keybuf"); }

// The message box: its text, as the program formats it, into the log.
void __wrap_allegro_message(const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    bc_scene::note(std::string("allegro_message ") + text);
}

void __wrap_rest(unsigned ms) {
    if (bc_scene::on_rest) bc_scene::on_rest(ms);
}

int __wrap_readkey() {
    if (bc_scene::on_readkey) return bc_scene::on_readkey();
    ADD_FAILURE() << "the program waits for a key and the scene gives none";
    throw bc_scene::Stop{};
}

int __wrap_keypressed() { return bc_scene::on_keypressed ? bc_scene::on_keypressed() : 0; }

// Installing a callback again only changes its period, as in Allegro.
int __wrap_install_int(void (*proc)(), long ms) {
    bc_scene::note("install_int " + std::to_string(ms) + " ms");
    auto it = bc_scene::timers().find(proc);
    if (it != bc_scene::timers().end())
        it->second.period_ms = ms;
    else
        bc_scene::timers()[proc] = {ms, 0};
    return 0;
}

int __wrap_install_int_ex(void (*proc)(), long speed) {
    // install_int_ex counts in timer ticks (1193181 a second).
    return __wrap_install_int(proc, speed * 1000 / TIMERS_PER_SECOND);
}

// Removing a timer that is not running changes nothing, and is not logged.
void __wrap_remove_int(void (*proc)()) {
    if (bc_scene::timers().erase(proc)) bc_scene::note("remove_int");
}

time_t __wrap_time(time_t* t) {
    if (t) *t = bc_scene::kFixedTime;
    return bc_scene::kFixedTime;
}

}  // extern "C"
