// Explosions: 33 fragments flying out to the wreck's radius.
#include "globals.h"

namespace corvahl {

namespace {

// Adds 33 fragments, one for each heading from 0 to 32, all starting at (x, y) and each set to
// travel rad from there. Headings 0 and 32 both point straight up. The bang plays only while mute
// == 1.
void explode(int x, int y, int rad) {
    if (mute == 1) sfx(expd, 125, 128, 1000, 0);
    for (int d = 0; d <= 32; ++d) parts.push_back(particle(x, y, d, rad));
}

}  // namespace

void handle_parts() {
    for (const botship& b : bots)
        if (b.health < 1 && !b.isdead) explode(b.x, b.y, b.rad);
    if (mode == 2) {
        for (playership* p : {&p1, &p2}) {
            if (p->health < 1 && !p->isdead) {
                // Setting isdead before the explosion stops the next tick from exploding the same
                // wreck again.
                p->isdead = true;
                explode(p->x, p->y, p->rad);
            }
        }
    }
    for (size_t i = 0; i < parts.size();) {
        const particle& q = parts[i];
        // A fragment is dropped once it is at least dist from where it started (tx, ty). i only
        // moves on when the fragment stays, so erasing in place skips nothing.
        if (distance(q.x, q.y, q.tx, q.ty) >= q.dist)
            parts.erase(parts.begin() + i);
        else
            ++i;
    }
    for (particle& q : parts) q.change_xy(q.dir, 1);
}

}  // namespace corvahl
