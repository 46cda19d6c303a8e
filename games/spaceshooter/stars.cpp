// Star fields: made around a ship, thinned behind it, extended ahead.
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "globals.h"

namespace corvahl {

// Reseeds rand from the clock, then appends 301 stars around the ship: x offsets from -499 to 500
// and y offsets from -349 to 350.
void create_stars(int p) {
    std::srand(std::time(nullptr));
    playership& s = p == 2 ? p2 : p1;
    std::vector<star>& field = p == 2 ? p2_stars : p1_stars;
    for (int i = 0; i < 301; ++i) {
        int x = s.x + std::rand() % 1000 - 499;
        int y = s.y + std::rand() % 700 - 349;
        field.push_back(star(x, y));
    }
}

namespace {

// Stars farther than 750 from the ship are erased. i only moves on past kept stars.
void thin(std::vector<star>& field, const playership& p) {
    for (size_t i = 0; i < field.size();) {
        if (distance(field[i].x, field[i].y, p.x, p.y) > 750)
            field.erase(field.begin() + i);
        else
            ++i;
    }
}

void extend(std::vector<star>& field, playership& p) {
    // New stars are added only after more than 9 thrust ticks since the last extension, and only
    // if the ship moved this tick. cst is zeroed at the end.
    if (p.cst <= 9 || (p.tx == p.x && p.ty == p.y)) return;
    // The heading picks which edges get new stars: 50 in a band 350 to 399 above, 25 in a band 500
    // to 549 to the right, 50 below or 25 to the left. Headings on a boundary feed several edges:
    // heading 8 adds above, right and below.
    if (p.dir > 23 || p.dir <= 8) {
        for (int i = 0; i < 50; ++i) {
            int y = p.y - (std::rand() % 50 + 350);
            int x = p.x + std::rand() % 1000 - 499;
            field.push_back(star(x, y));
        }
    }
    if (p.dir >= 0 && p.dir <= 16) {
        for (int i = 0; i < 25; ++i) {
            int x = p.x + std::rand() % 50 + 500;
            int y = p.y + std::rand() % 700 - 349;
            field.push_back(star(x, y));
        }
    }
    if (p.dir >= 8 && p.dir <= 24) {
        for (int i = 0; i < 50; ++i) {
            int y = p.y + std::rand() % 50 + 350;
            int x = p.x + std::rand() % 1000 - 499;
            field.push_back(star(x, y));
        }
    }
    if (p.dir >= 16 && p.dir <= 32) {
        for (int i = 0; i < 25; ++i) {
            int x = p.x - (std::rand() % 50 + 500);
            int y = p.y + std::rand() % 700 - 349;
            field.push_back(star(x, y));
        }
    }
    p.cst = 0;
}

// Keeps the star_cap stars nearest the ship, in their order. The farthest
// go first: they are off screen and the next to be thinned anyway.
void bound(std::vector<star>& field, const playership& p) {
    if (field.size() <= star_cap) return;
    std::vector<int> dist(field.size());
    for (size_t i = 0; i < field.size(); ++i) dist[i] = distance(field[i].x, field[i].y, p.x, p.y);
    std::vector<int> sorted = dist;
    // limit is the star_cap-th smallest distance. Stars nearer than limit stay, plus as many ties
    // at limit as still fit, earliest first. For example, with star_cap 3 and distances 5, 9, 7,
    // 9: limit is 9, below is 2, and only the first 9 stays.
    std::nth_element(sorted.begin(), sorted.begin() + (star_cap - 1), sorted.end());
    const int limit = sorted[star_cap - 1];
    size_t below = 0;
    for (int d : dist) below += d < limit;
    size_t at_limit = star_cap - below;  // how many at exactly the limit may stay
    size_t kept = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        bool keep = dist[i] < limit || (dist[i] == limit && at_limit > 0);
        if (dist[i] == limit && keep) --at_limit;
        // Compacting in place keeps the kept stars in their original order.
        if (keep) field[kept++] = field[i];
    }
    field.erase(field.begin() + kept, field.end());
}

}  // namespace

void handle_stars() {
    // bound runs after extend so the cap also counts the stars just added.
    thin(p1_stars, p1);
    thin(p2_stars, p2);
    extend(p1_stars, p1);
    bound(p1_stars, p1);
    extend(p2_stars, p2);
    bound(p2_stars, p2);
}

}  // namespace corvahl
