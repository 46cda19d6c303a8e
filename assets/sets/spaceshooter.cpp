// Corvahl: the two players' ships, five sizes of enemy ship, the laser
// shot, an explosion fragment, the title picture, music and effects.
// Every ship is drawn nose up about its picture's pivot point.
#include <cmath>

#include "art.h"
#include "registry.h"
#include "synth.h"

using namespace art;

namespace {

// INK is the outline colour traced by outline_keyed around every ship and used for the canvas
// edges of the title.
const Color INK = rgb(12, 12, 20);

// Maps a shape given in a unit box (-1..1, nose at y = -1) to a picture.
std::vector<Point> place(const std::vector<Point>& unit, double cx, double cy, double sx, double sy) {
    std::vector<Point> out;
    for (const Point& p : unit) out.push_back({cx + p.x * sx, cy + p.y * sy});
    return out;
}

// A player's fighter: a long arrow hull with swept wings, a cockpit and
// twin engine flames, 60 x 60 about (30, 30).
Canvas player_ship(Color hull, Color trim) {
    Canvas c(60, 60, MAGENTA);
    c.smooth = false;
    // Parts are painted back to front: flames, wings, hull, nose highlight, guns, then cockpit.
    // Each later shape covers the earlier ones where they overlap.
    c.polygon({{30, 54}, {22, 58}, {26, 50}}, rgb(255, 150, 40));  // flames
    c.polygon({{30, 54}, {38, 58}, {34, 50}}, rgb(255, 150, 40));
    c.polygon({{25, 50}, {24, 57}, {28, 52}}, rgb(255, 240, 140));
    c.polygon({{35, 50}, {36, 57}, {32, 52}}, rgb(255, 240, 140));
    // The wing shape runs from the nose at (30, 6) out to the tips at (8, 46) and (52, 46). It is
    // notched at the back so the hull's tail shows between the wings.
    c.polygon({{30, 6}, {8, 46}, {22, 42}, {30, 48}, {38, 42}, {52, 46}}, trim);  // wings
    c.polygon({{30, 3}, {24, 22}, {23, 48}, {37, 48}, {36, 22}}, hull);         // hull
    c.polygon({{30, 5}, {27, 20}, {33, 20}}, shade(hull, 1.4));
    c.rect(10, 40, 4, 8, shade(trim, 0.7));  // wing guns
    c.rect(46, 40, 4, 8, shade(trim, 0.7));
    c.ellipse(30, 26, 3.5, 7, rgb(170, 240, 255));  // cockpit
    c.ellipse(29, 24, 1.2, 3, WHITE);
    // The outline comes after every part, so it follows the whole combined shape.
    c.outline_keyed(INK, 1);
    return c;
}

// Enemy ships: red and black hostile shapes, larger and heavier with type.
Canvas bot1() {  // 20 x 30 about (10, 15): a small dart drone
    Canvas c(20, 30, MAGENTA);
    c.smooth = false;
    c.polygon({{10, 2}, {2, 24}, {10, 19}, {18, 24}}, rgb(220, 40, 40));
    c.polygon({{10, 6}, {7, 17}, {13, 17}}, rgb(255, 200, 60));
    c.rect(8, 22, 4, 5, rgb(255, 140, 30));
    c.outline_keyed(INK, 1);
    return c;
}

Canvas bot2() {  // 34 x 32 about (17, 16): a forked interceptor
    Canvas c(34, 32, MAGENTA);
    c.smooth = false;
    c.polygon({{17, 2}, {4, 26}, {11, 22}, {17, 29}, {23, 22}, {30, 26}}, rgb(200, 30, 50));
    c.polygon({{8, 6}, {12, 6}, {13, 20}, {7, 20}}, rgb(120, 20, 30));
    c.polygon({{22, 6}, {26, 6}, {27, 20}, {21, 20}}, rgb(120, 20, 30));
    c.ellipse(17, 15, 3, 5, rgb(255, 220, 80));
    c.outline_keyed(INK, 1);
    return c;
}

// A round saucer-like gunship with a ring of hull plates and a red eye.
Canvas saucer(int size, double r, Color hull, Color plate, int guns) {
    // The canvas is square, with m its centre. r sets the hull radius independently of the canvas
    // size.
    Canvas c(size, size, MAGENTA);
    double m = size / 2.0;
    c.smooth = false;
    // Barrels are spread evenly, starting straight up at -90 degrees. With three guns they point
    // at -90, 30 and 150 degrees. The first is longer and thicker than the rest. All are drawn
    // before the hull disc, which covers their inner ends.
    for (int i = 0; i < guns; ++i) {  // gun barrels all round, the main one forward
        double a = -M_PI / 2 + i * 2 * M_PI / guns;
        double len = i == 0 ? r * 1.25 : r * 1.08;
        c.line(m, m, m + len * std::cos(a), m + len * std::sin(a), i == 0 ? r * 0.22 : r * 0.14,
               rgb(70, 70, 80));
    }
    c.circle(m, m, r, hull);
    c.ring(m, m, r * 0.78, r * 0.12, plate);
    // Eight lights sit on a circle of radius 0.6r, one every 45 degrees.
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4;
        c.circle(m + r * 0.6 * std::cos(a), m + r * 0.6 * std::sin(a), r * 0.08, rgb(255, 190, 60));
    }
    c.circle(m, m, r * 0.36, rgb(40, 0, 0));
    c.circle(m, m, r * 0.24, rgb(255, 40, 30));
    c.circle(m - r * 0.06, m - r * 0.08, r * 0.08, rgb(255, 200, 180));
    // A yellow nose triangle marks the forward direction. With a 60-pixel canvas and r = 26, its
    // tip is at (30, 4) and its base at y ≈ 15.7.
    c.polygon(place({{0, -1}, {-0.25, -0.55}, {0.25, -0.55}}, m, m, r, r), rgb(255, 230, 60));
    c.outline_keyed(INK, 1);
    return c;
}

