/*
 * Renders pictures into an in-memory RGBA pixel grid and writes them out as BMP or PNG files.
 * Every drawing call ends in blend, which clips to the canvas and mixes the colour in by a
 * coverage value, so the smooth flag governs edges for shapes and text alike. Curved shapes hand
 * shade_region a signed-distance function; it samples each pixel centre in the shape's bounding
 * box and turns the distance into coverage. Text goes through a process-wide FreeType library,
 * started on first use, that opens each DejaVu face once and keeps it. The whole-picture
 * operations return new canvases, except outline_keyed, which edits in place from a copy of the
 * pixels.
 */
#include "art.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace art {

// Interpolates each channel linearly, alpha included, with t clamped to [0,1] and rounded to
// nearest; e.g. mixing 0 and 255 at t=0.5 gives lround(127.5)=128.
Color mix(Color a, Color b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](int x, int y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Color{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// Factors up to 1 scale each channel toward 0, and above 1 the excess moves it toward 255, so
// f=1.5 turns 100 into 100+155*0.5=177.5, rounded to 178. Alpha is kept and results are clamped to
// 0..255.
Color shade(Color c, double f) {
    auto s = [f](int x) {
        double v = f <= 1 ? x * f : x + (255 - x) * (f - 1);
        return uint8_t(std::clamp<long>(std::lround(v), 0, 255));
    };
    return Color{s(c.r), s(c.g), s(c.b), c.a};
}

// Pixels are stored row-major, w*h entries all set to fill; the size_t cast keeps the product from
// overflowing int.
Canvas::Canvas(int w, int h, Color fill) : w_(w), h_(h), px_(size_t(w) * h, fill) {}

Color Canvas::get(int x, int y) const {
    // Out-of-range reads give transparent black instead of failing, which lets scaled and the
    // flips sample without their own bounds checks.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color{0, 0, 0, 0};
    return px_[size_t(y) * w_ + x];
}

// The colour's alpha scales the coverage, so a half-covered pixel of a colour with alpha 128 mixes
// in about a quarter. The source is always treated as opaque, so the destination's alpha moves
// toward 255 by the same amount.
void Canvas::blend(int x, int y, Color c, double cover) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    double a = cover * c.a / 255.0;
    // With smooth off, coverage is thresholded at one half so edges stay hard and no half-mixed
    // pixels form against a magenta key.
    if (!smooth) a = a >= 0.5 ? 1.0 : 0.0;
    if (a <= 0) return;
    Color& d = px_[size_t(y) * w_ + x];
    // Full coverage overwrites outright, skipping mix's rounding.
    if (a >= 1) {
        d = Color{c.r, c.g, c.b, 255};
        return;
    }
    d = mix(d, Color{c.r, c.g, c.b, 255}, a);
}

// Full coverage, so only the colour's own alpha decides how much shows.
void Canvas::put(int x, int y, Color c) { blend(x, y, c, 1.0); }

void Canvas::fill(Color c) { std::fill(px_.begin(), px_.end(), c); }

void Canvas::rect(int x, int y, int w, int h, Color c) {
    // Clips the loop bounds to the canvas first, so large or negative rectangles cost only their
    // visible part.
    for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(w_, x + w); ++i) put(i, j, c);
}

// Top and bottom strips take the full width, and the sides fill only the rows between them, so no
// pixel is painted twice; with h=6 and t=2 the sides cover rows y+2 and y+3.
void Canvas::frame(int x, int y, int w, int h, int t, Color c) {
    rect(x, y, w, t, c);
    rect(x, y + h - t, w, t, c);
    rect(x, y + t, t, h - 2 * t, c);
    rect(x + w - t, y + t, t, h - 2 * t, c);
}

// Coverage of a pixel by a shape given as a signed distance (negative inside).
static double cover_of(double dist) { return std::clamp(0.5 - dist, 0.0, 1.0); }

