// Rallix War: credit and title cards, the two flags, the missile, the
// laser, eight power-up icons and the game's music and effects.
#include <cmath>
#include <functional>

#include "art.h"
#include "registry.h"
#include "synth.h"

using namespace art;

namespace {

const Color INK = rgb(16, 16, 24);
const Color US_BLUE = rgb(30, 50, 150);
const Color US_RED = rgb(200, 20, 40);
const Color SOV_RED = rgb(210, 16, 16);
const Color GOLD = rgb(255, 215, 0);

std::vector<Point> star_points(double cx, double cy, double outer, double inner) {
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5;
        double rad = i % 2 ? inner : outer;
        pts.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
    }
    return pts;
}

// 15 x 80, canton on top and stripes across, so it reads when tall and thin.
Canvas usa_flag() {
    Canvas c(15, 80, WHITE);
    c.smooth = false;
    for (int y = 0; y < 80; y += 8) c.rect(0, y, 15, 4, US_RED);
    c.rect(0, 0, 15, 30, US_BLUE);
    for (int y = 3; y < 30; y += 5)
        for (int x = (y / 5) % 2 ? 5 : 3; x < 14; x += 4) c.rect(x, y, 2, 2, WHITE);
    c.frame(0, 0, 15, 80, 1, INK);
    return c;
}

// 15 x 80, red with a gold star and hammer and sickle at the top.
Canvas ussr_flag() {
    Canvas c(15, 80, SOV_RED);
    c.smooth = false;
    c.polygon(star_points(7.5, 7, 5, 2.2), GOLD);
    c.line(3.5, 14, 10.5, 22, 2, GOLD);  // hammer handle
    c.rect(8, 14, 5, 3, GOLD);           // hammer head
    c.ring(7.5, 19, 4.5, 1.6, GOLD);     // sickle
    c.rect(7, 13, 8, 7, SOV_RED);        // open the sickle on the upper right
    c.rect(8, 14, 5, 3, GOLD);
    c.line(5, 16, 11, 23, 1.6, GOLD);
    c.rect(0, 74, 15, 6, shade(SOV_RED, 0.6));
    c.frame(0, 0, 15, 80, 1, INK);
    return c;
}

// 20 x 20, nose to the upper right, fins and flame to the lower left.
Canvas missile() {
    Canvas c(20, 20, MAGENTA);
    c.smooth = false;
    c.line(3, 16, 14, 5, 2, rgb(255, 150, 30));                               // flame core path
    c.polygon({{0, 19}, {1, 14}, {5, 18}}, rgb(255, 140, 20));                // exhaust
    c.polygon({{1, 19}, {2, 16}, {3, 18}}, rgb(255, 240, 120));
    c.line(4.5, 15.5, 14.5, 5.5, 5, rgb(210, 214, 222));                      // body
    c.line(5.5, 14.5, 13.5, 6.5, 1.5, rgb(250, 250, 255));                    // highlight
    c.polygon({{12, 4}, {19, 0}, {16, 7}}, rgb(230, 30, 30));                 // nose
    c.polygon({{2, 11}, {6, 11}, {4, 14}}, rgb(60, 90, 200));                 // fins
    c.polygon({{8, 17}, {8, 13}, {5, 15}}, rgb(60, 90, 200));
    c.outline_keyed(INK, 1);
    return c;
}

// 12 x 12, a green bolt whose point faces left, where it flies.
Canvas laser() {
    Canvas c(12, 12, MAGENTA);
    c.smooth = false;
    c.polygon({{0, 6}, {4, 3}, {11, 3}, {11, 8}, {4, 8}}, rgb(40, 220, 60));
    c.rect(3, 5, 9, 2, rgb(220, 255, 220));
    c.outline_keyed(rgb(0, 70, 0), 1);
    return c;
}

// A 20 x 20 tile with a dark rim and a light edge, so it reads on black
// and on any background colour; the symbol is drawn inside.
Canvas tile(Color base, const std::function<void(Canvas&)>& symbol) {
    Canvas c(20, 20, MAGENTA);
    c.smooth = false;
    c.round_rect(0, 0, 20, 20, 4, INK);
    c.round_rect(1, 1, 18, 18, 3, WHITE);
    c.round_rect(2, 2, 16, 16, 2, base);
    c.smooth = true;
    symbol(c);
    return c;
}

