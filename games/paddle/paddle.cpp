// The play field and the screens around it.
#include "paddle.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace rallix {

// The whole game state lives in these globals and is shared by every step of a frame and by the
// screens. reset_game restores it between games, except p1.flag, so the chosen flag carries over
// to the next game.
player p1;
bot b1;
ball bl;
bullet bul;
powerup plus1;
int con = 0;
int r = 0, g = 0, b = 0;
int boomx = 0, boomy = 0;

BITMAP *buffer, *author, *title, *usaflag, *ussrflag, *missle;
BITMAP *pwup1, *pwup2, *pwup3, *pwup4, *pwup5, *pwup6, *pwup7, *pwup8, *las;
SAMPLE *back1, *start, *paused, *hitflag, *lose, *plsht, *powsound;

std::function<void(int)> wait_ms = [](int ms) { rest(ms); };
std::function<void(sound_op, SAMPLE*, int, int, int, int)> sound =
    [](sound_op op, SAMPLE* s, int vol, int pan, int freq, int loop) {
        if (!s) return;
        switch (op) {
            case sound_op::play: play_sample(s, vol, pan, freq, loop); break;
            case sound_op::adjust: adjust_sample(s, vol, pan, freq, loop); break;
            case sound_op::stop: stop_sample(s); break;
        }
    };

namespace {

// Allegro crashes on NULL pictures and samples; a file that did not load
// is simply not drawn or heard.
void sprite(BITMAP* dst, BITMAP* s, int x, int y) {
    if (dst && s) draw_sprite(dst, s, x, y);
}
void sprite_h(BITMAP* dst, BITMAP* s, int x, int y) {
    if (dst && s) draw_sprite_h_flip(dst, s, x, y);
}
void sprite_v(BITMAP* dst, BITMAP* s, int x, int y) {
    if (dst && s) draw_sprite_v_flip(dst, s, x, y);
}
void sprite_vh(BITMAP* dst, BITMAP* s, int x, int y) {
    if (dst && s) draw_sprite_vh_flip(dst, s, x, y);
}
void play(SAMPLE* s, int vol, int pan, int freq, int loop) {
    sound(sound_op::play, s, vol, pan, freq, loop);
}
void adjust(SAMPLE* s, int vol, int pan, int freq, int loop) {
    sound(sound_op::adjust, s, vol, pan, freq, loop);
}
void stop(SAMPLE* s) {
    sound(sound_op::stop, s, 0, 0, 0, 0);
}
void fill(int x1, int y1, int x2, int y2, int colour) {
    if (buffer) rectfill(buffer, x1, y1, x2, y2, colour);
}
void show_buffer() {
    sprite(screen, buffer, 0, 0);
}

// The field colour stays black except while Color Change runs, when update_powerups sets r, g and
// b at random.
int background() { return makecol(r, g, b); }
int yellow() { return makecol(223, 238, 45); }

// The missile's y is widened by 5 above and below. With the flag at f = 200, a hit counts for any
// bl.y from 195 to 285.
bool meets_flag(int f) { return bl.y - 5 <= f + 80 && bl.y + 5 >= f; }

// Sends the missile back and scores the return: 100 points, or 1000 while Score Boost (type 4)
// runs.
void hit_player_flag(int newdir) {
    bl.dir = newdir;
    play(hitflag, 150, 128, 1000, 0);
    p1.score += runs(4) ? 1000 : 100;
}

// The computer's returns bounce the missile but score nothing.
void hit_bot_flag(int newdir) {
    bl.dir = newdir;
    play(hitflag, 150, 128, 1000, 0);
}

// Types 1 to 8 pick pwup1 to pwup8. Type 0, which is set when an effect ends, gives null, and
// sprite() skips a null picture.
BITMAP* icon(int type) {
    BITMAP* icons[] = {pwup1, pwup2, pwup3, pwup4, pwup5, pwup6, pwup7, pwup8};
    return type >= 1 && type <= 8 ? icons[type - 1] : nullptr;
}

struct effect_text {
    const char* text;
    int fr, fg, fb;
};
// Indexed by power-up type minus one. draw_screen shows the entry at (280, 15) while that effect
// runs.
const effect_text texts[8] = {
    {"Mega Speed!!", 255, 0, 0},       {"Double Player Speed!!", 0, 255, 0},
    {"Slow Motion!!", 223, 238, 45},   {"Score Boost!!", 0, 255, 0},
    {"Color Change!!", 30, 30, 255},   {"Enemy Frozen!!", 10, 190, 255},
    {"Player Frozen!!", 10, 190, 255}, {"Score Frozen!!", 10, 190, 255},
};

}  // namespace

