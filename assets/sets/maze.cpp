// Hedgewander: title, credit and level cards, the wall thud and five tunes.
#include <string>
#include <vector>

#include "art.h"
#include "registry.h"
#include "synth.h"

using namespace art;

namespace {

// Every card is 640 x 480. hedge_border and all the centred text use W and H, so changing them
// moves the border and the centring together.
const int W = 640, H = 480;
// HEDGE fills a wall cell. HEDGE_LIGHT is its top strip and the row of beads on the border.
// HEDGE_DARK is the shadow strip along its bottom.
const Color HEDGE = rgb(34, 110, 46), HEDGE_DARK = rgb(18, 64, 28), HEDGE_LIGHT = rgb(70, 160, 70);
const Color GRAVEL = rgb(206, 180, 128);

// Vuz as he looks in the game: green face, black eyes, red smile.
void vuz(Canvas& c, double cx, double cy, double r) {
    // The outline is a disc 8% wider than r, painted first, so the face drawn over it leaves only
    // a thin dark ring. Swapping the two calls would hide the face.
    c.circle(cx, cy, r + r * 0.08, rgb(10, 40, 10));
    c.circle(cx, cy, r, rgb(20, 255, 20));
    c.circle(cx - r * 0.4, cy - r * 0.3, r * 0.2, BLACK);
    c.circle(cx + r * 0.4, cy - r * 0.3, r * 0.2, BLACK);
    // The smile is nine overlapping red dots along a parabola. t runs from -1 to 1 in quarters.
    // Each dot sits at cy + 0.5r - t²·0.2r, so the middle dot (t = 0) is lowest at cy + 0.5r and
    // the end dots are at cy + 0.3r. Screen y grows downward, so the ends curve up.
    for (int i = 0; i <= 8; ++i) {
        double t = (i - 4) / 4.0;
        c.circle(cx + t * r * 0.45, cy + r * 0.42 - (t * t) * r * 0.2 + r * 0.08, r * 0.16, rgb(255, 20, 20));
    }
}

// A hedge maze seen from above, drawn on a grid of `cell` pixels.
void hedge_maze(Canvas& c, int ox, int oy, int cell, const std::vector<std::string>& rows) {
    // Each string is one row and each character one cell, and rows may differ in length. '#' is
    // hedge, 'E' is gravel with a blue exit, and anything else is plain gravel.
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i) {
            int px = ox + int(i) * cell, py = oy + int(j) * cell;
            char ch = rows[j][i];
            if (ch == '#') {
                c.rect(px, py, cell, cell, HEDGE);
                // Integer division sets the strip heights. With a 26-pixel cell the light top
                // strip is 6 pixels and the dark bottom strip is 5.
                c.rect(px, py, cell, cell / 4, HEDGE_LIGHT);
                c.rect(px, py + cell - cell / 5, cell, cell / 5, HEDGE_DARK);
            } else {
                c.rect(px, py, cell, cell, GRAVEL);
                // The exit square is inset 2 pixels on each side, so a ring of gravel stays
                // visible around it.
                if (ch == 'E') c.round_rect(px + 2, py + 2, cell - 4, cell - 4, 4, rgb(20, 20, 240));
            }
        }
}

// A border of hedge around the card, with a coloured inner line that tells
// the cards apart.
void hedge_border(Canvas& c, Color line) {
    // The four 24-pixel bands overlap at the corners. Each later band simply paints over the same
    // hedge colour there.
    c.rect(0, 0, W, 24, HEDGE);
    c.rect(0, H - 24, W, 24, HEDGE);
    c.rect(0, 0, 24, H, HEDGE);
    c.rect(W - 24, 0, 24, H, HEDGE);
    // Beads of radius 7 are placed every 16 pixels along each band's centre line, 12 pixels in
    // from the edge, so neighbours are separated by a 2-pixel gap.
    for (int i = 0; i < W; i += 16) {
        c.circle(i + 8, 12, 7, HEDGE_LIGHT);
        c.circle(i + 8, H - 12, 7, HEDGE_LIGHT);
    }
    for (int j = 0; j < H; j += 16) {
        c.circle(12, j + 8, 7, HEDGE_LIGHT);
        c.circle(W - 12, j + 8, 7, HEDGE_LIGHT);
    }
    // The frame lies on the inner edge of the bands. Its colour is the only thing that tells one
    // card's border from another.
    c.frame(24, 24, W - 48, H - 48, 4, line);
}

Canvas title_card() {
    Canvas c(W, H);
    c.vgradient(0, 0, W, H, rgb(120, 190, 250), rgb(210, 235, 255));
    // The 21 columns of 26 pixels span 546 pixels from x = 47, leaving 47 pixels on each side, so
    // the maze is centred. Its 7 rows end at y = 432, above the bottom band at 456.
    hedge_maze(c, 47, 250, 26,
               {"#####################", "#...#.....#.......#.#", "#.#.#.###.#.#####.#.#",
                "#.#...#...#.#...#...#", "#.#####.###.#.#.###.#", "#.......#.....#....E#",
                "#####################"});
    // This is the centre of cell (1, 1), the first open cell of the second row, at (86, 289).
    // Radius 11 plus the 8% outline stays within the 13-pixel half cell.
    vuz(c, 47 + 26 * 1.5, 250 + 26 * 1.5, 11);
    hedge_border(c, rgb(255, 214, 60));
    c.text_outlined("Hedgewander", W / 2, 70, 72, rgb(255, 224, 80), rgb(20, 60, 20), 5, Align::Center,
                    Font::SerifBold);
    c.text_outlined("A maze game", W / 2, 170, 34, WHITE, rgb(20, 60, 20), 3, Align::Center);
    return c;
}

