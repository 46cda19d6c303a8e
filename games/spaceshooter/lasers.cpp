// Shots: firing and flight.
#include "globals.h"

namespace corvahl {

// Starts at the ship's centre and moves rad/8 + 1 steps out, e.g. 4 steps for radius 28.
void ship::shoot() {
    las.push_back(laser(x, y, dir));
    las.back().change_xy(dir, rad / 8 + 1);
}

void handle_las() {
    for (size_t i = 0; i < las.size();) {
        laser& l = las[i];
        // Shots expire 500 pixels from their start.
        if (distance(l.x, l.y, l.tx, l.ty) > 500) {
            las.erase(las.begin() + i);
            continue;
        }
        l.change_xy(l.dir, 2);
        ++i;
    }
}

}  // namespace corvahl