// True only once the icon has been collected and until its effect ends; an icon that is merely
// visible has active 0.
bool runs(int type) { return plus1.active == 1 && plus1.type == type; }

// The flag's top stays within 1..399, so its 80 rows never leave the 480-row screen. Up wins when
// both arrows are held, and oldy keeps the last position for draw_screen to erase.
void move_player() {
    if (key[KEY_UP] && p1.y != 1) {
        p1.oldy = p1.y;
        // Double Player Speed steps by 2, but only by 1 from y 2 (or 398), so the flag stops on 1
        // rather than 0 (or on 399 rather than 400).
        p1.y -= (runs(2) && p1.y != 2) ? 2 : 1;
    } else if (key[KEY_DOWN] && p1.y != 399) {
        p1.oldy = p1.y;
        p1.y += (runs(2) && p1.y != 398) ? 2 : 1;
    }
}

void move_bot() {
    // The computer follows only while the missile flies toward it (directions 2 and 3) and is at x
    // 275 or less. It moves one row per frame to bring its flag centre, y + 40, onto the missile's
    // y.
    if ((bl.dir != 2 && bl.dir != 3) || bl.x > 275) return;
    if (bl.y < b1.y + 40 && b1.y != 1) {
        b1.oldy = b1.y;
        b1.y -= 1;
    } else if (bl.y > b1.y + 40 && b1.y != 399) {
        b1.oldy = b1.y;
        b1.y += 1;
    }
}

// Directions: 1 up-right, 2 up-left, 3 down-left, 4 down-right. Each step is one pixel on each
// axis, which is why check_ball can test exact values such as x == 605.
void move_ball() {
    switch (bl.dir) {
        case 1: bl.x += 1; bl.y -= 1; break;
        case 2: bl.x -= 1; bl.y -= 1; break;
        case 3: bl.x -= 1; bl.y += 1; break;
        case 4: bl.x += 1; bl.y += 1; break;
    }
}

// Must run before move_ball. It turns the missile at y 0 and y 460, at x 605, where the missile
// reaches the player's flag at 625, and at x 15, the right edge of the computer's 15-wide flag.
void check_ball() {
    switch (bl.dir) {
        case 1:
            if (bl.y == 0) bl.dir = 4;
            if (bl.x == 605 && meets_flag(p1.y)) hit_player_flag(2);
            break;
        case 2:
            if (bl.y == 0) bl.dir = 3;
            if (bl.x == 15 && meets_flag(b1.y)) hit_bot_flag(1);
            break;
        case 3:
            if (bl.y == 460) bl.dir = 2;
            if (bl.x == 15 && meets_flag(b1.y)) hit_bot_flag(4);
            break;
        case 4:
            if (bl.y == 460) bl.dir = 1;
            if (bl.x == 605 && meets_flag(p1.y)) hit_player_flag(3);
            break;
    }
}

void check_win() {
    // Beyond x 627 the missile has got past the player's flag, so the game is lost. At x 12 or
    // less it got past the computer's flag, so the game is won with 50000 points.
    if (bl.x > 627) con = 1;
    if (bl.x <= 12) {
        p1.score += 50000;
        con = 5;
    }
    // A hit needs the shot's 12 by 12 box to lie wholly inside the missile's 20 by 20 box.
    // Example: missile at (506, 201) and shot at (510, 204) meet, since 506 <= 510, 522 <= 526,
    // 201 <= 204 and 216 <= 221.
    if (bul.active && bl.x <= bul.x && bul.x + 12 <= bl.x + 20 && bl.y <= bul.y &&
        bul.y + 12 <= bl.y + 20) {
        con = -1;
        // The shot moves on (and is reset) later in this frame; the
        // explosion belongs where it met the missile.
        boomx = bul.x;
        boomy = bul.y;
    }
}

void check_shoot() {
    // One shot at a time: Space does nothing while a shot is in flight.
    if (!key[KEY_SPACE] || bul.active) return;
    play(plsht, 255, 128, 1000, 0);
    bul.active = 1;
    // The shot leaves the player's side at x 605, level with the middle of the flag, 40 rows below
    // its top.
    bul.x = 605;
    bul.y = p1.y + 40;
    bul.oldx = bul.x;
    bul.oldy = bul.y;
}