// Scans the bounding box widened by one pixel on each side and clipped to the canvas, so the soft
// edge just outside the shape is included. Distances are taken at pixel centres: a centre exactly
// on the edge gets coverage 0.5, and one half a pixel inside gets full cover.
template <class F>
static void shade_region(Canvas& cv, double x0, double y0, double x1, double y1, Color c, F dist) {
    int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
    int ix1 = std::min(cv.width() - 1, int(std::ceil(x1)) + 1);
    int iy1 = std::min(cv.height() - 1, int(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            double cov = cover_of(dist(x + 0.5, y + 0.5));
            if (cov > 0) cv.blend(x, y, c, cov);
        }
}

// Signed distance to a rounded rectangle: the point is folded into one quadrant around the centre
// and measured against the box shrunk by r, then r is subtracted. Outside, this is the Euclidean
// distance past the shrunk box; inside, it is the least negative axis offset.
static double rrect_dist(double px, double py, double x, double y, double w, double h, double r) {
    double cx = x + w / 2, cy = y + h / 2;
    double qx = std::fabs(px - cx) - (w / 2 - r), qy = std::fabs(py - cy) - (h / 2 - r);
    double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

void Canvas::round_rect(int x, int y, int w, int h, double r, Color c) {
    // The radius is capped at half the shorter side, so a huge r gives a stadium or circle rather
    // than a shrunk box of negative size.
    r = std::min({r, w / 2.0, h / 2.0});
    shade_region(*this, x, y, x + w, y + h, c,
                 [&](double px, double py) { return rrect_dist(px, py, x, y, w, h, r); });
}

void Canvas::round_frame(int x, int y, int w, int h, double r, double t, Color c) {
    r = std::min({r, w / 2.0, h / 2.0});
    shade_region(*this, x, y, x + w, y + h, c, [&](double px, double py) {
        double d = rrect_dist(px, py, x, y, w, h, r);
        // The max of d and -d-t is negative only when -t < d < 0, giving a band t pixels wide just
        // inside the rounded outline.
        return std::max(d, -d - t);
    });
}

void Canvas::circle(double cx, double cy, double r, Color c) {
    shade_region(*this, cx - r, cy - r, cx + r, cy + r, c,
                 [&](double px, double py) { return std::hypot(px - cx, py - cy) - r; });
}

void Canvas::ring(double cx, double cy, double r, double t, Color c) {
    shade_region(*this, cx - r, cy - r, cx + r, cy + r, c, [&](double px, double py) {
        double d = std::hypot(px - cx, py - cy);
        // Inside only when the centre distance lies between r-t and r, so the ring's thickness
        // lies inside the radius.
        return std::max(d - r, (r - t) - d);
    });
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, Color c) {
    shade_region(*this, cx - rx, cy - ry, cx + rx, cy + ry, c, [&](double px, double py) {
        double nx = (px - cx) / rx, ny = (py - cy) / ry;
        double k = std::sqrt(nx * nx + ny * ny);
        // Zero on the ellipse and negative inside; scaling by the shorter semi-axis turns the
        // normalised radius into an approximate pixel distance, which is only exact on circles.
        return (k - 1) * std::min(rx, ry);
    });
}

void Canvas::line(double x0, double y0, double x1, double y1, double t, Color c) {
    double r = t / 2;
    shade_region(*this, std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r,
                 std::max(y0, y1) + r, c, [&](double px, double py) {
                     // Projects the pixel onto the segment and clamps the parameter to its ends,
                     // so the stroke gets round caps; half the thickness is then subtracted.
                     double dx = x1 - x0, dy = y1 - y0;
                     double len2 = dx * dx + dy * dy;
                     // A zero-length segment measures from its first point, drawing a dot of
                     // diameter t.
                     double u = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0;
                     return std::hypot(px - (x0 + u * dx), py - (y0 + u * dy)) - r;
                 });
}

void Canvas::polygon(const std::vector<Point>& pts, Color c) {
    // Fewer than three points enclose no area, so nothing is drawn.
    if (pts.size() < 3) return;
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    shade_region(*this, x0, y0, x1, y1, c, [&](double px, double py) {
        bool inside = false;
        double best = 1e9;
        // Each pass pairs vertex i with the previous vertex j, wrapping the last onto the first.
        // The crossing test flips inside for each edge a ray to the right of the pixel crosses
        // (even-odd rule); the division only runs when the edge straddles py, so its two y values
        // differ.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Point &a = pts[i], &b = pts[j];
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
            double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            double u = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0;
            // Unsigned distance to the nearest edge; the crossing parity then gives it its sign.
            best = std::min(best, std::hypot(px - (a.x + u * dx), py - (a.y + u * dy)));
        }
        return inside ? -best : best;
    });
}

void Canvas::vgradient(int x, int y, int w, int h, Color top, Color bottom) {
    // One-pixel rows, with t running from 0 on the first row to 1 on the last; a height of 1 uses
    // the top colour only.
    for (int j = 0; j < h; ++j) rect(x, y + j, w, 1, mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0));
}

