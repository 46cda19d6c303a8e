// The launcher's menu: background, seven game buttons, icon and menu tune.
#include <algorithm>
#include <cmath>
#include <functional>

#include "art.h"
#include "registry.h"
#include "synth.h"

using namespace art;

namespace {

// With the 130-pixel-wide scene placed at x=10, BW=150 leaves a 10-pixel margin on each side.
const int BW = 150, BH = 220;  // button picture size

int fit_size(const std::string& s, int max_w, int size) {
    while (size > 8 && Canvas::text_width(s, size) > max_w) --size;
    return size;
}

// A card with a scene in its upper part and the game's name below it.
Canvas button(const std::string& name, Color accent, const std::function<void(Canvas&)>& scene) {
    // Starts transparent so the corners outside the rounded card stay see-through in the PNG.
    // Layers go rim, dark inner card, scene, frame, name and PLAY badge, with the accent outline
    // drawn last over the edge.
    Canvas c(BW, BH, rgb(0, 0, 0, 0));  // transparent corners
    c.round_rect(0, 0, BW, BH, 14, shade(accent, 0.45));
    c.round_rect(4, 4, BW - 8, BH - 8, 11, rgb(18, 20, 36));
    Canvas pic(130, 140, rgb(10, 12, 24));
    scene(pic);
    c.blit(pic, 10, 10);
    c.frame(10, 10, 130, 140, 2, shade(accent, 0.8));
    // A name set smaller is moved down by half the height lost, e.g. size 20 starts at 162 instead
    // of 160, so it stays roughly centred in the 24-pixel slot.
    int size = fit_size(name, 136, 24);
    c.text_outlined(name, BW / 2, 160 + (24 - size) / 2, size, WHITE, rgb(0, 0, 0), 2, Align::Center);
    c.round_rect(35, 196, 80, 14, 7, accent);
    c.text("PLAY", BW / 2, 196, 12, rgb(10, 10, 20), Align::Center);
    c.round_frame(0, 0, BW, BH, 14, 3, accent);
    return c;
}

void maze_scene(Canvas& p) {
    p.fill(rgb(20, 40, 20));
    // A little maze of walls on a 10-pixel grid.
    const char* rows[] = {
        "#############", "#...#.......#", "#.#.#.#####.#", "#.#...#...#.#", "#.#####.#.#.#",
        "#.....#.#...#", "#####.#.###.#", "#...#.#...#.#", "#.#.#.###.#.#", "#.#...#...#.#",
        "#.#####.#####", "#.......#...E", "#############"};
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            char ch = rows[y][x];
            // Each maze cell is a 10-pixel square, shifted 5 down so the 130-pixel grid sits in
            // the middle of the 140-pixel scene.
            int px = 0 + x * 10, py = 5 + y * 10;
            if (ch == '#') p.rect(px, py, 10, 10, rgb(60, 140, 60));
            if (ch == 'E') p.rect(px, py, 10, 10, rgb(240, 200, 40));
        }
    p.circle(15, 20, 4.5, rgb(250, 220, 40));  // the hero
    // A triangle in the floor colour painted over the hero cuts a wedge out of the circle.
    p.polygon({{15, 20}, {20, 17}, {20, 23}}, rgb(20, 40, 20));
    // The solution route as a dotted trail.
    for (int y = 3; y < 12; ++y) p.circle(15, 5 + y * 10 + 5, 1.5, rgb(250, 120, 120));
}

void slide_scene(Canvas& p) {
    p.fill(rgb(40, 44, 70));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x) {
            int px = 5 + x * 20, py = 5 + y * 20;
            // The outer ring of cells plus two inner cells are walls.
            bool wall = x == 0 || y == 0 || x == 5 || y == 6 || (x == 3 && y == 2) || (x == 1 && y == 4);
            p.rect(px, py, 20, 20, wall ? rgb(120, 90, 60) : rgb(200, 200, 210));
            p.frame(px, py, 20, 20, 1, wall ? rgb(80, 60, 40) : rgb(160, 160, 175));
        }
    p.rect(87, 107, 16, 16, rgb(60, 200, 90));  // target
    p.round_rect(27, 27, 16, 16, 3, rgb(220, 40, 40));  // the piece
    // Alpha 200 lets the floor show faintly through the arrow.
    p.line(45, 35, 80, 35, 3, rgb(255, 255, 255, 200));
    p.polygon({{80, 29}, {90, 35}, {80, 41}}, rgb(255, 255, 255, 200));
}

