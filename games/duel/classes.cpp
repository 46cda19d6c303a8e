#include "classes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

std::vector<bullet> bullets;

namespace {

// Where a sprite's centre can be: a character's corner stays within
// 0..640 across and 0..480 down. A hit reaches 24 pixels beyond that.
const int REACH = 24;
const int MIN_CX = 16 - REACH, MAX_CX = 656 + REACH;
const int MIN_CY = 16 - REACH, MAX_CY = 496 + REACH;

}  // namespace

void character::update() {
    // Sinks below zero while idle, but never far enough to wrap.
    if (cooldown > INT_MIN) cooldown -= 1;
    for (std::size_t i = 0; i < bullets.size();) {
        if (bullets[i].hit(*this)) {
            bullets.erase(bullets.begin() + i);  // the next one is now at i
            health -= 5;
        } else {
            ++i;
        }
    }
}

void character::shoot() {
    if (cooldown > 0 || clip <= 0) return;
    clip -= 1;
    cooldown = 50;
    // Start 24 pixels ahead of the sprite's centre.
    bullet b(x + 16, y + 16, dir);
    for (int i = 0; i < 6; ++i) b.move();
    bullets.push_back(b);
    if (clip == 0 && ammo > 0) {
        cooldown = 700;
        if (ammo >= clipsize) {
            ammo -= clipsize;
            clip = clipsize;
        } else {
            clip = ammo;
            ammo = 0;
        }
    }
}

void character::draw(BITMAP* target) {
    if (sprites[dir & 3]) draw_sprite(target, sprites[dir & 3], x, y);
}

void player::move() {
    update();
    if (key[KEY_UP] && y > 0) {
        y -= 1;
        dir = 0;
    }
    if (key[KEY_RIGHT] && x <= 639) {
        x += 1;
        dir = 1;
    }
    if (key[KEY_DOWN] && y <= 479) {
        y += 1;
        dir = 2;
    }
    if (key[KEY_LEFT] && x > 0) {
        x -= 1;
        dir = 3;
    }
    if (key[KEY_SPACE]) shoot();
}

void bot::move(player& p) {
    update();
    if (std::abs(x - p.x) + std::abs(y - p.y) > 60) {
        if (x < p.x) {
            x += 1;
            dir = 1;
        } else if (x > p.x) {
            x -= 1;
            dir = 3;
        } else if (y < p.y) {
            y += 1;
            dir = 2;
        } else {
            y -= 1;
            dir = 0;
        }
    }
    if (x - p.x >= -14 && x - p.x <= 14) {
        if (p.y > y && dir == 2) shoot();
        if (p.y < y && dir == 0) shoot();
    }
    if (y - p.y >= -14 && y - p.y <= 14) {
        if (p.x > x && dir == 1) shoot();
        if (p.x < x && dir == 3) shoot();
    }
}

void bullet::move() {
    switch (dir) {
        case 0: y -= 4; break;
        case 1: x += 4; break;
        case 2: y += 4; break;
        case 3: x -= 4; break;
    }
}

void bullet::draw(BITMAP* target) {
    circlefill(target, x, y, 3, makecol(255, 0, 0));
}

bool bullet::hit(character& c) {
    return std::abs(c.X() + 16 - x) + std::abs(c.Y() + 16 - y) <= REACH;
}

bool bullet::spent() const {
    // Beyond the reach on one side and not moving back towards it.
    if (x < MIN_CX && dir != 1) return true;
    if (x > MAX_CX && dir != 3) return true;
    if (y < MIN_CY && dir != 2) return true;
    if (y > MAX_CY && dir != 0) return true;
    return false;
}

void move_bullets() {
    for (auto& b : bullets) b.move();
    bullets.erase(std::remove_if(bullets.begin(), bullets.end(), [](const bullet& b) { return b.spent(); }),
                  bullets.end());
}
