// Tobbin: start-up, the mouse menu, the chain of worlds and the two files.
#include <allegro.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "tobbinlib.h"
#include "world1.h"
#include "world2.h"
#include "world3.h"
#include "world4.h"

namespace tobbin {

namespace {

// These codes are the first number of the settings file: get_cfg turns only SOUND_ON_CODE into
// mute 1, and any other number, a missing file or a failed read into -1.
const int SOUND_ON_CODE = 4721, SOUND_OFF_CODE = 3958;

// Reads one integer into v; v keeps its value when there is none.
void read_int(std::istream& in, int& v) {
    // v is written only when the read succeeds, so a short or missing save leaves the remaining
    // buffers as they were.
    int t = 0;
    if (in >> t) v = t;
}

// Mouse held inside a box, both coordinates strictly between its edges.
bool clicked(int l, int t, int r, int b) {
    // Bit 0 of mouse_b is the left button, so other buttons alone never count; the strict
    // comparisons exclude the edges, so for a box from 300 to 420 an x of 300 misses and 301 hits.
    return (mouse_b & 1) && mouse_x > l && mouse_x < r && mouse_y > t && mouse_y < b;
}

}  // namespace

void get_cfg() {
    std::ifstream f("Settings/Tobbin.cfg");
    int code = 0;
    mute = (f >> code) && code == SOUND_ON_CODE ? 1 : -1;
}

void make_cfg() {
    std::string text = std::to_string(mute == 1 ? SOUND_ON_CODE : SOUND_OFF_CODE) + '\n';
    // The sound code goes on the first line, followed by three filler lines.
    text += filler(29, 5, false) + '\n' + filler(29, 6, false) + '\n' + filler(32, 7, false) + '\n';
    write_whole("Settings/Tobbin.cfg", text);
}

void load_save() {
    std::ifstream f("Settings/savegame.svg");
    // The five buffers are read in this fixed order before decrypt runs.
    read_int(f, wbuf);
    read_int(f, xbuf);
    read_int(f, ybuf);
    read_int(f, dirbuf);
    read_int(f, sbuf);
    decrypt();
}

// Returns one bit per failed check on world and p, and 0 when the save can be played; world 5 with
// dir 0, for example, gives BAD_WORLD | BAD_DIR.
unsigned save_faults() {
    unsigned f = 0;
    if (world < 1 || world > 4) f |= BAD_WORLD;
    if (p.dir != 1 && p.dir != 2) f |= BAD_DIR;
    if (p.x < MIN_COLUMN || p.x > MAX_COLUMN || p.y < MIN_ROW || p.y > MAX_ROW) f |= BAD_CELL;
    if (p.score < 0 || p.score > SCORE_CAP) f |= BAD_SCORE;
    return f;
}

int cgs() {
    stop(gmus);
    int blue = makecol(10, 10, 255), red = makecol(220, 0, 0);
    clear_to_color(screen, blue);
    unsigned f = save_faults();
    // Every error line is drawn at (200, 100), so when several checks fail only the last one drawn
    // stays visible.
    if (f & BAD_WORLD) textout_ex(screen, font, "ERROR: 59273", 200, 100, red, blue);
    if (f & BAD_CELL) textout_ex(screen, font, "ERROR: 52635", 200, 100, red, blue);
    if (f & BAD_DIR) textout_ex(screen, font, "ERROR: 56345", 200, 100, red, blue);
    if (f & BAD_SCORE) textout_ex(screen, font, "ERROR: 59384", 200, 100, red, blue);
    if (world == 0 && p.dir == 0) textout_ex(screen, font, "ERROR: 50000", 200, 100, red, blue);
    textout_ex(screen, font, "The gamesave is corrupt!", 300, 200, red, blue);
    textout_ex(screen, font, "The game cannot be played!", 290, 230, red, blue);
    textout_ex(screen, font, "Press ESC to quit", 300, 320, red, blue);
    while (!key[KEY_ESC]) wait(5);
    write_whole("Settings/savegame.svg", "The gamesave was corrupt!\nYour data has been deleted!");
    return 0;
}

void main_menu() {
    // The boxes do not overlap, so one click matches at most one test; Instructions, Credits and
    // the sound switch set drawmen so that mendraw repaints the menu on the same pass.
    if (clicked(300, 40, 420, 100)) menu = 7;
    if (clicked(300, 150, 420, 210)) menu = 6;
    if (clicked(300, 230, 420, 290)) {
        instructions();
        drawmen = 1;
    }
    if (clicked(300, 310, 420, 370)) {
        clear_to_color(screen, makecol(0, 0, 0));
        credits();
        drawmen = 1;
    }
    if (clicked(300, 390, 420, 450)) {
        if (mute == 1) {
            stop(mmus);
            mute = -1;
        } else {
            mute = 1;
            play(mmus, true);
        }
        // The new setting is written at once, not only on leaving the menu.
        make_cfg();
        drawmen = 1;
    }
    if (clicked(10, 10, 130, 70)) menu = 0;
}

void mendraw() {
    // A click that set menu to anything but 1 skips the drawing, so a menu that is being left is
    // never drawn.
    if (drawmen != 1 || menu != 1) return;
    int red = makecol(255, 0, 0), green = makecol(0, 255, 0), blue = makecol(0, 0, 255);
    int grey = makecol(100, 100, 100), dark = makecol(200, 0, 0), black = makecol(0, 0, 0);
    clear_to_color(screen, makecol(230, 230, 40));
    sprite(screen, title, 440, 0);
    sprite(screen, title, 0, 250);
    rectfill(screen, 300, 40, 420, 100, red);
    textout_ex(screen, font, "Continue", 340, 55, blue, red);
    rectfill(screen, 300, 150, 420, 210, green);
    textout_ex(screen, font, "New Game", 320, 165, red, green);
    rectfill(screen, 300, 230, 420, 290, red);
    textout_ex(screen, font, "Instructions", 310, 245, blue, red);
    rectfill(screen, 300, 310, 420, 370, red);
    textout_ex(screen, font, "Credits", 340, 325, blue, red);
    rectfill(screen, 300, 390, 420, 450, grey);
    if (mute == 1)
        textout_ex(screen, font, "Mute", 350, 405, red, grey);
    else
        textout_ex(screen, font, "unMute", 340, 405, red, grey);
    rectfill(screen, 10, 10, 130, 70, dark);
    textout_ex(screen, font, "Quit", 50, 30, black, dark);
    wait(500);
    // Reset after the 500 ms wait, so later passes skip the drawing until something sets drawmen
    // again.
    drawmen = 0;
}

namespace {

// The automatic save between worlds; after a win it holds the next world's start.
void auto_save(bool after_win, const world_def& next) {
    // Only a win moves the player to the next world's start, facing 2; otherwise the current place
    // is saved as it is, so a Continue into world 3 rewrites the loaded place.
    if (after_win) {
        p.x = next.start_x;
        p.y = next.start_y;
        p.dir = 2;
    }
    make_save();
}

}  // namespace

int run() {
    setup_bots();
    for (;;) {
        // Menu entry.
        menu = 1;
        // The setting and the media are reloaded at each return to the menu, and the three musics
        // are stopped before the menu's own starts.
        get_cfg();
        show_mouse(screen);
        stop(gwin);
        stop(gmus);
        stop(mmus);
        load_media();
        play(mmus, true);
        while (menu == 1) {
            main_menu();
            mendraw();
            wait(50);
        }
        stop(mmus);
        if (menu == 0) {
            show_mouse(nullptr);
            return 0;
        }
        if (menu == 7) {
            load_save();
            // The pointer stays as the menu left it until the chain begins.
            if (save_faults() != 0) {
                world = cgs();
            } else {
                // The loaded place carries no jump or death of an earlier game.
                p.jump = 0;
                p.dead = 0;
            }
        } else if (menu == 6) {
            world = 1;
        }
        // The setting is written on every way out of the menu into a game.
        make_cfg();
        show_mouse(nullptr);

        // The chain of worlds.
        bool won = false;
        // won is set only when an init returned the next world's number, and 5 sends the chain
        // back to the menu; the bonus is added whatever the init returned.
        if (world == 1) {
            world = world1_init();
            p.score += 5000;
            won = world == 2;
        }
        if (world == 2) auto_save(won, world2_def());
        if (world == 5) continue;
        won = false;
        if (world == 2) {
            world = world2_init();
            p.score += 7000;
            won = world == 3;
        }
        if (world == 3) auto_save(won, world3_def());
        if (world == 5) continue;
        won = false;
        if (world == 3) {
            world = world3_init();
            p.score += 10000;
            won = world == 4;
        }
        if (world == 5) continue;
        if (world == 4) auto_save(won, world4_def());
        if (world == 4) {
            world = world4_init();
            p.score += 15000;
        }
        // A world still at 4 after world4_init shows the winner page, then the menu again.
        if (world == 4) {
            winner();
            continue;
        }
        if (world == 5) continue;
        // Any other world value, such as the 0 from cgs, ends the program.
        return 0;
    }
}

}  // namespace tobbin

