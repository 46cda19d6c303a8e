// Runs game code without a display: Allegro's "none" system driver,
// 32-bit colour, and `screen` pointed at a 640 x 480 memory bitmap.
// Tests press keys by writing key[] directly.
#pragma once
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bc_test {

// A graphics driver record with nothing but a size, so that SCREEN_W and
// SCREEN_H read 640 x 480; it is taken away again before Allegro shuts down.
inline GFX_DRIVER* fake_gfx_driver() {
    static GFX_DRIVER drv;
    static char name[] = "headless";
    drv.name = drv.desc = drv.ascii_name = name;
    drv.w = 640;
    drv.h = 480;
    drv.windowed = TRUE;
    return &drv;
}

inline BITMAP* headless_screen() {
    static BITMAP* bmp = nullptr;
    if (!bmp) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
            ADD_FAILURE() << "install_allegro(SYSTEM_NONE) failed";
            std::abort();
        }
        std::atexit([] { gfx_driver = nullptr; });  // runs before allegro_exit
        set_color_depth(32);
        bmp = create_bitmap_ex(32, 640, 480);
        gfx_driver = fake_gfx_driver();
    }
    return bmp;
}

// True when the screen shows `text` at (x, y) exactly as textout_ex draws
// it in these colours.
inline bool shows_text(const char* text, int x, int y, int fg, int bg) {
    const int w = text_length(font, text), h = text_height(font);
    BITMAP* ref = create_bitmap_ex(32, w, h);
    clear_to_color(ref, bg);
    textout_ex(ref, font, text, 0, 0, fg, bg);
    bool same = true;
    for (int j = 0; j < h && same; ++j)
        for (int i = 0; i < w && same; ++i) same = getpixel(ref, i, j) == getpixel(screen, x + i, y + j);
    destroy_bitmap(ref);
    return same;
}

// Base fixture: a clean black screen and no key held before each test.
class AllegroHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        screen = headless_screen();
        clear_to_color(screen, makecol(0, 0, 0));
        release_all();
    }
    void TearDown() override { release_all(); }

    static void press(int k) { key[k] = 1; }
    static void release(int k) { key[k] = 0; }
    static void release_all() { std::memset(const_cast<char*>(key), 0, KEY_MAX); }

    // True when the screen pixel has this colour (compared through makecol).
    static bool pixel_is(int x, int y, int r, int g, int b) {
        return getpixel(screen, x, y) == makecol(r, g, b);
    }
    // Counts the pixels of one colour inside a rectangle.
    static int count_colour(int x, int y, int w, int h, int r, int g, int b) {
        int want = makecol(r, g, b), n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) n += getpixel(screen, i, j) == want;
        return n;
    }
};

}  // namespace bc_test