void platform_scene(Canvas& p) {
    p.vgradient(0, 0, 130, 140, rgb(90, 160, 240), rgb(190, 225, 255));
    p.circle(105, 22, 12, rgb(255, 230, 120));
    for (int x = 0; x < 130; x += 20) {  // ground tiles
        p.rect(x, 115, 20, 25, rgb(120, 80, 40));
        p.rect(x, 115, 20, 5, rgb(60, 170, 60));
        p.frame(x, 115, 20, 25, 1, rgb(90, 60, 30));
    }
    p.rect(70, 75, 45, 10, rgb(120, 80, 40));
    p.rect(70, 75, 45, 3, rgb(60, 170, 60));
    // Spikes every 7 pixels, at x 40, 47 and 54.
    for (int x = 40; x < 60; x += 7) p.polygon({{double(x), 115}, {x + 3.5, 105}, {x + 7.0, 115}}, rgb(200, 200, 210));
    // the hero
    p.rect(18, 88, 14, 18, rgb(40, 90, 200));
    p.circle(25, 82, 7, rgb(250, 205, 160));
    p.rect(18, 75, 14, 4, rgb(200, 40, 40));
    p.rect(19, 106, 5, 9, rgb(60, 40, 20));
    p.rect(26, 106, 5, 9, rgb(60, 40, 20));
    p.circle(45, 90, 5, rgb(255, 140, 20));  // fireball
    p.circle(45, 90, 2.5, rgb(255, 240, 120));
    // a bot on the ledge
    p.round_rect(85, 58, 16, 17, 3, rgb(150, 150, 160));
    p.rect(88, 63, 4, 4, rgb(230, 30, 30));
    p.rect(95, 63, 4, 4, rgb(230, 30, 30));
}

void paddle_scene(Canvas& p) {
    p.fill(rgb(5, 5, 15));
    // A fixed seed keeps the star field identical on every run.
    p.speckle(0, 0, 130, 140, 50, WHITE, 4);
    p.rect(8, 35, 9, 60, rgb(40, 120, 255));
    p.rect(8, 35, 9, 20, rgb(250, 250, 250));
    p.rect(113, 50, 9, 60, rgb(230, 40, 40));
    p.rect(113, 70, 9, 20, rgb(250, 220, 40));
    p.polygon({{50, 66}, {74, 66}, {84, 72}, {74, 78}, {50, 78}, {44, 72}}, rgb(200, 200, 210));
    p.polygon({{50, 66}, {44, 60}, {56, 66}}, rgb(230, 60, 40));
    p.polygon({{50, 78}, {44, 84}, {56, 78}}, rgb(230, 60, 40));
    p.line(20, 110, 60, 110, 3, rgb(80, 255, 120));
    p.round_rect(80, 100, 18, 18, 4, rgb(250, 200, 40));
    p.text("+", 89, 99, 16, rgb(30, 30, 30), Align::Center);
}

void space_scene(Canvas& p) {
    p.radial(65, 70, 110, rgb(30, 20, 70), rgb(2, 2, 10));
    p.speckle(0, 0, 130, 140, 90, WHITE, 9);
    p.circle(100, 30, 14, rgb(200, 110, 60));
    p.ellipse(100, 30, 22, 4, rgb(230, 180, 120, 160));
    // player ship pointing up
    p.polygon({{65, 70}, {80, 110}, {65, 102}, {50, 110}}, rgb(120, 200, 255));
    p.polygon({{65, 80}, {70, 96}, {60, 96}}, rgb(30, 60, 120));
    p.circle(58, 112, 3, rgb(255, 160, 40));
    p.circle(72, 112, 3, rgb(255, 160, 40));
    p.line(65, 62, 65, 35, 2.5, rgb(255, 60, 60));
    // an enemy
    p.polygon({{30, 30}, {42, 22}, {38, 40}}, rgb(220, 70, 70));
}

void zudad_scene(Canvas& p) {
    p.radial(65, 70, 100, rgb(80, 40, 100), rgb(20, 10, 30));
    p.ring(65, 70, 40, 6, rgb(230, 190, 255));
    p.text("?", 65, 35, 60, rgb(250, 230, 255), Align::Center);
}

