// Tessmark: credit and title cards, the sliding piece, the wall thump and two tunes.
#include "art.h"
#include "registry.h"
#include "synth.h"

using namespace art;

namespace {

// The game's own cell colours, so the cards show what the player will see.
const Color FLOOR = rgb(188, 188, 188);
const Color WALL = rgb(255, 30, 30);
const Color TARGET = rgb(30, 30, 255);
const Color GOLD = rgb(255, 204, 40);
const Color INK = rgb(30, 22, 8);

// The piece: a gold tile with a dark rim, bright on grey, red and blue alike.
Canvas piece() {
    Canvas c(20, 20, MAGENTA);
    c.smooth = false;
    c.round_rect(0, 0, 20, 20, 4, INK);
    c.round_rect(2, 2, 16, 16, 3, GOLD);
    c.rect(4, 4, 12, 2, rgb(255, 244, 170));  // highlight
    c.rect(4, 6, 2, 9, rgb(255, 244, 170));
    c.rect(14, 8, 2, 8, rgb(200, 140, 10));  // shadow side
    c.rect(7, 14, 9, 2, rgb(200, 140, 10));
    c.rect(8, 8, 4, 4, INK);  // a stud in the middle
    return c;
}

// A few cells of a level with the piece's path drawn over them.
void mini_board(Canvas& c, int ox, int oy, int cell) {
    const char* rows[] = {
        "##########",
        "#P.....#.#",
        "#........#",
        "#.#......#",
        "#.....#..#",
        "#..T.....#",
        "##########",
    };
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 10; ++k) {
            char ch = rows[r][k];
            Color col = ch == '#' ? WALL : ch == 'T' ? TARGET : FLOOR;
            c.rect(ox + k * cell, oy + r * cell, cell, cell, col);
            c.frame(ox + k * cell, oy + r * cell, cell, cell, 1, shade(col, 0.85));
        }
    // Path: right to the wall, down, left, then down onto the target.
    Color trail = rgb(255, 255, 255, 210);
    auto mid = [&](int k, int r) { return Point{ox + k * cell + cell / 2.0, oy + r * cell + cell / 2.0}; };
    Point a = mid(1, 1), b = mid(6, 1), d = mid(6, 3), e = mid(3, 3), f = mid(3, 5);
    c.line(a.x, a.y, b.x, b.y, 3, trail);
    c.line(b.x, b.y, d.x, d.y, 3, trail);
    c.line(d.x, d.y, e.x, e.y, 3, trail);
    c.line(e.x, e.y, f.x, f.y - 8, 3, trail);
    c.polygon({{f.x - 7, f.y - 10}, {f.x, f.y}, {f.x + 7, f.y - 10}}, trail);
    Canvas p = piece().scaled(cell, cell);
    c.blit(p, ox + cell, oy + cell, true);
}

Canvas author_card() {
    Canvas c(640, 480);
    c.vgradient(0, 0, 640, 480, rgb(18, 24, 58), rgb(40, 18, 60));
    // A floor of tiles along the bottom, in the game's colours.
    for (int k = 0; k < 32; ++k) {
        Color col = k % 7 == 3 ? WALL : k % 11 == 6 ? TARGET : FLOOR;
        c.rect(k * 20, 440, 20, 40, shade(col, 0.55));
        c.frame(k * 20, 440, 20, 40, 1, shade(col, 0.4));
    }
    c.text_block({"a puzzle made with care by"}, 320, 120, 26, 0, rgb(200, 205, 235), Font::Sans);
    c.text_outlined("Brightcourt", 320, 165, 72, GOLD, INK, 4, Align::Center, Font::SerifBold);
    c.text_outlined("Workshop", 320, 250, 56, rgb(250, 250, 255), INK, 3, Align::Center, Font::SerifBold);
    Canvas p = piece().scaled(60, 60);
    c.blit(p, 290, 340, true);
    c.text("slide  -  stop  -  think", 320, 410, 20, rgb(170, 175, 210), Align::Center, Font::Sans);
    return c;
}

Canvas title_card() {
    Canvas c(640, 480);
    c.vgradient(0, 0, 640, 480, rgb(24, 20, 44), rgb(10, 10, 24));
    c.text_outlined("TESSMARK", 320, 36, 84, GOLD, INK, 5, Align::Center, Font::SerifBold);
    c.text("the sliding-block puzzle", 320, 140, 30, rgb(235, 235, 250), Align::Center, Font::Sans);
    mini_board(c, 170, 200, 30);
    c.frame(168, 198, 304, 214, 2, rgb(250, 250, 255));
    c.text("Five levels. Stop on the blue square.", 320, 432, 24, rgb(210, 215, 240), Align::Center,
           Font::Sans);
    return c;
}

snd::Wave wall_thump() {
    snd::Wave w = snd::thud(95, 0.22, 0.95);
    snd::Env e;
    e.attack = 0.001;
    e.decay = 0.06;
    e.sustain = 0.0;
    e.release = 0.02;
    snd::mix(w, snd::noise(0.05, 0.5, e, 1800, 7), 0.0, 0.6);
    snd::normalize(w, 0.9);
    return w;
}

// Looping tunes: whole bars and no fades, so the loop point does not click.
snd::Wave calm_tune() {
    snd::Song s;
    s.bpm = 112;
    s.root = "F3";
    s.chords = {0, 3, 5, 4, 0, 3, 1, 4};
    s.repeats = 2;
    s.lead = snd::Shape::Triangle;
    s.bass = snd::Shape::Sine;
    s.lead_vol = 0.3;
    s.seed = 611;
    return snd::song(s);
}

snd::Wave tense_tune() {
    snd::Song s;
    s.bpm = 138;
    s.root = "A2";
    s.minor = true;
    s.chords = {0, 5, 2, 6, 0, 3, 4, 4};
    s.repeats = 2;
    s.lead = snd::Shape::Square;
    s.bass = snd::Shape::Saw;
    s.bass_vol = 0.22;
    s.seed = 1003;
    return snd::song(s);
}

void generate(const std::string& out) {
    author_card().save_bmp(assets::path(out, "Graphics/author.bmp"));
    title_card().save_bmp(assets::path(out, "Graphics/title.bmp"));
    piece().save_bmp(assets::path(out, "Graphics/player.bmp"));
    snd::save_wav(wall_thump(), assets::path(out, "Sound_FX/hitwall.wav"));
    snd::save_wav(calm_tune(), assets::path(out, "Sound_FX/bgtlv9.wav"));
    snd::save_wav(tense_tune(), assets::path(out, "Sound_FX/bglv10.wav"));
}

}  // namespace

BC_ASSET_SET("ruzezi", generate);