void Canvas::hgradient(int x, int y, int w, int h, Color left, Color right) {
    // The same scheme turned sideways: one-pixel columns from left to right.
    for (int i = 0; i < w; ++i) rect(x + i, y, 1, h, mix(left, right, w > 1 ? double(i) / (w - 1) : 0));
}

// Covers the whole canvas with t equal to the pixel centre's distance from (cx, cy) divided by r;
// mix clamps t, so everything at radius r or beyond gets outer.
void Canvas::radial(double cx, double cy, double r, Color inner, Color outer) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) put(x, y, mix(inner, outer, std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r));
}

void Canvas::speckle(int x, int y, int w, int h, int count, Color c, unsigned seed) {
    // The seed is mixed once by a multiplicative hash and then stepped as a linear congruential
    // generator, keeping bits 8 to 31 of each state, so the same arguments always give the same
    // dots.
    unsigned s = seed * 2654435761u + 12345;
    auto next = [&s]() {
        s = s * 1103515245u + 12345u;
        return (s >> 8) & 0xffffff;
    };
    for (int i = 0; i < count; ++i) {
        // Widths and heights below 1 count as 1, so the modulo never divides by zero.
        int px = x + int(next() % unsigned(std::max(1, w)));
        int py = y + int(next() % unsigned(std::max(1, h)));
        // Brightness runs from 0.35 up to 0.35+999/1540, just under 1.
        double b = 0.35 + (next() % 1000) / 1540.0;
        blend(px, py, c, b);
        if (next() % 9 == 0) {  // a few brighter ones with a small cross
            blend(px + 1, py, c, b * 0.5);
            blend(px - 1, py, c, b * 0.5);
            blend(px, py + 1, c, b * 0.5);
            blend(px, py - 1, c, b * 0.5);
        }
    }
}

// ---- text ---------------------------------------------------------------

namespace {

// Holds the FreeType library and every face opened so far, keyed by Font; faces stay open for the
// life of the process.
struct FontLib {
    FT_Library lib = nullptr;
    std::map<Font, FT_Face> faces;
    FontLib() {
        if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType did not start");
    }
    // Returns the cached face or loads it from the file mapped to the font under BC_FONT_DIR; a
    // failed load throws and caches nothing, so a later call tries again.
    FT_Face face(Font f) {
        auto it = faces.find(f);
        if (it != faces.end()) return it->second;
        static const std::map<Font, const char*> files = {
            {Font::Sans, "DejaVuSans.ttf"},       {Font::SansBold, "DejaVuSans-Bold.ttf"},
            {Font::Mono, "DejaVuSansMono.ttf"},   {Font::MonoBold, "DejaVuSansMono-Bold.ttf"},
            {Font::Serif, "DejaVuSerif.ttf"},     {Font::SerifBold, "DejaVuSerif-Bold.ttf"},
        };
        std::string path = std::string(BC_FONT_DIR) + "/" + files.at(f);
        FT_Face face = nullptr;
        if (FT_New_Face(lib, path.c_str(), 0, &face))
            throw std::runtime_error("cannot open font " + path + " (install fonts-dejavu-core)");
        faces[f] = face;
        return face;
    }
};

FontLib& fonts() {
    // Function-local static: FreeType starts on the first text call, and a failed start throws
    // from that call.
    static FontLib lib;
    return lib;
}

// Decodes UTF-8 into code points (the texts are ours, so no error recovery).
std::vector<unsigned> code_points(const std::string& s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The lead byte's range sets the sequence length and masks its payload bits; e.g. bytes
        // 0xC3 0xA9 give n=2, cp=0xC3&0x1F=3, then (3<<6)|0x29=0xE9.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned cp = n == 1 ? c : c & (0xFF >> (n + 1));
        // A sequence cut short by the end of the string is ended with the bits read so far.
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Walks the code points, adding kerning between adjacent glyphs and each glyph's advance, both
// shifted down 6 bits from 26.6 fixed point. The callback sees each rendered glyph in face->glyph
// with its pen x, and the return value is the total advance in pixels.
template <class F>
int layout(const std::string& s, int size, Font font, F glyph) {
    FT_Face face = fonts().face(font);
    // The face is shared through the cache, so every call sets the pixel size again before
    // measuring or drawing.
    FT_Set_Pixel_Sizes(face, 0, size);
    int pen = 0;
    FT_UInt prev = 0;
    for (unsigned cp : code_points(s)) {
        FT_UInt gi = FT_Get_Char_Index(face, cp);
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += k.x >> 6;
        }
        // A glyph that fails to load is skipped without moving the pen or updating prev.
        if (FT_Load_Glyph(face, gi, FT_LOAD_RENDER)) continue;
        glyph(face, pen);
        pen += face->glyph->advance.x >> 6;
        prev = gi;
    }
    return pen;
}

}  // namespace

