// Every collision test of a tick and the two ways a ship reacts.
#include "globals.h"

namespace corvahl {

void ship::fix_col() {
    if (mute == 1) sfx(col, 140, 128, 1000, 0);
    // Pushes the ship 7 steps back along the opposite heading (dir 4 goes along 20).
    change_xy(dir > 15 ? dir - 16 : dir + 16, 7);
    health -= 5;
}

void ship::las_hit() {
    if (mute == 1) sfx(lashit, 190, 128, 1000, 0);
    health -= 3;
    htim = 150;
}

namespace {

bool touches(const thing& a, const thing& b, int ra, int rb) {
    // True when the hulls meet or overlap, using truncated distance.
    return distance(a.x, a.y, b.x, b.y) - ra - rb <= 0;
}

}  // namespace

void handle_col() {
    // Player 1 loses 3 health directly while player 2 goes through fix_col, so only player 2 is
    // pushed and it loses 5.
    if (mode == 2 && touches(p1, p2, p1.rad, p2.rad) && p1.health > 0 && p2.health > 0) {
        if (mute == 1) sfx(col, 215, 128, 1000, 0);
        p1.health -= 3;
        p1.htim = 150;
        p2.htim = 150;
        p2.fix_col();
    }

    if (botc > 0) {
        for (botship& b : bots) {
            if (b.x == 0) continue;
            if (b.health > 0 && touches(b, p1, b.rad, p1.rad) && p1.health > 0) {
                p1.health -= 3;
                p1.htim = 150;
                b.fix_col();
            }
            if (mode == 2 && b.health > 0 && touches(b, p2, p2.rad, b.rad) && p2.health > 0) {
                p2.health -= 3;
                p2.htim = 150;
                b.fix_col();
            }
        }
    }

    // An erase shifts the next shot into slot i, so the index advances only when nothing was
    // removed. Each shot hits at most one player.
    for (size_t i = 0; i < las.size();) {
        if (p1.health > 0 && touches(las[i], p1, 2, p1.rad)) {
            las.erase(las.begin() + i);
            p1.las_hit();
            continue;
        }
        if (mode == 2 && p2.health > 0 && touches(las[i], p2, 2, p2.rad)) {
            las.erase(las.begin() + i);
            p2.las_hit();
            continue;
        }
        ++i;
    }

    // Each pair meets in both orders. If they still touch after the first push, both are pushed
    // and damaged again.
    for (size_t a = 0; a < bots.size(); ++a) {
        for (size_t b = 0; b < bots.size(); ++b) {
            if (a == b) continue;
            botship& ba = bots[a];
            botship& bb = bots[b];
            if (ba.x != 0 && bb.x != 0 && ba.health > 0 && bb.health > 0 &&
                touches(ba, bb, ba.rad, bb.rad)) {
                ba.fix_col();
                bb.fix_col();
            }
        }
    }

    // Any shot can hit a bot, because shots do not record who fired them.
    for (botship& b : bots) {
        for (size_t i = 0; i < las.size();) {
            if (b.x != 0 && las[i].x != 0 && b.health > 0 && touches(b, las[i], 2, b.rad)) {
                b.las_hit();
                las.erase(las.begin() + i);
                continue;
            }
            ++i;
        }
    }

    // A shot fired while its heading was out of range (-1 or 33) never moves
    // and so never expires: drop it once it has had its chance to hit.
    for (size_t i = 0; i < las.size();) {
        if (las[i].dir < 0 || las[i].dir > 32)
            las.erase(las.begin() + i);
        else
            ++i;
    }
}

}  // namespace corvahl