void update_shot() {
    if (bul.active) {
        bul.oldx = bul.x;
        // The shot moves 5 pixels left per frame.
        bul.x -= 5;
    }
    // At x 320 or less, the middle of the field, the shot is dropped and the 20 by 16 patch where
    // it ended is painted over.
    if (bul.x <= 320) {
        fill(310, bul.y - 8, 330, bul.y + 8, background());
        bul.x = 0;
        bul.active = 0;
        bul.oldx = 0;
    }
}

// A new icon appears each time the score has grown 5000 past the last spawn. Clearing active ends
// any effect still running. The icon waits at x 350, y 40..439, for 2000 frames.
void check_powerups() {
    if (p1.score < plus1.lastspawn + 5000) return;
    plus1.lastspawn = p1.score;
    plus1.active = 0;
    plus1.timer = 2000;
    plus1.visible = 1;
    plus1.type = std::rand() % 8 + 1;
    plus1.x = 350;
    plus1.y = std::rand() % 400 + 40;
}

void update_powerups() {
    if (plus1.visible == 1) {
        // Either the missile or the shot collects the icon when its x lies in 348..372, the icon's
        // column, and its rows fall within these bounds.
        bool by_missile = plus1.y >= bl.y - 5 && plus1.y + 20 <= bl.y + 25 && bl.x > 347 && bl.x <= 372;
        bool by_laser = plus1.y + 25 >= bul.y && plus1.y <= bul.y + 5 && bul.x > 347 && bul.x <= 372;
        if (by_missile || by_laser) {
            play(powsound, 255, 128, 1000, 0);
            plus1.visible = 0;
            plus1.active = 1;
            // The freeze effects (6 and 7) last 400 frames; the others last 1500.
            plus1.timer = (plus1.type == 6 || plus1.type == 7) ? 400 : 1500;
        }
    }
    // The timer falls by one each frame. At 0 an active effect ends, and its type is cleared so
    // that runs() stops matching.
    if (plus1.timer == 0 && plus1.active == 1) {
        plus1.visible = 0;
        plus1.active = 0;
        plus1.type = 0;
    }
    if (plus1.timer != 0) plus1.timer -= 1;
    // An icon that is never collected is hidden two frames before its 2000-frame timer runs out.
    if (plus1.visible == 1 && plus1.timer == 2) plus1.visible = 0;
    // Collection sets the timer to 1500, and the same call lowers it to 1499. So this recolours
    // only once, in the frame of collection, with each of r, g and b in 1..255.
    if (runs(5) && plus1.timer > 1498) {
        r = std::rand() % 255 + 1;
        g = std::rand() % 255 + 1;
        b = std::rand() % 255 + 1;
        if (buffer) clear_to_color(buffer, background());
    }
    // Two frames before Color Change ends, the colours go back to black and the buffer is cleared
    // of the old field colour.
    if (runs(5) && plus1.timer == 2) {
        r = g = b = 0;
        if (buffer) clear_to_color(buffer, makecol(0, 0, 0));
    }
}

