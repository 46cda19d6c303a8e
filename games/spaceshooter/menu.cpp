// The program body: start-up, the mouse menu and the loop between the menu
// and the games; the credits and help pages; the shared state and clocks.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "globals.h"

namespace corvahl {

playership p1, p2;
std::vector<botship> bots;
std::vector<laser> las;
std::vector<particle> parts;
std::vector<star> p1_stars, p2_stars;

BITMAP *credscrn = nullptr, *buffer = nullptr;
BITMAP *pship1 = nullptr, *pship2 = nullptr, *bship1 = nullptr, *bship2 = nullptr, *bship3 = nullptr,
       *bship4 = nullptr, *bship5 = nullptr;
BITMAP *title = nullptr, *lasim = nullptr, *part = nullptr;
SAMPLE *menback = nullptr, *gback = nullptr, *lassfx = nullptr, *turbofx = nullptr, *expd = nullptr,
       *pause = nullptr, *col = nullptr, *lashit = nullptr, *screwed = nullptr;

// drawmen 1 asks mendraw to repaint. menu stays 1 while in the menu; 7, 6, 9 or 0 choose
// one-player, two-player, duel or quit.
int drawmen = 1, menu = 1, fps = 1, tsecs = 1;
bool con = true;
int mute = 0, mode = 0;
bool ovom = false;
int botc = 0, kb = 0;
int te = 0, cycles = 0;
std::atomic<int> secs{1}, secs1{0}, secs2{0}, exec_loop{0};

// Timer callbacks: inc_exec's count drives tick_loop, and the others count seconds.
void inc_timer() { secs += 1; }
void inc_exec() { exec_loop += 1; }
void inc_ptim1() { secs1 += 1; }
void inc_ptim2() { secs2 += 1; }

namespace {

// Negative waits become zero, since rest takes an unsigned count.
void rest_ms(int ms) { rest(ms > 0 ? unsigned(ms) : 0u); }
std::chrono::steady_clock::time_point last_tick;

}  // namespace

void (*wait_ms)(int ms) = rest_ms;
std::vector<const char*>* step_log = nullptr;

void tick_begun() { last_tick = std::chrono::steady_clock::now(); }

int ms_to_next_count() {
    using namespace std::chrono;
    // A tick begins just after a count. Waking a few milliseconds early
    // leaves room for a late sleep, so the loop never slips behind the clock.
    auto since = duration_cast<milliseconds>(steady_clock::now() - last_tick).count();
    // Ticks come 29 ms apart. At 10 ms after a tick began it sleeps 17 and wakes at 27; from 26 ms
    // on it waits 1 ms at a time.
    return since < 26 ? int(27 - since) : 1;
}

// Once per second of the secs clock, fps takes the number of ticks run in that second and the
// count restarts.
void calc_fps() {
    if (secs > tsecs) {
        fps = cycles;
        cycles = 0;
        tsecs = secs;
    }
}

void sprite(BITMAP* dst, BITMAP* src, int x, int y) {
    if (dst && src) draw_sprite(dst, src, x, y);
}

void pivot(BITMAP* dst, BITMAP* src, int x, int y, int cx, int cy, int d) {
    if (!dst || !src) return;
    // Turned any way, the picture stays within `reach` of the pivot (its
    // farthest corner): one that cannot reach the bitmap is not drawn.
    int reach = std::max(cx, src->w - cx) + std::max(cy, src->h - cy);
    if (x + reach < 0 || y + reach < 0 || x - reach >= dst->w || y - reach >= dst->h) return;
    // d is a heading from 0 to 32: heading 8 gives 64, a quarter turn, and 32 wraps to the same
    // angle as 0.
    fixed angle = itofix((d * 8) & 255);  // 256 is a full turn
    if (x >= 0 && y >= 0) {
        pivot_sprite(dst, src, x, y, cx, cy, angle);
        return;
    }
    // pivot_sprite shifts its coordinates left, which a negative number does
    // not survive: a picture over the left or top edge is turned on a scratch
    // bitmap, well inside it, and copied from there.
    static BITMAP* scratch = nullptr;
    // The scratch bitmap persists between calls and is replaced only when too small or of another
    // colour depth.
    const int side = 2 * reach + 1;
    if (!scratch || scratch->w < side || scratch->h < side ||
        bitmap_color_depth(scratch) != bitmap_color_depth(dst)) {
        if (scratch) destroy_bitmap(scratch);
        scratch = create_bitmap_ex(bitmap_color_depth(dst), side, side);
        if (!scratch) return;
    }
    // Filling with the mask colour makes masked_blit copy only the turned picture's pixels.
    rectfill(scratch, 0, 0, side - 1, side - 1, bitmap_mask_color(scratch));
    pivot_sprite(scratch, src, reach, reach, cx, cy, angle);
    // The pivot at (reach, reach) on the scratch lands on (x, y) once the copy is offset by reach.
    masked_blit(scratch, dst, 0, 0, x - reach, y - reach, side, side);
}

namespace {

// Default sound and clock hooks behind the pointers below, which tests replace.
void play_loaded(SAMPLE* s, int vol, int pan, int freq, int loop) {
    if (s) play_sample(s, vol, pan, freq, loop);
}
void stop_loaded(SAMPLE* s) {
    if (s) stop_sample(s);
}
void install_clock(void (*tick)(), int ms) { install_int(tick, ms); }

}  // namespace

void (*sfx)(SAMPLE*, int, int, int, int) = play_loaded;
void (*stop_sfx)(SAMPLE*) = stop_loaded;
void (*start_clock)(void (*)(), int) = install_clock;
void (*stop_clock)(void (*)()) = remove_int;

// Pictures or sounds that fail to load stay null and are skipped by sprite, pivot and sfx. Only
// the two back buffers decide the result. make_frame_colours runs here because it needs the
// graphics mode.
bool load_media() {
    credscrn = create_bitmap(640, 720);
    buffer = create_bitmap(640, 480);
    // The credits clear only their first 700 rows; the rest must not show
    // whatever the allocation held.
    if (credscrn) clear_to_color(credscrn, makecol(0, 0, 0));
    make_frame_colours();
    pship1 = load_bitmap("Graphics/p1s.bmp", nullptr);
    pship2 = load_bitmap("Graphics/p2s.bmp", nullptr);
    bship1 = load_bitmap("Graphics/l1bt.bmp", nullptr);
    bship2 = load_bitmap("Graphics/l2bt.bmp", nullptr);
    bship3 = load_bitmap("Graphics/l3bt.bmp", nullptr);
    bship4 = load_bitmap("Graphics/l4bt.bmp", nullptr);
    bship5 = load_bitmap("Graphics/l5bt.bmp", nullptr);
    title = load_bitmap("Graphics/title.bmp", nullptr);
    lasim = load_bitmap("Graphics/las.bmp", nullptr);
    part = load_bitmap("Graphics/particle.bmp", nullptr);
    menback = load_sample("Sound_FX/menu.wav");
    gback = load_sample("Sound_FX/back.wav");
    lassfx = load_sample("Sound_FX/laser.wav");
    turbofx = load_sample("Sound_FX/turbo.wav");
    expd = load_sample("Sound_FX/exp.wav");
    pause = load_sample("Sound_FX/pause.wav");
    col = load_sample("Sound_FX/colship.wav");
    lashit = load_sample("Sound_FX/lascol.wav");
    screwed = load_sample("Sound_FX/screwed.wav");
    return credscrn && buffer;
}

namespace {

// True while the left button is held inside the open rectangle, so a held click acts on every menu
// poll.
bool over(int l, int t, int r, int b) {
    return l < mouse_x && mouse_x < r && t < mouse_y && mouse_y < b && (mouse_b & 1);
}

void button(int l, int t, int r, int b, int fill, const char* text, int x, int y, int ink) {
    rectfill(screen, l, t, r, b, fill);
    textout_ex(screen, font, text, x, y, ink, fill);
}

}  // namespace

// Checks each button region on every poll. Instructions and credits block until closed, then ask
// for a repaint.
void main_menu() {
    if (over(300, 40, 420, 100)) menu = 7;
    if (over(300, 150, 420, 210)) menu = 6;
    if (over(450, 150, 570, 210)) menu = 9;
    if (over(300, 230, 420, 290)) {
        instructions();
        drawmen = 1;
    }
    if (over(300, 310, 420, 370)) {
        rectfill(screen, 0, 0, 640, 480, makecol(0, 0, 0));
        credits();
        drawmen = 1;
    }
    if (over(300, 390, 420, 450)) {
        // mute 1 means sound on, and -1 means off. The repaint it requests ends in mendraw's 500
        // ms wait, which spaces out toggles from a held click.
        if (mute == 1) {
            mute = -1;
            stop_sfx(menback);
        } else {
            mute = 1;
            sfx(menback, 255, 128, 1000, 1);
        }
        drawmen = 1;
    }
    if (over(10, 10, 130, 70)) menu = 0;
}

// Paints only when flagged and still in the menu. The pointer is hidden during painting so it is
// not drawn into the picture.
void mendraw() {
    if (drawmen != 1 || menu != 1) return;
    int red = makecol(255, 0, 0), green = makecol(0, 255, 0), blue = makecol(0, 0, 255);
    scare_mouse();
    rectfill(screen, 0, 0, 640, 480, makecol(0, 0, 0));
    sprite(screen, title, 0, 200);
    sprite(screen, title, 430, 0);
    sprite(screen, title, 430, 300);
    button(300, 40, 420, 100, red, "1-Player Game", 305, 55, blue);
    button(300, 150, 420, 210, green, "2-Player Game", 305, 165, red);
    button(450, 150, 570, 210, green, "P. vs P.", 485, 165, red);
    button(300, 230, 420, 290, red, "Instructions", 310, 245, blue);
    button(300, 310, 420, 370, red, "Credits", 340, 325, blue);
    int grey = makecol(100, 100, 100);
    if (mute == 1)
        button(300, 390, 420, 450, grey, "Mute", 350, 405, red);
    else
        button(300, 390, 420, 450, grey, "unMute", 340, 405, red);
    button(10, 10, 130, 70, makecol(200, 0, 0), "Quit", 50, 30, makecol(0, 0, 0));
    unscare_mouse();
    wait_ms(500);
    // Cleared so later polls skip painting until something asks again.
    drawmen = 0;
}

// Writes every line onto the 640 × 720 credscrn once, then scrolls it up the screen.
void credits() {
    if (!credscrn) return;
    int red = makecol(255, 0, 0), black = makecol(0, 0, 0);
    rectfill(credscrn, 0, 0, 640, 700, black);
    struct line {
        const char* text;
        int x, y;
    };
    const line lines[] = {
        {"Developed by:", 300, 10},     {"Tallowick", 330, 30},         {"Game Concept:", 300, 70},
        {"Kelvar Vantrell", 330, 90},   {"Saphine Vantrell", 330, 110}, {"Programming:", 300, 150},
        {"Kelvar Vantrell", 330, 170},  {"Graphics:", 300, 190},        {"Kelvar Vantrell", 330, 210},
        {"Saphine Vantrell", 330, 225}, {"Quorvane", 330, 240},         {"Sound Effects:", 300, 270},
        {"Creation:", 330, 290},        {"Soundwyck", 340, 310},        {"Editing:", 330, 330},
        {"Kelvar Vantrell", 340, 350},  {"Special Thanks:", 300, 400},  {"Dorwin Vantrell", 330, 420},
        {"Saphine Vantrell", 330, 440}, {"Allegro", 330, 460},          {"Forgebench", 330, 480},
        {"Quorvane", 330, 500},         {"Thanks for Playing!!!", 300, 700}};
    for (const line& l : lines) textout_ex(credscrn, font, l.text, l.x, l.y, red, black);
    sprite(credscrn, title, 235, 550);
    // Scrolls one row per 15 ms from row 480 to -719, 1200 steps or about 18 seconds. It holds 2.5
    // s at -519, where the title picture and the closing line are on screen.
    for (int r = 480; r >= -719; --r) {
        sprite(screen, credscrn, 0, r);
        if (r == -519) wait_ms(2500);
        wait_ms(15);
    }
}

// Draws the help page and blocks, polling every 10 ms, until a left click lands inside the Back
// box.
void instructions() {
    int white = makecol(255, 255, 255), blue = makecol(0, 0, 255), red = makecol(255, 0, 0),
        green = makecol(0, 255, 0), black = makecol(0, 0, 0);
    auto say = [&](const char* s, int x, int y, int c) { textout_ex(screen, font, s, x, y, c, black); };
    scare_mouse();
    rectfill(screen, 0, 0, 640, 480, black);
    sprite(screen, title, 150, 0);

    rect(screen, 0, 0, 128, 100, white);
    say("NOTE:", 25, 1, white);
    say("If you can go", 1, 20, white);
    say("5s without tak-", 1, 40, white);
    say("ing damage, your", 1, 60, white);
    say("health refills", 1, 80, white);

    rect(screen, 8, 108, 212, 300, blue);
    const char* how[] = {"Go all out Rambo or",     "team up with a freind",  "to survive as long as",
                         "possible to get a high",  "score. Goodluck!",       "(p vs. p is to kill your",
                         "friend if he makes you",  "lose...which is every",  "time of course)"};
    say("How to play:", 40, 110, blue);
    for (int i = 0; i < 9; ++i) say(how[i], 10, 130 + 20 * i, blue);

    rect(screen, 378, 8, 620, 295, red);
    say("Enemies:", 400, 10, red);
    const char* enemies[] = {"The enemy ships range in", "size from 1/4 to 6 times", "that of yours",
                             "Which are a greater threat?", "You decide (you'll be shocked)"};
    for (int i = 0; i < 5; ++i) say(enemies[i], 380, 30 + 20 * i, red);
    sprite(screen, bship1, 540, 140);
    sprite(screen, bship2, 540, 190);
    sprite(screen, bship5, 390, 130);

    rect(screen, 258, 108, 350, 305, green);
    say("Ships:", 260, 110, green);
    say("Player 1:", 270, 130, green);
    sprite(screen, pship1, 290, 150);
    say("Player 2:", 270, 220, green);
    sprite(screen, pship2, 290, 240);

    rect(screen, 8, 318, 450, 460, red);
    say("Controls:", 40, 320, red);
    say("Player 1", 140, 320, blue);
    say("Player 2", 240, 320, green);
    const char* rows[] = {"Rotate:", "Shoot:", "Move:", "Turbo:", "Pause:"};
    for (int i = 0; i < 5; ++i) say(rows[i], 40, 340 + 20 * i, red);
    const char* keys1[] = {"X/C", "B", "SPACE", "N"};
    const char* keys2[] = {"R/L ARROW KEYS", "SLASH", "R CTRL", "R SHIFT"};
    for (int i = 0; i < 4; ++i) {
        say(keys1[i], 140, 340 + 20 * i, blue);
        say(keys2[i], 240, 340 + 20 * i, green);
    }
    say("ENTER", 180, 420, red);

    rectfill(screen, 500, 400, 620, 470, red);
    textout_ex(screen, font, "Back", 550, 430, blue, red);
    unscare_mouse();

    while (!((mouse_b & 1) && mouse_x >= 500 && mouse_x <= 620 && mouse_y >= 400 && mouse_y <= 470))
        wait_ms(10);
}

namespace {

// Returns false only when init or the 640 × 480 graphics mode fails.
bool open_allegro() {
    if (allegro_init() != 0) {
        std::fprintf(stderr, "Corvahl: cannot start Allegro (is there a display?)\n");
        return false;
    }
    install_timer();
    install_keyboard();
    install_mouse();
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "Corvahl: cannot open a 640x480 screen: %s\n", allegro_error);
        return false;
    }
    return true;
}

}  // namespace

