// Rizuriz: a top-down gunner in four facings and a looping battle tune.
#include "art.h"
#include "registry.h"
#include "synth.h"

using namespace art;

namespace {

// The gunner seen from above, facing up: the rifle held forward along
// the middle so shots leave from the barrel's line.
Canvas gunner_up() {
    Canvas c(32, 32, MAGENTA);
    c.smooth = false;
    const Color jacket = rgb(40, 110, 230), jacket_dark = rgb(20, 60, 150);
    const Color skin = rgb(240, 195, 150), helmet = rgb(60, 90, 60), helmet_hi = rgb(110, 150, 100);
    const Color steel = rgb(50, 50, 55);
    c.ellipse(16, 21, 12, 7, jacket_dark);  // shoulders
    c.ellipse(16, 21, 11, 6, jacket);
    c.rect(10, 9, 4, 10, jacket);            // arms reaching forward
    c.rect(18, 9, 4, 10, jacket);
    c.rect(14, 2, 4, 17, steel);             // rifle
    c.rect(15, 2, 2, 3, rgb(20, 20, 20));    // muzzle
    c.circle(12.5, 10.5, 2.5, skin);         // hands on the rifle
    c.circle(19.5, 12.5, 2.5, skin);
    c.circle(16, 21, 6, helmet);             // helmet
    c.circle(16, 20, 3.5, helmet_hi);
    c.rect(12, 15, 8, 2, rgb(30, 40, 30));   // brim at the front
    c.outline_keyed(BLACK, 1);
    return c;
}

void generate(const std::string& out) {
    Canvas facing = gunner_up();
    for (int d = 0; d < 4; ++d) {
        facing.save_bmp(assets::path(out, "dir" + std::to_string(d) + ".bmp"));
        facing = facing.rotated90();  // up, right, down, left
    }

    snd::Song s;
    s.bpm = 138;
    s.root = "E3";
    s.minor = true;
    s.chords = {0, 5, 2, 6, 0, 3, 4, 4};
    s.repeats = 2;
    s.lead = snd::Shape::Square;
    s.bass = snd::Shape::Saw;
    s.lead_vol = 0.22;
    s.bass_vol = 0.28;
    s.seed = 8101;
    snd::Wave tune = snd::song(s);
    snd::normalize(tune, 0.7);
    snd::save_wav(tune, assets::path(out, "bgnd.wav"));
}

}  // namespace

BC_ASSET_SET("duel", generate);