#ifndef BC_NO_MAIN
// The scene tests run this very start-up inside their own binary.
#ifdef BC_SCENE_MAIN
#define main tobbin_main
#endif
int main() {
    using namespace tobbin;
    // Each failed install stops start-up with status 1 before the menu is reached.
    if (allegro_init() != 0) {
        std::fprintf(stderr, "Tobbin: cannot start Allegro (no display?)\n");
        return 1;
    }
    install_timer();
    // Past a file-size limit a write then fails (and is reported) instead of
    // ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    if (install_keyboard() != 0) {
        allegro_message("ERROR: 09374");
        std::fprintf(stderr, "Tobbin: cannot install the keyboard\n");
        return 1;
    }
    install_mouse();
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) != 0) {
        allegro_message("ERROR: 05843");
        std::fprintf(stderr, "Tobbin: cannot install sound: %s\n", allegro_error);
        return 1;
    }
    // The colour depth is set before the graphics mode.
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) != 0) {
        allegro_message("ERROR: 00435");
        std::fprintf(stderr, "Tobbin: cannot set a 640x480 graphics mode: %s\n", allegro_error);
        return 1;
    }
    int rc = run();
    free_media();
    return rc;
}
// Allegro's macro paired with main to supply the platform's entry point.
END_OF_MAIN()
#endif