Canvas snowflake_tile(Color base, bool left_marker) {
    return tile(base, [left_marker](Canvas& c) {
        Color ice = WHITE;
        for (int i = 0; i < 3; ++i) {
            double a = i * M_PI / 3;
            c.line(10 - 6 * std::cos(a), 10 - 6 * std::sin(a), 10 + 6 * std::cos(a),
                   10 + 6 * std::sin(a), 1.6, ice);
        }
        c.circle(10, 10, 1.8, ice);
        // Which flag is frozen: a red bar on its side of the field.
        c.smooth = false;
        c.rect(left_marker ? 3 : 15, 4, 2, 12, rgb(230, 30, 30));
    });
}

void make_icons(const std::string& out) {
    Canvas icons[8] = {
        // 1 Mega Speed: lightning bolt
        tile(rgb(200, 30, 30), [](Canvas& c) {
            c.polygon({{11, 3}, {5, 11}, {9, 11}, {7, 17}, {15, 8}, {11, 8}, {13, 3}}, rgb(255, 235, 60));
        }),
        // 2 Double Player Speed: double arrow up and down
        tile(rgb(20, 150, 40), [](Canvas& c) {
            c.polygon({{10, 2.5}, {15, 8}, {5, 8}}, WHITE);
            c.polygon({{10, 17.5}, {15, 12}, {5, 12}}, WHITE);
            c.rect(9, 7, 2, 6, WHITE);
        }),
        // 3 Slow Motion: hourglass
        tile(rgb(235, 200, 40), [](Canvas& c) {
            c.rect(5, 4, 10, 2, INK);
            c.rect(5, 14, 10, 2, INK);
            c.polygon({{6, 6}, {14, 6}, {10, 10}}, rgb(120, 70, 20));
            c.polygon({{10, 10}, {14, 14}, {6, 14}}, rgb(120, 70, 20));
            c.polygon({{8, 14}, {12, 14}, {10, 12}}, rgb(250, 240, 200));
        }),
        // 4 Score Boost: big plus
        tile(rgb(30, 120, 60), [](Canvas& c) {
            c.rect(8, 4, 4, 12, GOLD);
            c.rect(4, 8, 12, 4, GOLD);
        }),
        // 5 Color Change: four colours round a white dot
        tile(rgb(40, 40, 40), [](Canvas& c) {
            c.smooth = false;
            c.rect(2, 2, 8, 8, rgb(240, 40, 40));
            c.rect(10, 2, 8, 8, rgb(250, 220, 40));
            c.rect(2, 10, 8, 8, rgb(40, 110, 250));
            c.rect(10, 10, 8, 8, rgb(40, 200, 80));
            c.smooth = true;
            c.circle(10, 10, 3, WHITE);
        }),
        // 6 Enemy Frozen: snowflake, marker on the computer's side (left)
        snowflake_tile(rgb(20, 110, 200), true),
        // 7 Player Frozen: snowflake, marker on the player's side (right)
        snowflake_tile(rgb(110, 60, 190), false),
        // 8 Score Frozen: padlock on ice
        tile(rgb(150, 210, 240), [](Canvas& c) {
            c.ring(10, 8, 3.5, 1.6, INK);
            c.rect(5, 9, 10, 7, INK);
            c.rect(9, 11, 2, 3, rgb(150, 210, 240));
        }),
    };
    for (int i = 0; i < 8; ++i)
        icons[i].save_bmp(assets::path(out, "Graphics/pwup" + std::to_string(i + 1) + ".bmp"));
}

Canvas author_card() {
    Canvas c(640, 480);
    c.vgradient(0, 0, 640, 480, rgb(20, 16, 50), rgb(70, 20, 40));
    c.speckle(0, 0, 640, 480, 220, WHITE, 7);
    c.round_rect(60, 120, 520, 250, 24, rgb(0, 0, 0, 120));
    c.round_frame(60, 120, 520, 250, 24, 4, rgb(255, 200, 80));
    c.text_outlined("Brightcourt", 320, 160, 64, rgb(255, 214, 90), rgb(60, 20, 0), 3, Align::Center,
                    Font::SerifBold);
    c.text("GAMES", 320, 250, 44, WHITE, Align::Center);
    c.text("a small arcade workshop", 320, 315, 24, rgb(200, 200, 230), Align::Center);
    return c;
}