// Each object is erased at its old place with the background and drawn at its new place on the
// buffer. Only the final show_buffer reaches the screen.
void draw_screen() {
    int bg = background();
    // The patch reaches 2 pixels beyond the sprite on every side, so it covers the previous
    // frame's sprite, which was one pixel off on each axis.
    fill(bl.x - 2, bl.y - 2, bl.x + 22, bl.y + 22, bg);
    // The sprite is flipped to point the way the missile flies.
    switch (bl.dir) {
        case 1: sprite(buffer, missle, bl.x, bl.y); break;
        case 2: sprite_h(buffer, missle, bl.x, bl.y); break;
        case 3: sprite_vh(buffer, missle, bl.x, bl.y); break;
        case 4: sprite_v(buffer, missle, bl.x, bl.y); break;
    }
    fill(625, p1.oldy, 640, p1.oldy + 80, bg);
    // Flags are drawn only once 1 or 2 has been chosen; the unchosen flag goes to the computer at
    // x 0.
    if (p1.flag == 1 || p1.flag == 2) {
        BITMAP* mine = p1.flag == 1 ? usaflag : ussrflag;
        BITMAP* theirs = p1.flag == 1 ? ussrflag : usaflag;
        sprite(buffer, mine, 625, p1.y);
        fill(0, b1.oldy, 15, b1.oldy + 80, bg);
        sprite(buffer, theirs, 0, b1.y);
    }
    if (plus1.visible == 1) sprite(buffer, icon(plus1.type), plus1.x, plus1.y);
    // In the effect's last frame, the icon's square and the message strip at the top are wiped.
    if (plus1.timer == 1) {
        fill(plus1.x, plus1.y, plus1.x + 20, plus1.y + 20, bg);
        fill(20, 0, 600, 30, bg);
    }
    // While an effect runs, its icon's square is kept clear.
    if (plus1.active == 1) fill(plus1.x, plus1.y, plus1.x + 20, plus1.y + 20, bg);
    if (bul.active) {
        fill(bul.oldx - 8, bul.oldy - 8, bul.oldx + 8, bul.oldy + 8, bg);
        sprite(buffer, las, bul.x - 6, bul.y - 6);
    }
    if (buffer) {
        if (plus1.active == 1 && plus1.timer > 1 && plus1.type >= 1 && plus1.type <= 8) {
            const effect_text& t = texts[plus1.type - 1];
            // Color Change's message sits on white; the other messages sit on the field colour.
            int back = plus1.type == 5 ? makecol(255, 255, 255) : bg;
            textout_ex(buffer, font, t.text, 280, 15, makecol(t.fr, t.fg, t.fb), back);
        }
        textprintf_ex(buffer, font, 80, 470, yellow(), makecol(0, 0, 0), "%i", p1.score);
        textout_ex(buffer, font, "Score:", 20, 470, yellow(), bg);
    }
    show_buffer();
}

// Mega Speed removes the sleep and Slow Motion makes it 10 ms. Otherwise the sleep shrinks as the
// score grows: 50000 points gives 2 ms, and above 100000 there is no sleep.
int nap_ms() {
    if (runs(1) && plus1.timer > 0) return 0;
    if (runs(3) && plus1.timer > 0) return 10;
    if (p1.score <= 30000) return 3;
    if (p1.score <= 70000) return 2;
    if (p1.score <= 100000) return 1;
    return 0;
}

bool nap() {
    // Enter opens the pause; only quitting from the pause ends play here.
    if (key[KEY_ENTER] && pause()) return true;
    wait_ms(nap_ms());
    return false;
}

// Draws straight onto the screen and polls the keyboard. C is checked before Esc, so holding both
// continues the game. The screen is then cleared, and the next frame's show_buffer puts the field
// back.
bool pause() {
    adjust(back1, 100, 128, 1000, 1);
    play(paused, 255, 128, 1000, 0);
    int bg = background();
    textout_ex(screen, font, "PAUSED:", 300, 230, yellow(), bg);
    textout_ex(screen, font, "Press C to continue", 300, 245, yellow(), bg);
    textout_ex(screen, font, "Press ESC to quit", 300, 265, yellow(), bg);
    for (;;) {
        if (key[KEY_C]) break;
        wait_ms(3);
        if (key[KEY_ESC]) return true;
    }
    adjust(back1, 255, 128, 1000, 1);
    clear_to_color(screen, bg);
    return false;
}

// The order matters: check_ball reads the direction before move_ball applies it, and check_win
// tests the moved missile. A frozen flag skips its move: 6 freezes the computer, 7 the player.
bool frame() {
    std::srand(std::time(nullptr));
    if (!runs(7)) move_player();
    if (!runs(6)) move_bot();
    check_ball();
    move_ball();
    draw_screen();
    check_win();
    // Score Boost gives 3 points a frame, Score Frozen gives none, and otherwise it is 1.
    if (runs(4) && plus1.timer > 0)
        p1.score += 3;
    else if (!runs(8))
        p1.score += 1;
    check_shoot();
    update_shot();
    check_powerups();
    update_powerups();
    // Esc is checked before nap, so it quits without going through the pause.
    if (key[KEY_ESC]) return true;
    return nap();
}

// Leaves p1.flag untouched, so another game keeps the chosen flag. The missile starts at the
// centre heading down-left.
void reset_game() {
    bl.x = 320;
    bl.y = 240;
    bl.dir = 3;
    b1.y = b1.oldy = 200;
    p1.y = p1.oldy = 200;
    p1.score = 0;
    bul.active = 0;
    bul.x = 0;
    plus1.visible = plus1.active = plus1.timer = plus1.lastspawn = 0;
    r = g = b = 0;
}

