// Enemy ships: their types, how they steer and fire, and how the
// population is counted and refilled.
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "globals.h"

namespace corvahl {

namespace {

// Per type: starting health, the first countdown before acting, and the hull radius. Row 0 goes
// unused because clamp_type keeps types at 1 to 5.
struct bot_type {
    int health, tim, rad;
};
const bot_type types[6] = {{0, 0, 0}, {10, 1, 11}, {20, 3, 17}, {40, 4, 28}, {70, 6, 50}, {100, 8, 55}};
// Countdowns reloaded after an action in one- and two-player games. Type 1 acts every tick
// whatever it holds.
const int wait_1p[6] = {0, 1, 3, 4, 6, 8};
const int wait_2p[6] = {0, 0, 2, 4, 6, 8};

int clamp_type(int t) { return t < 1 ? 1 : t > 5 ? 5 : t; }

}  // namespace

botship::botship(int xx, int yy, int tp) {
    x = xx;
    y = yy;
    dir = 5;
    isdead = false;
    std::srand(std::time(nullptr));
    // In a duel every bot is type 1. When p1.x is -500 the type follows botc: a count of 1 gives
    // type 5; 0, 2 or 3 give 4; 4 to 6 give 3; 7 to 12 give 2; and more give 1.
    if (ovom)
        type = 1;
    else if (p1.x == -500)
        type = botc == 1 ? 5 : botc <= 3 ? 4 : botc <= 6 ? 3 : botc <= 12 ? 2 : 1;
    else
        type = clamp_type(tp);
    health = types[type].health;
    tim = types[type].tim;
    rad = types[type].rad;
    botc += 1;
}

// Heading is dir × 11.25 degrees. The bearing is the first-quadrant angle plus 270 when the bot is
// right of and below the target, else plus 90. The bot steps when the hulls are over 5 apart,
// turns when off by more than 8 degrees, and fires within 5 degrees and 400 pixels.
void botship::action(int cx, int cy) {
    int dis = distance(x, y, cx, cy);
    int adx = std::abs(x - cx), ady = std::abs(y - cy);
    double angle = std::atan2(double(ady), double(adx)) * 180 / 3.14159265;
    if (y > cy && x > cx)
        angle += 270;
    else
        angle += 90;
    double cangle = dir * 11.25;
    if (dis - p1.rad - rad > 5) change_xy(dir, 1);
    double diff = cangle - angle;
    if (diff > 8) dir -= 1;
    if (diff < -8) dir += 1;
    if (diff > -5 && diff < 5 && dis < 400) {
        bool fire = true;
        if (type == 1) {
            fire = shooting == 0 && dis < 200;
            if (fire) shooting = 3;
        }
        if (fire) {
            if (mute == 1) sfx(lassfx, 225, 128, 1000, 0);
            shoot();
        }
    }
    if (shooting > 0) shooting -= 1;
    // The wrap comes after firing, so a shot can leave with heading -1 or 33; handle_col drops
    // those.
    if (dir > 32) dir = 0;
    if (dir < 0) dir = 32;
}

void handle_bots() {
    for (size_t i = 0; i < bots.size(); ++i) {
        botship& b = bots[i];
        if (b.health <= 0) continue;
        int t = clamp_type(b.type);
        if (mode == 2) {
            int dis1 = p1.health <= 0 ? 10000 : distance(b.x, b.y, p1.x, p1.y);
            int dis2 = p2.health <= 0 ? 10000 : distance(b.x, b.y, p2.x, p2.y);
            if (b.tim > 0) b.tim -= 1;
            if (b.tim == 0 || b.type == 1) {
                // When the distances are equal neither player is chased, yet the countdown is
                // still reloaded.
                if (dis1 > dis2)
                    b.action(p2.x, p2.y);
                else if (dis1 < dis2)
                    b.action(p1.x, p1.y);
                b.tim = wait_2p[t];
            }
        } else {
            b.tim -= 1;
            if (b.tim == 0 || b.type == 1) {
                b.action(p1.x, p1.y);
                b.tim = wait_1p[t];
            }
        }
    }
}

void pts_4_dead_bots() {
    for (botship& b : bots) {
        // isdead makes each wreck score once. Both players get 100 × type, so a type 4 kill gives
        // 400 each.
        if (b.health <= 0 && !b.isdead) {
            b.isdead = true;
            botc -= 1;
            kb += 1;
            p1.score += 100 * b.type;
            p2.score += 100 * b.type;
        }
    }
}

void respawn_dead_bots() {
    if (ovom) return;
    std::srand(std::time(nullptr));
    for (size_t i = bots.size(); i-- > 0;) {
        // Once botc falls to 14 or fewer and a wreck exists, it refills to 30. Bots gather near p2
        // if alive in mode 2, else near p1, with offsets starting at +1400 when botc is 14.
        if (bots[i].isdead && botc <= 14) {
            // Every counted wreck goes, not only this one: otherwise wrecks
            // pile up in the list for as long as the game lasts.
            for (size_t j = bots.size(); j-- > 0;)
                if (bots[j].isdead) bots.erase(bots.begin() + j);
            const playership& p = mode == 2 && p2.health > 0 ? p2 : p1;
            while (botc <= 29) bots.push_back(botship(p.x + 100 * botc, p.y + 100 * botc, std::rand() % 5 + 1));
            return;
        }
    }
}

}  // namespace corvahl