void duel_scene(Canvas& p) {
    p.fill(rgb(245, 245, 245));
    auto fighter = [&p](double x, double y, Color body, bool right) {
        p.circle(x, y, 11, rgb(20, 20, 20));
        p.circle(x, y, 9, body);
        double d = right ? 1 : -1;
        // The barrel goes 8 pixels right of centre for a fighter facing right, or from 16 to 8
        // pixels left otherwise; the eye shifts 3 pixels the same way.
        p.rect(int(x + (right ? 8 : -16)), int(y - 2), 8, 4, rgb(40, 40, 40));
        p.circle(x + d * 3, y - 3, 2, WHITE);
    };
    fighter(25, 70, rgb(40, 110, 230), true);
    fighter(105, 70, rgb(220, 50, 50), false);
    for (int i = 0; i < 3; ++i) p.rect(45 + i * 14, 69, 6, 2, rgb(30, 30, 30));
    p.rect(10, 10, 40, 5, rgb(40, 200, 60));
    p.rect(80, 10, 40, 5, rgb(40, 200, 60));
    p.rect(110, 10, 10, 5, rgb(200, 40, 40));
}

void generate(const std::string& out) {
    // Background: night court with the collection's name.
    Canvas bg(800, 600);
    bg.vgradient(0, 0, 800, 600, rgb(16, 20, 48), rgb(48, 24, 64));
    bg.speckle(0, 0, 800, 600, 400, WHITE, 21);
    // Nine lines run from the bottom edge toward the middle at y 300, where they sit 30 pixels
    // apart; alpha 22 keeps them dim.
    for (int i = 0; i < 9; ++i) bg.line(i * 100.0, 600, 400 + (i - 4) * 30.0, 300, 2, rgb(255, 255, 255, 22));
    bg.text_outlined("Brightcourt", 400, 4, 44, rgb(255, 214, 90), rgb(60, 20, 0), 3, Align::Center,
                     Font::SerifBold);
    bg.text("Click a game to play", 400, 565, 20, rgb(220, 220, 240), Align::Center);
    bg.save_png(assets::path(out, "Graphics/background.png"));

    struct B {
        const char *file, *name;
        Color accent;
        void (*scene)(Canvas&);
    } buttons[] = {
        {"hedgewander.png", "Hedgewander", rgb(90, 200, 90), maze_scene},
        {"tessmark.png", "Tessmark", rgb(230, 80, 80), slide_scene},
        {"tobbin.png", "Tobbin", rgb(90, 170, 255), platform_scene},
        {"rallix war.png", "Rallix War", rgb(250, 200, 50), paddle_scene},
        {"corvahl.png", "Corvahl", rgb(150, 120, 255), space_scene},
        {"zudad.png", "Zudad", rgb(200, 150, 230), zudad_scene},
        {"shooter.png", "Rizuriz", rgb(240, 120, 60), duel_scene},
    };
    // Each picture is saved under its table file name, spaces included, inside Graphics.
    for (auto& b : buttons) button(b.name, b.accent, b.scene).save_png(assets::path(out, std::string("Graphics/") + b.file));

    // Desktop icon: a bright court with a ball.
    Canvas icon(32, 32, rgb(0, 0, 0, 0));
    icon.round_rect(0, 0, 32, 32, 6, rgb(40, 30, 90));
    // The court's outline sits 3 pixels in and 6 down, with the centre line drawn from its top to
    // its bottom edge.
    icon.round_frame(3, 6, 26, 20, 2, 2, rgb(255, 214, 90));
    icon.line(16, 6, 16, 26, 2, rgb(255, 214, 90));
    icon.circle(22, 16, 4, rgb(255, 120, 60));
    icon.save_png(assets::path(out, "Graphics/icon.png"));

    snd::Song s;
    s.bpm = 120;
    s.root = "D3";
    s.chords = {0, 5, 3, 4};
    s.repeats = 3;
    s.lead = snd::Shape::Square;
    s.seed = 2026;
    // A bpm that is not positive gives an empty wave instead of a song.
    snd::Wave music = s.bpm > 0 ? snd::song(s) : snd::Wave{};
    snd::fade(music, 0.05, 1.0);  // played once, so it may end softly
    snd::save_wav(music, assets::path(out, "Audio/music.wav"));
}

}  // namespace

BC_ASSET_SET("launcher", generate);