Canvas bot5() {  // 140 x 140 about (70, 70): the mothership
    Canvas c(140, 140, MAGENTA);
    c.smooth = false;
    Color hull = rgb(110, 30, 120), dark = rgb(60, 10, 70), glow = rgb(255, 80, 200);
    // The hull is a unit outline scaled 64 about (70, 70). The tip is at (70, 6), the widest
    // points at x ≈ 9 and 131, and the rear corners at y ≈ 128.
    c.polygon(place({{0, -1}, {-0.45, -0.35}, {-0.95, 0.45}, {-0.55, 0.9}, {0, 0.65}, {0.55, 0.9},
                     {0.95, 0.45}, {0.45, -0.35}},
                    70, 70, 64, 64),
              hull);
    c.polygon(place({{0, -0.8}, {-0.3, -0.2}, {-0.7, 0.45}, {0, 0.35}, {0.7, 0.45}, {0.3, -0.2}}, 70, 70,
                    64, 64),
              dark);
    c.circle(70, 62, 16, rgb(30, 0, 40));
    c.circle(70, 62, 11, glow);
    c.circle(67, 58, 4, rgb(255, 220, 250));
    // Five engines, 8 pixels wide, are centred at x = 70 + i·18 for i from -2 to 2, which puts
    // their left edges at 30, 48, 66, 84 and 102.
    for (int i = -2; i <= 2; ++i) c.rect(70 + i * 18 - 4, 112, 8, 14, rgb(255, 130, 40));  // engines
    c.line(70, 8, 70, 40, 5, rgb(255, 230, 60));
    // The largest ship gets a 2-pixel outline, while the others get 1 pixel.
    c.outline_keyed(INK, 2);
    return c;
}

