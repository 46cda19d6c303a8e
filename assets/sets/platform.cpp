// Tobbin: tiles, the hero, two kinds of bots, the fireball, the title and the sounds.
#include <cmath>
#include <fstream>

#include "art.h"
#include "registry.h"
#include "synth.h"

using namespace art;

namespace {

// INK is the outline colour given to outline_keyed for the hero and both bots.
const Color INK = rgb(25, 20, 30);
const Color SKY = rgb(120, 190, 250);
const Color SKIN = rgb(250, 205, 160);
const Color HAIR = rgb(230, 110, 20);
const Color TUNIC = rgb(40, 150, 60);
const Color BOOT = rgb(90, 50, 20);

// Sprites start from a MAGENTA fill with smoothing off, so shapes get hard pixel edges with no
// blended colours against the background.
Canvas keyed(int w, int h) {
    Canvas c(w, h, MAGENTA);
    c.smooth = false;
    return c;
}

// ---- tiles (40 x 40) ----

Canvas sky_tile() { return Canvas(40, 40, SKY); }

Canvas brick_tile() {
    // The background is the mortar colour, which shows through the 1-pixel gaps left around each
    // 18 x 8 brick.
    Canvas c(40, 40, rgb(120, 50, 30));  // mortar
    Color b = rgb(190, 80, 45);
    for (int row = 0; row < 4; ++row) {
        // Rows are 10 pixels tall, and odd rows start at x = -10, so they are staggered by half a
        // brick. The part-brick at the left of an odd row (x 0..8) and the one at its right (x
        // 30..39) join into one brick when tiles sit side by side.
        int y = row * 10, off = row % 2 ? -10 : 0;
        for (int x = off; x < 40; x += 20) {
            c.rect(x + 1, y + 1, 18, 8, b);
            // Each brick gets a lighter 2-pixel top edge and a darker 2-pixel bottom edge, drawn
            // over its face.
            c.rect(x + 1, y + 1, 18, 2, shade(b, 1.2));
            c.rect(x + 1, y + 7, 18, 2, shade(b, 0.8));
        }
    }
    return c;
}

Canvas spike_tile() {
    Canvas c(40, 40, SKY);
    c.smooth = false;
    c.rect(0, 34, 40, 6, rgb(70, 70, 80));
    // Four spikes, each 10 pixels wide, rise from a base at y = 35 to a tip at y = 6. The second
    // polygon darkens each spike's right half.
    for (int k = 0; k < 4; ++k) {
        double x = k * 10;
        c.polygon({{x, 35}, {x + 5, 6}, {x + 10, 35}}, rgb(200, 205, 215));
        c.polygon({{x + 5, 6}, {x + 10, 35}, {x + 6, 35}}, rgb(130, 135, 150));
        c.line(x + 5, 6, x + 5, 9, 1, WHITE);
    }
    return c;
}

Canvas grass_tile() {
    Canvas c(40, 40, rgb(60, 160, 50));
    c.smooth = false;
    // Tuft positions come from fixed modular steps rather than randomness, so the tile is the same
    // on every run. For example, k = 1 gives (13, 11) and k = 3 gives (39, 25).
    for (int k = 0; k < 14; ++k) {
        int x = (k * 13) % 40, y = 4 + (k * 7) % 32;
        c.line(x, y + 6, x + 2, y, 1.5, rgb(40, 120, 35));
        c.line(x + 4, y + 6, x + 3, y + 1, 1.5, rgb(110, 210, 80));
    }
    return c;
}

// A band of cloud that joins its neighbours to the left and right.
Canvas cloud_tile() {
    Canvas c(40, 40, SKY);
    Color w = rgb(250, 252, 255), g = rgb(215, 225, 240);
    // The grey shade layer goes first. The white layer is drawn slightly higher over it, leaving a
    // grey lip underneath.
    c.rect(0, 14, 40, 16, g);
    c.circle(8, 20, 11, g);
    c.circle(28, 18, 13, g);
    c.rect(0, 14, 40, 13, w);
    c.circle(8, 18, 10, w);
    c.circle(28, 16, 12, w);
    // Puffs centred just past each edge (x = 44 and x = -4) share the same height and radius. The
    // band therefore meets the same shape at both sides when tiles are laid in a row.
    c.circle(44, 20, 9, w);
    c.circle(-4, 20, 9, w);
    return c;
}

// The finish: a chequered flag on its pole over a golden plinth (3 x 2 cells).
Canvas finish() {
    // 120 x 80 is three 40-pixel cells wide and two tall.
    Canvas c(120, 80, SKY);
    c.smooth = false;
    c.rect(0, 60, 120, 20, rgb(240, 190, 40));
    c.frame(0, 60, 120, 20, 2, rgb(150, 100, 10));
    c.text("FINISH", 60, 61, 16, INK, Align::Center);
    c.rect(14, 4, 5, 56, rgb(90, 90, 100));
    c.circle(16.5, 4, 4, rgb(255, 215, 0));
    // The flag is 8 columns by 4 rows of 10 x 8 checks, an 80 x 32 area starting just right of the
    // pole. The parity of r + k alternates white and INK.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 8; ++k)
            c.rect(19 + k * 10, 8 + r * 8, 10, 8, (r + k) % 2 ? WHITE : INK);
    c.frame(19, 8, 80, 32, 1, INK);
    return c;
}

// ---- the hero, facing right ----

void hero_body(Canvas& c, int lean) {
    // The body is drawn after the legs, so the tunic and belt cover the top ends of the legs at y
    // = 25.
    c.rect(13, 12, 14, 14, TUNIC);               // tunic
    c.rect(13, 22, 14, 3, rgb(120, 80, 30));     // belt
    c.circle(20, 8, 7, SKIN);                    // head
    c.rect(13, 0, 14, 5, HAIR);                  // hair
    c.rect(12, 2, 4, 7, HAIR);
    c.rect(23, 6, 2, 3, INK);                    // eye (right side: he faces right)
    c.rect(26, 9, 2, 2, SKIN);                   // nose
    // lean shifts the front arm sideways. Frame 0 passes 1 and frame 1 passes -2, so the arm
    // swings 3 pixels between the two walking frames.
    c.rect(24 + lean, 14, 4, 9, SKIN);           // front arm
}

Canvas hero(int frame) {
    Canvas c = keyed(40, 40);
    // Frame 0 draws legs apart. Any other value draws legs together.
    if (frame == 0) {  // legs apart
        c.polygon({{15, 25}, {19, 25}, {14, 36}, {10, 36}}, rgb(40, 60, 140));
        c.polygon({{21, 25}, {25, 25}, {30, 36}, {26, 36}}, rgb(40, 60, 140));
        c.rect(8, 36, 7, 4, BOOT);
        c.rect(26, 36, 8, 4, BOOT);
    } else {  // legs together, mid-stride
        c.rect(16, 25, 4, 11, rgb(40, 60, 140));
        c.rect(21, 25, 4, 11, rgb(40, 60, 140));
        c.rect(15, 36, 12, 4, BOOT);
    }
    hero_body(c, frame == 0 ? 1 : -2);
    // The outline is traced last so it goes around the whole finished silhouette.
    c.outline_keyed(INK, 1);
    return c;
}

Canvas hero_jump() {
    Canvas c = keyed(40, 40);
    c.rect(14, 24, 4, 8, rgb(40, 60, 140));   // knees up
    c.rect(22, 24, 4, 6, rgb(40, 60, 140));
    c.rect(12, 31, 7, 4, BOOT);
    c.rect(22, 29, 8, 4, BOOT);
    hero_body(c, 0);
    // The raised arm is drawn after hero_body, so it is added on top of the front arm that
    // hero_body already drew.
    c.rect(26, 2, 4, 12, SKIN);               // arm raised
    c.outline_keyed(INK, 1);
    return c;
}

// ---- bots, facing left ----

// First kind: a small grey walker with one red eye.
Canvas walker(int frame) {
    // The walker faces left, the opposite way to the hero, with its visor on the left side.
    Canvas c = keyed(40, 40);
    Color body = rgb(150, 155, 165);
    c.rect(19, 2, 2, 6, INK);           // antenna
    c.rect(17, 0, 6, 3, rgb(255, 60, 40));
    c.rect(7, 8, 26, 20, body);
    c.rect(7, 8, 26, 3, shade(body, 1.25));
    c.rect(9, 13, 10, 8, INK);          // visor on the left: it faces left
    c.rect(10, 15, 5, 4, rgb(255, 40, 30));
    c.rect(22, 14, 8, 2, shade(body, 0.7));
    c.rect(22, 18, 8, 2, shade(body, 0.7));
    // Frame 0 spreads the feet across x 7..33, and the other frame draws them closer, across x
    // 11..29. Alternating the two looks like a stride.
    if (frame == 0) {
        c.rect(10, 28, 5, 8, INK);
        c.rect(25, 28, 5, 8, INK);
        c.rect(7, 36, 10, 4, rgb(60, 60, 70));
        c.rect(23, 36, 10, 4, rgb(60, 60, 70));
    } else {
        c.rect(14, 28, 5, 8, INK);
        c.rect(21, 28, 5, 8, INK);
        c.rect(11, 36, 10, 4, rgb(60, 60, 70));
        c.rect(19, 36, 10, 4, rgb(60, 60, 70));
    }
    c.outline_keyed(INK, 1);
    return c;
}

// Second kind: a purple tank bot on treads with a cannon pointing left.
Canvas tank(int frame) {
    Canvas c = keyed(40, 40);
    Color body = rgb(140, 60, 190);
    c.rect(10, 6, 22, 18, body);
    c.rect(10, 6, 22, 3, shade(body, 1.3));
    c.rect(0, 12, 11, 5, rgb(70, 70, 80));  // cannon
    c.rect(13, 10, 8, 6, rgb(255, 220, 40));  // eye
    c.rect(14, 12, 3, 3, INK);
    c.rect(24, 0, 2, 7, INK);
    c.circle(25, 1.5, 2, rgb(255, 220, 40));
    c.round_rect(4, 25, 34, 14, 6, rgb(50, 50, 60));
    // Frame 1 shifts the five wheels 3 pixels right, half their 6-pixel spacing, so alternating
    // the frames looks like rolling treads.
    for (int k = 0; k < 5; ++k) c.circle(9 + k * 6 + (frame ? 3 : 0), 32, 2.5, rgb(170, 170, 180));
    c.outline_keyed(INK, 1);
    return c;
}

// ---- fireball and burst ----

Canvas fireball() {
    Canvas c = keyed(40, 40);
    c.circle(20, 20, 13, rgb(200, 30, 0));
    c.circle(20, 20, 10, rgb(255, 120, 0));
    c.circle(19, 19, 6, rgb(255, 220, 60));
    c.circle(18, 18, 3, rgb(255, 255, 210));
    for (int k = 0; k < 8; ++k) {
        // There are eight flame spikes, 45 degrees apart. Each triangle has its base on radius 10
        // at ±0.3 radians and its tip at radius 18, so the tips reach at most 38 pixels from the
        // edge and stay inside the 40-pixel canvas.
        double a = k * 3.14159 / 4;
        c.polygon({{20 + 10 * std::cos(a + 0.3), 20 + 10 * std::sin(a + 0.3)},
                   {20 + 18 * std::cos(a), 20 + 18 * std::sin(a)},
                   {20 + 10 * std::cos(a - 0.3), 20 + 10 * std::sin(a - 0.3)}},
                  rgb(255, 90, 0));
    }
    return c;
}

Canvas burst() {
    Canvas c = keyed(40, 40);
    std::vector<Point> star;
    // 24 points every 15 degrees alternate between radius 19 (even k) and radius 8 (odd k), giving
    // a 12-pointed star.
    for (int k = 0; k < 24; ++k) {
        double a = k * 3.14159 / 12, r = k % 2 ? 8 : 19;
        star.push_back({20 + r * std::cos(a), 20 + r * std::sin(a)});
    }
    c.polygon(star, rgb(255, 200, 30));
    c.circle(20, 20, 8, rgb(255, 250, 200));
    c.circle(20, 20, 4, WHITE);
    return c;
}

// ---- title (200 x 100) ----

Canvas title_card() {
    Canvas c(200, 100);
    c.vgradient(0, 0, 200, 100, rgb(60, 150, 240), rgb(170, 220, 255));
    c.rect(0, 84, 200, 16, rgb(190, 80, 45));
    // Brick outlines cover only the top 8 pixels of the 16-pixel ground strip.
    for (int x = 0; x < 200; x += 20) c.frame(x, 84, 20, 8, 1, rgb(120, 50, 30));
    // The name is centred at x = 112 rather than 100, which shifts it right of the hero drawn at x
    // 6..46.
    c.text_outlined("TOBBIN", 112, 10, 40, rgb(255, 200, 30), INK, 3, Align::Center);
    c.text("fire & platforms", 112, 58, 15, WHITE, Align::Center);
    c.blit(hero(0), 6, 44, true);
    c.blit(fireball().scaled(20, 20), 176, 70, true);
    return c;
}

// ---- sounds ----

snd::Wave tune(double bpm, const char* root, bool minor, std::vector<int> chords, unsigned seed,
               snd::Shape lead) {
    // Every tune made here repeats twice and is normalized to 0.7. Only tempo, root, mode, chords,
    // seed and lead shape vary.
    snd::Song s;
    s.bpm = bpm;
    s.root = root;
    s.minor = minor;
    // chords is taken by value, so it is moved into the song instead of copied again.
    s.chords = std::move(chords);
    s.repeats = 2;
    s.lead = lead;
    s.seed = seed;
    snd::Wave w = snd::song(s);
    snd::normalize(w, 0.7);
    return w;
}

void sounds(const std::string& out) {
    // save captures out by reference and puts each sound under Sound_FX/.
    auto save = [&](const snd::Wave& w, const char* name) {
        snd::save_wav(w, assets::path(out, std::string("Sound_FX/") + name));
    };
    // One envelope is shared by the ouch sweep, the jump, the bkill zap and the fball sweep.
    snd::Env quick{0.002, 0.05, 0.5, 0.05};

    snd::Wave ouch = snd::thud(140, 0.15, 0.8);
    // Each layered sound mixes its second part in at offset 0, so both start together. It is
    // normalized only after mixing, so the scaling applies to the combined signal.
    snd::mix(ouch, snd::sweep(500, 250, 0.12, snd::Shape::Square, 0.3, quick), 0);
    snd::normalize(ouch);
    save(ouch, "ouch.wav");

    save(tune(140, "C3", false, {0, 3, 4, 0, 5, 3, 4, 4}, 42, snd::Shape::Square), "gback.wav");
    save(tune(104, "G2", false, {0, 4, 5, 3}, 7, snd::Shape::Triangle), "mback.wav");
    save(tune(126, "F3", false, {0, 3, 4, 0}, 99, snd::Shape::Square), "wback.wav");

    snd::Wave zap = snd::sweep(1400, 180, 0.25, snd::Shape::Saw, 0.4, quick);
    snd::mix(zap, snd::noise(0.25, 0.5, {0.001, 0.1, 0.3, 0.1}, 2500, 3), 0);
    snd::normalize(zap);
    save(zap, "bkill.wav");

    save(snd::sweep(700, 90, 0.9, snd::Shape::Square, 0.45, {0.005, 0.2, 0.6, 0.2}), "die.wav");
    save(snd::melody("E4:1 D#4:1 D4:1 C#4:3", 260, snd::Shape::Triangle, 0.5), "die2.wav");
    save(snd::melody("C5:0.5 E5:0.5 G5:0.5 C6:1.5", 360, snd::Shape::Square, 0.35), "wl.wav");
    save(snd::sweep(300, 900, 0.16, snd::Shape::Square, 0.3, quick), "jump.wav");

    snd::Wave whoosh = snd::noise(0.3, 0.6, {0.02, 0.1, 0.5, 0.15}, 1500, 11);
    snd::mix(whoosh, snd::sweep(200, 500, 0.3, snd::Shape::Triangle, 0.3, quick), 0);
    snd::normalize(whoosh, 0.8);
    save(whoosh, "fball.wav");

    snd::Wave pop = snd::noise(0.2, 0.8, {0.001, 0.08, 0.2, 0.08}, 1800, 21);
    snd::mix(pop, snd::thud(110, 0.2, 0.8), 0);
    snd::normalize(pop);
    save(pop, "fbhw.wav");
}

void generate(const std::string& out) {
    // bmp captures out by reference and puts each picture under Graphics/.
    auto bmp = [&](const Canvas& c, const char* name) {
        c.save_bmp(assets::path(out, std::string("Graphics/") + name));
    };
    bmp(title_card(), "title.bmp");
    bmp(hero(0), "tobbin1.bmp");
    bmp(hero(1), "tobbin2.bmp");
    bmp(hero_jump(), "tobbinj.bmp");
    bmp(walker(0), "go1.bmp");
    bmp(walker(1), "go2.bmp");
    bmp(tank(0), "tt1.bmp");
    bmp(tank(1), "tt2.bmp");
    bmp(finish(), "fz.bmp");
    bmp(sky_tile(), "sky.bmp");
    bmp(brick_tile(), "brick.bmp");
    bmp(spike_tile(), "spike.bmp");
    bmp(grass_tile(), "grass.bmp");
    bmp(cloud_tile(), "cloud.bmp");
    bmp(fireball(), "fball.bmp");
    bmp(burst(), "fball2.bmp");
    sounds(out);

    // The installation's settings folder, with the sound switched on.
    std::ofstream cfg(assets::path(out, "Settings/Tobbin.cfg"), std::ios::trunc);
    // The stream was opened with std::ios::trunc, so any earlier file at this path is replaced,
    // and these four lines are written exactly as given.
    cfg << "4721\nqwhrmtbsalkdjfnvzxpeoiucyghta\nmzlvneqwotrpaisdkfhgjcxbuyqwe\n"
           "plokmijnuhbygvtfcrdxeszwaqplokmi\n";
}

}  // namespace

// Registers generate under the set name "platform".
BC_ASSET_SET("platform", generate);