// Tests put their own opener here.
bool (*open_devices)() = open_allegro;

bool start_up() {
    if (!open_devices()) return false;
    if (!load_media()) {
        std::fprintf(stderr, "Corvahl: out of memory for the back buffers\n");
        return false;
    }
    // Sound starts on once devices and back buffers are ready.
    mute = 1;
    return true;
}

// Each pass silences the last game's sounds and polls the menu every 50 ms until menu changes. It
// then starts the chosen mode; any choice but 7, 6 or 9 returns 0.
int main_loop() {
    for (;;) {
        stop_sfx(gback);
        stop_sfx(lassfx);
        stop_sfx(turbofx);
        stop_sfx(expd);
        stop_sfx(screwed);
        // Menu music starts here only with sound on and p1.x at 0.
        if (mute == 1 && p1.x == 0) sfx(menback, 255, 128, 1000, 1);
        menu = 1;
        ovom = false;
        show_mouse(screen);
        while (menu == 1) {
            main_menu();
            mendraw();
            wait_ms(50);
        }
        show_mouse(nullptr);
        stop_sfx(menback);
        if (mute == 1) sfx(gback, 255, 128, 1000, 1);

        // menu goes back to 1 so the next pass shows the menu. Choice 9 is mode 2 with ovom set,
        // which selects the duel.
        if (menu == 7) {
            menu = 1;
            mode = 1;
        } else if (menu == 6) {
            menu = 1;
            mode = 2;
        } else if (menu == 9) {
            menu = 1;
            mode = 2;
            ovom = true;
        } else {
            return 0;
        }

        // One-second clocks count play time and each player's survival, and the 29 ms count paces
        // the ticks. Player 2's clock starts only in mode 2.
        start_clock(inc_timer, 1000);
        start_clock(inc_exec, 29);
        start_clock(inc_ptim1, 1000);
        if (mode == 2) start_clock(inc_ptim2, 1000);

        if (mode == 1) {
            opmode_init();
            opmode_loop();
        } else if (!ovom) {
            tpmode_init();
            tpmode_loop();
        } else {
            pvpmode_init();
            pvpmode_loop();
        }
    }
}

// Exit code 1 when start-up fails.
int run() { return start_up() ? main_loop() : 1; }

}  // namespace corvahl