int Canvas::text_width(const std::string& s, int size, Font font) {
    // Measures by running the layout with a callback that draws nothing.
    return layout(s, size, font, [](FT_Face, int) {});
}

void Canvas::text(const std::string& s, int x, int y, int size, Color c, Align align, Font font) {
    // Alignment shifts the start by the measured width; Center uses w/2 with integer division.
    int w = text_width(s, size, font);
    if (align == Align::Center) x -= w / 2;
    if (align == Align::Right) x -= w;
    layout(s, size, font, [&](FT_Face face, int pen) {
        FT_GlyphSlot g = face->glyph;
        // y is the top of the line, so adding the ascender gives the baseline, and bitmap_top then
        // lifts the glyph above it.
        int ascender = int(face->size->metrics.ascender >> 6);
        int gx = x + pen + g->bitmap_left, gy = y + ascender - g->bitmap_top;
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned q = 0; q < g->bitmap.width; ++q) {
                // The rendered bitmap holds one grey byte per pixel used as coverage, with pitch
                // as the row stride in bytes.
                unsigned char v = g->bitmap.buffer[r * g->bitmap.pitch + q];
                if (v) blend(gx + int(q), gy + int(r), c, v / 255.0);
            }
    });
}

void Canvas::text_outlined(const std::string& s, int x, int y, int size, Color c, Color outline,
                           int t, Align align, Font font) {
    // Stamps the outline colour at every offset within a disc of about radius t, then the fill on
    // top. The bound t*t+t admits a little more than the exact circle: with t=2, offset (2,1)
    // passes since 5 <= 6, but (2,2) fails since 8 > 6.
    for (int dy = -t; dy <= t; ++dy)
        for (int dx = -t; dx <= t; ++dx)
            if (dx * dx + dy * dy <= t * t + t) text(s, x + dx, y + dy, size, outline, align, font);
    text(s, x, y, size, c, align, font);
}

void Canvas::text_block(const std::vector<std::string>& lines, int cx, int y, int size, int gap,
                        Color c, Font font) {
    for (const auto& l : lines) {
        text(l, cx, y, size, c, Align::Center, font);
        // Lines advance by the font size plus gap, not by the face's own line height.
        y += size + gap;
    }
}

// ---- whole-picture operations -------------------------------------------

void Canvas::blit(const Canvas& src, int x, int y, bool keyed) {
    // Copies through put, so source alpha blends over the destination and pixels falling off the
    // canvas are dropped.
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) {
            Color c = src.get(i, j);
            if (keyed && c.r == 255 && c.g == 0 && c.b == 255) continue;
            put(x + i, y + j, c);
        }
}

Canvas Canvas::scaled(int w, int h) const {
    Canvas out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.px_[size_t(y) * w + x] = get(x * w_ / w, y * h_ / h);
    return out;
}

Canvas Canvas::flipped_h() const {
    Canvas out(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) out.px_[size_t(y) * w_ + x] = get(w_ - 1 - x, y);
    return out;
}

Canvas Canvas::flipped_v() const {
    Canvas out(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) out.px_[size_t(y) * w_ + x] = get(x, h_ - 1 - y);
    return out;
}