// ---- the screens around play ----

void credits() {
    // Four cards held for 3500, 2500, 2500 and 3500 ms; the title picture is drawn over the last
    // card.
    int blue = makecol(0, 0, 255), red = makecol(255, 0, 0);
    sprite(screen, author, 0, 0);
    textout_ex(screen, font, "Developed by", 300, 50, blue, red);
    wait_ms(3500);
    clear_to_color(screen, makecol(155, 0, 0));
    textout_ex(screen, font, "In the Allegro game library", 400, 300, blue, red);
    wait_ms(2500);
    clear_to_color(screen, makecol(155, 0, 0));
    textout_ex(screen, font, "Using Forgebench", 200, 100, blue, red);
    wait_ms(2500);
    sprite(screen, title, 0, 0);
    wait_ms(3500);
}

// Returns true on Esc before any flag is chosen; otherwise it loops until 1 or 2 is pressed. With
// both held, the flag ends as 2, since 2 is checked last.
bool instructions() {
    int red = makecol(255, 0, 0), ink = yellow(), black = makecol(0, 0, 0);
    auto say = [&](const char* s, int x, int y) { textout_ex(screen, font, s, x, y, ink, black); };
    clear_to_color(screen, black);

    rect(screen, 10, 45, 600, 195, red);
    say("Game Description:", 100, 50);
    say("The idea of the game is similar to Rallix", 50, 70);
    say("but there are flags in place of paddles and a missle instead of a ball", 15, 90);
    say("Try to survive as long as possible to get a high score", 15, 110);
    say("Sometimes, powerups will appear. Shoot them to activate them", 15, 130);
    say("As your score gets higher, the missle will get faster", 15, 150);
    say("The flag you choose will be on the right side of the screen", 15, 170);

    rect(screen, 35, 245, 135, 475, red);
    say("Powerups:", 40, 250);
    BITMAP* icons[] = {pwup1, pwup2, pwup3, pwup4, pwup5, pwup6, pwup7};
    for (int i = 0; i < 7; ++i) sprite(screen, icons[i], 44, 270 + 30 * i);
    sprite(screen, pwup8, 74, 270);

    rect(screen, 160, 230, 285, 340, red);
    say("Other Objects:", 170, 235);
    sprite(screen, usaflag, 165, 255);
    sprite(screen, ussrflag, 185, 255);
    sprite(screen, missle, 205, 255);

    rect(screen, 275, 345, 630, 475, red);
    say("Controls:", 320, 350);
    say("Use the arrow keys to move up and down", 290, 370);
    say("Press 1 to continue as USA or 2 to be USSR", 280, 390);
    say("You can press ENTER to pause at any time", 280, 410);
    say("Press SPACE to shoot", 280, 430);
    say("You can press ESC at any time to quit", 280, 450);

    while (p1.flag == 0) {
        if (key[KEY_ESC]) return true;
        if (key[KEY_1]) p1.flag = 1;
        if (key[KEY_2]) p1.flag = 2;
        wait_ms(10);
    }
    return false;
}

namespace {

// The sequence all three end screens share: a yellow disc grows from
// (cx, cy), then the score page waits for A (again) or Q (quit).
void end_screen(int cx, int cy, const char* headline, int hx, int hy) {
    // Play music stops; the disc then grows from radius 10 to 300, one step every 6 ms.
    stop(back1);
    play(lose, 255, 128, 1000, 0);
    for (int radius = 10; radius <= 300; ++radius) {
        circlefill(screen, cx, cy, radius, yellow());
        wait_ms(6);
    }
    wait_ms(600);
    // The opening sound plays once here (loop 0), unlike its looping start in play_all.
    play(start, 200, 128, 1000, 0);

    int blue = makecol(0, 0, 255), red = makecol(255, 0, 0);
    if (buffer) {
        clear_to_color(buffer, red);
        if (headline) textout_ex(buffer, font, headline, hx, hy, blue, red);
        textout_ex(buffer, font, "Your score was:", 280, 240, blue, red);
        textprintf_ex(buffer, font, 400, 240, yellow(), makecol(0, 0, 0), "%i", p1.score);
        textout_ex(buffer, font, "Press Q to quit or A to play again", 280, 260, blue, red);
    }
    show_buffer();

    // A sets con to 0 and returns for another game. Q returns with con still set, which ends the
    // program. With both held, A is checked first, so a new game starts.
    while (con != 0) {
        if (key[KEY_A]) con = 0;
        if (key[KEY_Q]) return;
        wait_ms(10);
    }
}

}  // namespace