// A 6 x 6 bright cyan bolt, drawn unrotated.
Canvas laser_shot() {
    Canvas c(6, 6, MAGENTA);
    c.smooth = false;
    c.circle(3, 3, 3, rgb(60, 255, 255));
    c.rect(2, 2, 2, 2, WHITE);
    return c;
}

// 30 x 14 about (15, 7): a burning shard of hull.
Canvas fragment() {
    Canvas c(30, 14, MAGENTA);
    c.smooth = false;
    c.polygon({{15, 0}, {6, 9}, {13, 13}, {17, 13}, {24, 9}}, rgb(255, 120, 20));
    c.polygon({{15, 3}, {10, 9}, {20, 9}}, rgb(255, 230, 90));
    c.circle(15, 7, 2, WHITE);
    return c;
}

// 170 x 100: the name over a fighter against stars.
Canvas title_picture() {
    Canvas c(170, 100);
    c.vgradient(0, 0, 170, 100, rgb(6, 8, 40), rgb(30, 6, 50));
    c.speckle(0, 0, 170, 100, 60, WHITE, 3);
    c.round_frame(1, 1, 168, 98, 8, 2, rgb(80, 200, 255));
    // Uses the same colours as p1s, so the title shows player 1's ship, scaled from 60 to 40
    // pixels.
    c.blit(player_ship(rgb(60, 120, 255), rgb(200, 210, 230)).scaled(40, 40), 10, 57, true);
    // bot2 is blitted at its own 34 x 32 size, starting 126 pixels in, and reaches x = 160 inside
    // the 170-pixel picture.
    c.blit(bot2(), 126, 62, true);
    c.text_outlined("CORVAHL", 85, 12, 30, rgb(255, 210, 60), rgb(120, 30, 0), 2, Align::Center);
    c.text("space shooter", 85, 42, 15, rgb(190, 220, 255), Align::Center);
    return c;
}

snd::Wave menu_music() {
    snd::Song s;
    s.bpm = 104;
    s.root = "D3";
    s.minor = true;
    s.chords = {0, 5, 3, 4};
    s.repeats = 2;
    s.lead = snd::Shape::Triangle;
    s.bass = snd::Shape::Sine;
    // The menu tune turns drums off. The game tune keeps the default.
    s.drums = false;
    s.lead_vol = 0.25;
    s.seed = 41;
    return snd::song(s);
}

snd::Wave game_music() {
    snd::Song s;
    s.bpm = 140;
    s.root = "A2";
    s.minor = true;
    s.chords = {0, 0, 5, 6, 3, 3, 4, 4};
    s.repeats = 1;
    s.lead = snd::Shape::Saw;
    s.bass = snd::Shape::Square;
    s.lead_vol = 0.14;
    s.bass_vol = 0.26;
    s.seed = 2077;
    return snd::song(s);
}