Canvas Canvas::rotated90() const {
    // The result is h_ wide and w_ high; source (x, y) lands at column h_-1-y of row x, turning
    // the picture clockwise.
    Canvas out(h_, w_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) out.px_[size_t(x) * h_ + (h_ - 1 - y)] = get(x, y);
    return out;
}

void Canvas::outline_keyed(Color c, int t) {
    auto is_key = [](Color p) { return p.r == 255 && p.g == 0 && p.b == 255; };
    // Reads from a copy, so pixels just turned into outline don't count as non-key and grow the
    // border further.
    std::vector<Color> src = px_;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            if (!is_key(src[size_t(y) * w_ + x])) continue;
            bool near = false;
            // Searches a square of side 2t+1, so the border has square corners; both loops stop at
            // the first non-key neighbour.
            for (int dy = -t; dy <= t && !near; ++dy)
                for (int dx = -t; dx <= t && !near; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    // Positions outside the canvas are ignored rather than treated as non-key.
                    if (nx >= 0 && ny >= 0 && nx < w_ && ny < h_ && !is_key(src[size_t(ny) * w_ + nx]))
                        near = true;
                }
            if (near) px_[size_t(y) * w_ + x] = Color{c.r, c.g, c.b, 255};
        }
}

// ---- files --------------------------------------------------------------

static void put16(std::vector<uint8_t>& v, uint32_t x) {
    // Little-endian byte order, as BMP header fields use.
    v.push_back(x & 0xff);
    v.push_back((x >> 8) & 0xff);
}
static void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xffff);
    put16(v, x >> 16);
}

static void write_file(const std::string& path, const std::vector<uint8_t>& data) {
    // Throws if the file can't be opened or the write comes up short.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size())
        throw std::runtime_error("cannot write " + path);
    std::fclose(f);
}

void Canvas::save_bmp(const std::string& path) const {
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, rounded up to 16.
    int row = (w_ * 3 + 3) & ~3;
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    // File size is the 14-byte file header plus the 40-byte info header, followed by the padded
    // pixel rows.
    put32(v, 54 + row * h_);
    put32(v, 0);
    put32(v, 54);
    put32(v, 40);  // BITMAPINFOHEADER: the one Allegro 4 reads
    put32(v, w_);
    // A positive height means rows are stored bottom-up, which is why the loop below starts at the
    // last row.
    put32(v, h_);
    put16(v, 1);
    put16(v, 24);
    put32(v, 0);
    put32(v, row * h_);
    put32(v, 2835);
    put32(v, 2835);
    put32(v, 0);
    put32(v, 0);
    for (int y = h_ - 1; y >= 0; --y) {
        size_t start = v.size();
        for (int x = 0; x < w_; ++x) {
            // Pixels are stored in B, G, R order, and alpha is dropped.
            Color c = get(x, y);
            v.push_back(c.b);
            v.push_back(c.g);
            v.push_back(c.r);
        }
        while (v.size() - start < size_t(row)) v.push_back(0);
    }
    write_file(path, v);
}

// Writes the big-endian length of the data alone, then type and data, then a CRC-32 over type and
// data only, which is why start is taken after the length.
static void png_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    auto be32 = [&out](uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) out.push_back((x >> s) & 0xff);
    };
    be32(uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

void Canvas::save_png(const std::string& path) const {
    std::vector<uint8_t> raw;
    // Each row starts with filter byte 0 (no filtering), followed by four bytes per pixel.
    raw.reserve(size_t(h_) * (w_ * 4 + 1));
    for (int y = 0; y < h_; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w_; ++x) {
            Color c = get(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    // compressBound sizes a buffer the output always fits; compress2 writes a zlib stream, as IDAT
    // holds, and sets zlen to the real length.
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib failed for " + path);
    z.resize(zlen);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t x : {uint32_t(w_), uint32_t(h_)})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back((x >> s) & 0xff);
    // Bit depth 8 and colour type 6, then compression, filter and interlace methods all 0.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    png_chunk(out, "IHDR", ihdr);
    png_chunk(out, "IDAT", z);
    png_chunk(out, "IEND", {});
    write_file(path, out);
}

}  // namespace art
