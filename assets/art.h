// Drawing vocabulary for the collection's generated pictures.
// Everything is deterministic: same code, same pixels.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace art {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};
constexpr Color rgb(int r, int g, int b, int a = 255) {
    return Color{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}
// Allegro's transparent colour for draw_sprite in 32-bit modes.
constexpr Color MAGENTA = rgb(255, 0, 255);
constexpr Color BLACK = rgb(0, 0, 0);
constexpr Color WHITE = rgb(255, 255, 255);

Color mix(Color a, Color b, double t);  // t=0 gives a, t=1 gives b
Color shade(Color c, double f);          // f<1 darker, f>1 lighter

enum class Font { Sans, SansBold, Mono, MonoBold, Serif, SerifBold };
enum class Align { Left, Center, Right };

struct Point {
    double x, y;
};

class Canvas {
public:
    Canvas(int w, int h, Color fill = BLACK);

    int width() const { return w_; }
    int height() const { return h_; }
    // Antialiased edges blend into what is below. Sprites keyed on magenta
    // must draw hard edges or they get a pink fringe.
    bool smooth = true;

    Color get(int x, int y) const;
    void put(int x, int y, Color c);                  // alpha-blended
    void blend(int x, int y, Color c, double cover);  // cover in [0,1]

    void fill(Color c);
    void rect(int x, int y, int w, int h, Color c);
    void frame(int x, int y, int w, int h, int thick, Color c);
    void round_rect(int x, int y, int w, int h, double r, Color c);
    void round_frame(int x, int y, int w, int h, double r, double thick, Color c);
    void circle(double cx, double cy, double r, Color c);
    void ring(double cx, double cy, double r, double thick, Color c);
    void ellipse(double cx, double cy, double rx, double ry, Color c);
    void line(double x0, double y0, double x1, double y1, double thick, Color c);
    void polygon(const std::vector<Point>& pts, Color c);
    void vgradient(int x, int y, int w, int h, Color top, Color bottom);
    void hgradient(int x, int y, int w, int h, Color left, Color right);
    void radial(double cx, double cy, double r, Color inner, Color outer);
    // Scattered dots of random brightness, e.g. a star field.
    void speckle(int x, int y, int w, int h, int count, Color c, unsigned seed);

    // Text from the system's DejaVu fonts; y is the top of the line box.
    void text(const std::string& s, int x, int y, int size, Color c,
              Align align = Align::Left, Font font = Font::SansBold);
    // Text with an outline of the given thickness, and an optional drop shadow.
    void text_outlined(const std::string& s, int x, int y, int size, Color c, Color outline,
                       int thick, Align align = Align::Left, Font font = Font::SansBold);
    // Several lines centred on x, each size px high, with a gap between lines.
    void text_block(const std::vector<std::string>& lines, int cx, int y, int size, int gap,
                    Color c, Font font = Font::SansBold);
    static int text_width(const std::string& s, int size, Font font = Font::SansBold);

    // Copies src at (x, y); with keyed=true magenta source pixels are skipped.
    void blit(const Canvas& src, int x, int y, bool keyed = false);
    Canvas scaled(int w, int h) const;  // nearest neighbour
    Canvas flipped_h() const;
    Canvas flipped_v() const;
    Canvas rotated90() const;  // clockwise
    // Draws a border of `thick` pixels around every non-key pixel of a
    // magenta-keyed sprite, so it reads on any background.
    void outline_keyed(Color c, int thick = 1);

    void save_bmp(const std::string& path) const;  // 24-bit, 40-byte header
    void save_png(const std::string& path) const;  // RGBA

private:
    int w_, h_;
    std::vector<Color> px_;
};

}  // namespace art