Canvas credit_card() {
    Canvas c(W, H);
    c.vgradient(0, 0, W, H, rgb(18, 40, 24), rgb(8, 16, 10));
    hedge_border(c, rgb(240, 120, 60));
    c.text_outlined("The Brightcourt", W / 2, 140, 56, WHITE, rgb(10, 40, 10), 3, Align::Center,
                    Font::SerifBold);
    c.text_outlined("Team", W / 2, 210, 56, WHITE, rgb(10, 40, 10), 3, Align::Center, Font::SerifBold);
    vuz(c, W / 2, 340, 40);
    c.text("Vuz and his mazes", W / 2, 400, 26, rgb(200, 240, 200), Align::Center);
    return c;
}

Canvas level_card(int n, Color line, const std::string& sub) {
    Canvas c(W, H);
    // The background fades from a darker copy of the card's line colour down to near black, so
    // each level card's tint follows the colour passed in.
    c.vgradient(0, 0, W, H, shade(line, 0.35), rgb(10, 10, 10));
    hedge_border(c, line);
    c.text_outlined("Level " + std::to_string(n), W / 2, 120, 110, WHITE, shade(line, 0.5), 5,
                    Align::Center, Font::SansBold);
    c.text_outlined(sub, W / 2, 270, 36, rgb(255, 240, 180), BLACK, 2, Align::Center);
    // n faces are spaced 90 pixels apart and centred on W / 2. For n = 3 the centres are at x =
    // 230, 320 and 410; for n = 1 there is a single face at 320.
    for (int i = 0; i < n; ++i) vuz(c, W / 2 - (n - 1) * 45 + i * 90, 370, 30);
    return c;
}

// tune renders the song settings into a wave and writes it under music/ in the output folder.
void tune(const std::string& out, const std::string& file, snd::Song s) {
    snd::Wave w = snd::song(s);
    snd::save_wav(w, assets::path(out, "music/" + file));
}

void generate(const std::string& out) {
    title_card().save_bmp(assets::path(out, "images/Title.bmp"));
    credit_card().save_bmp(assets::path(out, "images/author.bmp"));
    level_card(1, rgb(80, 200, 90), "Find the blue exit").save_bmp(assets::path(out, "images/round1.bmp"));
    level_card(2, rgb(70, 140, 240), "The mazes get harder").save_bmp(assets::path(out, "images/round2.bmp"));
    level_card(3, rgb(220, 70, 70), "The last maze").save_bmp(assets::path(out, "images/round3.bmp"));

    snd::Wave wall = snd::thud(90, 0.18, 0.9);
    snd::save_wav(wall, assets::path(out, "music/hit_wall.wav"));

    // One Song value is reused for all five tunes.
    snd::Song s;  // opening screens: calm and bright
    s.bpm = 96;
    s.root = "F3";
    s.chords = {0, 3, 4, 0};
    s.repeats = 1;
    s.lead = snd::Shape::Triangle;
    s.drums = false;
    s.seed = 61;
    tune(out, "manger6.wav", s);

    // Resetting to snd::Song{} before each tune restores every field to its default. Without it,
    // settings such as drums = false from the opening tune would carry into the rounds.
    s = snd::Song{};  // round 1: quick and cheerful
    s.bpm = 140;
    s.root = "A3";
    s.chords = {0, 3, 5, 4};
    s.repeats = 2;
    s.lead = snd::Shape::Square;
    s.seed = 11;
    tune(out, "eastjesus.wav", s);

    s = snd::Song{};  // round 2: minor, driving
    s.bpm = 116;
    s.root = "E3";
    s.minor = true;
    s.chords = {0, 0, 5, 6};
    s.repeats = 1;
    s.lead = snd::Shape::Saw;
    s.lead_vol = 0.18;
    s.seed = 22;
    tune(out, "brainstew.wav", s);

    s = snd::Song{};  // round 3: slow and uneasy
    s.bpm = 88;
    s.root = "D3";
    s.minor = true;
    s.chords = {0, 5, 2, 6};
    s.repeats = 1;
    s.lead = snd::Shape::Sine;
    s.bass = snd::Shape::Square;
    s.bass_vol = 0.2;
    s.seed = 33;
    tune(out, "sarajevo.wav", s);

    s = snd::Song{};  // closing: a happy march
    s.bpm = 124;
    s.root = "G3";
    s.chords = {0, 4, 5, 3};
    s.repeats = 1;
    s.lead = snd::Shape::Triangle;
    s.arpeggio = false;
    s.seed = 44;
    tune(out, "holiday.wav", s);
}

}  // namespace

// Registers generate under the set name "maze".
BC_ASSET_SET("maze", generate);