void generate(const std::string& out) {
    player_ship(rgb(60, 120, 255), rgb(200, 210, 230)).save_bmp(assets::path(out, "Graphics/p1s.bmp"));
    player_ship(rgb(40, 200, 70), rgb(230, 220, 150)).save_bmp(assets::path(out, "Graphics/p2s.bmp"));
    bot1().save_bmp(assets::path(out, "Graphics/l1bt.bmp"));
    bot2().save_bmp(assets::path(out, "Graphics/l2bt.bmp"));
    // The two saucer sizes: the level 3 ship is 60 pixels with r = 26 and three guns, and the
    // level 4 ship is 110 pixels with r = 46 and six guns.
    saucer(60, 26, rgb(170, 40, 40), rgb(90, 15, 15), 3).save_bmp(assets::path(out, "Graphics/l3bt.bmp"));
    saucer(110, 46, rgb(190, 90, 20), rgb(110, 40, 10), 6).save_bmp(assets::path(out, "Graphics/l4bt.bmp"));
    bot5().save_bmp(assets::path(out, "Graphics/l5bt.bmp"));
    title_picture().save_bmp(assets::path(out, "Graphics/title.bmp"));
    laser_shot().save_bmp(assets::path(out, "Graphics/las.bmp"));
    fragment().save_bmp(assets::path(out, "Graphics/particle.bmp"));

    // The menu music is normalized to 0.7 and the game music to 0.6, so the in-game loop peaks
    // lower.
    snd::Wave m = menu_music();
    snd::normalize(m, 0.7);
    snd::save_wav(m, assets::path(out, "Sound_FX/menu.wav"));
    snd::Wave g = game_music();
    snd::normalize(g, 0.6);
    snd::save_wav(g, assets::path(out, "Sound_FX/back.wav"));

    snd::Wave zap = snd::sweep(2200, 500, 0.14, snd::Shape::Square, 0.35, {0.001, 0.04, 0.5, 0.05});
    snd::save_wav(zap, assets::path(out, "Sound_FX/laser.wav"));

    snd::Wave turbo = snd::sweep(120, 900, 0.6, snd::Shape::Saw, 0.35, {0.01, 0.2, 0.7, 0.2});
    // Noise is layered from time 0 over the rising saw sweep, then the sum is normalized to 0.8.
    snd::mix(turbo, snd::noise(0.6, 0.3, {0.05, 0.2, 0.6, 0.25}, 2500, 4), 0);
    snd::normalize(turbo, 0.8);
    snd::save_wav(turbo, assets::path(out, "Sound_FX/turbo.wav"));

    snd::Wave boom = snd::noise(0.9, 0.9, {0.002, 0.2, 0.4, 0.6}, 1200, 5);
    snd::mix(boom, snd::thud(60, 0.6, 1.0), 0);
    snd::normalize(boom, 0.9);
    snd::save_wav(boom, assets::path(out, "Sound_FX/exp.wav"));

    snd::Wave pause = snd::melody("G5:0.5 D5:0.5 G4:1", 320, snd::Shape::Triangle, 0.5);
    snd::save_wav(pause, assets::path(out, "Sound_FX/pause.wav"));

    snd::Wave bump = snd::thud(110, 0.25, 0.9);
    snd::mix(bump, snd::noise(0.12, 0.4, {0.001, 0.05, 0.2, 0.05}, 1500, 8), 0);
    snd::normalize(bump, 0.85);
    snd::save_wav(bump, assets::path(out, "Sound_FX/colship.wav"));

    snd::Wave hit = snd::noise(0.15, 0.6, {0.001, 0.05, 0.3, 0.08}, 4000, 12);
    snd::mix(hit, snd::sweep(900, 200, 0.15, snd::Shape::Square, 0.3), 0);
    snd::normalize(hit, 0.85);
    snd::save_wav(hit, assets::path(out, "Sound_FX/lascol.wav"));

    // A two-tone siren that loops cleanly: whole cycles, no tail.
    snd::Wave alarm;
    // Each pass appends one rising and one falling sweep. The siren is therefore four up-down
    // cycles long, with no tail added after the last one.
    for (int i = 0; i < 4; ++i) {
        snd::Wave up = snd::sweep(500, 1000, 0.4, snd::Shape::Square, 0.3, {0.005, 0.01, 1.0, 0.005});
        snd::Wave down = snd::sweep(1000, 500, 0.4, snd::Shape::Square, 0.3, {0.005, 0.01, 1.0, 0.005});
        // alarm starts as an empty Wave. Every pass builds a new wave from the previous one plus
        // the two sweeps.
        alarm = snd::concat({alarm, up, down});
    }
    // The low-pass runs before normalize, so the 0.6 level is set on the filtered signal.
    snd::lowpass(alarm, 3000);
    snd::normalize(alarm, 0.6);
    snd::save_wav(alarm, assets::path(out, "Sound_FX/screwed.wav"));
}

}  // namespace

// Registers generate under the set name "spaceshooter".
BC_ASSET_SET("spaceshooter", generate);