// The disc is centred where the laser met the missile; win and after_game centre it on the
// missile.
void explode() { end_screen(boomx, boomy, "You shot the missle dumbass!!!", 230, 140); }
void win() { end_screen(bl.x, bl.y, "YOU WON!!!", 240, 210); }
void after_game() { end_screen(bl.x, bl.y, nullptr, 0, 0); }

// Only Allegro itself, the screen mode and the back buffer are required. A picture or sample that
// fails to load stays null, and the helpers above skip it.
bool start_up() {
    if (allegro_init() != 0) {
        std::fprintf(stderr, "Rallix War: cannot start Allegro (is there a display?)\n");
        return false;
    }
    install_timer();
    install_keyboard();
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "Rallix War: cannot open a 640x480 screen: %s\n", allegro_error);
        return false;
    }

    author = load_bitmap("Graphics/author.bmp", nullptr);
    title = load_bitmap("Graphics/title.bmp", nullptr);
    usaflag = load_bitmap("Graphics/usaflag.bmp", nullptr);
    ussrflag = load_bitmap("Graphics/ussrflag.bmp", nullptr);
    missle = load_bitmap("Graphics/missle.bmp", nullptr);
    pwup1 = load_bitmap("Graphics/pwup1.bmp", nullptr);
    pwup2 = load_bitmap("Graphics/pwup2.bmp", nullptr);
    pwup3 = load_bitmap("Graphics/pwup3.bmp", nullptr);
    pwup4 = load_bitmap("Graphics/pwup4.bmp", nullptr);
    pwup5 = load_bitmap("Graphics/pwup5.bmp", nullptr);
    pwup6 = load_bitmap("Graphics/pwup6.bmp", nullptr);
    pwup7 = load_bitmap("Graphics/pwup7.bmp", nullptr);
    pwup8 = load_bitmap("Graphics/pwup8.bmp", nullptr);
    las = load_bitmap("Graphics/laser.bmp", nullptr);
    back1 = load_sample("Sound_FX/back.wav");
    start = load_sample("Sound_FX/start.wav");
    paused = load_sample("Sound_FX/pause.wav");
    hitflag = load_sample("Sound_FX/hit_flag.wav");
    lose = load_sample("Sound_FX/lose.wav");
    plsht = load_sample("Sound_FX/lazer.wav");
    powsound = load_sample("Sound_FX/powerup.wav");
    buffer = create_bitmap(640, 480);
    if (!buffer) {
        std::fprintf(stderr, "Rallix War: out of memory for the back buffer\n");
        return false;
    }
    return true;
}

// Each pass of the loop is one game: reset, show the field under the "Press P to play" prompt,
// then run frames until con leaves 0. Esc at any wait returns 0.
int play_all() {
    play(start, 200, 128, 1000, 1);
    credits();
    if (instructions()) return 0;

    for (;;) {
        std::srand(std::time(nullptr));
        reset_game();
        con = 0;
        clear_to_color(buffer, makecol(0, 0, 0));
        draw_screen();
        show_buffer();
        textout_ex(screen, font, "Press P to play", 250, 205, makecol(255, 0, 0), makecol(0, 0, 0));
        for (;;) {
            if (key[KEY_P]) break;
            if (key[KEY_ESC]) return 0;
            wait_ms(10);
        }
        // P stops the looping opening music; back1 is stopped and restarted so the play music
        // begins from the top.
        stop(start);
        clear_to_color(buffer, makecol(0, 0, 0));
        stop(back1);
        play(back1, 255, 128, 1000, 1);

        while (con == 0)
            if (frame()) return 0;

        // -1 means the laser hit the missile, 5 means won, and anything else means lost.
        if (con == -1)
            explode();
        else if (con == 5)
            win();
        else
            after_game();
        // Only A on the score page resets con to 0; otherwise the program ends with status 0.
        if (con != 0) return 0;
    }
}

// Exit status 1 when start-up fails, otherwise whatever play_all returns.
int run() { return start_up() ? play_all() : 1; }

}  // namespace rallix
