// The program's own device opening, run headless (bc_scene_test ... DEVICES):
// the linker's --wrap sends these calls here instead of to Allegro's drivers.
#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "allegro_headless.h"
#include "scene.h"

extern "C" {
int __real__install_allegro_version_check(int system_id, int* errno_ptr, int (*atexit_ptr)(void (*)(void)),
                                          int version);
}

namespace bc_scene {

std::function<void(unsigned)> on_rest;
std::function<int()> on_readkey;
std::function<int()> on_keypressed;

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
    if (bc_scene::g_installed) return 0;
    bc_scene::g_installed = true;
    return __real__install_allegro_version_check(SYSTEM_NONE, errno_ptr, atexit_ptr, version);
}

// Every game asks for a 640 x 480 screen in 32-bit colour; the memory
// screen would hide any other request.
int __wrap_set_gfx_mode(int card, int w, int h, int, int) {
    if (card == GFX_TEXT) return 0;
    if (w != 640 || h != 480) ADD_FAILURE() << "set_gfx_mode asks for " << w << "x" << h << ", not 640x480";
    if (get_color_depth() != 32) ADD_FAILURE() << "set_gfx_mode in colour depth " << get_color_depth() << ", not 32";
    screen = bc_test::headless_screen();
    clear_to_color(screen, makecol(0, 0, 0));
    return 0;
}

void __wrap_allegro_exit() {}
int __wrap_install_keyboard() { return 0; }
void __wrap_remove_keyboard() {}
int __wrap_install_mouse() { return 3; }
void __wrap_remove_mouse() {}
void __wrap_show_mouse(BITMAP*) {}
int __wrap_install_timer() { return 0; }
void __wrap_remove_timer() {}
int __wrap_install_sound(int, int, const char*) { return 0; }
void __wrap_remove_sound() {}
int __wrap_poll_keyboard() { return 0; }
int __wrap_poll_mouse() { return 0; }
void __wrap_clear_keybuf() {}

void __wrap_rest(unsigned ms) {
    if (bc_scene::on_rest) bc_scene::on_rest(ms);
}

int __wrap_readkey() {
    if (bc_scene::on_readkey) return bc_scene::on_readkey();
    ADD_FAILURE() << "the program waits for a key and the scene gives none";
    throw bc_scene::Stop{};
}

int __wrap_keypressed() { return bc_scene::on_keypressed ? bc_scene::on_keypressed() : 0; }

int __wrap_install_int_ex(void (*proc)(), long speed) {
    // install_int_ex counts in timer ticks (1193181 a second).
    bc_scene::timers()[proc] = {speed * 1000 / TIMERS_PER_SECOND, 0};
    return 0;
}

int __wrap_install_int(void (*proc)(), long ms) {
    bc_scene::timers()[proc] = {ms, 0};
    return 0;
}

void __wrap_remove_int(void (*proc)()) { bc_scene::timers().erase(proc); }

time_t __wrap_time(time_t* t) {
    if (t) *t = bc_scene::kFixedTime;
    return bc_scene::kFixedTime;
}

}  // extern "C"