Canvas title_card() {
    Canvas c(640, 480);
    c.vgradient(0, 0, 640, 480, rgb(4, 6, 24), rgb(20, 10, 40));
    c.speckle(0, 0, 640, 480, 300, WHITE, 11);
    // The two flags, large, at their sides of the field.
    c.blit(usa_flag().scaled(45, 240), 590, 150);
    c.blit(ussr_flag().scaled(45, 240), 5, 150);
    // The missile's path, bouncing across.
    for (int i = 0; i < 16; ++i) {
        double x = 70 + i * 28, y = i <= 8 ? 350 + i * 12 : 446 - (i - 8) * 12;
        c.circle(x, y, 3, rgb(255, 255, 255, 110));
    }
    c.blit(missile().scaled(64, 64), 500, 330, true);
    c.text_outlined("RALLIX", 320, 40, 104, rgb(255, 60, 50), rgb(255, 230, 200), 4, Align::Center);
    c.text_outlined("WAR", 320, 160, 104, rgb(255, 215, 0), rgb(90, 30, 0), 4, Align::Center);
    c.text("flags  -  a missile  -  lasers", 320, 300, 26, rgb(220, 220, 240), Align::Center);
    return c;
}

snd::Wave opening_music() {
    snd::Song s;
    s.bpm = 132;
    s.root = "A2";
    s.minor = true;
    s.chords = {0, 5, 2, 6};
    s.repeats = 2;
    s.lead = snd::Shape::Square;
    s.bass = snd::Shape::Triangle;
    s.lead_vol = 0.22;
    s.seed = 77;
    return snd::song(s);
}

snd::Wave play_music() {
    snd::Song s;
    s.bpm = 150;
    s.root = "E2";
    s.minor = true;
    s.chords = {0, 0, 5, 6, 3, 4, 0, 4};
    s.repeats = 1;
    s.lead = snd::Shape::Saw;
    s.bass = snd::Shape::Square;
    s.lead_vol = 0.16;
    s.bass_vol = 0.26;
    s.seed = 1985;
    return snd::song(s);
}

void generate(const std::string& out) {
    author_card().save_bmp(assets::path(out, "Graphics/author.bmp"));
    title_card().save_bmp(assets::path(out, "Graphics/title.bmp"));
    usa_flag().save_bmp(assets::path(out, "Graphics/usaflag.bmp"));
    ussr_flag().save_bmp(assets::path(out, "Graphics/ussrflag.bmp"));
    missile().save_bmp(assets::path(out, "Graphics/missle.bmp"));
    laser().save_bmp(assets::path(out, "Graphics/laser.bmp"));
    make_icons(out);

    snd::Wave music = opening_music();
    snd::normalize(music, 0.8);
    snd::save_wav(music, assets::path(out, "Sound_FX/start.wav"));
    snd::Wave back = play_music();
    snd::normalize(back, 0.7);
    snd::save_wav(back, assets::path(out, "Sound_FX/back.wav"));

    snd::Wave pause = snd::melody("E5:0.5 C5:0.5 G4:1", 300, snd::Shape::Triangle, 0.5);
    snd::save_wav(pause, assets::path(out, "Sound_FX/pause.wav"));

    snd::Wave hit = snd::thud(180, 0.18, 0.8);
    snd::mix(hit, snd::tone(660, 0.08, snd::Shape::Square, 0.25, {0.001, 0.03, 0.3, 0.03}), 0);
    snd::normalize(hit);
    snd::save_wav(hit, assets::path(out, "Sound_FX/hit_flag.wav"));

    snd::Wave boom = snd::noise(1.6, 0.9, {0.002, 0.3, 0.4, 1.0}, 900, 5);
    snd::mix(boom, snd::thud(70, 0.8, 1.0), 0);
    snd::mix(boom, snd::noise(0.4, 0.5, {0.001, 0.1, 0.2, 0.2}, 3000, 9), 0);
    snd::normalize(boom, 0.9);
    snd::save_wav(boom, assets::path(out, "Sound_FX/lose.wav"));

    snd::Wave zap = snd::sweep(1800, 260, 0.18, snd::Shape::Square, 0.4, {0.001, 0.05, 0.6, 0.05});
    snd::save_wav(zap, assets::path(out, "Sound_FX/lazer.wav"));

    snd::Wave up = snd::melody("C5:0.25 E5:0.25 G5:0.25 C6:0.75", 480, snd::Shape::Square, 0.35);
    snd::save_wav(up, assets::path(out, "Sound_FX/powerup.wav"));
}

}  // namespace

BC_ASSET_SET("paddle", generate);
